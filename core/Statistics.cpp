#include "core/Statistics.h"

#include "core/Fitting.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

std::vector<TCustomPeak>& customPeakList()
{
    static std::vector<TCustomPeak> list;
    return list;
}

std::optional<std::vector<std::string>>& elementFilter()
{
    static std::optional<std::vector<std::string>> filter;
    return filter;
}

namespace {

Achsdata withYTyp(Achsdata a, int ytyp)
{
    a.YTyp = static_cast<std::uint8_t>(ytyp);
    return a;
}

// The ordered index range of two display x values; first = -1 for an empty record.
std::pair<int, int> indexRange(const AxisConverter& conv, double x1, double x2)
{
    int a = conv.indexOfX(x1), b = conv.indexOfX(x2);
    OrderPairInt(a, b);
    return {a, b};
}

// The display values of points from..to (at least point from), in one bulk read.
std::vector<double> valuesOver(const AxisConverter& conv, int from, int to)
{
    std::vector<double> v(static_cast<std::size_t>(std::max(to, from) - from) + 1);
    conv.yValues(v, from);
    return v;
}

void minMaxOver(const AxisConverter& conv, int from, int to, double& max, double& min)
{
    const std::vector<double> v = valuesOver(conv, from, to);
    max = min = v.front();
    for (std::size_t i = 1; i < v.size(); ++i) {
        const double y = v[i];
        if (y > max)
            max = y;
        if (y < min)
            min = y;
    }
}

// At most this many rectangles per range walk: a step far below the range's width (a
// damaged dX of 1e-300, say) must not keep the walk going for ever.
constexpr double MaxWalkSteps = 1e7;

// Calls f(x, step) for x = x1, x1 + step, ... while x < x2 (x1 <= x2 after ordering).
template <class F>
void walkRange(const Spek_Type& spek, int steps, double x1, double x2, F f)
{
    OrderPairDouble(x1, x2);
    double step = std::abs(x2 - x1) / static_cast<double>(steps - 1);
    const double d = std::abs(spek.dX);
    // A dX of 0 would make the step 0 and the walk endless: only a real step replaces it.
    if (d > 0 && d < step)
        step = d;
    // Fewer than two steps, or a step of 0 with a record step of 0: nothing to walk.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(x1) || !std::isfinite(x2))
        return;
    step = std::max(step, (x2 - x1) / MaxWalkSteps);
    for (double k = 0;; ++k) {
        const double x = x1 + k * step;
        if (!(x < x2))
            break;
        f(x, step);
    }
}

// Sliding maximum and minimum over every window of 2·half + 1 values (van Herk /
// Gil-Werman): linear in the number of values whatever the window width. The peak labels
// search every spectrum on each redraw, so the buffers stay allocated between calls.
class SlidingExtremes {
public:
    // v: the values; afterwards max(c) and min(c) cover v[c .. c + 2·half].
    void compute(const std::vector<double>& v, int half)
    {
        const std::size_t n = v.size();
        w_ = 2 * static_cast<std::size_t>(half) + 1;
        gMax_.resize(n);
        gMin_.resize(n);
        hMax_.resize(n);
        hMin_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (i % w_ == 0) {
                gMax_[i] = gMin_[i] = v[i];
            } else {
                gMax_[i] = std::max(gMax_[i - 1], v[i]);
                gMin_[i] = std::min(gMin_[i - 1], v[i]);
            }
        }
        for (std::size_t i = n; i-- > 0;) {
            if (i == n - 1 || (i + 1) % w_ == 0) {
                hMax_[i] = hMin_[i] = v[i];
            } else {
                hMax_[i] = std::max(hMax_[i + 1], v[i]);
                hMin_[i] = std::min(hMin_[i + 1], v[i]);
            }
        }
    }
    double max(std::size_t c) const { return std::max(hMax_[c], gMax_[c + w_ - 1]); }
    double min(std::size_t c) const { return std::min(hMin_[c], gMin_[c + w_ - 1]); }

private:
    std::size_t w_ = 1;
    std::vector<double> gMax_, gMin_, hMax_, hMin_;
};

