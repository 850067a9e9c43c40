/*
 * Explains a sample spectrum as a weighted sum of component spectra and turns the weights into gas
 * percentages. The fit puts the components into the columns of a matrix, scales these to unit
 * length, solves by SVD or by the normal equations, and scales the coefficients back. The gas
 * routines work on such factors afterwards: corrections have to be applied before the results are
 * stored, because the stored percentages are computed from the factors as passed. They tie factor
 * k to component k and recognise a gas by the start of the component's legend.
 */
#include "core/MultiFit.h"

#include "core/Arithmetic.h"
#include "core/Axes.h"
#include "core/Errors.h"
#include "core/Fitting.h"
#include "core/PolyFit.h"
#include "core/Utils.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace ardeno {

namespace {

// Display axes that show a record in its own units. Units without a display code of their
// own (log(1/R), Kubelka-Munk, counts, counts/s, arbitrary units) read as stored.
Achsdata ownUnitAxes(const Spek_Type& s)
{
    Achsdata a;
    // An x unit outside 1 to 8 is treated as nanometres, so the axes hold a usable code for
    // unknown units too.
    a.XTyp = static_cast<std::uint8_t>(s.xachse >= 1 && s.xachse <= 8 ? s.xachse : xunit::Nanometer);
    switch (s.yachse) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 12: case 13:
        a.YTyp = static_cast<std::uint8_t>(s.yachse);
        break;
    default:
        a.YTyp = yunit::Absorbance;
        break;
    }
    return a;
}

// Solves the normal equations n·c = r by Gauss-Jordan elimination with full pivoting. The
// columns were scaled to unit length, so n has a unit diagonal: a pivot below 1e-8 (the
// square of the SVD's tolerance) means the components are too alike to be told apart.
Eigen::VectorXd solveNormalEquations(Eigen::MatrixXd n, Eigen::VectorXd r)
{
    // Both arguments are copies because the elimination overwrites them. Rows are not exchanged:
    // colOfRow remembers which unknown each row ends up solving. For n = (1, 0.5; 0.5, 1) and r =
    // (2, 2.5) the first pivot is 1, row 1 becomes (0, 0.75) with r 1.5, the second pivot 0.75
    // gives 2, and clearing row 0 leaves 1, so c = (1, 2).
    const Eigen::Index k = n.rows();
    std::vector<Eigen::Index> colOfRow(static_cast<std::size_t>(k));
    std::vector<bool> usedRow(static_cast<std::size_t>(k), false), usedCol(static_cast<std::size_t>(k), false);
    for (Eigen::Index step = 0; step < k; ++step) {
        double big = -1;
        Eigen::Index pr = -1, pc = -1;
        for (Eigen::Index i = 0; i < k; ++i) {
            if (usedRow[static_cast<std::size_t>(i)])
                continue;
            for (Eigen::Index j = 0; j < k; ++j)
                if (!usedCol[static_cast<std::size_t>(j)] && std::abs(n(i, j)) > big) {
                    big = std::abs(n(i, j));
                    pr = i;
                    pc = j;
                }
        }
        // The negated comparison also stops on NaN: no NaN entry is ever greater than big, so pr
        // stays -1 when nothing else is left to choose.
        if (pr < 0 || !(big > 1e-8))
            throw MathError(std::string(polyfiterror::Singular));
        usedRow[static_cast<std::size_t>(pr)] = true;
        usedCol[static_cast<std::size_t>(pc)] = true;
        colOfRow[static_cast<std::size_t>(pr)] = pc;
        const double pivot = n(pr, pc);
        n.row(pr) /= pivot;
        r(pr) /= pivot;
        for (Eigen::Index i = 0; i < k; ++i) {
            if (i == pr)
                continue;
            // The factor is copied first, since the row subtraction sets n(i, pc) to zero. Rows
            // above and below the pivot are both cleared, which is why no back substitution
            // follows.
            const double f = n(i, pc);
            if (f != 0) {
                n.row(i) -= f * n.row(pr);
                r(i) -= f * r(pr);
            }
        }
    }
    Eigen::VectorXd c(k);
    for (Eigen::Index i = 0; i < k; ++i)
        c(colOfRow[static_cast<std::size_t>(i)]) = r(i);
    return c;
}

} // namespace

