/*
 * Tests fitting a sample spectrum as a weighted sum of component spectra, and turning the fitted
 * weights into gas percentages. The fit tests build synthetic records with makeSpek, mix them in
 * known proportions and expect MultiComponentFit to return those proportions. Where both solvers
 * are tried, the SVD and the Gauss-Jordan path must agree within the same tolerances. Failed fits
 * must throw and leave the caller's coefficients untouched.
 */
#include "core/Axes.h"
#include "core/Errors.h"
#include "core/MultiFit.h"
#include "core/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Takes the count from y so that AnzahlWerte matches the stored ordinates. yachse only labels the
// record: y is stored as given, without conversion.
SpekPtr makeSpek(double start, double dx, const std::vector<double>& y, int yachse = yunit::Absorbance)
{
    SpekPtr s = NewSpek();
    s->StartX = start;
    s->dX = dx;
    s->xachse = xunit::Nanometer;
    s->yachse = yachse;
    s->OrdinatenWerte = y;
    s->AnzahlWerte = static_cast<std::int32_t>(y.size());
    return s;
}

// Samples a band of height 1 at n points, the last at start + (n - 1)·dx; width is the distance at
// which it falls to 1/e.
std::vector<double> gauss(double start, double dx, int n, double centre, double width)
{
    std::vector<double> y;
    for (int i = 0; i < n; ++i) {
        const double x = start + i * dx;
        y.push_back(std::exp(-std::pow((x - centre) / width, 2)));
    }
    return y;
}

TEST(MultiComponentFit, RecoversTheProportionsOfAMixture)
{
    SpekList components;
    components.push_back(makeSpek(400, 1, gauss(400, 1, 301, 500, 30)));
    components.push_back(makeSpek(400, 1, gauss(400, 1, 301, 600, 40)));
    // The sample on a finer grid over a wider range: read by interpolation on the
    // components' grid, over the common range only.
    std::vector<double> mix;
    // 801 points in steps of 0.5 cover 350 .. 750, beyond the components' 400 .. 700 on both
    // sides. The same index therefore means different wavelengths in the two records: 400 nm is
    // index 100 here and index 0 there.
    for (int i = 0; i < 801; ++i) {
        const double x = 350 + 0.5 * i;
        mix.push_back(0.3 * std::exp(-std::pow((x - 500) / 30, 2)) + 0.7 * std::exp(-std::pow((x - 600) / 40, 2)));
    }
    const SpekPtr sample = makeSpek(350, 0.5, mix);
    for (bool svd : {true, false}) {
        std::vector<double> c;
        // The fourth argument is the index of the last component, not the number of components: 1
        // stands for two. The empty c must grow to match.
        MultiComponentFit(components, *sample, svd, 1, c);
        ASSERT_EQ(c.size(), 2u);
        EXPECT_NEAR(c[0], 0.3, 1e-4) << svd;
        EXPECT_NEAR(c[1], 0.7, 1e-4) << svd;
    }
}

TEST(MultiComponentFit, MatchesLeastSquaresOnANoisySample)
{
    // numpy.linalg.lstsq of the sample on the three columns, no constant term.
    const std::vector<double> c1 = {1.05399e-01, 3.67879e-01, 7.78801e-01, 1, 7.78801e-01, 3.67879e-01,
                                    1.05399e-01, 1.83160e-02, 1.93000e-03, 1.23000e-04, 5.00000e-06, 0};
    const std::vector<double> c2 = {3.94000e-04, 3.15100e-03, 1.83160e-02, 7.73050e-02, 2.36928e-01, 5.27292e-01,
                                    8.52144e-01, 1, 8.52144e-01, 5.27292e-01, 2.36928e-01, 7.73050e-02};
    const std::vector<double> c3 = {0.1, 0.12, 0.14, 0.16, 0.18, 0.2, 0.22, 0.24, 0.26, 0.28, 0.3, 0.32};
    const std::vector<double> s = {0.114652, 0.234005, 0.444847, 0.632701, 0.774887, 0.993729,
                                   1.32042, 1.491478, 1.324047, 0.925877, 0.550736, 0.344163};
    SpekList components;
    for (const auto* y : {&c1, &c2, &c3})
        components.push_back(makeSpek(400, 1, *y));
    const SpekPtr sample = makeSpek(400, 1, s);
    const double expected[] = {0.4034918257078498, 1.3050974649377791, 0.78829632938817};
    for (bool svd : {true, false}) {
        // Four preset values for three components: the first three are overwritten and the 9
        // beyond them must survive.
        std::vector<double> c = {9, 9, 9, 9};
        MultiComponentFit(components, *sample, svd, 2, c);
        ASSERT_EQ(c.size(), 4u) << "a longer array keeps its length";
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(c[j], expected[j], 1e-10) << svd << " " << j;
        EXPECT_EQ(c[3], 9);
    }
}

