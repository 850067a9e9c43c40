/*
 * Turns spectra into corrected, normalised or cut ones, working mostly on display values that
 * AxisConverter derives from the stored ones. The operations that build a new spectrum start from
 * a copy without values, append the computed points and set the point count last; a refusal leaves
 * that copy empty and shows a message. The normalisations and the mean subtraction instead rewrite
 * the record they are given. Ranges arrive as x bounds and become index pairs that are put in
 * order first, because an x axis may run either way.
 */
#include "core/Corrections.h"

#include "core/Arithmetic.h"
#include "core/Fitting.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ardeno {

CorrectionSettings& correctionSettings()
{
    static CorrectionSettings s;
    return s;
}

namespace {
// Result := a copy of source without values but with its pixel and wavelength lists, dated now.
void startResult(SpekPtr& result, const Spek_Type& source, bool keepLegend, std::string_view suffix)
{
    result = CopySpekWithLists(source);
    if (!keepLegend)
        result->Text1 = source.Text1 + suffix;
    result->Datum = DateTimeToStr(NowDateTime());
}

void finish(Spek_Type& result)
{
    // AnzahlWerte repeats the size of OrdinatenWerte, so this has to run after the last change to
    // the values.
    result.AnzahlWerte = static_cast<std::int32_t>(result.OrdinatenWerte.size());
}

// Refusal: the message is shown and the result keeps no values.
void refuse(Spek_Type& result, std::string_view text)
{
    result.OrdinatenWerte.clear();
    finish(result);
    ShowMessage(std::string(text));
}

std::vector<double> displayValues(const Spek_Type& s, const Achsdata& achsen)
{
    // Sized from the stored vector, not from AnzahlWerte, so the result matches OrdinatenWerte
    // point for point.
    std::vector<double> y(s.OrdinatenWerte.size());
    AxisConverter(s, achsen).yValues(y);
    return y;
}

// The smallest fraction the stored form of transmittance and reflectance holds.
constexpr double SmallestFraction = 1e-10;
} // namespace

double kubelkaMunk(double r)
{
    // The negated comparison also catches NaN, which r <= 0 would let through. For r = 0 the
    // result is then about 5e9 instead of a division by zero; r = 0.5 gives 0.25 / 1 = 0.25.
    if (!(r > 0))
        r = SmallestFraction;
    return (1 - r) * (1 - r) / (2 * r);
}

double log1R(double r)
{
    // Same clamp as in kubelkaMunk, NaN included: the largest result this can give is 10, and r =
    // 0.1 gives 1.
    if (!(r > 0))
        r = SmallestFraction;
    return -std::log10(r);
}

void SNVSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen)
{
    startResult(result, source, correctionSettings().SnvKeepLegend, correctiontext::SnvSuffix);
    // achsen is a by-value copy, so forcing the y unit here does not reach the caller.
    achsen.YTyp = yunit::Absorbance;
    const auto y = displayValues(source, achsen);
    if (y.empty())
        return;
    double sum = 0;
    for (double v : y)
        sum += v;
    const double mean = sum / static_cast<double>(y.size());
    double ss = 0;
    for (double v : y)
        ss += (v - mean) * (v - mean);
    // Sample deviation with n - 1; a single point would divide by zero, so it counts as spread 0
    // and is refused below. Values 1, 2, 3 have mean 2 and sd 1 and become -1, 0, 1.
    const double sd = y.size() > 1 ? std::sqrt(ss / static_cast<double>(y.size() - 1)) : 0.0;
    // A spread below the rounding of the values themselves is no spread.
    double magnitude = 0;
    for (double v : y)
        magnitude = std::max(magnitude, std::abs(v));
    // The limit scales with the data: values around 1 need an sd above 1e-12. Written negated so
    // that an all-zero spectrum (0 > 0) and a NaN sd are refused too.
    if (!(sd > 1e-12 * magnitude) || !std::isfinite(sd))
        return refuse(*result, correctiontext::SnvConstant);
    for (double v : y)
        result->OrdinatenWerte.push_back((v - mean) / sd);
    finish(*result);
}