void MultiComponentFit(std::span<const SpekPointer> components, const Spek_Type& sample, bool useSVD, int n,
                       std::vector<double>& coefficients)
{
    if (components.empty())
        return;
    // n is the index of the last component, not a count: n = 2 fits three components and needs a
    // list of at least three.
    if (n < 0 || static_cast<std::size_t>(n) >= components.size())
        throw ListIndexError(n);
    // The sample's units are used for the components as well, so both sides of the equations are
    // in the same quantity.
    const Achsdata axes = ownUnitAxes(sample);
    const Spek_Type& first = *components[0];
    if (first.OrdinatenWerte.empty() || sample.OrdinatenWerte.empty())
        throw Error(std::string(arithtext::NoCommonRange));

    double low = 0, high = 0;
    CommonXRange(sample, first, low, high, axes);
    // Written as a negation so that a NaN limit is rejected too.
    if (!(low <= high))
        throw Error(std::string(arithtext::NoCommonRange));
    // On a grid with falling x the index of low comes after that of high; the row count and the
    // start index i0 need the smaller one first.
    int i0 = IndexOfX(first, axes, low), i1 = IndexOfX(first, axes, high);
    OrderPairInt(i0, i1);

    const Eigen::Index rows = i1 - i0 + 1, cols = n + 1;
    Eigen::MatrixXd a(rows, cols);
    Eigen::VectorXd y(rows);
    const AxisConverter sampleConv(sample, axes), firstConv(first, axes);
    for (Eigen::Index j = 0; j < cols; ++j) {
        // Column-major: a column's values are contiguous.
        AxisConverter(*components[static_cast<std::size_t>(j)], axes)
            .yValues(std::span<double>(a.col(j).data(), static_cast<std::size_t>(rows)), i0);
    }
    // The first component's grid sets the x of each equation; the sample is read at that x, so its
    // own grid may differ in step or direction.
    for (Eigen::Index k = 0; k < rows; ++k)
        y(k) = sampleConv.yAtX(firstConv.x(i0 + static_cast<int>(k)));
    // A single NaN or infinite value would spread through the products into the coefficients, so
    // the fit ends here with the error text of the chosen solver.
    if (!a.allFinite() || !y.allFinite())
        throw MathError(std::string(useSVD ? fittext::SvdSingular : polyfiterror::Singular));

    Eigen::VectorXd scale = a.colwise().norm().transpose();
    for (Eigen::Index j = 0; j < cols; ++j) {
        // An all-zero component has length 0 and would cause a division by zero below.
        if (scale(j) == 0)
            throw MathError(std::string(useSVD ? fittext::SvdSingular : polyfiterror::Singular));
        a.col(j) /= scale(j);
    }

    Eigen::VectorXd c;
    if (useSVD) {
        Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        svd.setThreshold(1e-4);
        // The rank cannot exceed the number of rows, so this also catches a range with fewer
        // points than components.
        if (svd.rank() < cols)
            throw MathError(std::string(fittext::SvdSingular));
        c = svd.solve(y);
    } else {
        c = solveNormalEquations(a.transpose() * a, a.transpose() * y);
    }

    // The vector only grows: entries beyond index n in a longer one keep their old values.
    if (coefficients.size() < static_cast<std::size_t>(cols))
        coefficients.resize(static_cast<std::size_t>(cols), 0.0);
    // Undoes the column scaling. A column (3, 4) has length 5 and was fitted as (0.6, 0.8), so a
    // fitted 10 means a coefficient of 2.
    for (Eigen::Index j = 0; j < cols; ++j)
        coefficients[static_cast<std::size_t>(j)] = c(j) / scale(j);
}

void MultiComponentFit(const SpekList& components, const Spek_Type& sample, bool useSVD, int n,
                       std::vector<double>& coefficients)
{
    // The pointers are borrowed from components and used only during this call.
    std::vector<SpekPointer> pointers;
    pointers.reserve(components.size());
    for (const SpekPtr& s : components)
        pointers.push_back(s.get());
    MultiComponentFit(std::span<const SpekPointer>(pointers), sample, useSVD, n, coefficients);
}

SpekList& PureComponentSpectra()
{
    static SpekList list;
    return list;
}

namespace {

// The gas a legend names by its prefix, -1 for none. The prefixes exclude one another:
// "H2O " does not begin with "H2 ", "CO2" not with "CO ".
int gasOf(std::string_view legend, std::string_view co2Prefix)
{
    // The position in this list is the gas index. gasFactor in ApplyGasCorrections and result in
    // StoreGasResults are indexed with it, so the three lists must keep the same order.
    const std::string_view prefixes[] = {"N2 ", "O2 ", "H2 ", "CO ", co2Prefix, "CH4 ", "H2O "};
    for (int g = 0; g < 7; ++g)
        if (legend.starts_with(prefixes[g]))
            return g;
    return -1;
}

} // namespace

void ApplyGasCorrections(std::vector<double>& factors, std::span<const SpekPointer> fitted, const Spek_Type& sample,
                         const TPendrix& pendrix, const char* co2Prefix)
{
    const double gasFactor[] = {pendrix.FactorN2, pendrix.FactorO2, pendrix.FactorH2, pendrix.FactorCO,
                                pendrix.FactorCO2, pendrix.FactorCH4, pendrix.FactorH2O};
    const std::size_t n = std::min(factors.size(), fitted.size());
    if (pendrix.CalibrationValid)
        for (std::size_t k = 0; k < n; ++k)
            if (const int g = gasOf(fitted[k]->Text1.str(), co2Prefix); g >= 0)
                factors[k] *= gasFactor[g];
    // A Temperatur of -1 marks a sample without a temperature. A component at 300 and a sample at
    // 330 multiply the factor by 0.909, on top of the calibration factor.
    if (sample.Temperatur != -1 && pendrix.CorrectTemp)
        for (std::size_t k = 0; k < n; ++k)
            if (gasOf(fitted[k]->Text1.str(), "CO2 ") >= 0)
                factors[k] *= SafeDiv(fitted[k]->Temperatur, sample.Temperatur);
}

void StoreGasResults(TPendrix& pendrix, std::span<const SpekPointer> fitted, const std::vector<double>& factors,
                     bool absolute)
{
    double* result[] = {&pendrix.ResultN2, &pendrix.ResultO2,  &pendrix.ResultH2, &pendrix.ResultCO,
                        &pendrix.ResultCO2, &pendrix.ResultCH4, &pendrix.ResultH2O};
    double sum = 0;
    // Components without a gas prefix count in the sum too: factors 0.6, 0.3 and 0.1, the last one
    // not a gas, store 60 and 30 percent.
    for (double f : factors)
        sum += f;
    const double total = absolute ? 1.0 : sum;
    const std::size_t n = std::min(factors.size(), fitted.size());
    for (std::size_t k = 0; k < n; ++k)
        if (const int g = gasOf(fitted[k]->Text1.str(), "CO2 "); g >= 0)
            *result[g] = SafeDiv(factors[k], total) * 100;
}

} // namespace ardeno
