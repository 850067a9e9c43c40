#pragma once
// The one conversion between stored colours ($BBGGRR) and QColor.

#include "core/Spectrum.h"

#include <QColor>

namespace ardeno::platform {

inline QColor toQColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline TColor fromQColor(const QColor& c)
{
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

} // namespace ardeno::platform
