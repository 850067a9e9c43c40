/*
 * Exercises the small steps that file readers are put together from: decoding bytes, cutting
 * lines, finding the column separator, reading numbers, and turning, converting and storing the
 * values of a record. Each step is called by itself on short texts or hand-made records, mostly
 * from a table of inputs and expected results, so no complete reader runs here. The tables state
 * the rules for odd input, such as which separator wins, which number texts are refused and when a
 * record is dropped. Shared number settings are changed within a scope, and files are written to
 * temporary folders.
 */
#include "formats/ReaderSteps.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace ardeno;

// A semicolon beats a comma or point, since those are then decimal signs: "400,5;0,12" splits at
// the semicolon. A comma next to a tab is likewise decimal, unless a point is present too. A line
// without a candidate, such as "40012", gives the tab.
TEST(ReaderSteps, DetectsTheColumnSeparator)
{
    const struct {
        const char* line;
        char separator;
    } cases[] = {
        {"400.5,0.12", ','},   {"400,5;0,12", ';'},   {"400.5;0.12", ';'}, {"400;12", ';'},
        {"400,5\t0,12", '\t'}, {"400.5\t0.12", '\t'}, {"400.5 0.12", ' '}, {"40012", '\t'},
        {"1,400.5\t2", ','}, // point and comma decide before the tab
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectColumnSeparator(c.line), c.separator) << c.line;
}

TEST(ReaderSteps, JudgesTheSeparatorOnTheLastDataLineOfAShortText)
{
    // The wanted line counts from 0, so 2 means the third line. If the text is shorter, the last
    // line that is not blank is judged, and the end mark stops the search before it. The mark need
    // not begin its line, as "#endofdata :" shows. The fallback is returned when no line is left
    // to judge.
    const struct {
        const char* text;
        std::size_t wanted;
        const char* endMark;
        char fallback, separator;
    } cases[] = {
        {"a\nb\n  1.5 2\n", 2, "", '\t', ' '},            // the wanted line, leading blanks off
        {"h\n1.5,2\n2.5,3\n\n  \n", 30, "", '\t', ','},   // blank lines at the end pass over
        {"h\n1.5;2\n##END=\n9 9\n", 30, "##END", '\t', ';'}, // nothing after the end mark counts
        {"h\n1.5;2\n#endofdata :\n", 30, "ENDOFDATA", ',', ';'}, // the end mark compared upper-cased
        {"", 10, "", ',', ','},
        {"\n\n", 10, "", '\t', '\t'},
    };
    for (const auto& c : cases) {
        TextLineIndex lines(c.text);
        EXPECT_EQ(separatorOfSampleLine(lines, c.wanted, c.endMark, c.fallback), c.separator) << c.text;
    }
}

TEST(ReaderSteps, TellsNumberLinesFromHeaderLines)
{
    // The first field has to be a plain number with either decimal sign, and the separator must
    // really occur: "1234" alone is no data line. An exponent ("1e5,3") or an empty first field
    // (",3") also makes the line count as header.
    const struct {
        const char* line;
        char separator;
        bool whole;
    } cases[] = {
        {"150.5,1234", ',', true},   {"  -12\t3", '\t', true}, {".5;3", ';', true},  {"150,5;1234", ';', true},
        {"##NAMES=Quartz", ',', false}, {"1234", ',', false},    {"x,y", ',', false}, {"1e5,3", ',', false},
        {",3", ',', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstFieldIsWholeNumber(c.line, c.separator), c.whole) << c.line;
}

TEST(ReaderSteps, ReadsNumbersWithEitherSeparatorSetting)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1.5", 1.5}, {"1,5", 1.5}, {" .5", 0.5}, {",25", 0.25}, {"-1.2E-3", -1.2e-3}, {"  7", 7}};
    // The result must not depend on the configured decimal sign, so the same texts run under both
    // settings. The scoped object needs a name; a temporary would end before the first number is
    // read.
    for (const char decimal : {'.', ','}) {
        test::ScopedSeparators separators(decimal);
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(readNumber(c.text), c.value) << c.text << " with " << decimal;
        // Point and comma in one text are refused, not taken as a thousands separator, and so are
        // a repeated comma and the word "nan".
        for (const char* bad : {"", "abc", "1.234,5", "1,2,3", "--1", "nan"})
            EXPECT_THROW(readNumber(bad), ConvertError) << bad << " with " << decimal;
    }
}

