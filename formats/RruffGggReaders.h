#pragma once
// Two line-oriented text formats of one spectrum each.
//
// RRUFF mineral-database files (.rruff): "##KEY=value" header lines (name, locality, RRUFF
// identifier, ...), then "x, y" lines of a Raman spectrum up to "##END". The first four lines
// give the comments, the header goes to the log. Read onto an equidistant, descending
// Raman-shift axis.
//
// Tagged fluorescence files of the laboratory (.ggg): lines with "<aufloesung>" (the step,
// nm), "<typ>" (the detector kind, which also scales the values), "<fwl>" (excitation
// wavelength), "<temp>" (K), "<datum>" and "<lms>" (solvent) up to the line "# Begin data",
// then "x y" lines of which only the first x is read: the axis is StartX + i * step.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int RruffFormatCode = 39;
inline constexpr std::string_view RruffTag = "rruff_raman";
inline constexpr int GggFormatCode = 22;
// Polarisation files: their values are never unit-converted.
inline constexpr int GggPolarisationFormatCode = 7;

// Appends the spectrum of a RRUFF file; a file of fewer than 4 points appends nothing. A value
// that does not convert throws the conversion error.
void LoadRruffFile(SpekList& list, const std::string& fileName);
// The same over the file's text in memory (UTF-8); fileName names the record.
void LoadRruffText(SpekList& list, std::string_view text, const std::string& fileName);

// Appends the spectrum of a tagged fluorescence file, showing the busy cursor meanwhile. A file
// without "# Begin data" or data line throws the list index error; a value that does not
// convert (an empty line among the data included) the conversion error.
void LoadGggFile(SpekList& list, const std::string& fileName);
void LoadGggText(SpekList& list, std::string_view text, const std::string& fileName);

} // namespace ardeno
