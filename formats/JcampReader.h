#pragma once
// JCAMP-DX text files (.dx, .jdx, and .asc files whose second line names SPECTACLE-ASCII).
//
// Each block of the file becomes one record: a single spectrum, or each spectrum of a link
// file (##BLOCKS=). The labelled header gives the legend, comments, date, units and the
// x range; the data come as an (X++(Y..Y)) table in any of the standard's forms (plain,
// packed, squeezed, difference and duplicate coded, formats/JcampAsdf), as (XY..XY) or (Y..Y)
// lines under ##XYDATA=, or as (XY..XY) points under ##XYPOINTS=/##XYPAIRS=, which are put on
// an equidistant grid. Wavenumber axes are stored descending, the others ascending (points
// always ascending); transmittance, reflectance and epsilon units are stored the program's way.
//
// Blocks the program cannot read (peak tables, n-tuples, NMR and mass spectra, data that do
// not decode) give the user a message and a record without values. A block whose axis has
// no step (fewer than two values, equal ends) ends the reading with a read error; the
// records of earlier blocks stay in the list.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int JcampFormatCode = 28;
inline constexpr std::string_view JcampTag = "jcamp_dx";
inline constexpr std::string_view PerkinElmerJcampTag = "perkinelmer_dx";

// Appends one record per block of the file.
void LoadJcampFile(SpekList& list, const std::string& fileName);
// The same over the file's bytes (Windows-1252 text); fileName names the records.
void LoadJcampBytes(SpekList& list, std::string_view bytes, const std::string& fileName);

// The message for a block the program cannot read.
std::string jcampUnreadableMessage(const std::string& fileName);

} // namespace ardeno
