#include "formats/AscReader.h"

#include "formats/JcampReader.h"
#include "formats/PerkinElmerSp.h"
#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Resample.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <cmath>
#include <span>
#include <vector>

namespace ardeno {

namespace {

using titlekeys::contains;

// A data line split into its x text and the rest: blanks trimmed, a leading separator
// given its "0"; the x text ends at the first blank, the rest follows that blank and one
// more blank or tab.
struct DataLine {
    std::string line;
    std::string_view xText, rest;
};

DataLine splitDataLine(std::string_view raw)
{
    DataLine d;
    d.line = cleanedNumberText(raw);
    const std::string_view s = d.line;
    const auto blank = s.find(' ');
    if (blank == std::string_view::npos)
        return d;
    d.xText = s.substr(0, blank);
    std::string_view rest = s.substr(blank + 1);
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    d.rest = trimBlanks(rest);
    return d;
}

struct Points {
    std::vector<double> x, y;
    void add(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }
};

// Reads "x y" lines from first to the line before the last (the last line is never data).
template <class Visit>
void forDataLines(const FileLines& lines, long long first, Visit&& visit)
{
    for (long long k = first; k + 1 < lines.size(); ++k)
        visit(lines[k]);
}

// The common tail: the last point left out, the rest put on an even grid (default cd),
// percent values stored as -log10 of the fraction; kept when at least 4 values remain.
void finish(SpekList& list, SpekPtr spek, Points& p, bool percent, const std::string& fileName)
{
    if (!p.x.empty()) {
        p.x.pop_back();
        p.y.pop_back();
    }
    if (p.x.size() < 4)
        return;
    if (!storeResampledPairs(*spek, p.x, p.y))
        throw ReadError(fileName + ": the first and last wavelength are equal; the file can not be read");
    if (percent)
        for (double& v : spek->OrdinatenWerte)
            v = storedFromPercent(v);
    appendIfEnoughValues(list, std::move(spek));
}

void readBeckmanDu(SpekList& list, const FileLines& lines, const std::string& fileName)
{
    SpekPtr spek = newReaderRecord(fileName, BeckmanDuFormatCode, BeckmanDuTag);
    Spek_Type& s = *spek;
    s.Text2 = "";
    s.Methode = method::UvVis;
    s.xachse = xunit::Nanometer;
    s.yachse = yunit::Absorbance;
    long long k = 2;
    while (!contains(lines[k], "Read Mode"))
        ++k;
    bool percent = false;
    if (contains(lines[k], "Abs")) {
        s.yachse = yunit::Absorbance;
    } else if (contains(lines[k], "%T")) {
        s.yachse = yunit::TransmittancePercent;
        percent = true;
    }
    // The data start two lines after the first empty line.
    for (++k; k < lines.size() && !trimBlanks(lines[k]).empty(); ++k) {
    }
    Points p;
    forDataLines(lines, k + 2, [&](std::string_view raw) {
        const DataLine d = splitDataLine(raw);
        if (!d.xText.empty() && !d.rest.empty())
            p.add(readNumber(d.xText), readNumber(d.rest));
    });
    finish(list, std::move(spek), p, percent, fileName);
}

void readUsgs(SpekList& list, const FileLines& lines, const std::string& fileName)
{
    SpekPtr spek = newReaderRecord(fileName, UsgsFormatCode, UsgsTag);
    Spek_Type& s = *spek;
    s.Text1 = fileBaseName(fileName, 2);
    s.Text2 = lines[0];
    s.Text3 = lines[1];
    s.Methode = method::Nir;
    s.xachse = xunit::Nanometer;
    s.yachse = yunit::Reflectance;
    if (!lines[14].empty() && !options().File_FilenameAsLegendtext)
        s.Text1 = lines[14];
    Points p;
    forDataLines(lines, 16, [&](std::string_view raw) {
        if (contains(raw, "e34"))
            return; // the library's mark of a missing value
        const DataLine d = splitDataLine(raw);
        const std::string_view yText = d.rest.substr(0, d.rest.find(' '));
        if (d.xText.empty() || yText.empty())
            return;
        const double x = readNumber(d.xText) * 1000; // micrometres to nanometres
        const double y = readNumber(yText);
        p.add(x, y <= 1e-6 ? 6.0 : -std::log10(y));
    });
    finish(list, std::move(spek), p, false, fileName);
}

// Whether the values look like percent transmittance written with two decimals: 100 y lies
// on a whole number for most of the first points (and of points 220 to 228 in long files).
// Absorbance written with more decimals does not.
bool looksLikePercent(const Points& p)
{
    int twoDecimals = 0, moreDecimals = 0;
    const auto judge = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k <= to && k < p.y.size(); ++k) {
            const double y = p.y[k];
            if (!(y > 0))
                continue;
            const double r = 100 * y;
            const double off = std::abs(r - std::nearbyint(r));
            if (off <= 0.01)
                ++twoDecimals;
            else
                ++moreDecimals;
        }
    };
    judge(0, 8);
    if (p.y.size() > 242)
        judge(220, 228);
    return twoDecimals > moreDecimals;
}

void readMiltonRoy(SpekList& list, const FileLines& lines, const std::string& fileName)
{
    SpekPtr spek = newReaderRecord(fileName, MiltonRoyFormatCode, MiltonRoyTag);
    Spek_Type& s = *spek;
    s.Methode = method::UvVis;
    s.xachse = xunit::Nanometer;
    std::string_view title = lines[0];
    title = title.substr(0, title.find("   "));
    if (utf8Length(title) < 14 || options().File_FilenameAsLegendtext)
        s.Text1 = fileBaseName(fileName);
    else
        s.Text1 = std::string(title.substr(utf8Left(title, 13).size()));
    s.Text2 = lines[1];
    const std::string_view dateLine = lines[2];
    s.Datum = std::string(dateLine.substr(utf8Left(dateLine, 20).size()));
    s.Text3 = "";
    Points p;
    forDataLines(lines, 12, [&](std::string_view raw) {
        const DataLine d = splitDataLine(raw);
        if (!d.xText.empty() && !d.rest.empty())
            p.add(readNumber(d.xText), readNumber(d.rest));
    });
    const bool percent = looksLikePercent(p);
    s.yachse = percent ? yunit::Transmittance : yunit::Absorbance;
    finish(list, std::move(spek), p, percent, fileName);
}

} // namespace

void LoadAscBytes(SpekList& list, std::string_view bytes, const std::string& fileName)
{
    const FileLines lines(bytes);
    if (contains(lines[0], "PE") && contains(lines[0], "SPECTRUM")) {
        LoadPerkinElmerSp(list, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), fileName);
        return;
    }
    if (contains(lines[1], "SPECTACLE-ASCII")) {
        LoadJcampBytes(list, bytes, fileName);
        return;
    }
    const std::string_view first = lines[0];
    if ((contains(first, "Application") && contains(first, "Scan Mode")) || contains(first, "Start Wavelength:"))
        readBeckmanDu(list, lines, fileName);
    else if (contains(first, "USGS"))
        readUsgs(list, lines, fileName);
    else
        readMiltonRoy(list, lines, fileName);
}

void LoadAscFile(SpekList& list, const std::string& fileName)
{
    const FileBytes file(fileName);
    LoadAscBytes(list, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), fileName);
}

} // namespace ardeno
