/*
 * Checks how a wavelength in nm becomes a display colour, and how colours are blended. The first
 * table fixes the pure colours with their fall-off towards both ends of the visible range; the
 * second adds a spectrum whose shown value at that wavelength dims the colour. Packed colours hold
 * red in the lowest byte, which the expected hex values rely on. The expected numbers depend on
 * rounding and on the order of the steps, so even a small change to the formula shows up here.
 */
#include "core/WavelengthColors.h"

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <gtest/gtest.h>

#include <string>

using namespace ardeno;

namespace {

// One row of the table below; the name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct WavelengthCase {
    const char* name;
    double wavelength;
    RgbBytes rgb;
};

class WavelengthColours : public testing::TestWithParam<WavelengthCase> {};

TEST_P(WavelengthColours, GiveTheBandsColourWithFallOff)
{
    const WavelengthCase& t = GetParam();
    // A null dimming leaves just the fall-off, and false asks for colour instead of grey.
    const RgbBytes c = WavelengthColorWithIntensity(nullptr, false, t.wavelength);
    // The unary plus promotes the channel to int, so a failure prints a number and not a
    // character.
    EXPECT_EQ(+c.R, +t.rgb.R);
    EXPECT_EQ(+c.G, +t.rgb.G);
    EXPECT_EQ(+c.B, +t.rgb.B);
    EXPECT_EQ(WavelengthToColor(t.wavelength), t.rgb.R + 256u * t.rgb.G + 65536u * t.rgb.B);
}

