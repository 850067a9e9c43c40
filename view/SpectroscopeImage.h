#pragma once
// The spectroscope strip: the visible range as a rainbow, as a hand spectroscope shows it,
// optionally with wavelength ticks and optionally dimmed by one spectrum's values.

#include "core/WavelengthColors.h"

class QImage;

namespace ardeno {

// The wavelength range of the strip in nm: 390..750, or 400..700 in the Marev edition.
struct SpectroscopeRange {
    double start = 390, end = 750;
};
SpectroscopeRange spectroscopeRange(int editionVariant);

// Paints the strip into the bitmap (its size is the caller's). Ticks every tickDistance nm
// when asked for and tickDistance > 5; inverted runs from the red end at the left; the
// dimming spectrum (or nullptr) scales each column's colour by its value there.
void DrawSpectroscopeImage(QImage& bitmap, bool ticks, int tickDistance, bool inverted, bool grayScale,
                           const WavelengthDimming* dimming);

} // namespace ardeno
