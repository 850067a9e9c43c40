/*
 * Checks reading and writing of numbers in both byte orders against hand-written bytes, then the
 * six-byte real format against known encodings and round trips. A reader keeps a position that
 * moves with each successful read, so the order of calls in a test decides which bytes they see.
 */
#include "core/Bytes.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ardeno;

TEST(ByteReader, ReadsBothByteOrders)
{
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3F};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16le(), 0x0201);
    EXPECT_EQ(r.u16be(), 0x0304);
    // Bytes 4 to 7, lowest first, give 0x3F800000, the IEEE single for 1.0.
    EXPECT_FLOAT_EQ(r.f32le(), 1.0f);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(ByteReader(data, 4).u32be(), 0x01020304u);
    EXPECT_EQ(ByteReader(data, 4).i32le(), 0x04030201);
}

TEST(ByteReader, ReadingPastTheEndThrowsTheStreamError)
{
    const std::uint8_t data[] = {1, 2, 3};
    ByteReader r(data, sizeof data);
    r.u16le();
    try {
        r.u16le();
        FAIL();
    } catch (const ReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    EXPECT_EQ(r.pos(), 2u); // a failed read does not move
    EXPECT_THROW(r.skip(2), ReadError);
    EXPECT_THROW(r.seek(4), ReadError);
    EXPECT_THROW(r.bytes(~0ull), ReadError); // a huge count cannot wrap the check
    // The end itself is a valid position: 3 is accepted where 4 was not.
    EXPECT_NO_THROW(r.seek(3));
}

TEST(ByteWriter, WritesWhatTheReaderReads)
{
    ByteWriter w;
    w.i16le(-2);
    w.u32be(0xDEADBEEF);
    w.f64le(-1.25);
    w.f64be(6.5);
    w.i64le(-5);
    ByteReader r(w.buffer());
    EXPECT_EQ(r.i16le(), -2);
    EXPECT_EQ(r.u32be(), 0xDEADBEEFu);
    EXPECT_EQ(r.f64le(), -1.25);
    EXPECT_EQ(r.f64be(), 6.5);
    EXPECT_EQ(r.i64le(), -5);
}

TEST(Real48, EncodesKnownValuesByteExactly)
{
    // Byte 0 holds the exponent plus 129; byte 5 holds the sign in its top bit and the highest
    // fraction bits below it. For 88 that is 6 + 129 = 0x87 and 0.375 * 128 = 0x30.
    struct Case { double value; std::uint8_t bytes[6]; };
    const Case cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0}},
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {88.0, {0x87, 0, 0, 0, 0, 0x30}},  // 1.375 * 2^6
        {80.0, {0x87, 0, 0, 0, 0, 0x20}},  // 1.25 * 2^6
        {0.5, {0x80, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::uint8_t out[6];
        encodeReal48(c.value, out);
        EXPECT_EQ(0, std::memcmp(out, c.bytes, 6)) << c.value;
        EXPECT_EQ(decodeReal48(c.bytes), c.value);
    }
}

TEST(Real48, RoundTripsWithinItsPrecisionAndRefusesOverflow)
{
    // With 39 fraction bits the relative error stays below 2^-39, so the tolerance scales with the
    // value.
    for (double v : {3.14159265358979, -1e-20, 1.7e38, 123456.789, 1e-38}) {
        std::uint8_t b[6];
        encodeReal48(v, b);
        EXPECT_NEAR(decodeReal48(b), v, std::fabs(v) * 0x1p-39) << v;
    }
    std::uint8_t b[6];
    EXPECT_THROW(encodeReal48(1e39, b), MathError);
    EXPECT_THROW(encodeReal48(NAN, b), MathError);
}
