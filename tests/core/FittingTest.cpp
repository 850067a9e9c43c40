/*
 * Checks the numeric routines behind curve fitting: linear least squares, the Gauss-Jordan solver,
 * correlation, heap sorts and percentiles. Expected numbers come from numpy or from cases small
 * enough to work out by hand. Several routines write their results over the matrices, index lists
 * or arrays they are given, so the tests build fresh inputs, or copy them, before each such call.
 * Singular systems, bad parameter lists and a zero sigma must raise MathError, while lengths or
 * ranges that do not fit must raise ListIndexError.
 */
#include "core/Errors.h"
#include "core/Fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Ten points of a slightly curved rising line; the expected fits below come from
// numpy.linalg.lstsq on the Vandermonde matrix and numpy.linalg.inv(VᵀV) for the covariance.
const std::vector<double> kX = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<double> kY = {2.1, 2.9, 5.2, 7.1, 10.8, 15.2, 19.9, 26.1, 32.8, 40.5};

// Expected result of fitting ma polynomial terms: a[j] belongs to x to the power j and
// covarDiagonal[j] is its variance. With unit sigmas the covariance depends on the x values alone.
// For the straight line, Σx = 45 and Σx² = 285 over 10 points give the determinant 10·285 - 45² =
// 825, hence 285/825 = 0.3455, 10/825 = 0.01212 and, for covar01, -45/825 = -0.05455.
struct LfitCase {
    const char* name;
    int ma;
    std::vector<double> a;
    double chisq;
    std::vector<double> covarDiagonal;
    double covar01;
};

const LfitCase kLfitCases[] = {
    {"straight_line", 2, {-2.890909090909093, 4.255757575757577}, 93.1875151515151,
     {0.3454545454545454, 0.01212121212121212}, -0.05454545454545455},
    {"parabola", 3, {2.140909090909079, 0.48189393939394326, 0.41931818181818137}, 0.35046969696969954,
     {0.6181818181818162, 0.16553030303030214, 0.00189393939393938}, -0.2590909090909076},
    {"cubic", 4, {2.076783216783211, 0.5992035742035731, 0.3849650349650357, 0.00254467754467691},
     0.3304685314685334, {0.82377622377617954, 0.85356772856761953, 0.060897435897427590, 3.2375032375028101e-04},
     -0.63519813519806501},
};

class LfitTest : public ::testing::TestWithParam<LfitCase> {};

TEST_P(LfitTest, MatchesIndependentLeastSquares)
{
    const LfitCase& c = GetParam();
    // Sigmas of 1 weight the points equally, so chisq is the plain sum of squared residuals and
    // comparable with an unweighted numpy fit.
    const std::vector<double> sig(kX.size(), 1.0);
    std::vector<int> lista(static_cast<std::size_t>(c.ma));
    // lista names the parameters to fit. Listing 0 .. ma-1 frees them all, which is why the fitted
    // count and the total count passed to LFIT are both ma.
    std::iota(lista.begin(), lista.end(), 0);
    std::vector<double> a(static_cast<std::size_t>(c.ma), 0.0);
    DMatrix covar;
    // A sum of squares cannot be negative, so a chisq left unwritten fails the comparison below.
    double chisq = -1;
    LFIT(kX, kY, sig, chisq, covar, c.ma, lista, c.ma, a);
    for (int j = 0; j < c.ma; ++j) {
        EXPECT_NEAR(a[static_cast<std::size_t>(j)], c.a[static_cast<std::size_t>(j)], 1e-9) << "a" << j;
        EXPECT_NEAR(covar(j, j), c.covarDiagonal[static_cast<std::size_t>(j)], 1e-9) << "covar" << j;
    }
    EXPECT_NEAR(covar(0, 1), c.covar01, 1e-9);
    // Compared without tolerance: the mirrored elements must hold the same double, not two
    // separately rounded results.
    EXPECT_EQ(covar(0, 1), covar(1, 0));
    EXPECT_NEAR(chisq, c.chisq, 1e-8);
    // Exact comparison again: the polynomial form has to follow the same arithmetic as LFIT with
    // unit sigmas and parameters starting at 0, or the last bits differ.
    EXPECT_EQ(LfitPolynomial(kX, kY, c.ma), a);
}

