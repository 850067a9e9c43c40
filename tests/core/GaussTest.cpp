#include "core/Gauss.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ardeno;

namespace {
GaussSpek model(std::initializer_list<GaussTyp> bands)
{
    GaussSpek m;
    m.Kurve = bands;
    m.Anzahl = static_cast<int>(m.Kurve.size());
    return m;
}
} // namespace

TEST(GaussSumAt, EvaluatesBandsAndCutsThemOffFarOut)
{
    const GaussSpek one = model({{1, 500, 10}});
    struct Case { double x, y; };
    const Case cases[] = {
        {500, 1},
        {490, 0.36787944117144233},  // 1/e
        {510, 0.36787944117144233},
        {563.2, 4.5002442536530705e-18}, // u = 39.69: still counted
        {563.3, 0},                       // u >= 40: nothing
        {436.7, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GaussSumAt(one, c.x), c.y, 1e-9 * std::abs(c.y) + 1e-30) << c.x;
    const GaussSpek two = model({{1, 500, 10}, {2, 520, 5}});
    EXPECT_NEAR(GaussSumAt(two, 510), 0.36787944117144233 + 2 * 0.018315638888734179, 1e-15);
    EXPECT_EQ(GaussSumAt(model({{1, 500, 0}}), 500), 0) << "a band without width adds nothing";
    EXPECT_EQ(GaussSumAt(GaussSpek{}, 500), 0);
}

TEST(FillGaussSpek, FillsEveryPointInDisplayUnitsAndMarksTheRecord)
{
    SpekPtr s = NewSpek();
    s->xachse = xunit::Wavenumber;
    s->StartX = 25000; // 400 nm
    s->dX = -100;
    s->AnzahlWerte = 21;
    Achsdata nm;
    nm.XTyp = xunit::Nanometer;
    nm.YTyp = yunit::Absorbance;
    FillGaussSpek(*s, model({{2, 1e7 / 24000, 5}}), nm);
    ASSERT_EQ(s->OrdinatenWerte.size(), 21u);
    EXPECT_EQ(s->Typ, typ::GaussModel);
    EXPECT_NEAR(s->OrdinatenWerte[10], 2, 1e-12);
    // Point 11 lies at 1e7/23900 nm, 1.7434 nm from the centre: 2 exp(-(1.7434/5)^2).
    EXPECT_NEAR(s->OrdinatenWerte[11], 2 * std::exp(-std::pow((1e7 / 23900 - 1e7 / 24000) / 5, 2)), 1e-12);
}
