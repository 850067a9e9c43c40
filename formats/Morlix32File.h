#pragma once
// Morlix32 spectrum list files (".spv"): a 6-byte real version number, the count of spectra
// and per spectrum a fixed-size record followed by its values. Version 64 is written and
// read; versions 48 and 32 and the oldest form (any other version number: Int16 count, 6-byte
// real fields and values) are read, with defaults for what they lack and the repairs of
// their header texts (intensity units of detector spectra, temperatures taken from legends
// and comments, the detector comments of CCD spectra).
//
// Version 64 record, 864 bytes: DateiName and Text1 (short strings of 255), Text2, Text3,
// Text4, 51 unused bytes and Datum (short strings of 50), a padding byte, eight Doubles from
// Konzentration (Konzentration, Schichtdicke, cd, Wellenlaenge, Temperatur, BelichtungsZeit,
// StartX, dX), the Int32s AnzahlWerte, Typ, xachse, yachse, Farbe, the pen style byte, three
// padding bytes, Liniendicke and an unused list reference. The values follow as Doubles.

#include "core/Spectrum.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ardeno {

// The colour an oldest-form record takes from the current spectra view's palette for its
// position (the count of the list once it is appended); empty when there is no view.
using SpvPaletteColour = std::function<std::optional<TColor>(int position)>;
// Installed by the main window; the file open reader asks it for oldest-form records.
void setSpvPaletteColour(SpvPaletteColour colour);

// Appends one record per stored spectrum. A truncated or inconsistent file throws ReadError
// ("Stream read error"); the records appended before stay, each complete.
void LoadMorlix32SpvFile(SpekList& list, const std::string& fileName);
// The same from the file's bytes. fileDateTime (days since 1899-12-30) dates the records of
// versions 32 and older; palette gives the colour of oldest-form records (null: NewSpek's).
void decodeMorlix32File(SpekList& list, std::span<const std::uint8_t> bytes, double fileDateTime, const SpvPaletteColour& palette);

// The bytes of a version-64 file of list (the records are not changed).
std::vector<std::uint8_t> encodeMorlix32File(std::span<const Spek_Type* const> list);
// Writes list as a version-64 file, replacing fileName only when the new file is complete;
// afterwards each record's AnzahlWerte equals its value count.
void SaveMorlix32SpvFile(const SpekList& list, const std::string& fileName);

} // namespace ardeno
