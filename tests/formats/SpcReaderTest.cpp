// The SPC reader on files built here byte by byte: the GRAMS layouts as Galactic's spc.h
// describes them, the Thermo Noran and the two Shimadzu kinds, and damaged files of each.

#include "formats/SpcIo.h"
#include "formats/SpcReader.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Options.h"
#include "support/ReaderOutcome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Bytes poked at offsets, in either byte order; the buffer grows as needed.
struct Bytes {
    // Gaps left between writes read as zero, because growing the vector fills it with zeros. The
    // builders rely on this for the header fields they never set.
    std::vector<std::uint8_t> b;
    // When set, put() reverses every number it writes. That yields big-endian data only on a
    // little-endian host, which the builders take for granted.
    bool bigEndian = false;

    // Copies n bytes to offset `at`, growing the buffer first if the range runs past its end. With
    // swap set, the source is read from its last byte backwards, so the same routine serves both
    // byte orders. Earlier contents inside the range are overwritten, which bytes() uses to fill
    // in header offsets once they are known.
    void raw(std::size_t at, const void* p, std::size_t n, bool swap)
    {
        if (b.size() < at + n)
            b.resize(at + n);
        const auto* s = static_cast<const std::uint8_t*>(p);
        for (std::size_t k = 0; k < n; ++k)
            b[at + k] = s[swap ? n - 1 - k : k];
    }
    // Callers name T explicitly, because it fixes how many bytes the field takes. A deduced type
    // could widen a field and shift or overwrite whatever follows it.
    template <class T>
    void put(std::size_t at, T v)
    {
        raw(at, &v, sizeof v, bigEndian);
    }
    // Text is never byte-swapped, even in a big-endian file, and no terminating zero is added. A
    // caller that needs one has to write it.
    void text(std::size_t at, std::string_view s) { raw(at, s.data(), s.size(), false); }
    std::size_t size() const { return b.size(); }
    std::string_view view() const { return {reinterpret_cast<const char*>(b.data()), b.size()}; }
};

// The tests fill this by position (y, x, exponent, z), so a new field belongs at the end. The
// exponent reaches the values only when the file's flags contain TMULTI; otherwise the file-wide
// one is used.
struct Sub {
    std::vector<double> y;
    // Must be as long as y in an XYXY file, since only y.size() is written as the point count. It
    // stays empty in the other layouts.
    std::vector<float> x;    // its own x (XYXY)
    std::int8_t exponent = spc::FloatExponent;
    float z = 0, zNext = 0;
};

// A new-format GRAMS file: header (512 bytes), shared x, subfiles, directory, log.
struct GramsFile {
    std::uint8_t flags = 0, version = spc::VersionLsb, technique = 0;
    std::int8_t exponent = spc::FloatExponent;
    double first = 400, last = 403;
    std::uint8_t xType = spc::spcXNMetr, yType = spc::spcYAbsrb, zType = 0;
    std::uint32_t date = 0;
    std::string comment = "sample", labels;
    float zIncrement = 0;
    std::vector<float> x; // shared x (XYY)
    std::vector<Sub> subs;
    std::string log;
    bool directory = false;

    // Lays the file out front to back. Positions that depend on what comes later, such as those of
    // the directory and the log, are written into the header after the fact. Except in XYXY files,
    // subs must not be empty, because the point count comes from the first subfile and at(0)
    // throws.
    std::vector<std::uint8_t> bytes() const
    {
        Bytes f;
        f.bigEndian = version == spc::VersionMsb;
        const bool xyxy = flags & spc::TXYXYS;
        f.put<std::uint8_t>(0, flags);
        f.put<std::uint8_t>(1, version);
        f.put<std::uint8_t>(2, technique);
        f.put<std::int8_t>(3, exponent);
        // XYXY subfiles may differ in length, so the header holds no common count. The zero stays
        // in place unless a directory is added, whose offset then takes this field.
        f.put<std::uint32_t>(4, xyxy ? 0 : static_cast<std::uint32_t>(subs.at(0).y.size()));
        f.put<double>(8, first);
        f.put<double>(16, last);
        f.put<std::uint32_t>(24, static_cast<std::uint32_t>(subs.size()));
        f.put<std::uint8_t>(28, xType);
        f.put<std::uint8_t>(29, yType);
        f.put<std::uint8_t>(30, zType);
        f.put<std::uint32_t>(32, date);
        f.text(88, comment);
        // Labels start 130 bytes after the comment, so a longer comment would lose its end to
        // them. With a log present they must also fit in 30 bytes, because the log's offset is
        // written over bytes 248 to 251 afterwards.
        f.text(218, labels);
        f.put<float>(312, zIncrement);
        // Brings the header to its full length, as everything from here on is appended at
        // f.size().
        f.b.resize(512);
        for (const float v : x)
            f.put<float>(f.size(), v);
        // Collected while writing, because the directory comes after the subfiles and needs the
        // offset of each one.
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < subs.size(); ++i) {
            const Sub& s = subs[i];
            // Kept in a variable because f.size() moves with every put, while the fields of the
            // subheader are relative to its start.
            const std::size_t at = f.size();
            starts.push_back(at);
            f.put<std::uint8_t>(at, 0);
            f.put<std::int8_t>(at + 1, s.exponent);
            f.put<std::uint16_t>(at + 2, static_cast<std::uint16_t>(i));
            f.put<float>(at + 4, s.z);
            f.put<float>(at + 8, s.zNext);
            f.put<std::uint32_t>(at + 16, xyxy ? static_cast<std::uint32_t>(s.y.size()) : 0);
            // Pads the subheader to 32 bytes, so the x array or the values begin at a fixed
            // distance from its start.
            f.b.resize(at + 32);
            for (const float v : s.x)
                f.put<float>(f.size(), v);
            // Encodes the values with the exponent that applies under the flags. In a file without
            // TMULTI a Sub's own exponent is written to its subheader but does not affect its
            // values.
            const std::int8_t e = (flags & spc::TMULTI) ? s.exponent : exponent;
            // Integers are fractions of a power of two: the stored number is v * 2^(bits - e).
            // With e = 8 and 16 bits, 2.5 becomes 2.5 * 256 = 640. A value has to stay below
            // 2^(e-1) in magnitude, or the narrowing cast changes it.
            for (const double v : s.y) {
                if (e == spc::FloatExponent)
                    f.put<float>(f.size(), static_cast<float>(v));
                else if (flags & spc::TSPREC)
                    f.put<std::int16_t>(f.size(), static_cast<std::int16_t>(std::lround(std::ldexp(v, 16 - e))));
                else
                    f.put<std::int32_t>(f.size(), static_cast<std::int32_t>(std::lround(std::ldexp(v, 32 - e))));
            }
        }
        // Each entry takes 12 bytes: the subfile's offset, a zero word and its z. The directory's
        // own offset replaces the point count at offset 4, so this is meant for XYXY files, where
        // that count is zero.
        if (directory) {
            f.put<std::uint32_t>(4, static_cast<std::uint32_t>(f.size()));
            for (std::size_t i = 0; i < subs.size(); ++i) {
                const std::size_t at = f.size();
                f.put<std::uint32_t>(at, static_cast<std::uint32_t>(starts[i]));
                f.put<std::uint32_t>(at + 4, 0);
                f.put<float>(at + 8, subs[i].z);
            }
        }
        // The log block is a 64-byte header followed by the text. Its first word is the size of
        // the whole block including the closing zero, and its third is the distance from the
        // block's start to the text.
        if (!log.empty()) {
            const std::size_t at = f.size();
            f.put<std::uint32_t>(248, static_cast<std::uint32_t>(at));
            f.put<std::uint32_t>(at, static_cast<std::uint32_t>(64 + log.size() + 1));
            f.put<std::uint32_t>(at + 4, 4096);
            f.put<std::uint32_t>(at + 8, 64);
            f.b.resize(at + 64);
            f.text(at + 64, log);
            f.b.push_back(0);
        }
        while (f.size() < 124)
            f.b.push_back(0);
        return f.b;
    }
};