TEST(MultiComponentFit, WorksInTheSamplesOwnUnits)
{
    // Transmittance records: the mixture is made in transmittance, so the fit must be too.
    const std::vector<double> ta = {0.9, 0.8, 0.5, 0.3, 0.5, 0.8, 0.9, 0.95};
    const std::vector<double> tb = {0.2, 0.4, 0.6, 0.8, 0.9, 0.6, 0.4, 0.3};
    std::vector<double> sa, sb, ss;
    for (std::size_t i = 0; i < ta.size(); ++i) {
        // The records hold absorbance even though their axis says transmittance, so each value is
        // stored as -log10(T).
        sa.push_back(-std::log10(ta[i]));
        sb.push_back(-std::log10(tb[i]));
        // Mixed before the logarithm. At the first point T = 0.25·0.9 + 0.5·0.2 = 0.325, stored as
        // 0.488. The logarithm of a sum is not the sum of logarithms, so fitting the stored values
        // directly would miss 0.25 and 0.5.
        ss.push_back(-std::log10(0.25 * ta[i] + 0.5 * tb[i]));
    }
    SpekList components;
    components.push_back(makeSpek(400, 2, sa, yunit::Transmittance));
    components.push_back(makeSpek(400, 2, sb, yunit::Transmittance));
    const SpekPtr sample = makeSpek(400, 2, ss, yunit::Transmittance);
    std::vector<double> c;
    MultiComponentFit(components, *sample, true, 1, c);
    EXPECT_NEAR(c[0], 0.25, 1e-12);
    EXPECT_NEAR(c[1], 0.5, 1e-12);
}

TEST(MultiComponentFit, ComponentsOfVeryDifferentScaleAreNotSingular)
{
    SpekList components;
    std::vector<double> big = gauss(400, 1, 101, 430, 10), small = gauss(400, 1, 101, 470, 10);
    // The columns end up a factor of 1e8 apart. Sums of squares then differ by 1e16, about the
    // limit of double precision, so a singularity test measured against the largest element would
    // take the small component for zero.
    for (double& v : big)
        v *= 1e5;
    for (double& v : small)
        v *= 1e-3;
    components.push_back(makeSpek(400, 1, big));
    components.push_back(makeSpek(400, 1, small));
    std::vector<double> mix;
    // The weights undo the scaling: the two bands contribute peaks of 2e-5·1e5 = 2 and 3000·1e-3 =
    // 3, so both matter to the fit.
    for (std::size_t i = 0; i < big.size(); ++i)
        mix.push_back(2e-5 * big[i] + 3000 * small[i]);
    const SpekPtr sample = makeSpek(400, 1, mix);
    for (bool svd : {true, false}) {
        std::vector<double> c;
        MultiComponentFit(components, *sample, svd, 1, c);
        // Each tolerance suits the size of its coefficient; 1e-6 would accept almost any small
        // error in a value of 2e-5.
        EXPECT_NEAR(c[0], 2e-5, 1e-12) << svd;
        EXPECT_NEAR(c[1], 3000, 1e-6) << svd;
    }
}

