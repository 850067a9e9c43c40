#pragma once
// What a reader makes of a damaged or foreign input: nothing, or one of the program's errors.

#include "core/Errors.h"
#include "core/Spectrum.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ardeno::test {

enum class Outcome { Nothing, ListIndexError, ConvertError, ReadError };

// Runs read() and checks that it appends nothing or throws the outcome's error.
template <class Read>
void expectOutcome(const Read& read, Outcome outcome, const std::string& name)
{
    switch (outcome) {
    case Outcome::Nothing:
        EXPECT_TRUE(read().empty()) << name;
        break;
    case Outcome::ListIndexError:
        EXPECT_THROW(read(), ardeno::ListIndexError) << name;
        break;
    case Outcome::ConvertError:
        EXPECT_THROW(read(), ardeno::ConvertError) << name;
        break;
    case Outcome::ReadError:
        EXPECT_THROW(read(), ardeno::ReadError) << name;
        break;
    }
}

// A read with what it said: the records, the error's text ("none" without one) and every
// message shown.
struct CaughtRead {
    SpekList list;
    std::string error = "none";
    std::vector<std::string> shown;
};

template <class Load>
CaughtRead readCatching(const Load& load)
{
    ScopedPrompts prompts;
    CaughtRead out;
    try {
        load(out.list);
    } catch (const Error& e) {
        out.error = e.what();
    }
    out.shown = prompts->shown;
    return out;
}

// Two reads of the same bytes give the same record: its texts, the bits of its axis and of
// every value.
inline void expectSameRecord(const Spek_Type& f, const Spek_Type& b)
{
    EXPECT_EQ(f.Text1, b.Text1);
    EXPECT_EQ(f.LogText, b.LogText);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(f.StartX), std::bit_cast<std::uint64_t>(b.StartX));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(f.dX), std::bit_cast<std::uint64_t>(b.dX));
    ASSERT_EQ(f.OrdinatenWerte.size(), b.OrdinatenWerte.size());
    EXPECT_EQ(std::memcmp(f.OrdinatenWerte.data(), b.OrdinatenWerte.data(), 8 * f.OrdinatenWerte.size()), 0);
}

} // namespace ardeno::test
