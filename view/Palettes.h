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

// Colouring by a property of each spectrum (set by the colorize-lines dialog, program-wide,
// not stored). -1 in Range1, Range2, Position, MinValue, MidNumber and MaxValue means "not
// set yet": resolvedColorizeSettings gives the value shown in its place.
struct ColorizeSettings {
    int ParamKind = 19;           // an output-value kind; 19 is the y value at an x
    double Range1 = -1, Range2 = -1; // x range of the other kinds (display x units)
    double Position = -1;         // x of kind 19
    int ColourStyle = 1;          // 0 two-colour, 1 three-colour gradient, 2 rainbow, 3 inverted rainbow
    int MinType = 0;              // 0 the lowest value (automatic), 1 a number
    int MidType = 0;              // 0 a percentage of the range, 1 a number
    int MaxType = 0;              // 0 the highest value (automatic), 1 a number
    double MinValue = -1, MidNumber = -1, MidPercent = 50, MaxValue = -1;
    TColor MinColour = 0xE16941, MidColour = 0x00D7FF, MaxColour = 0x0000FF;
};
ColorizeSettings& colorizeSettings();

// The settings with every value that is not set yet replaced by what the colorize dialog
// shows for it: the range by the bottom axis' range (axisMin, axisMax), the position by
// |(axisMax + axisMin) / 2|, the lower and upper value by the range ends, the midpoint
// number by the middle of the two values.
ColorizeSettings resolvedColorizeSettings(const ColorizeSettings& s, double axisMin, double axisMax);
// Whether a property kind is computed at one x (the others over an x range or not over x).
inline bool colorizeKindAtX(int kind) { return kind == 19; }
// The colour of a property value: its fraction t = |(v - MinValue) / (MaxValue - MinValue)|
// (0 for an empty range) on the colour style's scale.
TColor colorizeColour(const ColorizeSettings& s, double value);
// The colour of a fraction t of the range.
TColor colorizeFractionColour(const ColorizeSettings& s, double t);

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