TEST(MultiComponentFit, SingularSystemsAreReportedNotFitted)
{
    const std::vector<double> g = gauss(400, 1, 50, 420, 8);
    std::vector<double> twice = g;
    for (double& v : twice)
        v *= 2;
    struct Case {
        const char* name;
        std::vector<std::vector<double>> components;
        std::vector<double> sample;
    };
    // In the first two cases one column is a multiple of another or zero, so infinitely many
    // weights fit equally well. Three components over two points leave one unknown free, and NaN
    // must end in the same error, not in NaN coefficients.
    const Case cases[] = {
        {"proportional components", {g, twice}, g},
        {"all-zero component", {g, std::vector<double>(50, 0.0)}, g},
        {"fewer points than components", {{1, 2}, {2, 1}, {1, 1}}, {3, 3}},
        {"NaN in a component", {g, std::vector<double>(50, std::nan(""))}, g},
    };
    for (const Case& c : cases) {
        SpekList components;
        for (const auto& y : c.components)
            components.push_back(makeSpek(400, 1, y));
        const SpekPtr sample = makeSpek(400, 1, c.sample);
        for (bool svd : {true, false}) {
            // The 7s reveal partial writes: after the error, none of them may have changed.
            std::vector<double> coefficients = {7, 7, 7};
            try {
                MultiComponentFit(components, *sample, svd, static_cast<int>(components.size()) - 1, coefficients);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const MathError& e) {
                // The message names the solver in use, so this also shows that the svd flag
                // selects the path.
                EXPECT_EQ(std::string(e.what()), svd ? "Error in SVDFit: matrix is singular"
                                                     : "Error in GaussJordan: matrix is singular")
                    << c.name;
            }
            EXPECT_EQ(coefficients, (std::vector<double>{7, 7, 7})) << c.name;
        }
    }
}

TEST(MultiComponentFit, EmptyListsDisjointRangesAndBadCounts)
{
    const SpekPtr sample = makeSpek(400, 1, gauss(400, 1, 20, 410, 3));
    std::vector<double> c = {5};
    // With no components the call must return quietly and leave c alone, although index 0 names no
    // entry.
    MultiComponentFit(SpekList{}, *sample, true, 0, c);
    EXPECT_EQ(c, std::vector<double>{5});

    SpekList far;
    far.push_back(makeSpek(800, 1, gauss(800, 1, 20, 810, 3)));
    // The component covers 800 .. 819 and the sample 400 .. 419, so there is no common point to
    // fit.
    EXPECT_THROW(MultiComponentFit(far, *sample, true, 0, c), Error);
    // The ranges are still disjoint here, so expecting ListIndexError means that the index is
    // checked before the overlap. The list has one entry, so 1 is already too high.
    EXPECT_THROW(MultiComponentFit(far, *sample, true, 1, c), ListIndexError);
    EXPECT_THROW(MultiComponentFit(far, *sample, true, -1, c), ListIndexError);
    EXPECT_EQ(c, std::vector<double>{5});
}

} // namespace

namespace {

TEST(GasResults, SharesOfTheGasComponentsByPercentageType)
{
    SpekList comps;
    for (const char* legend : {"N2 band", "CO2 band", "CO band", "water"}) {
        comps.push_back(makeSpek(400, 1, {1, 2, 3}));
        comps.back()->Text1 = legend;
    }
    std::vector<SpekPointer> fitted;
    // Plain pointers borrowed from comps, which must stay alive while fitted is in use. Their
    // order has to match factors, since a weight belongs to a component by index alone.
    for (const SpekPtr& c : comps)
        fitted.push_back(c.get());
    const std::vector<double> factors = {0.3, 0.1, 0.0, 0.2};
    struct Case {
        bool absolute;
        double n2, co2, co;
    };
    // Relative shares divide by the sum of all factors, water included: 0.3 + 0.1 + 0.0 + 0.2 =
    // 0.6, so N2 is 0.3/0.6 = 50 % and CO2 is 0.1/0.6 = 16.67 %. Absolute shares are the factor
    // times 100.
    for (const Case c : {Case{false, 50, 100.0 / 6, 0}, Case{true, 30, 10, 0}}) {
        TPendrix p;
        p.ResultH2 = 7; // no component: kept
        // The preset 5 must be replaced by the 0 of the CO band. It also guards the legend
        // matching: if "CO2 band" were taken for CO, its share would land here.
        p.ResultCO = 5;
        StoreGasResults(p, fitted, factors, c.absolute);
        EXPECT_NEAR(p.ResultN2, c.n2, 1e-12) << c.absolute;
        EXPECT_NEAR(p.ResultCO2, c.co2, 1e-12) << c.absolute;
        EXPECT_EQ(p.ResultCO, c.co) << c.absolute;
        EXPECT_EQ(p.ResultH2, 7) << c.absolute;
        EXPECT_EQ(p.ResultO2, 0) << c.absolute;
    }
    // All factors 0: every gas result 0, no division by zero.
    TPendrix p;
    // Preset to 3 so that the 0 expected below must have been written by the call.
    p.ResultN2 = 3;
    StoreGasResults(p, fitted, {0, 0, 0, 0}, false);
    EXPECT_EQ(p.ResultN2, 0);
}

} // namespace
