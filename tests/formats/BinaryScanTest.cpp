/*
 * Checks the byte searches against positions counted by hand and the scanner for several patterns
 * against a plain search written out in the test. In both, the last start is the last position
 * where a match may begin, not where it must end.
 */
#include "formats/BinaryScan.h"

#include <gtest/gtest.h>

#include <random>

using namespace ardeno;

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(BinaryScan, FindsWithinTheStartRangeAndTheData)
{
    const std::string_view data = "..ab..AB..ab";
    struct Case {
        std::size_t from, lastStart, expected;
    };
    // The match at 10 is found with a last start of 10 but not with 9, so the limit is inclusive.
    for (const Case c : {Case{0, NotFound, 2}, Case{3, NotFound, 10}, Case{3, 9, NotFound}, Case{3, 10, 10},
                         Case{11, NotFound, NotFound}, Case{40, NotFound, NotFound}})
        EXPECT_EQ(findBytes(bytesOf(data), "ab", c.from, c.lastStart), c.expected) << c.from << " " << c.lastStart;
    EXPECT_EQ(findBytesNoCase(bytesOf(data), "Ab", 3), 6u);
    EXPECT_EQ(findBytesNoCase(bytesOf(data), "(a", 0), NotFound);
    EXPECT_EQ(findBytes(bytesOf("ab"), "abc", 0), NotFound) << "a pattern longer than the data";
    // The length is given because the zero bytes would otherwise end the literal.
    EXPECT_EQ(utf16Bytes("(A"), std::string("(\0A\0", 4));
}

TEST(BinaryScan, TheMarkerScannerAgreesWithAPlainSearchFromRisingPositions)
{
    // A fixed seed gives the same data and positions in every run.
    std::mt19937 random(7);
    std::string data(5000, '\0');
    for (char& c : data)
        c = "abcS"[random() % 4];
    const std::vector<std::string> patterns = {"abS", "Sa", "cc"};
    MarkerScanner scanner(bytesOf(data), patterns);
    // The start only ever rises, by 1 to 7 bytes, as the scanner is meant to be used.
    for (std::size_t from = 0; from < data.size(); from += 1 + random() % 7) {
        const std::size_t last = from + random() % 40;
        MarkerScanner::Hit expected;
        for (std::size_t p = from; p <= last && expected.pattern < 0 && p < data.size(); ++p)
            for (int k = 0; k < 3 && expected.pattern < 0; ++k)
                if (data.compare(p, patterns[static_cast<std::size_t>(k)].size(), patterns[static_cast<std::size_t>(k)]) == 0)
                    expected = {p, k};
        const MarkerScanner::Hit hit = scanner.next(from, last);
        ASSERT_EQ(hit.pos, expected.pos) << from;
        ASSERT_EQ(hit.pattern, expected.pattern) << from;
    }
}

} // namespace