// The old format: a 256-byte header holding the first subfile's header, 32-bit values whose
// two words are stored high word first.
std::vector<std::uint8_t> oldFile(const std::vector<double>& y, std::int16_t exponent, std::uint8_t xType,
                                  float first, float last)
{
    Bytes f;
    f.put<std::uint8_t>(1, spc::VersionOld);
    f.put<std::int16_t>(2, exponent);
    f.put<float>(4, static_cast<float>(y.size()));
    f.put<float>(8, first);
    f.put<float>(12, last);
    f.put<std::uint8_t>(16, xType);
    f.put<std::uint8_t>(17, spc::spcYAbsrb);
    f.put<std::uint16_t>(18, 113); // years from 1900
    f.put<std::uint8_t>(20, 5);
    f.put<std::uint8_t>(21, 24);
    f.text(64, "old");
    f.b.resize(256);
    for (const double v : y) {
        // Going through a signed integer keeps the two's complement pattern of negative values.
        // With exponent 15 the factor is 2^17, so 100 becomes 13107200, or 0x00C80000, and is
        // written as the words 0x00C8 and 0x0000.
        const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(std::ldexp(v, 32 - exponent))));
        f.put<std::uint16_t>(f.size(), static_cast<std::uint16_t>(u >> 16));
        f.put<std::uint16_t>(f.size(), static_cast<std::uint16_t>(u & 0xFFFF));
    }
    return f.b;
}

// Errors from the reader pass through to the test. The name matters even though no such file
// exists: its stem becomes the legend when the data offer no usable one.
SpekList readSpc(const std::vector<std::uint8_t>& bytes, const std::string& name = "/d/sample.spc")
{
    SpekList list;
    LoadSpcBytes(list, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name);
    return list;
}

// The same bytes written to a file and read from there (piece by piece, as files are): the
// records and the error, if any, must be those of the bytes.
void expectTheFileReadsAsItsBytes(const std::vector<std::uint8_t>& bytes)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/sample.spc";
    writeFileAtomically(path, bytes);
    SpekList fromBytes, fromFile;
    // The same starting text on both sides makes two successes compare equal, while an error on
    // one side only shows up with its message.
    std::string bytesError = "none", fileError = "none";
    try {
        LoadSpcBytes(fromBytes, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    } catch (const Error& e) {
        bytesError = e.what();
    }
    try {
        LoadSpcFile(fromFile, path);
    } catch (const Error& e) {
        fileError = e.what();
    }
    EXPECT_EQ(fileError, bytesError);
    // Must stop here on a mismatch, since the loop indexes both lists by the length of one. The
    // return leaves only this helper, not the calling test.
    ASSERT_EQ(fromFile.size(), fromBytes.size());
    for (std::size_t r = 0; r < fromFile.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(fromFile[r]->AnzahlWerte, fromBytes[r]->AnzahlWerte);
        test::expectSameRecord(*fromFile[r], *fromBytes[r]);
    }
}

// One evenly spaced subfile with the default axis from 400 to 403. The step is 1 only for four
// values; tests with another count set `last` to match.
GramsFile single(std::vector<double> y)
{
    GramsFile g;
    g.subs = {Sub{std::move(y), {}}};
    return g;
}

