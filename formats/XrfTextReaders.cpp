#include "formats/XrfTextReaders.h"

#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/Errors.h>
#include <core/Numbers.h>
#include <core/Options.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <cmath>
#include <optional>
#include <vector>

namespace ardeno {

namespace {

using titlekeys::contains;

// ---- EMSA/MAS ---------------------------------------------------------------------------

constexpr std::string_view MsaEnd = "ENDOFDATA";

struct MsaHeader {
    bool yForm = false;    // #DATATYPE Y; any other data type is XY
    double columns = 1;    // #NCOLUMNS
    bool columnsGiven = false;
    std::optional<double> offset, step;
};

// The value of a header line: the text after its first ':' without leading blanks.
std::string_view headerValue(std::string_view line)
{
    const auto colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view() : withoutLeadingBlanks(line.substr(colon + 1));
}

void readMsaHeaderLine(Spek_Type& spek, MsaHeader& h, std::string_view line)
{
    spek.LogText.emplace_back(line);
    const std::string_view v = headerValue(line);
    if (v.empty())
        return;
    if (contains(line, "#TITLE") && utf8Length(v) > 2 && !options().File_FilenameAsLegendtext)
        spek.Text1 = v;
    if (contains(line, "#DATE"))
        spek.Datum = v;
    if (contains(line, "#TIME"))
        spek.Datum = spek.Datum + "  " + std::string(v);
    if (contains(line, "#XUNITS")) {
        if (containsUpperCased(v, "EV"))
            spek.xachse = xunit::ElectronVolt;
        if (containsUpperCased(v, "KEV"))
            spek.xachse = xunit::KiloElectronVolt;
    }
    if (contains(line, "#YUNITS")) {
        if (containsUpperCased(v, "COUNTS"))
            spek.yachse = yunit::Counts;
        if (containsUpperCased(v, "INTENSITY"))
            spek.yachse = yunit::Intensity;
    }
    if (contains(line, "#DATATYPE"))
        h.yForm = v == "Y";
    if (contains(line, "#XPERCHAN"))
        h.step = readNumber(v);
    if (contains(line, "#OFFSET"))
        h.offset = readNumber(v);
    if (contains(line, "#NPOINTS") || contains(line, "#CHOFFSET"))
        (void)readNumber(v); // the number of points is the number of values read
    if (contains(line, "#NCOLUMNS")) {
        h.columns = std::nearbyint(readNumber(v));
        h.columnsGiven = true;
    }
}

// Length of a number text as the reader judges it: leading blanks off, "0" before a leading
// decimal character.
std::size_t numberTextLength(std::string_view s)
{
    s = withoutLeadingBlanks(s);
    return s.size() + (!s.empty() && (s.front() == '.' || s.front() == ',') ? 1 : 0);
}

// Calls field(text) for each field between separators of a line that ends with one (a
// separator is taken as appended when it does not).
template <class Field>
void forEachField(std::string_view line, char separator, Field&& field)
{
    while (!line.empty()) {
        const auto p = line.find(separator);
        field(line.substr(0, p));
        if (p == std::string_view::npos)
            break;
        line.remove_prefix(p + 1);
    }
}

// XY data: an x text of 2 characters or more and a y text of at least one give a pair.
// Lines hold one pair, or every pair where the header gives two or more columns (a third
// column such as an error value is never read as a point).
void readMsaPairs(TextLineIndex& lines, std::size_t first, char separator, bool everyPair, std::vector<double>& x,
                  std::vector<double>& y)
{
    lines.forEachFrom(first, [&](std::string_view line, std::size_t) {
        if (containsUpperCased(line, MsaEnd))
            return false;
        line = withoutLeadingBlanks(line);
        if (isSeparatorsOnly(line, separator))
            return true;
        std::string_view xText;
        bool haveX = false, done = false;
        forEachField(line, separator, [&](std::string_view f) {
            if (done)
                return;
            if (!haveX) {
                xText = f;
                haveX = true;
                return;
            }
            haveX = false;
            done = !everyPair;
            if (numberTextLength(xText) >= 2 && numberTextLength(f) >= 1) {
                x.push_back(readNumber(xText));
                y.push_back(readNumber(f));
            }
        });
        return true;
    });
}

void readMsaValues(TextLineIndex& lines, std::size_t first, char separator, bool oneALine, std::vector<double>& v)
{
    lines.forEachFrom(first, [&](std::string_view line, std::size_t) {
        if (containsUpperCased(line, MsaEnd))
            return false;
        if (oneALine) {
            if (!withoutLeadingBlanks(line).empty())
                v.push_back(readNumber(line));
            return true;
        }
        forEachField(trimBlanks(line), separator, [&](std::string_view f) {
            if (!trimBlanks(f).empty())
                v.push_back(readNumber(f));
        });
        return true;
    });
}

// ---- Amptek PMCA ------------------------------------------------------------------------

// A calibration line: the channel before the first blank and its energy after it.
struct CalibrationPoint {
    double channel, energy;
};

CalibrationPoint calibrationPoint(std::string_view line)
{
    const auto blank = line.find(' ');
    const std::string_view channel = line.substr(0, blank);
    const std::string_view energy = blank == std::string_view::npos ? std::string_view() : line.substr(blank);
    return {static_cast<double>(StrToInt(channel)), readNumber(energy)};
}

// Further points of a calibration block, up to its first line that is not one.
bool extraCalibrationPoint(std::string_view line, CalibrationPoint& p)
{
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos || trimBlanks(line).starts_with("<<"))
        return false;
    return tryReadNumber(line.substr(0, blank), p.channel) && tryReadNumber(line.substr(blank), p.energy);
}

// The energy axis of the channels: the line through the calibration points (through both
// when there are two, the least-squares line through all of them otherwise).
void setEnergyAxis(Spek_Type& spek, const std::vector<CalibrationPoint>& p)
{
    if (p.size() == 2) {
        spek.dX = SafeDiv(p[1].energy - p[0].energy, p[1].channel - p[0].channel);
        spek.StartX = p[0].energy - p[0].channel * spek.dX;
        return;
    }
    double mx = 0, my = 0;
    for (const auto& q : p) {
        mx += q.channel;
        my += q.energy;
    }
    mx /= static_cast<double>(p.size());
    my /= static_cast<double>(p.size());
    double sxy = 0, sxx = 0;
    for (const auto& q : p) {
        sxy += (q.channel - mx) * (q.energy - my);
        sxx += (q.channel - mx) * (q.channel - mx);
    }
    spek.dX = SafeDiv(sxy, sxx);
    spek.StartX = my - mx * spek.dX;
}

} // namespace

