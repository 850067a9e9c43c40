#include "core/Axes.h"
#include "core/Spectrum.h"
#include "core/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

SpekPtr makeSpek(double start, double dx, int n, const std::function<double(double)>& f, int yachse = yunit::Absorbance)
{
    SpekPtr s = NewSpek();
    s->StartX = start;
    s->dX = dx;
    s->xachse = xunit::Nanometer;
    s->yachse = yachse;
    for (int i = 0; i < n; ++i)
        s->OrdinatenWerte.push_back(f(start + i * dx));
    s->AnzahlWerte = n;
    return s;
}

Achsdata axes(int ytyp = yunit::Absorbance, int xtyp = xunit::Nanometer)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(xtyp);
    a.YTyp = static_cast<std::uint8_t>(ytyp);
    return a;
}

double gauss(double x, double centre, double sigma, double height = 1.0)
{
    return height * std::exp(-0.5 * std::pow((x - centre) / sigma, 2));
}

// Three bands on a zero baseline, 1000 points of 0.5 nm from 400 nm.
double threeBands(double x)
{
    return gauss(x, 520, 6) + gauss(x, 610, 10, 0.6) + gauss(x, 760, 4, 0.8);
}

// The peak search read point by point, exactly as described, for an absorbance record
// shown in absorbance (y = the stored value, 0 outside the record): the reference the
// windowed implementation must agree with.
std::vector<int> naiveFindPeaks(const Spek_Type& s, int window, int resolution, double x1, double x2, double threshold)
{
    const auto y = [&](int j) {
        return j >= 0 && j < static_cast<int>(s.OrdinatenWerte.size()) ? s.OrdinatenWerte[static_cast<std::size_t>(j)]
                                                                       : 0.0;
    };
    int lo = IndexOfX(s, axes(), x1), hi = IndexOfX(s, axes(), x2);
    if (lo > hi)
        std::swap(lo, hi);
    double max = y(lo), min = max;
    for (int i = lo; i <= hi; ++i) {
        max = std::max(max, y(i));
        min = std::min(min, y(i));
    }
    std::vector<int> out;
    if (max == min)
        return out;
    const int w = PeakSearchWindow(window, resolution);
    const double level = min + (max - min) * threshold / 100;
    int i = lo;
    while (i < hi) {
        if (y(i) < level) {
            ++i;
            continue;
        }
        bool holds = true;
        double m = y(i);
        for (int j = i - w; j <= i + w; ++j) {
            if (y(j) > y(i))
                holds = false;
            m = std::min(m, y(j));
        }
        if (holds && (1 + w / 1500.0) * m < y(i) && (y(i) - m) / (max - min) > w / 15000.0) {
            out.push_back(i);
            i += w;
        } else {
            ++i;
        }
    }
    return out;
}

TEST(RangeMeasures, MeanStandardDeviationMinimumAndMaximum)
{
    const SpekPtr s = makeSpek(1, 1, 5, [](double x) { return x == 4 ? -2.0 : x; }); // 1, 2, 3, -2, 5
    double mean = 0, sd = 0;
    RangeMeanStdDev(*s, axes(), mean, sd, 1, 3);
    EXPECT_DOUBLE_EQ(mean, 2);
    EXPECT_DOUBLE_EQ(sd, 1);
    RangeMeanStdDev(*s, axes(), mean, sd, 2.9, 3.2); // one point
    EXPECT_EQ(mean, 3);
    EXPECT_EQ(sd, 0);

    double min = 0, max = 0;
    RangeMinMax(*s, axes(), min, max, 5, 2);
    EXPECT_EQ(min, -2);
    EXPECT_EQ(max, 5);
    RangeMinMax(*s, axes(), min, max, 3, 3);
    EXPECT_EQ(min, 3);
    EXPECT_EQ(max, 3);
    double v = 0;
    RangeMinimum(*s, axes(), v, 1, 3);
    EXPECT_EQ(v, 1);
    RangeMaximum(*s, axes(), v, 1, 4);
    EXPECT_EQ(v, 3);
    IndexRangeMinMax(*s, 1, 3, axes(), max, min);
    EXPECT_EQ(max, 3);
    EXPECT_EQ(min, -2);
    IndexRangeMaximum(*s, 0, 4, max, axes());
    EXPECT_EQ(max, 5);

    // In transmittance display the measures are transmittances.
    const SpekPtr t = makeSpek(1, 1, 2, [](double x) { return x == 1 ? 0.0 : 1.0; }, yunit::Transmittance);
    RangeMinMax(*t, axes(yunit::Transmittance), min, max, 1, 2);
    EXPECT_NEAR(min, 0.1, 1e-15);
    EXPECT_NEAR(max, 1.0, 1e-15);
}

