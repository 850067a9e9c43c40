#pragma once
// The application look of a style of the ribbon's style selector.

#include "platform/ribbon/AppStyle.h"

#include "core/Options.h"

namespace ardeno {

// The look of style styleIndex (0 to 19) with the options' accent colour; the KWP edition's
// own accent colours are taken into the options first.
platform::AppLook appLookOfStyle(int styleIndex);
// The same with the accent colour of `o` (the KWP edition's colours are taken into `o`).
platform::AppLook appLookOfStyle(int styleIndex, ProgramOptions& o);

} // namespace ardeno