// The width walk of PeakFWHM on the values of conv.
double fwhmWalk(const AxisConverter& conv, int s, int count)
{
    const double half = conv.y(s) / 2;
    // Whether no value within 10 points of i is below c: the walk has reached a valley.
    const auto valley = [&](int i, double c) {
        for (int j = i - 10; j <= i + 10; ++j)
            if (conv.y(j) < c)
                return false;
        return true;
    };

    int i = s;
    double c = 0, b = 0;
    for (;;) {
        c = conv.y(i);
        ++i;
        b = conv.y(i);
        if (i >= count || (c > b && b < half) || (c <= b && valley(i, c)))
            break;
    }
    const double right = InverseInterpolate(conv.x(i - 1), c, conv.x(i), b, half);

    int h = s;
    for (;;) {
        c = conv.y(h);
        --h;
        b = conv.y(h);
        if (h <= 0 || (c > b && b < half) || (c <= b && valley(h, c)))
            break;
    }
    const double left = InverseInterpolate(conv.x(h), b, conv.x(h + 1), c, half);

    const double xs = conv.x(s);
    return std::abs(xs - right) + std::abs(xs - left);
}

bool isTransmittanceDisplay(const Achsdata& a)
{
    return a.YTyp == yunit::Transmittance || a.YTyp == yunit::TransmittancePercent;
}

} // namespace

void IndexRangeMinMax(const Spek_Type& spek, int from, int to, const Achsdata& achsen, double& max, double& min)
{
    minMaxOver(AxisConverter(spek, achsen), from, to, max, min);
}

void IndexRangeMaximum(const Spek_Type& spek, int from, int to, double& max, const Achsdata& achsen)
{
    double min = 0;
    IndexRangeMinMax(spek, from, to, achsen, max, min);
}

void RangeMinMax(const Spek_Type& spek, const Achsdata& achsen, double& min, double& max, double x1, double x2)
{
    const AxisConverter conv(spek, achsen);
    const auto [a, b] = indexRange(conv, x1, x2);
    minMaxOver(conv, a, b, max, min);
}

void RangeMinimum(const Spek_Type& spek, const Achsdata& achsen, double& value, double x1, double x2)
{
    double max = 0;
    RangeMinMax(spek, achsen, value, max, x1, x2);
}

void RangeMaximum(const Spek_Type& spek, const Achsdata& achsen, double& value, double x1, double x2)
{
    double min = 0;
    RangeMinMax(spek, achsen, min, value, x1, x2);
}

void RangeMeanStdDev(const Spek_Type& spek, const Achsdata& achsen, double& mean, double& stdDev, double x1, double x2)
{
    const AxisConverter conv(spek, achsen);
    const auto [a, b] = indexRange(conv, x1, x2);
    if (a == b) {
        mean = conv.y(a);
        stdDev = 0;
        return;
    }
    const std::vector<double> v = valuesOver(conv, a, b);
    double sum = 0;
    for (const double y : v)
        sum += y;
    mean = sum / (b - a + 1);
    double squares = 0;
    for (const double y : v) {
        const double d = mean - y;
        squares += d * d;
    }
    stdDev = std::sqrt(squares / (b - a));
}

double MeanYInPixelRange(const Spek_Type& spek, const Achsdata& achsen, double a, double b)
{
    if (spek.Typ == typ::Unconverted || !std::isfinite(a) || !std::isfinite(b))
        return 0;
    double lo = std::nearbyint(a), hi = std::nearbyint(b);
    OrderPairDouble(lo, hi);
    const AxisConverter conv(spek, achsen);
    // Beyond half a point outside the record every value reads 0, so the walk covers only
    // the window's part inside the record's extent: a window of any width (1e300 from a
    // damaged file, or bounds where ++x no longer moves) ends, and the mean is unchanged.
    double e1 = conv.x(-1), e2 = conv.x(static_cast<int>(spek.OrdinatenWerte.size()));
    OrderPairDouble(e1, e2);
    double from = lo, to = hi;
    if (std::isfinite(e1) && std::isfinite(e2)) {
        from = std::max(lo, std::floor(e1));
        to = std::min(hi, std::ceil(e2));
    }
    if (!(to >= from) || to - from > MaxWalkSteps)
        return 0;
    double sum = 0;
    for (double x = from; x <= to; ++x)
        sum += conv.yAtX(x);
    return sum / (hi - lo + 1);
}

double AreaUnderCurve(const Spek_Type& spek, int steps, const Achsdata& achsen, double x1, double x2)
{
    if (spek.Typ == typ::Unconverted)
        return 0;
    const AxisConverter conv(spek, achsen);
    double sum = 0;
    walkRange(spek, steps, x1, x2, [&](double x, double step) { sum += conv.yAtX(x) * step; });
    return sum;
}