void MSCSpek(SpekPtr& result, const Spek_Type& source, const Spek_Type& reference, Achsdata achsen)
{
    startResult(result, source, correctionSettings().MscKeepLegend, correctiontext::MscSuffix);
    achsen.YTyp = yunit::Absorbance;
    const auto y = displayValues(source, achsen);
    if (y.empty())
        return;
    // Pairs (reference at the source's x, source y) where the reference has values.
    std::vector<double> ref, src;
    const int nRef = static_cast<int>(reference.OrdinatenWerte.size());
    if (nRef > 0) {
        const AxisConverter refConv(reference, achsen), srcConv(source, achsen);
        // The ends are taken from the first and last point and then ordered, since the reference's
        // x may fall with the index.
        double lo = refConv.x(0);
        double hi = refConv.x(nRef - 1);
        OrderPairDouble(lo, hi);
        for (std::size_t i = 0; i < y.size(); ++i) {
            const double x = srcConv.x(static_cast<int>(i));
            if (x >= lo && x <= hi) {
                ref.push_back(refConv.yAtX(x));
                src.push_back(y[i]);
            }
        }
    }
    // A straight line needs two points; fewer leave intercept and slope undetermined.
    if (ref.size() < 2)
        return refuse(*result, correctiontext::MscNoOverlap);
    const auto [refMin, refMax] = std::minmax_element(ref.begin(), ref.end());
    const double refSpread = *refMax - *refMin;
    if (!(refSpread > 0))
        return refuse(*result, correctiontext::MscConstantReference);
    // The 2 asks for two coefficients, intercept c[0] and slope c[1]. Reference 1, 2, 3 with
    // source 3, 5, 7 gives a = 1 and b = 2, and (y - a) / b brings the source back to 1, 2, 3.
    const auto c = LfitPolynomial(ref, src, 2);
    const double a = c[0];
    const double b = c[1];
    // A slope that moves the fit by less than the rounding of the source's values is 0: the
    // source does not follow the reference (a constant source fits with a slope of 1e-17 or so).
    double srcMagnitude = 0;
    for (double v : src)
        srcMagnitude = std::max(srcMagnitude, std::abs(v));
    // Guards the division by b below. With source values up to 0.5 and a reference spread of 2,
    // slopes up to 2.5e-13 count as zero.
    if (!std::isfinite(b) || !std::isfinite(a) || std::abs(b) * refSpread <= 1e-12 * srcMagnitude || b == 0)
        return refuse(*result, correctiontext::MscZeroSlope);
    // Runs over y, not src: points outside the reference's range had no part in the fit but are
    // corrected with the same line.
    for (double v : y)
        result->OrdinatenWerte.push_back((v - a) / b);
    finish(*result);
}

namespace {
// What f returns is stored as it is, without a conversion back, so yachse has to change to the new
// unit along with the values.
void reflectanceTransform(SpekPtr& result, const Spek_Type& source, Achsdata achsen, bool keepLegend,
                          std::string_view suffix, double (*f)(double), int newYAxis)
{
    startResult(result, source, keepLegend, suffix);
    achsen.YTyp = yunit::Reflectance;
    for (double r : displayValues(source, achsen))
        result->OrdinatenWerte.push_back(f(r));
    result->yachse = newYAxis;
    finish(*result);
}
} // namespace

void KubelkaMunkSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen)
{
    reflectanceTransform(result, source, achsen, correctionSettings().KubelkaMunkKeepLegend,
                         correctiontext::KubelkaMunkSuffix, kubelkaMunk, yunit::KubelkaMunk);
}

void Log1RSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen)
{
    reflectanceTransform(result, source, achsen, correctionSettings().Log1RKeepLegend, correctiontext::Log1RSuffix,
                         log1R, yunit::Log1R);
}

namespace {
// Every point's display y divided by d and stored back.
void divideAll(Spek_Type& spek, const Achsdata& achsen, double d)
{
    // The division happens in display units and storeValues converts back. Dividing the stored
    // numbers directly would differ wherever the stored y unit is not proportional to the
    // displayed one.
    auto y = displayValues(spek, achsen);
    for (double& v : y)
        v = SafeDiv(v, d);
    AxisConverter(spek, achsen).storeValues(y, spek.OrdinatenWerte);
}
} // namespace

bool NormalizeToMax(Spek_Type& spek, Achsdata achsen, double xFrom, double xTo)
{
    if (spek.Typ == typ::Unconverted)
        return false;
    int i0 = IndexOfX(spek, achsen, xTo);
    int i1 = IndexOfX(spek, achsen, xFrom);
    OrderPairInt(i0, i1);
    if (i0 == i1 || i0 < 0)
        return false;
    std::vector<double> shown(static_cast<std::size_t>(i1 - i0 + 1));
    AxisConverter(spek, achsen).yValues(shown, i0);
    // Starting at 0 means m stays 0 when the range has no positive value, and the fallback below
    // takes over. For -2 and -4, largestMagnitude is -4 and m becomes 4, giving -0.5 and -1;
    // taking the absolute value keeps the signs.
    double m = 0;
    double largestMagnitude = 0;
    for (const double v : shown) {
        m = std::max(m, v);
        if (std::abs(v) > std::abs(largestMagnitude))
            largestMagnitude = v;
    }
    if (m == 0)
        m = std::abs(largestMagnitude);
    if (!(m > 0) || !std::isfinite(m)) {
        // Dividing by 0 would overwrite the whole spectrum with zeros.
        ShowMessage(std::string(correctiontext::NormalizeAllZero));
        return false;
    }
    // The range only supplies the divisor; points outside it are scaled as well.
    divideAll(spek, achsen, m);
    return true;
}

