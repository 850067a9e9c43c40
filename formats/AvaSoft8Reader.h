#pragma once
// Files of the Avantes AvaSoft 8 program.
//
// Measurements ("AVS8" in the first 5 bytes; .raw8, .rwd8, .trm8, .rfl8, .abs8, .irr8 and
// their x variants): the channel count at 5, then one block per channel from 6, each holding
// its length (Int32), the spectrometer's serial text at +8, the pixel count less one (UInt16)
// at +85, the integration time (Single, ms) at +87 and from +322 the pixel wavelengths and the
// sample, dark and reference counts (Singles). A block may store fewer pixels than the
// detector has: the wavelengths end where they jump by more than twice the step before.
// The extension names what is computed from the counts: raw counts, dark-corrected counts,
// transmittance, reflectance or absorbance as -log10((S - D) / (R - D)), or irradiance
// (S - D) / R with R the calibration.
//
// Stored-to-RAM series ("STR8"): the scan count at 5, the serial text at 12, the pixel count
// at 10000, the wavelengths (Doubles) behind n skipped Doubles from 10006, dark and reference
// counts, then the scans; each scan but the first becomes an absorbance spectrum
// -log10(S / R).

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr std::string_view AvaSoft8Unrecognized = "is no recognized Avantes AvaSoft v8.x file!!";

// The file name's extension decides what a measurement file's values are.
void LoadAvantesAvaSoft8File(SpekList& list, const std::string& fileName);
void decodeAvantesAvaSoft8File(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
