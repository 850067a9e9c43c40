/*
 * Turns one spectrum and four header texts into the bytes of a RRUFF text file. FillRruffFields
 * supplies the texts, either cut by splitPair out of the header pairs the RRUFF reader left in
 * Text2 and Text3, or as defaults; encodeRruffText then puts them in front of the points.
 * SaveRruffFile encodes first and writes afterwards, so an encoding error leaves the target file
 * untouched.
 */
#include "formats/RruffWriter.h"

#include "formats/ExportValues.h"
#include "formats/RruffGggReaders.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Text.h"

#include <algorithm>

namespace ardeno {

namespace {

// The file name without folder (either slash) and extension.
std::string bareName(std::string_view path)
{
    if (const auto slash = path.find_last_of("/\\"); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (const auto dot = path.rfind('.'); dot != std::string_view::npos)
        path = path.substr(0, dot);
    return std::string(path);
}

// From a pair of header lines joined by blanks (T, its upper case U): the text behind
// firstKey, up to the first " ##" when secondKey is there too; the text behind " "
// secondKey to the end. A key that is absent leaves its value.
void splitPair(const std::string& t, std::string_view firstKey, std::string_view secondKey, std::string& first,
               std::string& second)
{
    // Keys are found in the upper-cased copy but the values are cut from t, which keeps their
    // case; this needs equal offsets in both strings.
    const std::string u = asciiUpper(t);
    const auto secondAt = u.find(secondKey);
    if (const auto p = u.find(firstKey); p != std::string::npos) {
        const std::size_t from = p + firstKey.size();
        // With "##NAMES=Quartz  ##LOCALITY=Peru", from is 8 and end is 15, so first gets "Quartz"
        // and one of the two joining blanks.
        const auto end = secondAt != std::string::npos ? u.find(" ##", from) : std::string::npos;
        first = t.substr(from, end == std::string::npos ? std::string::npos : end - from);
    }
    if (secondAt != std::string::npos) {
        // A key behind a blank is preferred; one at the very start of the text has none before it
        // and is taken where it was first found.
        const auto blank = u.find(" " + std::string(secondKey));
        const std::size_t from = (blank != std::string::npos ? blank + 1 : secondAt) + secondKey.size();
        second = t.substr(from);
    }
}

} // namespace

void FillRruffFields(RruffFields& f, const Spek_Type& s, bool copyValues)
{
    if (copyValues && s.Typ == RruffFormatCode) {
        f.info = " ";
        splitPair(s.Text2, "##NAMES=", "##LOCALITY=", f.name, f.locality);
        splitPair(s.Text3, "##RRUFFID=", "##CHEMISTRY=", f.sample, f.chemistry);
        return;
    }
    f.info = copyValues ? std::string(NoRruffDataText) : std::string(" ");
    f.name = bareName(s.DateiName.str());
    f.locality = "none";
    f.sample = "SAMP001";
    f.chemistry = "unknown";
}

std::string encodeRruffText(const Spek_Type& s, const Achsdata& achsen, const RruffFields& f)
{
    const std::size_t n = valueCountToSave(s);
    std::string t;
    t.reserve(256 + n * 24);
    t += "##NAMES=" + f.name + "\r\n";
    t += "##LOCALITY=" + f.locality + "\r\n";
    t += "##RRUFFID=" + f.sample + "\r\n";
    t += "##CHEMISTRY=" + f.chemistry + "\r\n";
    std::vector<double> y(n);
    AxisConverter(s, achsen).yValues(y);
    // Testing before decrementing lets the unsigned k reach 0 without wrapping: n = 3 visits 2, 1,
    // 0. A descending axis, as the RRUFF reader builds it, comes out ascending.
    for (std::size_t k = n; k-- > 0;) {
        appendPointF(t, s.xAt(k), 8, 3);
        t += ", ";
        appendPointF(t, y[k], 7, 5);
        t += "\r\n";
    }
    t += "##END= \r\n";
    return utf8ToCp1252(t);
}

void SaveRruffFile(const Spek_Type& s, const std::string& fileName, const Achsdata& achsen, const RruffFields& fields)
{
    writeFileAtomically(fileName, encodeRruffText(s, achsen, fields));
}

} // namespace ardeno
