#pragma once
// The look of the whole application: one light or dark palette with an accent colour,
// applied to every widget, and the ribbon's own surfaces (caption row, tabs, groups,
// backstage, pager and status bar) drawn to match.

#include <QColor>
#include <QIcon>

namespace ardeno::platform {

struct AppLook {
    bool dark = false;
    QColor accent{0x2B, 0x57, 0x9A};

    bool operator==(const AppLook&) const = default;
};

// Applies the look to the running application (palette, widget style, style sheet, and the
// icon theme: Breeze, Breeze Dark on the dark look). The look the application already has is
// not applied again: every widget would be styled anew for nothing.
void applyAppLook(const AppLook& look);
// The look applied last.
const AppLook& currentAppLook();

// The program's icon: a spectrum drawn on the accent colour.
QIcon applicationIcon();

// Font families that the settings name but this system lacks ("Verdana", "Tahoma", the
// fonts of the original platform) are drawn in a sans-serif family that is present; the
// names themselves stay as they are.
void installFontSubstitutes();

} // namespace ardeno::platform
