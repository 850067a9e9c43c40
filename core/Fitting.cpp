/*
 * Fits a sum of powers of x to weighted points by least squares, and adds a correlation measure,
 * sorting and percentiles. LfitPolynomial supplies unit errors and a full parameter list to LFIT,
 * which builds the normal equations from PolyBasis and has GAUSSJ solve them. GAUSSJ leaves the
 * inverse matrix behind, and CovSrt spreads that over the full parameter set as the covariance.
 * The matrices and the parameter list are changed in place along the way, so the order of these
 * steps matters. The correlation, sorting and percentile functions stand apart from the fit.
 */
#include "core/Fitting.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ardeno {

namespace {

[[noreturn]] void fail(std::string_view text)
{
    throw MathError(std::string(text));
}

} // namespace

// Fills p[j] with x to the power j by repeated multiplication, so x = 2 with three entries gives
// 1, 2, 4. The first entry is 1 even for x = 0.
void PolyBasis(double x, std::span<double> p)
{
    double power = 1.0;
    for (double& v : p) {
        v = power;
        power *= x;
    }
}

// Gauss-Jordan elimination with full pivoting: on return a holds its own inverse and b the
// solutions, one per column. Both inputs are overwritten, also when a singular matrix makes it
// throw halfway.
void GAUSSJ(DMatrix& a, DMatrix& b)
{
    const int n = a.rows;
    if (a.cols != n || b.rows != n)
        throw ListIndexError(b.rows);
    const int m = b.cols;
    std::vector<int> indxc(static_cast<std::size_t>(n)), indxr(static_cast<std::size_t>(n));
    // Becomes 1 once a column has supplied a pivot; that column and the row of the same index are
    // then left out of the search.
    std::vector<int> ipiv(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        int irow = -1, icol = -1;
        for (int j = 0; j < n; ++j) {
            if (ipiv[static_cast<std::size_t>(j)] == 1)
                continue;
            for (int k = 0; k < n; ++k) {
                const int state = ipiv[static_cast<std::size_t>(k)];
                if (state == 0) {
                    // With >= an all-zero remainder still yields a candidate, which the zero-pivot
                    // test below rejects; NaN fails the comparison and is never chosen.
                    if (std::abs(a(j, k)) >= big) {
                        big = std::abs(a(j, k));
                        irow = j;
                        icol = k;
                    }
                } else if (state > 1) {
                    fail(fittext::GaussjSingular1);
                }
            }
        }
        // No candidate at all: every remaining element is NaN.
        if (irow < 0)
            fail(fittext::GaussjSingular2);
        ++ipiv[static_cast<std::size_t>(icol)];
        // Moves the pivot onto the diagonal. The row exchange is recorded because it leaves the
        // inverse with its columns permuted.
        if (irow != icol) {
            for (int l = 0; l < n; ++l)
                std::swap(a(irow, l), a(icol, l));
            for (int l = 0; l < m; ++l)
                std::swap(b(irow, l), b(icol, l));
        }
        indxr[static_cast<std::size_t>(i)] = irow;
        indxc[static_cast<std::size_t>(i)] = icol;
        if (a(icol, icol) == 0.0 || !std::isfinite(a(icol, icol)))
            fail(fittext::GaussjSingular2);
        const double pivinv = 1.0 / a(icol, icol);
        // The pivot's place takes the identity matrix's 1 before scaling, so the inverse grows
        // inside a without a second matrix.
        a(icol, icol) = 1.0;
        for (int l = 0; l < n; ++l)
            a(icol, l) *= pivinv;
        for (int l = 0; l < m; ++l)
            b(icol, l) *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol)
                continue;
            // Saved first, since the element is zeroed and then receives its part of the inverse.
            const double dum = a(ll, icol);
            a(ll, icol) = 0.0;
            for (int l = 0; l < n; ++l)
                a(ll, l) -= a(icol, l) * dum;
            for (int l = 0; l < m; ++l)
                b(ll, l) -= b(icol, l) * dum;
        }
    }
    // Undo the column exchanges in reverse order.
    for (int l = n - 1; l >= 0; --l) {
        // Only a needs this; the rows of b already stand in the order of the unknowns.
        const int r = indxr[static_cast<std::size_t>(l)], c = indxc[static_cast<std::size_t>(l)];
        if (r != c)
            for (int k = 0; k < n; ++k)
                std::swap(a(k, r), a(k, c));
    }
}

