/*
 * Fills a bitmap with one vertical line of colour per pixel column, mapping columns linearly onto
 * the wavelength range that the edition setting selects. Ticks and labels are drawn afterwards
 * through the inverse mapping, so they sit over the colours they name.
 */
#include "view/SpectroscopeImage.h"

#include "core/CoreSettings.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace ardeno {

SpectroscopeRange spectroscopeRange(int editionVariant)
{
    if (editionVariant == edition::Marev)
        return {400, 700};
    return {390, 750};
}

void DrawSpectroscopeImage(QImage& bitmap, bool ticks, int tickDistance, bool inverted, bool grayScale,
                           const WavelengthDimming* dimming)
{
    const int w = bitmap.width(), h = bitmap.height();
    if (w <= 0 || h <= 0)
        return;
    const SpectroscopeRange range = spectroscopeRange(coreSettings().EditionVariant);
    const double start = inverted ? range.end : range.start;
    const double end = inverted ? range.start : range.end;

    QPainter p(&bitmap);
    for (int c = 0; c < w; ++c) {
        // Dividing by w leaves the last column one step short of end: with w = 360 over 390..750,
        // column 359 is 749 nm.
        const double wl = start + (end - start) * c / w;
        const RgbBytes rgb = WavelengthColorWithIntensity(dimming, grayScale, wl);
        p.setPen(QColor(rgb.R, rgb.G, rgb.B));
        p.drawLine(c, 0, c, h - 1);
    }
    if (!ticks || tickDistance <= 5)
        return;

    QFont font = p.font();
    font.setPointSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(font);
    const int d = tickDistance;
    const int top = h * 92 / 100;
    const int step = end > start ? d : -d;
    // Integer division rounds the start down to a multiple of d: 390 with d = 50 gives 350, whose
    // tick falls left of the bitmap.
    for (int value = static_cast<int>(std::nearbyint(start)) / d * d;
         step > 0 ? value <= end : value >= end; value += step) {
        const bool red = !grayScale && value >= 470 && value <= 600;
        const QColor colour = red ? QColor(255, 0, 0) : QColor(Qt::white);
        p.setPen(QPen(colour, 2));
        // Both differences change sign when inverted, so x still grows rightwards: 700 nm at w =
        // 360 gives 50.
        const int x = static_cast<int>(std::nearbyint(w * (value - start) / (end - start)));
        p.drawLine(x, h - 1, x, top);
        const QString text = QString::number(value);
        const int tw = fm.horizontalAdvance(text);
        p.drawText(x - tw / 2, top - fm.descent(), text);
    }
}

} // namespace ardeno