// The name of a case becomes part of the test name, where gtest allows only letters, digits and
// underscores and needs each one to be unique.
INSTANTIATE_TEST_SUITE_P(Fits, LfitTest, ::testing::ValuesIn(kLfitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lfit, ThreePointsOnAParabolaFitExactly)
{
    double chisq = -1;
    // The points lie on 1 + x + x² (1, 3, 7), and three coefficients through three points leave no
    // residual, so chisq is nothing but squared rounding error.
    const std::vector<double> a = LfitPolynomial(std::vector<double>{0, 1, 2}, std::vector<double>{1, 3, 7}, 3, &chisq);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(a[0], 1, 1e-12);
    EXPECT_NEAR(a[1], 1, 1e-12);
    EXPECT_NEAR(a[2], 1, 1e-12);
    EXPECT_NEAR(chisq, 0, 1e-20);
}

TEST(Lfit, KeepsUnlistedParametersAndZeroesTheirCovariance)
{
    // Intercept held at 2, slope fitted: b = Σx(y-2)/Σx², var(b) = 1/Σx² (numpy).
    const std::vector<double> sig(kX.size(), 1.0);
    // Only the first entry counts as input, since one parameter is fitted. The -1 fills a slot
    // that LFIT must complete with the missing index, giving {1, 0}.
    std::vector<int> lista = {1, -1};
    std::vector<double> a = {2.0, 0.0};
    DMatrix covar;
    double chisq = 0;
    LFIT(kX, kY, sig, chisq, covar, 1, lista, 2, a);
    EXPECT_EQ(a[0], 2.0);
    // Worked out: Σxy = 1082.8 and 2·Σx = 90, so the slope is 992.8/285 = 3.48351 and its variance
    // 1/285 = 0.0035088.
    EXPECT_NEAR(a[1], 3.4835087719298246, 1e-12);
    EXPECT_NEAR(chisq, 162.4324912280702, 1e-9);
    EXPECT_NEAR(covar(1, 1), 0.0035087719298245615, 1e-15);
    // The system solved has a single unknown, yet covar is indexed by parameter number: the
    // variance belongs at (1, 1), and the row and column of the held intercept must be exactly 0.
    EXPECT_EQ(covar(0, 0), 0.0);
    EXPECT_EQ(covar(0, 1), 0.0);
    EXPECT_EQ(lista, (std::vector<int>{1, 0}));
}

TEST(Lfit, RefusesBadParameterListsAndWeights)
{
    const std::vector<double> sig(kX.size(), 1.0);
    std::vector<double> a(3, 0.0);
    DMatrix covar;
    double chisq = 0;
    // Parameter 0 is listed twice, so the list cannot be completed to a permutation of 0 .. 2.
    std::vector<int> twice = {0, 0, 1};
    try {
        LFIT(kX, kY, sig, chisq, covar, 2, twice, 3, a);
        FAIL() << "no error";
    } catch (const MathError& e) {
        EXPECT_EQ(std::string(e.what()), "pause in routine LFIT\nimproper permutation in LISTA");
    }
    // Index 7 lies beyond the three parameters. Each call gets a list of its own because LFIT may
    // rewrite the one it receives.
    std::vector<int> outside = {0, 7, 1};
    EXPECT_THROW(LFIT(kX, kY, sig, chisq, covar, 2, outside, 3, a), MathError);

    std::vector<int> all = {0, 1};
    std::vector<double> zeroSig(kX.size(), 1.0);
    // A single zero sigma is enough: its weight 1/sig² has no finite value.
    zeroSig[4] = 0;
    EXPECT_THROW(LFIT(kX, kY, zeroSig, chisq, covar, 2, all, 2, a), MathError);
    // Five y values against ten x values is a length error, hence the different exception type.
    EXPECT_THROW(LFIT(kX, std::span(kY).first(5), sig, chisq, covar, 2, all, 2, a), ListIndexError);
}

TEST(Lfit, TooFewOrCoincidentPointsAreSingular)
{
    // Three ways to leave the coefficients undetermined: two points for three unknowns, one
    // repeated x that cannot separate slope from intercept, and no points.
    EXPECT_THROW(LfitPolynomial(std::vector<double>{1, 2}, std::vector<double>{1, 2}, 3), MathError);
    EXPECT_THROW(LfitPolynomial(std::vector<double>{3, 3, 3}, std::vector<double>{1, 2, 3}, 2), MathError);
    EXPECT_THROW(LfitPolynomial(std::vector<double>{}, std::vector<double>{}, 2), MathError);
}

TEST(Gaussj, InvertsAndSolves)
{
    DMatrix a(3, 3), b(3, 2);
    const double av[] = {4, -2, 1, 3, 6, -4, 2, 1, 8};
    const double bv[] = {12, 1, -25, 0, 32, 2};
    // Values are laid out row by row. The first right-hand side is therefore 12, -25, 32, whose
    // solution 1, -2, 4 can be checked by hand: 4·1 - 2·(-2) + 1·4 = 12. GAUSSJ replaces a with
    // its inverse and b with the solutions, one per column.
    a.v.assign(std::begin(av), std::end(av));
    b.v.assign(std::begin(bv), std::end(bv));
    GAUSSJ(a, b);
    // numpy.linalg.inv and numpy.linalg.solve
    const double inv[] = {0.19771863117870722, 0.06463878326996197, 0.00760456273764259,
                          -0.12167300380228137, 0.11406844106463879, 0.07224334600760458,
                          -0.03422053231939164, -0.03041825095057035, 0.1140684410646388};
    const double sol[] = {1, 0.2129277566539924, -2, 0.02281368821292777, 4, 0.19391634980988595};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(a.v[i], inv[i], 1e-14) << i;
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(b.v[i], sol[i], 1e-13) << i;
}

TEST(Gaussj, SingularMatricesRaiseTheSingularError)
{
    struct Case {
        const char* name;
        std::vector<double> a;
    };
    // NaN never compares equal to zero, so a check for a zero pivot alone would let this matrix
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"zero row", {1, 2, 0, 0}},
        {"equal rows", {1, 2, 1, 2}},
        {"all zero", {0, 0, 0, 0}},
        {"NaN", {nan, nan, nan, nan}},
    };
    for (const Case& c : cases) {
        DMatrix a(2, 2), b(2, 1);
        a.v = c.a;
        try {
            GAUSSJ(a, b);
            // ADD_FAILURE records the miss and lets the loop go on, where FAIL would leave the
            // test and skip the remaining cases.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const MathError& e) {
            const std::string text = e.what();
            // Either pause number is accepted, so the wording is fixed but not the stage of the
            // elimination that notices the singularity.
            EXPECT_TRUE(text == "pause 1 in GAUSSJ - singular matrix" || text == "pause 2 in GAUSSJ - singular matrix")
                << c.name << ": " << text;
        }
    }
}

