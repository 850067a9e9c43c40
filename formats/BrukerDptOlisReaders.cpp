/*
 * Reads two kinds of instrument files: text tables of x and y pairs, and OLIS files that mix
 * tagged lines with blocks of binary doubles. The table reader finds the first data line, takes
 * the units from the first header line and passes the pairs to the shared table step. The OLIS
 * reader walks one OlisStream forward through the x, y and z sections in that order: the first two
 * supply the shared axis, the spectrum count and the times, and the matrix in the third is split
 * into one record per spectrum. OLIS input whose first line marks it as a LIBS export goes to the
 * CSV reader instead.
 */
#include "formats/BrukerDptOlisReaders.h"

#include "formats/CsvReader.h"
#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Prompts.h>
#include <core/Text.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ardeno {

namespace {

using titlekeys::contains;
using titlekeys::titleWithin;
using titlekeys::withoutChars;

// ---- data point table -------------------------------------------------------------------

// The units of the header's first line: the x unit is its first word, the y unit the rest of
// the line from the separator on (the separator stays in the y title and can keep it from
// matching a keyword list whole).
void readDptUnits(Spek_Type& spek, std::string_view line, char separator)
{
    line = withoutLeadingBlanks(line);
    const auto p = line.find(separator);
    // Without a separator the whole line counts as x text, and the y unit stays as it was.
    std::string_view xPart = line.substr(0, p);
    xPart = xPart.substr(0, xPart.find(' '));
    const std::string x = asciiLower(withoutChars(xPart, std::string_view("\\ _\t", 4)));
    if (titleWithin(x, " wavenumbers 1/cm wellenzahlen cm-1 cm^-1 "))
        spek.xachse = xunit::Wavenumber;
    if (titleWithin(x, " ramanshift 1/cm raman shift ramanshift cm^-1")) {
        spek.xachse = xunit::RamanShift;
        spek.Text3 = RamanShiftTitle;
    }
    if (p != std::string_view::npos)
        titlekeys::applyYTitle(spek, asciiUpper(withoutChars(line.substr(p), std::string_view("/\\ -_\t", 6))),
                               titlekeys::YTitleReader::DataPointTable);
}

// ---- OLIS SpectralWorks -----------------------------------------------------------------

constexpr std::size_t OlisLineLength = 100;

// The file as the SpectralWorks reader walks it: text lines of at most 100 characters (ending
// at CR LF or LF) and binary blocks between them.
class OlisStream {
public:
    // Both members look at the caller's bytes, which must outlive the stream.
    explicit OlisStream(std::string_view bytes) : bytes_(bytes), reader_(bytes) {}

