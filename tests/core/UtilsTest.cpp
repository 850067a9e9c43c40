/*
 * Pins down results and failure types of small helpers: guarded arithmetic, byte order, number
 * texts, file names, line splitting, counted strings, file access and dates. Reading tests lay out
 * the bytes by hand or with a ByteWriter, then run a ByteReader over them, so they fix the stored
 * layout as well as the returned text. Where a result depends on the separators or the date
 * format, the test sets these itself before calling the helper.
 */
#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Utils.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace ardeno;
using ardeno::test::ScopedSeparators;

TEST(Arithmetic, GuardsDivisionAndPowers)
{
    EXPECT_EQ(SafeDiv(1, 0), 0);
    EXPECT_EQ(SafeDiv(1, 4), 0.25);
    EXPECT_EQ(IntPower(2, -2), 0.25);
    // Zero to a negative power gives 0 instead of infinity, just as SafeDiv gives 0 for a zero
    // divisor. The logarithms differ: they throw for arguments of zero or below.
    EXPECT_EQ(IntPower(0, -1), 0);
    EXPECT_EQ(IntPower(3, 0), 1);
    EXPECT_DOUBLE_EQ(Log10(1000), 3);
    EXPECT_DOUBLE_EQ(Log2(8), 3);
    EXPECT_THROW(Log10(0), MathError);
    EXPECT_THROW(Log2(-1), MathError);
}

TEST(Bytes, SwapsAndReverses)
{
    EXPECT_EQ(SwapEndian32(0x01020304), 0x04030201);
    const std::uint8_t be1[4] = {0x3F, 0x80, 0, 0};
    // 3F 80 00 00 is 1.0f with the most significant byte first, so the bytes must be turned round
    // on a little-endian machine.
    EXPECT_EQ(ReverseSingleBytes(be1), 1.0f);
    const std::uint8_t be2[8] = {0x40, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReverseDoubleBytes(be2), 2.0);
    double a = 2, b = 1;
    // Both arguments are changed in place so that the smaller value comes first: 2, 1 becomes 1,
    // 2.
    OrderPairDouble(a, b);
    EXPECT_EQ(a, 1);
    int i = 5, j = 3;
    OrderPairInt(i, j);
    EXPECT_EQ(i, 3);
}

TEST(Median, SortsTheCallersArray)
{
    std::vector<double> odd = {3, 1, 2};
    // The median sorts the vector it is given, so a caller that needs the old order must pass a
    // copy.
    EXPECT_EQ(MedianOfDoubles(odd), 2);
    EXPECT_EQ(odd, (std::vector<double>{1, 2, 3}));
    std::vector<double> even = {4, 1, 3, 2};
    // An even count averages the two middle values: 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
    EXPECT_EQ(MedianOfDoubles(even), 2.5);
    std::vector<double> none;
    EXPECT_THROW(MedianOfDoubles(none), ListIndexError);
}

TEST(HexToColor, ReadsRedGreenBlue)
{
    // The text is in red, green, blue order, but red lands in the lowest byte: 255 + 128 * 256 + 0
    // * 65536 = 33023.
    EXPECT_EQ(HexToColor("FF8000"), 33023u);
    EXPECT_EQ(HexToColor("0000ff"), 0xFF0000u);
    EXPECT_THROW(HexToColor("GG0000"), ConvertError);
    EXPECT_THROW(HexToColor("FFF"), ConvertError);
}

TEST(NumberTexts, NormalizeAndCheck)
{
    std::string s = "  .5";
    // Leading blanks go and a zero is put before a separator that starts the number. Point and
    // comma are both accepted and kept as they are; a lone point has no digits and stays
    // unchanged.
    NormalizeNumberStart(s);
    EXPECT_EQ(s, "0.5");
    s = ",5";
    NormalizeNumberStart(s);
    EXPECT_EQ(s, "0,5");
    s = ".";
    NormalizeNumberStart(s);
    EXPECT_EQ(s, ".");

    EXPECT_TRUE(IsIntegerText("-12"));
    EXPECT_TRUE(IsIntegerText(" 7 "));
    EXPECT_FALSE(IsIntegerText("1-2"));
    EXPECT_FALSE(IsIntegerText(""));
    EXPECT_FALSE(IsIntegerText("1.0"));
    EXPECT_EQ(DigitsOnly("a1b2-3"), "123");
}

