#pragma once
// Colours of light: the visible colour of a wavelength (spectroscope image, rainbow
// palettes), optionally dimmed by a spectrum's value at that wavelength, a colour picked
// along the visible range by a fraction, and linear blends of two or three colours.
// Colours are TColor values, red + green*256 + blue*65536.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <array>
#include <cstdint>

namespace ardeno {

struct RgbBytes {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    friend bool operator==(const RgbBytes&, const RgbBytes&) = default;
};

// The spectrum whose value at the wavelength dims the colour: the view resolves a spectrum
// index of its own into this (no dimming: pass nullptr).
struct WavelengthDimming {
    const Spek_Type* spek = nullptr;
    Achsdata achsen;              // the view's display axes
    double leftAxisMaximum = 0;   // the chart's left-axis maximum
};

// The channel bytes of a wavelength in nm; grey gives the grey base colour (0.75 each) with
// the same fall-off towards both ends of the visible range.
RgbBytes WavelengthColorWithIntensity(const WavelengthDimming* dimming, bool grey, double wavelength);
// The undimmed colour of a wavelength in nm; black outside 380 .. 780 nm.
TColor WavelengthToColor(double wavelength);
// WavelengthToColor(380 + 400 * f) for 0 <= f <= 1, black otherwise.
TColor ColorForFraction(double f);
// c1 for f <= 0, c2 for f >= 1, else each channel round((1 - f) * c1 + f * c2), halves to even.
TColor BlendColors(TColor c1, TColor c2, double f);
// Low to Middle over 0 .. midPos, then Middle to High over midPos .. midPos + 0.5.
TColor BlendColors3(TColor low, TColor middle, TColor high, double midPos, double f);
// {blue, green, red}: the byte order of a bitmap pixel.
std::array<std::uint8_t, 3> ColorToRGB(TColor c);

} // namespace ardeno
