/*
 * Turns numbers and texts into bytes at absolute offsets, so a test can lay out a binary file by
 * hand. Each writer ends in raw, which does the copying; le prepares the little-endian numbers.
 * Writers return the image so calls chain, offsets may come in any order, and a later write over
 * the same bytes replaces the earlier one.
 */
#pragma once
// Binary test files built field by field at their offsets: the buffer grows to hold each
// field written, the gaps stay zero.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno::test {

class BinaryImage {
public:
    std::vector<std::uint8_t> bytes;

    BinaryImage& raw(std::size_t at, const void* data, std::size_t n)
    {
        // Only ever grows: 2 bytes at 10 make an empty image 12 long, while a write inside the
        // present length leaves the length alone.
        if (bytes.size() < at + n)
            bytes.resize(at + n);
        // An empty string_view may carry a null pointer, which memcpy must not get even for zero
        // bytes.
        if (n)
            std::memcpy(bytes.data() + at, data, n);
        return *this;
    }
    BinaryImage& text(std::size_t at, std::string_view s) { return raw(at, s.data(), s.size()); }
    // A count byte, then the text.
    BinaryImage& counted(std::size_t at, std::string_view s)
    {
        // "abc" at 10 puts 3 in byte 10 and the text in 11 to 13; one byte can count at most 255.
        u8(at, static_cast<std::uint8_t>(s.size()));
        return text(at + 1, s);
    }
    BinaryImage& u8(std::size_t at, std::uint8_t v) { return raw(at, &v, 1); }
    BinaryImage& u16(std::size_t at, std::uint16_t v) { return le(at, v); }
    BinaryImage& i16(std::size_t at, std::int16_t v) { return le(at, static_cast<std::uint16_t>(v)); }
    BinaryImage& i32(std::size_t at, std::int32_t v) { return le(at, static_cast<std::uint32_t>(v)); }
    BinaryImage& u32(std::size_t at, std::uint32_t v) { return le(at, v); }
    BinaryImage& f32(std::size_t at, float v) { return le(at, std::bit_cast<std::uint32_t>(v)); }
    BinaryImage& f64(std::size_t at, double v) { return le(at, std::bit_cast<std::uint64_t>(v)); }
    BinaryImage& i32be(std::size_t at, std::int32_t v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                                   static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
        return raw(at, b, 4);
    }
    BinaryImage& u16be(std::size_t at, std::uint16_t v)
    {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        return raw(at, b, 2);
    }
    // Singles one after another from at.
    BinaryImage& f32s(std::size_t at, std::span<const float> values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            f32(at + 4 * i, values[i]);
        return *this;
    }
    // Cuts the tail or appends zeros to reach exactly n bytes; a later write past n grows the
    // image again, so fix the length last.
    BinaryImage& size(std::size_t n)
    {
        bytes.resize(n);
        return *this;
    }

    // Borrows the buffer, as view does: a write that grows the image can leave the span dangling.
    operator std::span<const std::uint8_t>() const { return bytes; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

private:
    // U must be unsigned, hence the casts in the signed writers. Shifting makes the result
    // independent of the host's byte order: 0x1234 gives 34 12, and i16 of -2 becomes 0xFFFE and
    // gives FE FF.
    template <class U>
    BinaryImage& le(std::size_t at, U v)
    {
        std::uint8_t b[sizeof(U)];
        for (std::size_t i = 0; i < sizeof(U); ++i)
            b[i] = static_cast<std::uint8_t>(v >> (8 * i));
        return raw(at, b, sizeof(U));
    }
};

} // namespace ardeno::test
