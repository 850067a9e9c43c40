/*
 * Turns tab-separated tables, Zeiss text and WinASPECT files into spectrum records appended to the
 * caller's list. The first header lines decide which of three readers gets the content, and each
 * runs once per load. The two text layouts gather x/y pairs as lists and leave it to
 * storeResampledPairs to accept or refuse them, while WinASPECT takes its axis from header keys
 * and its values as binary floats from the raw bytes. Ordinates in percent end up as
 * absorbance-like logarithms, so the y unit has to be known before the values are converted.
 */
#include "formats/DatReader.h"

#include "formats/ReaderSteps.h"
#include "formats/TitleKeywords.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ardeno {

namespace {

using titlekeys::contains;
using titlekeys::titleWithin;

// The cells of a tab-separated line, at most `columns` of them; a line with fewer tabs has
// fewer cells.
std::vector<std::string_view> cellsOf(std::string_view line, std::size_t columns)
{
    // The cells are views into the line and copy nothing. With at least one column asked for there
    // is at least one cell, empty for an empty line, so callers may read cells[0] unchecked. Text
    // past the last wanted column is dropped.
    std::vector<std::string_view> cells;
    while (cells.size() < columns) {
        const auto tab = line.find('\t');
        cells.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            break;
        line.remove_prefix(tab + 1);
    }
    return cells;
}

// How unevenly an x column steps: |standard deviation / mean| of its differences; a column
// whose differences average 0 steps not at all.
double unevenness(const std::vector<double>& x)
{
    // Needs three or more values, because the sample deviation divides by the number of
    // differences minus one. For 1, 2, 4 the differences are 1 and 2, the mean 1.5, the deviation
    // about 0.71 and the result about 0.47.
    std::vector<double> d;
    for (std::size_t i = 1; i < x.size(); ++i)
        d.push_back(x[i] - x[i - 1]);
    double mean = 0;
    for (const double v : d)
        mean += v;
    mean /= static_cast<double>(d.size());
    double ss = 0;
    for (const double v : d)
        ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / static_cast<double>(d.size() - 1));
    // Infinity keeps a constant column from ever counting as the more even one. The absolute value
    // lets falling columns compare like rising ones.
    return mean == 0 ? std::numeric_limits<double>::infinity() : std::abs(sd / mean);
}

// ---- plain table ---------------------------------------------------------------------------

