/*
 * Gives a spectrum a new x axis in three ways: calibrating it with a polynomial, turning
 * wavelengths into Raman shifts, or sampling it on a chosen grid. A record's x grid is only a
 * start and a step, so unevenly spaced new positions are collected as x/y pairs and handed to
 * storeResampledPairs. Calibration edits the record in place once its checks have passed; the
 * other two fill a new record whose AnzahlWerte is set to 0 until values are stored. Unusable
 * parameters are reported through ShowMessage and end the call.
 */
#include "core/AxisTransforms.h"

#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Resample.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace ardeno {

namespace {
// Decides whether a Jacobian applies. In these units a value is an amount per x interval, so
// stretching the axis changes it; an absorbance belongs to its x and must stay as it is.
bool isCountingUnit(int yachse)
{
    return yachse == yunit::Intensity || yachse == yunit::Counts || yachse == yunit::CountsPerSecond ||
           yachse == yunit::ArbitraryUnits;
}

// Multiplies every value by sumPlain / sumCorrected when that ratio is positive, so the
// total intensity stays what it was.
void keepTotalIntensity(Spek_Type& s, double sumPlain, double sumCorrected)
{
    // Sums of 300 before and 150 after the correction give a factor of 2. A zero, negative or
    // non-finite ratio leaves the values alone.
    const double ratio = sumCorrected != 0 ? sumPlain / sumCorrected : 0.0;
    if (ratio > 0 && std::isfinite(ratio))
        for (double& v : s.OrdinatenWerte)
            v *= ratio;
}

double polynomial(std::span<const double> c, double x)
{
    // Horner's scheme from the highest coefficient down, c[0] being the constant: {1, 2, 3} at x =
    // 2 runs 3, 8, 17.
    double r = 0;
    for (std::size_t j = c.size(); j-- > 0;)
        r = r * x + c[j];
    return r;
}

// c1 + 2 c2 x + 3 c3 x^2 + 4 c4 x^3 over the coefficients given.
double polynomialSlope(std::span<const double> c, double x)
{
    // The same scheme on the derivative, stopping before the constant: {1, 2, 3} at x = 2 runs 6,
    // 14.
    double r = 0;
    for (std::size_t j = c.size(); j-- > 1;)
        r = r * x + static_cast<double>(j) * c[j];
    return r;
}
// cd := log10(20) / the largest value (0 when that is not above 0).
void setCd(const Spek_Type& s, double largest)
{
    // A largest value of 2.602 gives about 0.5.
    s.cd = largest > 0 ? std::log10(20.0) / largest : 0.0;
}

} // namespace

