#pragma once
// Program-wide settings of the status-bar tools under the ribbon (TMainWin's peak-label,
// spectroscope and flip bars); the handlers are TMainWin's.

#include <optional>

namespace ardeno {

// The spectroscope bar's settings; not stored.
struct TSpectroscopeSettings {
    bool Ticks = true;
    int TickDistance = 25; // nm
    bool GrayScale = false;
    int Alignment = 0;     // 0 not aligned, 1 aligned to the plot
    bool Activate = false; // show the selected spectrum in the picture
    int Spectrum = 0;
};
TSpectroscopeSettings& spectroscopeSettings();

// A wavelength in nm in a display x unit (nm, 1/cm, eV, µm, keV, THz); none for Raman
// shift and pixels, where a wavelength has no fixed place.
std::optional<double> nmInDisplayUnit(double nm, int xTyp);

} // namespace ardeno
