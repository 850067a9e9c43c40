// The automatic groups of averaging and merging, over legends and file names alone.

#include "processing/SpectraGrouping.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ardeno;
using namespace ardeno::grouping;

namespace {

// Numbers below 10 get a leading zero, so from 1 to 10 every legend ends in two digits, x01 to
// x10, and keys of two characters line up.
std::vector<std::string> numbered(const std::string& stem, int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(stem + (i < 10 ? "0" : "") + std::to_string(i));
    return out;
}

// members are indices into the legends passed in, and their order counts, since the vectors are
// compared element by element.
struct Expected {
    std::vector<int> members;
    std::string legend;
};

// The size is asserted because the loop indexes both lists. A failed assertion leaves just this
// helper, so the calling test still goes on to compare its used marks.
void expectGroups(const Grouping& g, const std::vector<Expected>& expected)
{
    ASSERT_EQ(g.groups.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g.groups[i].members, expected[i].members) << "group " << i;
        EXPECT_EQ(g.groups[i].legend, expected[i].legend) << "group " << i;
    }
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores. used has one mark per legend.
struct PatternCase {
    const char* name;
    std::vector<std::string> legends;
    PatternRule rule;
    std::vector<Expected> groups;
    std::vector<bool> used;
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, GroupsLegendsAndUsedMarks)
{
    const PatternCase& c = GetParam();
    const Grouping g = patternGroups(c.legends, c.rule);
    expectGroups(g, c.groups);
    // The marks are compared apart from the groups because they can differ: a member left out by
    // the omit rule is in no group but still counts as used.
    EXPECT_EQ(g.used, c.used);
}

// characters is the length of the key and position the end of the legend it is cut from. differ
// turns the comparison round, so legends with another key join the first one.
PatternRule rule(int characters, int position, bool differ, std::string name = " mean")
{
    PatternRule r;
    r.characters = characters;
    r.position = position;
    r.differ = differ;
    r.name = std::move(name);
    r.suffix = " - averaged";
    return r;
}

// Works on its own copy of the rule and returns it, so it can wrap a call of rule inside the
// table.
PatternRule omitting(PatternRule r, int position, int count)
{
    r.omit = true;
    r.omitPosition = position;
    r.omitCount = count;
    return r;
}

// Two letters by two numbers, so the same legends group differently by either end: the first two
// characters pair 0 with 1, the last two pair 0 with 2.
const std::vector<std::string> AB{"A_01", "A_02", "B_01", "B_02"};

// Edge cases in the table: a key of 4 takes the whole of "AB", so the two equal legends group and
// "ABC" stays alone and unused. Omitting 5 of 2 members leaves no group at all, yet both legends
// are marked used.
INSTANTIATE_TEST_SUITE_P(
    Rules, Pattern,
    ::testing::Values(
        // Members run from the last in view order to the first; the key comes before the name
        // for "first" and after it for "last".
        PatternCase{"share_first_two", AB, rule(2, First, false),
                    {{{1, 0}, "A_ mean - averaged"}, {{3, 2}, "B_ mean - averaged"}}, {true, true, true, true}},
        PatternCase{"share_last_two", AB, rule(2, Last, false),
                    {{{2, 0}, " mean01 - averaged"}, {{3, 1}, " mean02 - averaged"}}, {true, true, true, true}},
        // A_01 with every legend not ending in 01; B_01 is left alone.
        PatternCase{"differ_last_two", AB, rule(2, Last, true), {{{3, 1, 0}, " mean02 - averaged"}},
                    {true, true, false, true}},
        PatternCase{"lone_spectra_are_not_used", {"A_01", "B_01", "A_02"}, rule(1, First, false),
                    {{{2, 0}, "A mean - averaged"}}, {true, false, true}},
        PatternCase{"legend_shorter_than_key", {"AB", "AB", "ABC"}, rule(4, Last, false), {{{1, 0}, " meanAB - averaged"}},
                    {true, true, false}},
        // Omitting the first three in view order of a group of ten: the last three entries.
        PatternCase{"omit_first_three", numbered("x", 1, 10), omitting(rule(1, First, false), First, 3),
                    {{{9, 8, 7, 6, 5, 4, 3}, "x mean - averaged"}}, std::vector<bool>(10, true)},
        PatternCase{"omit_last_two", numbered("x", 1, 4), omitting(rule(1, First, false), Last, 2),
                    {{{1, 0}, "x mean - averaged"}}, std::vector<bool>(4, true)},
        PatternCase{"omit_everything", {"x1", "x2"}, omitting(rule(1, First, false), First, 5), {}, {true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// In UTF-8 the µ takes two bytes, so cutting by bytes would split it. A count beyond the length
// returns the whole text.
TEST(LegendKey, CountsCharactersNotBytes)
{
    EXPECT_EQ(legendPart("ab µm", Last, 2), "µm");
    EXPECT_EQ(legendPart("µmol", First, 1), "µ");
    EXPECT_EQ(legendPart("abc", First, 5), "abc");
}

// size is the width of a number window, and the number is read from the given count of characters
// at one end of the legend. The suffix is not set here, so the " - averaged" expected below is the
// rule's default.
NumberRule numbers(int size, int characters, int position)
{
    NumberRule r;
    r.groupSize = size;
    r.characters = characters;
    r.position = position;
    r.name = " set";
    return r;
}

TEST(Numbering, WindowsOfTheGroupSizeNamedByTheirRange)
{
    // The last two characters give 1 to 20, which fall into the windows 1 to 10 and 11 to 20.
    const Grouping g = numberGroups(numbered("run ", 1, 20), numbers(10, 2, Last));
    ASSERT_EQ(g.groups.size(), 2u);
    EXPECT_EQ(g.groups[0].members, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Two blanks: one belongs to the stem "run " and one comes before the range. The range is
    // printed as plain numbers, without the leading zero of the legends.
    EXPECT_EQ(g.groups[0].legend, "run  1 - 10 - averaged");
    EXPECT_EQ(g.groups[1].legend, "run  11 - 20 - averaged");
}

TEST(Numbering, FirstPositionNamesByKeyAndOmitsByNumber)
{
    // Omitting three at the first position drops the numbers 1 to 3, indices 0 to 2. The group is
    // named by the key of the highest member, "10", followed by the rule's name, with no range and
    // no suffix.
    NumberRule r = numbers(10, 2, First);
    r.omit = true;
    r.omitPosition = First;
    r.omitCount = 3;
    const Grouping g = numberGroups(
        {"01 a", "02 a", "03 a", "04 a", "05 a", "06 a", "07 a", "08 a", "09 a", "10 a"}, r);
    ASSERT_EQ(g.groups.size(), 1u);
    EXPECT_EQ(g.groups[0].members, (std::vector<int>{9, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(g.groups[0].legend, "10 set");
    EXPECT_EQ(g.used, std::vector<bool>(10, true));
}

TEST(Numbering, EndsWhenNoNumberReachesTheNextWindow)
{
    // 0 lies below every window: it stays a candidate, and the loop must still end.
    const Grouping g = numberGroups({"s00", "s01", "s02"}, numbers(2, 2, Last));
    // The first window holds 1 and 2, so s01 and s02 form the group and s00 remains unused.
    ASSERT_EQ(g.groups.size(), 1u);
    EXPECT_EQ(g.groups[0].members, (std::vector<int>{2, 1}));
    EXPECT_EQ(g.used, (std::vector<bool>{false, true, true}));
}

TEST(Numbering, DatesInLegendsJumpToTheirWindowAtOnce)
{
    // Stepping window by window from 1 would take about two million steps to reach these numbers.
    // The time limit fails if the windows between are walked at a noticeable cost.
    const auto start = std::chrono::steady_clock::now();
    const Grouping g =
        numberGroups({"scan 20240517", "scan 20240518", "scan 20240530", "scan 20240531"}, numbers(10, 8, Last));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Windows start at 1 + k * 10: 20240511..20240520 and 20240521..20240530, then ..31.
    ASSERT_EQ(g.groups.size(), 1u);
    EXPECT_EQ(g.groups[0].members, (std::vector<int>{1, 0}));
    EXPECT_EQ(g.groups[0].legend, "scan  20240511 - 20240520 - averaged");
    // 20240530 and 20240531 are neighbours but fall on either side of a window border, so each is
    // alone and neither is used.
    EXPECT_EQ(g.used, (std::vector<bool>{true, true, false, false}));
}

TEST(Numbering, AKeyWithoutDigitsIsAConversionError)
{
    // The last two characters of "abc" are "bc", no number. The whole call throws, although "a01"
    // could be read.
    EXPECT_THROW(numberGroups({"a01", "abc"}, numbers(10, 2, Last)), ConvertError);
}

TEST(Subfiles, OneGroupPerFileAndALoneSubfileStays)
{
    const std::vector<std::string> legends{"f1 - subfile 1", "f2 - subfile 1", "f1 - subfile 2", "other",
                                           "f2 - subfile 2", "f1 - subfile 3", "f2 - subfile 3", "f3 - subfile 1"};
    // Entry 3 comes from f1 but its legend "other" names no subfile, so it joins no group. f3 has
    // a single subfile and is left as it is.
    const std::vector<std::string> files{"f1", "f2", "f1", "f1", "f2", "f1", "f2", "f3"};
    const Grouping g = grouping::subfileGroups(legends, files);
    // Scanned from the last member to the first, as the other groups are.
    expectGroups(g, {{{5, 2, 0}, "f1 - merged"}, {{6, 4, 1}, "f2 - merged"}});
    // The marks are false for exactly these two, the legend without a subfile and the lone one.
    EXPECT_EQ(g.used, (std::vector<bool>{true, true, true, false, true, true, true, false}));
}

} // namespace
