/*
 * Turns three binary spectrometer formats into spectrum records appended to the caller's list.
 * Each Load function reads the whole file into memory and passes the bytes to its decode function,
 * which parses them through a ByteReader. A decoder takes the header fields first, checks that a
 * block of values is present before reading it, and finishes the axis and storage steps before the
 * record goes into the list. The Calvoro decoder can append several spectra, the other two at most
 * one.
 */
#include "formats/CalvoroEpArcoptixEdinburghReaders.h"

#include "formats/BinaryScan.h"
#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Utils.h>

#include <cmath>
#include <limits>

namespace ardeno {

namespace {

using Bytes = std::span<const std::uint8_t>;

// A Single header field rounded to an integer (halves to even); fallback when it is not a
// number or lies outside the integers.
int roundedField(float value, int fallback)
{
    const double r = std::nearbyint(static_cast<double>(value));
    // Written as a negated range test so that NaN, which fails both comparisons, also takes the
    // fallback. Casting NaN or a value beyond int would be undefined.
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
        return fallback;
    return static_cast<int>(r);
}

void finishAndAppend(SpekList& list, SpekPtr s)
{
    applyAxisOrientation(*s);
    applyStorageConversion(*s);
    s->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
    list.push_back(std::move(s));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Calvoro episodic files

void LoadCalvoroEpFile(SpekList& list, const std::string& fileName)
{
    decodeCalvoroEpFile(list, readWholeFile(fileName), fileName);
}

void decodeCalvoroEpFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    constexpr std::size_t FirstPixels = 2041, LaterPixels = 2050;
    // A time stamp and 2050 Singles: 4 + 4 * 2050 = 8204 bytes.
    constexpr std::uint64_t LaterSubfileBytes = 4 + 4 * LaterPixels;

    ByteReader r(bytes);
    const int subfiles = roundedField(r.at(4).f32le(), 0);
    const int kind = roundedField(r.at(12).f32le(), 0);
    const double c1 = r.at(24).f32le();
    const double c2 = r.at(28).f32le();
    const double c0 = r.at(32).f32le();
    r.seek(36);

    // Holds what all subfiles share; each one starts as a copy of it and adds its own number, time
    // and values.
    const SpekPtr proto = newReaderRecord(fileName, 45, "calvoro");
    proto->Text3 = "extracted from Calvoro episodic file";
    proto->xachse = xunit::Nanometer;
    proto->Methode = method::UvVis;
    // Any other kind, including the fallback 0 of an unusable field, counts as intensity.
    proto->yachse = kind == 1 ? yunit::Counts
                    : kind == 2 ? yunit::Absorbance
                    : kind == 3 ? yunit::TransmittancePercent
                                : yunit::Intensity;
    std::vector<double> x, y;
    // The end test stands at the bottom, so the first subfile is read whatever the count says. A
    // count of 0 or below never equals j, and then only the remaining length ends the loop.
    for (int j = 0;;) {
        SpekPtr s = CopySpek(*proto, false);
        s->Text1 = proto->Text1 + " subfile " + std::to_string(j + 1);
        s->Zeit = r.f32le() / 1000.0;
        // The first subfile starts at pixel 10, the later ones at pixel 1.
        const std::size_t m = j == 0 ? FirstPixels : LaterPixels;
        const int firstPixel = j == 0 ? 10 : 1;
        // Can fail only for the first subfile, since a later one is entered only when its 8204
        // bytes remain.
        r.need(4 * m);
        x.clear();
        y.clear();
        for (std::size_t k = 1; k <= m; ++k) {
            // A dropped pixel skips both push_back calls, so x and y stay equally long.
            const float v = r.f32le();
            // Zeros past position 2035 are pixels the detector does not have.
            if (k > 2035 && std::abs(v) <= 1e-4f)
                continue;
            // In the first subfile k = 1 gives pixel 10 and k = 2041 gives pixel 2050; in later
            // ones k = 1 to 2050 gives pixels 1 to 2050. Both therefore share one calibration.
            const double p = static_cast<double>(k - 1) + firstPixel;
            x.push_back(c0 + c1 * p + c2 * p * p);
            y.push_back(v);
        }
        if (storeResampledPairs(*s, x, y))
            finishAndAppend(list, std::move(s));
        // Counts subfiles that were not stored as well, so the number in the legend is the
        // position in the file.
        ++j;
        // Another subfile only where a whole one remains.
        if (j == subfiles || r.remaining() < LaterSubfileBytes)
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// Arcoptix

void LoadArcoptixFile(SpekList& list, const std::string& fileName)
{
    decodeArcoptixFile(list, readWholeFile(fileName), fileName);
}

void decodeArcoptixFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    ByteReader r(bytes);
    const std::int32_t table = r.at(2).i32le();
    const std::int32_t rows = r.at(12).i32le();
    const std::uint8_t mode = r.at(26).u8();
    // A negative value would turn into a huge unsigned offset or size in the casts below.
    enforce(table >= 0 && rows >= 0);
    r.seek(static_cast<std::uint64_t>(table));
    // The cell lambda reads through a raw pointer, so this check must cover the whole table first.
    // The product is formed in 64 bits, where 24 times the largest Int32 still fits.
    r.need(24ull * static_cast<std::uint64_t>(rows));
    const std::uint8_t* const at = bytes.data() + table;
    const auto cell = [at](std::size_t row, int column) {
        return ByteReader(at + 24 * row + 8 * column, 8).f64le();
    };
    const auto count = static_cast<std::size_t>(rows);

    // The axis rows of 4000 and 11120 cm-1, and the value row five below the upper one.
    std::size_t low = NotFound, high = NotFound;
    // Stops at the first row that reaches the upper limit. Such a row also meets the lower limit,
    // so low is set whenever high is.
    for (std::size_t k = 0; k < count && high == NotFound; ++k) {
        const double w = cell(k, 0);
        if (low == NotFound && w >= 400000)
            low = k;
        if (w >= 1112000)
            high = k;
    }
    // The last value is taken from row high + 5: with high = 3560 the table needs at least 3566
    // rows. This also keeps row low + 1, used for the step, inside the table.
    if (high == NotFound || high + 5 >= count)
        return;

    SpekPtr s = newReaderRecord(fileName, 88, "arcoptix");
    s->xachse = xunit::Wavenumber;
    s->yachse = mode == 1 ? yunit::Absorbance : yunit::Intensity;
    s->Methode = method::Nir;
    // With a step of 2 cm-1, +10 and the five-row offset put each value on its own wavenumber.
    s->StartX = cell(low, 0) / 100 + 10.0;
    // The step comes from the first two rows of the range alone; the rows after them are taken to
    // be equally spaced.
    s->dX = cell(low + 1, 0) / 100 - cell(low, 0) / 100;
    s->OrdinatenWerte.reserve(high - low + 1);
    for (std::size_t k = low; k <= high; ++k) {
        // Mode 1 takes the ratio of the third column to the second, other modes the third column
        // alone. Values of 1e-10 or less, and NaN, are stored as 4.0 instead of reaching the
        // logarithm.
        const double v = mode == 1 ? SafeDiv(cell(k + 5, 2), cell(k + 5, 1)) : cell(k + 5, 2);
        s->OrdinatenWerte.push_back(v > 1e-10 ? std::log10(v) : 4.0);
    }
    s->AnzahlWerte = static_cast<std::int32_t>(s->OrdinatenWerte.size());
    applyAxisOrientation(*s);
    applyStorageConversion(*s);
    appendIfEnoughValues(list, std::move(s));
}

// ---------------------------------------------------------------------------------------------
// Edinburgh Instruments

void LoadEdinburghFsFile(SpekList& list, const std::string& fileName)
{
    decodeEdinburghFsFile(list, readWholeFile(fileName), fileName);
}

void decodeEdinburghFsFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    ByteReader r(bytes);
    SpekPtr s = newReaderRecord(fileName, 83, "edinburgh_instruments");
    s->xachse = xunit::Nanometer;
    s->yachse = yunit::Intensity;
    s->Methode = method::Fluorescence;
    const double xFirst = r.at(33).f32le();
    const double xLast = r.at(37).f32le();
    // Read even when the legend is the file name, because the fields behind it are found from
    // where this text ends.
    const std::string title = ReadZStringAt(r, 164, 128);
    if (!options().File_FilenameAsLegendtext)
        s->Text1 = title;
    skipAtMost(r, 4);
    const std::uint16_t n = r.u16le();
    s->StartX = xFirst;
    // n points span n - 1 steps: 400 to 600 nm with 101 points gives 2 nm. A single point makes
    // the divisor zero, which is left to SafeDiv.
    s->dX = SafeDiv(xLast - xFirst, n - 1.0);

    // Texts read only to move past them: zero-terminated, at most k bytes, each after a run of
    // skipped bytes.
    const auto pass = [&r](std::initializer_list<std::pair<std::uint64_t, std::uint64_t>> skipsAndTexts) {
        // A text length of 0 means a skip without a text, as in the closing {1, 0}.
        for (const auto& [skip, text] : skipsAndTexts) {
            skipAtMost(r, skip);
            if (text)
                ReadZStringAt(r, r.pos(), text);
        }
    };
    // Every position from here on depends on the lengths before it, so one changed number or pair
    // shifts the excitation wavelength and all values.
    pass({{48, 64}, {11, 64}, {14, 64}, {0, 128}, {21, 256}, {1, 256}, {16, 64}});
    s->Wellenlaenge = r.f32le();
    pass({{10, 64}, {0, 64}, {1, 0}});

    // Checked before the resize, so a count larger than the file can hold is caught before any
    // value is read.
    r.need(4ull * n);
    s->OrdinatenWerte.resize(n);
    for (double& v : s->OrdinatenWerte)
        v = r.f32le();
    s->AnzahlWerte = n;
    applyAxisOrientation(*s);
    applyStorageConversion(*s);
    appendIfEnoughValues(list, std::move(s));
}

} // namespace ardeno
