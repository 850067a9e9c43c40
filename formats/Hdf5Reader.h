#pragma once
// Spectral Industries IrisCC exports (".h5"): a two-dimensional "intensity" data set with one
// spectrum per row, a "wavelength" data set with the x of every column, and a "settings"
// group whose values go into each record's log. Read through the run-time HDF5 binding, in a
// child process with limited memory and time, since the library cannot be trusted with a
// damaged file.

#include "core/Spectrum.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr std::string_view Hdf5NoSpectra = "does not contain spectral data!";
inline constexpr std::string_view IrisTag = "Spectral Industries IrisCC  *.h5 binary file";
// The largest intensity set read: rows times columns.
inline constexpr std::uint64_t Hdf5MaxValues = std::uint64_t{1} << 27;
// The most rows (records) read from one file, whatever their length.
inline constexpr std::uint64_t Hdf5MaxRecords = 100000;
// Values per byte of the file beyond which a data set cannot be real (deflate's best ratio).
inline constexpr std::uint64_t Hdf5MaxPackingRatio = 1032;
// The reading process: the memory it may take beyond what it started with, and its time.
inline constexpr std::uint64_t Hdf5ReaderMemory = std::uint64_t{4} << 30;
inline constexpr int Hdf5ReaderSeconds = 300;

void LoadHdf5File(SpekList& list, const std::string& fileName);

} // namespace ardeno
