/*
 * Finds marker texts in raw bytes and reads short texts without running past the end. Both
 * searches let startRange clip the last allowed start so that the whole pattern fits, then jump
 * with memchr from one candidate byte to the next and compare the rest there. MarkerScanner keeps
 * each pattern's last result between calls and searches again only when that result no longer
 * answers the question.
 */
#include "formats/BinaryScan.h"

#include <core/Bytes.h>
#include <core/Utils.h>

#include <algorithm>
#include <cstring>

namespace ardeno {

namespace {

// The last position at which pattern can start inside data, limited by lastStart; false when
// it fits nowhere at or after from.
bool startRange(std::size_t size, std::size_t patternSize, std::size_t from, std::size_t lastStart,
                std::size_t& last)
{
    // An empty pattern has no first byte to search for, and one longer than the data would make
    // the subtraction below wrap. Ten bytes and a pattern of four give 6 as the last start.
    if (patternSize == 0 || patternSize > size)
        return false;
    last = std::min(lastStart, size - patternSize);
    return from <= last;
}

unsigned char upper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace

std::string leadingText(std::span<const std::uint8_t> data, std::size_t offset, std::size_t n)
{
    if (offset >= data.size())
        return {};
    ByteReader part(data.data() + offset, std::min(n, data.size() - offset));
    return ReadCharsAt(part, 0, part.size());
}

void skipAtMost(ByteReader& r, std::uint64_t n)
{
    // Limiting n before adding keeps a huge n from overflowing the position.
    r.seek(r.pos() + std::min<std::uint64_t>(n, r.remaining()));
}

std::size_t findBytes(std::span<const std::uint8_t> data, std::string_view pattern, std::size_t from,
                      std::size_t lastStart)
{
    std::size_t last;
    if (!startRange(data.size(), pattern.size(), from, lastStart, last))
        return NotFound;
    const auto* base = data.data();
    const auto first = static_cast<unsigned char>(pattern.front());
    const std::size_t rest = pattern.size() - 1;
    std::size_t p = from;
    while (p <= last) {
        // The length covers start positions only, so the rest compared at a hit still lies inside
        // the data.
        const void* hit = std::memchr(base + p, first, last - p + 1);
        if (!hit)
            return NotFound;
        p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
        if (std::memcmp(base + p + 1, pattern.data() + 1, rest) == 0)
            return p;
        ++p;
    }
    return NotFound;
}

std::size_t findBytesNoCase(std::span<const std::uint8_t> data, std::string_view pattern, std::size_t from,
                            std::size_t lastStart)
{
    std::size_t last;
    if (!startRange(data.size(), pattern.size(), from, lastStart, last))
        return NotFound;
    std::string up(pattern);
    for (char& c : up)
        c = static_cast<char>(upper(static_cast<unsigned char>(c)));
    const auto* base = data.data();
    const auto first = static_cast<unsigned char>(up.front());
    // Only letters have a second case; for other bytes the added offset would search for an
    // unrelated character.
    const bool isLetter = first >= 'A' && first <= 'Z';
    for (std::size_t p = from; p <= last; ++p) {
        // Find the next byte that can start the pattern in either case.
        if (isLetter) {
            const void* a = std::memchr(base + p, first, last - p + 1);
            const void* b = std::memchr(base + p, first + ('a' - 'A'), last - p + 1);
            if (!a && !b)
                return NotFound;
            const auto* hit = static_cast<const std::uint8_t*>(!a ? b : !b ? a : std::min(a, b));
            p = static_cast<std::size_t>(hit - base);
        } else {
            const void* hit = std::memchr(base + p, first, last - p + 1);
            if (!hit)
                return NotFound;
            p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
        }
        std::size_t k = 1;
        while (k < up.size() && upper(base[p + k]) == static_cast<unsigned char>(up[k]))
            ++k;
        if (k == up.size())
            return p;
    }
    return NotFound;
}

std::string utf16Bytes(std::string_view ascii)
{
    std::string out;
    out.reserve(2 * ascii.size());
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Keeps a view, so the bytes must outlive the scanner. patterns_ is declared before the two result
// lists, so its size is known when they are built; NotFound as a search start means not searched
// yet.
MarkerScanner::MarkerScanner(std::span<const std::uint8_t> data, std::vector<std::string> patterns)
    : data_(data), patterns_(std::move(patterns)), searchedFrom_(patterns_.size(), NotFound),
      found_(patterns_.size(), NotFound)
{
}

MarkerScanner::Hit MarkerScanner::next(std::size_t from, std::size_t lastStart)
{
    Hit best;
    for (std::size_t k = 0; k < patterns_.size(); ++k) {
        // A remembered result still holds when its search started at or before from and it
        // lies at or after from (or there was nothing up to the end).
        const bool valid = searchedFrom_[k] != NotFound && searchedFrom_[k] <= from &&
                           (found_[k] == NotFound || found_[k] >= from);
        if (!valid) {
            // Searched without lastStart, so the result stays usable for later calls with another
            // limit; the limit is applied below. A hit at 500 found from 0 serves calls from 0 up
            // to 500, and 501 starts a new search.
            found_[k] = findBytes(data_, patterns_[k], from);
            searchedFrom_[k] = from;
        }
        // NotFound is the largest value, so a first hit beats the empty best; the strict
        // comparison keeps the lower index on a tie.
        if (found_[k] != NotFound && found_[k] <= lastStart && found_[k] < best.pos) {
            best.pos = found_[k];
            best.pattern = static_cast<int>(k);
        }
    }
    return best;
}

} // namespace ardeno
