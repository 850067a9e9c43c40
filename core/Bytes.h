#pragma once
// Bounds-checked decoding and encoding of binary files held in memory. Every read past
// the end throws ReadError("Stream read error"); nothing here ever casts a struct onto bytes.

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}
    explicit ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}

    std::size_t size() const noexcept { return size_; }
    std::size_t pos() const noexcept { return pos_; }
    std::size_t remaining() const noexcept { return size_ - pos_; }
    bool atEnd() const noexcept { return pos_ >= size_; }
    const std::uint8_t* data() const noexcept { return data_; }

    // Throws unless n more bytes are there (checked as n <= remaining, never pos + n <= size).
    void need(std::uint64_t n) const;
    void seek(std::uint64_t offset);
    void skip(std::uint64_t n);

    std::uint8_t u8();
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16le();
    std::int16_t i16le() { return static_cast<std::int16_t>(u16le()); }
    std::uint32_t u32le();
    std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
    std::uint64_t u64le();
    std::int64_t i64le() { return static_cast<std::int64_t>(u64le()); }
    float f32le();
    double f64le();
    std::uint16_t u16be();
    std::int16_t i16be() { return static_cast<std::int16_t>(u16be()); }
    std::uint32_t u32be();
    std::int32_t i32be() { return static_cast<std::int32_t>(u32be()); }
    std::uint64_t u64be();
    float f32be();
    double f64be();
    // out.size() little-endian Singles, widened to double.
    void f32le(std::span<double> out);
    // Turbo Pascal's 6-byte real.
    double real48();

    // n raw bytes as a view into the buffer.
    std::string_view bytes(std::uint64_t n);
    void read(void* dst, std::uint64_t n);

    // Reads at an absolute offset without moving the position.
    ByteReader at(std::uint64_t offset) const;

private:
    const std::uint8_t* take(std::uint64_t n);

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

// Little-endian floats or doubles in bytes, read one by one as doubles: a list is filled
// straight from a file's bytes (values.assign(first, last)) without being zero-filled first.
template <class T>
class LittleEndianDoubles {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = const double*;
    using reference = double;

    LittleEndianDoubles() = default;
    explicit LittleEndianDoubles(const std::uint8_t* p) : p_(p) {}
    double operator*() const
    {
        Bits bits = 0;
        for (int k = static_cast<int>(sizeof(T)) - 1; k >= 0; --k)
            bits = static_cast<Bits>(bits << 8 | p_[k]);
        return std::bit_cast<T>(bits);
    }
    double operator[](difference_type n) const { return *(*this + n); }
    LittleEndianDoubles& operator++() { return *this += 1; }
    LittleEndianDoubles operator++(int)
    {
        LittleEndianDoubles old = *this;
        *this += 1;
        return old;
    }
    LittleEndianDoubles& operator--() { return *this -= 1; }
    LittleEndianDoubles& operator+=(difference_type n)
    {
        p_ += n * static_cast<difference_type>(sizeof(T));
        return *this;
    }
    LittleEndianDoubles& operator-=(difference_type n) { return *this += -n; }
    LittleEndianDoubles operator+(difference_type n) const { return LittleEndianDoubles(*this) += n; }
    difference_type operator-(const LittleEndianDoubles& o) const
    {
        return (p_ - o.p_) / static_cast<difference_type>(sizeof(T));
    }
    bool operator==(const LittleEndianDoubles& o) const { return p_ == o.p_; }
    auto operator<=>(const LittleEndianDoubles& o) const { return p_ <=> o.p_; }

private:
    const std::uint8_t* p_ = nullptr;
};

class ByteWriter {
public:
    void u8(std::uint8_t v) { buf_.push_back(v); }
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void u16le(std::uint16_t v);
    void i16le(std::int16_t v) { u16le(static_cast<std::uint16_t>(v)); }
    void u32le(std::uint32_t v);
    void i32le(std::int32_t v) { u32le(static_cast<std::uint32_t>(v)); }
    void u64le(std::uint64_t v);
    void i64le(std::int64_t v) { u64le(static_cast<std::uint64_t>(v)); }
    void f32le(float v);
    void f64le(double v);
    void u16be(std::uint16_t v);
    void u32be(std::uint32_t v);
    void f32be(float v);
    void f64be(double v);
    void real48(double v);
    void bytes(std::string_view b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
    void bytes(const void* data, std::size_t n);
    void fill(std::size_t n, std::uint8_t value = 0) { buf_.insert(buf_.end(), n, value); }

    std::size_t size() const noexcept { return buf_.size(); }
    const std::vector<std::uint8_t>& buffer() const noexcept { return buf_; }
    std::vector<std::uint8_t>& buffer() noexcept { return buf_; }
    std::vector<std::uint8_t> take() { return std::move(buf_); }

private:
    std::vector<std::uint8_t> buf_;
};

// Turbo Pascal 6-byte real: exponent byte (bias 129, 0 means zero), 39-bit mantissa with
// an implicit leading one, sign in the top bit of the last byte.
double decodeReal48(const std::uint8_t bytes[6]);
// Values beyond the format's range (about 1.7e38) throw MathError; tiny ones become 0.
void encodeReal48(double value, std::uint8_t bytes[6]);

} // namespace ardeno