TEST(Correlation, ComparesTheRangeOfNonZeroY)
{
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double r; // numpy.corrcoef over the non-zero range of y
    };
    const std::vector<double> xa = {1.0, 2.5, 3.1, 4.8, 5.0, 6.2, 7.7};
    const std::vector<double> xb = {3, 1, 4, 1, 5, 9, 2, 6};
    // The range runs from the first to the last non-zero y. In the first case only 3.1, 4.8, 5.0
    // against 2.0, 3.9, 4.1 are compared, while a zero between non-zero values stays in. Where
    // there is no variation or no data, the result must be 0 and not the NaN of 0/0.
    const Case cases[] = {
        {"zeros at both ends", xa, {0, 0, 2.0, 3.9, 4.1, 0, 0}, 0.9999544688794558},
        {"inner zero counts", xa, {0, 1.2, 2.0, 0, 4.1, 5.3, 0}, 0.627439112690566},
        {"whole arrays", xb, {2.7, 1.8, 2.8, 1.8, 2.8, 4.5, 9.0, 4.5}, 0.1435986650732331},
        {"itself", xb, xb, 1.0},
        {"negative", xb, {-3, -1, -4, -1, -5, -9, -2, -6}, -1.0},
        {"constant y", xb, std::vector<double>(8, 2.0), 0.0},
        {"all-zero y", xb, std::vector<double>(8, 0.0), 0.0},
        {"empty", {}, {}, 0.0},
    };
    for (const Case& c : cases) {
        // 99 lies outside -1 .. 1, so an r that is never assigned shows up, even in the cases that
        // expect 0.
        double r = 99;
        CorrelationCoefficient(c.x, c.y, r);
        EXPECT_NEAR(r, c.r, 1e-12) << c.name;
    }
}

TEST(Correlation, ArraysOfUnequalLengthCompareTheShorterRange)
{
    const std::vector<double> x = {3, 1, 4, 1, 5, 9, 2, 6};
    const std::vector<double> y7 = {2.7, 1.8, 2.8, 1.8, 2.8, 4.5, 9.0};
    const std::vector<double> x7(x.begin(), x.begin() + 7);
    // The surplus eighth value must have no influence, whichever of the two arguments is the
    // longer one.
    EXPECT_DOUBLE_EQ(CorrelationCoefficient(x, y7), CorrelationCoefficient(x7, y7));
    EXPECT_DOUBLE_EQ(CorrelationCoefficient(y7, x), CorrelationCoefficient(y7, x7));
}

