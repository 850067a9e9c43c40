#pragma once
// The application look of a style of the ribbon's style selector.

#include "platform/ribbon/AppStyle.h"

namespace ardeno {

// The look of style styleIndex (0 to 19) with the options' accent colour; the KWP edition's
// own accent colours are taken into the options first.
platform::AppLook appLookOfStyle(int styleIndex);

} // namespace ardeno
