/*
 * Turns bytes held in memory into numbers and back by shifting and joining single bytes, so the
 * results do not depend on the host's byte order. On the reading side take() checks the length,
 * hands out a pointer and moves the position on, and the number and block reads are built on it.
 * Floating-point values reuse the bit patterns of the integer reads and writes. The writing side
 * appends to one growing vector, and both sides share the two free functions for 6-byte reals.
 */
#include "core/Bytes.h"

#include "core/Errors.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace ardeno {

void ByteReader::need(std::uint64_t n) const
{
    if (n > remaining())
        throw ReadError();
}

void ByteReader::seek(std::uint64_t offset)
{
    // An offset equal to the size is allowed and puts the reader at the end. As pos_ never passes
    // size_, remaining() cannot wrap around.
    if (offset > size_)
        throw ReadError();
    pos_ = static_cast<std::size_t>(offset);
}

void ByteReader::skip(std::uint64_t n)
{
    need(n);
    pos_ += static_cast<std::size_t>(n);
}

// The pointer goes into the caller's buffer, so it is good only as long as that buffer lives.
const std::uint8_t* ByteReader::take(std::uint64_t n)
{
    need(n);
    const std::uint8_t* p = data_ + pos_;
    pos_ += static_cast<std::size_t>(n);
    return p;
}

std::uint8_t ByteReader::u8() { return *take(1); }

std::uint16_t ByteReader::u16le()
{
    const auto* p = take(2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ByteReader::u32le()
{
    const auto* p = take(4);
    // Widened before shifting: a byte of 0x80 or more moved up by 24 would not fit a signed int.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint64_t ByteReader::u64le()
{
    // Two separately checked halves: with 4 to 7 bytes left, the position has already moved by 4
    // when the second one throws.
    const std::uint64_t lo = u32le();
    const std::uint64_t hi = u32le();
    return lo | (hi << 32);
}

float ByteReader::f32le() { return std::bit_cast<float>(u32le()); }
void ByteReader::f32le(std::span<double> out)
{
    // One check covers the whole block, so a buffer that is too short throws before out is
    // touched.
    const std::uint8_t* p = take(4 * static_cast<std::uint64_t>(out.size()));
    for (double& v : out) {
        const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        v = std::bit_cast<float>(u);
        p += 4;
    }
}

double ByteReader::f64le() { return std::bit_cast<double>(u64le()); }

std::uint16_t ByteReader::u16be()
{
    const auto* p = take(2);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t ByteReader::u32be()
{
    const auto* p = take(4);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

std::uint64_t ByteReader::u64be()
{
    const std::uint64_t hi = u32be();
    const std::uint64_t lo = u32be();
    return lo | (hi << 32);
}

float ByteReader::f32be() { return std::bit_cast<float>(u32be()); }
double ByteReader::f64be() { return std::bit_cast<double>(u64be()); }

double ByteReader::real48() { return decodeReal48(take(6)); }

std::string_view ByteReader::bytes(std::uint64_t n)
{
    const auto* p = take(n);
    return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)};
}

void ByteReader::read(void* dst, std::uint64_t n)
{
    const auto* p = take(n);
    // With n = 0 the pointers may be null, which memcpy does not permit.
    if (n)
        std::memcpy(dst, p, static_cast<std::size_t>(n));
}

ByteReader ByteReader::at(std::uint64_t offset) const
{
    ByteReader r(data_, size_);
    r.seek(offset);
    return r;
}

void ByteWriter::u16le(std::uint16_t v)
{
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32le(std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        u8(static_cast<std::uint8_t>(v >> (8 * k)));
}

void ByteWriter::u64le(std::uint64_t v)
{
    u32le(static_cast<std::uint32_t>(v));
    u32le(static_cast<std::uint32_t>(v >> 32));
}

void ByteWriter::f32le(float v) { u32le(std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::f64le(double v) { u64le(std::bit_cast<std::uint64_t>(v)); }

void ByteWriter::u16be(std::uint16_t v)
{
    u8(static_cast<std::uint8_t>(v >> 8));
    u8(static_cast<std::uint8_t>(v));
}

void ByteWriter::u32be(std::uint32_t v)
{
    for (int k = 3; k >= 0; --k)
        u8(static_cast<std::uint8_t>(v >> (8 * k)));
}

void ByteWriter::f32be(float v) { u32be(std::bit_cast<std::uint32_t>(v)); }

void ByteWriter::f64be(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    u32be(static_cast<std::uint32_t>(bits >> 32));
    u32be(static_cast<std::uint32_t>(bits));
}

void ByteWriter::real48(double v)
{
    std::uint8_t b[6];
    // Encoded into a local array first, so a value out of range throws before anything is
    // appended.
    encodeReal48(v, b);
    bytes(b, 6);
}

void ByteWriter::bytes(const void* data, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // data must not point into buf_ itself, since insert may reallocate it while copying.
    buf_.insert(buf_.end(), p, p + n);
}

double decodeReal48(const std::uint8_t b[6])
{
    if (b[0] == 0)
        return 0.0;
    // Mantissa: bits 0..6 of byte 5 are the highest, then bytes 4..1.
    std::uint64_t mantissa = std::uint64_t(b[5] & 0x7F);
    for (int k = 4; k >= 1; --k)
        mantissa = (mantissa << 8) | b[k];
    // Example: b[0] = 130 and b[5] = 0x40, the rest 0, give mantissa 2^38, fraction 1.5 and the
    // value 1.5 * 2^1 = 3.0.
    const double fraction = 1.0 + std::ldexp(static_cast<double>(mantissa), -39);
    const double value = std::ldexp(fraction, int(b[0]) - 129);
    return (b[5] & 0x80) ? -value : value;
}

void encodeReal48(double value, std::uint8_t b[6])
{
    // Cleared first because the early returns rely on it: zero and values that are too small leave
    // six zero bytes.
    std::memset(b, 0, 6);
    if (value == 0 || !std::isfinite(value)) {
        if (!std::isfinite(value))
            throw MathError("Floating point overflow");
        return;
    }
    const bool negative = value < 0;
    int exp = 0;
    // Example: 3.0 splits into 0.75 * 2^2, so the mantissa is 0.5 * 2^39 = 2^38 and the stored
    // exponent 2 - 1 + 129 = 130.
    double fraction = std::frexp(std::fabs(value), &exp); // [0.5, 1)
    // value = (2*fraction) * 2^(exp-1); stored exponent = exp - 1 + 129.
    auto mantissa = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(2 * fraction - 1.0, 39)));
    if (mantissa >> 39) { // rounding carried into the implicit bit
        mantissa = 0;
        ++exp;
    }
    const int stored = exp - 1 + 129;
    if (stored <= 0)
        return; // below the smallest representable magnitude: zero
    if (stored > 255)
        throw MathError("Floating point overflow");
    b[0] = static_cast<std::uint8_t>(stored);
    for (int k = 1; k <= 4; ++k)
        b[k] = static_cast<std::uint8_t>(mantissa >> (8 * (k - 1)));
    b[5] = static_cast<std::uint8_t>((mantissa >> 32) & 0x7F);
    if (negative)
        b[5] |= 0x80;
}

} // namespace ardeno
