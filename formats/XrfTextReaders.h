#pragma once
// X-ray spectra in text form, one spectrum a file.
//
// EMSA/MAS spectral data files (ISO 22029, .msa): "#KEYWORD : value" header lines up to
// "#SPECTRUM", then the data up to "#ENDOFDATA", either as "x, y" lines (XY; with #NCOLUMNS 2
// or more, that many pairs a line) or as one or #NCOLUMNS values a line on the axis of #OFFSET
// and #XPERCHAN (Y). eV axes are read as keV.
//
// Amptek PMCA files (.mca): a header (legend, comment, start time), a "<<CALIBRATION>>" block
// of channel-energy points, one count a line between "<<DATA>>" and "<<END>>", and the device's
// configuration and status after it, kept as log lines.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int MsaFormatCode = 68;
inline constexpr std::string_view MsaTag = "EMSA/ MSA";
inline constexpr int AmptekMcaFormatCode = 90;
inline constexpr std::string_view AmptekMcaTag = "amptek_mca";

// Appends the spectrum of an EMSA/MAS file; a file that does not say EMSA/MAS in its first line,
// or holds fewer than 4 values, appends nothing. A file without "#SPECTRUM" throws the list
// index error, a value that does not convert the conversion error.
void LoadMsaFile(SpekList& list, const std::string& fileName);
void LoadMsaText(SpekList& list, std::string_view text, const std::string& fileName);

// Appends the spectrum of a PMCA file; a file that does not say PMCA SPECTRUM in its first
// line, or holds fewer than 4 counts, appends nothing. A file without its calibration throws
// the list index error, a value that does not convert the conversion error.
void LoadAmptekMcaFile(SpekList& list, const std::string& fileName);
void LoadAmptekMcaText(SpekList& list, std::string_view text, const std::string& fileName);

} // namespace ardeno
