/*
 * Fits a polynomial to points by turning them into a small square linear system and inverting that
 * system in place. PolyFit checks its input, builds a matrix of powers of x, has
 * BuildNormalEquations condense it to n x n, and passes the result to GaussJordan. GaussJordan2
 * does the elimination and leaves a record of its pivots, which GaussJordan then uses to reorder
 * the inverse and to detect singularity. Failures leave as exceptions: MathError for numerical or
 * user-level problems, std::invalid_argument for mismatched storage.
 */
#include "core/PolyFit.h"

#include "core/Errors.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace ardeno {

namespace {

enum PivotState : int { Unused = 0, UsedOnce = 1 };

// One record array serves two indexings: row and column belong to the elimination step, while
// state belongs to the matrix column of the same index. A state above UsedOnce means that a column
// was picked again.
struct PivotRow {
    int row = 0;    // pivot row of this step
    int column = 0; // pivot column of this step
    int state = Unused;
};

// The elimination proper: on return A holds the inverse with its columns still permuted,
// rhs the solution, and table the pivot of every step.
void GaussJordan2(std::span<double> A, std::span<double> rhs, std::vector<PivotRow>& table, int n)
{
    const auto at = [&](int i, int k) -> double& { return A[static_cast<std::size_t>(i) * n + k]; };
    int irow = 0;
    int icol = 0;
    for (int step = 0; step < n; ++step) {
        // The largest element among unused rows and columns; the first maximum wins. When all
        // candidates are zero the previous pivot stays chosen and is caught as used twice.
        double big = 0.0;
        for (int j = 0; j < n; ++j) {
            if (table[j].state == UsedOnce)
                continue;
            for (int k = 0; k < n; ++k) {
                // A used column is excluded as well as a used row, so each pivot comes from the
                // part of the matrix not yet reduced.
                if (table[k].state == Unused) {
                    if (std::fabs(at(j, k)) > big) {
                        big = std::fabs(at(j, k));
                        irow = j;
                        icol = k;
                    }
                } else if (table[k].state > UsedOnce) {
                    throw MathError(std::string(polyfiterror::Singular2));
                }
            }
        }
        ++table[icol].state;
        // Swapping rows brings the pivot onto the diagonal. The matching column interchange is
        // only recorded in table, which is why the inverse comes out permuted.
        if (irow != icol) {
            for (int k = 0; k < n; ++k)
                SwapDoubles(at(irow, k), at(icol, k));
            SwapDoubles(rhs[irow], rhs[icol]);
        }
        table[step].row = irow;
        table[step].column = icol;

        const double pivot = at(icol, icol);
        if (pivot == 0.0)
            throw MathError(std::string(fittext::DivisionByZero));
        const double pivinv = 1.0 / pivot;
        // Writing 1 before scaling makes this cell end as 1/pivot, so the inverse grows in the
        // storage of A without a second matrix.
        at(icol, icol) = 1.0;
        for (int k = 0; k < n; ++k)
            at(icol, k) *= pivinv;
        rhs[icol] *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol)
                continue;
            // The factor must be saved before its cell is zeroed; the zeroed cell then collects
            // the inverse's entry.
            const double dum = at(ll, icol);
            at(ll, icol) = 0.0;
            for (int k = 0; k < n; ++k)
                at(ll, k) -= at(icol, k) * dum;
            rhs[ll] -= rhs[icol] * dum;
        }
    }
}

} // namespace

void GaussJordan(std::span<double> A, std::span<const double> b, bool& singular, int n, std::span<double> solution)
{
    singular = false;
    if (n <= 0)
        return;
    const auto nn = static_cast<std::size_t>(n);
    if (A.size() < nn * nn || b.size() < nn || solution.size() < nn)
        throw std::invalid_argument("GaussJordan: storage smaller than n");
    // Working on a copy leaves b unchanged, and solution is written only after every check has
    // passed.
    std::vector<double> rhs(b.begin(), b.begin() + n);
    std::vector<PivotRow> table(nn);
    GaussJordan2(A, rhs, table, n);

    // Undo the column interchanges in reverse order of the steps.
    for (int step = n - 1; step >= 0; --step) {
        const int r = table[step].row;
        const int c = table[step].column;
        // Only the columns of A need this. Each pivot row was moved to the index of its column, so
        // rhs already lists the unknowns in order.
        if (r != c) {
            for (int k = 0; k < n; ++k)
                SwapDoubles(A[k * nn + r], A[k * nn + c]);
        }
    }
    // Catches a repeat pick in the last step, which no later search would see. For the matrix 1 1
    // / 1 1, step 0 leaves 0 as the only candidate, step 1 picks column 0 again, and its state
    // becomes 2.
    for (const PivotRow& p : table) {
        if (p.state != UsedOnce) {
            singular = true;
            throw MathError(std::string(polyfiterror::Singular));
        }
    }
    std::copy(rhs.begin(), rhs.end(), solution.begin());
}

