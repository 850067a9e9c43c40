#pragma once
// Wires acquisition pages to the main window: their frame, its measurement and live view.

namespace ardeno {

void installAcquisitionPageHooks();

} // namespace ardeno
