/*
 * Checks arithmetic on spectra: adding, subtracting, multiplying and dividing two records, and
 * combining one record with a constant on either axis. The tests build small synthetic records
 * with makeSpek, pick the display units with axes, run the operation and compare grid, values and
 * legend with numbers worked out by hand. The two-record operations take the requested range by
 * reference and write back the range they used, so a test that calls them repeatedly sets from and
 * to again. Their legends depend on a shared option, which the tests that read those legends fix
 * under KeepLegendGuard.
 */
#include "core/Arithmetic.h"
#include "core/Axes.h"
#include "core/Options.h"
#include "core/Spectrum.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace ardeno;

namespace {

// A record with n points from start in steps of dx, y = f(x) stored as given.
SpekPtr makeSpek(double start, double dx, int n, const std::function<double(double)>& f, int xachse = xunit::Nanometer,
                 int yachse = yunit::Absorbance, const char* legend = "A")
{
    // n counts points, so the last x is start + (n - 1) * dx: 500, 2 and 151 end at 800. With n 0
    // the loop adds nothing and the record is empty.
    SpekPtr s = NewSpek();
    s->StartX = start;
    s->dX = dx;
    s->xachse = xachse;
    s->yachse = yachse;
    s->Text1 = legend;
    for (int i = 0; i < n; ++i)
        s->OrdinatenWerte.push_back(f(start + i * dx));
    s->AnzahlWerte = n;
    return s;
}

Achsdata axes(int xtyp, int ytyp = yunit::Absorbance)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(xtyp);
    a.YTyp = static_cast<std::uint8_t>(ytyp);
    return a;
}

// Resets the calculator's keep-legend option after a test.
struct KeepLegendGuard {
    // Saves the option when the guard is created, so the guard must be declared before the test
    // changes it. The destructor then restores it even when a failed ASSERT leaves the test early.
    bool saved = options().Process_Calc_KeepLegend;
    ~KeepLegendGuard() { options().Process_Calc_KeepLegend = saved; }
};

TEST(CommonXRange, SnapsToTheCoarserGridAndMovesInwards)
{
    // A on a 1 nm grid 400..700, B on a 2 nm grid 500..800.
    const SpekPtr a = makeSpek(400, 1, 301, [](double) { return 1.0; });
    // A and B share 500..700. The expected upper end is 698, one step of the coarser grid inside
    // that, while a record paired with itself keeps its full range.
    const SpekPtr b = makeSpek(500, 2, 151, [](double) { return 1.0; });
    const SpekPtr wa = makeSpek(1000, 2, 501, [](double) { return 1.0; }, xunit::Wavenumber);
    const SpekPtr wb = makeSpek(1100, 1, 1102, [](double) { return 1.0; }, xunit::Wavenumber);
    // These two descend, from 2000 to 1000 and from 2201 to 1100. They share 1100..2000, and here
    // the upper end gives way, to 1999.
    const SpekPtr wd = makeSpek(2000, -2, 501, [](double) { return 1.0; }, xunit::Wavenumber);
    const SpekPtr we = makeSpek(2201, -1, 1102, [](double) { return 1.0; }, xunit::Wavenumber);
    struct Case {
        const char* name;
        const Spek_Type* first;
        const Spek_Type* second;
        int xtyp;
        double low, high;
    };
    // In wavenumbers the ends change places: 698 nm gives the low end, about 14326.6, and 500 nm
    // the high end, 20000.
    const Case cases[] = {
        {"nm", a.get(), b.get(), xunit::Nanometer, 500, 698},
        {"nm, operands swapped", b.get(), a.get(), xunit::Nanometer, 500, 698},
        {"wavenumber", a.get(), b.get(), xunit::Wavenumber, 1e7 / 698, 1e7 / 500},
        {"with itself", a.get(), a.get(), xunit::Nanometer, 400, 700},
        // Ascending wavenumber records shown in wavenumbers: the snapped lower end moves up
        // into B, not down out of it.
        {"ascending wavenumbers", wa.get(), wb.get(), xunit::Wavenumber, 1102, 2000},
        {"descending wavenumbers", wd.get(), we.get(), xunit::Wavenumber, 1100, 1999},
    };
    for (const Case& c : cases) {
        double low = 0, high = 0;
        CommonXRange(*c.first, *c.second, low, high, axes(c.xtyp));
        EXPECT_NEAR(low, c.low, 1e-9) << c.name;
        EXPECT_NEAR(high, c.high, 1e-9) << c.name;
    }
}