void BuildNormalEquations(std::span<const double> X, std::span<const double> y, int n, int m, std::span<double> A,
                          std::span<double> b)
{
    const auto nn = static_cast<std::size_t>(n);
    const auto mm = static_cast<std::size_t>(m);
    if (n <= 0 || m < 0 || X.size() < mm * nn || y.size() < mm || A.size() < nn * nn || b.size() < nn)
        throw std::invalid_argument("BuildNormalEquations: storage smaller than n, m");
    for (std::size_t i = 0; i < nn; ++i) {
        // The product is symmetric, so only the lower triangle is summed and then mirrored.
        for (std::size_t k = 0; k <= i; ++k) {
            double sum = 0.0;
            for (std::size_t p = 0; p < mm; ++p)
                sum += X[p * nn + i] * X[p * nn + k];
            A[i * nn + k] = sum;
            A[k * nn + i] = sum;
        }
        double sum = 0.0;
        for (std::size_t p = 0; p < mm; ++p)
            sum += y[p] * X[p * nn + i];
        b[i] = sum;
    }
}

namespace {

// Fewer distinct x values than terms make XtX singular; rounding can hide that from the
// elimination, which would then return meaningless coefficients.
bool fewerDistinctXThan(std::span<const double> x, int n)
{
    if (n <= 1)
        return false;
    std::vector<double> sorted(x.begin(), x.end());
    std::sort(sorted.begin(), sorted.end());
    const auto distinct = std::unique(sorted.begin(), sorted.end()) - sorted.begin();
    return distinct < n;
}

} // namespace

std::vector<double> PolyFit(std::span<const double> x, std::span<const double> y, int n, double& r)
{
    if (x.size() != y.size())
        throw std::invalid_argument("PolyFit: x and y differ in length");
    if (n <= 0)
        throw MathError(std::string(polyfiterror::LessThanOneTerm));
    const auto m = static_cast<int>(x.size());
    if (m < 2)
        throw MathError(std::string(polyfiterror::LessThanTwoPoints));
    if (fewerDistinctXThan(x, n))
        throw MathError(std::string(polyfiterror::Singular));

    const auto nn = static_cast<std::size_t>(n);
    const auto mm = static_cast<std::size_t>(m);
    std::vector<double> X(mm * nn);
    // Each row holds ascending powers, each built from the one before: x = 2 with n = 4 gives 1,
    // 2, 4, 8.
    for (std::size_t i = 0; i < mm; ++i) {
        X[i * nn] = 1.0;
        for (std::size_t j = 1; j < nn; ++j)
            X[i * nn + j] = x[i] * X[i * nn + j - 1];
    }
    std::vector<double> A(nn * nn);
    std::vector<double> b(nn);
    BuildNormalEquations(X, y, n, m, A, b);
    std::vector<double> c(nn);
    bool singular = false;
    GaussJordan(A, b, singular, n, c);

    double ssres = 0.0;
    double s = 0.0;
    double ss = 0.0;
    for (std::size_t p = 0; p < mm; ++p) {
        double fitted = 0.0;
        for (std::size_t k = 0; k < nn; ++k)
            fitted += c[k] * X[p * nn + k];
        ssres += (fitted - y[p]) * (fitted - y[p]);
        s += y[p];
        ss += y[p] * y[p];
    }
    // Total squared deviation from the mean: y = 1, 2, 3 gives 14 - 36/3 = 2. A one-term fit
    // returns the mean 2, so ssres is also 2, q is 1 and r is 0.
    const double sstot = ss - s * s / m;
    const double q = sstot != 0.0 ? ssres / sstot : 0.0;
    // A residual at or above the total variation gives 0, which also keeps the square root's
    // argument from going negative.
    r = q >= 1.0 ? 0.0 : std::sqrt(1.0 - q);
    return c;
}

} // namespace ardeno