void readPlain(SpekList& list, const FileLines& lines, const std::string& fileName)
{
    const std::string_view titles = lines.lineOrEmpty(0), first = lines.lineOrEmpty(1);
    const int tabs = CountChar('\t', first);
    // Only the part before the decimal separator is tested, so "350.5" passes as "350". The
    // separator is localized first so that the search finds the one the settings use.
    std::string probe(first.substr(0, first.find('\t')));
    TrimTrailingBlanks(probe);
    NormalizeNumberStart(probe);
    LocalizeDecimalSeparator(probe);
    probe = probe.substr(0, probe.find(numberSettings().DecimalSeparator));
    // Two tabs mean three columns: two for x and at least one spectrum. The title line must have
    // as many tabs as the first data line, otherwise nothing is appended.
    if (CountChar('\t', titles) != tabs || !IsIntegerText(probe) || tabs < 2)
        return;
    const auto columns = static_cast<std::size_t>(tabs) + 1;
    const std::size_t spectra = columns - 2;

    // The x column: wavenumbers when they step more evenly over 20 lines spread through the file.
    std::size_t xColumn = 0;
    if (lines.size() > 20) {
        const long long step = lines.size() / 20;
        std::vector<double> x0, x1;
        for (long long i = 0; i < 20; ++i) {
            const auto cells = cellsOf(lines[i * step + 1], 2);
            x0.push_back(readNumber(cells[0]));
            x1.push_back(readNumber(cells.size() > 1 ? cells[1] : std::string_view()));
        }
        if (unevenness(x1) < unevenness(x0))
            xColumn = 1;
    }

    // Each spectrum has its own x list, since a gap in one column must not shift the values of
    // another.
    std::vector<std::vector<double>> xs(spectra), ys(spectra);
    for (long long i = 1; i < lines.size(); ++i) {
        const auto cells = cellsOf(lines[i], columns);
        if (cells.size() <= xColumn)
            continue;
        const double x = readNumber(cells[xColumn]);
        // Short lines simply contribute to fewer spectra. cellsOf returns at most `columns` cells,
        // which keeps k below the number of spectra.
        for (std::size_t k = 0; k + 2 < cells.size(); ++k) {
            // A lone "-" marks a missing value; the pair is left out, not stored as zero.
            if (cells[k + 2] == "-")
                continue;
            xs[k].push_back(x);
            ys[k].push_back(readNumber(cells[k + 2]));
        }
    }

    const auto titleCells = cellsOf(titles, columns);
    for (std::size_t k = 0; k < spectra; ++k) {
        SpekPtr spek = newReaderRecord(fileName, PlainDatTyp, PlainDatTag);
        spek->Text1 = k + 2 < titleCells.size() ? titleCells[k + 2] : std::string_view();
        spek->xachse = xColumn == 0 ? xunit::Nanometer : xunit::Wavenumber;
        spek->yachse = yunit::Absorbance;
        // A column that cannot be resampled is skipped alone; the remaining spectra are still
        // read.
        if (!storeResampledPairs(*spek, xs[k], ys[k]))
            continue;
        applyAxisOrientation(*spek);
        appendIfEnoughValues(list, std::move(spek));
    }
}

// ---- Zeiss ---------------------------------------------------------------------------------

// Transmittance % as the Zeiss and WinASPECT files store it: 5 (0.001 %) for what is not above 1e-5.
void storePercentFloor5(Spek_Type& s)
{
    // 100 % becomes 0 and 10 % becomes 1. The comparison also sends zero, negative values and NaN
    // to 5, so the logarithm only sees positive numbers.
    for (double& v : s.OrdinatenWerte)
        v = v > 0.00001 ? -std::log10(v / 100) : 5.0;
}

// Returns the semicolon-separated field at a zero-based index, or an empty view when the line has
// too few. In "a;b;c", index 1 gives "b".
std::string_view field(std::string_view line, int index)
{
    for (int k = 0; k < index; ++k) {
        const auto semicolon = line.find(';');
        if (semicolon == std::string_view::npos)
            return {};
        line.remove_prefix(semicolon + 1);
    }
    return line.substr(0, line.find(';'));
}

void readZeiss(SpekList& list, const FileLines& lines, const std::string& fileName)
{
    SpekPtr spek = newReaderRecord(fileName, ZeissDatTyp, ZeissDatTag);
    Spek_Type& s = *spek;
    if (const std::string_view legend = lines.lineOrEmpty(1); !legend.empty())
        s.Text1 = legend;
    s.Text2 = lines.lineOrEmpty(2);
    s.Text3 = lines.lineOrEmpty(3);
    s.Methode = method::UvVis;
    s.yachse = yunit::TransmittancePercent;
    std::vector<double> xs, ys;
    for (long long i = 6; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (trimBlanks(line).empty())
            continue;
        xs.push_back(readNumber(field(line, 1)));
        ys.push_back(readNumber(field(line, 3)));
    }
    if (!storeResampledPairs(s, xs, ys))
        return;
    // The conversion comes after resampling, so the interpolation works on percent values and not
    // on their logarithms.
    storePercentFloor5(s);
    appendIfEnoughValues(list, std::move(spek));
}

// ---- WinASPECT -----------------------------------------------------------------------------

struct WinAspectHeader {
    std::string xUnit;
    double firstX = 0, lastX = 0;
    long long points = 0, cycles = 0, zExist = 0;
};