TEST(AddSpektren, EveryPointOfAscendingWavenumberRecordsHasBothOperands)
{
    const SpekPtr a = makeSpek(1000, 2, 501, [](double) { return 1.0; }, xunit::Wavenumber);
    const SpekPtr b = makeSpek(1100, 1, 1102, [](double) { return 1.0; }, xunit::Wavenumber);
    SpekPtr r;
    // Asks for all of A although B only begins at 1100. Absorbance outside a record reads as 0, so
    // a result point below B's start would hold 1 + 0 = 1 instead of 2.
    double from = 1000, to = 2000;
    AddSpektren(r, *a, *b, from, to, axes(xunit::Wavenumber));
    ASSERT_FALSE(r->OrdinatenWerte.empty());
    EXPECT_EQ(r->StartX, 1102);
    for (double v : r->OrdinatenWerte)
        ASSERT_DOUBLE_EQ(v, 2.0);
}

TEST(AddSpektren, AddingASpectrumToItselfDoublesItOnItsOwnGrid)
{
    KeepLegendGuard guard;
    options().Process_Calc_KeepLegend = false;
    const SpekPtr a = makeSpek(400, 1, 11, [](double x) { return x / 100; });
    SpekPtr r;
    // With the same record on both sides no end has to move, so from and to come back as they went
    // in. The values run from 2 * 4.00 = 8 to 2 * 4.10 = 8.2.
    double from = 400, to = 410;
    AddSpektren(r, *a, *a, from, to, axes(xunit::Nanometer));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text1, "A added to: A");
    EXPECT_EQ(r->StartX, 400);
    EXPECT_EQ(r->dX, 1);
    ASSERT_EQ(r->AnzahlWerte, 11);
    ASSERT_EQ(r->OrdinatenWerte.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(r->OrdinatenWerte[static_cast<std::size_t>(i)], 2 * (400 + i) / 100.0, 1e-12);
    EXPECT_EQ(from, 400);
    EXPECT_EQ(to, 410);
}

