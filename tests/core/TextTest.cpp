/*
 * Checks conversion between UTF-8 and one-byte text, cutting of UTF-8 by characters or bytes, a
 * string of fixed capacity and ASCII uppercasing. Expectations mix escaped bytes with plain
 * literals such as "ä", so the source has to be compiled as UTF-8.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

using namespace ardeno;

TEST(Cp1252, RoundTripsEveryDefinedByte)
{
    std::string all;
    // Byte 0 is left out, and the five skipped values have no character in code page 1252.
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Cp1252, MicroSignIsOneByteAndEuroSignMapsTo0x80)
{
    EXPECT_EQ(utf8ToCp1252("µ"), "\xB5");
    EXPECT_EQ(utf8ToCp1252("€"), "\x80");
    EXPECT_EQ(cp1252ToUtf8("\x80\xB5\xE4"), "€µä");
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    // The literals are split because a hex escape swallows following hex digits: "\xA9b" would be
    // one escape.
    EXPECT_EQ(utf8ToCp1252("a\xCE\xA9" "b\xE2\x88\x9A" "c"), "a?b?c"); // Greek Omega, square root
    EXPECT_EQ(utf8ToCp1252("x\xFFy"), "x?y");                            // malformed byte
    EXPECT_EQ(utf8ToCp1252("\xF0\x9F\x98\x80"), "?");                    // emoji: one character
}

TEST(Utf8, CutsAtCharacterBoundaries)
{
    EXPECT_EQ(utf8Left("äöü", 2), "äö");
    EXPECT_EQ(utf8Length("äöüx"), 4u);
    EXPECT_EQ(utf8CutBytes("aä", 2), "a"); // 'ä' needs bytes 2 and 3
    EXPECT_EQ(utf8CutBytes("aä", 3), "aä");
}

TEST(ShortString, KeepsItsCapacityInCharacters)
{
    ShortString<5> s = "abcdefgh";
    EXPECT_EQ(s, "abcde");
    s = "ääääääää";
    EXPECT_EQ(s.str(), "äääää");
    EXPECT_EQ(s + "!", "äääää!");
}

TEST(AsciiUpper, LeavesNonAsciiLettersAlone)
{
    EXPECT_EQ(asciiUpper("µm wavelength ä"), "µM WAVELENGTH ä");
}