    // Returns the next line without its line end and moves past both. A line with no LF within 100
    // characters comes in pieces: 250 characters arrive as 100, 100 and 50.
    std::string_view line()
    {
        const std::size_t pos = reader_.pos();
        const std::string_view rest = bytes_.substr(pos, OlisLineLength);
        std::size_t end = rest.find('\n');
        std::size_t next = end == std::string_view::npos ? rest.size() : end + 1;
        if (end == std::string_view::npos) {
            end = rest.size();
            // A full-length line takes its own line end with it.
            const std::string_view after = bytes_.substr(pos + rest.size());
            // Otherwise the next call would return an empty line. The single LF also occurs when
            // 99 characters and a CR fill the piece; that CR is removed below.
            if (after.starts_with("\r\n"))
                next += 2;
            else if (after.starts_with('\n'))
                next += 1;
        }
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        reader_.skip(next);
        return line;
    }
    // Searches for a line stop where fewer than 100 bytes remain.
    bool searching() const { return reader_.remaining() >= OlisLineLength; }
    // Reads lines until one contains the tag.
    bool find(std::string_view tag)
    {
        // The line with the tag is consumed, so the next read gives what follows it.
        while (searching())
            if (contains(line(), tag))
                return true;
        return false;
    }
    // count little-endian doubles, checked against the bytes that remain before anything is
    // allocated, then the two bytes after the block.
    std::vector<double> block(std::int64_t count)
    {
        // Dividing the remaining bytes instead of multiplying the count avoids an overflow; 17
        // bytes allow 2 values.
        enforce(count >= 0 && static_cast<std::uint64_t>(count) <= reader_.remaining() / 8);
        std::vector<double> values(static_cast<std::size_t>(count));
        for (double& v : values)
            v = reader_.f64le();
        // Without this the next line() would begin with these two bytes.
        reader_.skip(2);
        return values;
    }

private:
    std::string_view bytes_;
    ByteReader reader_;
};

// A tag's value line, as UTF-8 for keyword matching.
std::string valueText(OlisStream& s)
{
    return cp1252ToUtf8(s.line());
}

void readOlisXName(Spek_Type& axes, const std::string& value)
{
    titlekeys::applyXTitle(axes, asciiUpper(withoutChars(value, std::string_view("\\ _\t", 4))), false);
}

void readOlisXUnits(Spek_Type& axes, const std::string& value)
{
    const std::string u = asciiUpper(value);
    if (contains(u, "NM"))
        axes.xachse = xunit::Nanometer;
    // asciiUpper leaves the µ alone, so a file's "µm" arrives as "µM"; the match relies on
    // valueText having converted the line to UTF-8.
    if (contains(u, "µM"))
        axes.xachse = xunit::Micrometer;
    if (titleWithin(u, " PIXELS "))
        axes.xachse = xunit::Pixel;
}

// Seconds of a y axis value by the axis unit text.
double secondsOf(double value, std::string_view unit)
{
    // Units are compared exactly: 2 "min" give 120, while an unknown unit leaves the value as
    // seconds.
    if (unit == "msec")
        return value / 1000;
    if (unit == "min")
        return value * 60;
    if (unit == "h" || unit == "hours")
        return value * 3600;
    return value;
}

// Collected tag by tag from the y section. The defaults matter for absent tags: without a linear
// mark the axis counts as uneven, and without a binary block values stays empty.
struct OlisYAxis {
    std::int64_t count = 0; // spectra in the file
    std::string name, unit;
    bool linear = false;
    std::vector<double> values;
};

void appendOlisSpectra(SpekList& list, const std::string& fileName, const Spek_Type& axes, std::int64_t points,
                       const OlisYAxis& y, const std::vector<double>& matrix)
{
    const auto n = static_cast<std::size_t>(points);
    const auto m = static_cast<std::size_t>(y.count);
    const bool times = !y.linear && y.name == "Time";
    const std::string base = fileBaseName(fileName);
    for (std::size_t k = 0; k < m; ++k) {
        SpekPtr spek = newReaderRecord(fileName, OlisFormatCode, OlisTag);
        spek->Text1 = base + " - " + std::to_string(k + 1);
        spek->StartX = axes.StartX;
        spek->dX = axes.dX;
        spek->xachse = axes.xachse;
        spek->yachse = axes.yachse;
        spek->Methode = axes.Methode;
        // There can be fewer values than spectra, or none without a binary block; such records
        // keep their initial time.
        if (times && k < y.values.size())
            spek->Zeit = secondsOf(y.values[k], y.unit);
        spek->OrdinatenWerte.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The matrix is stored point by point: with three spectra, spectrum 1 (counted from 0)
            // takes the values at 1, 4 and 7. The caller has read exactly n * m of them.
            const double v = matrix[i * m + k];
            spek->OrdinatenWerte[i] = std::isnan(v) ? 0.0 : v;
        }
        spek->AnzahlWerte = static_cast<std::int32_t>(n);
        list.push_back(std::move(spek));
    }
}

