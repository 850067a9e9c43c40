// Spectra from pictures: the brightness profile over a rectangle of a picture, its clamping,
// flip, wavelength axis and clipping flags, the ROI mapping and the camera exposure.

#include "acquisition/ImageSpectrum.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>

using namespace ardeno;

namespace {

// A 20 x 6 grey picture: column c (1-based), row r holds 10 c + r, so a column's mean over
// rows t..b is 10 c + (t + b) / 2.
QImage graded()
{
    QImage image(20, 6, QImage::Format_RGB32);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 20; ++c) {
            const int v = 10 * c + r;
            image.setPixel(c - 1, r - 1, qRgb(v, v, v));
        }
    return image;
}

std::vector<double> means(int left, int right, int top, int bottom)
{
    std::vector<double> v;
    for (int c = left; c <= right; ++c)
        v.push_back(10 * c + (top + bottom) / 2.0);
    return v;
}

struct Case {
    const char* name;
    int left, right, top, bottom;
    ImageSpectrumOptions options;
    std::vector<double> values;
    std::function<void(QImage&)> change = {}; // changes made to the picture first
    ChannelsOK ok = {};
};

const Case cases[] = {
    {"OneRowIsThatRowsBrightness", 3, 5, 2, 2, {}, {32, 42, 52}},
    {"SeveralRowsGiveTheirMean", 3, 5, 2, 5, {}, means(3, 5, 2, 5)},
    {"ChannelsAreAveragedPerPixelInWholeNumbers", 1, 1, 1, 1, {}, {3},
     [](QImage& i) { i.setPixel(0, 0, qRgb(1, 2, 7)); }},
    {"EdgesBeyondThePictureAreClamped", -4, 99, 0, 40, {}, means(1, 20, 1, 6)},
    {"CrossedColumnsGiveAnEmptySpectrum", 8, 7, 1, 6, {}, {}},
    {"ALeftEdgeBeyondTheWidthReadsNothing", 25, 30, 1, 6, {}, {}},
    {"ARightEdgeLeftOfThePictureReadsNothing", 1, 0, 1, 6, {}, {}},
    {"NoRowsGiveZeros", 2, 3, 5, 4, {}, {0, 0}},
    {"FlipReversesTheValues", 3, 5, 2, 2, {.FlipSpectrum = true}, {52, 42, 32}},
    {"253IsNotClipping", 1, 2, 1, 1, {}, {253, 21},
     [](QImage& i) { i.setPixel(0, 0, qRgb(253, 253, 253)); }},
    {"254InBlueClipsBlueOnly", 1, 2, 1, 1, {}, {(11 + 11 + 254) / 3, 21},
     [](QImage& i) { i.setPixel(0, 0, qRgb(11, 11, 254)); }, {false, true, true}},
    {"255InRedAndGreenClipsBoth", 1, 2, 1, 2, {}, {(255 + 255 + 11) / 3 / 2.0 + 12 / 2.0, 21.5},
     [](QImage& i) { i.setPixel(0, 0, qRgb(255, 255, 11)); }, {true, false, false}},
    {"ClippingOutsideTheRegionDoesNotCount", 2, 2, 1, 1, {}, {21},
     [](QImage& i) { i.setPixel(0, 0, qRgb(255, 255, 255)); }},
};

class ImageToSpectrum : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(ImageToSpectrum, GivesTheColumnMeans)
{
    const Case& c = GetParam();
    QImage image = graded();
    if (c.change)
        c.change(image);
    Spek_Type s;
    s.yachse = yunit::Counts;
    const ChannelsOK ok = BitmapToSpectrum(s, image, c.left, c.right, c.top, c.bottom, c.options);
    EXPECT_EQ(s.OrdinatenWerte, c.values);
    EXPECT_EQ(s.AnzahlWerte, static_cast<int>(c.values.size()));
    EXPECT_EQ(ok.BlueOK, c.ok.BlueOK);
    EXPECT_EQ(ok.GreenOK, c.ok.GreenOK);
    EXPECT_EQ(ok.RedOK, c.ok.RedOK);
    EXPECT_EQ(s.xachse, xunit::Pixel);
    EXPECT_EQ(s.StartX, 0);
    EXPECT_EQ(s.dX, 1);
    EXPECT_EQ(s.yachse, yunit::Counts) << "the y axis stays";
    EXPECT_EQ(s.Text4, "unknown") << "a picture is not a camera frame";
}

