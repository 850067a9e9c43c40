/*
 * Replaces spikes and scatter bands in a spectrum by estimated values with random noise added.
 * Spike removal takes the slopes between neighbouring points, flags those that stand out from a
 * moving window, turns them into point positions and bridges these points with straight lines.
 * Scatter removal works out where the bands lie from the excitation wavelength and fills each by a
 * line or a fitted polynomial. Both work on display values in the given axes and convert to the
 * stored form as a last step. The filled values depend on the random generator, so a repeated run
 * need not give the same numbers.
 */
#include "core/Spikes.h"

#include "core/Arithmetic.h"
#include "core/Fitting.h"
#include "core/Options.h"
#include "core/Random.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ardeno {

// One set of settings is shared by the whole program; a change made through the reference applies
// to later spike removals.
SpikeSettings& spikeSettings()
{
    static SpikeSettings s;
    return s;
}

namespace spike {

namespace {
struct MeanSd {
    double mean = 0;
    double sd = 0;
};

// The sum of squares is divided by n - 1, so 1, 2, 3 gives mean 2 and sd 1. An empty span gives 0
// for both, and a single value has sd 0, which avoids a division by zero.
MeanSd sampleStats(std::span<const double> v)
{
    MeanSd r;
    if (v.empty())
        return r;
    double sum = 0;
    for (double x : v)
        sum += x;
    r.mean = sum / static_cast<double>(v.size());
    if (v.size() < 2)
        return r;
    double ss = 0;
    for (double x : v)
        ss += (x - r.mean) * (x - r.mean);
    r.sd = std::sqrt(ss / static_cast<double>(v.size() - 1));
    return r;
}
} // namespace

double sampleStdDev(std::span<const double> v)
{
    return sampleStats(v).sd;
}

// Flags a value whose size exceeds that of the window's mean by more than factor standard
// deviations. With mean 2, sd 1 and factor 5 the limit is 7, so 7.5 and -7.5 are flagged and 7 is
// not. The returned positions index d and are in ascending order for both directions.
std::vector<int> detect(std::span<const double> d, double factor, bool backward)
{
    const int m = static_cast<int>(d.size());
    std::vector<char> flagged(d.size(), 0);
    std::vector<int> found;
    double window[DetectionWindow];
    MeanSd previous;
    // Forward: k = 10 .. m-1 with the window k-10 .. k-1. Backward: k = m-11 .. 1 with the
    // window k+1 .. k+10. A position already flagged stands in the window as a random number
    // with the statistics of the previous window, so one spike does not hide the next.
    const int first = backward ? m - DetectionWindow - 1 : DetectionWindow;
    const int last = backward ? 1 : m - 1;
    const int step = backward ? -1 : 1;
    // With a window of 10, the forward scan needs at least 11 values, and the backward scan 12
    // because it stops at index 1.
    if (backward ? first < last : first > last)
        return found;
    for (int k = first;; k += step) {
        for (int j = 0; j < DetectionWindow; ++j) {
            const int p = backward ? k + 1 + j : k - DetectionWindow + j;
            // Nothing is flagged while the first window is filled, so previous is not read before
            // it has been set.
            window[j] = flagged[static_cast<std::size_t>(p)] ? RandomNormal(previous.mean, previous.sd)
                                                              : d[static_cast<std::size_t>(p)];
        }
        previous = sampleStats(window);
        if (std::abs(d[static_cast<std::size_t>(k)]) > std::abs(previous.mean) + factor * previous.sd) {
            flagged[static_cast<std::size_t>(k)] = 1;
            found.push_back(k);
        }
        if (k == last)
            break;
    }
    // The backward scan finds positions in descending order, but pointsToReplace measures the gaps
    // between ascending ones.
    std::sort(found.begin(), found.end());
    return found;
}

// Slope i lies between points i and i + 1, so a spike at point 21 flags slopes 20 and 21, and this
// pair gives back point 21. Flagged slopes less than 4 apart form a run, and c counts the gaps in
// it. A run with more than maxWidth gaps is left alone.
std::vector<int> pointsToReplace(std::span<const int> s, int maxWidth)
{
    std::vector<int> r;
    int c = 0;
    std::size_t runStart = 0;
    for (std::size_t idx = 0; idx < s.size(); ++idx) {
        // The 5 stands for a gap after the last entry; being at least 4, it closes the last run.
        const int gap = idx + 1 < s.size() ? s[idx + 1] - s[idx] : 5;
        if (gap < 4) {
            ++c;
            continue;
        }
        if (c >= 1 && c <= maxWidth) {
            for (std::size_t j = runStart + 1; j <= idx; ++j) {
                const int e = s[j];
                const int p = s[j - 1];
                switch (e - p) {
                // Slopes 20 and 22 mean a spike two points wide, so points 21 and 22 are named.
                case 2:
                    r.insert(r.end(), {p + 1, e});
                    break;
                case 3:
                    r.insert(r.end(), {p + 1, e, e + 1});
                    break;
                default:
                    r.push_back(e);
                }
            }
        } else if (c == 0) {
            // A lone flagged slope has no partner to mark the far side of the spike. Slope 20
            // names points 21 and 22, whatever maxWidth is.
            r.insert(r.end(), {s[idx] + 1, s[idx] + 2});
        }
        c = 0;
        runStart = idx + 1;
    }
    // Neighbouring runs can name the same point twice; each point is replaced once.
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

// Subtracts the line through the first and last value, so that a slope does not count as noise: 1,
// 2, 3, 4, 5 gives 0, where the plain standard deviation is about 1.58.
double detrendedStdDev(std::span<const double> v)
{
    const std::size_t n = v.size();
    if (n < 2)
        return 0;
    std::vector<double> rest(n);
    for (std::size_t j = 0; j < n; ++j)
        rest[j] = v[j] - (v[0] + (v[n - 1] - v[0]) * static_cast<double>(j) / static_cast<double>(n - 1));
    return sampleStats(rest).sd;
}

// Expects points in ascending order, since blocks are found by comparing neighbours. Anchor values
// are read from y, while the noise is measured on out, so a spike already replaced does not
// inflate it.
std::vector<double> replace(std::span<const double> y, std::span<const int> points, bool backward)
{
    const int n = static_cast<int>(y.size());
    std::vector<double> out(y.begin(), y.end());
    if (n < 2)
        return out;
    const auto at = [&](int i) { return y[static_cast<std::size_t>(i)]; };
    // Anchors 18 and 22 with values 10 and 14 give 12 at point 20. The anchors are at least three
    // points apart, so the divisor is not zero.
    const auto line = [&](int lo, int hi, int i) { return at(lo) + (at(hi) - at(lo)) * (i - lo) / (hi - lo); };
    // Points that can be replaced: forward 0 .. n-2 (the last point is copied), backward
    // n-1 .. 1 (the first point is copied), and always with the lower anchor two points
    // below the block inside the spectrum.
    std::vector<int> r;
    for (int p : points)
        if (p >= 2 && p <= n - 2)
            r.push_back(p);
    if (!backward) {
        for (std::size_t k = 0; k < r.size();) {
            // For points 20, 21, 25 the first block is 20 to 21, with anchors 18 and 22.
            std::size_t j = k;
            while (j + 1 < r.size() && r[j + 1] == r[j] + 1)
                ++j;
            const int lo = r[k] - 2;
            const int hi = r[j] + 1;
            const double sigma =
                lo > 6 ? detrendedStdDev(std::span<const double>(out).subspan(static_cast<std::size_t>(lo - 4), NoiseWindow))
                       : 0.0;
            for (std::size_t q = k; q <= j; ++q)
                out[static_cast<std::size_t>(r[q])] = line(lo, hi, r[q]) + RandomNormal(0, sigma);
            k = j + 1;
        }
    } else {
        // Blocks are filled from the top down, so the values above a block are final before its
        // noise is measured on them.
        for (std::size_t k = r.size(); k-- > 0;) {
            std::size_t j = k;
            while (j > 0 && r[j - 1] == r[j] - 1)
                --j;
            const int lo = r[j] - 2;
            const int hi = r[k] + 1;
            // The five values already produced above the block.
            const double sigma = hi > 6 && hi + NoiseWindow <= n
                                     ? detrendedStdDev(std::span<const double>(out).subspan(static_cast<std::size_t>(hi), NoiseWindow))
                                     : 0.0;
            for (std::size_t q = k + 1; q-- > j;)
                out[static_cast<std::size_t>(r[q])] = line(lo, hi, r[q]) + RandomNormal(0, sigma / 2);
            // The loop test lowers k once more, so the next block starts at the entry below j, and
            // j = 0 ends the loop.
            k = j;
        }
    }
    return out;
}

} // namespace spike

namespace {
void removeSpikes(SpekPtr& result, const Spek_Type& source, int maxWidth, bool keepLegend, const Achsdata& achsen,
                  bool backward)
{
    result = CopySpekWithLists(source);
    if (!keepLegend)
        result->Text1 = source.Text1 + " - Spikes removed";
    const int n = static_cast<int>(source.OrdinatenWerte.size());
    std::vector<double> y(static_cast<std::size_t>(n));
    AxisConverter(source, achsen).yValues(y);
    // With fewer than two points there are no slopes, nothing is flagged, and replace returns the
    // values unchanged.
    std::vector<double> d(n > 1 ? static_cast<std::size_t>(n - 1) : 0);
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = SafeDiv(y[i + 1] - y[i], source.dX);
    const auto flagged = spike::detect(d, spikeSettings().ThresholdFactor, backward);
    const auto points = spike::pointsToReplace(flagged, maxWidth);
    result->OrdinatenWerte = spike::replace(y, points, backward);
    // The list holds display values until this call turns them into the stored form in place.
    AxisConverter(*result, achsen).storeValues(result->OrdinatenWerte, result->OrdinatenWerte);
    result->AnzahlWerte = static_cast<std::int32_t>(result->OrdinatenWerte.size());
}
} // namespace

void RemoveSpikes(SpekPtr& result, const Spek_Type& source, int maxWidth, bool keepLegend, Achsdata achsen)
{
    removeSpikes(result, source, maxWidth, keepLegend, achsen, false);
}

void RemoveSpikesBackward(SpekPtr& result, const Spek_Type& source, int maxWidth, bool keepLegend, Achsdata achsen)
{
    removeSpikes(result, source, maxWidth, keepLegend, achsen, true);
}

namespace {
// Sample standard deviation of the successive differences of v (0 for fewer than 3 values).
double differenceStdDev(std::span<const double> v)
{
    // Differences cancel the level and a steady slope, so 1, 3, 5 gives 0 and just the
    // point-to-point scatter counts.
    std::vector<double> d;
    for (std::size_t i = 1; i < v.size(); ++i)
        d.push_back(v[i] - v[i - 1]);
    return spike::sampleStdDev(d);
}
} // namespace

void RemoveScatter(SpekPtr& result, const Spek_Type& source, int points, int terms, Achsdata achsen,
                   const TRemoveScatter& settings)
{
    result = CopySpekWithLists(source);
    // The band centres are wavelengths in nm, so x must be too, whatever axis the caller shows.
    // achsen is a copy, so the caller's setting stays as it was.
    achsen.XTyp = xunit::Nanometer;
    const int n = static_cast<int>(source.OrdinatenWerte.size());
    const AxisConverter conv(source, achsen);
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    conv.xValues(x);
    conv.yValues(y);
    // Each band is worked out from y and written to out, so an earlier band does not feed into the
    // fit of a later one. Where bands overlap, the later one wins.
    std::vector<double> out = y;
    const ScatterCentres c = scatterCentres(source.Wellenlaenge, settings.Ramanshift);
    const struct {
        bool on;
        double centre;
    } bands[] = {{settings.rayleigh1, c.rayleigh1}, {settings.raman, c.raman}, {settings.rayleigh2, c.rayleigh2}};
    const double bw = settings.Bandwidth;
    for (const auto& band : bands) {
        if (!band.on || n == 0)
            continue;
        // Bandwidth reaches to each side: centre 350 with 10 covers 340 to 360.
        const double lowX = band.centre - bw;
        const double highX = band.centre + bw;
        // x may fall with the index, so its two ends are put in order before the comparison.
        if (highX < std::min(x.front(), x.back()) || lowX > std::max(x.front(), x.back()))
            continue; // the band lies outside the spectrum
        int lo = conv.indexOfX(lowX);
        int hi = conv.indexOfX(highX);
        OrderPairInt(lo, hi);
        // Outwards to the points at or beyond the band's edges.
        const auto inside = [&](int i) {
            const double xi = x[static_cast<std::size_t>(i)];
            return xi > lowX && xi < highX;
        };
        if (lo > 0 && inside(lo))
            --lo;
        if (hi < n - 1 && inside(hi))
            ++hi;

        std::vector<double> fx, fy;
        std::vector<double> left, right;
        // Clamped at the start of the spectrum: with lo = 3 and points = 5, just points 0 to 2 are
        // used.
        for (int i = std::max(lo - points, 0); i < lo; ++i) {
            fx.push_back(x[static_cast<std::size_t>(i)]);
            fy.push_back(y[static_cast<std::size_t>(i)]);
            left.push_back(y[static_cast<std::size_t>(i)]);
        }
        for (int i = hi; i < std::min(hi + points, n); ++i) {
            fx.push_back(x[static_cast<std::size_t>(i)]);
            fy.push_back(y[static_cast<std::size_t>(i)]);
            right.push_back(y[static_cast<std::size_t>(i)]);
        }
        // A side with fewer than three points adds 0, which lowers the mean of the two.
        const double noise = (differenceStdDev(left) + differenceStdDev(right)) / 2;
        // The fit runs on x relative to the band's centre: the same polynomial, without the
        // huge powers of wavelengths that make the normal equations lose all precision.
        std::vector<double> coefficients;
        if (settings.Interp_Type == 2 && !fx.empty()) {
            for (double& v : fx)
                v -= band.centre;
            // More terms than points would leave the fit undetermined, so their number is capped.
            coefficients = LfitPolynomial(fx, fy, std::min(terms, static_cast<int>(fx.size())));
        }
        for (int i = lo; i <= hi; ++i) {
            // Stays 0 for an Interp_Type other than 1 or 2, or when the fit had no points; the
            // band is then set to zero.
            double v = 0;
            if (settings.Interp_Type == 1) {
                v = LinearInterpolate(lo, y[static_cast<std::size_t>(lo)], hi, y[static_cast<std::size_t>(hi)], i);
            } else if (settings.Interp_Type == 2 && !coefficients.empty()) {
                // t must be shifted by the same centre as the fit. The loop starts at the highest
                // power: coefficients 1, 2, 3 at t = 2 give 3, then 8, then 17, which is 1 + 2*2 +
                // 3*4.
                const double t = x[static_cast<std::size_t>(i)] - band.centre;
                for (std::size_t j = coefficients.size(); j-- > 0;)
                    v = v * t + coefficients[j];
                v += RandomNormal(0, noise * 0.5);
            }
            out[static_cast<std::size_t>(i)] = v;
        }
    }
    AxisConverter(*result, achsen).storeValues(out, out);
    result->OrdinatenWerte = std::move(out);
    result->AnzahlWerte = static_cast<std::int32_t>(result->OrdinatenWerte.size());
}

void RemoveScatter(SpekPtr& result, const Spek_Type& source, int points, int terms, Achsdata achsen)
{
    RemoveScatter(result, source, points, terms, achsen, options().RemoveScatterSettings);
}

// The Raman shift is subtracted in wavenumbers, with 1e7 converting between nm and cm^-1.
// Excitation at 500 nm is 20000 cm^-1; a shift of 4000 leaves 16000, which is 625 nm. The second
// Rayleigh band lies at 1000 nm.
ScatterCentres scatterCentres(double excitation, double ramanShift)
{
    return {excitation, SafeDiv(1e7, SafeDiv(1e7, excitation) - ramanShift), 2 * excitation};
}

} // namespace ardeno
