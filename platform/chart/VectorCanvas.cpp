/*
 * Reduces the chart's drawing calls to the few primitives a file format has to supply. Lines and
 * rectangles become point arrays for drawPolyline() and drawPolygon(), and drawText() splits text
 * at line breaks and passes each line to textLine() with a baseline anchor. The layout uses the
 * font last given to setFont().
 */
#include "platform/chart/VectorWriters.h"

#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

namespace ardeno::platform::chart {

void VectorCanvas::setFont(const QFont& font)
{
    // As the screen's canvas: point sizes become pixels at 96 dpi.
    font_ = font;
    // 10 points give 13.33, rounded to 13 pixels. A font already sized in pixels reports -1 points
    // and is kept.
    if (font_.pointSizeF() > 0)
        font_.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(font_.pointSizeF() * 96.0 / 72.0))));
}

QSizeF VectorCanvas::textSize(const QString& text) const
{
    return QFontMetricsF(font_).size(0, text);
}

void VectorCanvas::drawLine(QPointF a, QPointF b)
{
    const QPointF p[2] = {a, b};
    drawPolyline(p, 2);
}

void VectorCanvas::drawRect(const QRectF& rect)
{
    const QPointF p[4] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    drawPolygon(p, 4);
}

void VectorCanvas::drawText(const QRectF& rect, int flags, const QString& text, double angle)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF fm(font_);
    const QStringList lines = text.split('\n');
    const double block = textSize(text).height();
    const double spacing = fm.lineSpacing();
    if (angle == 0) {
        HAlign align = HAlign::Left;
        double x = rect.left();
        if (flags & Qt::AlignRight) {
            align = HAlign::Right;
            x = rect.right();
        } else if (flags & Qt::AlignHCenter) {
            align = HAlign::Centre;
            x = rect.center().x();
        }
        double top = rect.top();
        if (flags & Qt::AlignBottom)
            top = rect.bottom() - block;
        else if (flags & Qt::AlignVCenter)
            top = rect.center().y() - block / 2;
        for (int i = 0; i < lines.size(); ++i)
            textLine(QPointF(x, top + i * spacing + fm.ascent()), align, 0, lines[i]);
        return;
    }
    // Rotated text is centred on the rectangle's centre and turned about it.
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const QPointF centre = rect.center();
    for (int i = 0; i < lines.size(); ++i) {
        // At 90 degrees s is 1 and c is 0, so later lines move to the right, which is downwards
        // for text reading upwards.
        const double ly = -block / 2 + i * spacing + fm.ascent(); // baseline below the centre, unturned
        textLine(centre + QPointF(ly * s, ly * c), HAlign::Centre, angle, lines[i]);
    }
}

} // namespace ardeno::platform::chart
