/*
 * Smooths spectra and computes baselines, derivatives and detrended copies. The usual path turns
 * stored values into display values through AxisConverter, computes on plain vectors and writes
 * the outcome into a result record. Window ends are treated in two ways: filters with a fixed
 * window length see the record mirrored at its ends, while the fits and averages around one point
 * cut their window there. The type of smoothing or baseline and its parameters are largely read
 * from the shared options and smoothing settings during the call, so they have to be set
 * beforehand.
 */
#include "core/Smoothing.h"

#include "core/Arithmetic.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Fitting.h"
#include "core/Options.h"
#include "core/PolyFit.h"
#include "core/Statistics.h"
#include "core/Utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace ardeno {

// One shared instance, created on first use. Code that changes it for a single computation has to
// put the old values back, as the screening does around its baseline.
SmoothingSettings& smoothingSettings()
{
    static SmoothingSettings settings;
    return settings;
}

namespace {

using Values = std::vector<double>;

// The number of values actually stored, which need not agree with AnzahlWerte; loops over
// OrdinatenWerte rely on this one.
int count(const Spek_Type& s)
{
    return static_cast<int>(s.OrdinatenWerte.size());
}

// For indices known to be 0 or more; a negative one would wrap to a huge subscript.
std::size_t uz(long long i)
{
    return static_cast<std::size_t>(i);
}

Values displayY(const AxisConverter& conv, int n)
{
    Values v(uz(n));
    conv.yValues(v);
    return v;
}

Values displayX(const AxisConverter& conv, int n)
{
    Values v(uz(n));
    conv.xValues(v);
    return v;
}

// Half a window: W means floor(W / 2) points on each side (none for a negative W).
int halfOf(int w)
{
    // Widths 4 and 5 both give 2 points on each side, thus a window of 5; widths 0 and 1 give the
    // point alone.
    return std::max(w / 2, 0);
}

// The display values of a record and the value its display gives outside it.
struct Sequence {
    Values y;
    // Stands in for positions whose mirror image lies beyond the record, which happens when half
    // the window is as long as the record or longer.
    double neutral = 0;

