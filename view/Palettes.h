#pragma once
// Series colours: the sixteen built-in palettes, the user palettes and the settings of
// colouring spectra by a property.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ardeno {

// A user palette: colours in cycle order.
struct TCustomPalette {
    std::string name; // at most 24 characters
    std::vector<TColor> colors;
};

inline constexpr int BuiltInPaletteCount = 16;

// Built-in palette 0..15 (empty span for other numbers).
std::span<const TColor> builtInPalette(int number);
const std::string& builtInPaletteName(int number);
// The 12-colour table palette 15 uses in the edition with code 4.
std::span<const TColor> pairedPalette();

// The program-wide user palettes; palette number 16 + k is entry k.
std::vector<TCustomPalette>& customPalettes();

// Colouring by a property of each spectrum (set by the colorize-lines dialog).
struct ColorizeSettings {
    int PropertyKind = 19; // an output-value kind; 19 is the y value at an x
    double RangeStart = 0, RangeEnd = 0;
    double Position = 0;   // x of kind 19
    int ColorMode = 1;     // 0 two colours, 1 three colours, 2 and 3 the wavelength scale
    int MiddleMode = 0;    // 0: the middle is a percentage, else a value
    double LowValue = -1, MiddleValue = -1, MiddlePercentage = 50, HighValue = -1;
    TColor LowColor = 0xE16941, MiddleColor = 0x00D7FF, HighColor = 0x0000FF;
};
ColorizeSettings& colorizeSettings();

// The colours palette `number` cycles through: a built-in table (palette 15 in the edition
// with code 4: the 12-colour table), a user palette, or empty for a number that names none.
std::span<const TColor> paletteColors(int number);

// A palette number after user palette `removed` (16 and above) left the list: the removed
// palette's own number becomes 0, the numbers above it move down one.
int paletteNumberAfterRemoval(int number, int removed);

// The custom palette file (".tqcp", little-endian): Int32 header (written as 32, ignored
// when read), the name as a 16-bit length-prefixed UTF-8 string, Int32 colour count n, then
// n Int32 colours. A count that is negative or larger than the bytes left, or a file that
// ends early, throws ReadError. The name is cut to 24 characters.
inline constexpr std::int32_t CustomPaletteHeader = 32;
TCustomPalette readCustomPalette(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> writeCustomPalette(const TCustomPalette& palette);

} // namespace ardeno