TEST(ReaderSteps, StoresValuesInTheStoredForm)
{
    // Transmittance is capped at 10: 1e-11 would give 11, and 0 or -3 have no logarithm. Epsilon
    // is multiplied by 1e-5, so 2 gives 2e-5, and its logarithm is raised first: 10^2 * 1e-5 =
    // 1e-3. Counts per second are multiplied by the exposure in seconds, so 10 * 500 / 1000 = 5,
    // while an exposure of -1 leaves them as they are.
    const struct {
        int yachse;
        double exposureMs;
        double in, out;
    } cases[] = {
        {yunit::Transmittance, -1, 0.5, -std::log10(0.5)},
        {yunit::Transmittance, -1, 0, 10},
        {yunit::Reflectance, -1, 1e-11, 10},
        {yunit::TransmittancePercent, -1, 50, -std::log10(0.5)},
        {yunit::ReflectancePercent, -1, -3, 10},
        {yunit::Epsilon, -1, 2, 2e-5},
        {yunit::LogEpsilon, -1, 2, 1e-3},
        {yunit::Absorbance, -1, 0.7, 0.7},
        {yunit::CountsPerSecond, 500, 10, 5},
        {yunit::CountsPerSecond, 1000, 10, 10},
        {yunit::CountsPerSecond, -1, 10, 10},
    };
    for (const auto& c : cases) {
        Spek_Type s;
        s.yachse = c.yachse;
        s.BelichtungsZeit = c.exposureMs;
        s.OrdinatenWerte = {c.in};
        // The second argument switches on the counts-per-second conversion, which stays off by
        // default.
        applyStorageConversion(s, true);
        EXPECT_NEAR(s.OrdinatenWerte[0], c.out, 1e-12) << "yachse " << c.yachse << " value " << c.in;
        // Both epsilon forms are stored as absorbance at an assumed concentration of 1e-5, so the
        // record has to carry that number for the epsilon to be recovered.
        if (c.yachse == yunit::Epsilon || c.yachse == yunit::LogEpsilon) {
            EXPECT_EQ(s.Konzentration, 1e-5);
            EXPECT_DOUBLE_EQ(s.cd, 1e-5);
        }
    }
    // Without the counts-per-second case the exposure is ignored.
    Spek_Type s;
    s.yachse = yunit::CountsPerSecond;
    s.BelichtungsZeit = 500;
    s.OrdinatenWerte = {10};
    applyStorageConversion(s);
    EXPECT_EQ(s.OrdinatenWerte[0], 10);
}

TEST(ReaderSteps, TurnsAxesToTheirDirection)
{
    // Wavelengths and terahertz must run upward, wavenumbers and Raman shifts downward. Energy and
    // pixel axes stay as they are unless the flag asks for upward energy. The flag has a default,
    // so most rows leave it out.
    const struct {
        int xachse;
        double dX;
        bool reversed;
        bool electronVoltUpward = false;
    } cases[] = {{xunit::Nanometer, -1, true},     {xunit::Nanometer, 1, false},    {xunit::Micrometer, -1, true},
                 {xunit::TeraHertz, -1, true},     {xunit::Wavenumber, 1, true},    {xunit::Wavenumber, -1, false},
                 {xunit::RamanShift, 1, true},     {xunit::ElectronVolt, -1, false}, {xunit::Pixel, -1, false},
                 {xunit::KiloElectronVolt, 1, false},
                 // Energy axes run upward where the reader asks for it.
                 {xunit::ElectronVolt, -1, true, true}, {xunit::KiloElectronVolt, -1, true, true},
                 {xunit::KiloElectronVolt, 1, false, true}, {xunit::Wavenumber, 1, true, true}};
    for (const auto& c : cases) {
        Spek_Type s;
        s.xachse = c.xachse;
        s.StartX = 10;
        s.dX = c.dX;
        s.OrdinatenWerte = {1, 2, 3, 4};
        applyAxisOrientation(s, false, c.electronVoltUpward);
        if (c.reversed) {
            // The last point becomes the first: from 10 with step -1 over four values, the new
            // start is 10 - 3 = 7 and the step 1. Values must be reversed along with the axis, or
            // they would belong to other positions.
            EXPECT_EQ(s.StartX, 10 + 3 * c.dX) << c.xachse;
            EXPECT_EQ(s.dX, -c.dX);
            EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{4, 3, 2, 1}));
        } else {
            EXPECT_EQ(s.StartX, 10) << c.xachse;
            EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{1, 2, 3, 4}));
        }
    }
}

