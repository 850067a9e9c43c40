#pragma once
// Spectral Industries IrisCC exports (".h5"): a two-dimensional "intensity" data set with one
// spectrum per row, a "wavelength" data set with the x of every column, and a "settings"
// group whose values go into each record's log. Read through the run-time HDF5 binding.

#include "core/Spectrum.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr std::string_view Hdf5NoSpectra = "does not contain spectral data!";
inline constexpr std::string_view IrisTag = "Spectral Industries IrisCC  *.h5 binary file";
// The largest intensity set read: rows times columns.
inline constexpr std::uint64_t Hdf5MaxValues = std::uint64_t{1} << 27;

void LoadHdf5File(SpekList& list, const std::string& fileName);

} // namespace ardeno