// Moves the packed mfit by mfit covariance to the rows and columns named by lista, leaving zeros
// for parameters held fixed. With lista = {2, 0, 1} and mfit = 2, packed (0,1) goes to (2,0) and
// the packed diagonal to (2,2) and (0,0).
void CovSrt(DMatrix& covar, int ma, std::span<const int> lista, int mfit)
{
    const auto L = [&](int k) { return lista[static_cast<std::size_t>(k)]; };
    // The lower triangle is the destination; sources are read from the upper one, so no move
    // overwrites a value still needed.
    for (int j = 0; j < ma - 1; ++j)
        for (int i = j + 1; i < ma; ++i)
            covar(i, j) = 0.0;
    for (int i = 0; i < mfit - 1; ++i)
        for (int j = i + 1; j < mfit; ++j) {
            if (L(j) > L(i))
                covar(L(j), L(i)) = covar(i, j);
            else
                covar(L(i), L(j)) = covar(i, j);
        }
    // Row 0 serves as scratch space for the diagonal, whose first element is kept aside; the final
    // mirroring overwrites that row's off-diagonal part.
    const double swap = covar(0, 0);
    for (int j = 0; j < ma; ++j) {
        covar(0, j) = covar(j, j);
        covar(j, j) = 0.0;
    }
    covar(L(0), L(0)) = swap;
    for (int j = 1; j < mfit; ++j)
        covar(L(j), L(j)) = covar(0, j);
    for (int j = 1; j < ma; ++j)
        for (int i = 0; i < j; ++i)
            covar(i, j) = covar(j, i);
}

// Fits the mfit parameters listed first in lista and holds the others at their values in a. The
// results in a, chisq and covar are written only after the elimination succeeds, but lista may
// already have been completed by then.
void LFIT(std::span<const double> x, std::span<const double> y, std::span<const double> sig, double& chisq,
          DMatrix& covar, int mfit, std::span<int> lista, int ma, std::span<double> a)
{
    if (ma < 1 || mfit < 1 || mfit > ma || lista.size() < static_cast<std::size_t>(ma) ||
        a.size() < static_cast<std::size_t>(ma))
        fail(fittext::LfitPermutation);
    if (y.size() != x.size() || sig.size() != x.size())
        throw ListIndexError(static_cast<long long>(std::min({x.size(), y.size(), sig.size()})));

    // Check the listed parameters and append the unlisted ones after them.
    int kk = mfit;
    // For ma = 3 and mfit = 2, {2, 0} becomes {2, 0, 1}. A duplicate is caught by its count; an
    // index out of range leaves too many unlisted parameters for the room.
    for (int j = 0; j < ma; ++j) {
        int ihit = 0;
        for (int k = 0; k < mfit; ++k)
            if (lista[static_cast<std::size_t>(k)] == j)
                ++ihit;
        if (ihit == 0) {
            if (kk >= ma)
                fail(fittext::LfitPermutation);
            lista[static_cast<std::size_t>(kk++)] = j;
        } else if (ihit > 1) {
            fail(fittext::LfitPermutation);
        }
    }
    if (kk != ma)
        fail(fittext::LfitPermutation);
    // Fewer points than fitted parameters: the normal matrix is singular, though rounding
    // would hide that from the elimination.
    if (x.size() < static_cast<std::size_t>(mfit))
        fail(fittext::GaussjSingular2);

    const auto L = [&](int k) { return static_cast<std::size_t>(lista[static_cast<std::size_t>(k)]); };
    DMatrix alpha(mfit, mfit), beta(mfit, 1);
    std::vector<double> afunc(static_cast<std::size_t>(ma));
    for (std::size_t i = 0; i < x.size(); ++i) {
        PolyBasis(x[i], afunc);
        double ym = y[i];
        // Subtracts the contribution of the fixed parameters, so only the fitted ones have to
        // explain the rest.
        for (int j = mfit; j < ma; ++j)
            ym -= a[L(j)] * afunc[L(j)];
        if (sig[i] == 0.0)
            fail(fittext::DivisionByZero);
        const double sig2i = 1.0 / (sig[i] * sig[i]);
        for (int j = 0; j < mfit; ++j) {
            const double wt = afunc[L(j)] * sig2i;
            // The normal matrix is symmetric: only the lower triangle is summed here and it is
            // mirrored afterwards.
            for (int k = 0; k <= j; ++k)
                alpha(j, k) += wt * afunc[L(k)];
            beta(j, 0) += ym * wt;
        }
    }
    for (int j = 1; j < mfit; ++j)
        for (int k = 0; k < j; ++k)
            alpha(k, j) = alpha(j, k);
    GAUSSJ(alpha, beta);
    for (int j = 0; j < mfit; ++j)
        a[L(j)] = beta(j, 0);

    chisq = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        PolyBasis(x[i], afunc);
        double sum = 0.0;
        for (int j = 0; j < ma; ++j)
            sum += a[static_cast<std::size_t>(j)] * afunc[static_cast<std::size_t>(j)];
        const double r = (y[i] - sum) / sig[i];
        chisq += r * r;
    }

    covar = DMatrix(ma, ma);
    for (int j = 0; j < mfit; ++j)
        for (int k = 0; k < mfit; ++k)
            covar(j, k) = alpha(j, k);
    CovSrt(covar, ma, lista, mfit);
}

