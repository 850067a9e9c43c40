#include "formats/AvaSoft8Reader.h"

#include "formats/BinaryScan.h"
#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <cmath>

namespace ardeno {

namespace {

using Bytes = std::span<const std::uint8_t>;

// A Single (width 4) or Double (width 8).
double readValue(ByteReader& r, std::size_t width)
{
    return width == 4 ? double(r.f32le()) : r.f64le();
}

// Up to n pixel wavelengths. The first two are taken as they are; each further one only while
// it lies within twice the step before it: a file storing a part of the detector ends its
// wavelengths there, and the value that jumps is the first of the counts behind them (the
// reader is left standing on it).

std::vector<double> readPixelWavelengths(ByteReader& r, std::size_t n, std::size_t width)
{
    std::vector<double> wl;
    wl.reserve(std::min<std::size_t>(n, r.remaining() / width));
    while (wl.size() < n) {
        const std::size_t at = r.pos();
        const double v = readValue(r, width);
        if (wl.size() >= 2) {
            const double step = std::abs(wl.back() - wl[wl.size() - 2]);
            if (!(std::abs(v - wl.back()) <= 2 * step)) {
                r.seek(at);
                break;
            }
        }
        wl.push_back(v);
    }
    return wl;
}

// n Singles (width 4) or Doubles (width 8), checked against the file before anything is
// allocated.
std::vector<double> readValues(ByteReader& r, std::size_t n, std::size_t width)
{
    r.need(static_cast<std::uint64_t>(width) * n);
    std::vector<double> v(n);
    for (double& x : v)
        x = readValue(r, width);
    return v;
}

// -log10 of a ratio, 4 (a fraction of 1e-4) for a ratio at or below zero.
double storedRatio(double ratio)
{
    return ratio > 0 ? -std::log10(ratio) : 4.0;
}

// What a measurement file holds, by its extension.
enum class Measured { Sample, DarkCorrected, Ratio, Irradiance };

struct MeasuredKind {
    std::string_view keyword;
    Measured measured;
    int yachse;
    int methode;
};

constexpr MeasuredKind MeasuredKinds[] = {
    {"RAW", Measured::Sample, yunit::Intensity, method::Scope},
    {"RWD", Measured::DarkCorrected, yunit::Intensity, method::Scope},
    {"TRM", Measured::Ratio, yunit::Transmittance, method::UvVis},
    {"RFL", Measured::Ratio, yunit::Reflectance, method::UvVis},
    {"ABS", Measured::Ratio, yunit::Absorbance, method::UvVis},
    {"IRR", Measured::Irradiance, yunit::Intensity, method::Irradiance},
};

// Puts the (wavelength, value) pairs on their grid and appends the record; false when the
// pairs have no grid (fewer than two, or one wavelength throughout).
Spek_Type* appendSpectrum(SpekList& list, SpekPtr s, std::vector<double>& wl, std::vector<double>& values)
{
    if (!storeResampledPairs(*s, wl, values))
        return nullptr;
    applyAxisOrientation(*s);
    s->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
    list.push_back(std::move(s));
    return list.back().get();
}

void readMeasurement(SpekList& list, ByteReader& r, const Spek_Type& proto, std::string_view extension)
{
    const int channels = r.at(5).u8();
    const MeasuredKind* kind = nullptr;
    for (const MeasuredKind& k : MeasuredKinds)
        if (!kind && extension.find(k.keyword) != std::string_view::npos)
            kind = &k;

    std::uint64_t block = 6;
    for (int c = 0; c < channels; ++c) {
        ByteReader head = r.at(block);
        const std::int64_t length = head.i32le();
        const std::string label = ReadCharsAt(r, block + 8, 9);
        const std::size_t pixels = r.at(block + 85).u16le() + 1u;
        const double integration = r.at(block + 87).f32le();

        r.seek(block + 322);
        std::vector<double> wl = readPixelWavelengths(r, pixels, 4);
        const std::size_t n = wl.size();
        r.need(12ull * n);
        const std::vector<double> sample = readValues(r, n, 4);
        const std::vector<double> dark = readValues(r, n, 4);
        const std::vector<double> reference = readValues(r, n, 4);

        SpekPtr s = CopySpek(proto, false);
        s->Text3 = "channel: " + label;
        s->BelichtungsZeit = integration;
        std::vector<double> values(n);
        if (!kind) {
            values = sample;
        } else {
            s->yachse = kind->yachse;
            s->Methode = kind->methode;
            for (std::size_t i = 0; i < n; ++i) {
                const double S = sample[i], D = dark[i], R = reference[i];
                switch (kind->measured) {
                case Measured::Sample: values[i] = S; break;
                case Measured::DarkCorrected: values[i] = S - D; break;
                case Measured::Ratio: values[i] = storedRatio(SafeDiv(S - D, R - D)); break;
                case Measured::Irradiance: values[i] = std::abs(R) < 1e7 ? SafeDiv(S - D, R) : 0.0; break;
                }
            }
        }
        if (channels > 1)
            s->Text1 = s->Text1 + " ch: " + label;
        appendSpectrum(list, std::move(s), wl, values);

        if (c + 1 < channels) {
            // The next block lies behind this one's counts, wherever its length puts it.
            const std::int64_t next = static_cast<std::int64_t>(block) + length + 10;
            enforce(next >= static_cast<std::int64_t>(r.pos()));
            block = static_cast<std::uint64_t>(next);
        }
    }
}

void readStoredToRam(SpekList& list, ByteReader& r, const Spek_Type& proto)
{
    const int scans = r.at(5).u16le();
    const std::string label = ReadCharsAt(r, 12, 9);
    const std::size_t pixels = r.at(10000).u16le();
    r.seek(10006 + 8ull * pixels);
    const std::vector<double> wl = readPixelWavelengths(r, pixels, 8);
    const std::size_t n = wl.size();
    r.need(16ull * n);
    skipAtMost(r, 8ull * n); // dark counts: the scans are not dark-corrected
    const std::vector<double> reference = readValues(r, n, 8);
    skipAtMost(r, 4);

    for (int j = 0; j < scans; ++j) {
        SpekPtr s = CopySpek(proto, false);
        s->Text3 = "channel: " + label;
        const std::vector<double> sample = readValues(r, n, 8);
        std::vector<double> values(n);
        for (std::size_t i = 0; i < n; ++i)
            values[i] = reference[i] == 0 ? 0.0 : storedRatio(SafeDiv(sample[i], reference[i]));
        // Pixels past the end of the stored range read 0: they are cut off. Zeros inside the
        // range (a sample equal to its reference) are values and stay.
        std::size_t kept = n;
        while (kept > 0 && values[kept - 1] == 0.0)
            --kept;
        values.resize(kept);
        std::vector<double> x(wl.begin(), wl.begin() + static_cast<std::ptrdiff_t>(kept));
        // The first scan is not kept.
        Spek_Type* appended = j > 0 ? appendSpectrum(list, std::move(s), x, values) : nullptr;
        if (scans <= 1 || static_cast<std::int64_t>(r.pos()) > static_cast<std::int64_t>(r.size()) - 64)
            return;
        if (appended)
            appended->Text1 = appended->Text1 + " - subfile " + std::to_string(j + 1);
        skipAtMost(r, 4);
    }
}

} // namespace

void LoadAvantesAvaSoft8File(SpekList& list, const std::string& fileName)
{
    decodeAvantesAvaSoft8File(list, readWholeFile(fileName), fileName);
}

void decodeAvantesAvaSoft8File(SpekList& list, Bytes bytes, const std::string& fileName)
{
    const std::string id = asciiUpper(leadingText(bytes, 0, 5));
    const bool storedToRam = id.find("STR8") != std::string::npos;
    if (!storedToRam && id.find("AVS8") == std::string::npos) {
        showUnrecognizedFile(fileName, AvaSoft8Unrecognized);
        return;
    }
    SpekPtr proto = newReaderRecord(fileName, 55, "Avantes Avasoft v8");
    proto->xachse = xunit::Nanometer;
    proto->yachse = yunit::Absorbance;
    proto->Methode = method::UvVis;
    ByteReader r(bytes);
    if (storedToRam)
        readStoredToRam(list, r, *proto);
    else
        readMeasurement(list, r, *proto, upperExtension(fileName));
}

} // namespace ardeno