double CenterOfGravity(const Spek_Type& spek, int steps, const Achsdata& achsen, double x1, double x2)
{
    if (spek.Typ == typ::Unconverted)
        return 0;
    const AxisConverter conv(spek, achsen);
    double moment = 0, weight = 0;
    walkRange(spek, steps, x1, x2, [&](double x, double step) {
        const double y = conv.yAtX(x);
        moment += x * y * step;
        weight += y * step;
    });
    return SafeDiv(moment, weight);
}

double CenterOfGravityOfDifference(const Spek_Type& spek, const Spek_Type& other, int steps, const Achsdata& achsen,
                                   double x1, double x2)
{
    if (spek.Typ == typ::Unconverted)
        return 0;
    OrderPairDouble(x1, x2);
    const AxisConverter conv(spek, achsen), otherConv(other, achsen);
    if (conv.yAtX(x1) + conv.yAtX(x2) == 0)
        return 0;
    double moment = 0, weight = 0;
    walkRange(spek, steps, x1, x2, [&](double x, double step) {
        const double d = conv.yAtX(x) - otherConv.yAtX(x);
        moment += x * d * step;
        weight += d * step;
    });
    return SafeDiv(moment, weight);
}

int PeakSearchWindow(int window, int resolution)
{
    if (resolution >= 1 && resolution <= 10)
        return 8 * resolution * (resolution - 2) + 12;
    return window == 0 ? 40 : window;
}

void FindPeaks(const Spek_Type& spek, int window, int resolution, double x1, double x2, double thresholdPercent,
               std::vector<int>& peaks, const Achsdata& achsen)
{
    if (spek.Typ == typ::Unconverted)
        return;
    const AxisConverter conv(spek, withYTyp(achsen, yunit::Absorbance));
    const auto [a, b] = indexRange(conv, x1, x2);
    if (a < 0 || a >= b)
        return;
    double max = 0, min = 0;
    minMaxOver(conv, a, b, max, min);
    if (!(max > min))
        return; // a flat range has no peaks
    // A negative window would move the search backwards: it finds nothing, as a window of 0.
    const int w = std::max(PeakSearchWindow(window, resolution), 0);
    const double level = min + (max - min) * thresholdPercent / 100;

    // The values of every window a candidate in a .. b-1 can see (the display's neutral
    // value outside the record), then the highest and lowest value of each candidate's
    // window, worked out once for all candidates instead of reading 2w + 1 values each.
    const int n = static_cast<int>(spek.OrdinatenWerte.size());
    const int span = b - a;
    thread_local std::vector<double> values;
    thread_local SlidingExtremes extremes;
    double allMax = 0, allMin = 0;
    const bool wholeRecord = w >= n; // every window holds the record and both outsides
    if (wholeRecord) {
        values.resize(static_cast<std::size_t>(span));
        conv.yValues(values, a);
        minMaxOver(conv, 0, n - 1, allMax, allMin);
        const double outside = conv.y(-1);
        allMax = std::max(allMax, outside);
        allMin = std::min(allMin, outside);
    } else {
        values.resize(static_cast<std::size_t>(span + 2 * w));
        for (int k = 0; k < w; ++k) {
            values[static_cast<std::size_t>(k)] = conv.y(a - w + k);
            values[static_cast<std::size_t>(span + w + k)] = conv.y(b + k);
        }
        conv.yValues(std::span<double>(values).subspan(static_cast<std::size_t>(w), static_cast<std::size_t>(span)), a);
        extremes.compute(values, w);
    }
    const std::size_t offset = wholeRecord ? 0 : static_cast<std::size_t>(w);

    const double depth = static_cast<double>(w) / 15000.0;
    const double ratio = 1.0 + static_cast<double>(w) / 1500.0;
    int i = a;
    while (i < b) {
        const auto k = static_cast<std::size_t>(i - a);
        const double y = values[k + offset];
        if (y < level || (wholeRecord ? allMax : extremes.max(k)) > y) {
            ++i;
            continue;
        }
        const double m = wholeRecord ? allMin : extremes.min(k);
        if (ratio * m < y && (y - m) / (max - min) > depth) {
            peaks.push_back(i);
            i += std::max(w, 1);
        } else {
            ++i;
        }
    }
}