// Returns coefficients with the constant term first: (0,1), (1,3), (2,5) with ma = 2 give about
// {1, 2}. With unit errors chisq is the plain sum of squared residuals.
std::vector<double> LfitPolynomial(std::span<const double> x, std::span<const double> y, int ma, double* chisq)
{
    if (ma < 1)
        fail(fittext::LfitPermutation);
    const std::vector<double> sig(x.size(), 1.0);
    std::vector<int> lista(static_cast<std::size_t>(ma));
    for (int j = 0; j < ma; ++j)
        lista[static_cast<std::size_t>(j)] = j;
    std::vector<double> a(static_cast<std::size_t>(ma), 0.0);
    DMatrix covar;
    double c = 0;
    LFIT(x, y, sig, c, covar, ma, lista, ma, a);
    if (chisq)
        *chisq = c;
    return a;
}

// Pearson correlation over the span from the first to the last non-zero y; zeros inside it count.
// For y = {0, 0, 3, 0, 5, 0} the indices 2 to 4 are used.
double CorrelationCoefficient(std::span<const double> x, std::span<const double> y)
{
    const std::size_t n = std::min(x.size(), y.size());
    std::size_t i0 = 0;
    while (i0 < n && y[i0] == 0.0)
        ++i0;
    if (i0 == n)
        return 0.0;
    std::size_t i1 = n - 1;
    // Needs no lower bound, because y[i0] is known to be non-zero.
    while (y[i1] == 0.0)
        --i1;
    const double count = static_cast<double>(i1 - i0 + 1);
    double mx = 0, my = 0;
    for (std::size_t i = i0; i <= i1; ++i) {
        mx += x[i] / count;
        my += y[i] / count;
    }
    double sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = i0; i <= i1; ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    // The tiny term turns 0/0 into 0 when x or y is constant.
    return sxy / (std::sqrt(sxx * syy) + 1e-20);
}

void HeapSort(std::span<std::int32_t> keys)
{
    detail::heapSortBy(keys, [&](std::size_t i, std::size_t j) { std::swap(keys[i], keys[j]); });
}

void HeapSort2(std::span<double> keys, std::span<double> companion)
{
    HeapSortWithObjects(keys, companion);
}

// Percentile of values[lo..hi], both ends included. That range is left sorted in the caller's
// memory.
double Percentile(std::span<double> values, int lo, int hi, double percent)
{
    if (lo < 0 || hi < lo || static_cast<std::size_t>(hi) >= values.size())
        throw ListIndexError(lo < 0 ? lo : hi);
    const auto range = values.subspan(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo + 1));
    std::sort(range.begin(), range.end());
    const std::size_t m = range.size();
    const double c = static_cast<double>(m) * percent / 100.0;
    // The k-th smallest value, 1-based.
    const auto kth = [&](double k) { return range[static_cast<std::size_t>(k) - 1]; };
    if (!(c >= 1.0))
        return range.front(); // also c = 0, negative and NaN percentages
    if (c >= static_cast<double>(m))
        return range.back();
    const double k = std::floor(c);
    // Ten values at 20 percent give c = 2, the second smallest; at 25 percent c = 2.5 gives the
    // mean of the second and third. As c < m here, k + 1 stays within the range.
    if (k == c)
        return kth(k);
    return (kth(k) + kth(k + 1)) / 2.0;
}

} // namespace ardeno
