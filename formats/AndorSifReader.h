#pragma once
// Andor camera files (".sif"), read through Andor's SIF reader library ("ATSIFIO.dll", bound
// by name at first use; the project ships a simulated one that decodes the files itself).
// Every frame of the signal becomes one spectrum on the pixel calibration's axis.

#include "core/Spectrum.h"

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr std::string_view SifLibraryName = "ATSIFIO.dll";
inline constexpr std::string_view SifNotRecognized = "is no recognized Andor *.sif file!!";

void LoadAndorSifFile(SpekList& list, const std::string& fileName);

// The x and y axis codes and the method from the library's axis texts.
struct SifAxes {
    int xachse, yachse, methode;
};
SifAxes sifAxes(std::string_view xAxisType, std::string_view xAxisUnit, std::string_view yAxisType);

} // namespace ardeno
