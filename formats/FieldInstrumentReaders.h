#pragma once
// Small text formats of instrument software, one spectrum a file.
//
// Spectra Vista field spectroradiometer files (.sig): "key= value" header lines up to
// "data=", then a line a wavelength with several columns (reference, target, reflectance in
// percent) of which the last is read. The instrument and GPS lines of the header are kept.
//
// EnSpectr RaPort Raman files (.esp): a text header starting with "ENSPECTR", then Raman
// shift, intensity lines.
//
// Agilent Cary 630 FTIR ASCII files (.asp): the number of points, the first and last
// wavenumber, a line not read, the y unit code (128 transmittance %, 129 reflectance %, 2
// absorbance, anything else transmittance), a line not read, then one value a line.

#include <core/Spectrum.h>

#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int SpectraVistaFormatCode = 91;
inline constexpr std::string_view SpectraVistaTag = "Spectra Vista reflectance";
inline constexpr int EnspectrFormatCode = 75;
inline constexpr std::string_view EnspectrTag = "Enspectr Raman";
inline constexpr int CaryAspFormatCode = 78;
inline constexpr std::string_view CaryAspTag = "varian630_microlab";

// Appends the reflectance spectrum of a .sig file (a file without "data=" appends nothing).
// A file that does not say Spectra Vista in its first line is still read, but keeps no file
// name, legend or tag.
void LoadSpectraVistaFile(SpekList& list, const std::string& fileName);
void LoadSpectraVistaText(SpekList& list, std::string_view text, const std::string& fileName);

// Appends the Raman spectrum of an .esp file. Only a file that says ENSPECTR in its first line
// gets the format's tag and code; any other is read as a plain two-column table under its
// header.
void LoadEnspectrFile(SpekList& list, const std::string& fileName);
void LoadEnspectrText(SpekList& list, std::string_view text, const std::string& fileName);

// Appends the spectrum of an .asp file. A file of fewer lines than its count says throws the
// list index error, a number that does not convert the conversion error; a count of 0 or less
// appends nothing.
void LoadCaryAspFile(SpekList& list, const std::string& fileName);
void LoadCaryAspText(SpekList& list, std::string_view text, const std::string& fileName);

} // namespace ardeno