// The value of a "KEY=value" line: the text after its first "=", without leading blanks.
std::string_view keyValue(std::string_view line)
{
    const auto eq = line.find('=');
    std::string_view v = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    return v;
}

// Returns true only when the text is a number that could be read, which lets the caller set StartX
// for valid input alone.
bool readFloatValue(std::string_view value, double& out)
{
    std::string t(trimBlanks(value));
    LocalizeDecimalSeparator(t);
    return IsFloatText(t) && tryReadNumber(t, out);
}

// Text that is not an integer, or does not convert, leaves `out` as it was. A bad NPOINTS
// therefore stays at 0 and is rejected later by the check for two points.
void readIntegerValue(std::string_view value, long long& out)
{
    const std::string_view t = trimBlanks(value);
    if (IsIntegerText(t))
        if (const auto v = tryStrToInt(t))
            out = *v;
}

// The position after `marker` and the `after` bytes that follow it, searched from `from`.
std::size_t afterMarker(std::string_view raw, std::string_view marker, std::size_t from, std::uint64_t after)
{
    // The bounds test subtracts from the size instead of adding to the position, so a huge `after`
    // cannot wrap around and pass.
    const auto at = raw.find(marker, from);
    enforce(at != std::string_view::npos && after <= raw.size() - at - marker.size());
    return at + marker.size() + static_cast<std::size_t>(after);
}

// The caller must have set s.yachse and checked that n floats remain. The reader advances by 4 * n
// bytes, so consecutive calls take consecutive cycles.
void readFloats(Spek_Type& s, ByteReader& in, long long n)
{
    s.OrdinatenWerte.resize(static_cast<std::size_t>(n));
    for (double& v : s.OrdinatenWerte)
        v = in.f32le();
    s.AnzahlWerte = static_cast<std::int32_t>(n);
    if (s.yachse == yunit::TransmittancePercent || s.yachse == yunit::ReflectancePercent)
        storePercentFloor5(s);
}

