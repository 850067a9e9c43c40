/*
 * Tests the removal of narrow spikes and of scatter bands, first on plain vectors and then on
 * whole records. Spike removal is a chain: differences of neighbouring values go to spike::detect,
 * the flagged indices go to spike::pointsToReplace, and spike::replace fills the resulting points
 * from their surroundings. RemoveSpikes, its backward variant and RemoveScatter are checked on
 * records with known clean values. The random generator is shared state, so tests seed it before
 * making noise or calling code that may draw from it. The program options are shared too, and the
 * test that changes them restores them.
 */
#include "core/Options.h"
#include "core/Random.h"
#include "core/Spikes.h"

#include "support/Records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ardeno;
using ardeno::test::axes;

namespace {
// A Raman-like spectrum: two broad bands on a sloping baseline with unit noise.
std::vector<double> ramanLike(int n, std::uint64_t seed)
{
    // Seeding here makes a given n and seed yield the same values on each call, but it also resets
    // the generator for whatever runs next.
    SeedRandom(seed);
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double band1 = 300 * std::exp(-std::pow((i - 120) / 15.0, 2));
        const double band2 = 150 * std::exp(-std::pow((i - 300) / 25.0, 2));
        y[static_cast<std::size_t>(i)] = 100 + 0.05 * i + band1 + band2 + RandomNormal(0, 1);
    }
    return y;
}

std::vector<double> derivative(const std::vector<double>& y)
{
    std::vector<double> d;
    // Entry i is the step from point i to point i + 1, so n values give n - 1 entries. Writing the
    // bound as i + 1 < size keeps an empty vector from wrapping the unsigned subtraction size - 1.
    for (std::size_t i = 0; i + 1 < y.size(); ++i)
        d.push_back(y[i + 1] - y[i]);
    return d;
}
} // namespace

