// Cary UV-VIS-NIR and Cary 630 files built field by field from their layouts.

#include "formats/CaryBinaryReaders.h"

#include "core/Options.h"
#include "formats/BinaryReaderChecks.h"
#include "support/BinaryImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ardeno;
using test::BinaryImage;

namespace {

struct CaryCurve {
    std::string name;
    std::vector<std::pair<float, float>> pairs;
    std::vector<std::string> modes; // the texts behind the pairs, before the current wavelength
};

std::size_t putText32(BinaryImage& f, std::size_t p, std::string_view text)
{
    f.i32(p, static_cast<std::int32_t>(text.size())).text(p + 4, text);
    return p + 4 + text.size();
}

// The header, then per curve a gap, the block marker (in mixed case), the count, the name,
// the pairs and the mode texts ending with the current wavelength, and 1000 bytes; then the
// graph section when asked for.
BinaryImage cary(const std::vector<CaryCurve>& curves, bool graphSection = true, std::size_t tail = 1000)
{
    BinaryImage f;
    f.counted(0, "Varian UV-VIS-NIR");
    std::size_t p = 40;
    for (const CaryCurve& c : curves) {
        const std::size_t b = p + 7;
        f.text(b, "TContinuumStore");
        f.i32(b + 43, static_cast<std::int32_t>(c.pairs.size()));
        f.text(b + 791, c.name);
        std::size_t q = b + 1047;
        for (const auto& [x, y] : c.pairs) {
            f.f32(q, x).f32(q + 4, y);
            q += 8;
        }
        for (const std::string& m : c.modes)
            q = putText32(f, q, m);
        q = putText32(f, q, "<Current Wavelength> , 200.00");
        p = q + tail;
    }
    if (graphSection)
        f.text(p, "TGraphStore");
    return f.size(p + 40);
}

std::vector<std::pair<float, float>> pairs(float x0, float step, std::vector<float> y)
{
    std::vector<std::pair<float, float>> out;
    for (std::size_t i = 0; i < y.size(); ++i)
        out.emplace_back(x0 + step * static_cast<float>(i), y[i]);
    return out;
}

const std::vector<CaryCurve> ThreeCurves = {
    {"Baseline 100%T", pairs(800, -100, {50, 80, 100, 90, 20}),
     {"Operator Name  : ", "X Mode                            Nanometers", "Y Mode                            %T"}},
    {"ab", pairs(400, 100, {0.5, 0.6, 0.7, 0.8}), {"Y Mode  Abs"}},
    {"white", pairs(400, 100, {10, 20, 40, 80}), {"Y mode Changed: Old:Abs, New:%R", "X MODE WAVENUMBERS"}},
};

TEST(CaryBinary, CurvesInFileOrderWithTheirModes)
{
    const test::Decoded o = test::decodeWith(decodeCaryBinaryFile, cary(ThreeCurves), "/d/run.dsw");
    ASSERT_FALSE(o.threw) << o.error;
    ASSERT_EQ(o.records.size(), 3u);
    const Spek_Type& a = *o.records[0];
    EXPECT_EQ(a.Typ, 62);
    EXPECT_EQ(a.Text4, "Varian Cary binary file");
    EXPECT_EQ(a.Methode, 0);
    EXPECT_EQ(a.Text1, "Baseline 100%T");
    EXPECT_EQ(a.xachse, 1);
    EXPECT_EQ(a.yachse, 12);
    // Falling x is put upward; %T is stored as -log10(T/100).
    EXPECT_EQ(a.StartX, 400.0);
    EXPECT_EQ(a.dX, 100.0);
    const double t[] = {20, 90, 100, 80, 50};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(a.OrdinatenWerte[i], -std::log10(t[i] / 100)) << i;
    // A short name gives the file name; absorbance stays as read.
    EXPECT_EQ(o.records[1]->Text1, "run");
    EXPECT_EQ(o.records[1]->yachse, 2);
    EXPECT_EQ(o.records[1]->OrdinatenWerte, (std::vector<double>{0.5, double(0.6f), double(0.7f), double(0.8f)}));
    // The later keyword of a line wins; the x mode changes the code but not the direction.
    const Spek_Type& c = *o.records[2];
    EXPECT_EQ(c.yachse, 13);
    EXPECT_EQ(c.xachse, 2);
    EXPECT_EQ(c.StartX, 400.0);
    EXPECT_DOUBLE_EQ(c.OrdinatenWerte[3], -std::log10(0.8));
}

TEST(CaryBinary, TheDefaultXAxisDecidesTheDirection)
{
    const int saved = options().UnknownXAxesType;
    options().UnknownXAxesType = 2;
    const test::Decoded o = test::decodeWith(decodeCaryBinaryFile, cary({ThreeCurves[0]}), "run.bsw");
    options().UnknownXAxesType = saved;
    ASSERT_EQ(o.records.size(), 1u);
    const Spek_Type& a = *o.records[0];
    EXPECT_EQ(a.xachse, 1) << "named by the mode text";
    EXPECT_EQ(a.StartX, 800.0) << "turned while the code was still wavenumber";
    EXPECT_EQ(a.dX, -100.0);
    EXPECT_DOUBLE_EQ(a.OrdinatenWerte[0], -std::log10(0.5));
}

TEST(CaryBinary, TheEndOfTheFileEndsTheCurvesAsTheGraphSectionDoes)
{
    // Without the graph section, 1000 bytes or more behind the last curve.
    for (const std::size_t tail : {std::size_t{1000}, std::size_t{5000}}) {
        const test::Decoded o = test::decodeWith(decodeCaryBinaryFile, cary(ThreeCurves, false, tail), "run.dsw");
        EXPECT_FALSE(o.threw) << tail << o.error;
        EXPECT_EQ(o.records.size(), 3u) << tail;
    }
    // Less than 1000 bytes behind a curve: a marker there is not looked at.
    BinaryImage shortTail = cary({ThreeCurves[1]}, false, 10);
    shortTail.text(shortTail.bytes.size() - 30, "TCONTINUUMSTORE");
    const test::Decoded o = test::decodeWith(decodeCaryBinaryFile, shortTail, "run.dsw");
    EXPECT_FALSE(o.threw) << o.error;
    EXPECT_EQ(o.records.size(), 1u);
}

TEST(CaryBinary, DamagedFilesEndCleanly)
{
    const test::Decoded other =
        test::decodeWith(decodeCaryBinaryFile, BinaryImage().counted(0, "Varian UV-VIS").size(2000), "/d/x.dsw");
    EXPECT_EQ(other.shown, std::vector<std::string>{"/d/x.dsw\n\nis no recognized Varian Cary binary file!!"});

    const BinaryImage file = cary(ThreeCurves);
    const std::size_t countAt = 47 + 43;
    for (const std::int64_t n : {std::int64_t{-1}, std::int64_t{0x7FFFFFFF}, std::int64_t{0x20000000}}) {
        const test::Decoded o = test::decodeWith(decodeCaryBinaryFile, test::patched(file.bytes, countAt, 4, n), "x.dsw");
        EXPECT_TRUE(o.threw) << n;
        EXPECT_TRUE(o.records.empty());
    }
    // A curve of no pairs has no axis: it is left out and the next curve is read.
    const test::Decoded empty = test::decodeWith(decodeCaryBinaryFile, cary({{"none", {}, {}}, ThreeCurves[1]}), "x.dsw");
    ASSERT_EQ(empty.records.size(), 1u) << empty.error;
    EXPECT_EQ(empty.records[0]->OrdinatenWerte.size(), 4u);
    // A mode text whose count passes the end of the file.
    const std::size_t modeAt = 47 + 1047 + 5 * 8;
    EXPECT_TRUE(test::decodeWith(decodeCaryBinaryFile, test::patched(file.bytes, modeAt, 4, 0x7FFFFFFF), "x.dsw").threw);
    test::expectCutCopiesEndCleanly(decodeCaryBinaryFile, cary({ThreeCurves[1]}, true, 20).bytes, "x.dsw");
}

// ---------------------------------------------------------------------------------------------
// Cary 630

struct A2r {
    std::vector<double> values;
    double x1 = 650, x2 = 4000;
    std::int32_t yCode = 0;
    bool longFile = false;     // long enough for the values to lie behind a second block
    bool countBehindWord = false; // a zero count, the real one behind the word 0x0101
    std::string user = "lab", sample = "Olive oil";
};

BinaryImage a2r(const A2r& a)
{
    BinaryImage f;
    f.u8(12, 0).u8(13, 1).u8(14, 0).u8(15, 1);
    std::size_t p = 16;
    f.u16(p, static_cast<std::uint16_t>(a.user.size())).text(p + 2, a.user);
    p += 2 + a.user.size();
    f.u16(p, static_cast<std::uint16_t>(a.sample.size())).text(p + 2, a.sample);
    p += 2 + a.sample.size();
    f.u16(p, 4).text(p + 2, "note"); // a further text, not used
    p += 2 + 4 - 2;
    const std::size_t marker = p + 300 + 33;
    f.raw(marker, "\x00\x00\x01\x01", 4);
    std::size_t m = marker + 4;
    const auto n = static_cast<std::int32_t>(a.values.size());
    if (a.countBehindWord) {
        f.i32(m, 0).u16(m + 4, 7).u16(m + 6, 0x0101);
        m += 8;
    }
    f.i32(m, n);
    const std::size_t ref = m + 20;
    const std::size_t valuesAt = a.longFile ? ref + 8 * a.values.size() + 102 : m + 4 + 12;
    for (std::size_t i = 0; i < a.values.size(); ++i)
        f.f64(valuesAt + 8 * i, a.values[i]);
    std::size_t q = valuesAt + 8 * a.values.size() + 8;
    f.f64(q, a.x1).f64(q + 8, a.x2).i32(q + 16 + 16, 1).i32(q + 16 + 20, a.yCode);
    q += 16 + 24;
    const std::size_t end = a.longFile ? std::max(q, ref + 16 * a.values.size() + 103) : q;
    return f.size(end);
}

TEST(CaryA2r, ValuesBehindTheMarkerRunDownwardAsStoredTransmittance)
{
    for (const bool longFile : {false, true}) {
        A2r a;
        a.values = {0.5, 0.25, 0.2, 0.1};
        a.longFile = longFile;
        const test::Decoded o = test::decodeWith(decodeCaryA2rFile, a2r(a), "/d/oil.a2r");
        ASSERT_EQ(o.records.size(), 1u) << longFile << o.error;
        const Spek_Type& s = *o.records[0];
        EXPECT_EQ(s.Typ, 79);
        EXPECT_EQ(s.Text4, "varian630_microlab");
        EXPECT_EQ(s.Text1, "Olive oil");
        EXPECT_EQ(s.Text2, "user = \"lab\"");
        EXPECT_EQ(s.xachse, 2);
        EXPECT_EQ(s.yachse, 1);
        EXPECT_EQ(s.Methode, 2);
        EXPECT_EQ(s.StartX, 4000.0);
        EXPECT_DOUBLE_EQ(s.dX, -(4000.0 - 650.0) / 3);
        const double t[] = {0.1, 0.2, 0.25, 0.5};
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(s.OrdinatenWerte[i], -std::log10(t[i])) << longFile << i;
    }
}

TEST(CaryA2r, YUnitCodesCountBehindTheWordAndTheLegendOption)
{
    struct Case {
        std::int32_t code;
        int yachse;
        double stored; // of the value 50
    };
    for (const Case c : {Case{2, 2, 50.0}, Case{128, 12, -std::log10(0.5)}, Case{129, 13, -std::log10(0.5)},
                         Case{7, 1, -std::log10(50.0)}}) {
        A2r a;
        a.values = {50, 50, 50, 50, 50};
        a.yCode = c.code;
        a.countBehindWord = true;
        const test::Decoded o = test::decodeWith(decodeCaryA2rFile, a2r(a), "oil.a2r");
        ASSERT_EQ(o.records.size(), 1u) << c.code << o.error;
        EXPECT_EQ(o.records[0]->yachse, c.yachse);
        EXPECT_DOUBLE_EQ(o.records[0]->OrdinatenWerte[0], c.stored);
    }
    options().File_FilenameAsLegendtext = true;
    A2r a;
    a.values = {0.5, 0.5, 0.5, 0.5};
    const test::Decoded o = test::decodeWith(decodeCaryA2rFile, a2r(a), "/d/oil.a2r");
    options().File_FilenameAsLegendtext = false;
    ASSERT_EQ(o.records.size(), 1u);
    EXPECT_EQ(o.records[0]->Text1, "oil");
    EXPECT_EQ(o.records[0]->Text2, "sample name: Olive oil");
}

TEST(CaryA2r, FewValuesNothingAndDamageAReadError)
{
    A2r a;
    a.values = {0.5, 0.4, 0.3};
    const test::Decoded few = test::decodeWith(decodeCaryA2rFile, a2r(a), "oil.a2r");
    EXPECT_FALSE(few.threw);
    EXPECT_TRUE(few.records.empty());
    EXPECT_TRUE(few.shown.empty());

    a.values = {0.5, 0.4, 0.3, 0.2};
    const BinaryImage file = a2r(a);
    const std::size_t countAt = 16 + 5 + 11 + 4 + 300 + 33 + 4;
    // A count far beyond the file: L + 16 n + 102 must not wrap into a small number.
    for (const std::int64_t n : {std::int64_t{0x7FFFFFFF}, std::int64_t{0x0FFFFFFF}})
        EXPECT_TRUE(test::decodeWith(decodeCaryA2rFile, test::patched(file.bytes, countAt, 4, n), "x.a2r").threw) << n;
    // No marker at all.
    EXPECT_TRUE(test::decodeWith(decodeCaryA2rFile, BinaryImage().u16(12, 300).size(800), "x.a2r").threw);
    test::expectCutCopiesEndCleanly(decodeCaryA2rFile, file.bytes, "x.a2r");
}

} // namespace
