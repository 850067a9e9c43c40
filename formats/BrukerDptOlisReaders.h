#pragma once
// Bruker OPUS data point tables and OLIS files.
//
// A data point table (.dpt) is "x<separator>y" lines, optionally under header lines; the first
// header line names the x unit (its first word) and the y unit (the rest). One spectrum, put on
// an equidistant axis.
//
// Files with the extension .ols come in two unrelated kinds: an Ocean Optics LIBS text export
// (first line "OOI LIBS ..."), read as a delimited table, and an OLIS SpectralWorks data file:
// CR LF text lines of tags, each tag's value on the next line, in an X section (unit name, unit,
// number of points n, start, step), a Y section (number of spectra m, name, unit, linearity and
// a block of m little-endian doubles, for example the times of a kinetic run) and a Z section
// (value unit name and the n x m matrix of doubles, point i of spectrum k at i*m + k). Each
// binary block follows its "<BINDATA>" line directly and is followed by two bytes.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int DptFormatCode = 49;
inline constexpr std::string_view DptTag = "bruker_dpt";
inline constexpr int OlisFormatCode = 98;
inline constexpr std::string_view OlisTag = "Olis SpectraWorks";
inline constexpr std::string_view OlisUnknownText = "is no recognized OLIS *.ols file!!";

// Appends the spectrum of a data point table; fewer than 4 points append nothing. A value that
// does not convert throws the conversion error.
void LoadBrukerDptFile(SpekList& list, const std::string& fileName);
void LoadBrukerDptText(SpekList& list, std::string_view text, const std::string& fileName);

// Appends the spectra of an .ols file. A SpectralWorks file that does not say OLIS in its first
// line is reported in a message and appends nothing; one whose sections are out of order
// appends nothing; a value block shorter than stated throws the read error.
void LoadOlisFile(SpekList& list, const std::string& fileName);
// The same over the file's bytes in memory.
void LoadOlisBytes(SpekList& list, std::string_view bytes, const std::string& fileName);

} // namespace ardeno