void readWinAspect(SpekList& list, const FileLines& lines, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    SpekPtr spek = newReaderRecord(fileName, WinAspectDatTyp, WinAspectDatTag);
    Spek_Type& s = *spek;
    s.Methode = method::UvVis;
    WinAspectHeader h;
    bool atData = false;
    // Keys are looked for anywhere in the line and a later line overrides an earlier one. The scan
    // ends with the XDATA line, so the binary values behind it are not searched for keys.
    for (long long i = 0; i < lines.size() && !atData; ++i) {
        const std::string_view line = lines[i];
        const std::string upper = asciiUpper(line);
        const std::string_view value = keyValue(line);
        if (contains(upper, "TIME=") && !value.empty())
            s.Datum = utf8Left(value, 50);
        if (contains(upper, "XUNITS=") && !value.empty())
            h.xUnit = value;
        if (contains(upper, "YUNITS=") && !value.empty())
            applyYUnitLabel(s, asciiUpper(value));
        if (contains(upper, "FIRSTX=") && readFloatValue(value, h.firstX))
            s.StartX = h.firstX;
        if (contains(upper, "LASTX="))
            readFloatValue(value, h.lastX);
        if (contains(upper, "NPOINTS="))
            readIntegerValue(value, h.points);
        if (contains(upper, "NCYCL="))
            readIntegerValue(value, h.cycles);
        if (contains(upper, "ZEXIST="))
            readIntegerValue(value, h.zExist);
        atData = contains(upper, "XDATA=");
    }
    if (!atData)
        return;
    // Two points are the least that define a step; one point would divide by zero below. 400 to
    // 800 with 401 points has 400 intervals and a step of 1.
    if (h.points < 2)
        throw ReadError("Invalid number of points (" + std::to_string(h.points) + ") in " + fileName);

    // The x axis from the range; a unit the reader does not know keeps the file's direction.
    const double span = std::abs(h.lastX - h.firstX) / static_cast<double>(h.points - 1);
    s.dX = (h.lastX - h.firstX) / static_cast<double>(h.points - 1);
    const std::string u = asciiUpper(h.xUnit);
    if (titleWithin(u, "NM NANOMETERS NANOMETRE WAVELENGTH (NM) MICROMETERS")) {
        s.xachse = xunit::Nanometer;
        s.dX = span;
        s.StartX = std::min(h.firstX, h.lastX);
    }
    // Wavenumber axes start at the larger end and step downwards, the opposite of the wavelength
    // case. An axis already marked as Raman shift keeps that unit.
    if (titleWithin(u, " 1/CM WAVENUMBERS CM-1")) {
        if (s.xachse != xunit::RamanShift)
            s.xachse = xunit::Wavenumber;
        s.dX = -span;
        s.StartX = std::max(h.firstX, h.lastX);
    }

    // The floats: past the x values after "XDATA", the cycles after "YDATA", the times after
    // "ZDATA". The cycles announced must all be there before any record is made.
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Skips three bytes after the marker and four per x value, 1607 bytes for 401 points. YDATA is
    // searched behind them, so x bytes that happen to spell it cannot match.
    const std::size_t xData = afterMarker(raw, "XDATA", 0, 3 + 4 * static_cast<std::uint64_t>(h.points));
    ByteReader in(bytes);
    in.seek(afterMarker(raw, "YDATA", xData, 3));
    const long long cycles = std::max(h.cycles, 1LL);
    // Dividing the remaining bytes avoids the overflow that points * cycles * 4 could cause. With
    // 4812 bytes left and 401 points, 1203 floats remain, enough for 3 cycles. The points are at
    // least 2 here, so the divisor is not zero.
    enforce(static_cast<std::uint64_t>(h.points) <= in.remaining() / 4 &&
            static_cast<std::uint64_t>(cycles) <= in.remaining() / 4 / static_cast<std::uint64_t>(h.points));

    readFloats(s, in, h.points);
    const std::string base = fileBaseName(fileName);
    // Later records are reached by index because push_back can reallocate the list, and the list
    // may already hold spectra from earlier loads.
    const std::size_t firstIndex = list.size();
    if (h.cycles > 1)
        s.Text1 = base + " - subfile 1";
    list.push_back(std::move(spek));
    for (long long k = 2; k <= h.cycles; ++k) {
        // Every further cycle starts as a copy of the first record, whose axis and units must be
        // complete by now, and then gets its own legend and values.
        SpekPtr next = CopySpek(*list[firstIndex], false);
        next->Text1 = base + " - subfile " + std::to_string(k);
        readFloats(*next, in, h.points);
        list.push_back(std::move(next));
    }
    if (h.cycles > 1 && h.zExist == 1) {
        // The search starts where the last cycle ended, so y bytes cannot be taken for the marker.
        // One float follows per cycle, in record order.
        in.seek(afterMarker(raw, "ZDATA", in.pos(), 3));
        for (long long k = 0; k < h.cycles; ++k)
            list[firstIndex + static_cast<std::size_t>(k)]->Zeit = in.f32le();
    }
}

} // namespace

void LoadDat(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const FileLines lines(bytes);
    const std::string line0 = asciiUpper(lines.lineOrEmpty(0)), line4 = asciiUpper(lines.lineOrEmpty(4));
    if (contains(line4, "WELLENLÄNGE") || contains(line4, "WELLENZAHL") || contains(line0, "GENERAL")) {
        bool specord = false;
        for (long long i = 1; i <= 30 && !specord; ++i)
            specord = contains(asciiUpper(lines.lineOrEmpty(i)), "SPECORD");
        if (specord)
            readWinAspect(list, lines, bytes, fileName);
        else
            readZeiss(list, lines, fileName);
    } else {
        readPlain(list, lines, fileName);
    }
}

void LoadDatFile(SpekList& list, const std::string& fileName)
{
    LoadDat(list, readWholeFile(fileName), fileName);
}

} // namespace ardeno