void FindMinima(const Spek_Type& spek, std::vector<int>& minima, const Achsdata& achsen, double x1, double x2,
                double thresholdPercent)
{
    if (spek.Typ == typ::Unconverted)
        return;
    const AxisConverter conv(spek, withYTyp(achsen, yunit::Transmittance));
    const auto [a, b] = indexRange(conv, x1, x2);
    if (a < 0)
        return;
    double max = 0, min = 0;
    minMaxOver(conv, a, b, max, min);
    const double level = min + (max - min) * thresholdPercent / 100;
    constexpr int w = 10;
    // Points a - w to b + w - 1, the windows of every point tested.
    const std::vector<double> v = valuesOver(conv, a - w, std::max(a, b) + w - 1);
    const auto at = [&v, a](int j) { return v[static_cast<std::size_t>(j - (a - w))]; };
    int i = a;
    while (i < b) {
        const double y = at(i);
        bool holds = y >= level;
        for (int j = i - w; holds && j <= i + w; ++j)
            if (at(j) > y)
                holds = false;
        if (holds) {
            minima.push_back(i);
            i += w;
        } else {
            ++i;
        }
    }
}

void RefinePeaks(const Spek_Type& spek, const std::vector<int>& peaks, std::vector<double>& positions,
                 const Achsdata& achsen)
{
    if (spek.Typ == typ::Unconverted)
        return;
    const AxisConverter conv(spek, withYTyp(achsen, yunit::Absorbance));
    for (const int p : peaks) {
        const double xp = conv.x(p);
        // The cubic is fitted in x - x(p): the same polynomial, without the loss of digits
        // that powers of x around 500 or 3000 would cost the normal equations.
        double u[5], y[5];
        for (int k = 0; k < 5; ++k) {
            u[k] = conv.x(p - 2 + k) - xp;
            y[k] = conv.y(p - 2 + k);
        }
        const std::vector<double> c = LfitPolynomial(u, y, 4);
        const auto cubic = [&](double v) { return c[0] + v * (c[1] + v * (c[2] + v * c[3])); };

        double r1 = 0, r2 = 0, h1 = 0, h2 = 0;
        const double disc = 4 * c[2] * c[2] - 12 * c[3] * c[1];
        const double d = std::abs(disc);
        if (d == 0) {
            r1 = r2 = 0;
            h1 = h2 = conv.y(p);
        } else {
            if (c[3] == 0) {
                // No cubic term: the extremum of the parabola (none for a straight line).
                r1 = r2 = c[2] != 0 ? -c[1] / (2 * c[2]) : 0;
            } else {
                const double root = std::sqrt(d);
                r1 = (-2 * c[2] - root) / (6 * c[3]);
                r2 = (root - 2 * c[2]) / (6 * c[3]);
                // The root nearer the peak loses its digits to cancellation when c3 is
                // tiny; the product of the roots gives it back.
                const double product = disc >= 0 ? c[1] / (3 * c[3])
                                                 : (8 * c[2] * c[2] - 12 * c[3] * c[1]) / (36 * c[3] * c[3]);
                if (std::abs(r1) > std::abs(r2) && r1 != 0)
                    r2 = product / r1;
                else if (r2 != 0)
                    r1 = product / r2;
            }
            h1 = cubic(r1);
            h2 = cubic(r2);
        }
        const double candidate = xp + (h1 > h2 ? r1 : r2);
        positions.push_back(std::abs(xp - candidate) < std::abs(3 * spek.dX) ? candidate : xp);
    }
}

double PeakFWHM(const Spek_Type& spek, int index, const Achsdata& achsen)
{
    return fwhmWalk(AxisConverter(spek, withYTyp(achsen, yunit::Absorbance)), index,
                    static_cast<int>(spek.OrdinatenWerte.size()));
}

double PeakFWHMTransmittance(const Spek_Type& spek, int index, const Achsdata& achsen)
{
    return fwhmWalk(AxisConverter(spek, withYTyp(achsen, yunit::Transmittance)), index,
                    static_cast<int>(spek.OrdinatenWerte.size()));
}

double StrongestPeakPosition(const Spek_Type& spek, const Achsdata& achsen, double x1, double x2,
                             double thresholdPercent)
{
    std::vector<int> peaks;
    FindPeaks(spek, 0, 3, x1, x2, thresholdPercent, peaks, achsen);
    if (peaks.empty())
        return -1;
    std::vector<double> positions;
    RefinePeaks(spek, peaks, positions, achsen);
    const AxisConverter conv(spek, achsen);
    std::vector<double> y;
    for (const double x : positions)
        y.push_back(conv.yAtX(x));
    HeapSort2(y, positions);
    return isTransmittanceDisplay(achsen) ? positions.front() : positions.back();
}

