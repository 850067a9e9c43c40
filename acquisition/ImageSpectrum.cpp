/*
 * Averages a rectangle of a picture into one brightness value per column, and supplies the
 * conversions around it. RoiInBitmapPixels turns a region marked on a picture control into the
 * 1-based edges BitmapToSpectrum takes, and webcamExposureMs turns a camera's exposure exponent
 * into milliseconds. The functions share no state; results go to the caller's objects.
 */
#include "acquisition/ImageSpectrum.h"

#include "core/Utils.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ardeno {

namespace {

// Byte offsets of blue, green and red within a pixel, and the pixel's size.
struct Layout {
    int blue, green, red, size;
};

} // namespace

ChannelsOK BitmapToSpectrum(Spek_Type& spek, const QImage& bitmap, int left, int right, int top, int bottom,
                            const ImageSpectrumOptions& options)
{
    if (options.LiveAcquisition)
        spek.Zeit = options.seconds;
    ChannelsOK ok;

    // 32-bit pixels (bytes blue, green, red, alpha in memory) and 24-bit ones (red, green,
    // blue) are read as they are; other formats go through a 32-bit copy.
    const bool rgb24 = bitmap.format() == QImage::Format_RGB888;
    const bool direct =
        rgb24 || bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32;
    // The copy must live as long as the image reference below. A null picture stays itself and has
    // width 0, which leaves no columns.
    const QImage converted = direct || bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_RGB32);
    const QImage& image = direct || bitmap.isNull() ? bitmap : converted;
    const Layout layout = rgb24 ? Layout{2, 1, 0, 3} : Layout{0, 1, 2, 4};

    // Every edge inside the picture; crossed edges leave no columns or no rows.
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, image.width());
    bottom = std::min(bottom, image.height());
    // For a picture 640 wide, edges 0 and 1000 become 1 and 640, so n is 640. Crossed edges such
    // as 50 and 40 would give -9, hence the floor at 0.
    const int n = std::max(0, right - left + 1);
    const int rows = std::max(0, bottom - top + 1);

    if (spek.OrdinatenWerte.size() != static_cast<std::size_t>(n))
        spek.OrdinatenWerte.assign(static_cast<std::size_t>(n), 0.0);
    spek.AnzahlWerte = n;

    std::vector<std::uint32_t> sums(static_cast<std::size_t>(n), 0);
    std::uint8_t maxBlue = 0, maxGreen = 0, maxRed = 0;
    if (n > 0) {
        for (int r = top; r <= bottom; ++r) {
            const std::uint8_t* pixel = image.constScanLine(r - 1) + static_cast<std::ptrdiff_t>(left - 1) * layout.size;
            for (int i = 0; i < n; ++i, pixel += layout.size) {
                const std::uint8_t b = pixel[layout.blue], g = pixel[layout.green], red = pixel[layout.red];
                maxBlue = std::max(maxBlue, b);
                maxGreen = std::max(maxGreen, g);
                maxRed = std::max(maxRed, red);
                // Whole-number division per pixel: 10, 20 and 25 add 18. At most 255 is added per
                // row, so 32 bits hold over 16 million rows.
                sums[static_cast<std::size_t>(i)] += (static_cast<unsigned>(b) + g + red) / 3;
            }
        }
    }
    // With no pixel visited the maxima are 0 and the channels count as OK.
    ok.BlueOK = maxBlue <= 253;
    ok.GreenOK = maxGreen <= 253;
    ok.RedOK = maxRed <= 253;
    for (int i = 0; i < n; ++i) {
        // Flipped, the first of five columns lands at index 4.
        const double value = rows > 0 ? static_cast<double>(sums[static_cast<std::size_t>(i)]) / rows : 0.0;
        spek.OrdinatenWerte[static_cast<std::size_t>(options.FlipSpectrum ? n - 1 - i : i)] = value;
    }
    spek.AnzahlWerte = static_cast<std::int32_t>(spek.OrdinatenWerte.size());

    if (options.LiveAcquisition)
        spek.Text4 = "webcam_acquired";
    if (options.UseWlRange && options.StartWl > 0 && options.EndWl > 0) {
        spek.StartX = options.StartWl;
        // 301 values from 400 to 700 nm are 1 nm apart. A single value makes the divisor 0, which
        // is left to SafeDiv.
        spek.dX = SafeDiv(options.EndWl - options.StartWl, std::max(spek.AnzahlWerte - 1, 0));
        spek.xachse = xunit::Nanometer;
    } else {
        spek.StartX = 0;
        spek.dX = 1;
        spek.xachse = xunit::Pixel;
    }
    return ok;
}

bool RoiInBitmapPixels(QPoint a, QPoint b, int controlWidth, int controlHeight, int bitmapWidth, int bitmapHeight,
                       PictureRegion& region)
{
    if (controlWidth <= 0 || controlHeight <= 0 || bitmapWidth <= 0 || bitmapHeight <= 0)
        return false;
    const double w = bitmapWidth, h = bitmapHeight;
    // Left and top round up, right and bottom down, so the region never grows: with 640 columns on
    // a control 300 wide, x from 10 to 100 gives 22 to 213. Point a has to be the upper left
    // corner.
    region.Left = static_cast<int>(std::ceil(w * a.x() / controlWidth));
    region.Right = static_cast<int>(std::floor(w * b.x() / controlWidth));
    region.Top = static_cast<int>(std::ceil(h * a.y() / controlHeight));
    region.Bottom = static_cast<int>(std::floor(h * b.y() / controlHeight));
    return true;
}

double webcamExposureMs(int exponent)
{
    // Exponent -3 gives 125 ms, 0 gives 1000 and 5 gives 5.
    return exponent >= 1 ? exponent : std::ldexp(1000.0, exponent);
}

} // namespace ardeno
