#pragma once
// Raman instrument files: Horiba LabSpec (.ngs) and Renishaw WiRE (.wdf).
//
// LabSpec: "NGSNEXTGEN" at 0, a counted "DATAMATRIX" at 18, the counted title at 38, then the
// point count, the Single values, a run of counted fields and the x range (or, when its second
// number is the point count, a list of x values). The acquisition parameters follow in the
// second "Table" of the file, an "ACQ" table of keys, values and units.
//
// WiRE: "WDF1" at 0, points per spectrum at 60, spectra at 64, the Single values of all
// spectra from 528, then the x list's unit word at 576 + 4 * spectra * points (1 cm-1, 3 nm)
// and the shared Single x list after it.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>

namespace ardeno {

void LoadHoribaNgsFile(SpekList& list, const std::string& fileName);
void decodeHoribaNgsFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

void LoadRenishawWdfFile(SpekList& list, const std::string& fileName);
void decodeRenishawWdfFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace ardeno
