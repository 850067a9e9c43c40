/*
 * Checks polynomial fitting by least squares and the two steps under it: forming the normal
 * equations and solving them by Gauss-Jordan elimination. PolyFit is compared with coefficients
 * computed independently, GaussJordan with a known solution and inverse, and BuildNormalEquations
 * with a product small enough to work out by hand. Refused input is recognised by the exact text
 * of the MathError, which mathErrorText catches and returns.
 */
#include "core/Errors.h"
#include "core/PolyFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ardeno;

namespace {

// A call that does not throw yields "no error", which then fails the comparison with a readable
// text. Exceptions of other types pass through and fail the test by themselves.
std::string mathErrorText(auto&& call)
{
    try {
        call();
    } catch (const MathError& e) {
        return e.what();
    }
    return "no error";
}

// Twelve scattered points; expected values from numpy.polyfit and 1 - SSres/SStot.
const std::vector<double> scatterX = {0.5, 1.0, 1.7, 2.2, 3.1, 3.9, 4.4, 5.0, 6.3, 7.1, 8.0, 9.2};
const std::vector<double> scatterY = {1.2, 0.7, 1.9, 2.8, 2.1, 3.7, 4.9, 4.2, 6.8, 7.7, 10.3, 13.9};

// The number of terms counts coefficients, not the degree: 2 is a line, 3 a parabola. The
// coefficients in c run from the constant upward, so {2, 3} means 2 + 3x.
struct FitCase {
    const char* name;
    std::vector<double> x, y;
    int terms;
    std::vector<double> c;
    double r;
};

class PolyFitCases : public testing::TestWithParam<FitCase> {};

TEST_P(PolyFitCases, MatchesIndependentFit)
{
    const FitCase& t = GetParam();
    // No expected value is -1, so a fit that left r unset would fail.
    double r = -1;
    const std::vector<double> c = PolyFit(t.x, t.y, t.terms, r);
    ASSERT_EQ(c.size(), t.c.size());
    // The tolerance is absolute near zero and relative for large coefficients; a plain relative
    // one would demand an exact 0 for the slope of the constant case.
    for (std::size_t k = 0; k < c.size(); ++k)
        EXPECT_NEAR(c[k], t.c[k], 1e-9 * (1 + std::abs(t.c[k]))) << "c" << k;
    EXPECT_NEAR(r, t.r, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    PolyFit, PolyFitCases,
    testing::Values(
        FitCase{"LineThroughThreePoints", {0, 1, 2}, {2, 5, 8}, 2, {2, 3}, 1.0},
        FitCase{"ThreeTermsReproduceThreePoints", {-1, 0.5, 3}, {4, -2, 7}, 3,
                {-0.95, -3.05, 1.9}, 1.0},
        FitCase{"ConstantYHasCorrelationOne", {1, 2, 3, 4, 5, 6, 7}, std::vector<double>(7, 0.1), 2, {0.1, 0}, 1.0},
        FitCase{"ScatterLine", scatterX, scatterY, 2, {-0.8877355634602307, 1.3521531824718087}, 0.9567051671541783},
        FitCase{"ScatterQuadratic", scatterX, scatterY, 3,
                {1.2667758348655958, -0.02296113149611561, 0.14579316273906384}, 0.9894536610711007},
        FitCase{"ScatterCubic", scatterX, scatterY, 4,
                {0.367492032394036, 1.041683261637891, -0.1307665259882096, 0.019256436430850937},
                0.9924408637057546}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolyFit, RefusesTooFewTermsOrPoints)
{
    double r = 0;
    const std::vector<double> one = {1.0};
    const std::vector<double> two = {1.0, 2.0};
    EXPECT_EQ(mathErrorText([&] { PolyFit(two, two, 0, r); }), "PolyFit called with less than one term");
    // One point is too few even though the number of terms is valid.
    EXPECT_EQ(mathErrorText([&] { PolyFit(one, one, 2, r); }), "PolyFit called with less than two points");
    // The term check comes first.
    EXPECT_EQ(mathErrorText([&] { PolyFit(one, one, 0, r); }), "PolyFit called with less than one term");
}

TEST(PolyFit, PointsSharingOneXAreSingular)
{
    double r = 0;
    // With x = 5 four times, the normal matrix is [4 20; 20 100] and its determinant 400 - 400 =
    // 0. The squares of 0.1 and 1e-7 are rounded, so a pivot might end up tiny instead of zero;
    // the same error is required for them.
    for (double x0 : {5.0, 0.1, 1e-7}) {
        const std::vector<double> x(4, x0);
        const std::vector<double> y = {1, 2, 3, 4};
        EXPECT_EQ(mathErrorText([&] { PolyFit(x, y, 2, r); }), "Error in GaussJordan: matrix is singular") << x0;
    }
    // More terms than distinct x values, though rounding would let the elimination pass.
    const std::vector<double> x = {0.1, 0.3, 0.1, 0.3};
    const std::vector<double> y = {1, 2, 1.5, 2.5};
    EXPECT_EQ(mathErrorText([&] { PolyFit(x, y, 3, r); }), "Error in GaussJordan: matrix is singular");
}

TEST(GaussJordan, SolvesAndInvertsWithFullPivoting)
{
    // The largest elements lie off the diagonal, so rows and columns are exchanged.
    std::vector<double> A = {1, 7, 2, 3, 0.5, 9, 8, 4, 1};
    // The right side is constant and the solution goes to s, whereas A is overwritten with its
    // inverse.
    const std::vector<double> b = {1, 2, 3};
    std::vector<double> s(3);
    // Starts as true, so the false checked below must come from the call.
    bool singular = true;
    GaussJordan(A, b, singular, 3, s);
    EXPECT_FALSE(singular);
    const std::vector<double> solution = {0.3290183387270766, 0.06472491909385113, 0.10895361380798274};
    // Stored row by row like A. Its first row times b gives the first unknown: -0.0766 + 2 *
    // 0.0022 + 3 * 0.1338 is about 0.329.
    const std::vector<double> inverse = {-0.07659115426105717, 0.002157497303128369, 0.133764832793959,
                                         0.14886731391585759, -0.032362459546925564, -0.006472491909385114,
                                         0.01725997842502697, 0.1121898597626753, -0.04422869471413161};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(s[k], solution[k], 1e-15);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(A[k], inverse[k], 1e-15);
}

TEST(GaussJordan, ReportsSingularMatrices)
{
    std::vector<double> s(3);
    bool singular = false;
    // A zero row: the last step finds no candidate and the previous pivot is chosen again.
    std::vector<double> zeroRow = {1, 2, 3, 0, 0, 0, 4, 5, 6};
    const std::string text = mathErrorText([&] { GaussJordan(zeroRow, std::vector<double>{1, 1, 1}, singular, 3, s); });
    EXPECT_EQ(text, "Error in GaussJordan: matrix is singular");

    // Two equal rows leave two steps without a candidate: the second meets a column used twice.
    std::vector<double> twice = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    // The digit in this message tells the two places of detection apart, so the exact text
    // matters.
    EXPECT_EQ(mathErrorText([&] { GaussJordan(twice, std::vector<double>{1, 1, 1}, singular, 3, s); }),
              "Error in GaussJordan2: matrix is singular");

    // All zero: the first pivot is zero.
    std::vector<double> zero(4, 0.0);
    EXPECT_EQ(mathErrorText([&] { GaussJordan(zero, std::vector<double>{1, 1}, singular, 2, s); }),
              "Floating point division by zero");
}

TEST(BuildNormalEquations, FormsXtXAndXty)
{
    // X = [1 2; 1 3; 1 5], y = (1, 0, 2)
    const std::vector<double> X = {1, 2, 1, 3, 1, 5};
    const std::vector<double> y = {1, 0, 2};
    std::vector<double> A(4), b(2);
    // The arguments are 2 terms, then 3 points. The second column of X gives 2 + 3 + 5 = 10 and 4
    // + 9 + 25 = 38, and with y it gives 2 + 0 + 10 = 12. These small whole numbers are exact in a
    // double, so the vectors can be compared for equality.
    BuildNormalEquations(X, y, 2, 3, A, b);
    EXPECT_EQ(A, (std::vector<double>{3, 10, 10, 38}));
    EXPECT_EQ(b, (std::vector<double>{3, 12}));
}

} // namespace