// The band is chosen by the whole part of the wavelength, while the formula uses the full value.
// So 379.9 counts as 379 and is black, whereas 780.5 still counts as 780 and gives 96, slightly
// darker than the 97 at 780. At 439.5 the remaining red is 255 * (0.5 / 60) ^ 0.8, about 6.
INSTANTIATE_TEST_SUITE_P(
    Bands, WavelengthColours,
    testing::Values(WavelengthCase{"BelowVisible", 379.9, {0, 0, 0}},
                    WavelengthCase{"VioletEdge", 380, {97, 0, 97}},
                    WavelengthCase{"Violet", 400, {131, 0, 181}},
                    WavelengthCase{"FractionCutForBandOnly", 439.5, {6, 0, 255}},
                    WavelengthCase{"Blue", 465, {0, 146, 255}},
                    WavelengthCase{"Cyan", 500, {0, 255, 146}},
                    WavelengthCase{"Green", 530, {94, 255, 0}},
                    WavelengthCase{"Yellow", 580, {255, 255, 0}},
                    WavelengthCase{"Orange", 600, {255, 190, 0}},
                    WavelengthCase{"LastOrange", 644.9, {255, 1, 0}},
                    WavelengthCase{"Red", 645, {255, 0, 0}},
                    WavelengthCase{"RedFullIntensity", 700, {255, 0, 0}},
                    WavelengthCase{"DeepRed", 750, {161, 0, 0}},
                    WavelengthCase{"RedEdge", 780, {97, 0, 0}},
                    WavelengthCase{"HalfBeyondCountsAsRedEdge", 780.5, {96, 0, 0}},
                    WavelengthCase{"AboveVisible", 781, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavelengthColours, GreyKeepsTheFallOff)
{
    EXPECT_EQ(WavelengthColorWithIntensity(nullptr, true, 550), (RgbBytes{203, 203, 203}));
    // Grey is scaled like the colour: red falls from 255 to 161 at 750 nm, and 203 * 161 / 255 is
    // about 128.
    EXPECT_EQ(WavelengthColorWithIntensity(nullptr, true, 750), (RgbBytes{128, 128, 128}));
    EXPECT_EQ(WavelengthColorWithIntensity(nullptr, true, 300), (RgbBytes{0, 0, 0}));
}

// A nm record from 400 to 800 nm in 10 nm steps, every stored value v.
SpekPtr flatRecord(int yachse, double v)
{
    SpekPtr s = NewSpek();
    s->xachse = xunit::Nanometer;
    s->yachse = yachse;
    s->StartX = 400;
    s->dX = 10;
    // 400 to 800 nm in steps of 10 makes 40 intervals and therefore 41 values.
    s->OrdinatenWerte.assign(41, v);
    s->AnzahlWerte = 41;
    return s;
}

// One dimming case: a flat record, the way the view shows it and the colour expected at one
// wavelength. The record's own unit and the display code are separate because the stored value is
// converted before it dims.
struct DimmingCase {
    const char* name;
    int yachse;       // the record's own y unit
    double stored;    // every stored value
    int displayY;     // the view's display y code
    double axisMax;   // the chart's left-axis maximum
    double wavelength;
    RgbBytes rgb;
};

class DimmedColours : public testing::TestWithParam<DimmingCase> {};

TEST_P(DimmedColours, FollowTheSpectrumAsShown)
{
    const DimmingCase& t = GetParam();
    const SpekPtr s = flatRecord(t.yachse, t.stored);
    WavelengthDimming d;
    // The dimming gets a plain pointer, so the record held by s must live until the call is done.
    d.spek = s.get();
    d.achsen.XTyp = xunit::Nanometer;
    d.achsen.YTyp = static_cast<std::uint8_t>(t.displayY);
    d.leftAxisMaximum = t.axisMax;
    EXPECT_EQ(WavelengthColorWithIntensity(&d, false, t.wavelength), t.rgb);
}

// The factor is raised to the power 0.8 before it is scaled to 255. Transmittance 0.5 gives 255 *
// 0.574 = 146; absorbance 0.5 is a factor of 0.316 and gives 102; intensity 50 on an axis up to
// 200 is 0.25 and gives 84. With fall-off both factors are multiplied first: 0.5 * 0.5625 at 750
// nm gives 92. Factors above 1 are limited to 1, and an axis maximum of zero or below gives black.
INSTANTIATE_TEST_SUITE_P(
    Dimming, DimmedColours,
    testing::Values(
        // Transmittance 0.5 (stored 0.30103) halves the factor.
        DimmingCase{"TransmittanceHalf", yunit::Absorbance, 0.30103, 1, 0, 580, {146, 146, 0}},
        DimmingCase{"TransmittanceWithFallOff", yunit::Absorbance, 0.30103, 1, 0, 750, {92, 0, 0}},
        // 50 % is limited to a factor of 1.
        DimmingCase{"TransmittancePercentLimited", yunit::Absorbance, 0.30103, 12, 0, 580, {255, 255, 0}},
        DimmingCase{"AbsorbanceDims", yunit::Absorbance, 0.5, 2, 0, 580, {102, 102, 0}},
        DimmingCase{"NegativeAbsorbanceKeeps", yunit::Absorbance, -0.5, 2, 0, 580, {255, 255, 0}},
        DimmingCase{"IntensityAsAbsorbanceScalesToAxis", yunit::Intensity, 50, 2, 200, 580, {84, 84, 0}},
        DimmingCase{"CountsAsAbsorbanceBelowZeroIsBlack", yunit::Counts, -5, 2, 200, 580, {0, 0, 0}},
        DimmingCase{"IntensityScalesToAxis", yunit::Intensity, 50, 5, 200, 580, {84, 84, 0}},
        DimmingCase{"IntensityAboveAxisLimited", yunit::Intensity, 500, 5, 200, 580, {255, 255, 0}},
        DimmingCase{"IntensityWithZeroAxisIsBlack", yunit::Intensity, 50, 5, 0, 580, {0, 0, 0}},
        DimmingCase{"IntensityWithNegativeAxisIsBlack", yunit::Intensity, 50, 5, -200, 580, {0, 0, 0}},
        DimmingCase{"OtherDisplayKeeps", yunit::Log1R, 0.7, 7, 0, 580, {255, 255, 0}},
        // Beyond the record the value is 0: transmittance display keeps the colour.
        DimmingCase{"OutsideRecordKeepsTransmittance", yunit::Absorbance, 0.30103, 1, 0, 380, {97, 0, 97}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorForFraction, WalksTheVisibleRange)
{
    // The fraction runs linearly over 380 to 780 nm: 380 + 0.5 * 400 = 580. Fractions outside 0 to
    // 1 give black and aren't moved to the nearest end.
    EXPECT_EQ(ColorForFraction(0.5), WavelengthToColor(580));
    EXPECT_EQ(ColorForFraction(0), WavelengthToColor(380));
    EXPECT_EQ(ColorForFraction(1), WavelengthToColor(780));
    EXPECT_EQ(ColorForFraction(-0.01), 0u);
    EXPECT_EQ(ColorForFraction(1.01), 0u);
}

TEST(BlendColors, MixesChannelsAndRoundsHalvesToEven)
{
    const TColor black = 0, white = 0xFFFFFF;
    EXPECT_EQ(BlendColors(black, white, 0.5), 0x808080u); // 127.5 -> 128
    EXPECT_EQ(BlendColors(black, 0x030303, 0.5), 0x020202u); // 1.5 -> 2
    EXPECT_EQ(BlendColors(black, 0x050505, 0.5), 0x020202u); // 2.5 -> 2
    EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 0.25), 0x4000BFu); // red 191.25, blue 63.75
    // Here a fraction outside 0 to 1 is limited, so the result is one of the two colours
    // unchanged.
    EXPECT_EQ(BlendColors(0x123456, white, -1), 0x123456u);
    EXPECT_EQ(BlendColors(0x123456, white, 1.5), white);
}

TEST(BlendColors3, ReachesHighHalfAFractionAfterTheMiddle)
{
    const TColor low = 0x0000FF, middle = 0x00FF00, high = 0xFF0000;
    EXPECT_EQ(BlendColors3(low, middle, high, 0.3, 0), low);
    // Below the middle the fraction is divided by the middle's position: 0.15 / 0.3 = 0.5.
    EXPECT_EQ(BlendColors3(low, middle, high, 0.3, 0.15), BlendColors(low, middle, 0.5));
    EXPECT_EQ(BlendColors3(low, middle, high, 0.3, 0.3), middle);
    // Above the middle the distance is divided by a fixed 0.5: (0.375 - 0.25) / 0.5 = 0.25. With
    // the middle at 0.3, high is therefore reached at 0.8 and kept up to 1.
    EXPECT_EQ(BlendColors3(low, middle, high, 0.25, 0.375), BlendColors(middle, high, 0.25));
    EXPECT_EQ(BlendColors3(low, middle, high, 0.3, 0.8), high);
    EXPECT_EQ(BlendColors3(low, middle, high, 0.3, 1.0), high);
    // A middle at 0: every fraction lies in the upper part.
    EXPECT_EQ(BlendColors3(low, middle, high, 0, 0), middle);
}

// Blue comes first in the result, the reverse of the packed colour, whose lowest byte is red.
TEST(ColorToRGB, GivesBitmapByteOrder)
{
    const auto t = ColorToRGB(0x123456); // red 0x56, green 0x34, blue 0x12
    EXPECT_EQ(t[0], 0x12);
    EXPECT_EQ(t[1], 0x34);
    EXPECT_EQ(t[2], 0x56);
}

} // namespace