void readSpectralWorks(SpekList& list, std::string_view bytes, const std::string& fileName)
{
    OlisStream s(bytes);
    if (!contains(asciiUpper(s.line()), "OLIS")) {
        prompts().showError(fileName + "\r\n\r\n" + std::string(OlisUnknownText));
        return;
    }
    // The axes all records share start as a new record's.
    const SpekPtr axes = NewSpek();
    // Stays 0 when the tag is absent, and then no record is appended.
    std::int64_t points = 0;
    // The result needs no test: when the tag is missing, searching() is already false and the loop
    // below is skipped.
    s.find("<XAXIS>");
    while (s.searching()) {
        const std::string_view line = s.line();
        if (contains(line, "</XAXIS>"))
            break;
        // A tag's value stands on the next line, so each branch reads it, used or not; left over,
        // it would be tested as a tag.
        if (contains(line, "<NAME>"))
            readOlisXName(*axes, valueText(s));
        else if (contains(line, "<UNITS>"))
            readOlisXUnits(*axes, valueText(s));
        else if (contains(line, "<NUMBER OF POINTS>"))
            points = StrToInt(s.line());
        else if (contains(line, "<ISLINEAR>"))
            s.line();
        else if (contains(line, "<START>"))
            axes->StartX = readNumber(s.line());
        else if (contains(line, "<STEP>"))
            axes->dX = readNumber(s.line());
    }

    // The y section has to follow at once; without it the load ends with no record.
    if (!contains(s.line(), "<YAXIS"))
        return;
    OlisYAxis y;
    while (s.searching()) {
        const std::string_view line = s.line();
        if (contains(line, "</YAXIS>"))
            break;
        // The count must precede the binary block, which is sized by it.
        if (contains(line, "<NUMBER OF POINTS>"))
            y.count = StrToInt(s.line());
        else if (contains(line, "<NAME>"))
            y.name = valueText(s);
        else if (contains(line, "<UNITS>"))
            y.unit = valueText(s);
        else if (contains(line, "<ISLINEAR>"))
            y.linear = contains(s.line(), "TRUE");
        else if (contains(line, "<BINDATA>"))
            y.values = s.block(y.count);
    }

    if (!contains(s.line(), "<ZAXIS"))
        return;
    while (s.searching()) {
        const std::string_view line = s.line();
        if (contains(line, "</ZAXIS>"))
            break;
        // The title has to come before the binary block, because the records copy unit and method
        // from axes as they are built.
        if (contains(line, "<NAME>")) {
            titlekeys::applyYTitle(*axes, asciiUpper(withoutChars(valueText(s), std::string_view("/\\ -_\t", 6))),
                                   titlekeys::YTitleReader::Olis);
            if (axes->yachse == yunit::Epsilon || axes->yachse == yunit::LogEpsilon)
                axes->Methode = method::UvVis;
        } else if (contains(line, "<BINDATA>")) {
            // Spectra of no points are none: the matrix must hold at least one value a spectrum.
            enforce(points >= 0 && y.count >= 0);
            // The check above rejects two negative counts, whose product would look valid. 100
            // points and 5 spectra read 500 values.
            const std::vector<double> matrix = s.block(points * y.count);
            if (points > 0)
                appendOlisSpectra(list, fileName, *axes, points, y, matrix);
        }
    }
}

} // namespace

void LoadBrukerDptText(SpekList& list, std::string_view text, const std::string& fileName)
{
    TextLineIndex lines(text);
    SpekPtr spek = newReaderRecord(fileName, DptFormatCode, DptTag);
    spek->Text1 = fileBaseName(fileName, 2);
    const char separator = separatorOfSampleLine(lines, 10);
    std::size_t header = 0;
    // Ends at the first data line, or at the end of the text when there is none. With 0 the first
    // line is already data and holds no units.
    while (lines.has(header) && !firstFieldIsWholeNumber(lines[header], separator))
        ++header;
    if (header > 0)
        readDptUnits(*spek, lines[0], separator);
    // Has to come after the units are read, as it depends on the y unit found there.
    if (spek->yachse == yunit::CountsPerSecond && spek->BelichtungsZeit < 1e-6)
        spek->BelichtungsZeit = 1000.0;

    // Pairs up to the first line without the separator.
    std::vector<double> x, y;
    // One pair a line at most, so the LF count plus one is enough room to avoid regrowth.
    const auto room = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    x.reserve(room);
    y.reserve(room);
    readPairLines(lines, header, separator, {}, x, y);
    appendTableRecord(list, std::move(spek), x, y, true);
}

void LoadBrukerDptFile(SpekList& list, const std::string& fileName)
{
    const TextFile file(fileName);
    LoadBrukerDptText(list, file.text(), fileName);
}

void LoadOlisBytes(SpekList& list, std::string_view bytes, const std::string& fileName)
{
    std::string_view first;
    // Looks at the first line only; the chosen reader then gets the bytes from the start again.
    TextLineCutter(bytes).next(first);
    if (contains(first, "OOI LIBS")) {
        // Must live until LoadCsvText returns, since the text passed may be a view into it.
        std::string store;
        LoadCsvText(list, utf8TextOf(bytes, store), fileName, false);
        return;
    }
    readSpectralWorks(list, bytes, fileName);
}

void LoadOlisFile(SpekList& list, const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    // The view points into the local vector and is valid only during this call.
    LoadOlisBytes(list, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, fileName);
}

} // namespace ardeno
