#pragma once
// What a reader makes of a damaged or foreign input: nothing, or one of the program's errors.

#include "core/Errors.h"
#include "core/Spectrum.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace ardeno::test
