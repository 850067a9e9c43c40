#pragma once
// Comparing drawn pictures pixel by pixel.

#include <QImage>

namespace ardeno::test {

// The pixels that differ, as a count (0 for equal images, -1 for images of other sizes).
inline int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace ardeno::test
