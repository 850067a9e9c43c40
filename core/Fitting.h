#pragma once
// General numeric routines the operations share: linear least squares with polynomial
// basis functions by the normal equations (LFIT, GAUSSJ, CovSrt, PolyBasis), the
// correlation coefficient of two value arrays, heap sorts that carry a companion list along,
// and a percentile.
//
// LFIT and GAUSSJ follow the normal-equation method with Gauss-Jordan elimination and full
// pivoting (Press et al., Numerical Recipes, chapters 2.1 and 14.3). Indices are 0-based
// here: parameter j multiplies x^j, and lista names parameters 0 .. ma-1.

#include "core/Errors.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace ardeno {

// Error texts of the fitting routines, as the user sees them.
namespace fittext {
inline constexpr std::string_view LfitPermutation = "pause in routine LFIT\nimproper permutation in LISTA";
inline constexpr std::string_view GaussjSingular1 = "pause 1 in GAUSSJ - singular matrix";
inline constexpr std::string_view GaussjSingular2 = "pause 2 in GAUSSJ - singular matrix";
inline constexpr std::string_view SvdSingular = "Error in SVDFit: matrix is singular";
inline constexpr std::string_view DivisionByZero = "Floating point division by zero";
} // namespace fittext

// A dense row-major matrix of doubles.
struct DMatrix {
    int rows = 0;
    int cols = 0;
    std::vector<double> v;

    DMatrix() = default;
    DMatrix(int r, int c) : rows(r), cols(c), v(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0.0) {}
    double& operator()(int r, int c) { return v[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)]; }
    double operator()(int r, int c) const { return v[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)]; }
};

// The powers 1, x, x^2, ... x^(p.size()-1) into p.
void PolyBasis(double x, std::span<double> p);

// Solves a·x = b for the b.cols right-hand sides by Gauss-Jordan elimination with full
// pivoting: a (n × n) is replaced by its inverse and b (n × m) by the solutions. A singular
// matrix (also one holding NaN) throws MathError "pause 1/2 in GAUSSJ - singular matrix".
void GAUSSJ(DMatrix& a, DMatrix& b);

// Fits y ≈ Σ a_j·x^j (j = 0 .. ma-1) with weights 1/sig²; the parameters named in
// lista[0 .. mfit-1] are fitted, the others keep their values in a. On return lista holds
// the unlisted parameters after the fitted ones, a the parameters, covar (ma × ma) the
// covariance in parameter order and chisq the weighted sum of squared residuals.
// x, y and sig must be equally long; a and lista must hold ma entries. A parameter listed
// twice throws MathError (fittext::LfitPermutation), a singular system (also fewer points
// than fitted parameters) the GAUSSJ error, a zero sig "Floating point division by zero".
void LFIT(std::span<const double> x, std::span<const double> y, std::span<const double> sig, double& chisq,
          DMatrix& covar, int mfit, std::span<int> lista, int ma, std::span<double> a);

// Spreads the covariance of the mfit fitted parameters (the leading mfit × mfit block of
// covar, in lista order) back into parameter order; fixed parameters get zeros.
void CovSrt(DMatrix& covar, int ma, std::span<const int> lista, int mfit);

// The form every caller uses: all ma polynomial coefficients, unit weights. Returns
// a_0 .. a_(ma-1); chisq, when given, receives the sum of squared residuals.
std::vector<double> LfitPolynomial(std::span<const double> x, std::span<const double> y, int ma,
                                   double* chisq = nullptr);

// Pearson correlation of x and y over the indices from the first to the last non-zero y
// (leading and trailing zeros of y, such as a reference cut to a range, are left out):
// Sxy / (sqrt(Sxx·Syy) + 1e-20). Arrays of unequal length are compared over the shorter
// one; a y without any non-zero value gives 0.
double CorrelationCoefficient(std::span<const double> x, std::span<const double> y);
inline void CorrelationCoefficient(std::span<const double> x, std::span<const double> y, double& r)
{
    r = CorrelationCoefficient(x, y);
}

// Ascending heap sorts. Equal keys keep no particular order. The companion lists are
// permuted like the keys; a companion shorter than the keys throws ListIndexError.
void HeapSort(std::span<std::int32_t> keys);
void HeapSort2(std::span<double> keys, std::span<double> companion);

namespace detail {
// The heap sort itself; swap(i, j) exchanges entries i and j of the keys and every
// companion.
template <class Key, class Swap>
void heapSortBy(std::span<Key> keys, Swap swap)
{
    const std::size_t n = keys.size();
    if (n < 2)
        return;
    const auto siftDown = [&](std::size_t root, std::size_t end) {
        // end: one past the last heap entry
        while (2 * root + 1 < end) {
            std::size_t child = 2 * root + 1;
            if (child + 1 < end && keys[child] < keys[child + 1])
                ++child;
            if (!(keys[root] < keys[child]))
                return;
            swap(root, child);
            root = child;
        }
    };
    for (std::size_t i = n / 2; i-- > 0;)
        siftDown(i, n);
    for (std::size_t end = n - 1; end > 0; --end) {
        swap(0, end);
        siftDown(0, end);
    }
}
} // namespace detail

// Sorts keys ascending and moves the companion's entries alike.
template <class T>
void HeapSortWithObjects(std::span<double> keys, std::span<T> companion)
{
    if (companion.size() < keys.size())
        throw ListIndexError(static_cast<long long>(companion.size()));
    detail::heapSortBy(keys, [&](std::size_t i, std::size_t j) {
        std::swap(keys[i], keys[j]);
        std::swap(companion[i], companion[j]);
    });
}
template <class T>
void HeapSortWithObjects(std::vector<double>& keys, std::vector<T>& companion)
{
    HeapSortWithObjects(std::span<double>(keys), std::span<T>(companion));
}

// Sorts values[lo .. hi] ascending in place and returns the value at percent per cent of
// that range: with m values and c = m·percent/100, the c-th smallest value when c is whole
// (the first for c = 0), otherwise the mean of the floor(c)-th and the next (the smallest
// for c < 1). So the median of five values is the mean of the 2nd and 3rd smallest.
// Percent outside 0 .. 100 gives the smallest or the largest value; lo .. hi outside the
// array throws ListIndexError.
double Percentile(std::span<double> values, int lo, int hi, double percent);

} // namespace ardeno