    long long size() const { return static_cast<long long>(y.size()); }
};

Sequence displaySequence(const AxisConverter& conv, int n)
{
    return {displayY(conv, n), conv.y(-1)};
}

// The source index that position t (counted from point 0) of the extended sequence
// mirrors: points 1, 2, ... before the start, n-2, n-3, ... after the end.
long long mirrorIndex(long long t, long long n)
{
    // The end points are not repeated. With n = 5, position -2 maps to 2, position 5 to 3 and
    // position 6 to 2. The result can itself lie outside the record, for example 7 for position
    // -7, and callers have to deal with that.
    if (t < 0)
        return -t;
    if (t < n)
        return t;
    return 2 * n - 2 - t;
}

// Fills the h mirrored values on each side of ext, whose middle n values hold the record's.
void mirrorEnds(Values& ext, long long n, int h, double neutral)
{
    // Reads from the middle of ext and writes to its margins, so the middle has to be filled
    // first. With n = 3 and h = 4 the left margin becomes neutral, neutral, y[2], y[1] and the
    // right one y[1], y[0], neutral, neutral.
    const double* y = ext.data() + h;
    for (long long t = -h; t < 0; ++t)
        ext[uz(t + h)] = -t < n ? y[-t] : neutral;
    for (long long t = n; t < n + h; ++t) {
        const long long k = 2 * n - 2 - t;
        ext[uz(t + h)] = k >= 0 ? y[k] : neutral;
    }
}

// The sequence extended by h mirrored values on each side: n + 2h values.
Values extended(const Sequence& s, int h)
{
    const long long n = s.size();
    Values ext(uz(n + 2LL * h));
    std::copy(s.y.begin(), s.y.end(), ext.begin() + h);
    mirrorEnds(ext, n, h, s.neutral);
    return ext;
}

// The same, read straight from the record.
Values extended(const AxisConverter& conv, int n, int h)
{
    Values ext(uz(n + 2LL * h));
    // Converts directly into the middle of ext, which saves the separate vector that a Sequence
    // would need.
    conv.yValues(std::span<double>(ext.data() + h, uz(n)));
    mirrorEnds(ext, n, h, conv.y(-1));
    return ext;
}

// The extended x values: point-mirrored about the first and the last point.
Values extendedX(const AxisConverter& conv, int n, int h)
{
    Values ext(uz(n + 2LL * h));
    const double first = conv.x(0);
    const double last = conv.x(n - 1);
    // Reflecting through the end point keeps the x values running in the same direction: x = 10,
    // 12, 14 continues with 16 after the end and 8 before the start. No neutral value is used
    // here, so k can lie outside the record for wide windows.
    for (long long p = 0; p < n + 2LL * h; ++p) {
        const long long t = p - h;
        const int k = static_cast<int>(mirrorIndex(t, n));
        ext[uz(p)] = t < 0 ? 2 * first - conv.x(k) : t < n ? conv.x(k) : 2 * last - conv.x(k);
    }
    return ext;
}

// out[i] = sum over k of c[k] * ext[i + k], for i < n.
Values convolve(const Values& ext, const Values& c, int n)
{
    Values out(uz(n), 0.0);
    double* o = out.data();
    // The coefficients form the outer loop, so each pass is a plain run over consecutive values.
    // ext must hold n + c.size() - 1 values.
    for (std::size_t k = 0; k < c.size(); ++k) {
        const double ck = c[k];
        const double* e = ext.data() + k;
        for (int i = 0; i < n; ++i)
            o[i] += ck * e[i];
    }
    return out;
}

// As convolve, for coefficients symmetric about their middle (2h + 1 of them), into o.
// Blocks of outputs stay in registers while the taps run over them.
void convolveSymmetric(const Values& ext, const Values& c, double* o, int n)
{
    // Each coefficient is applied once to the sum of its two mirrored partners, which nearly
    // halves the multiplications. For h = 2 the pairs are taps 0 and 4, and 1 and 3, with tap 2 in
    // the middle. The second half of c is never read, so unsymmetric coefficients would give wrong
    // sums without notice.
    constexpr int Block = 4;
    const int h = static_cast<int>(c.size() / 2);
    const double* e = ext.data();
    const double* w = c.data();
    int i = 0;
    for (; i + Block <= n; i += Block) {
        double acc[Block];
        for (int j = 0; j < Block; ++j)
            acc[j] = w[h] * e[i + h + j];
        for (int k = 0; k < h; ++k) {
            const double ck = w[k];
            const double* a = e + i + k;
            const double* b = e + i + 2 * h - k;
            for (int j = 0; j < Block; ++j)
                acc[j] += ck * (a[j] + b[j]);
        }
        for (int j = 0; j < Block; ++j)
            o[i + j] = acc[j];
    }
    // The up to three outputs left over, with the additions in the same order as in the blocks.
    for (; i < n; ++i) {
        double acc = w[h] * e[i + h];
        for (int k = 0; k < h; ++k)
            acc += w[k] * (e[i + k] + e[i + 2 * h - k]);
        o[i] = acc;
    }
}

// The rectangular moving average over 2h + 1 points of the mirrored sequence. Window sums
// come from prefix sums of the record's values plus the neutral value for every mirrored
// index beyond the record, so a window far wider than the record (a derivative's window
// of a finely sampled record) costs no more than a narrow one.
Values boxAverage(const Sequence& s, long long h)
{
    const long long n = s.size();
    // prefix[i] is the sum of the first i values, so the sum over lo .. hi is prefix[hi + 1] -
    // prefix[lo], whatever the length of the range.
    Values prefix(uz(n + 1), 0.0);
    for (long long i = 0; i < n; ++i)
        prefix[uz(i + 1)] = prefix[uz(i)] + s.y[uz(i)];
    // Sum over j = jl .. jh of y[j], or of the neutral value where j lies beyond the record.
    const auto indexSum = [&](long long jl, long long jh) {
        if (jl > jh)
            return 0.0;
        // Clips the range to the record; what falls outside is only counted and then multiplied by
        // the neutral value.
        const long long lo = std::max(jl, 0LL);
        const long long hi = std::min(jh, n - 1);
        double sum = 0.0;
        long long inside = 0;
        if (lo <= hi) {
            sum = prefix[uz(hi + 1)] - prefix[uz(lo)];
            inside = hi - lo + 1;
        }
        const long long outside = jh - jl + 1 - inside;
        if (outside > 0)
            sum += s.neutral * static_cast<double>(outside);
        return sum;
    };
    // Sum of the extended sequence over the positions a .. b (counted from point 0).
    const auto extendedSum = [&](long long a, long long b) {
        // Splits the window into the part before the record, the part within it and the part after
        // it, and maps each to a range of source indices. For n = 3, positions -4 .. 4 give
        // indices 1 .. 4, 0 .. 2 and 0 .. 1, together the 9 values of h = 4; of these, indices 3
        // and 4 count as neutral.
        double sum = 0.0;
        if (a < 0)
            sum += indexSum(std::max(-b, 1LL), -a);
        if (a < n && b >= 0)
            sum += indexSum(std::max(a, 0LL), std::min(b, n - 1));
        if (b >= n)
            sum += indexSum(2 * n - 2 - b, 2 * n - 2 - std::max(a, n));
        return sum;
    };
    // The divisor is the full window length, so neutral values weigh as much as measured ones.
    const double factor = 1.0 / static_cast<double>(2 * h + 1);
    Values out(uz(n));
    for (long long i = 0; i < n; ++i)
        out[uz(i)] = extendedSum(i - h, i + h) * factor;
    return out;
}

// Triangular weights 1/(h+1) .. 1 .. 1/(h+1), divided by their sum.
Values triangularWeights(int h)
{
    // For h = 2 the raw weights 1/3, 2/3, 1, 2/3, 1/3 add up to 3 and become 1/9, 2/9, 3/9, 2/9,
    // 1/9. With h = 0 the single weight is 1.
    Values w(uz(2LL * h + 1));
    double sum = 0;
    for (int j = -h; j <= h; ++j) {
        const double v = j <= 0 ? 1.0 + static_cast<double>(j) / (h + 1) : 1.0 - static_cast<double>(j) / (h + 1);
        w[uz(j + h)] = v;
        sum += v;
    }
    for (double& v : w)
        v /= sum;
    return w;
}

// The running minimum over 2h + 1 values of the extended sequence (a monotonic queue: the
// same minima as rescanning the window whenever its minimum leaves, in linear time).
Values runningMinimum(const Values& ext, int n, int h)
{
    Values out(uz(n));
    // Holds positions in ext whose values never decrease from head to tail, so the head is the
    // minimum of the window. Each position is pushed once, hence ext.size() slots suffice and tail
    // never has to wrap around.
    std::vector<std::size_t> queue(ext.size());
    std::size_t head = 0, tail = 0;
    const std::size_t span = 2 * static_cast<std::size_t>(h);
    for (std::size_t p = 0; p < ext.size(); ++p) {
        // A larger value in front of a new smaller one can no longer become a minimum, because it
        // leaves the window earlier. For {3, 1, 2} with h = 1, the 1 removes the 3, the 2 is
        // queued behind it, and the output is 1.
        while (tail > head && ext[queue[tail - 1]] > ext[p])
            --tail;
        queue[tail++] = p;
        if (p >= span) {
            // The window ending at p starts at i, so output begins once 2h + 1 values have been
            // seen. Heads before i have left the window and are dropped.
            const std::size_t i = p - span;
            while (queue[head] < i)
                ++head;
            out[i] = ext[queue[head]];
        }
    }
    return out;
}

Values percentileFilter(const Values& ext, int n, int h, double percent)
{
    Values out(uz(n));
    Values window(uz(2LL * h + 1));
    for (int i = 0; i < n; ++i) {
        // The window is filled afresh for each point, so nothing Percentile does to its order
        // carries over to the next one.
        std::copy_n(ext.begin() + i, window.size(), window.begin());
        out[uz(i)] = Percentile(window, 0, 2 * h, percent);
    }
    return out;
}

// The polynomial needs at least as many points as coefficients: a window of 3 points supports up
// to 3 terms, a quadratic.
void requireFitArguments(int terms, int points)
{
    if (terms <= 0)
        throw MathError(std::string(polyfiterror::LessThanOneTerm));
    if (points < 2)
        throw MathError(std::string(polyfiterror::LessThanTwoPoints));
    if (terms > points)
        throw MathError(std::string(polyfiterror::Singular));
}

// The weights whose sum with the window's values is the least-squares polynomial (terms
// coefficients) through 2h + 1 equidistant points, evaluated at the middle one.
Values savitzkyGolayCoefficients(int h, int terms)
{
    const int points = 2 * h + 1;
    // Has to come before the division by h below: h = 0 gives one point and throws here.
    requireFitArguments(terms, points);
    const auto nt = uz(terms);
    Values t(uz(points));
    // Scaled to -1 .. 1 so that the higher powers in the normal matrix stay of moderate size.
    for (int j = 0; j < points; ++j)
        t[uz(j)] = static_cast<double>(j - h) / h;
    // Normal matrix of the powers of t; its inverse's first row maps the moments to c0.
    Values power(uz(2 * terms - 1), 0.0);
    for (double tj : t) {
        double p = 1.0;
        for (double& s : power) {
            s += p;
            p *= tj;
        }
    }
    Values A(nt * nt);
    for (std::size_t k = 0; k < nt; ++k)
        for (std::size_t l = 0; l < nt; ++l)
            A[k * nt + l] = power[k + l];
    Values e0(nt, 0.0);
    // Solving A * row = e0 yields the first row of the inverse, the part that determines the
    // constant term, which is the polynomial's value at the middle, t = 0.
    e0[0] = 1.0;
    Values row(nt);
    bool singular = false;
    GaussJordan(A, e0, singular, terms, row);
    Values c(uz(points));
    // For h = 2 and 3 terms, row is 17/35, 0, -20/35, which gives the weights -3/35, 12/35, 17/35,
    // 12/35, -3/35. They are symmetric, as convolveSymmetric requires.
    for (int j = 0; j < points; ++j) {
        double v = 0, p = 1.0;
        for (std::size_t k = 0; k < nt; ++k) {
            v += row[k] * p;
            p *= t[uz(j)];
        }
        c[uz(j)] = v;
    }
    return c;
}

// Display x values that step by one constant amount (to rounding).
bool isEquidistant(const AxisConverter& conv, int n)
{
    if (n < 2)
        return false;
    // Tests display x, not the stored step: a record with a constant dX can be uneven in the unit
    // shown.
    const Values x = displayX(conv, n);
    const double x0 = x.front();
    const double d = (x.back() - x0) / (n - 1);
    if (!(d != 0) || !std::isfinite(d))
        return false;
    const double largest = std::max(std::fabs(x0), std::fabs(x.back()));
    // The second term allows for rounding of large x values, whose last digits may exceed a
    // billionth of a small step.
    const double tolerance = 1e-9 * std::fabs(d) + 8 * std::numeric_limits<double>::epsilon() * largest;
    bool even = true;
    // No early exit, so the loop stays a simple run over the values. An x that is not a number
    // fails the comparison and makes the axis count as uneven.
    for (int i = 1; i < n - 1; ++i)
        even &= std::fabs(x[uz(i)] - (x0 + i * d)) <= tolerance;
    return even;
}

// x - x0 scaled into -1 .. 1: the fitted polynomial's value at x0 is then its constant term.
Values centred(std::span<const double> x, double x0)
{
    // Scaling by the largest distance turns x = 8, 10, 12 around 10 into -1, 0, 1. If every x
    // equals x0 the scale stays 1, which avoids dividing by zero.
    double scale = 0;
    for (double v : x)
        scale = std::max(scale, std::fabs(v - x0));
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    Values t(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        t[k] = (x[k] - x0) / scale;
    return t;
}

// Savitzky-Golay values of the n points into out (n values).
void savitzkyGolay(const AxisConverter& conv, int n, int h, int order, double* out)
{
    const int terms = order + 1;
    const Values ext = extended(conv, n, h);
    // On an even axis one set of coefficients serves each window. Otherwise a polynomial is fitted
    // for each point over the mirrored x values. In both cases an error in the fit arguments is
    // raised before out is written.
    if (isEquidistant(conv, n)) {
        convolveSymmetric(ext, savitzkyGolayCoefficients(h, terms), out, n);
        return;
    }
    const Values extX = extendedX(conv, n, h);
    const std::size_t points = 2 * uz(h) + 1;
    double r = 0;
    Values fitted(uz(n)); // out stays untouched when a fit fails
    for (int i = 0; i < n; ++i) {
        const std::span<const double> x(extX.data() + i, points);
        const std::span<const double> y(ext.data() + i, points);
        fitted[uz(i)] = PolyFit(centred(x, extX[uz(i + h)]), y, terms, r)[0];
    }
    std::copy(fitted.begin(), fitted.end(), out);
}

// The window of the quadratic fit at point i: half points on each side, cut at the start,
// and at the end cut to the last point with at least point 1 left out of it.
void quadraticWindow(int n, int i, int half, int& lo, int& hi)
{
    // With n = 100 and half = 5, point 2 gets 0 .. 7 and point 98 gets 93 .. 99. Point 0 is left
    // out only if the window would reach past both ends. A one-point record with half > 0 ends up
    // with lo = 1 and hi = 0, an empty window.
    lo = std::max(i - half, 0);
    hi = i + half;
    if (hi > n - 1) {
        hi = n - 1;
        lo = std::max(lo, 1);
    }
}

int quadraticHalf(double dX)
{
    // Half the window in points, about 5 x units but kept within 3 .. 15: dX = 0.5 gives 10, dX =
    // 2 is raised to 3 and dX = 0.1 is cut to 15.
    double q = std::nearbyint(5.0 / std::fabs(dX)); // a dX of 0 gives the widest window
    if (!(q <= 15))
        q = 15;
    return static_cast<int>(std::max(q, 3.0));
}

// LFIT with `terms` polynomial terms through (x, y), evaluated at x0.
template <class XAt, class YAt>
double polynomialFitAt(XAt xAt, YAt yAt, int lo, int hi, int terms, double x0)
{
    // An empty window gives m = 0 instead of a negative size. The fit is centred on x0, so its
    // first coefficient is the wanted value.
    const std::size_t m = hi >= lo ? uz(hi - lo + 1) : 0;
    Values x(m), y(m);
    for (std::size_t k = 0; k < m; ++k) {
        x[k] = xAt(lo + static_cast<int>(k));
        y[k] = yAt(lo + static_cast<int>(k));
    }
    return LfitPolynomial(centred(x, x0), y, terms)[0];
}

double quadraticFitAt(const Values& x, const Values& y, int n, int i, int half)
{
    int lo = 0, hi = 0;
    quadraticWindow(n, i, half, lo, hi);
    return polynomialFitAt([&](int k) { return x[uz(k)]; }, [&](int k) { return y[uz(k)]; }, lo, hi, 3, x[uz(i)]);
}

void storeAll(Spek_Type& result, const Values& values, const Achsdata& achsen)
{
    // Converts from display units back to those of the result record, so the header fields of
    // result should be in place before this call.
    AxisConverter(result, achsen).storeValues(values, result.OrdinatenWerte);
}

} // namespace

// Replaces only the values of result and leaves its texts and axis fields alone. The meaning of
// param depends on kind: 0 rectangular or 1 triangular for the moving average, the polynomial
// order for Savitzky-Golay, the percentage for the percentile. An unknown kind or moving-average
// shape returns with result unchanged.
void SmoothSpectrum(Spek_Type& result, const Spek_Type& source, int kind, int param, int w, Achsdata achsen)
{
    const int n = count(source);
    if (n == 0)
        return;
    const int h = halfOf(w);
    const AxisConverter src(source, achsen);
    if (kind == smoothkind::SavitzkyGolay) {
        // Straight into the result's values when it holds them all, then converted in place.
        std::vector<double>& into = result.OrdinatenWerte;
        // Smoothing a record onto itself, or into a result with too few values, takes the buffered
        // branch instead. If result is longer than the source, its values beyond n are left as
        // they are.
        if (into.size() >= uz(n) && &result != &source) {
            savitzkyGolay(src, n, h, param, into.data());
            AxisConverter(result, achsen).storeValues(std::span<const double>(into.data(), uz(n)), into);
        } else {
            Values out(uz(n));
            savitzkyGolay(src, n, h, param, out.data());
            storeAll(result, out, achsen);
        }
        return;
    }
    const Sequence s = displaySequence(src, n);
    Values out;
    switch (kind) {
    case smoothkind::MovingAverage:
        if (param == 0)
            out = boxAverage(s, h);
        else if (param == 1)
            out = convolve(extended(s, h), triangularWeights(h), n);
        else
            return;
        break;
    case smoothkind::Percentile:
        // Percentile 0 is the minimum and takes the linear-time queue; other percentages evaluate
        // each window separately.
        out = param == 0 ? runningMinimum(extended(s, h), n, h) : percentileFilter(extended(s, h), n, h, param);
        break;
    default:
        return;
    }
    storeAll(result, out, achsen);
}

// Averages with a window that widens as the signal gets weaker: strong points remain as they are,
// weak ones are averaged over up to 151 points. It works in absorbance, set on the local copy of
// the axes.
void AdaptiveSmooth(Spek_Type& result, const Spek_Type& source, Achsdata achsen)
{
    achsen.YTyp = yunit::Absorbance;
    const int n = count(source);
    if (n == 0)
        return;
    const SmoothingSettings& st = smoothingSettings();
    const Values y = displayY(AxisConverter(source, achsen), n);
    double yMax = 0, yMin = 0;
    IndexRangeMinMax(source, 0, n - 1, achsen, yMax, yMin);
    const double k = st.AdaptiveGradient;
    // Neighbours count only if they differ from the point by less than this part of the record's
    // range, so that peaks are not averaged into their surroundings. A gradient of 4 gives 3.5
    // percent, one of 10 gives 2 percent.
    const double threshold = (4.5 - k / 4) / 100 * (yMax - yMin);

    Values out(uz(n));
    for (int i = 0; i < n; ++i) {
        const double yi = y[uz(i)];
        // The strength of the point in percent, relative to either a fixed limit or a share of the
        // record's maximum.
        double r = st.AdaptiveMapping == 0 ? SafeDiv(std::fabs(yi), st.AdaptiveUpperLimit) * 100
                                           : SafeDiv(std::fabs(yi), st.AdaptiveUpperPercent / 100 * yMax) * 100;
        if (!(r >= 0.5))
            r = 0.5;
        // With a gradient of 4 the exponent is 1: r = 50 gives f = 2 and the point is kept, r = 10
        // gives f = 10 and 5 points on each side, r = 0.5 gives 200, which is cut to 150.
        double f = std::ceil(100 / std::pow(r, k / 4));
        if (f <= 4) {
            out[uz(i)] = yi;
            continue;
        }
        if (!(f <= 150))
            f = 150;
        const int half = static_cast<int>(f) / 2;
        int lo = 0, hi = 0;
        quadraticWindow(n, i, half, lo, hi);
        double sum = 0;
        int used = 0;
        for (int j = lo; j <= hi; ++j) {
            // While the threshold is above 0 the point itself passes this test, so at least one
            // value is averaged.
            if (std::fabs(y[uz(j)] - yi) < threshold) {
                sum += y[uz(j)];
                ++used;
            }
        }
        out[uz(i)] = SafeDiv(sum, used);
    }
    storeAll(result, out, achsen);
}

// The value QuadraticSmoothSpek would compute for one point, but converting just the points of its
// window, which is cheaper when few points are needed.
double QuadraticFitValueAt(const Spek_Type& spek, int i, const Achsdata& achsen)
{
    const AxisConverter conv(spek, achsen);
    int lo = 0, hi = 0;
    quadraticWindow(count(spek), i, quadraticHalf(spek.dX), lo, hi);
    return polynomialFitAt([&](int k) { return conv.x(k); }, [&](int k) { return conv.y(k); }, lo, hi, 3, conv.x(i));
}

// The length follows AnzahlWerte here. Each point is fitted to the unchanged source, so earlier
// results do not influence later ones.
SpekPtr QuadraticFitCopy(const Spek_Type& source, const Achsdata& achsen)
{
    SpekPtr r = CopySpekWithLists(source);
    const int n = std::max(0, source.AnzahlWerte);
    r->OrdinatenWerte.assign(static_cast<std::size_t>(n), 0.0);
    r->AnzahlWerte = n;
    for (int i = 0; i < n; ++i)
        r->OrdinatenWerte[static_cast<std::size_t>(i)] = StoreYWert(*r, achsen, QuadraticFitValueAt(source, i, achsen));
    return r;
}

double LocalPolynomialFitValueAt(const Spek_Type& spek, int i, int kind, const Achsdata& achsen, int w, int param)
{
    const AxisConverter conv(spek, achsen);
    const int n = count(spek);
    const int half = halfOf(w);
    int lo = i - half;
    int hi = i + half;
    // Near an end the window shrinks on both sides, to stay roughly centred on i. With n = 100 and
    // half = 5, point 2 gets 0 .. 5 and point 98 gets 96 .. 99.
    if (lo < 0) {
        lo = 0;
        hi = 2 * i + 1;
    }
    if (hi > n - 1) {
        lo = lo + (hi - (n - 1)) - 1;
        hi = n - 1;
        lo = std::max(lo, 1);
    }
    const auto y = [&](int k) { return conv.y(k); };
    switch (kind) {
    case smoothkind::SavitzkyGolay:
        // Reached at the ends of the record: point 0 has the window 0 .. 1 and the last point its
        // last two, too few for a quadratic, so their mean is returned.
        if (hi - lo + 1 < 3)
            return (y(lo) + y(lo + 1)) / 2;
        return polynomialFitAt([&](int k) { return conv.x(k); }, y, lo, hi, param, conv.x(i));
    case smoothkind::MovingAverage:
        if (param == 0) {
            double sum = 0;
            for (int k = lo; k <= hi; ++k)
                sum += y(k);
            if (hi - lo + 1 == 0)
                throw MathError(); // 0 / 0: a window left empty by a one-point record
            return sum / (hi - lo + 1);
        }
        if (param == 1) {
            const Values weights = triangularWeights(half);
            double sum = 0;
            for (int k = 0; k <= 2 * half; ++k)
                sum += weights[uz(k)] * y(lo + k);
            return sum;
        }
        return y(i);
    case smoothkind::Percentile: {
        Values window;
        for (int k = lo; k <= hi; ++k)
            window.push_back(y(k));
        return Percentile(window, 0, hi - lo, param);
    }
    default:
        return y(i);
    }
}

void SmoothSpek(Spek_Type& result, const Spek_Type& source, Achsdata achsen)
{
    const ProgramOptions& o = options();
    // The axis fields are copied before an AxisConverter is built on result, since that converter
    // turns the smoothed values into stored ones.
    result.DateiName = source.DateiName;
    result.StartX = source.StartX;
    result.dX = source.dX;
    result.Text2 = source.Text2;
    result.Text3 = source.Text3;
    result.Text4 = source.Text4;
    result.Datum = source.Datum;
    result.xachse = source.xachse;
    result.yachse = source.yachse;
    result.Text1 = o.Process_Smooth_KeepLegend ? source.Text1.str() : source.Text1 + smoothtext::Smoothed;

    const int n = count(source);
    // A result of another length is filled with the stored form of 1.0. These values remain if the
    // smoothing type is unknown; with a matching length the previous values remain instead.
    if (count(result) != n) {
        const double one = AxisConverter(result, achsen).store(1.0);
        result.OrdinatenWerte.assign(uz(n), one);
        result.AnzahlWerte = n;
    }
    switch (o.Process_Smooth_SmoothType) {
    case smoothkind::MovingAverage:
        SmoothSpectrum(result, source, smoothkind::MovingAverage, o.Process_Smooth_MovAveShape,
                       o.Process_Smooth_MovAveSize, achsen);
        break;
    case smoothkind::SavitzkyGolay:
        SmoothSpectrum(result, source, smoothkind::SavitzkyGolay, o.Process_Smooth_SavitskyOrder,
                       o.Process_Smooth_SavitskySize, achsen);
        break;
    case smoothkind::Percentile:
        SmoothSpectrum(result, source, smoothkind::Percentile, o.Process_Smooth_PercentileValue,
                       o.Process_Smooth_PercentileSize, achsen);
        break;
    case smoothkind::Adaptive:
        AdaptiveSmooth(result, source, achsen);
        break;
    default:
        break;
    }
}

namespace {

struct Extremes {
    double max = 0;
    double min = 0;
    int iMin = 0;
};

Extremes extremesOf(const Spek_Type& source, const Values& y, const Achsdata& achsen)
{
    Extremes e;
    const int n = static_cast<int>(y.size());
    IndexRangeMinMax(source, 0, n - 1, achsen, e.max, e.min);
    // The index is found by exact comparison with the minimum. Should no value match, point 0 is
    // used so that iMin remains a valid index.
    e.iMin = static_cast<int>(std::find(y.begin(), y.end(), e.min) - y.begin());
    if (e.iMin >= n)
        e.iMin = 0;
    return e;
}

struct Anchor {
    int i = 0;
    double y = 0;
};

// The first smallest value among points from .. to.
Anchor firstMinimum(const Values& y, int from, int to)
{
    // The strict comparison keeps the first of equal minima. from has to be a valid index, as its
    // value is read without a test.
    Anchor a{from, y[uz(from)]};
    for (int i = from + 1; i <= to; ++i)
        if (y[uz(i)] < a.y)
            a = {i, y[uz(i)]};
    return a;
}

// The lowest points of the first and the last fifth; with the extremes known, the overall
// minimum between them replaces the nearer one.
void anchorsOf(const Values& y, const Extremes* e, Anchor& left, Anchor& right)
{
    const int n = static_cast<int>(y.size());
    // For 100 points the ranges are 0 .. 20 and 80 .. 99. Below 5 points the fifth is 0: the left
    // anchor is point 0 and the right one is searched in the whole record.
    const int fifth = n / 5;
    left = firstMinimum(y, 0, fifth);
    right = firstMinimum(y, 4 * fifth, n - 1);
    if (e && left.i < e->iMin && e->iMin < right.i) {
        // With anchors at 10 and 90, a minimum at 40 replaces the left one. At equal distance,
        // such as 50, the right one is replaced.
        if (e->iMin - left.i < right.i - e->iMin)
            left = {e->iMin, e->min};
        else
            right = {e->iMin, e->min};
    }
}

Values linearBaseline(const Spek_Type& source, const Values& y, const Achsdata& achsen, const SmoothingSettings& st)
{
    const Extremes e = extremesOf(source, y, achsen);
    Anchor l, r;
    anchorsOf(y, &e, l, r);
    // The slope setting tilts the line towards level. The second step uses the left value already
    // raised, so the order matters: heights 0 and 10 with a slope of 10 become 2 and then 10 - 8 *
    // 0.2 = 8.4.
    l.y = l.y + std::fabs(r.y - l.y) * 2 * st.LinearSlope / 100;
    r.y = r.y - std::fabs(r.y - l.y) * 2 * st.LinearSlope / 100;
    const double offset = (e.max - e.min) * st.LinearOffset / 100 * 0.5;
    Values b(y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        b[i] = LinearInterpolate(l.i, l.y, r.i, r.y, static_cast<double>(i)) + offset;
    return b;
}

Values adaptiveBaseline(const Spek_Type& source, const Values& y, const Achsdata& achsen,
                        const SmoothingSettings& st)
{
    const int n = static_cast<int>(y.size());
    // The coarseness is in half percent of the record's length: 20 on 1000 points gives w = 100
    // and a window of 101 points. A w below 2 leaves h at 0, and the baseline before any offset is
    // then the record itself.
    const int w = static_cast<int>(std::clamp(std::nearbyint(st.AdaptiveCoarseness / 200 * n), 0.0,
                                              static_cast<double>(n)));
    const int h = halfOf(w);
    Sequence s{y, 0.0};
    if (coreSettings().EditionVariant == edition::Kwp &&
        (source.StartX < -20 || GetXWert(source, n - 1, achsen) < -20)) {
        // The range -W .. W is bridged on a copy, so the source stays as it is. The offset further
        // down still uses the extremes of the unbridged values.
        const SpekPtr bridged = CopySpek(source, true);
        const double W = st.AdaptiveBridgeHalfWidth;
        BridgeRange(*bridged, source, achsen, -W, W);
        s.y = displayY(AxisConverter(*bridged, achsen), n);
    }
    // The running minimum removes peaks narrower than the window, and the average over the same
    // width then rounds off the steps it leaves. With h = 1, the values 0, 0, 9, 0, 0 become a
    // flat 0.
    const Sequence minimum{runningMinimum(extended(s, h), n, h), 0.0};
    Values b = boxAverage(minimum, h);
    if (st.AdaptiveOffset != 0) {
        const Extremes e = extremesOf(source, y, achsen);
        const double add = (e.max - e.min) * st.AdaptiveOffset / 100 * 0.1;
        for (double& v : b)
            v += add;
    }
    return b;
}

Values scatteringBaseline(const Spek_Type& source, const Values& y, const Achsdata& achsen,
                          const SmoothingSettings& st)
{
    const int n = static_cast<int>(y.size());
    Extremes e;
    // The extremes also steer the choice of anchors, so a nonzero offset can move an anchor to the
    // overall minimum as well as shift the curve.
    const bool withExtremes = st.ScatteringOffset != 0;
    if (withExtremes)
        e = extremesOf(source, y, achsen);
    Anchor l, r;
    anchorsOf(y, withExtremes ? &e : nullptr, l, r);
    const Values x = displayX(AxisConverter(source, achsen), n);
    Values curve(uz(n));
    for (int i = 0; i < n; ++i)
        curve[uz(i)] = SafeDiv(1.0, IntPower(x[uz(i)] / 1000, st.ScatteringPower));
    const double a = curve[uz(l.i)];
    const double b = curve[uz(r.i)];
    // Anchors on one point (or on two points of equal curve value) leave the curve's scale
    // undefined: the straight line through them is the baseline then.
    if (a == b)
        return linearBaseline(source, y, achsen, st);
    // Scale and shift are chosen so that the curve passes through both anchors. Curve values 4 and
    // 1 with heights 10 and 4 give scale 2 and shift -2, and 4 * 2 + 2 is 10 again.
    const double scale = (l.y - r.y) / (a - b);
    const double shift = b * scale - r.y;
    const double offset = (e.max - e.min) * st.ScatteringOffset / 100 * 0.05;
    // The spread is a factor on the finished curve, offset included, so any spread other than 0
    // moves it off the anchors.
    const double spread = 1 + st.ScatteringSpread / 100;
    for (double& v : curve)
        v = (v * scale - shift + offset) * spread;
    return curve;
}

} // namespace

// Reuses the record in result if its length, start and step match the source; otherwise a fresh
// copy takes its place. Callers may pass an empty pointer. With an unknown baseline type the
// values stay as they were, or 1.0 in a new record.
void BaselineSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen)
{
    achsen.YTyp = yunit::Absorbance;
    const int n = count(source);
    if (!result || count(*result) != n || result->StartX != source.StartX || result->dX != source.dX) {
        SpekPtr r = CopySpekWithLists(source);
        const double one = AxisConverter(*r, achsen).store(1.0);
        r->OrdinatenWerte.assign(uz(n), one);
        r->AnzahlWerte = n;
        result = std::move(r);
    }
    result->Text1 = smoothtext::BaselineFor + source.Text1;
    if (n == 0)
        return;

    const SmoothingSettings& st = smoothingSettings();
    const Values y = displayY(AxisConverter(source, achsen), n);
    Values b;
    switch (options().Process_Baseline_BaselineType) {
    case baselinekind::Linear: b = linearBaseline(source, y, achsen, st); break;
    case baselinekind::Adaptive: b = adaptiveBaseline(source, y, achsen, st); break;
    case baselinekind::Scattering: b = scatteringBaseline(source, y, achsen, st); break;
    default: return;
    }
    std::copy(b.begin(), b.end(), result->OrdinatenWerte.begin());
}

// An order below 1 is treated as 1. Each round shortens the record by one point, so order 2 of 100
// points leaves 98. result is replaced at the very end and therefore keeps its old content if
// anything throws.
void DerivativeSpek(SpekPtr& result, const Spek_Type& source, int order, Achsdata achsen, bool smooth)
{
    const double dX = source.dX;
    if (dX == 0)
        throw MathError(std::string(fittext::DivisionByZero));
    SpekPtr r = CopySpek(source, true);
    if (!options().Process_Derivative_KeepLegend && order >= 1 && order <= 4)
        r->Text1 = source.Text1 + smoothtext::DerivativeSuffix[order - 1];
    r->Datum = DateTimeToStr(NowDateTime());
    r->Text4 = smoothtext::Derivative;

    const int n = count(source);
    const AxisConverter src(source, achsen);
    Sequence s = displaySequence(src, n);
    Values x;
    int half = 0;
    if (smooth) {
        // The averaging window spans about 10 x units: dX = 0.5 gives 20 points. fabs serves
        // records with a negative step. The test that follows comes before the cast, because
        // converting a value too large for int is undefined.
        const double w = std::fabs(std::ceil(10.0 / dX));
        if (!(w <= INT_MAX))
            throw MathError(); // the window does not fit an integer
        s.y = boxAverage(s, halfOf(static_cast<int>(w)));
        x = displayX(src, n);
        half = quadraticHalf(dX);
    }
    Values& v = s.y;
    for (int k = 0; k < std::max(order, 1); ++k) {
        // The first round is already smoothed by the moving average above, so the fit starts with
        // the second.
        if (smooth && k > 0) {
            // In place: each fit sees the points before it already smoothed.
            const int m = static_cast<int>(v.size());
            for (int i = 0; i < m; ++i)
                v[uz(i)] = quadraticFitAt(x, v, m, i, half);
        }
        if (v.empty())
            throw ListIndexError(-1);
        // Runs upwards so that v[i + 1] still holds its old value when v[i] is written. Values 1,
        // 4, 9 with dX = 1 become 3, 5, and the unused last one is dropped.
        for (std::size_t i = 0; i + 1 < v.size(); ++i)
            v[i] = (v[i + 1] - v[i]) / dX;
        v.pop_back();
    }
    r->OrdinatenWerte = std::move(v);
    r->AnzahlWerte = count(*r);
    result = std::move(r);
}

// Fits from the unchanged y into a separate vector, unlike the in-place smoothing between
// derivative steps. source may be the record result points to, since result is replaced after the
// last read.
void QuadraticSmoothSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen)
{
    achsen.YTyp = yunit::Absorbance;
    SpekPtr r = CopySpekWithLists(source);
    const int n = count(source);
    const AxisConverter src(source, achsen);
    const Values x = displayX(src, n);
    const Values y = displayY(src, n);
    const int half = quadraticHalf(source.dX);
    Values out(uz(n));
    for (int i = 0; i < n; ++i)
        out[uz(i)] = quadraticFitAt(x, y, n, i, half);
    r->OrdinatenWerte.assign(uz(n), 0.0);
    storeAll(*r, out, achsen);
    r->AnzahlWerte = n;
    result = std::move(r);
}