double StrongestMinimumPosition(const Spek_Type& spek, const Achsdata& achsen, double x1, double x2)
{
    std::vector<int> minima;
    FindMinima(spek, minima, achsen, x1, x2, 3);
    if (minima.empty())
        return -1;
    const AxisConverter conv(spek, achsen);
    std::vector<double> y;
    for (const int i : minima)
        y.push_back(conv.yAtX(conv.x(i)));
    HeapSortWithObjects(y, minima);
    return conv.x(isTransmittanceDisplay(achsen) ? minima.front() : minima.back());
}

double StrongestPeakFWHM(const Spek_Type& spek, const Achsdata& achsen, double x1, double x2)
{
    std::vector<int> peaks;
    FindPeaks(spek, 0, 3, x1, x2, 3, peaks, achsen);
    if (peaks.empty())
        return -1;
    const AxisConverter conv(spek, achsen);
    std::vector<double> y;
    for (const int i : peaks)
        y.push_back(conv.y(i));
    HeapSortWithObjects(y, peaks);
    return PeakFWHM(spek, isTransmittanceDisplay(achsen) ? peaks.front() : peaks.back(), achsen);
}

void PeakAssignmentText(std::string& text, double x, double tolerance)
{
    text.clear();
    const std::vector<TCustomPeak>& list = customPeakList();
    const auto& filter = elementFilter();
    const bool filtered = filter.has_value() && !filter->empty();
    std::size_t k = 0;
    while (k < list.size() && list[k].position <= x - x * tolerance)
        ++k;
    for (; k < list.size() && list[k].position < x + x * tolerance; ++k) {
        const std::string& label = list[k].plabel;
        if (filtered) {
            const std::string first = label.substr(0, label.find(' '));
            if (std::find(filter->begin(), filter->end(), first) == filter->end())
                continue;
        }
        if (!text.empty())
            text += "; ";
        text += label;
    }
}

void BridgeRange(Spek_Type& target, const Spek_Type& source, const Achsdata& achsen, double xFrom, double xTo)
{
    const AxisConverter src(source, achsen);
    int i0 = src.indexOfX(xTo), i1 = src.indexOfX(xFrom);
    OrderPairInt(i0, i1);
    const double y0 = src.y(i0), y1 = src.y(i1);
    // Read before anything is written: target may be source itself.
    const int n = static_cast<int>(target.OrdinatenWerte.size());
    std::vector<double> display(static_cast<std::size_t>(n));
    src.yValues(display);
    for (int k = std::max(i0, 0); k <= i1 && k < n; ++k)
        display[static_cast<std::size_t>(k)] = LinearInterpolate(i0, y0, i1, y1, k);
    const AxisConverter dst(target, achsen);
    for (int k = 0; k < n; ++k)
        target.OrdinatenWerte[static_cast<std::size_t>(k)] = dst.store(display[static_cast<std::size_t>(k)]);
}

double CalcOutputValue(const Spek_Type& spek, int kind, const Achsdata& achsen, double x1, double x2)
{
    switch (kind) {
    case 9: return spek.Zeit;
    case 10: return spek.Konzentration;
    case 11: return spek.Wellenlaenge;
    case 12: return StrongestPeakPosition(spek, achsen, x1, x2, 10);
    case 14: return MeanYInPixelRange(spek, achsen, x1, x2);
    case 15: {
        double mean = 0, sd = 0;
        RangeMeanStdDev(spek, achsen, mean, sd, x1, x2);
        return sd;
    }
    case 16:
    case 17: {
        double min = 0, max = 0;
        RangeMinMax(spek, achsen, min, max, x1, x2);
        return kind == 16 ? min : max;
    }
    case 19: return YWertAtX(spek, achsen, x1);
    case 20:
    case 21: {
        const SpekPtr bridged = CopySpek(spek, true);
        BridgeRange(*bridged, spek, achsen, x1, x2);
        if (kind == 20)
            return AreaUnderCurve(spek, 200, achsen, x1, x2) - AreaUnderCurve(*bridged, 200, achsen, x1, x2);
        return CenterOfGravityOfDifference(spek, *bridged, 200, achsen, x1, x2);
    }
    default: return -1;
    }
}

} // namespace ardeno