// What one record must hold after reading, so after any resampling or reversal, not in the order
// in which the file stores it.
struct Expect {
    double startX, dX;
    std::vector<double> values;
};

// One file and the records expected from it, one per subfile. The name becomes part of the test's
// name, so it has to be unique within the suite and made of letters and digits.
struct LayoutCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // In these cases 1 goes with an ascending axis and a positive dX, 2 with wavenumbers, which
    // run descending with a negative dX.
    int xachse;
    std::vector<Expect> records;
};

class SpcLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Checks the records read from memory, then the same bytes through a file. The size checks are
// ASSERTs because the loops index by them. The value tolerance grows with the value: near 0 it is
// about 1e-5, near 999 about 0.01, to allow for float and integer storage.
TEST_P(SpcLayouts, ReadAsPublished)
{
    const LayoutCase& c = GetParam();
    const SpekList list = readSpc(c.bytes);
    ASSERT_EQ(list.size(), c.records.size());
    for (std::size_t r = 0; r < list.size(); ++r) {
        const Spek_Type& s = *list[r];
        const Expect& e = c.records[r];
        EXPECT_EQ(s.Typ, GramsSpcFormatCode);
        EXPECT_EQ(s.Text4, GramsSpcTag);
        EXPECT_EQ(s.xachse, c.xachse);
        EXPECT_NEAR(s.StartX, e.startX, 1e-4) << r;
        EXPECT_NEAR(s.dX, e.dX, 1e-4) << r;
        EXPECT_EQ(s.AnzahlWerte, static_cast<int>(e.values.size()));
        ASSERT_EQ(s.OrdinatenWerte.size(), e.values.size()) << r;
        for (std::size_t k = 0; k < e.values.size(); ++k)
            EXPECT_NEAR(s.OrdinatenWerte[k], e.values[k], 1e-5 * (1 + std::abs(e.values[k]))) << r << "/" << k;
    }
    expectTheFileReadsAsItsBytes(c.bytes);
}

// Choosing VersionMsb makes bytes() write every number big-endian. Exponent 10 gives a factor of
// 2^22, so 1.5 is stored as 6291456 and all four values are exact.
LayoutCase evenInt32Msb()
{
    GramsFile g = single({1.5, -2.25, 3, 0.125});
    g.version = spc::VersionMsb;
    g.exponent = 10;
    return {"EvenInt32BigEndian", g.bytes(), 1, {{400, 1, {1.5, -2.25, 3, 0.125}}}};
}

// With exponent 8 the factor is 256, so the values are stored exactly as 256, 640, -768 and 128.
LayoutCase evenInt16()
{
    GramsFile g = single({1, 2.5, -3, 0.5});
    g.flags = spc::TSPREC;
    g.exponent = 8;
    return {"EvenInt16", g.bytes(), 1, {{400, 1, {1, 2.5, -3, 0.5}}}};
}

// Four points from 400 to 404 give a step of 4/3. The data lie on the line y = x - 399, so linear
// interpolation gives exact results: at 401.333 between 2 and 4 it yields 2.333, which is 1 + 4/3.
LayoutCase sharedX()
{
    GramsFile g = single({1, 2, 4, 5});
    g.flags = spc::TXVALS;
    g.x = {400, 401, 403, 404};
    return {"SharedXPutOnAnEvenGrid", g.bytes(), 1, {{400, 4.0 / 3, {1, 1 + 4.0 / 3, 1 + 8.0 / 3, 5}}}};
}

// The first subfile is stored ascending and must come out reversed; the second is already
// descending and must keep its order. Its three points over 3000 give a step of -1500. Without the
// directory, the second subfile can be found only by stepping over the first, using that one's own
// point count.
LayoutCase pairsPerSubfile(bool directory)
{
    GramsFile g;
    g.flags = spc::TXVALS | spc::TXYXYS | spc::TMULTI;
    g.xType = spc::spcXWaven;
    g.directory = directory;
    g.subs = {Sub{{1, 2, 3, 4}, {1000, 2000, 3000, 4000}}, Sub{{5, 3, 1}, {4000, 2500, 1000}}};
    return {directory ? "PairsPerSubfileThroughTheirDirectory" : "PairsPerSubfileInSequence", g.bytes(), 2,
            {{4000, -1000, {4, 3, 2, 1}}, {4000, -1500, {5, 3, 1}}}};
}

// The header's exponent stays at the float marker, so the values come out right only if each
// subfile's own exponent is used. The limits are 8 for exponent 4 and 64 for exponent 7, which 4
// and 40 respect.
LayoutCase multiEven()
{
    GramsFile g;
    g.flags = spc::TMULTI;
    g.subs = {Sub{{1, 2, 3, 4}, {}, 4}, Sub{{10, 20, 30, 40}, {}, 7}};
    return {"SubfilesWithExponentsOfTheirOwn", g.bytes(), 1, {{400, 1, {1, 2, 3, 4}}, {400, 1, {10, 20, 30, 40}}}};
}

// The stored step is 3600 / 3 = 1200. Turning the axis swaps the start to 4000, negates the step
// and reverses the values with it.
LayoutCase wavenumbersStoredAscending()
{
    GramsFile g = single({1, 2, 3, 4});
    g.xType = spc::spcXWaven;
    g.first = 400;
    g.last = 4000;
    return {"WavenumbersTurnedDescending", g.bytes(), 2, {{4000, -1200, {4, 3, 2, 1}}}};
}