TEST(ReaderSteps, GridGivesTheDefaultCdAndRefusesTablesWithoutStep)
{
    Spek_Type s;
    // The x values fall here, so the stored grid also has to turn the y values round.
    std::vector<double> x{3, 2, 1, 0}, y{4, 2, 1, 0};
    ASSERT_TRUE(storeResampledPairs(s, x, y));
    EXPECT_EQ(s.StartX, 0);
    EXPECT_EQ(s.dX, 1);
    EXPECT_EQ(s.AnzahlWerte, 4);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{0, 1, 2, 4}));
    // The default scales the largest value to log10(20), about 1.301; with a maximum of 4 this
    // gives 0.325.
    EXPECT_DOUBLE_EQ(s.cd, std::log10(20.0) / 4);

    // The same record is filled again, so the earlier cd must be overwritten. Without a positive
    // value there is nothing to scale by and it becomes 0.
    x = {1, 2, 3, 4}, y = {-1, -2, -3, -4};
    ASSERT_TRUE(storeResampledPairs(s, x, y));
    EXPECT_EQ(s.cd, 0);

    // A fresh record shows that a refusal stores nothing. One point has no step, and neither does
    // a table that begins and ends at the same x.
    Spek_Type t;
    x = {5}, y = {1};
    EXPECT_FALSE(storeResampledPairs(t, x, y));
    x = {5, 6, 5}, y = {1, 2, 3};
    EXPECT_FALSE(storeResampledPairs(t, x, y));
    EXPECT_EQ(t.AnzahlWerte, 0);
}

// Tests both sides of the limit: three values are refused and four are accepted. The record is
// moved into the call, so the caller has to go by the returned flag and not use its pointer again.
TEST(ReaderSteps, KeepsOnlyRecordsOfFourValuesOrMore)
{
    SpekList list;
    auto three = NewSpek();
    three->OrdinatenWerte = {1, 2, 3};
    EXPECT_FALSE(appendIfEnoughValues(list, std::move(three)));
    auto four = NewSpek();
    four->OrdinatenWerte = {1, 2, 3, 4};
    EXPECT_TRUE(appendIfEnoughValues(list, std::move(four)));
    EXPECT_EQ(list.size(), 1u);
}

TEST(ReaderSteps, NamesRecordsAfterTheFile)
{
    // Only the last extension goes, and the dot in the folder name must not be mistaken for one.
    EXPECT_EQ(fileBaseName("/data/run.1/quartz.tab.csv"), "quartz.tab");
    EXPECT_EQ(fileBaseName("quartz"), "quartz");
    // The path does not exist on purpose: a record can still be made, with an empty date.
    const SpekPtr s = newReaderRecord("/nowhere/x.csv", 21, "generic_csv");
    EXPECT_EQ(s->DateiName, "/nowhere/x.csv");
    EXPECT_EQ(s->Text1, "x");
    EXPECT_EQ(s->Text4, "generic_csv");
    EXPECT_EQ(s->Typ, 21);
    EXPECT_EQ(s->Datum, ""); // no such file
}