TEST(SpikeGrouping, TurnsFlaggedDerivativesIntoPoints)
{
    struct Case {
        const char* name;
        std::vector<int> flagged;
        int maxWidth;
        std::vector<int> points;
    };
    // Flags are derivative indices and results are point indices. For {40, 41} the values step up
    // between points 40 and 41 and down between 41 and 42, so only point 41 is off. In {40, 43,
    // 46} the first gap gives 41, 43, 44 and the second 44, 46, 47; the shared 44 appears once.
    // Seven flags in a row exceed 5 + 1, so that run is taken for a real feature and left.
    const Case cases[] = {
        {"single-point spike: two neighbouring derivatives", {40, 41}, 5, {41}},
        {"lone derivative: the two points after it", {40}, 5, {41, 42}},
        {"gap of two: the point between and the entry", {40, 42}, 5, {41, 42}},
        {"gap of three: between, entry and the one after", {40, 43}, 5, {41, 43, 44}},
        {"run of three", {40, 41, 42}, 5, {41, 42}},
        {"two separate spikes", {40, 41, 80, 81}, 5, {41, 81}},
        {"run longer than max width + 1 stays", {40, 41, 42, 43, 44, 45, 46}, 5, {}},
        {"run of exactly max width + 1 is replaced", {40, 41, 42}, 2, {41, 42}},
        {"run one too long for max width 2", {40, 41, 42, 43}, 2, {}},
        {"overlapping names are replaced once", {40, 43, 46}, 5, {41, 43, 44, 46, 47}},
        {"nothing flagged", {}, 5, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spike::pointsToReplace(c.flagged, c.maxWidth), c.points) << c.name;
}

TEST(SpikeDetection, FlagsBothEdgesOfASpikeAndNothingElse)
{
    auto y = ramanLike(500, 7);
    // Raising point 200 changes the steps at 199 and 200, and raising 410 those at 409 and 410.
    // Both directions must return the indices in ascending order.
    y[200] += 100;
    y[410] += 80;
    EXPECT_EQ(spike::detect(derivative(y), 5.6, false), (std::vector<int>{199, 200, 409, 410}));
    EXPECT_EQ(spike::detect(derivative(y), 5.6, true), (std::vector<int>{199, 200, 409, 410}));
}

TEST(SpikeDetection, NeedsAFullWindow)
{
    // Forward detection starts at derivative index 10, backward at m - 11 (m derivatives).
    std::vector<double> d(11, 0.0);
    d[10] = 50;
    EXPECT_EQ(spike::detect(std::vector<double>(d.begin(), d.begin() + 10), 5.6, false), std::vector<int>{});
    EXPECT_EQ(spike::detect(d, 5.6, false), std::vector<int>{10});
    d[10] = 0;
    d[0] = 50;
    EXPECT_EQ(spike::detect(std::vector<double>(d.begin(), d.begin() + 11), 5.6, true), std::vector<int>{})
        << "index 0 is below the backward range";
    // With 12 derivatives the backward pass starts at 12 - 11 = 1, which leaves ten entries, 2 to
    // 11, behind it as the window.
    std::vector<double> e(12, 0.0);
    e[1] = 50;
    EXPECT_EQ(spike::detect(e, 5.6, true), std::vector<int>{1});
}

TEST(SpikeReplacement, RemovesSpikesAndLeavesTheRestUntouched)
{
    for (const bool backward : {false, true}) {
        const auto clean = ramanLike(500, 11);
        auto y = clean;
        y[200] += 100;                              // one point
        // The added steps are +60, +30, -50 and -40 at derivatives 259 to 262. Flagged as one run,
        // they give points 260, 261 and 262.
        y[260] += 60, y[261] += 90, y[262] += 40;   // three points
        // Reseeded because replace may add random noise to the points it fills. That noise is also
        // why filled points get a tolerance of 6 while the others must match exactly.
        SeedRandom(3);
        const auto flagged = spike::detect(derivative(y), 5.6, backward);
        const auto points = spike::pointsToReplace(flagged, 5);
        const auto out = spike::replace(y, points, backward);
        ASSERT_EQ(out.size(), y.size());
        for (std::size_t i = 0; i < y.size(); ++i) {
            const bool replaced = std::find(points.begin(), points.end(), static_cast<int>(i)) != points.end();
            if (replaced)
                EXPECT_NEAR(out[i], clean[i], 6.0) << "backward " << backward << " point " << i;
            else
                EXPECT_EQ(out[i], y[i]) << "backward " << backward << " point " << i;
        }
        // Detection may pick further points, so this only requires that the four altered ones are
        // among them.
        for (int p : {200, 260, 261, 262})
            EXPECT_NE(std::find(points.begin(), points.end(), p), points.end()) << p;
    }
}

TEST(SpikeReplacement, DrawsTheLineBetweenTheAnchorsWithoutNoiseNearTheStart)
{
    // lo = 3 is not above 6: no noise, the line from point 3 to point 6 exactly.
    std::vector<double> y = {0, 0, 0, 3, 9, 9, 6, 0, 0, 0};
    const std::vector<int> points = {5};
    auto out = spike::replace(y, points, false);
    // Point 5 lies two thirds of the way from anchor 3 to anchor 6, which gives 3 + 3 * 2 / 3 = 5.
    // Point 4 also lies between the anchors but is not listed, so it keeps its 9.
    EXPECT_DOUBLE_EQ(out[5], 3 + (6 - 3) * 2.0 / 3.0);
    EXPECT_EQ(out[4], 9);
    // The noise level is that of the five values below the anchor after removing their trend.
    EXPECT_DOUBLE_EQ(spike::detrendedStdDev(std::vector<double>{1, 2, 3, 4, 5}), 0.0);
    // The squares add up to 2, and sqrt(2 / 4) = 0.7071, so no slope is taken off here. A
    // least-squares line would have slope -0.2 and leave 0.632, so the two ways of removing a
    // trend are not interchangeable.
    EXPECT_NEAR(spike::detrendedStdDev(std::vector<double>{0, 1, 0, -1, 0}), 0.70710678118654757, 1e-15);
}

TEST(SpikeReplacement, HandlesTinyInputs)
{
    for (const bool backward : {false, true}) {
        // Point 3 does not exist in an empty vector, so replace must return before it indexes
        // anything.
        EXPECT_TRUE(spike::replace(std::vector<double>{}, std::vector<int>{3}, backward).empty());
        EXPECT_EQ(spike::replace(std::vector<double>{4}, std::vector<int>{0}, backward), std::vector<double>{4});
        EXPECT_TRUE(spike::detect(std::vector<double>{}, 5.6, backward).empty());
    }
}

TEST(ScatterBands, LieAtTheExcitationTheSolventRamanLineAndTwiceTheExcitation)
{
    // A Raman shift is a fixed difference in wavenumbers, not in nanometres: 350 nm is 28571.4
    // cm^-1, less 3378 leaves 25193.4 cm^-1, which is 396.93 nm.
    const auto c = scatterCentres(350, 3378);
    EXPECT_DOUBLE_EQ(c.rayleigh1, 350);
    EXPECT_NEAR(c.raman, 396.9289043628157, 1e-9); // 1e7 / (1e7/350 - 3378)
    EXPECT_DOUBLE_EQ(c.rayleigh2, 700);
}

namespace {
SpekPtr countsRecord(const std::vector<double>& y)
{
    SpekPtr s = NewSpek();
    s->Text1 = "scan";
    s->xachse = xunit::Nanometer;
    s->yachse = yunit::Counts;
    s->StartX = 500;
    s->dX = 0.5;
    s->OrdinatenWerte = y;
    s->AnzahlWerte = static_cast<std::int32_t>(y.size());
    return s;
}

} // namespace

TEST(RemoveSpikes, ReplacesTheSpikeOfARecordAndNamesTheResult)
{
    for (const bool backward : {false, true}) {
        const auto clean = ramanLike(400, 5);
        auto y = clean;
        y[150] += 100;
        SpekPtr source = countsRecord(y);
        // The pixel values carry the spike as well and must come through unchanged, as only
        // OrdinatenWerte is repaired.
        source->PixelWerte = y;
        SpekPtr result = NewSpek(); // a record passed in is replaced
        SeedRandom(9);
        if (backward)
            RemoveSpikesBackward(result, *source, 5, false, axes(1, 2));
        else
            RemoveSpikes(result, *source, 5, false, axes(1, 2));
        ASSERT_EQ(result->OrdinatenWerte.size(), y.size());
        EXPECT_EQ(result->AnzahlWerte, 400);
        EXPECT_EQ(result->Text1, "scan - Spikes removed");
        EXPECT_EQ(result->PixelWerte, y);
        EXPECT_NEAR(result->OrdinatenWerte[150], clean[150], 6.0);
        EXPECT_EQ(result->OrdinatenWerte[100], y[100]);
        EXPECT_EQ(result->OrdinatenWerte.front(), y.front());
        EXPECT_EQ(result->OrdinatenWerte.back(), y.back());
    }
}

TEST(RemoveSpikes, LeavesShortSpectraAndKeptLegendsAlone)
{
    // Eleven points give ten derivatives, one fewer than detection needs, so the 500 stays.
    std::vector<double> y(11, 1.0);
    y[6] = 500;
    const SpekPtr source = countsRecord(y);
    SpekPtr result;
    RemoveSpikes(result, *source, 5, true, axes(1, 2));
    EXPECT_EQ(result->OrdinatenWerte, y) << "no detection window fits 11 points";
    EXPECT_EQ(result->Text1, "scan");
    const SpekPtr empty = countsRecord({});
    RemoveSpikesBackward(result, *empty, 5, false, axes(1, 2));
    EXPECT_TRUE(result->OrdinatenWerte.empty());
    EXPECT_EQ(result->AnzahlWerte, 0);
}

TEST(RemoveSpikes, WorksInTheDisplayUnitsAndStoresBack)
{
    // A transmittance record shown as transmittance: the spike is found and replaced in
    // transmittance and the result holds the stored (-log10) form.
    std::vector<double> t(200);
    SeedRandom(21);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = 0.5 + RandomNormal(0, 0.001);
    t[90] = 0.9;
    SpekPtr source = countsRecord({});
    source->yachse = yunit::Transmittance;
    for (double v : t)
        source->OrdinatenWerte.push_back(-std::log10(v));
    // countsRecord set the count to 0 for the empty vector, so it has to be corrected after the
    // values are appended.
    source->AnzahlWerte = 200;
    SpekPtr result;
    RemoveSpikes(result, *source, 5, false, axes(1, 1));
    EXPECT_NEAR(std::pow(10, -result->OrdinatenWerte[90]), 0.5, 0.01);
    // Compared to within rounding because an untouched point may pass through transmittance and
    // back.
    EXPECT_DOUBLE_EQ(result->OrdinatenWerte[50], source->OrdinatenWerte[50]);
}

namespace {
double emission(double x)
{
    return 1000 * std::exp(-std::pow((x - 450) / 60, 2));
}

// An emission row excited at 350 nm: 300 .. 800 nm with the first-order Rayleigh band, the
// water Raman band near 396.9 nm and the second-order Rayleigh band on the emission.
SpekPtr emissionRow(int lastNm = 800)
{
    SpekPtr s = NewSpek();
    s->xachse = xunit::Nanometer;
    s->yachse = yunit::Intensity;
    s->StartX = 300;
    s->dX = 1;
    // The excitation wavelength, from which the band centres are derived.
    s->Wellenlaenge = 350;
    for (int x = 300; x <= lastNm; ++x) {
        const double bands = 5000 * std::exp(-std::pow((x - 350) / 3.0, 2)) +
                             300 * std::exp(-std::pow((x - 396.93) / 4.0, 2)) +
                             2000 * std::exp(-std::pow((x - 700) / 3.0, 2));
        s->OrdinatenWerte.push_back(emission(x) + bands);
    }
    s->AnzahlWerte = static_cast<std::int32_t>(s->OrdinatenWerte.size());
    return s;
}

TRemoveScatter allBands(int interpType)
{
    TRemoveScatter r;
    r.rayleigh1 = r.raman = r.rayleigh2 = true;
    r.Interp_Type = interpType;
    return r;
}
} // namespace

TEST(RemoveScatter, LeavesEverythingWhenNoBandIsSwitchedOn)
{
    const SpekPtr source = emissionRow();
    SpekPtr result;
    RemoveScatter(result, *source, 5, 4, axes(1, 2), TRemoveScatter{});
    EXPECT_EQ(result->OrdinatenWerte, source->OrdinatenWerte);
    EXPECT_EQ(result->AnzahlWerte, source->AnzahlWerte);
}

TEST(RemoveScatter, FillsEachBandAtItsPlace)
{
    const SpekPtr source = emissionRow();
    const auto& y = source->OrdinatenWerte;
    // Bands in points (x - 300): Rayleigh 340 .. 360 nm, Raman 386 .. 407 nm (386.93 and
    // 406.93 rounded outwards), second order 690 .. 710 nm.
    const std::pair<int, int> bands[] = {{40, 60}, {86, 107}, {390, 410}};
    const auto inBand = [&](int i) {
        for (auto [lo, hi] : bands)
            if (i >= lo && i <= hi)
                return true;
        return false;
    };
    for (int type : {0, 1, 2}) {
        // Each fill type starts from the same random sequence, so its result does not depend on
        // the types run before it.
        SeedRandom(4);
        SpekPtr result;
        RemoveScatter(result, *source, 5, 4, axes(1, 2), allBands(type));
        ASSERT_EQ(result->OrdinatenWerte.size(), y.size());
        for (int i = 0; i < static_cast<int>(y.size()); ++i) {
            const double v = result->OrdinatenWerte[static_cast<std::size_t>(i)];
            if (!inBand(i)) {
                EXPECT_EQ(v, y[static_cast<std::size_t>(i)]) << "type " << type << " point " << i;
                continue;
            }
            if (type == 0) {
                EXPECT_EQ(v, 0) << i;
            } else if (type == 2) {
                // The emission is about 62 at 350 nm but nearly 0 at 700 nm, where 2 % alone would
                // leave no room; the added 1 covers that.
                EXPECT_NEAR(v, emission(300 + i), 0.02 * emission(300 + i) + 1) << i;
            }
        }
        if (type == 1) {
            // The straight line between the band's end points.
            EXPECT_DOUBLE_EQ(result->OrdinatenWerte[50], (y[40] + y[60]) / 2);
            // Point 86 is the lower end of the Raman band, where the line starts, so its value
            // stays.
            EXPECT_DOUBLE_EQ(result->OrdinatenWerte[86], y[86]);
        }
    }
}

TEST(RemoveScatter, FindsTheBandsInNanometresWhateverTheViewShows)
{
    const SpekPtr source = emissionRow(600); // no second-order band inside
    SpekPtr inNm, inWavenumbers;
    SeedRandom(8);
    RemoveScatter(inNm, *source, 5, 4, axes(1, 2), allBands(0));
    // The same seed again, so that the two results can be compared exactly.
    SeedRandom(8);
    RemoveScatter(inWavenumbers, *source, 5, 4, axes(2, 2), allBands(0));
    EXPECT_EQ(inNm->OrdinatenWerte, inWavenumbers->OrdinatenWerte);
    EXPECT_EQ(inNm->OrdinatenWerte.back(), source->OrdinatenWerte.back()) << "a band past the end is left alone";
    EXPECT_EQ(inNm->OrdinatenWerte[50], 0);
}

TEST(RemoveScatter, ReadsTheProgramSettings)
{
    const TRemoveScatter saved = options().RemoveScatterSettings;
    options().RemoveScatterSettings = allBands(0);
    const SpekPtr source = emissionRow();
    SpekPtr result;
    RemoveScatter(result, *source, 5, 4, axes(1, 2));
    // Restored before the check, so later tests see the saved settings even if it fails. Point 400
    // is 700 nm, the second-order band.
    options().RemoveScatterSettings = saved;
    EXPECT_EQ(result->OrdinatenWerte[400], 0);
}