TEST(RangeMeasures, MeanOverWholeDisplayXValues)
{
    // Pixel record shown in pixels: y = 10·x.
    SpekPtr s = makeSpek(0, 1, 10, [](double x) { return 10 * x; });
    s->xachse = xunit::Pixel;
    EXPECT_DOUBLE_EQ(MeanYInPixelRange(*s, axes(2, xunit::Pixel), 6.4, 2.5), 40); // 2 .. 6 (2.5 rounds to even)
    EXPECT_DOUBLE_EQ(MeanYInPixelRange(*s, axes(2, xunit::Pixel), 8, 11), (80 + 90) / 4.0); // beyond: 0
    EXPECT_EQ(MeanYInPixelRange(*s, axes(2, xunit::Pixel), std::nan(""), 3), 0);
    // Windows far wider than the record end and keep the mean over the whole window.
    EXPECT_DOUBLE_EQ(MeanYInPixelRange(*s, axes(2, xunit::Pixel), -1e300, 1e300), 450 / 2e300);
    EXPECT_DOUBLE_EQ(MeanYInPixelRange(*s, axes(2, xunit::Pixel), 0, 1e9), 450 / (1e9 + 1));
    EXPECT_EQ(MeanYInPixelRange(*s, axes(2, xunit::Pixel), 9007199254740992.0, 9007199254741002.0), 0);
}

TEST(AreaUnderCurve, SumsRectanglesFromTheLowerEnd)
{
    struct Case {
        const char* name;
        double dX;
        std::function<double(double)> f;
        int steps;
        double x1, x2, expected, tolerance;
    };
    const Case cases[] = {
        // 199 rectangles of width 100/199
        {"constant", 1, [](double) { return 1.0; }, 200, 400, 500, 100, 1e-9},
        {"ends swapped", 1, [](double) { return 1.0; }, 200, 500, 400, 100, 1e-9},
        // Σ (400 + k·s)/100 · s, k = 0 .. 198, s = 100/199 (numpy)
        {"line", 1, [](double x) { return x / 100; }, 200, 400, 500, 449.7487437185929, 1e-9},
        // |dX| = 0.25 is smaller than the step: 400 rectangles of 0.25
        {"fine record", 0.25, [](double) { return 2.0; }, 200, 400, 500, 200, 1e-9},
        {"empty range", 1, [](double) { return 1.0; }, 200, 450, 450, 0, 0},
    };
    for (const Case& c : cases) {
        const SpekPtr s = makeSpek(400, c.dX, static_cast<int>(100 / c.dX) + 1, c.f);
        EXPECT_NEAR(AreaUnderCurve(*s, c.steps, axes(), c.x1, c.x2), c.expected, c.tolerance) << c.name;
    }
    // A damaged step of 0 must not make the walk endless.
    const SpekPtr s = makeSpek(400, 1, 101, [](double) { return 1.0; });
    s->dX = 0;
    EXPECT_TRUE(std::isfinite(AreaUnderCurve(*s, 1, axes(), 400, 500)));
    EXPECT_EQ(AreaUnderCurve(*s, 0, axes(), 400, 500), 0);
}

TEST(CenterOfGravity, FindsTheCentreOfASymmetricBand)
{
    const SpekPtr s = makeSpek(400, 0.5, 1000, [](double x) { return gauss(x, 555.5, 8); });
    EXPECT_NEAR(CenterOfGravity(*s, 1000, axes(), 500, 611), 555.5, 0.01);
    const SpekPtr zero = makeSpek(400, 1, 10, [](double) { return 0.0; });
    EXPECT_EQ(CenterOfGravity(*zero, 100, axes(), 400, 409), 0);

    // Of the difference to a flat line under the band: the same centre.
    const SpekPtr band = makeSpek(400, 0.5, 1000, [](double x) { return 0.2 + gauss(x, 555.5, 8); });
    const SpekPtr flat = makeSpek(400, 0.5, 1000, [](double) { return 0.2; });
    EXPECT_NEAR(CenterOfGravityOfDifference(*band, *flat, 1000, axes(), 500, 611), 555.5, 0.01);
    // Ends that add up to 0 give 0.
    const SpekPtr odd = makeSpek(-10, 1, 21, [](double x) { return x; });
    EXPECT_EQ(CenterOfGravityOfDifference(*odd, *flat, 100, axes(), -10, 10), 0);
}

