#pragma once
// Searching a file's bytes for marker texts. Instrument files that hide their data behind
// markers at no fixed offset are read by scanning for them; these searches do that in one pass
// over the bytes (memchr for the first byte, memcmp for the rest), however often a reader asks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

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
