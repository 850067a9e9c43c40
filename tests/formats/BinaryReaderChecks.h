#pragma once
// What every binary reader test asks of damaged input: records, nothing, or one of the
// program's own errors; never a crash, a stray exception or a record whose count and values
// disagree. Fields are patched into small fixtures to try the counts a hostile file holds.

#include "core/Errors.h"
#include "core/Spectrum.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ardeno::test {

using Decoder = void (*)(SpekList&, std::span<const std::uint8_t>, const std::string&);

// How a decode ended.
struct Decoded {
    bool threw = false;
    std::string error;
    SpekList records;
    std::vector<std::string> shown; // messages
};

inline Decoded decodeWith(Decoder decode, std::span<const std::uint8_t> bytes, const std::string& name)
{
    ScopedPrompts prompts;
    Decoded o;
    try {
        decode(o.records, bytes, name);
    } catch (const Error& e) {
        o.threw = true;
        o.error = e.what();
    }
    o.shown = prompts->shown;
    for (const SpekPtr& s : o.records)
        EXPECT_EQ(static_cast<std::size_t>(s->AnzahlWerte), s->OrdinatenWerte.size()) << name;
    return o;
}

// Decodes every prefix of bytes (with step, every step-th one) and the whole.
inline void expectCutCopiesEndCleanly(Decoder decode, std::span<const std::uint8_t> bytes, const std::string& name,
                                      std::size_t step = 1)
{
    for (std::size_t n = 0; n < bytes.size(); n += std::max<std::size_t>(step, 1))
        decodeWith(decode, bytes.first(n), name);
}

// bytes with a little- or big-endian integer of width bytes written at offset.
inline std::vector<std::uint8_t> patched(std::span<const std::uint8_t> bytes, std::size_t offset, int width,
                                         std::int64_t value, bool bigEndian = false)
{
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    for (int k = 0; k < width; ++k) {
        const int shift = 8 * (bigEndian ? width - 1 - k : k);
        out.at(offset + static_cast<std::size_t>(k)) = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> shift);
    }
    return out;
}

// The counts a hostile file holds: none, minus one and the largest Int32 (cut to the field).
inline std::vector<std::int64_t> hostileCounts(int width)
{
    const std::int64_t largest = width >= 4 ? 0x7FFFFFFF : (std::int64_t{1} << (8 * width - 1)) - 1;
    return {0, -1, largest};
}

} // namespace ardeno::test