TEST(TwoSpectrumOperations, CombineOverTheCommonRangeWithTheirLegends)
{
    KeepLegendGuard guard;
    options().Process_Calc_KeepLegend = false;
    // Straight lines, so interpolation on B's coarser grid is exact.
    const SpekPtr a = makeSpek(400, 1, 301, [](double x) { return x / 100; }, xunit::Nanometer, yunit::Absorbance, "A");
    // B has no point at odd x. At 501 it is read between 1.500 and 1.502 as 1.501, and A holds
    // 5.01, so the sum expected there is 6.511.
    const SpekPtr b = makeSpek(500, 2, 151, [](double x) { return 1 + x / 1000; }, xunit::Nanometer,
                               yunit::Absorbance, "B");
    using Op = void (*)(SpekPtr&, const Spek_Type&, const Spek_Type&, double&, double&, Achsdata);
    struct Case {
        const char* name;
        Op op;
        const char* legend;
        double (*value)(double ya, double yb);
    };
    // The legends name B first for add and subtract, and A first for multiply and divide. The
    // arithmetic keeps A on the left throughout: A - B and A / B.
    const Case cases[] = {
        {"add", AddSpektren, "B added to: A", [](double p, double q) { return p + q; }},
        {"subtract", SubtractSpektren, "B subtracted from: A", [](double p, double q) { return p - q; }},
        {"multiply", MultiplySpektren, "A multiplied by: B", [](double p, double q) { return p * q; }},
        {"divide", DivideSpektren, "A divided by: B", [](double p, double q) { return p / q; }},
    };
    for (int xtyp : {xunit::Nanometer, xunit::Wavenumber}) {
        const Achsdata ax = axes(xtyp);
        for (const Case& c : cases) {
            SpekPtr r = NewSpek(); // a record passed in is replaced
            // Requests A's whole range in the display unit. In wavenumbers point 0 is 1e7 / 400 =
            // 25000 and point 300 about 14285.7, so from is above to. The operation has to accept
            // that order, and the check below sorts the ends before comparing them.
            double from = GetXWert(*a, 0, ax), to = GetXWert(*a, 300, ax);
            c.op(r, *a, *b, from, to, ax);
            SCOPED_TRACE(std::string(c.name) + " in display " + std::to_string(xtyp));
            EXPECT_EQ(r->Text1, c.legend);
            // The result stays on A's stored nanometre axis with A's step, even when the display
            // is in wavenumbers.
            EXPECT_EQ(r->StartX, 500);
            EXPECT_EQ(r->dX, 1);
            ASSERT_EQ(r->AnzahlWerte, 199); // 500 .. 698 nm
            ASSERT_EQ(r->OrdinatenWerte.size(), 199u);
            for (int i : {0, 1, 100, 198}) {
                const double x = 500 + i;
                EXPECT_NEAR(r->OrdinatenWerte[static_cast<std::size_t>(i)], c.value(x / 100, 1 + x / 1000), 1e-9) << i;
            }
            const double lo = std::min(from, to), hi = std::max(from, to);
            EXPECT_NEAR(lo, xtyp == xunit::Nanometer ? 500 : 1e7 / 698, 1e-9);
            EXPECT_NEAR(hi, xtyp == xunit::Nanometer ? 698 : 1e7 / 500, 1e-9);
        }
    }
}

TEST(TwoSpectrumOperations, KeepTheLegendWhenTheOptionIsSet)
{
    KeepLegendGuard guard;
    // With the option set the first operand's legend is taken over with nothing added.
    options().Process_Calc_KeepLegend = true;
    const SpekPtr a = makeSpek(400, 1, 5, [](double) { return 1.0; }, xunit::Nanometer, yunit::Absorbance, "first");
    const SpekPtr b = makeSpek(400, 1, 5, [](double) { return 2.0; }, xunit::Nanometer, yunit::Absorbance, "second");
    SpekPtr r;
    double from = 400, to = 404;
    SubtractSpektren(r, *a, *b, from, to, axes(xunit::Nanometer));
    EXPECT_EQ(r->Text1, "first");
}

TEST(DivideSpektren, KeepsTheDividendWhereTheDivisorIsZero)
{
    const SpekPtr a = makeSpek(0, 1, 5, [](double x) { return 10 + x; });
    // B is 0 at x 1 and 3, where the dividends 11 and 13 must come through unchanged. The other
    // points are halved, for example 12 / 2 = 6. Such quotients are exact in binary, so the
    // vectors can be compared with ==.
    const SpekPtr b = makeSpek(0, 1, 5, [](double x) { return x == 1 || x == 3 ? 0.0 : 2.0; });
    SpekPtr r;
    double from = 0, to = 4;
    DivideSpektren(r, *a, *b, from, to, axes(xunit::Nanometer));
    EXPECT_EQ(r->OrdinatenWerte, (std::vector<double>{5, 11, 6, 13, 7}));
}