TEST(ReaderSteps, ConvertsNumbersToTheNearestDouble)
{
    // Short texts take a quick path, long ones the library's; both must give the correctly
    // rounded value, bit for bit.
    std::vector<std::string> texts = {"0",      "-0",         "7",        "0.1",      "0.3",        "123456789012345",
                                      "1234567890123456", "9007199254740993", "1e22", "1e23", "1e-22", "4.9e-324",
                                      "1.7976931348623157e308", "2.2250738585072014e-308", "0.000001", "5.", "12.5E+03",
                                      "1e00005", "3.14159265358979323846"};
    // A fixed seed makes the texts the same in each run, so a failure can be repeated.
    std::uint64_t state = 12345;
    const auto next = [&] {
        // Unsigned overflow wraps and is part of the generator. The upper bits are returned
        // because the low bits of such a generator repeat after short periods.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    // The remainders mix the forms: a third of the texts are negative, half have a fraction and a
    // fifth an exponent. Since 10 is even, negative exponents fall on texts with a fraction and
    // positive ones on whole numbers.
    for (int k = 0; k < 5000; ++k) {
        std::string t = k % 3 == 0 ? "-" : "";
        t += std::to_string(next() % 100000);
        if (k % 2 == 0)
            t += "." + std::to_string(next() % 1000000000);
        if (k % 5 == 0)
            t += "E" + std::string(k % 10 == 0 ? "-" : "") + std::to_string(next() % 40);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double expected = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), expected);
        // The library must have used the whole text; otherwise the expected value would belong to
        // just its beginning.
        ASSERT_EQ(r.ptr, t.data() + t.size()) << t;
        double value = 0;
        ASSERT_TRUE(tryReadNumber(t, value)) << t;
        // Compares the bits because == would take -0 and 0 as equal and so miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << t;
    }
    double value = 0;
    // Each text must be refused as a whole, even where a valid number stands at its start, as in
    // "1.5x".
    for (const char* bad : {"1e", "1e+", "1.5x", "1..5", "-", "-.", "1e5.5", "inf", "0x10"})
        EXPECT_FALSE(tryReadNumber(bad, value)) << bad;
}