bool NormalizeToArea(Spek_Type& spek, Achsdata achsen, double xFrom, double xTo)
{
    if (spek.Typ == typ::Unconverted || IndexOfX(spek, achsen, xFrom) < 0)
        return false;
    const double area = AreaUnderCurve(spek, 100, achsen, xFrom, xTo);
    if (area == 0 || !std::isfinite(area)) {
        ShowMessage(std::string(correctiontext::NormalizeZeroArea));
        return false;
    }
    divideAll(spek, achsen, area);
    return true;
}

void NormalizeAreasToHighestPeak(std::span<const SpekPtr> list, Achsdata achsen, double xFrom, double xTo)
{
    // Two passes, because the common divisor is known only after every spectrum has been scaled to
    // its area. Maxima of 0.5 and 0.2 after the first pass give m = 0.5 and end as 1 and 0.4.
    double m = 0;
    for (const SpekPtr& s : list) {
        NormalizeToArea(*s, achsen, xFrom, xTo);
        if (s->AnzahlWerte <= 0)
            continue;
        const int i1 = IndexOfX(*s, achsen, xFrom), i2 = IndexOfX(*s, achsen, xTo);
        double mx = 0;
        IndexRangeMaximum(*s, std::min(i1, i2), std::max(i1, i2), mx, achsen);
        m = std::max(m, mx);
    }
    if (m <= 0)
        return;
    for (const SpekPtr& s : list) {
        // The smaller of the stated count and the real vector size, so the spans below never reach
        // past the values.
        const int n = std::min<int>(s->AnzahlWerte, static_cast<int>(s->OrdinatenWerte.size()));
        if (n <= 0)
            continue;
        const AxisConverter conv(*s, achsen);
        std::vector<double> y(static_cast<std::size_t>(n));
        conv.yValues(y);
        for (double& v : y)
            v /= m;
        conv.storeValues(y, std::span<double>(s->OrdinatenWerte.data(), y.size()));
    }
}

void SubtractRangeMean(Spek_Type& spek, Achsdata achsen, double xFrom, double xTo)
{
    if (spek.Typ == typ::Unconverted)
        return;
    int i0 = IndexOfX(spek, achsen, xFrom);
    int i1 = IndexOfX(spek, achsen, xTo);
    OrderPairInt(i0, i1);
    if (i0 < 0)
        return;
    double sum = 0;
    // Both ends are included, so the count i1 - i0 + 1 is at least 1. Stored values 2, 4, 9 with
    // the range on the first two have mean 3 and become -1, 1, 6.
    for (int i = i0; i <= i1; ++i)
        sum += spek.OrdinatenWerte[static_cast<std::size_t>(i)];
    const double mean = sum / (i1 - i0 + 1);
    for (double& v : spek.OrdinatenWerte)
        v -= mean;
}

void CutSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen, double xFrom, double xTo)
{
    result = CopySpek(source, false);
    if (!options().Process_Cutoff_KeepLegend)
        result->Text1 = correctiontext::CutPrefix + source.Text1;
    OrderPairDouble(xFrom, xTo);
    result->StartX = -1;
    SetXAxisFromRange(*result, source, achsen, xFrom, xTo);
    // Assigned after SetXAxisFromRange so that the source's step stands, whatever that call left
    // there.
    result->dX = source.dX;
    int i0 = IndexOfX(source, achsen, xFrom);
    int i1 = IndexOfX(source, achsen, xTo);
    OrderPairInt(i0, i1);
    // i1 is included, hence the + 1: indices 2 to 5 give four values. A negative index means no
    // point was found, and the result stays without values.
    if (i0 >= 0)
        result->OrdinatenWerte.assign(source.OrdinatenWerte.begin() + i0, source.OrdinatenWerte.begin() + i1 + 1);
    // Must come before CutParallelLists, which takes its length from AnzahlWerte.
    finish(*result);
    // The pixel and wavelength lists are cut like the values, so that point k of every list
    // stays one point.
    CutParallelLists(*result, source, i0, result->AnzahlWerte);
}

} // namespace ardeno