TEST(TwoSpectrumOperations, ComputeInTheDisplayUnits)
{
    // Transmittance records: stored as -log10(T). Multiplying transmittances adds the
    // stored absorbances; adding absorbances does the same; dividing transmittances
    // subtracts them.
    const SpekPtr a = makeSpek(400, 1, 4, [](double x) { return (x - 399) / 10; }, xunit::Nanometer,
                               yunit::Transmittance);
    // 0.30103 stands for a transmittance of 0.5, and A holds 0.1 to 0.4. Multiplying the
    // transmittances at the first point therefore stores 0.1 + 0.30103 = 0.40103.
    const SpekPtr b = makeSpek(400, 1, 4, [](double) { return 0.30103; }, xunit::Nanometer, yunit::Transmittance);
    struct Case {
        const char* name;
        void (*op)(SpekPtr&, const Spek_Type&, const Spek_Type&, double&, double&, Achsdata);
        int ytyp;
        double (*stored)(double sa, double sb);
    };
    const Case cases[] = {
        {"multiply transmittance", MultiplySpektren, yunit::Transmittance, [](double p, double q) { return p + q; }},
        {"add absorbance", AddSpektren, yunit::Absorbance, [](double p, double q) { return p + q; }},
        {"divide transmittance", DivideSpektren, yunit::Transmittance, [](double p, double q) { return p - q; }},
        {"subtract percent", SubtractSpektren, yunit::TransmittancePercent,
         [](double p, double q) {
             // At the first point this is 0.794 - 0.5 = 0.294, stored as about 0.531. At the last
             // it is 0.398 - 0.5, which is negative and has no logarithm, so 10 is stored.
             const double d = std::pow(10, -p) - std::pow(10, -q); // fractions; percent cancels
             return d <= 0 ? 10.0 : -std::log10(d);
         }},
    };
    for (const Case& c : cases) {
        SpekPtr r;
        double from = 400, to = 403;
        c.op(r, *a, *b, from, to, axes(xunit::Nanometer, c.ytyp));
        ASSERT_EQ(r->OrdinatenWerte.size(), 4u) << c.name;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(r->OrdinatenWerte[i], c.stored(a->OrdinatenWerte[i], b->OrdinatenWerte[i]), 1e-9)
                << c.name << " " << i;
    }
}

TEST(TwoSpectrumOperations, SpectraWithoutCommonRangeGiveAnErrorAndNoResult)
{
    const SpekPtr a = makeSpek(400, 1, 101, [](double) { return 1.0; });
    const SpekPtr b = makeSpek(600, 1, 101, [](double) { return 1.0; });
    const SpekPtr empty = makeSpek(400, 1, 0, [](double) { return 1.0; });
    struct Case {
        const char* name;
        const Spek_Type* a;
        const Spek_Type* b;
        double from, to;
    };
    const Case cases[] = {
        {"disjoint", a.get(), b.get(), 400, 500},
        {"disjoint, swapped", b.get(), a.get(), 600, 700},
        {"empty operand", a.get(), empty.get(), 400, 500},
        {"range outside the overlap", a.get(), a.get(), 300, 350},
    };
    for (const Case& c : cases) {
        SpekPtr r = NewSpek();
        // A failed call must leave its in-out arguments alone: r still points to the record passed
        // in, and from and to keep the requested range.
        Spek_Type* const before = r.get();
        double from = c.from, to = c.to;
        try {
            AddSpektren(r, *c.a, *c.b, from, to, axes(xunit::Nanometer));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "The two spectra have no common x range.") << c.name;
        }
        EXPECT_EQ(r.get(), before) << c.name;
        EXPECT_EQ(from, c.from) << c.name;
        EXPECT_EQ(to, c.to) << c.name;
    }
}