INSTANTIATE_TEST_SUITE_P(Regions, ImageToSpectrum, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageToSpectrumAxis, WavelengthRangeNeedsBothEndsPositive)
{
    QImage wide(301, 1, QImage::Format_RGB888);
    wide.fill(Qt::gray);
    const struct {
        int start, end;
        int xachse;
        double startX, dX;
    } cases[] = {{400, 700, xunit::Nanometer, 400, 1}, {0, 700, xunit::Pixel, 0, 1}, {400, 0, xunit::Pixel, 0, 1},
                 {700, 400, xunit::Nanometer, 700, -1}};
    for (const auto& c : cases) {
        Spek_Type s;
        ImageSpectrumOptions o;
        o.UseWlRange = true;
        o.StartWl = c.start;
        o.EndWl = c.end;
        BitmapToSpectrum(s, wide, 1, 301, 1, 1, o);
        EXPECT_EQ(s.AnzahlWerte, 301);
        EXPECT_EQ(s.xachse, c.xachse) << c.start << "-" << c.end;
        EXPECT_EQ(s.StartX, c.startX);
        EXPECT_DOUBLE_EQ(s.dX, c.dX);
    }
    Spek_Type single;
    ImageSpectrumOptions o{.UseWlRange = true, .StartWl = 500, .EndWl = 600};
    BitmapToSpectrum(single, wide, 7, 7, 1, 1, o);
    EXPECT_EQ(single.dX, 0) << "a single value has no step";
}

TEST(ImageToSpectrumLive, AFrameGetsItsTimeAndSourceTagAndReusesTheValueList)
{
    Spek_Type s;
    s.OrdinatenWerte = {9, 9, 9};
    const double* storage = s.OrdinatenWerte.data();
    ImageSpectrumOptions o{.LiveAcquisition = true, .seconds = 2.5};
    BitmapToSpectrum(s, graded(), 1, 3, 1, 1, o);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{11, 21, 31}));
    EXPECT_EQ(s.OrdinatenWerte.data(), storage) << "a list of the right size is overwritten";
    EXPECT_EQ(s.Zeit, 2.5);
    EXPECT_EQ(s.Text4, "webcam_acquired");
}

TEST(RoiMapping, ScalesControlPixelsToPicturePixels)
{
    PictureRegion r;
    ASSERT_TRUE(RoiInBitmapPixels(QPoint(50, 50), QPoint(150, 70), 200, 120, 200, 120, r));
    EXPECT_EQ(r.Left, 50);
    EXPECT_EQ(r.Right, 150);
    EXPECT_EQ(r.Top, 50);
    EXPECT_EQ(r.Bottom, 70);
    // A picture twice the control's size: left and top round up, right and bottom down.
    ASSERT_TRUE(RoiInBitmapPixels(QPoint(1, 1), QPoint(3, 3), 3, 3, 7, 7, r));
    EXPECT_EQ(r.Left, 3);
    EXPECT_EQ(r.Right, 7);
    EXPECT_EQ(r.Top, 3);
    EXPECT_EQ(r.Bottom, 7);
    for (const auto& [cw, ch, bw, bh] : {std::tuple{0, 10, 10, 10}, {10, 0, 10, 10}, {10, 10, 0, 0}})
        EXPECT_FALSE(RoiInBitmapPixels(QPoint(1, 1), QPoint(5, 5), cw, ch, bw, bh, r)) << "a picture without area";
}

TEST(WebcamExposure, ExponentsGiveMilliseconds)
{
    EXPECT_DOUBLE_EQ(webcamExposureMs(-5), 31.25);
    EXPECT_DOUBLE_EQ(webcamExposureMs(0), 1000);
    EXPECT_DOUBLE_EQ(webcamExposureMs(3), 3);
}

TEST(ImageToSpectrumFormats, EveryPixelFormatGivesTheSameSpectrumAndFlags)
{
    QImage image = graded();
    image.setPixel(4, 2, qRgb(30, 90, 254)); // blue saturates at column 5, row 3
    Spek_Type reference;
    const ChannelsOK expected = BitmapToSpectrum(reference, image, 2, 9, 1, 4, {});
    ASSERT_FALSE(expected.BlueOK);
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                  QImage::Format_BGR888, QImage::Format_RGBX8888}) {
        Spek_Type s;
        const ChannelsOK ok = BitmapToSpectrum(s, image.convertToFormat(format), 2, 9, 1, 4, {});
        EXPECT_EQ(s.OrdinatenWerte, reference.OrdinatenWerte) << format;
        EXPECT_EQ(ok.BlueOK, expected.BlueOK) << format;
        EXPECT_EQ(ok.GreenOK, expected.GreenOK) << format;
        EXPECT_EQ(ok.RedOK, expected.RedOK) << format;
    }
}