TEST(FindPeaks, FindsTheBandsOfASyntheticSpectrum)
{
    // scipy.signal.find_peaks (prominence 0.05) finds the maxima at indices 240, 420, 720.
    const SpekPtr s = makeSpek(400, 0.5, 1000, threeBands);
    std::vector<int> peaks;
    FindPeaks(*s, 0, 3, 400, 899.5, 3, peaks, axes());
    EXPECT_EQ(peaks, (std::vector<int>{240, 420, 720}));

    // In a transmittance view the bands are still found: the search runs on absorbance.
    peaks.clear();
    FindPeaks(*s, 0, 3, 400, 899.5, 3, peaks, axes(yunit::Transmittance));
    EXPECT_EQ(peaks, (std::vector<int>{240, 420, 720}));

    // A range over the middle band only; the list is appended to.
    FindPeaks(*s, 0, 3, 580, 640, 3, peaks, axes());
    EXPECT_EQ(peaks.back(), 420);
    EXPECT_EQ(peaks.size(), 4u);
}

TEST(FindPeaks, ReportsOnlyTheHigherOfTwoCloseBands)
{
    const SpekPtr s = makeSpek(0, 1, 1000, [](double x) { return gauss(x, 480, 4) + gauss(x, 500, 4, 0.5); });
    std::vector<int> peaks;
    FindPeaks(*s, 0, 3, 0, 999, 3, peaks, axes()); // w = 36 > 20 points apart
    EXPECT_EQ(peaks, std::vector<int>{480});
    peaks.clear();
    FindPeaks(*s, 0, 2, 0, 999, 3, peaks, axes()); // w = 12: both
    EXPECT_EQ(peaks, (std::vector<int>{480, 500}));
}

TEST(FindPeaks, FlatAndUnconvertedSpectraHaveNoPeaks)
{
    const SpekPtr flat = makeSpek(0, 1, 100, [](double) { return 0.5; });
    std::vector<int> peaks;
    FindPeaks(*flat, 0, 3, 0, 99, 3, peaks, axes());
    EXPECT_TRUE(peaks.empty());
    EXPECT_EQ(StrongestPeakPosition(*flat, axes(), 0, 99), -1);
    EXPECT_EQ(StrongestPeakFWHM(*flat, axes(), 0, 99), -1);

    const SpekPtr raw = makeSpek(0, 1, 100, [](double x) { return gauss(x, 50, 5); });
    raw->Typ = typ::Unconverted;
    FindPeaks(*raw, 0, 3, 0, 99, 3, peaks, axes());
    std::vector<double> positions;
    RefinePeaks(*raw, {50}, positions, axes());
    EXPECT_TRUE(peaks.empty());
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(AreaUnderCurve(*raw, 100, axes(), 0, 99), 0);
    EXPECT_EQ(CenterOfGravity(*raw, 100, axes(), 0, 99), 0);
    EXPECT_EQ(MeanYInPixelRange(*raw, axes(), 0, 99), 0);

    const SpekPtr empty = makeSpek(0, 1, 0, [](double) { return 0.0; });
    FindPeaks(*empty, 0, 3, 0, 99, 3, peaks, axes());
    EXPECT_TRUE(peaks.empty());
}

TEST(FindPeaks, NegativeWindowsFindNothingAndEnd)
{
    const SpekPtr s = makeSpek(0, 1, 100, [](double x) { return gauss(x, 50, 5); });
    std::vector<int> peaks;
    FindPeaks(*s, -5, 0, 0, 99, 3, peaks, axes());
    EXPECT_TRUE(peaks.empty());
}

TEST(FindPeaks, AgreesWithThePointByPointSearch)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0, 0.02);
    for (int trial = 0; trial < 8; ++trial) {
        const int n = trial % 3 == 0 ? 300 : 1500;
        std::vector<double> centres;
        for (int k = 0; k < 8; ++k)
            centres.push_back(std::uniform_real_distribution<double>(0, n)(rng));
        std::vector<double> values;
        for (int i = 0; i < n; ++i) {
            double y = noise(rng);
            for (double c : centres)
                y += gauss(i, c, 3 + trial);
            values.push_back(y);
        }
        const SpekPtr s = makeSpek(100, 1, n, [&](double x) { return values[static_cast<std::size_t>(x - 100)]; });
        for (int resolution : {0, 1, 3, 6, 10}) {
            for (double threshold : {0.0, 3.0, 30.0}) {
                const double x1 = trial % 2 ? 100 : 100 + n / 4.0, x2 = 100 + n - 1;
                std::vector<int> fast;
                FindPeaks(*s, 25, resolution, x1, x2, threshold, fast, axes());
                EXPECT_EQ(fast, naiveFindPeaks(*s, 25, resolution, x1, x2, threshold))
                    << "trial " << trial << " resolution " << resolution << " threshold " << threshold;
            }
        }
    }
}

