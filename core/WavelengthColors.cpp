/*
 * Turns a wavelength in nm into channel bytes and mixes packed colours. A wavelength passes
 * through a piecewise hue, then a brightness factor for the ends of the visible range, which a
 * spectrum's value may scale or replace, and last a power curve that yields the bytes. Picking by
 * fraction reuses that path, while the blends work on the packed channels directly. Nothing is
 * kept between calls.
 */
#include "core/WavelengthColors.h"

#include "core/Utils.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The hue of a wavelength; k is its whole part, which decides the band.
Rgb baseColor(double w, double k)
{
    if (k >= 380 && k < 440)
        return {-(w - 440) / 60, 0, 1};
    if (k >= 440 && k < 490)
        return {0, (w - 440) / 50, 1};
    if (k >= 490 && k < 510)
        return {0, 1, -(w - 510) / 20};
    if (k >= 510 && k < 580)
        return {(w - 510) / 70, 1, 0};
    // Bands are chosen by the whole part, so 644.5 still belongs here and gets green 0.5 / 65; no
    // gap opens before 645.
    if (k >= 580 && k <= 644)
        return {1, -(w - 645) / 65, 0};
    if (k >= 645 && k <= 780)
        return {1, 0, 0};
    return {};
}

// Fall-off of the eye's sensitivity towards both ends of the visible range.
double intensityFactor(double w, double k)
{
    if (k >= 380 && k < 420)
        return 0.3 + 0.7 * (w - 380) / 40;
    if (k >= 420 && k <= 700)
        return 1.0;
    if (k > 700 && k <= 780)
        return 0.3 + 0.7 * (780 - w) / 80;
    return 0.0;
}

double dimmedFactor(double f, const WavelengthDimming& d, double w)
{
    // Transmittance and true absorbance scale the fall-off (absorbance 1 leaves a tenth), whereas
    // intensity-like values replace it with their share of the axis maximum.
    const double v = YWertAtX(*d.spek, d.achsen, w);
    switch (d.achsen.YTyp) {
    case yunit::Transmittance:
    case yunit::TransmittancePercent:
        if (v > 0)
            f *= v;
        break;
    case yunit::Absorbance:
        // On an absorbance axis the spectrum's own unit decides, so intensity or count data is not
        // put through the power of ten.
        switch (d.spek->yachse) {
        case yunit::Intensity:
        case yunit::Counts:
        case yunit::CountsPerSecond:
        case yunit::ArbitraryUnits:
            f = v > 0 ? SafeDiv(v, d.leftAxisMaximum) : 0.0;
            break;
        default:
            if (v > 0)
                f *= std::pow(10.0, -v);
        }
        break;
    case yunit::Intensity:
        f = v > 0 ? SafeDiv(v, d.leftAxisMaximum) : 0.0;
        break;
    default:
        break;
    }
    // The cap keeps channelByte within 255, as base channels never exceed 1.
    f = std::min(f, 1.0);
    // A negative or undefined axis maximum must not reach the power below.
    return f >= 0 ? f : 0.0;
}

std::uint8_t channelByte(double c, double f)
{
    if (c == 0)
        return 0;
    // The exponent lifts middle tones: 0.75 at full brightness gives 203, not 191.
    return static_cast<std::uint8_t>(std::nearbyint(255 * std::pow(c * f, 0.8)));
}

std::uint8_t channel(TColor c, int shift)
{
    return static_cast<std::uint8_t>((c >> shift) & 0xFF);
}

TColor fromChannels(unsigned r, unsigned g, unsigned b)
{
    return static_cast<TColor>(r + 256 * g + 65536 * b);
}

} // namespace

RgbBytes WavelengthColorWithIntensity(const WavelengthDimming* dimming, bool grey, double wavelength)
{
    const double w = wavelength;
    const double k = std::trunc(w);
    // Outside 380 to 780 the hue is black whatever the dimming, but grey relies on the factor
    // alone to go dark.
    const Rgb c = grey ? Rgb{0.75, 0.75, 0.75} : baseColor(w, k);
    double f = intensityFactor(w, k);
    if (dimming != nullptr && dimming->spek != nullptr)
        f = dimmedFactor(f, *dimming, w);
    return {channelByte(c.r, f), channelByte(c.g, f), channelByte(c.b, f)};
}

TColor WavelengthToColor(double wavelength)
{
    const RgbBytes c = WavelengthColorWithIntensity(nullptr, false, wavelength);
    return fromChannels(c.R, c.G, c.B);
}

TColor ColorForFraction(double f)
{
    // An undefined fraction fails both comparisons and gives black.
    if (f >= 0 && f <= 1)
        return WavelengthToColor(380 + 400 * f);
    return 0;
}

TColor BlendColors(TColor c1, TColor c2, double f)
{
    if (!(f > 0)) // also an undefined fraction
        return c1;
    if (f >= 1)
        return c2;
    const auto mix = [&](int shift) {
        return static_cast<unsigned>(std::nearbyint((1 - f) * channel(c1, shift) + f * channel(c2, shift)));
    };
    return fromChannels(mix(0), mix(8), mix(16));
}

TColor BlendColors3(TColor low, TColor middle, TColor high, double midPos, double f)
{
    // With midPos 0.3, f = 0.15 is halfway to middle and f = 0.55 halfway from middle to high.
    if (f < midPos)
        return BlendColors(low, middle, SafeDiv(f, midPos));
    return BlendColors(middle, high, 2 * (f - midPos));
}

std::array<std::uint8_t, 3> ColorToRGB(TColor c)
{
    return {channel(c, 16), channel(c, 8), channel(c, 0)};
}

} // namespace ardeno
