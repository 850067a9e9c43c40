#pragma once
// Three spectrometer files without an identifying text: each is read at its fixed offsets.
//
// Calvoro episodic files (.ep1 ... .ep9): a header of Singles (subfile count at 4, y kind at
// 12, the calibration c1, c2, c0 at 24, 28, 32) and from 36 the subfiles, each a time stamp
// (ms) and the pixel values: 2041 Singles for pixels 10 .. 2050 in the first subfile, 2050
// for pixels 1 .. 2050 in the later ones. Pixel p lies at c0 + c1 p + c2 p^2 nm.
//
// Arcoptix files (.arcspectro): the table offset (Int32) at 2, the row count at 12 and the
// mode at 26; each row three Doubles, the first the wavenumber in 0.01 cm-1. The spectrum
// runs from 4000 to 11120 cm-1; its values lie five rows below their axis rows.
//
// Edinburgh Instruments files (.fs): the first and last wavelength (Singles) at 33 and 37, the
// title at 164, then a chain of skipped runs and zero-terminated texts holding the point
// count and the excitation wavelength, and the values (Singles) at its end.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>

namespace ardeno {

void LoadCalvoroEpFile(SpekList& list, const std::string& fileName);
void decodeCalvoroEpFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

void LoadArcoptixFile(SpekList& list, const std::string& fileName);
void decodeArcoptixFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

void LoadEdinburghFsFile(SpekList& list, const std::string& fileName);
void decodeEdinburghFsFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