TEST(FindMinima, FindsTheAbsorbanceMinimaAsTransmittanceMaxima)
{
    // Absorbance dips at 30 and 70 between broad bands.
    const SpekPtr s = makeSpek(0, 1, 100, [](double x) {
        return 1.0 - gauss(x, 30, 3, 0.8) - gauss(x, 70, 3, 0.5);
    });
    std::vector<int> minima;
    FindMinima(*s, minima, axes(), 12, 88, 10);
    EXPECT_EQ(minima, (std::vector<int>{30, 70}));
    // Transmittance 0.63 at 30 and 0.32 at 70: a threshold of 50 % leaves the second out.
    minima.clear();
    FindMinima(*s, minima, axes(), 12, 88, 50);
    EXPECT_EQ(minima, std::vector<int>{30});
    // Ranked by the display value: the highest absorbance, or the lowest transmittance.
    EXPECT_EQ(StrongestMinimumPosition(*s, axes(), 12, 88), 70);
    EXPECT_EQ(StrongestMinimumPosition(*s, axes(yunit::Transmittance), 12, 88), 70);
}

TEST(RefinePeaks, FindsTheMaximumBetweenGridPoints)
{
    struct Case {
        const char* name;
        std::function<double(double)> f;
        int peak;
        double expected, tolerance;
    };
    const Case cases[] = {
        {"Gaussian", [](double x) { return gauss(x, 500.3, 20); }, 500, 500.3, 1e-3},
        // An exact parabola has no cubic term: the vertex, not a division by zero.
        {"parabola", [](double x) { return 1 - std::pow(x - 500.4, 2) / 100; }, 500, 500.4, 1e-9},
        // A straight line has no extremum within reach: the peak point stays.
        {"straight line", [](double x) { return x / 1000; }, 500, 500, 0},
        // An extremum further than 3 points away: the peak point stays.
        {"far vertex", [](double x) { return 1 - std::pow(x - 505, 2) / 100; }, 500, 500, 0},
    };
    for (const Case& c : cases) {
        const SpekPtr s = makeSpek(450, 1, 101, c.f);
        std::vector<double> positions;
        RefinePeaks(*s, {c.peak - 450}, positions, axes());
        ASSERT_EQ(positions.size(), 1u) << c.name;
        EXPECT_NEAR(positions[0], c.expected, c.tolerance) << c.name;
    }

    // A wavenumber record shown in wavenumbers.
    SpekPtr w = makeSpek(1000, 2, 101, [](double x) { return gauss(x, 1101.1, 30); });
    w->xachse = xunit::Wavenumber;
    std::vector<double> positions;
    RefinePeaks(*w, {50}, positions, axes(2, xunit::Wavenumber));
    EXPECT_NEAR(positions[0], 1101.1, 0.01);
}

TEST(PeakFWHM, MeasuresTheWidthOfEachBand)
{
    // scipy.signal.peak_widths at half height: 14.131, 23.550, 9.424 nm.
    const SpekPtr s = makeSpek(400, 0.5, 1000, threeBands);
    EXPECT_NEAR(PeakFWHM(*s, 240, axes()), 14.131, 0.5);
    EXPECT_NEAR(PeakFWHM(*s, 420, axes()), 23.550, 0.5);
    EXPECT_NEAR(PeakFWHM(*s, 720, axes()), 9.424, 0.5);
    // Whatever the display shows.
    EXPECT_NEAR(PeakFWHM(*s, 240, axes(yunit::Transmittance)), 14.131, 0.5);
    EXPECT_NEAR(StrongestPeakFWHM(*s, axes(), 400, 899.5), 14.131, 0.5);

    // A band at the end of the record ends its walk at the record's edge.
    const SpekPtr edge = makeSpek(0, 1, 50, [](double x) { return gauss(x, 49, 5); });
    EXPECT_TRUE(std::isfinite(PeakFWHM(*edge, 49, axes())));
    EXPECT_TRUE(std::isfinite(PeakFWHM(*edge, 0, axes())));
    EXPECT_TRUE(std::isfinite(PeakFWHMTransmittance(*edge, 49, axes())));
}

