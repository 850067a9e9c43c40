#pragma once
// Reading instrument files that hide their data behind marker texts at no fixed offset. The
// searches go over the bytes in one pass (memchr for the first byte, memcmp for the rest),
// however often a reader asks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

class ByteReader;

// The text of at most n bytes at offset up to the first zero byte, one character per byte (as
// ReadCharsAt reads it); shorter where the file ends earlier, empty past its end. For the
// identifying texts that decide whether a reader reads a file at all: a file too short to hold
// one is simply not of the format.
std::string leadingText(std::span<const std::uint8_t> data, std::size_t offset, std::size_t n);

// Moves the reader n bytes on, to the end at most. Skipping past the end is no error by
// itself; the next read is.
void skipAtMost(ByteReader& r, std::uint64_t n);

inline constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

// The first position p, from <= p <= lastStart, at which pattern starts and lies wholly inside
// data; NotFound when there is none.
std::size_t findBytes(std::span<const std::uint8_t> data, std::string_view pattern, std::size_t from,
                      std::size_t lastStart = NotFound);
// The same, comparing ASCII letters without regard to case.
std::size_t findBytesNoCase(std::span<const std::uint8_t> data, std::string_view pattern, std::size_t from,
                            std::size_t lastStart = NotFound);

// An ASCII text as the little-endian UTF-16 bytes a file stores it in.
std::string utf16Bytes(std::string_view ascii);

// The nearest of a few patterns, asked for again and again from positions that never fall
// (a reader walking forward through a file). Each pattern's next occurrence is remembered, so
// the whole walk reads every byte once per pattern.
class MarkerScanner {
public:
    MarkerScanner(std::span<const std::uint8_t> data, std::vector<std::string> patterns);

    struct Hit {
        std::size_t pos = NotFound;
        int pattern = -1; // index into the patterns; -1 when nothing was found
    };
    // The first occurrence of any pattern starting in [from, lastStart]; the lower pattern
    // index wins when two start at the same position.
    Hit next(std::size_t from, std::size_t lastStart = NotFound);

private:
    std::span<const std::uint8_t> data_;
    std::vector<std::string> patterns_;
    std::vector<std::size_t> searchedFrom_; // where each remembered search started
    std::vector<std::size_t> found_;        // its result (NotFound: none up to the end)
};

} // namespace ardeno