TEST(ReaderSteps, SplitsLinesAtLfCrLfAndLoneCr)
{
    using Lines = std::vector<std::string_view>;
    // CR LF counts as one line end, but LF CR as two with an empty line between. A line end that
    // closes the text starts no further line, so "a\n" has one line and "a\n\n" has two.
    const struct {
        const char* name;
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"empty", "", {}},
        {"no_line_end", "a", {"a"}},
        {"final_lf_starts_nothing", "a\n", {"a"}},
        {"crlf", "a\r\nb", {"a", "b"}},
        {"lone_cr", "a\rb\r", {"a", "b"}},
        {"lf_then_cr", "a\n\rb", {"a", "", "b"}},
        {"cr_then_crlf", "a\r\r\nb", {"a", "", "b"}},
        {"empty_lines", "\n\r\n", {"", ""}},
        {"blank_line_at_end", "a\n\n", {"a", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textLineViews(c.text), c.lines) << c.name;

    // Old Macintosh files end their lines with CR alone: cut in one pass, not one search to
    // the end of the text per line (which would take hours here).
    std::string crOnly;
    for (int k = 0; k < 300000; ++k)
        crOnly += "400.5\t0.25\r";
    // The lines are views into crOnly, about 3.3 million characters, so that string has to stay
    // alive and unchanged while they are used.
    const Lines lines = textLineViews(crOnly);
    ASSERT_EQ(lines.size(), 300000u);
    EXPECT_EQ(lines.back(), "400.5\t0.25");
}

TEST(ReaderSteps, CompanionFilesAreLookedForInTheOwnCaseThenLowerThenUpper)
{
    // The case of the main file's extension is carried over letter by letter: LbD with "lbt" gives
    // LbT. After that come all lower and all upper case. For ID with "isl" the third letter has no
    // partner and follows the D, which gives ISL.
    const struct {
        const char* main;
        std::vector<const char*> present;
        const char* found; // "" for none
    } cases[] = {
        {"Lib.LbD", {"Lib.lbt", "Lib.LBT", "Lib.LbT"}, "Lib.LbT"},
        {"Lib.LbD", {"Lib.lbt", "Lib.LBT"}, "Lib.lbt"},
        {"Lib.LBD", {"Lib.LBT", "Lib.lbt"}, "Lib.LBT"},
        {"Lib.lbd", {"Lib.LBT"}, "Lib.LBT"},
        {"Lib.lbd", {"lib.lbt", "Lib.lbd.lbt"}, ""}, // the name's own case is kept
        {"Lib.ID", {"Lib.ISL"}, "Lib.ISL"},          // past its end, the extension's last letter's case
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps files of earlier rows from being found. Names that
        // differ in case alone are separate files only where the file system tells case apart.
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString() + "/";
        for (const char* name : c.present)
            writeFileAtomically(base + name, std::string_view("x"));
        const std::string ext = std::string(c.main).ends_with("ID") ? "isl" : "lbt";
        EXPECT_EQ(companionFile(base + c.main, ext), *c.found ? base + c.found : "") << c.main;
    }
}

TEST(ReaderSteps, DecodesTextByItsByteOrderMark)
{
    // The UTF-16 texts need explicit lengths because they contain zero bytes. D83D and DE00 form a
    // pair and become one four-byte character, while D800 without a partner becomes the
    // replacement character. The "A" there is a literal of its own, since it would otherwise be
    // read as part of the hex escape.
    const struct {
        const char* name;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"windows-1252", "\xB5m \xE4", "µm ä"},
        {"utf-8 mark", "\xEF\xBB\xBF\xC2\xB5m", "µm"},
        {"utf-16 little-endian with a pair", std::string("\xFF\xFE\xE4\x00\x3D\xD8\x00\xDE", 8), "ä\xF0\x9F\x98\x80"},
        {"utf-16 big-endian", std::string("\xFE\xFF\x00\xB5\x00m", 6), "µm"},
        {"utf-16 lone surrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), "\xEF\xBF\xBD" "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeTextBytes(c.bytes), c.utf8) << c.name;

    const FileLines lines(std::string_view("a\r\nb\rc\n"));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines.lineOrEmpty(3), "");
    EXPECT_EQ(lines.find("b", 0), 1);
    EXPECT_EQ(lines.find("b", 2), -1);
    EXPECT_THROW((void)lines[3], ListIndexError);
    EXPECT_THROW((void)lines[-1], ListIndexError);
}

// Large plain ASCII text is used where it lies; one other byte anywhere (also in a later part
// of a text looked at in parts) has the whole text decoded.
TEST(Utf8TextOf, LargeTextIsDecodedOnlyWhenSomeByteIsNotAscii)
{
    // Nine megabytes and five bytes, so that parts of a round size leave a short remainder at the
    // end.
    const std::size_t size = (std::size_t{9} << 20) + 5;
    std::string bytes(size, 0);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 97 == 96 ? '\n' : '0' + i % 10);
    std::string store;
    const std::string_view plain = utf8TextOf(bytes, store);
    // The same address proves that nothing was copied. The view then depends on the input text,
    // which must outlive it.
    EXPECT_EQ(plain.data(), bytes.data());
    EXPECT_TRUE(store.empty());
    // One foreign byte is placed at the very start, at a megabyte boundary, just past another and
    // at the very end, where a search in parts could miss it.
    for (const std::size_t at : {std::size_t{0}, std::size_t{3} << 20, (std::size_t{7} << 20) + 1, size - 1}) {
        SCOPED_TRACE(at);
        std::string other = bytes;
        other[at] = static_cast<char>(0xB5); // µ in Windows-1252
        std::string decoded;
        const std::string_view text = utf8TextOf(other, decoded);
        // A decoded text has to lie outside the input, and the next check compares it with a
        // decoding of the whole, so no part may have been left as it was.
        EXPECT_NE(text.data(), other.data());
        EXPECT_EQ(text, decodeTextBytes(other));
    }
}
