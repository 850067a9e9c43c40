#include "formats/RruffGggReaders.h"

#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/Errors.h>
#include <core/Numbers.h>
#include <core/StatusFeedback.h>
#include <core/Text.h>

#include <algorithm>
#include <array>
#include <vector>

namespace ardeno {

namespace {

using titlekeys::contains;

// ---- RRUFF ------------------------------------------------------------------------------

constexpr std::string_view RruffEnd = "##END";

// Lines a and b joined by two blanks when they are header lines ("##"); empty otherwise.
std::string rruffComment(TextLineIndex& lines, std::size_t a)
{
    const auto headerLine = [&](std::size_t k) { return lines.has(k) && contains(lines[k], "##"); };
    if (!headerLine(a))
        return {};
    std::string text(lines[a]);
    if (headerLine(a + 1))
        text += "  " + std::string(lines[a + 1]);
    return text;
}

// The number of header lines: "##" lines while they last, and the first other line that does
// not start with a whole number; a line that does is the first data line.
std::size_t rruffHeader(TextLineIndex& lines, char separator, std::vector<std::string>& log)
{
    std::size_t h = 0;
    while (lines.has(h) && !firstFieldIsWholeNumber(lines[h], separator)) {
        const std::string_view line = lines[h++];
        log.emplace_back(line);
        if (!contains(line, "##"))
            break;
    }
    return h;
}

// ---- GGG --------------------------------------------------------------------------------

// The value of a tag: what follows it on its line, at most 255 characters, blanks trimmed.
bool tagValue(std::string_view line, std::string_view tag, std::string& value)
{
    const auto p = line.find(tag);
    if (p == std::string_view::npos)
        return false;
    value = trimBlanks(utf8Left(line.substr(p + tag.size()), 255));
    return true;
}

void readGggTags(Spek_Type& spek, std::string_view line, std::string& typ)
{
    std::string v;
    if (tagValue(line, "<aufloesung>", v))
        spek.dX = readNumber(v);
    if (tagValue(line, "<typ>", v)) {
        spek.Text4 = v;
        typ = v;
    }
    if (tagValue(line, "<fwl>", v)) {
        spek.Text3 = v;
        spek.Wellenlaenge = readNumber(v);
    }
    if (tagValue(line, "<temp>", v)) {
        spek.Text2 = v;
        spek.Temperatur = readNumber(v);
    }
    if (tagValue(line, "<datum>", v))
        spek.Datum = v;
    if (tagValue(line, "<lms>", v))
        spek.Loesungsmittel = v;
}

// The first field of a trimmed data line (the text before its first blank) and the second
// (after that blank, up to the next one).
void gggFields(std::string_view line, std::string_view& first, std::string_view& second)
{
    line = trimBlanks(line);
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) {
        first = second = {};
        return;
    }
    first = line.substr(0, blank);
    second = trimBlanks(line.substr(blank + 1));
    second = second.substr(0, second.find(' '));
}

// The detector kinds whose values the file holds scaled, and by what.
void scaleByDetectorKind(Spek_Type& spek, const std::string& typ)
{
    const auto is = [&](std::initializer_list<std::string_view> kinds) {
        return std::find(kinds.begin(), kinds.end(), typ) != kinds.end();
    };
    const bool polarisation = is({"polccdf", "polccde"});
    double divisor = 0;
    if (is({"ccdex", "ccdey"}))
        divisor = 10;
    else if (is({"ccdfx", "ccdfy"}))
        divisor = 1000;
    else if (!polarisation)
        return;

    auto& v = spek.OrdinatenWerte;
    if (polarisation) {
        const double m = std::max(0.0, *std::max_element(v.begin(), v.end()));
        if (m > 3)
            for (double& y : v)
                y = (y - 1000) / 2000;
        spek.Typ = GggPolarisationFormatCode;
    } else {
        for (double& y : v)
            y /= divisor;
    }
    spek.Text1 = spek.Text1 + " (" + typ + ", " + FloatToStr(spek.Temperatur) + "K) " +
                 FloatToStr(spek.Wellenlaenge) + "nm";
}

} // namespace

void LoadRruffText(SpekList& list, std::string_view text, const std::string& fileName)
{
    TextLineIndex lines(text);
    SpekPtr spek = newReaderRecord(fileName, RruffFormatCode, RruffTag);
    spek->Text1 = fileBaseName(fileName, 2);
    spek->Methode = method::Raman;
    spek->xachse = xunit::RamanShift;
    spek->yachse = yunit::Intensity;
    spek->Text2 = rruffComment(lines, 0);
    spek->Text3 = rruffComment(lines, 2);

    const char separator = separatorOfSampleLine(lines, 30, RruffEnd);
    const std::size_t header = rruffHeader(lines, separator, spek->LogText);

    // Data up to "##END", a line without the separator or the end of the file.
    std::vector<double> x, y;
    readPairLines(lines, header, separator, RruffEnd, x, y);
    appendTableRecord(list, std::move(spek), x, y);
}

void LoadRruffFile(SpekList& list, const std::string& fileName)
{
    const TextFile file(fileName);
    LoadRruffText(list, file.text(), fileName);
}

void LoadGggText(SpekList& list, std::string_view text, const std::string& fileName)
{
    BusyCursor busy;
    TextLineIndex lines(text);
    SpekPtr spek = NewSpek();
    spek->Typ = GggFormatCode;
    spek->Methode = method::Fluorescence;
    spek->xachse = xunit::Nanometer;
    spek->yachse = yunit::Intensity;
    spek->DateiName = fileName;
    spek->Text1 = fileBaseName(fileName);

    // Tags up to and including the "# Begin data" line; a file without it ends past its last line.
    std::string typ;
    std::size_t k = 0;
    for (;; ++k) {
        const std::string_view line = lines[k];
        readGggTags(*spek, line, typ);
        if (contains(line, "# Begin data"))
            break;
    }

    std::string_view xText, yText;
    gggFields(lines[++k], xText, yText);
    spek->StartX = readNumber(xText);
    auto& values = spek->OrdinatenWerte;
    values.push_back(readNumber(yText));
    // Empty lines end the data only where nothing follows them.
    bool gap = false;
    lines.forEachFrom(k + 1, [&](std::string_view line, std::size_t) {
        gggFields(line, xText, yText);
        if (trimBlanks(line).empty()) {
            gap = true;
            return true;
        }
        if (gap)
            throw ConvertError::notAFloat("");
        values.push_back(readNumber(yText));
        return true;
    });
    spek->AnzahlWerte = static_cast<std::int32_t>(values.size());
    scaleByDetectorKind(*spek, typ);

    list.push_back(std::move(spek));
    SetStatusPanel(1, " ");
    busy.done();
}

void LoadGggFile(SpekList& list, const std::string& fileName)
{
    const TextFile file(fileName);
    LoadGggText(list, file.text(), fileName);
}

} // namespace ardeno