// Two coefficients become the start and step of the grid, so they act on the point index: {400,
// 0.5} puts point 10 at 405. Three or more form a polynomial in the display x of achsen and need
// resampling.
void CalibrateXAxis(Spek_Type& spek, std::span<const double> c, int targetAxis, Achsdata achsen)
{
    if (c.size() < 2)
        return ShowMessage(std::string(transformtext::NoCoefficients));
    const int n = static_cast<int>(spek.OrdinatenWerte.size());
    if (n < 4)
        return ShowMessage(std::string(transformtext::NoValues));
    if (targetAxis == -1)
        targetAxis = xunit::Nanometer;
    const bool pixelRecord = spek.xachse == xunit::Pixel;
    const bool wavelengthRecord = spek.xachse == xunit::Nanometer;

    std::vector<double> xNew, yNew;
    std::vector<double> original;
    double sumPlain = 0, sumCorrected = 0;
    bool jacobian = false;
    // A zero step would put every point at the same x.
    if (c.size() == 2 && !(c[1] != 0 && std::isfinite(c[1])))
        return ShowMessage(std::string(transformtext::NotMonotonic));
    if (c.size() > 2) {
        // The new x of every point; a polynomial that turns within the spectrum would map
        // two points onto one x and its derivative would vanish there.
        const AxisConverter conv(spek, achsen);
        std::vector<double> x(static_cast<std::size_t>(n));
        conv.xValues(x);
        for (const double v : x)
            xNew.push_back(polynomial(c, v));
        // The end points set the direction, so falling calibrations are accepted too. Checking the
        // slope as well as the differences catches a turn between points: {0, 1, -0.01} over 0 to
        // 60 ends higher than it starts, but its slope at 51 is -0.02. The negated comparisons
        // also reject NaN.
        const double sign = xNew.back() > xNew.front() ? 1.0 : -1.0;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const bool rising = i == 0 || sign * (xNew[k] - xNew[k - 1]) > 0;
            if (!rising || !(sign * polynomialSlope(c, x[k]) > 0) || !std::isfinite(xNew[k]))
                return ShowMessage(std::string(transformtext::NotMonotonic));
        }
        jacobian = options().Process_Calibrate_Jacobian;
        if (jacobian && !isCountingUnit(spek.yachse)) {
            ShowMessage(std::string(transformtext::JacobianNotApplicable));
            jacobian = false;
        }
        // The converter reads the record live, so all values are collected here before the record
        // is changed below.
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const double stored = spek.OrdinatenWerte[k];
            original.push_back(stored);
            if (jacobian) {
                const double y = conv.y(i);
                // By the slope's magnitude: a falling calibration must not make intensities negative.
                const double corrected = y / std::abs(polynomialSlope(c, x[k]));
                sumPlain += y;
                sumCorrected += corrected;
                yNew.push_back(conv.store(corrected));
            } else {
                yNew.push_back(stored);
            }
        }
    }

    // Records the chain of conversions, using the axis the record had on entry; xachse is
    // overwritten only at the end.
    if (pixelRecord)
        spek.xtransformtype = targetAxis == xunit::RamanShift ? xtransform::PixelToRaman : xtransform::PixelToWavelength;
    else if (wavelengthRecord && targetAxis == xunit::RamanShift) {
        if (spek.xtransformtype == xtransform::None)
            spek.xtransformtype = xtransform::WavelengthToRaman;
        else if (spek.xtransformtype == xtransform::PixelToWavelength)
            spek.xtransformtype = xtransform::PixelToWavelengthToRaman;
    }

    if (c.size() == 2) {
        spek.StartX = c[0];
        spek.dX = c[1];
        // The untransformed values, one per point (a list left from an earlier calibration
        // is replaced, not extended).
        if (pixelRecord)
            spek.PixelWerte = spek.OrdinatenWerte;
        else if (wavelengthRecord)
            spek.WlWerte = spek.OrdinatenWerte;
        double largest = 0;
        for (double v : spek.OrdinatenWerte)
            largest = std::max(largest, v);
        setCd(spek, largest);
    } else {
        if (pixelRecord)
            spek.PixelWerte = original;
        else if (wavelengthRecord) {
            spek.WlWerte = original;
            // The old grid has to be saved before storeResampledPairs gives the record its new
            // one.
            spek.Wl_StartX = spek.StartX;
            spek.Wl_dX = spek.dX;
        }
        storeResampledPairs(spek, xNew, yNew);
        if (jacobian)
            keepTotalIntensity(spek, sumPlain, sumCorrected);
    }
    spek.xachse = targetAxis;
    if (targetAxis == xunit::RamanShift)
        spek.Methode = method::Raman;
    applyAxisOrientation(spek, false);
}