TEST(StrongestPeakPosition, PicksTheHighestOrInTransmittanceTheLowest)
{
    const SpekPtr s = makeSpek(400, 0.5, 1000, threeBands);
    EXPECT_NEAR(StrongestPeakPosition(*s, axes(), 400, 899.5), 520, 0.01);
    // In transmittance the strongest absorption band has the lowest transmittance.
    EXPECT_NEAR(StrongestPeakPosition(*s, axes(yunit::Transmittance), 400, 899.5), 520, 0.01);
    EXPECT_NEAR(StrongestPeakPosition(*s, axes(), 700, 899.5), 760, 0.01);
}

TEST(PeakAssignmentText, JoinsTheLabelsNearAPosition)
{
    const auto saved = customPeakList();
    const auto savedFilter = elementFilter();
    customPeakList() = {{100, "Fe a"}, {200, "Cu b"}, {300, "Fe c"}, {301, "Cu d"}};
    struct Case {
        double x, tolerance;
        std::optional<std::vector<std::string>> filter;
        const char* expected;
    };
    const Case cases[] = {
        {300, 0.01, std::vector<std::string>{"Fe"}, "Fe c"}, // the last entries are examined too
        {300, 0.01, std::nullopt, "Fe c; Cu d"},
        {300, 0.01, std::vector<std::string>{}, "Fe c; Cu d"}, // an empty selection filters nothing
        {200, 0.001, std::nullopt, "Cu b"},
        {150, 0.01, std::nullopt, ""},
        {100, 0, std::nullopt, ""}, // positions at the lower bound are skipped
    };
    for (const Case& c : cases) {
        elementFilter() = c.filter;
        std::string text = "old";
        PeakAssignmentText(text, c.x, c.tolerance);
        EXPECT_EQ(text, c.expected) << c.x;
    }
    customPeakList() = saved;
    elementFilter() = savedFilter;
}

TEST(BridgeRange, PutsTheRangeOnAStraightLine)
{
    const SpekPtr source = makeSpek(0, 1, 30, [](double x) { return x * x; });
    SpekPtr target = CopySpek(*source, true);
    BridgeRange(*target, *source, axes(), 20, 10);
    for (int i = 0; i < 30; ++i) {
        const double expected = (i >= 10 && i <= 20) ? 100 + (i - 10) * (400 - 100) / 10.0 : i * i;
        EXPECT_DOUBLE_EQ(target->OrdinatenWerte[static_cast<std::size_t>(i)], expected) << i;
    }
    // In place, in transmittance display: the line runs through transmittances.
    SpekPtr t = makeSpek(0, 1, 5, [](double x) { return x == 0 ? 0.0 : 1.0; }, yunit::Transmittance);
    BridgeRange(*t, *t, axes(yunit::Transmittance), 0, 4);
    EXPECT_NEAR(GetYWert(*t, 2, axes(yunit::Transmittance)), (1.0 + 0.1) / 2, 1e-12);
}

TEST(CalcOutputValue, GivesOneNumberByKind)
{
    // A band on a sloping baseline: the area above the straight line between the range
    // ends is the band's area, 8·sqrt(2π) (the band is 0 at the ends within 1e-9).
    SpekPtr s = makeSpek(400, 0.5, 1000, [](double x) { return 0.1 + x / 1000 + gauss(x, 600, 8); });
    s->Zeit = 12.5;
    s->Konzentration = 0.25;
    s->Wellenlaenge = 532;
    const Achsdata a = axes();
    struct Case {
        int kind;
        double expected, tolerance;
    };
    const Case cases[] = {
        {9, 12.5, 0},
        {10, 0.25, 0},
        {11, 532, 0},
        {12, 600.064, 0.002}, // the slope moves the maximum: (x - 600)/64 = 0.001
        {13, -1, 0},
        {16, 0.1 + 0.5, 1e-6},
        {17, 0.1 + 0.6 + 1, 1e-3},
        {19, 0.1 + 0.6 + 1, 1e-12},
        {20, 8 * std::sqrt(2 * M_PI), 0.05},
        {21, 600, 0.01},
        {99, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CalcOutputValue(*s, c.kind, a, c.kind == 19 ? 600 : 500, 700), c.expected, c.tolerance) << c.kind;

    double mean = 0, sd = 0;
    RangeMeanStdDev(*s, a, mean, sd, 500, 700);
    EXPECT_EQ(CalcOutputValue(*s, 15, a, 500, 700), sd);
    EXPECT_EQ(CalcOutputValue(*s, 14, a, 500, 700), MeanYInPixelRange(*s, a, 500, 700));
}

} // namespace