// The opposite turn: 800 down to 200 is stored with a step of -200 and must come out starting at
// 200 with a step of 200.
LayoutCase nanometresStoredDescending()
{
    GramsFile g = single({1, 2, 3, 4});
    g.first = 800;
    g.last = 200;
    return {"NanometresTurnedAscending", g.bytes(), 1, {{200, 200, {4, 3, 2, 1}}}};
}

// Subfiles larger than the pieces a file is read in, values and x arrays alike.
std::vector<double> ramp(std::size_t n, double scale)
{
    std::vector<double> y(n);
    for (std::size_t k = 0; k < n; ++k)
        y[k] = scale * static_cast<double>(k % 1000);
    return y;
}

// Each subfile holds 800,000 bytes of floats. The different scales tell the two apart, and `last`
// is chosen so that 200,000 points have a step of exactly 1.
LayoutCase largeSubfiles()
{
    GramsFile g;
    g.flags = spc::TMULTI;
    g.first = 400;
    g.last = 400 + 199'999;
    g.subs = {Sub{ramp(200'000, 0.5), {}}, Sub{ramp(200'000, 0.25), {}}};
    return {"SubfilesLargerThanAPiece", g.bytes(), 1, {{400, 1, ramp(200'000, 0.5)}, {400, 1, ramp(200'000, 0.25)}}};
}