TEST(HeapSorts, SortAscendingAndCarryTheCompanions)
{
    std::mt19937 rng(7);
    for (int n : {1, 2, 3, 10, 257}) {
        std::vector<double> keys(static_cast<std::size_t>(n));
        // Keys step by 1 from -n/2, so they are distinct and each companion value identifies its
        // key: n = 3 gives -1.5, -0.5, 0.5.
        std::iota(keys.begin(), keys.end(), -n / 2.0);
        std::shuffle(keys.begin(), keys.end(), rng);
        std::vector<double> halves = keys;
        for (double& v : halves)
            v /= 2;
        std::vector<int> tags(keys.size());
        // Keys are multiples of 0.5, so four times a key is a whole number and the cast loses
        // nothing: -1.5 becomes -6.
        for (std::size_t i = 0; i < keys.size(); ++i)
            tags[i] = static_cast<int>(keys[i] * 4);
        // Copied before HeapSortWithObjects reorders tags; taken later, the copy would already be
        // sorted and HeapSort would have nothing to do.
        std::vector<std::int32_t> ints(tags.begin(), tags.end());

        std::vector<double> k2 = keys;
        HeapSort2(k2, halves);
        EXPECT_TRUE(std::is_sorted(k2.begin(), k2.end())) << n;
        // Halving is exact in binary, so equality without tolerance shows that each companion
        // moved together with its key.
        for (std::size_t i = 0; i < k2.size(); ++i)
            EXPECT_EQ(halves[i], k2[i] / 2) << n;

        std::vector<double> k3 = keys;
        HeapSortWithObjects(k3, tags);
        EXPECT_EQ(k3, k2);
        for (std::size_t i = 0; i < k3.size(); ++i)
            EXPECT_EQ(tags[i], static_cast<int>(k3[i] * 4)) << n;

        HeapSort(ints);
        EXPECT_TRUE(std::is_sorted(ints.begin(), ints.end())) << n;
    }
}

TEST(HeapSorts, HandleDuplicatesEmptyListsAndShortCompanions)
{
    std::vector<std::int32_t> dup = {3, 1, 3, 2, 1, 3};
    HeapSort(dup);
    EXPECT_EQ(dup, (std::vector<std::int32_t>{1, 1, 2, 3, 3, 3}));
    std::vector<std::int32_t> none;
    HeapSort(none);
    // The companion must cover every key; one value for two keys is refused.
    std::vector<double> keys = {2, 1}, shortCompanion = {5};
    EXPECT_THROW(HeapSort2(keys, shortCompanion), ListIndexError);
}

TEST(Percentile, TakesTheRankOfTheRange)
{
    // lo and hi are inclusive, so m = hi - lo + 1. For 90 % of four values, c = 3.6 gives the mean
    // of the 3rd and 4th smallest, (3 + 4)/2 = 3.5.
    struct Case {
        std::vector<double> values;
        int lo, hi;
        double percent, expected;
    };
    // Rank rule: c = m·p/100; whole c → c-th smallest; otherwise the mean of the floor(c)-th
    // and next, the smallest for c < 1.
    const Case cases[] = {
        {{5, 1, 4, 2, 3}, 0, 4, 50, 2.5},   // c = 2.5
        {{5, 1, 4, 2, 3}, 0, 4, 100, 5},    // c = 5
        {{5, 1, 4, 2, 3}, 0, 4, 0, 1},      // c = 0
        {{5, 1, 4, 2, 3}, 0, 4, 10, 1},     // c = 0.5
        {{5, 1, 4, 2, 3}, 0, 4, 40, 2},     // c = 2
        {{4, 1, 3, 2}, 0, 3, 50, 2},        // median of four: the 2nd smallest
        {{4, 1, 3, 2}, 0, 3, 90, 3.5},      // c = 3.6
        {{9, 7, 8, 1, 0}, 1, 3, 50, 4},     // only 7, 8, 1 count: c = 1.5, mean of 1 and 7
        {{6, 2}, 0, 1, 150, 6},             // beyond 100 %: the largest
        {{6, 2}, 0, 1, -20, 2},             // below 0 %: the smallest
        {{42}, 0, 0, 50, 42},
    };
    for (const Case& c : cases) {
        // Percentile sorts its argument in place, so it works on a copy of the const case.
        std::vector<double> v = c.values;
        EXPECT_DOUBLE_EQ(Percentile(v, c.lo, c.hi, c.percent), c.expected) << c.percent;
        EXPECT_TRUE(std::is_sorted(v.begin() + c.lo, v.begin() + c.hi + 1));
    }
    std::vector<double> part = {9, 7, 8, 1, 0};
    Percentile(part, 1, 3, 50);
    EXPECT_EQ(part, (std::vector<double>{9, 1, 7, 8, 0})) << "only lo .. hi is sorted";
}

TEST(Percentile, RefusesARangeOutsideTheArray)
{
    std::vector<double> v = {1, 2, 3};
    // In turn: hi one past the last index, a negative lo, and lo above hi. An empty array has no
    // valid range, so even 0 .. 0 is refused.
    EXPECT_THROW(Percentile(v, 0, 3, 50), ListIndexError);
    EXPECT_THROW(Percentile(v, -1, 2, 50), ListIndexError);
    EXPECT_THROW(Percentile(v, 2, 1, 50), ListIndexError);
    std::vector<double> empty;
    EXPECT_THROW(Percentile(empty, 0, 0, 50), ListIndexError);
}

} // namespace