void RamanShiftSpek(SpekPtr& result, const Spek_Type& source, int ramanStart, double laser, bool fullRange,
                    Achsdata achsen)
{
    const int n = static_cast<int>(source.OrdinatenWerte.size());
    if (n == 0 || source.StartX == -1)
        return;
    result = CopySpek(source, false);
    result->AnzahlWerte = 0;
    // The shift is computed from wavelengths, whatever unit the view shows; the values are
    // read as stored (display y type 2), because the result keeps the source's y axis code.
    achsen.XTyp = xunit::Nanometer;
    achsen.YTyp = yunit::Absorbance;
    const AxisConverter conv(source, achsen);
    // The last point must lie beyond the laser wavelength, or it would have no positive shift. For
    // a 532 nm laser, 550 nm gives 18797 - 18182, about 615 per cm.
    if (!(laser > 0) || !(conv.x(n - 1) > laser))
        return ShowMessage(std::string(transformtext::LaserOutOfRange));

    if (!options().Process_Raman_KeepLegend)
        result->Text1 = source.Text1 + transformtext::RamanSuffix;
    result->xachse = xunit::RamanShift;
    result->Methode = method::Raman;
    result->Wellenlaenge = laser;
    result->Text3 = std::string(transformtext::RamanText3) + formatF(laser, 15, 3);
    if (fullRange) {
        // 100 below the first point's shift; every point when that lies below any int (a
        // first x at or near 0).
        const double below = std::nearbyint(1e7 / laser - 1e7 / conv.x(0)) - 100;
        // Both limits matter because converting a double outside the int range is undefined. With
        // a 532 nm laser and a first x of 500, the start is -1203 - 100 = -1303, so the first
        // point passes the test below.
        ramanStart = below > INT_MIN ? static_cast<int>(std::min(below, static_cast<double>(INT_MAX))) : INT_MIN;
    }

    if (source.xtransformtype == xtransform::PixelToWavelength) {
        result->xtransformtype = xtransform::PixelToWavelengthToRaman;
        result->PixelWerte = source.PixelWerte;
    } else if (source.xtransformtype == xtransform::None) {
        result->xtransformtype = xtransform::WavelengthToRaman;
    }
    // Keeps the source values and their grid beside the Raman data, which lie on a different grid.
    result->WlWerte = source.OrdinatenWerte;
    result->Wl_StartX = source.StartX;
    result->Wl_dX = source.dX;

    bool jacobian = options().Process_Raman_Jacobian;
    if (jacobian && !isCountingUnit(source.yachse)) {
        ShowMessage(std::string(transformtext::JacobianNotApplicable));
        jacobian = false;
    }
    std::vector<double> xs, ys;
    double sumPlain = 0, sumCorrected = 0;
    for (int i = 0; i < n; ++i) {
        const double x = conv.x(i);
        // A shift needs a positive wavelength; this also skips NaN.
        if (!(x > 0))
            continue;
        const double shift = 1e7 / laser - 1e7 / x;
        if (shift <= ramanStart)
            continue;
        double y = conv.y(i);
        if (jacobian) {
            sumPlain += y;
            // The shift changes with x at a rate of 1e7 / x², so dividing by that rate means
            // multiplying by x². The constant 1e7 can be dropped because keepTotalIntensity
            // rescales the result by the ratio of the two sums.
            y *= x * x;
            sumCorrected += y;
        }
        xs.push_back(shift);
        ys.push_back(y);
    }
    if (!storeResampledPairs(*result, xs, ys)) {
        result->OrdinatenWerte.clear();
        result->AnzahlWerte = 0;
        return ShowMessage(std::string(transformtext::NothingAboveRamanStart));
    }
    applyAxisOrientation(*result, true);
    if (jacobian)
        keepTotalIntensity(*result, sumPlain, sumCorrected);
}

void ResampleSpek(SpekPtr& result, const Spek_Type& source, int newX, int newY, double start, double end, double step,
                  Achsdata achsen)
{
    result = CopySpek(source, false);
    result->AnzahlWerte = 0;
    // newX is only a label here: start, end and step are read in the unit of achsen.XTyp, so the
    // two must agree.
    result->xachse = newX;
    result->yachse = newY;
    result->Text3 = transformtext::ResampledText3;
    if (!options().Process_Resample_KeepLegend)
        result->Text1 = source.Text1 + transformtext::ResampledSuffix;

    if (start == end)
        return ShowMessage(std::string(transformtext::StartIsEnd));
    // The step must point from start to end, so a falling range needs a negative step.
    if (!(step != 0) || !std::isfinite(step) || (end - start) / step < 0 || !std::isfinite(start) ||
        !std::isfinite(end))
        return ShowMessage(std::string(transformtext::BadStep));
    // 400 to 700 in steps of 0.5 gives 601 points. The count stays a double, so a huge or infinite
    // one is refused before the loop allocates anything.
    const double count = std::floor((end - start) / step) + 1;
    if (!(count <= MaxResamplePoints))
        return ShowMessage(std::string(transformtext::TooManyPoints));

    achsen.YTyp = yunit::Absorbance;
    const AxisConverter conv(source, achsen);
    std::vector<double> xs, ys;
    const bool rising = start <= end;
    // Each x is computed from the index, so rounding errors do not add up. The start is taken
    // without a test, which guarantees that xs.front() exists below.
    for (long long h = 0;; ++h) {
        const double x = start + static_cast<double>(h) * step;
        if (h > 0 && (rising ? !(x <= end) : !(x >= end)))
            break;
        xs.push_back(x);
        // Positions more than half a point outside the source yield 0, so a range wider than the
        // source is padded.
        ys.push_back(conv.yAtX(x));
    }
    if (!storeResampledPairs(*result, xs, ys)) {
        // A single point: its value on a grid of one point with the step asked for.
        result->StartX = xs.front();
        result->dX = step;
        result->OrdinatenWerte = ys;
        result->AnzahlWerte = static_cast<std::int32_t>(ys.size());
        setCd(*result, std::max(0.0, ys.front()));
    }
    applyAxisOrientation(*result, true);
}

} // namespace ardeno
