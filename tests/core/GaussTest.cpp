/*
 * Tests the evaluation of Gaussian band models and the deconvolution that recovers such a model
 * from a spectrum. GaussSumAt is checked first against known exponentials, because the later tests
 * use it to build their synthetic spectra. FillGaussSpek then has to evaluate a model across a
 * whole record, and GaussDeconvolution has to find the bands again and return both the parameters
 * and the rebuilt curve.
 */
#include "core/Gauss.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ardeno;

namespace {
// Sets Anzahl from the list so that the stored count and the length of Kurve agree. Each band is
// given as amplitude, position, width.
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
    // A band contributes Amp·exp(-u) with u = ((x - Pos)/width)², without a factor 2, so width is
    // the distance at which it falls to 1/e. The cut-off at u = 40 lies about 6.32 widths out:
    // 563.3 is 6.33 widths from 500, u = 40.07, and must give 0.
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
    // The tolerance is relative, with a tiny floor for the zero cases. An uncut tail of about
    // 4e-18 would still exceed 1e-30 and fail.
    for (const auto& c : cases)
        EXPECT_NEAR(GaussSumAt(one, c.x), c.y, 1e-9 * std::abs(c.y) + 1e-30) << c.x;
    // At 510 the first band has u = 1 and the second u = ((510 - 520)/5)² = 4, which gives exp(-1)
    // + 2·exp(-4).
    const GaussSpek two = model({{1, 500, 10}, {2, 520, 5}});
    EXPECT_NEAR(GaussSumAt(two, 510), 0.36787944117144233 + 2 * 0.018315638888734179, 1e-15);
    // At the centre of a band of width 0 the quotient would be 0/0, so such a band has to be left
    // out.
    EXPECT_EQ(GaussSumAt(model({{1, 500, 0}}), 500), 0) << "a band without width adds nothing";
    EXPECT_EQ(GaussSumAt(GaussSpek{}, 500), 0);
}

TEST(FillGaussSpek, FillsEveryPointInDisplayUnitsAndMarksTheRecord)
{
    SpekPtr s = NewSpek();
    s->xachse = xunit::Wavenumber;
    s->StartX = 25000; // 400 nm
    s->dX = -100;
    // Only the count is set; the ordinates are left for FillGaussSpek to create. The record steps
    // in wavenumbers while the band is given in nm, so each x must be converted: point 10 is 25000
    // - 10·100 = 24000, exactly the band centre 1e7/24000 nm.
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

namespace {
// Three separated bands on 400 .. 899.5 nm in steps of 0.5 nm, with a flat noise region.
SpekPtr threeBands(bool withNoise)
{
    SpekPtr s = NewSpek();
    s->Text1 = "mixture";
    s->xachse = xunit::Nanometer;
    s->yachse = yunit::Absorbance;
    s->StartX = 400;
    s->dX = 0.5;
    // Neighbouring centres are at least ten widths apart, so the bands hardly overlap. Beyond 850
    // nm all three are past their cut-off, which leaves the ripple alone in the noise region.
    const GaussSpek truth = model({{1.0, 500, 8}, {0.6, 620, 12}, {0.3, 750, 6}});
    for (int i = 0; i < 1000; ++i) {
        const double x = 400 + 0.5 * i;
        // A deterministic ripple of +-0.001 stands in for noise.
        s->OrdinatenWerte.push_back(GaussSumAt(truth, x) + (withNoise ? 0.001 * std::sin(i * 1.7) : 0.0));
    }
    s->AnzahlWerte = 1000;
    return s;
}
} // namespace

TEST(GaussDeconvolution, RecoversTheBandsItWasBuiltFrom)
{
    for (int mode : {0, 1}) {
        const SpekPtr source = threeBands(mode == 1);
        SpekPtr result;
        GaussSpek found;
        Achsdata nm;
        nm.XTyp = xunit::Nanometer;
        nm.YTyp = yunit::Absorbance;
        // Mode 0: 5 % of max - min; mode 1: 10 standard deviations of the ripple on 850 .. 899 nm.
        GaussDeconvolution(result, *source, false, mode, mode == 0 ? 5 : 10, 850, 899, nm, &found);
        // An ASSERT, because the loop below indexes Kurve for three bands. The bands are expected
        // in order of rising position.
        ASSERT_EQ(found.Anzahl, 3) << "mode " << mode;
        const GaussTyp truth[] = {{1.0, 500, 8}, {0.6, 620, 12}, {0.3, 750, 6}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(found.Kurve[static_cast<std::size_t>(k)].Pos, truth[k].Pos, 0.5) << mode << " band " << k;
            EXPECT_NEAR(found.Kurve[static_cast<std::size_t>(k)].Amp, truth[k].Amp, 0.01) << mode << " band " << k;
            EXPECT_NEAR(found.Kurve[static_cast<std::size_t>(k)].width, truth[k].width, 0.02 * truth[k].width + 0.5)
                << mode << " band " << k;
        }
        EXPECT_EQ(found.Start, 400);
        // The last of 1000 points: 400 + 999·0.5.
        EXPECT_EQ(found.ende, 899.5);
        ASSERT_EQ(result->OrdinatenWerte.size(), 1000u);
        EXPECT_EQ(result->AnzahlWerte, 1000);
        for (std::size_t i = 0; i < 1000; ++i)
            EXPECT_NEAR(result->OrdinatenWerte[i], source->OrdinatenWerte[i], 0.03) << mode << " point " << i;
        EXPECT_EQ(result->Typ, typ::GaussModel);
        EXPECT_EQ(result->Text1, "Gaussian deconvolution of: mixture");
    }
}

TEST(GaussDeconvolution, ASpectrumWithoutPeaksGivesZeros)
{
    SpekPtr flat = NewSpek();
    flat->Text1 = "flat";
    flat->StartX = 400;
    flat->dX = 1;
    flat->Typ = 30;
    // A constant has max - min = 0, so no peak stands out. The result must keep the 200 points but
    // hold 0, not the 0.25 of the source, and the type 30 must not be carried over.
    flat->OrdinatenWerte.assign(200, 0.25);
    flat->AnzahlWerte = 200;
    SpekPtr result;
    Achsdata nm;
    GaussDeconvolution(result, *flat, true, 0, 5, 0, 0, nm);
    ASSERT_EQ(result->OrdinatenWerte.size(), 200u);
    for (double v : result->OrdinatenWerte)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(result->Text1, "flat");
    EXPECT_EQ(result->Typ, typ::GaussModel);
}