// The largest value, 999, times the factor 16 for exponent 12 is 15984, which fits in 16 bits. The
// values take 600,000 bytes.
LayoutCase largeSixteenBit()
{
    GramsFile g = single(ramp(300'000, 1));
    g.flags = spc::TSPREC;
    g.exponent = 12;
    g.last = 400 + 299'999;
    return {"SixteenBitValuesLargerThanAPiece", g.bytes(), 1, {{400, 1, ramp(300'000, 1)}}};
}

// The x values are whole numbers up to 100399, exact as floats and evenly spaced, so putting them
// on an even grid must leave the ramp unchanged.
LayoutCase largeSharedX()
{
    GramsFile g = single(ramp(100'000, 1));
    g.flags = spc::TXVALS;
    for (int k = 0; k < 100'000; ++k)
        g.x.push_back(400.0f + static_cast<float>(k));
    return {"SharedXLargerThanAPiece", g.bytes(), 1, {{400, 1, ramp(100'000, 1)}}};
}

INSTANTIATE_TEST_SUITE_P(
    Grams, SpcLayouts,
    ::testing::Values(LayoutCase{"EvenFloat", single({0.1, 0.2, 0.3, 0.4}).bytes(), 1, {{400, 1, {0.1, 0.2, 0.3, 0.4}}}},
                      largeSubfiles(), largeSixteenBit(), largeSharedX(),
                      evenInt32Msb(), evenInt16(),
                      LayoutCase{"OldFormatWithSwappedWords", oldFile({100, -200.5, 300.25, 7}, 15, 3, 400, 403), 1,
                                 {{400, 1, {100, -200.5, 300.25, 7}}}},
                      sharedX(), pairsPerSubfile(true), pairsPerSubfile(false), multiEven(),
                      wavenumbersStoredAscending(), nanometresStoredDescending()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpcIo, AnswersTheHeaderProperties)
{
    GramsFile g = single({1, 2, 3, 4});
    g.flags = spc::TALABS;
    // The explicit length 25 keeps both embedded zeros, which separate the labels; without it the
    // string would end at the first. The labels end at byte 243, just clear of the log offset at
    // 248.
    g.labels = std::string("Raman Shift(cm-1)\0Counts\0", 25);
    g.xType = spc::spcXArb;
    g.technique = spc::spcTechRmn;
    // Packed from the top as year, month, day (5 bits), hour (5 bits) and minute (6 bits).
    g.date = (2014u << 20) | (7u << 16) | (10u << 11) | (14u << 6) | 2u;
    // Mixes three line endings on purpose. Each must become one CR LF, so the LF CR pair may not
    // count as two line ends.
    g.log = "A=1\rB=2\n\rC=3\r\n";
    const std::vector<std::uint8_t> bytes = g.bytes();
    SpcIo io;
    io.openBytes(bytes, "x.spc");
    EXPECT_EQ(io.FileType(), spc::spcFileTypeEven);
    EXPECT_EQ(io.NumSubfiles(), 1);
    EXPECT_EQ(io.XLabel(), "Raman Shift(cm-1)");
    EXPECT_EQ(io.TechniqueLabel(), "Raman Spectrum");
    EXPECT_EQ(io.LogText(true), "A=1\r\nB=2\r\nC=3\r\n");
    // The whole part counts days from 30 December 1899; the fraction is 842 minutes of 1440.
    EXPECT_DOUBLE_EQ(io.Date(), 41830 + (14 * 60 + 2) / 1440.0); // 10 July 2014, 14:02
    EXPECT_EQ(io.XPoints(), (std::vector<float>{400, 401, 402, 403}));
    // Indexes start at 0, so with a single subfile 1 is already out of range.
    EXPECT_THROW(io.SetSubFileIndex(1), ListIndexError);
    // Zero is the answer both for no date and for one that cannot exist, so callers see no
    // exception.
    EXPECT_EQ(spcDateValue(0), 0);
    EXPECT_EQ(spcDateValue((2014u << 20) | (13u << 16) | (1u << 11)), 0) << "month 13";
}

struct YCase {
    const char* name;
    int yType, technique, xType;
    std::vector<double> values;
    int yachse, methode;
    // The ordinates expected in the record, in the order of `values`. It may be shorter than
    // `values`; only the points listed are checked.
    std::vector<double> stored;
};

class SpcYTypes : public ::testing::TestWithParam<YCase> {};

TEST_P(SpcYTypes, GiveCodesMethodAndStoredForm)
{
    const YCase& c = GetParam();
    GramsFile g = single(c.values);
    g.yType = static_cast<std::uint8_t>(c.yType);
    g.technique = static_cast<std::uint8_t>(c.technique);
    g.xType = static_cast<std::uint8_t>(c.xType);
    const SpekList list = readSpc(g.bytes());
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.yachse, c.yachse);
    EXPECT_EQ(s.Methode, c.methode);
    // Wavenumbers are turned descending, which reverses the values: with four points, the expected
    // value 0 is found at index 3.
    const bool descending = c.xType == spc::spcXWaven;
    for (std::size_t k = 0; k < c.stored.size(); ++k)
        EXPECT_NEAR(s.OrdinatenWerte[descending ? c.values.size() - 1 - k : k], c.stored[k], 1e-6) << k;
}

const double L = std::log10(20.0); // the stored form of the largest epsilon

// Values of 1.3 still count as a transmittance fraction, while a single 1.31 makes the whole
// spectrum percent, so 1.31 is divided by 100. A zero is stored as 10 either way. For the
// extinction coefficient the largest value, 2000, maps to log10(20) and the rest in proportion;
// its zero comes out as 1000 would, the value just before it.
INSTANTIATE_TEST_SUITE_P(
    Codes, SpcYTypes,
    ::testing::Values(
        YCase{"TransmittanceFractionUpToOnePointThree", 128, 0, 3, {0.5, 1.3, 0, 0.1}, 1, 0, {-std::log10(0.5), -std::log10(1.3), 10, 1}},
        YCase{"TransmittanceAboveOnePointThreeIsPercent", 128, 0, 3, {50, 1.31, 0, 10}, 12, 0, {-std::log10(0.5), -std::log10(0.0131), 10, 1}},
        YCase{"ReflectancePercent", 129, 0, 3, {80, 20, 10, 1}, 13, 0, {-std::log10(0.8)}},
        YCase{"ExtinctionCoefficientScaledToLog20", 23, 0, 3, {2000, 1000, 0, 500}, 3, 0, {L, L / 2, 1000 * L / 2000, L / 4}},
        YCase{"KubelkaMunk", 3, 0, 3, {1, 2, 3, 4}, 8, 2, {1, 2}},
        YCase{"LogOneOverR", 10, 0, 3, {1, 2, 3, 4}, 7, 2, {1}},
        YCase{"EmissionIsFluorescence", 131, 0, 3, {1, 2, 3, 4}, 5, 4, {1}},
        YCase{"CountsOverNanometresAreFluorescence", 4, 0, 3, {1, 2, 3, 4}, 9, 4, {1}},
        YCase{"ArbitraryOverWavenumbersIsRaman", 0, 0, 1, {1, 2, 3, 4}, 11, 3, {1}},
        YCase{"AbsorbanceOverWavenumbersIsFtir", 2, 0, 1, {1, 2, 3, 4}, 2, 2, {1}},
        YCase{"OtherUnitsAreIntensity", 12, 0, 3, {1, 2, 3, 4}, 5, 4, {1}},
        YCase{"TechniqueOverridesTheRule", 2, spc::spcTechRmn, 3, {1, 2, 3, 4}, 2, 3, {1}},
        YCase{"CircularDichroism", 2, spc::spcTechCD, 3, {1, 2, 3, 4}, 2, 6, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// cd is log10(20) divided by the subfile's own maximum: 1.30103 / 2000 = 0.00065051 and 1.30103 /
// 1000 = 0.00130103. If the first scale carried over, the second subfile would start at half of
// log10(20).
TEST(SpcExtinction, ScaleRestartsForEverySubfile)
{
    GramsFile g;
    g.flags = spc::TMULTI;
    g.yType = spc::spcYExtCf;
    g.subs = {Sub{{2000, 1000, 500, 100}, {}}, Sub{{1000, 500, 250, 50}, {}}};
    const SpekList list = readSpc(g.bytes());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(list[0]->cd, 0.00065051, 1e-8);
    EXPECT_NEAR(list[1]->cd, 0.00130103, 1e-8);
    EXPECT_NEAR(list[1]->OrdinatenWerte[0], L, 1e-9);
}

TEST(SpcSubfiles, TimesAndLegendsFollowTheZAxis)
{
    GramsFile g;
    g.flags = spc::TMULTI;
    g.zType = spc::spcXSecs;
    g.zIncrement = 0.5;
    // The 99s are there to be ignored: without TORDRD the times are the first subfile's z plus
    // multiples of the increment, 10, 10.5 and 11.
    g.subs = {Sub{{1, 2, 3, 4}, {}, spc::FloatExponent, 10}, Sub{{1, 2, 3, 4}, {}, spc::FloatExponent, 99},
              Sub{{1, 2, 3, 4}, {}, spc::FloatExponent, 99}};
    SpekList list = readSpc(g.bytes());
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(list[static_cast<std::size_t>(i)]->Zeit, 10 + 0.5 * i);
        EXPECT_EQ(list[static_cast<std::size_t>(i)]->Text1, "sample, - subfile " + std::to_string(i + 1));
    }

    g.flags |= spc::TORDRD; // ordered z: each subfile's own
    list = readSpc(g.bytes());
    EXPECT_DOUBLE_EQ(list[2]->Zeit, 99);

    GramsFile minutes = single({1, 2, 3, 4});
    minutes.zType = spc::spcXMinuts;
    // Zeit is in seconds, so 2 minutes must give 120.
    minutes.subs[0].z = 2;
    list = readSpc(minutes.bytes());
    EXPECT_DOUBLE_EQ(list[0]->Zeit, 120);

    GramsFile noTime = single({1, 2, 3, 4});
    noTime.zType = spc::spcXNMetr;
    noTime.subs[0].z = 2;
    // A z axis that is not a time leaves Zeit at -1, even though z itself is set.
    EXPECT_DOUBLE_EQ(readSpc(noTime.bytes())[0]->Zeit, -1);
}

// A tab in the comment becomes a space. An empty comment or the "(Emission Acquisition)" text
// gives way to the file name without folder and extension, and the option does so even for a good
// comment.
TEST(SpcLegend, CommentOrFileName)
{
    struct Case {
        std::string comment;
        bool fileNameOption;
        std::string legend;
    };
    for (const Case& c : {Case{"Powder\tsample", false, "Powder sample"}, Case{"", false, "file"},
                          Case{"spectrum (Emission Acquisition)", false, "file"}, Case{"Powder", true, "file"}}) {
        options().File_FilenameAsLegendtext = c.fileNameOption;
        GramsFile g = single({1, 2, 3, 4});
        g.comment = c.comment;
        EXPECT_EQ(readSpc(g.bytes(), "/d/file.spc")[0]->Text1, c.legend) << c.comment;
    }
    // The options are shared by the whole program, so the setting is put back before other tests
    // check legends taken from comments.
    options().File_FilenameAsLegendtext = false;
}

// The x type is arbitrary here, so the label alone decides. The file is stored ascending from 400
// to 403 in both cases, and only the wavenumber label makes the reader turn it.
TEST(SpcAxisLabels, ArbitraryXWithAWavenumberLabelRunsDescending)
{
    for (const auto& [label, xachse] : {std::pair{std::string("Raman Shift(cm-1)"), 2}, std::pair{std::string("Time"), 1}}) {
        GramsFile g = single({1, 2, 3, 4});
        g.flags = spc::TALABS;
        g.xType = spc::spcXArb;
        g.labels = label;
        const SpekList list = readSpc(g.bytes());
        EXPECT_EQ(list[0]->xachse, xachse) << label;
        EXPECT_EQ(list[0]->dX < 0, xachse == 2) << label;
    }
}

// Exposure_time is in seconds and is converted to milliseconds, so 0.25 gives 250, whereas
// Exposure_Length_ms is taken as it stands. Units after a number do no harm. The Laser line cannot
// be read as a number: it stays in LogText and leaves the wavelength at 550.
TEST(SpcLog, KeysSetExposureWavelengthAndPosition)
{
    GramsFile g = single({1, 2, 3, 4});
    g.log = "Exposure_time=0.25 s\n\rEM_WL=550nm\r\nStage_X_Position=12.5\r\nLaser=not a number\r\n";
    const SpekList list = readSpc(g.bytes());
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.LogText, (std::vector<std::string>{"Exposure_time=0.25 s", "EM_WL=550nm", "Stage_X_Position=12.5",
                                                   "Laser=not a number"}));
    EXPECT_DOUBLE_EQ(s.BelichtungsZeit, 250);
    EXPECT_DOUBLE_EQ(s.Wellenlaenge, 550);
    EXPECT_DOUBLE_EQ(s.xPosition, 12.5);

    g.log = "Exposure_Length_ms=100\r\n";
    EXPECT_DOUBLE_EQ(readSpc(g.bytes())[0]->BelichtungsZeit, 100);
}

// ---- Thermo Noran and Shimadzu ------------------------------------------------------------

std::vector<std::uint8_t> noranFile(const std::string& sample, int counts, bool withFilterMarker = true)
{
    Bytes f;
    f.text(6, "CSpectrum");
    f.put<std::uint8_t>(21, static_cast<std::uint8_t>(sample.size()));
    f.text(22, sample);
    f.put<double>(f.size(), 100);       // live time
    f.text(f.size(), "xx\xFF\xFF\x02");  // noise, then the condition section
    // Completes the four-byte marker FF FF 02 00. The zero is written separately because a plain
    // literal would end at it.
    f.put<std::uint8_t>(f.size(), 0);
    f.put<std::uint16_t>(f.size(), 10);
    f.text(f.size(), "CCondition");
    f.put<std::uint8_t>(f.size(), 5);
    f.text(f.size(), "20 kV");
    f.put<std::uint8_t>(f.size(), 0); // skipped
    if (withFilterMarker)
        f.text(f.size(), std::string("\xFF\xFF\x01\x00", 4));
    f.put<std::uint16_t>(f.size(), 7);
    f.text(f.size(), "CFilter");
    f.put<std::uint8_t>(f.size(), 2);
    f.text(f.size(), "Al");
    f.put<std::uint8_t>(f.size(), 3);
    f.text(f.size(), "abc");
    f.put<double>(f.size(), 0.5); // thickness
    f.b.resize(f.size() + 112);
    for (int k = 0; k < counts; ++k)
        f.put<std::int32_t>(f.size(), 10 * k);
    f.b.resize(std::max<std::size_t>(f.size(), 124) + 2); // a stray tail shorter than a count
    return f.b;
}

// The builder writes no axis, so 0.41 and 0.02 come from the reader itself. An empty sample name
// falls back to the file name, and 1100 stored counts are cut to 1004. Exactly five values also
// shows that the two stray bytes do not become a sixth.
TEST(SpcNoran, ReadsItsSectionsAndCounts)
{
    const SpekList list = readSpc(noranFile("Bronze", 5), "/d/x.spc");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, NoranFormatCode);
    EXPECT_EQ(s.Text4, NoranTag);
    EXPECT_EQ(s.Text1, "Bronze");
    EXPECT_EQ(s.Text2, "Live Time: 100s; Cond.: 20 kV");
    EXPECT_EQ(s.Text3, "Filter: Al; thickness: 0.5g/cm^2");
    EXPECT_EQ(s.xachse, xunit::KiloElectronVolt);
    EXPECT_EQ(s.yachse, yunit::Counts);
    EXPECT_EQ(s.Methode, method::Xrf);
    EXPECT_DOUBLE_EQ(s.StartX, 0.41);
    EXPECT_DOUBLE_EQ(s.dX, 0.02);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{0, 10, 20, 30, 40}));
    EXPECT_EQ(readSpc(noranFile("", 5), "/d/x.spc")[0]->Text1, "x");
    EXPECT_EQ(readSpc(noranFile("Bronze", 1100), "/d/x.spc")[0]->AnzahlWerte, 1004);
    expectTheFileReadsAsItsBytes(noranFile("Bronze", 5));
}

// A Shimadzu binary file: y type, x bounds, date, then (at `at`) the stored count and the
// values, after zeros the scan passes over.
std::vector<std::uint8_t> shimadzuFile(std::uint16_t yType, float a, float b, std::uint16_t stored,
                                       const std::vector<float>& values)
{
    Bytes f;
    f.put<std::uint16_t>(2, yType);
    f.put<float>(10, a);
    f.put<float>(14, b);
    f.text(100, "2020/05/12");
    const std::size_t at = 116 + 4 * 5; // five empty Singles, then the count's Single
    // The count fills the upper half of the Single at offset 136, whose lower half stays zero; the
    // values follow at 140.
    f.put<std::uint16_t>(at + 2, stored);
    for (std::size_t k = 0; k < values.size(); ++k)
        f.put<float>(at + 4 + 4 * k, values[k]);
    return f.b;
}

// The file runs from 800 to 200, so the record must start at 200 with its values reversed: the
// last stored value, 0, comes first as 10 and the first, 0.1, comes last as 1. Raising one value
// from 1.3 to 1.31 switches the file to percent, where 0.1 means 0.001 and is stored as 3.
TEST(SpcShimadzuBinary, BoundsOrderTheAxisAndTransmittanceIsJudged)
{
    const std::vector<float> v = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.3f, 0.0f};
    SpekList list = readSpc(shimadzuFile(1, 800, 200, 12, v));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, ShimadzuSpcFormatCode);
    EXPECT_EQ(s.Text4, ShimadzuSpcTag);
    EXPECT_EQ(s.Datum, "2020/05/12");
    EXPECT_EQ(s.yachse, yunit::Transmittance);
    EXPECT_EQ(s.Methode, method::UvVis);
    EXPECT_DOUBLE_EQ(s.StartX, 200);
    EXPECT_NEAR(s.dX, 600.0 / 11, 1e-9);
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[0], 10) << "a zero transmittance";
    EXPECT_NEAR(s.OrdinatenWerte[11], 1, 1e-6) << "values reversed";

    std::vector<float> percent = v;
    percent[10] = 1.31f;
    list = readSpc(shimadzuFile(1, 200, 800, 12, percent));
    EXPECT_EQ(list[0]->yachse, yunit::TransmittancePercent);
    EXPECT_DOUBLE_EQ(list[0]->StartX, 200);
    EXPECT_NEAR(list[0]->OrdinatenWerte[0], 3, 1e-6) << "0.1 % kept in order";

    // A count beyond the file takes the values that are there.
    list = readSpc(shimadzuFile(2, 200, 800, 40, v));
    EXPECT_EQ(list[0]->AnzahlWerte, 12);
    EXPECT_EQ(list[0]->yachse, yunit::Absorbance);
    expectTheFileReadsAsItsBytes(shimadzuFile(2, 200, 800, 40, v));
}

// A Shimadzu compound file: the settings text from offset 9000, the values 13 bytes into
// "Arial", 100 bytes of tail.
std::vector<std::uint8_t> compoundFile(const std::string& settings, const std::vector<double>& values)
{
    Bytes f;
    f.text(0, "\xD0\xCF\x11\xE0");
    const std::string text = settings + " Arial";
    f.text(9000, text);
    // The offset of the "A" in "Arial" plus 13, which leaves eight zero bytes between the word and
    // the first value. The settings text therefore moves the values with its length.
    const std::size_t base = 9000 + text.size() - 5 + 13;
    for (std::size_t k = 0; k < values.size(); ++k)
        f.put<double>(base + 8 * k, values[k]);
    // The filler consists of plausible values, so the end of the data cannot be told from the
    // numbers; the count has to follow from the settings.
    for (std::size_t k = values.size(); k < 16; ++k)
        f.put<double>(base + 8 * k, 1.0); // what follows the values
    f.b.resize(f.size() + 100);
    return f.b;
}

const std::string CompoundSettings = "Measuring Mode: Reflectance Slit Width: 2.0 Wavelength Range (nm.): 800.00 to "
                                     "400.00 Scan Speed: Fast Sampling Interval: 100.0 Auto";

// The range 800 to 400 at an interval of 100 gives 400 / 100 + 1 = 5 points. Although the range is
// written from high to low, the first stored value, 80, belongs to the low end at 400, so unlike
// in the binary kind nothing is reversed.
TEST(SpcShimadzuCompound, SettingsByKeywordAndValuesBySearch)
{
    const SpekList list = readSpc(compoundFile(CompoundSettings, {80, 60, 40, 20, 10}));
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, ShimadzuSpcFormatCode);
    EXPECT_EQ(s.yachse, yunit::ReflectancePercent);
    EXPECT_DOUBLE_EQ(s.StartX, 400);
    EXPECT_DOUBLE_EQ(s.dX, 100);
    ASSERT_EQ(s.AnzahlWerte, 5);
    EXPECT_NEAR(s.OrdinatenWerte[0], -std::log10(0.8), 1e-12);
    expectTheFileReadsAsItsBytes(compoundFile(CompoundSettings, {80, 60, 40, 20, 10}));
}

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // How many records must be in the list once the error has been thrown: those of subfiles
    // completed before the damaged one.
    std::size_t kept;
};

class SpcDamaged : public ::testing::TestWithParam<BadCase> {};

// The list is filled by reference, so it can be inspected after the exception. The file comparison
// then requires the same error message and the same kept records when reading from disk.
TEST_P(SpcDamaged, ThrowTheProgramsErrorAndKeepEarlierSubfiles)
{
    const BadCase& c = GetParam();
    SpekList list;
    EXPECT_THROW(LoadSpcBytes(list, std::string_view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()),
                              "/d/bad.spc"),
                 Error);
    EXPECT_EQ(list.size(), c.kept);
    expectTheFileReadsAsItsBytes(c.bytes);
}

// Overwrites four bytes in the host's order, including neighbouring fields. Writing 0x4100 at 0,
// for example, sets the flags to 0 and the version to 0x41, and clears technique and exponent. The
// range must lie inside the buffer, as nothing checks it.
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
    return b;
}

std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> b, std::size_t size)
{
    b.resize(size);
    return b;
}

// The second subfile has a single point, from which no step can be derived. The first is good, so
// it must survive the error. With no shared x, its subheader starts at 512 and its point count
// lies at 512 + 16.
GramsFile onePointSecondSubfile()
{
    GramsFile g;
    g.flags = spc::TXVALS | spc::TXYXYS | spc::TMULTI;
    g.subs = {Sub{{1, 2, 3}, {400, 401, 402}}, Sub{{5}, {400}}};
    return g;
}

// The file always contains one subfile; only the count at offset 24 is changed to claim otherwise.
std::vector<std::uint8_t> multi(std::uint32_t subfiles)
{
    GramsFile g = single({1, 2, 3, 4});
    g.flags = spc::TMULTI;
    return patched(g.bytes(), 24, subfiles);
}

// Apart from the one-point second subfile, each case must leave the list empty. That includes the
// log case, where the spectrum itself is intact. In the case with values cut short, 40 floats
// begin at 544, so a length of 600 leaves room for only 14 of them.
INSTANTIATE_TEST_SUITE_P(
    Files, SpcDamaged,
    ::testing::Values(
        BadCase{"ShorterThanAnyFormat", std::vector<std::uint8_t>(100, 0), 0},
        BadCase{"UnknownVersion", patched(single({1, 2, 3, 4}).bytes(), 0, 0x4100), 0},
        BadCase{"HeaderCutShort", truncated(single({1, 2, 3, 4}).bytes(), 300), 0},
        BadCase{"PointCountBeyondTheFile", patched(single({1, 2, 3, 4}).bytes(), 4, 0x7FFFFFFF), 0},
        BadCase{"SubfileCountBeyondTheFile", multi(0xFFFFFFFF), 0},
        BadCase{"NoSubfile", multi(0), 0},
        BadCase{"DirectoryOutsideTheFile", [] {
            GramsFile g = onePointSecondSubfile();
            g.directory = true;
            // Offset 4 holds the directory's position here, because bytes() has already put it in
            // place of the point count.
            return patched(g.bytes(), 4, 0xFFFFFF00);
        }(), 0},
        BadCase{"SubfilePointsBeyondTheFile", patched(onePointSecondSubfile().bytes(), 512 + 16, 0x40000000), 0},
        BadCase{"LogOutsideTheFile", patched(single({1, 2, 3, 4}).bytes(), 248, 0x00FFFFFF), 0},
        BadCase{"ValuesCutShort", truncated(single(std::vector<double>(40, 1.0)).bytes(), 600), 0},
        BadCase{"OnePointSubfileAfterAGoodOne", onePointSecondSubfile().bytes(), 1},
        BadCase{"OnePoint", single({1}).bytes(), 0},
        BadCase{"EqualEnds", [] {
            GramsFile g = single({1, 2, 3, 4});
            // Four points between equal ends would have a step of zero.
            g.last = g.first;
            return g.bytes();
        }(), 0},
        BadCase{"NoranWithoutItsFilterSection", noranFile("s", 5, false), 0},
        BadCase{"ShimadzuWithOneStoredPoint", shimadzuFile(2, 200, 800, 1, std::vector<float>(12, 0.5f)), 0},
        BadCase{"ShimadzuScanRunningOffTheEnd", [] {
            std::vector<std::uint8_t> b = shimadzuFile(2, 200, 800, 3, {0.5f, 0.5f, 0.5f});
            b.resize(b.size() + 2); // ends inside a Single
            return b;
        }(), 0},
        BadCase{"CompoundFileTooShort", truncated(compoundFile(CompoundSettings, {1, 2, 3}), 9050), 0},
        BadCase{"CompoundFileWithoutStep", compoundFile("Wavelength Range (nm.): 800.00 to 400.00 Scan Sampling "
                                                        "Interval: 0 Auto", {1, 2, 3}), 0},
        BadCase{"CompoundFileWithTextForANumber", compoundFile("Wavelength Range (nm.): eight to 400.00 Scan Sampling "
                                                               "Interval: 1 Auto", {1, 2, 3}), 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
