/*
 * Checks the conversions between numbers and text: parsing under a chosen decimal separator, the
 * messages of the throwing parsers, and the general and fixed output forms. Tables carry inputs
 * and expected results, and a ScopedSeparators object puts the separator in force before the
 * conversions that depend on it. Failure shows as an empty result from tryStrToFloat and as a
 * ConvertError from StrToFloat and StrToInt. One test joins both directions by parsing what
 * formatG wrote.
 */
#include "core/Errors.h"
#include "core/Numbers.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ardeno;
using ardeno::test::ScopedSeparators;

// For rows with ok false, value is only a filler and is not compared. The name becomes part of the
// test's name, so it must be unique and free of blanks.
struct ParseCase {
    const char* name;
    char separator;
    const char* text;
    bool ok;
    double value;
};

class ParseFloat : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFloat, FollowsTheProgramsDecimalSeparator)
{
    const ParseCase& c = GetParam();
    // The parser takes no separator argument, so this object must exist before the call and
    // outlive it.
    ScopedSeparators sep(c.separator);
    const auto v = tryStrToFloat(c.text);
    // A fatal check: it returns before an empty result could be dereferenced below.
    ASSERT_EQ(v.has_value(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_DOUBLE_EQ(*v, c.value);
    }
}

// The separator not in force is refused, not taken as a fallback: "1,5" is 1.5 under the comma and
// fails under the point. The two range ends differ: 1e-400 is too small for a double and gives 0,
// while 1e400 fails.
INSTANTIATE_TEST_SUITE_P(Cases, ParseFloat, ::testing::Values(
    ParseCase{"point", '.', "1.5", true, 1.5},
    ParseCase{"pointWithBlanks", '.', "  -2.25e3 ", true, -2250},
    ParseCase{"pointLeadingDot", '.', ".5", true, 0.5},
    ParseCase{"pointTrailingDot", '.', "7.", true, 7},
    ParseCase{"pointPlusSign", '.', "+3", true, 3},
    ParseCase{"pointRejectsComma", '.', "1,5", false, 0},
    ParseCase{"comma", ',', "1,5", true, 1.5},
    ParseCase{"commaExponent", ',', "-1,5E-3", true, -0.0015},
    ParseCase{"commaRejectsPoint", ',', "1.5", false, 0},
    ParseCase{"twoSeparators", '.', "1.5.2", false, 0},
    ParseCase{"empty", '.', "", false, 0},
    ParseCase{"onlySign", '.', "-", false, 0},
    ParseCase{"noInfinity", '.', "inf", false, 0},
    ParseCase{"noNan", '.', "nan", false, 0},
    ParseCase{"danglingExponent", '.', "1e", false, 0},
    ParseCase{"underflowIsZero", '.', "1e-400", true, 0},
    ParseCase{"overflowFails", '.', "1e400", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrToFloat, ThrowsTheConversionErrorText)
{
    try {
        StrToFloat("abc");
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    // Even a zero fraction makes an integer text invalid, whereas blanks around it are accepted.
    EXPECT_THROW(StrToInt("1.0"), ConvertError);
    EXPECT_EQ(StrToInt(" -12 "), -12);
}

// The message quotes the failing text readably, however long or odd it is.
TEST(StrToFloat, TheErrorQuotesTheTextCutAndEscaped)
{
    // The first text is given its length, 9, because the zero byte inside would otherwise end it.
    // In the cut case, 63 letters and two two-byte characters keep the first of these whole, so 65
    // bytes stand before the dots; 64 plain bytes stay uncut.
    const struct {
        const char* name;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"control characters", std::string("1\t2\r\n3\0\x01\x7F", 9), "1\\t2\\r\\n3\\x00\\x01\\x7F"},
        {"bytes that are not UTF-8", "4\xB5m\xC3", "4\\xB5m\\xC3"},
        {"UTF-8 kept", "5 \xC2\xB5m", "5 \xC2\xB5m"},
        {"a long cell", std::string(3'000'000, '7') + "x", std::string(64, '7') + "..."},
        {"cut between characters", std::string(63, 'a') + "\xC2\xB5\xC2\xB5", std::string(63, 'a') + "\xC2\xB5..."},
        {"exactly the limit", std::string(63, 'b') + "x", std::string(63, 'b') + "x"},
    };
    for (const auto& c : cases) {
        try {
            StrToFloat(c.text);
            ADD_FAILURE() << c.name;
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.what(), "'" + c.quoted + "' is not a valid floating point value") << c.name;
        }
        try {
            StrToInt(c.text);
            ADD_FAILURE() << c.name;
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.what(), "'" + c.quoted + "' is not a valid integer value") << c.name;
        }
    }
}

struct FormatCase {
    double value;
    int p, d; // d < 0: G(p)
    const char* point;
    const char* comma;
};

TEST(NumberForms, GeneralAndFixedUnderBothSeparators)
{
    // Digits are limited to p first: 1234.5678 with p=4 and d=6 becomes 1235 and is then filled
    // with zeros. A number with more than p digits before the point takes the exponent even in the
    // fixed form, as 12345.6 with p=4 and d=2 does.
    const FormatCase cases[] = {
        {12345.6, 4, -1, "1.235E4", "1,235E4"},
        {0.000001, 4, -1, "1E-6", "1E-6"},
        {0.5, 4, -1, "0.5", "0,5"},
        {1234, 4, -1, "1234", "1234"},
        {-0.00001234, 4, -1, "-0.00001234", "-0,00001234"},
        {0, 4, -1, "0", "0"},
        {100, 15, -1, "100", "100"},
        {0.1 + 0.2, 15, -1, "0.3", "0,3"},
        {1234.5678, 7, 3, "1234.568", "1234,568"},
        {1234.5678, 4, 6, "1235.000000", "1235,000000"},
        {0.123456, 7, 2, "0.12", "0,12"},
        {12345.6, 4, 2, "1.235E4", "1,235E4"},
        {-2.5, 7, 1, "-2.5", "-2,5"},
        {0.0004, 7, 2, "0.00", "0,00"},
        {9.9996, 4, 2, "10.00", "10,00"},
    };
    for (char sep : {'.', ','}) {
        ScopedSeparators s(sep);
        for (const auto& c : cases) {
            const std::string got = c.d < 0 ? formatG(c.value, c.p) : formatF(c.value, c.p, c.d);
            EXPECT_EQ(got, sep == '.' ? c.point : c.comma) << c.value << " p=" << c.p << " d=" << c.d;
        }
    }
}

TEST(NumberForms, GeneralTextParsesBackToTheSameDouble)
{
    ScopedSeparators s(',');
    // 17 significant digits identify a double uniquely, so the comparison can be exact.
    for (double v : {1.0 / 3, 2.0e-7, 123456.789, -9.87654321e12})
        EXPECT_EQ(StrToFloat(formatG(v, 17)), v);
}

TEST(NumberForms, GeneralFormPadsTheExponentToTheDigitsAsked)
{
    // The third argument is a minimum: 3 turns E-6 into E-006, while 1 leaves E20 whole.
    EXPECT_EQ(formatG(1.5e-6, 4, 3), "1.5E-006");
    EXPECT_EQ(formatG(12345.6, 4, 2), "1.235E04");
    EXPECT_EQ(formatG(-2e20, 6, 1), "-2E20");
    EXPECT_EQ(formatG(33.3333, 4, 2), "33.33") << "no exponent, no padding";
}
