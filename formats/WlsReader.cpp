/*
 * Reads one spectrum from quoted, comma-separated text and appends it to the list. LoadVwrWlsFile
 * fetches the bytes and decodeVwrWls does the rest: it strips the quotes, takes legend and date
 * from fixed header lines, guesses the separator from a sample line and hands three small
 * callbacks to readTextPairs. The pairs are then resampled, converted to the stored form and
 * oriented before the record is appended.
 */
#include "formats/WlsReader.h"

#include "formats/MattsonCalvoroReader.h"
#include "formats/ReaderSteps.h"

#include <core/FileIO.h>
#include <core/Text.h>

#include <algorithm>

namespace ardeno {

namespace {

// A line with every "," between quotes made ";" and the remaining quotes removed.
std::string unquoted(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Checked before the single quote, since it starts with one: "1","400","0.5" becomes
        // 1;400;0.5, and commas inside a field stay.
        if (line.compare(i, 3, "\",\"") == 0) {
            out += ';';
            i += 2;
        } else if (line[i] != '"') {
            out += line[i];
        }
    }
    return out;
}

// The text before the first separator; the rest after it. Without a separator the whole
// text is the rest and the part before it is empty.
std::string_view cutAt(std::string_view& rest, char sep)
{
    const auto at = rest.find(sep);
    if (at == std::string_view::npos)
        return {};
    const std::string_view head = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return head;
}

bool splitWls(std::string_view line, char sep, TextPairColumns& out)
{
    std::string_view rest = line;
    cutAt(rest, sep); // the first column
    out.x = cutAt(rest, sep);
    // The third column needs a separator after it: 1;400;0.5; gives 400 and 0.5, while 1;400;0.5
    // leaves y empty, which keepWls rejects.
    out.y = cutAt(rest, sep);
    return true;
}

bool keepWls(const TextPairColumns& t)
{
    return !t.x.empty() && !t.y.empty();
}

bool endsBefore(std::string_view nextLine)
{
    // Matches END anywhere in the line, in capitals.
    return nextLine.find("END") != std::string_view::npos;
}

} // namespace

void decodeVwrWls(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const std::vector<std::string_view> raw =
        textLineViews({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    std::vector<std::string> text;
    text.reserve(raw.size());
    for (const std::string_view l : raw)
        text.push_back(unquoted(l));
    // These views point into the strings of text, so text must stay unchanged from here on.
    const std::vector<std::string_view> lines(text.begin(), text.end());
    const auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };

    SpekPtr spek = newReaderRecord(fileName, 40, "vwr_wls");
    spek->Text1 = fileBaseName(fileName, 2);
    spek->Methode = method::UvVis;
    if (!line(0).empty())
        spek->Text2 = cp1252ToUtf8(std::string(line(0)) + std::string(line(2)));
    if (!line(7).empty())
        spek->Datum = cp1252ToUtf8(line(7));

    // Index 15 lies inside the data, which start at index 10; shorter files offer their last line
    // instead.
    const std::string_view sample = lines.size() > 15 ? lines[15] : lines.empty() ? "" : lines.back();
    const char separator = textPairSeparator(sample);
    std::vector<double> x, y;
    readTextPairs(lines, 10, separator, {splitWls, keepWls, endsBefore}, x, y);
    if (!storeResampledPairs(*spek, x, y))
        return;

    // Transmittance and reflectance as fractions or, when any value exceeds 1.2, in per cent.
    auto& v = spek->OrdinatenWerte;
    const bool fraction = spek->yachse == yunit::Transmittance || spek->yachse == yunit::Reflectance;
    // One value decides for the whole spectrum: a maximum of 85 makes every value per cent, 0.85
    // none. The empty test protects the dereference of max_element.
    if (fraction && !v.empty() && *std::max_element(v.begin(), v.end()) > 1.2) {
        for (double& value : v)
            value = storedFromPercent(value);
    } else {
        applyStorageConversion(*spek);
    }
    applyAxisOrientation(*spek);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadVwrWlsFile(SpekList& list, const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    decodeVwrWls(list, bytes, fileName);
}

} // namespace ardeno