// Subtracts a polynomial of the given order, fitted over the whole record in absorbance. The
// legend gets a suffix for orders 2 to 4; other orders are computed but leave it unchanged.
void DetrendSpek(SpekPtr& result, const Spek_Type& source, int order, Achsdata achsen)
{
    achsen.YTyp = yunit::Absorbance;
    SpekPtr r = CopySpekWithLists(source);
    if (!smoothingSettings().DetrendKeepLegend && order >= 2 && order <= 4)
        r->Text1 = source.Text1 + smoothtext::DetrendSuffix[order - 2];
    r->Datum = DateTimeToStr(NowDateTime());

    const int n = count(source);
    const AxisConverter src(source, achsen);
    const Values x = displayX(src, n);
    const Values y = displayY(src, n);
    // Fitted about the middle of the x range, scaled to -1 .. 1.
    double lo = 0, hi = 0;
    if (n > 0) {
        const auto [mn, mx] = std::minmax_element(x.begin(), x.end());
        lo = *mn;
        hi = *mx;
    }
    // An x range of 400 .. 4000 gives mid 2200 and scale 1800, so 400 becomes -1 and 4000 becomes
    // 1. Unscaled, the powers of x would differ by many orders of magnitude and spoil the fit. A
    // single point or an empty record uses scale 1.
    const double mid = (lo + hi) / 2;
    double scale = (hi - lo) / 2;
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    Values t(uz(n));
    for (int i = 0; i < n; ++i)
        t[uz(i)] = (x[uz(i)] - mid) / scale;
    const Values a = LfitPolynomial(t, y, order + 1);
    Values out(uz(n));
    for (int i = 0; i < n; ++i) {
        double p = 0;
        // Evaluates from the highest coefficient down; the test before the decrement lets the
        // unsigned j end at 0. Coefficients 1, 2, 3 at t = 0.5 go 3, 3.5, 2.75.
        for (std::size_t j = a.size(); j-- > 0;)
            p = p * t[uz(i)] + a[j];
        out[uz(i)] = y[uz(i)] - p;
    }
    r->OrdinatenWerte = std::move(out);
    r->AnzahlWerte = n;
    result = std::move(r);
}

} // namespace ardeno
