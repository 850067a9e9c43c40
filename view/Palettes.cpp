/*
 * Supplies the colour lists for drawing spectra, addressed by one running palette number: the
 * built-in palettes come first and the user's own follow in list order. paletteColors resolves
 * such a number, and paletteNumberAfterRemoval keeps a stored one pointing at the same palette
 * when a custom one is deleted. Custom palettes live in one shared list and are converted to and
 * from bytes by a matching pair of functions.
 */
#include "view/Palettes.h"

#include "core/Bytes.h"
#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <array>

namespace ardeno {

namespace {

// Colours as $BBGGRR values, in cycle order.
const std::vector<TColor> palettes[BuiltInPaletteCount] = {
    {0xA36644, 0x359CF3, 0x144CF1, 0xA8974E, 0x6B402B, 0x637B1D, 0x0E08B3, 0x5DC0F2, 0x9EB75D, 0x707070, 0xB4B4B4},
    {0xA1A55D, 0x3153C4, 0x0996E7, 0x0ABBC9, 0xA7A2B1, 0x84A7C9, 0x51798C, 0x385867, 0x536508, 0x0DABDF, 0x846401},
    {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0x000000, 0xFF00FF, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080},
    {0x6699FF, 0x6666FF, 0xFFCC99, 0x669966, 0x99CCCC, 0xCC6699, 0x6666CC, 0x99CCFF, 0xFF6699, 0xCCCCCC, 0x4F7500, 0xFF9966, 0x996699, 0xFFCCCC, 0x808080, 0x555555},
    {0x6B402B, 0x8C543B, 0xA36644, 0xA8974E, 0x9EB75D, 0x8AA041, 0x7D922B, 0x637B1D},
    {0x3FDAEB, 0x5DC0F2, 0x359CF3, 0x1C81F5, 0x156BF3, 0x144CF1, 0x0A18E6, 0x0E08B3},
    {0xFF9999, 0x663399, 0x0080FF, 0xFF9A35, 0x660066, 0x8080FF, 0xCC6600, 0xC08080, 0x800000, 0xFF00FF, 0x006FDD, 0xCCCC00, 0x800080, 0x000080, 0x808000, 0xFF0000, 0xFFCC00, 0xFFFF1C, 0xCCFFCC, 0x00FFFF, 0xFFCC99, 0xCC99FF},
    {0xFF00A2, 0x9700FF, 0xA9AB00, 0x26BF8C, 0x0050A0, 0xB871E6, 0x0996F0, 0xE2A11B, 0x0014E5, 0x339933},
    {0xE0E0E0, 0xD0D0D0, 0xC0C0C0, 0xB0B0B0, 0xA0A0A0, 0x909090, 0x808080, 0x707070, 0x606060, 0x505050, 0x404040, 0x303030, 0x202020, 0x101010},
    {0xFFFFCC, 0xFFCCCC, 0xCCCC00, 0xCCCCCC, 0x999900, 0x999999, 0xCCCCFF, 0x66CCFF, 0xFFCCCC, 0x9999FF, 0xFFCC99, 0xCCFFCC},
    {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF, 0x00CBFF, 0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063, 0x38B342, 0x42A622, 0x4B9A02, 0x6A870C, 0x8A751A, 0xAA6328, 0xCB5036, 0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC},
    {0x055CDC, 0x00ACFF, 0xB8C56E, 0xA9D0E8, 0x7D8B97, 0xA7BAC7, 0xD6DAC1, 0x9FC9FF, 0xE9D1AC, 0x9B926D, 0x97E3D3, 0x00B1D7},
    {0xFF0000, 0x0000FF, 0x00FF00, 0x00CCFF, 0x404040, 0x00BBBB, 0xC000FF},
    {0xE5B533, 0xCC66AA, 0x00CC99, 0x33BBFF, 0x4444FF, 0xCC9900, 0xCC3399, 0x009966, 0x0088FF, 0x0000CC, 0xE5C488, 0xDEB1CF, 0x00FFCC, 0x00B8DF, 0xBBBBFF},
    {0x0000FF, 0x008000, 0x0080FF, 0xFF0000, 0xFF8080, 0x808080, 0xFF00FF, 0x808000, 0x800000, 0x000080, 0x00FF00, 0x008080, 0x800080, 0xC0C0C0, 0xFFFF00, 0x000000, 0xC0DCC0, 0xF0CAA6, 0xC080FF, 0xA4A0A0},
    {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x0077FF, 0x007777, 0x770000, 0x770077, 0x000077, 0x007700, 0x777777, 0x777700},
};

// In the same order as the colour table, because one number indexes both.
const std::string names[BuiltInPaletteCount] = {"Opera", "Victorian", "Classic", "Modern", "Cool", "Warm", "Excel", "Flashy", "Grayscale", "Pastels", "Rainbow", "Seawash", "Solid", "Sweets", "Teechart", "Morlix32"};

// Takes the place of number 15 in the Kwp edition. The byte order is as above: 0xE3CEA6 has red
// A6, green CE and blue E3.
const std::vector<TColor> paired = {0xE3CEA6, 0xB4781F, 0x8ADFB2, 0x33A02C, 0x999AFB, 0x1C1AE3, 0x6FBFFD, 0x007FFF, 0xD6B2CA, 0x9A3D6A, 0x99FFFF, 0x2859B1};

} // namespace

// The result is a view of the constant table, not a copy. It is empty for a number outside the
// table, so a caller must check the size before cycling through it.
std::span<const TColor> builtInPalette(int number)
{
    if (number < 0 || number >= BuiltInPaletteCount)
        return {};
    return palettes[number];
}

const std::string& builtInPaletteName(int number)
{
    // Gives the reference something lasting to point to when the number is out of range.
    static const std::string none;
    if (number < 0 || number >= BuiltInPaletteCount)
        return none;
    return names[number];
}

std::span<const TColor> pairedPalette()
{
    return paired;
}

// The one list shared by all callers, created on the first call. Spans from paletteColors point
// into its entries, so they must not be kept across a change to the list.
std::vector<TCustomPalette>& customPalettes()
{
    static std::vector<TCustomPalette> list;
    return list;
}

ColorizeSettings& colorizeSettings()
{
    static ColorizeSettings s;
    return s;
}

std::span<const TColor> paletteColors(int number)
{
    // Has to come before the range test, which would otherwise return the table's own entry 15.
    if (number == 15 && coreSettings().EditionVariant == edition::Kwp)
        return pairedPalette();
    if (number >= 0 && number < BuiltInPaletteCount)
        return builtInPalette(number);
    const auto& user = customPalettes();
    // With 16 built-in palettes, number 17 gives k = 1, the second custom palette. A negative
    // number wraps to a huge value here and is turned away by the first test below.
    const auto k = static_cast<std::size_t>(number - BuiltInPaletteCount);
    if (number < BuiltInPaletteCount || k >= user.size())
        return {};
    return user[k].colors;
}

// With 16 built-in palettes and 17 removed, 18 becomes 17, 16 stays, and 17 itself falls back to
// palette 0. A built-in number as removed changes nothing.
int paletteNumberAfterRemoval(int number, int removed)
{
    if (removed < BuiltInPaletteCount || number < removed)
        return number;
    return number == removed ? 0 : number - 1;
}

// Reads the fields in the order writeCustomPalette puts them: header, name, count, colours. A
// count that does not fit throws ReadError before any colour is read.
TCustomPalette readCustomPalette(std::span<const std::uint8_t> bytes)
{
    ByteReader in(bytes);
    in.i32le(); // header number
    TCustomPalette p;
    p.name = std::string(utf8Left(ReadUtf8String16(in), 24));
    // Stays signed so that a negative count can be recognised. The product below is formed in 64
    // bits, because 1073741824 * 4 would wrap to 0 in 32 bits and pass.
    const std::int32_t n = in.i32le();
    // Each colour takes four bytes: a count the file cannot hold is damage, not a size.
    if (n < 0 || static_cast<std::uint64_t>(n) * 4 > in.remaining())
        throw ReadError();
    // Reserved only after the check, so memory is bounded by the bytes really present: 3 colours
    // need 12 of them.
    p.colors.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        p.colors.push_back(static_cast<TColor>(in.i32le()));
    return p;
}

// The name is cut to the same 24 as on reading, so a name that has been stored once comes back
// unchanged.
std::vector<std::uint8_t> writeCustomPalette(const TCustomPalette& palette)
{
    ByteWriter out;
    out.i32le(CustomPaletteHeader);
    WriteUtf8String16(out, utf8Left(palette.name, 24));
    out.i32le(static_cast<std::int32_t>(palette.colors.size()));
    for (TColor c : palette.colors)
        out.i32le(static_cast<std::int32_t>(c));
    return out.take();
}

} // namespace ardeno