void LoadMsaText(SpekList& list, std::string_view text, const std::string& fileName)
{
    TextLineIndex lines(text);
    if (!lines.has(0) || !(containsUpperCased(lines[0], "EMSA/MAS") || containsUpperCased(lines[0], "EMSA DATA")))
        return;
    SpekPtr spek = newReaderRecord(fileName, MsaFormatCode, MsaTag);
    spek->Methode = method::Xrf;
    spek->xachse = xunit::KiloElectronVolt;
    spek->yachse = yunit::Intensity;
    if (lines.has(5)) // without its first character
        spek->Text2 = lines[5].substr(utf8Left(lines[5], 1).size());

    // The data start after the "#SPECTRUM" line; a file without one ends past its last line.
    std::size_t first = 0;
    while (!containsUpperCased(lines[first], "#SPECTRUM"))
        ++first;
    ++first;
    const char separator = separatorOfSampleLine(lines, first + 10, MsaEnd, ',');
    MsaHeader header;
    for (std::size_t k = 0; k < first; ++k)
        readMsaHeaderLine(*spek, header, lines[k]);
    spek->StartX = header.offset.value_or(-1.0);

    if (header.yForm) {
        readMsaValues(lines, first, separator, header.columns == 1, spek->OrdinatenWerte);
        if (header.step)
            spek->dX = *header.step;
    } else {
        std::vector<double> x, y;
        readMsaPairs(lines, first, separator, header.columnsGiven && header.columns >= 2, x, y);
        if (!storeResampledPairs(*spek, x, y))
            return;
    }
    spek->AnzahlWerte = static_cast<std::int32_t>(spek->OrdinatenWerte.size());
    applyStorageConversion(*spek);
    if (spek->xachse == xunit::ElectronVolt) {
        spek->StartX /= 1000;
        spek->dX /= 1000;
        spek->xachse = xunit::KiloElectronVolt;
    }
    applyAxisOrientation(*spek, false, true);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadMsaFile(SpekList& list, const std::string& fileName)
{
    const TextFile file(fileName);
    LoadMsaText(list, file.text(), fileName);
}

void LoadAmptekMcaText(SpekList& list, std::string_view text, const std::string& fileName)
{
    TextLineIndex lines(text);
    if (!lines.has(0) || !containsUpperCased(lines[0], "PMCA SPECTRUM"))
        return;
    SpekPtr spek = newReaderRecord(fileName, AmptekMcaFormatCode, AmptekMcaTag);
    spek->Methode = method::Xrf;
    spek->xachse = xunit::KiloElectronVolt;
    spek->yachse = yunit::Counts;
    spek->Text1 = !lines[0].empty() && !options().File_FilenameAsLegendtext ? std::string(lines[0])
                                                                           : fileBaseName(fileName, 2);
    spek->Text2 = lines[2];
    std::string start(lines[9]);
    if (const auto p = start.find("START_TIME - "); p != std::string::npos)
        start.erase(p, 13);
    if (!start.empty())
        spek->Datum = start;
    spek->cd = 0;

    // The calibration block; a file without one ends past its last line.
    std::size_t c = 0;
    while (!containsUpperCased(lines[c], "<<CALIBRATION>>"))
        ++c;
    std::vector<CalibrationPoint> points = {calibrationPoint(lines[c + 2]), calibrationPoint(lines[c + 3])};
    CalibrationPoint more{};
    for (std::size_t k = c + 4; lines.has(k) && extraCalibrationPoint(lines[k], more); ++k)
        points.push_back(more);
    setEnergyAxis(*spek, points);

    // The counts between "<<DATA>>" and "<<END>>" (or the end of the file), and what follows.
    std::size_t d = 0;
    while (lines.has(d + 1) && !containsUpperCased(lines[d], "<<DATA>>"))
        ++d;
    bool inData = true;
    lines.forEachFrom(d + 1, [&](std::string_view line, std::size_t) {
        if (!inData)
            spek->LogText.emplace_back(line);
        else if (contains(line, "<<END>>"))
            inData = false;
        else
            spek->OrdinatenWerte.push_back(readNumber(line));
        return true;
    });
    spek->AnzahlWerte = static_cast<std::int32_t>(spek->OrdinatenWerte.size());
    if (spek->OrdinatenWerte.size() > 1) {
        storeTransmittanceForm(*spek);
        applyAxisOrientation(*spek);
    }
    appendIfEnoughValues(list, std::move(spek));
}

void LoadAmptekMcaFile(SpekList& list, const std::string& fileName)
{
    const TextFile file(fileName);
    LoadAmptekMcaText(list, file.text(), fileName);
}

} // namespace ardeno
