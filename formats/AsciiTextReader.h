#pragma once
// Two-column text files that carry no format of their own (.fak, .txt, .spz, and .spk files
// holding such text), and the legacy .spk layout.
//
// The generic text reader takes the x and y units from the column titles above the numbers,
// from the "Name:"/"X Units:"/"Y Units:" header of spectroradiometer exports, from the
// GemmoRaman header or from the trailer of .spk text; when they stay open it asks the
// axis-type query, whose answer can be kept for every further file of the run. Exports of
// B&W Tek BWSpec and BWRAM (a "Pixel;Wavelength;..." table of eleven columns) are read with
// the x and y column picked in the same query. The numbers are put on an equidistant x axis.
//
// The legacy .spk layout is a header of one value per line (header length, legend, date,
// comments, x and y unit codes) followed by "x y" lines.

#include <core/Spectrum.h>
#include <formats/TitleKeywords.h>

#include <array>
#include <string>
#include <string_view>

namespace ardeno {

inline constexpr int AsciiFakFormatCode = 11;
inline constexpr int AsciiTxtFormatCode = 95;
inline constexpr int AsciiSpzFormatCode = 96;
inline constexpr int AsciiSpkFormatCode = 97;
inline constexpr int BWSpecFormatCode = 60;
inline constexpr std::string_view AsciiFakTag = "ascii_fak";
inline constexpr std::string_view AsciiTxtTag = "ascii_txt";
inline constexpr std::string_view BWSpecTag = "B&W Tek BWSpec";

// The items of the axis-type query and the axis codes they stand for.
inline constexpr std::array<std::string_view, 8> AxisQueryXItems = {
    "Pixel number",       "Wavelength [nm]",     "Wavelength [µm]",           "Wavenumbers [1/cm]",
    "Raman Shift [1/cm]", "Electron Volts [eV]", "kilo-Electron Volts [keV]", "Frequency [THz]"};
inline constexpr std::array<int, 8> AxisQueryXCodes = {8, 1, 4, 2, 5, 3, 6, 7};
inline constexpr std::array<std::string_view, 13> AxisQueryYItems = {
    "Transmittance 0-100%", "Transmittance 0-1", "Reflectance 0-100%", "Reflectance 0-1",
    "Absorbance",           "Kubelka-Munk units", "log(1/R)",          "Intensity",
    "Counts",               "Counts/second",      "arbitrary units",   "Epsilon",
    "log(Epsilon)"};
inline constexpr std::array<int, 13> AxisQueryYCodes = {12, 1, 13, 6, 2, 8, 7, 5, 9, 10, 11, 3, 4};
inline constexpr int AxisQueryXPreselected = 4;
inline constexpr int AxisQueryYPreselected = 7;

// The last answer of the axis-type query (axis codes, 0 before the first), kept for the
// whole run. With sameForAll set, later files take the codes without asking.
struct AxisTypeChoice {
    int xachse = 0;
    int yachse = 0;
    bool sameForAll = false;
};
// The last column choice for BWSpec exports: x column 0..3, y column 0..6.
struct ColumnChoice {
    int xColumn = 0;
    int yColumn = 0;
    bool sameForAll = false;
};
extern AxisTypeChoice AxisQueryChoice;
extern ColumnChoice BWColumnChoice;
// The program never forgets the choices; tests start from the state at program start.
void resetTextReaderChoices();

// Appends at most one record read from a text file. mayAsk allows the axis-type query for a
// file without any header line. A number that does not convert throws the conversion error;
// a file of fewer than 4 points appends nothing.
void LoadAsciiTextFile(SpekList& list, const std::string& fileName, bool mayAsk);

// The same over a file's text already in memory (UTF-8); fileName names the record and decides
// the format code by its extension.
void LoadAsciiText(SpekList& list, std::string text, const std::string& fileName, bool mayAsk);

// An .spk file: text with a "Titles" trailer goes to LoadAsciiTextFile (without asking);
// anything else is read as the legacy layout, whose damage throws the read error.
void LoadSpkFile(SpekList& list, const std::string& fileName);

} // namespace ardeno