TEST(TwoSpectrumOperations, CutTheParallelListsAndPeaksToTheResult)
{
    // A came from pixels (xtransformtype 0): PixelWerte holds one value per point.
    SpekPtr a = makeSpek(400, 1, 10, [](double x) { return x; });
    a->xtransformtype = xtransform::PixelToWavelength;
    for (int i = 0; i < 10; ++i)
        a->PixelWerte.push_back(1000 + i);
    // The number in a peak is a point index and has to move with the cut. The result begins at A's
    // point 3, so 4 becomes 1. Index 1 would become -2 and index 9 would become 6, beyond the four
    // points, so both peaks are dropped.
    a->Peaks = {{1, "before"}, {4, "inside"}, {9, "after"}};
    const SpekPtr b = makeSpek(403, 1, 4, [](double) { return 0.0; }); // 403 .. 406

    SpekPtr r;
    double from = 400, to = 409;
    AddSpektren(r, *a, *b, from, to, axes(xunit::Nanometer));
    EXPECT_EQ(r->StartX, 403);
    EXPECT_EQ(r->PixelWerte, (std::vector<double>{1003, 1004, 1005, 1006}));
    EXPECT_EQ(r->xtransformtype, xtransform::PixelToWavelength);
    ASSERT_EQ(r->Peaks.size(), 1u);
    EXPECT_EQ(r->Peaks[0], (TPeak{1, "inside"}));

    // A wavelength-to-Raman record keeps its original wavelength grid aligned.
    SpekPtr raman = makeSpek(100, 10, 10, [](double) { return 1.0; }, xunit::RamanShift);
    raman->xtransformtype = xtransform::WavelengthToRaman;
    raman->Wl_StartX = 532;
    raman->Wl_dX = 0.5;
    for (int i = 0; i < 10; ++i)
        raman->WlWerte.push_back(i);
    const SpekPtr rb = makeSpek(130, 10, 4, [](double) { return 1.0; }, xunit::RamanShift);
    // The previous call narrowed from and to to its own result, so they are set to the new
    // record's full range.
    from = 100;
    to = 190;
    MultiplySpektren(r, *raman, *rb, from, to, axes(xunit::RamanShift));
    // The overlap 130..160 begins at point 3 of raman. The wavelength list loses three entries and
    // its start moves by the same three steps, 532 + 3 * 0.5 = 533.5; moving only one of the two
    // would pair values with wrong wavelengths.
    EXPECT_EQ(r->WlWerte, (std::vector<double>{3, 4, 5, 6}));
    EXPECT_EQ(r->Wl_StartX, 533.5);
    EXPECT_EQ(GetXWert(*r, 0, axes(xunit::Nanometer)), 533.5);

    // A list that does not match the values is dropped, and the transform with it.
    a->PixelWerte.resize(5);
    from = 400;
    to = 409;
    AddSpektren(r, *a, *b, from, to, axes(xunit::Nanometer));
    EXPECT_TRUE(r->PixelWerte.empty());
    EXPECT_EQ(r->xtransformtype, xtransform::None);
}

