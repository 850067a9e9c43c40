#pragma once
// Damaged copies of a good binary file for a reader's robustness test: the file cut short at
// many lengths, and each count or offset field set to 0, -1 and 0x7FFFFFFF. Every copy must
// give whole records or one of the program's errors; nothing else may escape, and no record
// may hold more values than the input has bytes.

#include "core/Errors.h"
#include "core/Spectrum.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ardeno::test {

// A count or offset field of the file: where, how many bytes, which byte order.
struct CountField {
    std::size_t offset;
    int width = 4;
    bool bigEndian = false;
};

using DecodeBytes = std::function<void(SpekList&, std::span<const std::uint8_t>)>;

inline void expectWholeRecordsOrOwnError(const DecodeBytes& decode, std::span<const std::uint8_t> bytes,
                                         std::size_t valueBound, const std::string& what)
{
    SpekList list;
    try {
        decode(list, bytes);
    } catch (const Error&) {
        // the program's own error: the expected end of a damaged file
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
    }
    std::size_t values = 0;
    for (const auto& s : list) {
        EXPECT_EQ(static_cast<std::size_t>(s->AnzahlWerte), s->OrdinatenWerte.size()) << what;
        values += s->OrdinatenWerte.size();
    }
    EXPECT_LE(values, valueBound) << what;
}

// valueBound: the most values the input can hold (default: one per byte of the file).
inline void expectDamagedCopiesHandled(const DecodeBytes& decode, std::span<const std::uint8_t> good,
                                       const std::vector<CountField>& counts, std::size_t truncationStep,
                                       std::size_t valueBound = 0)
{
    ScopedPrompts prompts; // messages of unrecognised files are shown to nobody
    const std::size_t bound = valueBound ? valueBound : good.size();
    for (std::size_t n = 0; n < good.size(); n += n < 64 ? 1 : truncationStep)
        expectWholeRecordsOrOwnError(decode, good.first(n), bound, "cut to " + std::to_string(n));
    for (const CountField& f : counts) {
        ASSERT_LE(f.offset + static_cast<std::size_t>(f.width), good.size());
        for (const std::uint32_t value : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
            std::vector<std::uint8_t> copy(good.begin(), good.end());
            for (int k = 0; k < f.width; ++k) {
                const int shift = 8 * (f.bigEndian ? f.width - 1 - k : k);
                copy[f.offset + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> shift);
            }
            expectWholeRecordsOrOwnError(decode, copy, bound,
                                         "field at " + std::to_string(f.offset) + " = " + std::to_string(value));
        }
    }
}

} // namespace ardeno::test