TEST(NumberTexts, FloatCheckAndLocalisationFollowTheSeparator)
{
    {
        ScopedSeparators sep('.');
        EXPECT_TRUE(IsFloatText("1.5e-3"));
        EXPECT_FALSE(IsFloatText("1.5.2"));
        EXPECT_FALSE(IsFloatText("1,5"));
        EXPECT_FALSE(IsFloatText(""));
        std::string s = "1,5";
        LocalizeDecimalSeparator(s);
        EXPECT_EQ(s, "1.5");
    }
    {
        ScopedSeparators sep(',');
        EXPECT_TRUE(IsFloatText("-1,5"));
        EXPECT_FALSE(IsFloatText("-1.5"));
        // Only the first point is turned into the separator, so text with two points still isn't a
        // valid number afterwards. CommaToPoint below treats the first comma in the same way.
        std::string s = "1.234.5";
        LocalizeDecimalSeparator(s);
        EXPECT_EQ(s, "1,234.5");
    }
    std::string c = "1,2,3";
    CommaToPoint(c);
    EXPECT_EQ(c, "1.2,3");
}

TEST(Texts, CountAndFind)
{
    EXPECT_EQ(LastCharPos('x', "abc"), -1);
    // Positions count from 1, so the last "b" of "abcb" is at 4, and -1 means not found.
    EXPECT_EQ(LastCharPos('b', "abcb"), 4);
    // Matches may overlap: "aa" starts at the first, second and third character of "aaaa".
    EXPECT_EQ(CountSubstring("aa", "aaaa"), 3);
    EXPECT_EQ(CountChar(';', "a;b;c"), 2);
    std::string t = "ab  ";
    TrimTrailingBlanks(t);
    EXPECT_EQ(t, "ab");
    EXPECT_EQ(ControlCharsToBlanks("a\tb\x01"), "a b ");
}

TEST(MakeValidFileName, ReplacesForbiddenCharactersAndRefusesDotNames)
{
    EXPECT_EQ(MakeValidFileName("a/b:c?$"), "a_b_c__");
    EXPECT_EQ(MakeValidFileName("µ-Probe ä"), "µ-Probe ä");
    // The length is given because the zero byte would otherwise end the literal after "a".
    EXPECT_EQ(MakeValidFileName(std::string("a\0b", 3)), "a_b");
    EXPECT_EQ(MakeValidFileName(".."), "__");
    EXPECT_EQ(MakeValidFileName("."), "_");
    // Dots are replaced only when the whole name is "." or ".."; here just the slashes change,
    // which leaves a single file name without any directory part.
    EXPECT_EQ(MakeValidFileName("../../etc"), ".._.._etc");
}