TEST(SpekConstOperation, CombinesTheYAxisInDisplayUnits)
{
    test::ScopedSeparators point('.');
    // The stored 0.30103 shows as 0.5, and the constant acts on that shown number: 0.5 + 0.25 =
    // 0.75, stored as about 0.125. Adding to the stored value would give 0.55103 instead.
    SpekPtr t = makeSpek(400, 1, 3, [](double) { return 0.30103; }, xunit::Nanometer, yunit::Transmittance, "T");
    t->PixelWerte = {1, 2, 3};
    struct Case {
        int op;
        const char* opText;
        double constant;
        const char* legend;
        double display; // of every point, transmittance display (source shows 0.5)
    };
    // The y legend rounds 3.14159265 to 3.1416, whereas the x axis legend writes 1/3 with 15
    // digits.
    const Case cases[] = {
        {constop::Add, "+", 0.25, "T + 0.25", 0.75},
        {constop::Subtract, "-", 0.125, "T - 0.125", 0.375},
        {constop::Multiply, "x", 1.5, "T x 1.5", 0.75},
        {constop::Divide, "÷", 3.14159265, "T ÷ 3.1416", 0.5 / 3.14159265},
    };
    const Achsdata ax = axes(xunit::Nanometer, yunit::Transmittance);
    for (const Case& c : cases) {
        SpekPtr r;
        SpekConstOperation(r, *t, c.opText, ax, "Y", false, c.op, c.constant);
        EXPECT_EQ(r->Text1, c.legend);
        ASSERT_EQ(r->AnzahlWerte, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(GetYWert(*r, i, ax), c.display, 1e-4) << c.legend;
        EXPECT_EQ(r->PixelWerte, t->PixelWerte);
    }

    // Division by 0 gives 0 in display units: transmittance 0 is stored as 10.
    SpekPtr r;
    SpekConstOperation(r, *t, "÷", ax, "Y", true, constop::Divide, 0);
    EXPECT_EQ(r->Text1, "T");
    EXPECT_EQ(r->OrdinatenWerte, (std::vector<double>{10, 10, 10}));
}

TEST(SpekConstOperation, LegendUsesTheDecimalSeparator)
{
    // The legend writes the constant with the decimal separator in force, so this has to be set
    // before the calls.
    test::ScopedSeparators comma(',');
    const SpekPtr s = makeSpek(400, 1, 2, [](double) { return 1.0; });
    SpekPtr r;
    SpekConstOperation(r, *s, "+", axes(xunit::Nanometer), "Y", false, constop::Add, 2.5);
    EXPECT_EQ(r->Text1, "A + 2,5");
    SpekConstOperation(r, *s, "x", axes(xunit::Nanometer), "X", false, constop::Multiply, 0.1);
    EXPECT_EQ(r->Text1, "A  x axis x 0,1");
}

TEST(SpekConstOperation, ShiftsTheRecordsOwnXAxis)
{
    test::ScopedSeparators point('.');
    // Stored in 1/cm, shown in nm: "+ 10" moves it by 10 1/cm, not 10 nm.
    const SpekPtr s = makeSpek(1000, 2, 3, [](double x) { return x; }, xunit::Wavenumber, yunit::Absorbance, "W");
    struct Case {
        int op;
        const char* opText;
        double constant;
        double start, dx;
        const char* legend;
    };
    // Adding and subtracting move only the start. Multiplying and dividing scale start and step
    // together, so with 3 point i goes from 1000 + 2i to 3000 + 6i. A factor or divisor of 0 would
    // leave no usable axis, so the record stays as it is and the legend says so.
    const Case cases[] = {
        {constop::Add, "+", 10, 1010, 2, "W  x axis + 10"},
        {constop::Subtract, "-", 0.5, 999.5, 2, "W  x axis - 0.5"},
        {constop::Multiply, "x", 3, 3000, 6, "W  x axis x 3"},
        {constop::Divide, "÷", 4, 250, 0.5, "W  x axis ÷ 4"},
        {constop::Multiply, "x", 0, 1000, 2, "W  x axis x 0 (stupid operation => unchanged!)"},
        {constop::Divide, "÷", 0, 1000, 2, "W  x axis ÷ 0 (stupid operation => unchanged!)"},
        {constop::Add, "+", 1.0 / 3, 1000 + 1.0 / 3, 2, "W  x axis + 0.333333333333333"},
    };
    for (const Case& c : cases) {
        SpekPtr r;
        SpekConstOperation(r, *s, c.opText, axes(xunit::Nanometer), "X", false, c.op, c.constant);
        EXPECT_EQ(r->Text1, c.legend);
        EXPECT_DOUBLE_EQ(r->StartX, c.start) << c.legend;
        EXPECT_DOUBLE_EQ(r->dX, c.dx) << c.legend;
        EXPECT_EQ(r->OrdinatenWerte, s->OrdinatenWerte) << c.legend;
    }
    SpekPtr r;
    // Keeping the legend drops the operation's text, but the note that nothing was changed is
    // still appended.
    SpekConstOperation(r, *s, "x", axes(xunit::Nanometer), "X", true, constop::Multiply, 0);
    EXPECT_EQ(r->Text1, "W (stupid operation => unchanged!)");
}

TEST(SpekConstOperation, LegendIsCutToItsCapacity)
{
    const SpekPtr s = makeSpek(400, 1, 1, [](double) { return 1.0; });
    // In UTF-8 each ä takes two bytes, so this text has 255 characters but 260 bytes. The capacity
    // counts characters: the result keeps all five ä and loses exactly the added " + 1".
    s->Text1 = std::string(250, 'a') + "äääää";
    SpekPtr r;
    SpekConstOperation(r, *s, "+", axes(xunit::Nanometer), "Y", false, constop::Add, 1);
    EXPECT_EQ(r->Text1.str(), std::string(250, 'a') + "äääää");
}

} // namespace