TEST(SplitTextLines, HandlesEveryLineEnd)
{
    EXPECT_EQ(SplitTextLines("a\r\nb\rc\n"), (std::vector<std::string>{"a", "b", "c"}));
    // CR LF is one line end, but LF CR is two: LF ends "a" and CR then ends an empty line.
    EXPECT_EQ(SplitTextLines("a\n\rb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitTextLines("last"), (std::vector<std::string>{"last"}));
    EXPECT_TRUE(SplitTextLines("").empty());
    // A byte that isn't valid UTF-8 is taken as code page 1252, where B5 is the micro sign.
    EXPECT_EQ(SplitTextLines("\xB5m"), (std::vector<std::string>{"µm"}));
}

TEST(StreamTexts, ReadAtOffsets)
{
    // Offsets: "ab" at 2, the zero byte at 4, "line" at 7 and the single byte E4 at 17, the last
    // one.
    const std::string data = std::string("xxab\0cd", 7) + "line\r\nrest" + "\xE4";
    ByteReader r(data);
    // Four bytes are requested, but the text ends at the zero byte. A range that runs past the end
    // of the data throws instead of returning a shorter text.
    EXPECT_EQ(ReadCharsAt(r, 2, 4), "ab");
    EXPECT_EQ(ReadZStringAt(r, 2, 10), "ab");
    EXPECT_EQ(ReadLineAt(r, 7, 20), "line");
    EXPECT_EQ(ReadAnsiStringAt(r, data.size() - 1, 1), "ä");
    EXPECT_EQ(ReadAnsiStringAt(r, 4, 3), "");
    EXPECT_THROW(ReadCharsAt(r, 5, 100), ReadError);
}

TEST(CountedStrings, Utf8With16BitCount)
{
    ByteWriter w;
    WriteUtf8String16(w, "Ä");
    // The count is in bytes, not characters, with the low byte first: one "Ä" takes two bytes.
    EXPECT_EQ(w.buffer(), (std::vector<std::uint8_t>{2, 0, 0xC3, 0x84}));
    ByteReader r(w.buffer());
    EXPECT_EQ(ReadUtf8String16(r), "Ä");
}

TEST(CountedStrings, OverlongTextIsCutAtACharacterBoundary)
{
    std::string text = "a";
    for (int i = 0; i < 20000; ++i)
        text += "ä"; // 40001 bytes
    ByteWriter w;
    WriteUtf8String16(w, text);
    // The second string shows that the stored count matches the bytes really written; if it still
    // gave the uncut length, this read would start at the wrong place.
    WriteUtf8String16(w, "next");
    ByteReader r(w.buffer());
    const std::string back = ReadUtf8String16(r);
    EXPECT_EQ(back.size(), 32767u); // "a" + 16383 x "ä"
    EXPECT_TRUE(text.starts_with(back));
    EXPECT_EQ(ReadUtf8String16(r), "next");
}

TEST(CountedStrings, NegativeCountAndShortStreamAreReadErrors)
{
    // Low byte first this is 0x8000, which is -32768 as a signed 16-bit count.
    const std::uint8_t negative[] = {0x00, 0x80};
    ByteReader r1(negative, 2);
    EXPECT_THROW(ReadUtf8String16(r1), ReadError);
    const std::uint8_t shortData[] = {5, 0, 'a'};
    ByteReader r2(shortData, 3);
    EXPECT_THROW(ReadUtf8String16(r2), ReadError);
    const std::uint8_t eight[] = {2, 'o', 'k'};
    ByteReader r3(eight, 3);
    EXPECT_EQ(ReadUtf8String8(r3), "ok");
    // Four FF bytes are -1 as a signed 32-bit count.
    const std::uint8_t n32[] = {0xFF, 0xFF, 0xFF, 0xFF};
    ByteReader r4(n32, 4);
    EXPECT_THROW(ReadUtf8String32(r4), ReadError);
}

TEST(WideStrings, CountReachingTheEndGivesEmptyText)
{
    // The count is in 16-bit units, so 2 means four bytes. Text that ends exactly at the end of
    // the data is refused and the position stays behind the count; one further byte is enough to
    // have it read.
    const std::uint8_t exact[] = {2, 0, 'h', 0, 'i', 0};
    ByteReader r(exact, sizeof exact);
    EXPECT_EQ(ReadWideString16(r), "");
    EXPECT_EQ(r.pos(), 2u);
    const std::uint8_t more[] = {2, 0, 'h', 0, 'i', 0, 0};
    ByteReader r2(more, sizeof more);
    EXPECT_EQ(ReadWideString16(r2), "hi");
}

TEST(Files, LoadLinesAndFileDates)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/t.txt";
    writeFileAtomically(path, std::string("one\r\ntwo"));
    EXPECT_EQ(LoadTextFileLines(path), (std::vector<std::string>{"one", "two"}));
    EXPECT_THROW(LoadTextFileLines(path + ".missing"), FileOpenError);
    EXPECT_GT(GetFileDateTime(path), 40000.0); // after the year 2009
    EXPECT_GT(GetFileDateTime(dir.path().toStdString() + "/*.txt"), 40000.0);
    // 0 means that no file matched, so callers must not take it for a real date.
    EXPECT_EQ(GetFileDateTime(dir.path().toStdString() + "/*.none"), 0.0);
}

TEST(Files, FileDateOfNamesWithWildcardCharacters)
{
    // Real names may hold [, * and ?: the file under the literal name is taken; a name that
    // exists nowhere is still a pattern.
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    for (const char* name : {"a[1].ttt", "b*.ttt", "c?.ttt", "b.ttt"})
        writeFileAtomically(d + "/" + name, std::string("x"));
    // As a pattern, "a[1].ttt" would look for "a1.ttt", which doesn't exist, so its date proves
    // that the literal name is tried first. "[ab].ttt" exists nowhere as a name and finds "b.ttt"
    // as a pattern.
    struct Case {
        const char* name;
        bool dated;
    } const cases[] = {
        {"a[1].ttt", true}, {"b*.ttt", true}, {"c?.ttt", true}, {"b.ttt", true},
        {"a[2].ttt", false}, {"[ab].ttt", true}, {"z*.ttt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileDateTime(d + "/" + c.name) > 40000.0, c.dated) << c.name;
}

TEST(Files, AtomicWriteReplacesOnlyWhenComplete)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.bin";
    writeFileAtomically(path, std::string("old"));
    writeFileAtomically(path, std::string("new"));
    EXPECT_EQ(readWholeFile(path), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_THROW(writeFileAtomically(dir.path().toStdString() + "/missing/f.bin", std::string("x")),
                 FileCreateError);
    // The number goes before the extension, and the count starts at 1 because "f.bin" is taken.
    EXPECT_EQ(nextFreeFileName(path), dir.path().toStdString() + "/f(1).bin");
}

TEST(BinaryDump, StopsAtTheFileEndAndValidatesTheRecordSize)
{
    std::vector<std::uint8_t> bytes(20, 0);
    bytes[0] = 1;
    const std::string table = BinaryFileDump("f.bin", bytes, 0, -1, 4);
    // Header rows plus records at 0, 4, 8 and 12 (16 > 20 - 8 stops the dump).
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4 + 4);
    EXPECT_NE(table.find("Filename: \tf.bin\t\r\n"), std::string::npos);
    // The first record holds the bytes 1, 0, 0, 0. Read low byte first they give 1; read high byte
    // first they give 256 as 16 bits and 16777216 as 32 bits.
    EXPECT_NE(table.find("\r\n0\t1\t1\t256\t1\t1\t16777216\t"), std::string::npos);
    EXPECT_THROW(BinaryFileDump("f", bytes, 0, -1, 0), MathError);
    // A start beyond the 20 bytes is no error: the four header rows remain, without records.
    const std::string beyond = BinaryFileDump("f", bytes, 1000, -1, 4);
    EXPECT_EQ(std::count(beyond.begin(), beyond.end(), '\n'), 4);
}

TEST(DateTimeText, FormatsDateTimeValuesInTheProgramsForm)
{
    // 45000.5 is 2023-03-15 12:00:00; 0 is 1899-12-30; values from Python's datetime.
    struct Case { double value; const char* format; const char* text; };
    // The fraction is the time of day: 0.75 * 24 = 18 hours, and 0.99999 * 86400 = 86399.1
    // seconds, which must show as 23:59:59 and not roll over to the next day.
    const Case cases[] = {
        {45000.5, "dd.MM.yyyy hh:mm:ss", "15.03.2023 12:00:00"},
        {0.0, "dd.MM.yyyy hh:mm:ss", "30.12.1899 00:00:00"},
        {36526.99999, "yyyy-MM-dd hh:mm:ss", "2000-01-01 23:59:59"},
        {45351.75, "MM/dd/yyyy hh:mm", "02/29/2024 18:00"},
    };
    // The format is shared with other tests. The loop uses EXPECT, which carries on after a
    // failure, so the restoring line below is still reached.
    const std::string saved = numberSettings().DateTimeFormat;
    for (const auto& c : cases) {
        numberSettings().DateTimeFormat = c.format;
        EXPECT_EQ(DateTimeToStr(c.value), c.text) << c.value;
    }
    numberSettings().DateTimeFormat = saved;
    EXPECT_GT(NowDateTime(), 45000.0);
}
