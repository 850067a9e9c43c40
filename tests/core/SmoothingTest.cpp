/*
 * Compares smoothing, baselines, derivatives, local fits and detrending with numbers computed
 * independently. A test builds a stored spectrum with record(), picks display units with axes(),
 * calls one routine and compares the result point by point. SmoothSpectrum gets its kind and
 * window as arguments, while the routines above it read the process-wide options() and
 * smoothingSettings(); tests that change those use the Smoothing fixture, which saves and restores
 * both. Some routines fill a result record that already exists, others take a pointer that they
 * may fill or replace. The last group sends damaged records through the routines and accepts a
 * result or one of the program's own errors.
 */
#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Smoothing.h"
#include "core/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ardeno;

// Expected values come from scipy.signal.savgol_filter and scipy.ndimage (mode "mirror",
// which is the mirroring without repeating the end point used here), numpy.polyfit, and for
// the percentile, adaptive and derivative rules from small numpy scripts that follow the
// rules point by point.

namespace {

using Values = std::vector<double>;

// 24 noisy values of a peak.
const Values noisyPeak = {0.0017, 0.2707, 0.2837, 0.0941, -0.0379, -0.0762, 0.403,  1.2427,
                          1.8982, 2.5653, 2.9909, 2.8984, 2.5345, 2.0148, 1.7165, 1.4143,
                          0.7841, 0.3895, -0.1915, -0.3692, -0.3905, -0.0026, 0.1189, 0.3158};

// Builds a record whose count and values agree, with the legend that later checks extend. The
// values are absorbances even when yachse says transmittance: 0.2 then stands for a transmittance
// of 10^-0.2. startX and dX are in the unit given by xachse.
SpekPtr record(const Values& stored, double startX = 400, double dX = 1, int xachse = xunit::Nanometer,
               int yachse = yunit::Absorbance)
{
    SpekPtr s = NewSpek();
    s->xachse = xachse;
    s->yachse = yachse;
    s->StartX = startX;
    s->dX = dX;
    s->OrdinatenWerte = stored;
    s->AnzahlWerte = static_cast<int>(stored.size());
    s->Text1 = "sample";
    return s;
}

// The units of the display, which may differ from those of the record. The difference matters: a
// record with even steps in wavenumbers has uneven steps when shown in nm, which sends a fit down
// another path.
Achsdata axes(int xTyp = xunit::Nanometer, int yTyp = yunit::Absorbance)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(xTyp);
    a.YTyp = static_cast<std::uint8_t>(yTyp);
    return a;
}

// A size mismatch ends this helper and not the calling test. It has to be checked first, because
// the loop would otherwise read past the end of a result that is too short.
void expectValues(const Values& actual, const Values& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "point " << i;
}

// Turns a MathError into its text, so that tests can tell one numeric failure from another. Other
// exceptions pass through and fail the test, and a call that succeeds gives a text that matches
// none of the expected ones.
std::string mathErrorText(auto&& call)
{
    try {
        call();
    } catch (const MathError& e) {
        return e.what();
    }
    return "no error";
}

// Options and the run-time settings back to what they were after each test.
class Smoothing : public testing::Test {
protected:
    // GoogleTest calls this also after a failed ASSERT, so a test that stops early does not pass
    // its settings on to the next one.
    void TearDown() override
    {
        options() = savedOptions_;
        smoothingSettings() = savedSettings_;
    }

private:
    // These initialisers run when the fixture is built, before the body of the test. GoogleTest
    // builds a new fixture for each test, so the copies hold the state from just before it. The
    // core settings are not among them.
    ProgramOptions savedOptions_ = options();
    SmoothingSettings savedSettings_ = smoothingSettings();
};

// ---- SmoothSpectrum --------------------------------------------------------------------

struct SmoothCase {
    // The meaning of param follows kind: for 0 it is the shape (0 rectangular, 1 triangular), for
    // 1 the order of the polynomial, for 2 the percent. w counts the neighbours on both sides
    // together, so an even w makes a window of w + 1 points.
    const char* name;
    int kind;
    int param;
    int w;
    Values expected;
};

// Does not need the Smoothing fixture, as SmoothSpectrum gets its settings as arguments here and
// the test changes no shared ones.
class SmoothSpectrumCases : public testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothSpectrumCases, MatchIndependentFilters)
{
    const SmoothCase& t = GetParam();
    const SpekPtr source = record(noisyPeak);
    // The copy gives the result its 24 places; SmoothSpectrum fills the places that exist and adds
    // none.
    const SpekPtr result = CopySpek(*source, true);
    SmoothSpectrum(*result, *source, t.kind, t.param, t.w, axes());
    expectValues(result->OrdinatenWerte, t.expected, 1e-12);
}

// Point 0 shows the rules. Rectangular5: (0.2837 + 0.2707 + 0.0017 + 0.2707 + 0.2837) / 5 =
// 0.2221. Triangular over 5 points weighs these values 1/3, 2/3, 1, 2/3, 1/3 and divides by 3,
// which gives 0.18392. Percentile 25 of 7: 1.75 falls between the 1st and 2nd smallest, so the
// result is (0.0017 + 0.0941) / 2 = 0.0479. Percent 0 gives the minimum of the window.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SmoothSpectrumCases,
    testing::Values(
        // W = 4 averages 5 points; the first averages y2, y1, y0, y1, y2.
        SmoothCase{"Rectangular5", 0, 0, 4,
                   {0.22210000000000002, 0.18418, 0.12246000000000001, 0.10688000000000002, 0.13334000000000001,
                    0.32514, 0.68596, 1.2066000000000001, 1.8200200000000002, 2.3191, 2.5774600000000003,
                    2.6007800000000003, 2.43102, 2.1157000000000004, 1.6928400000000003, 1.2638400000000005,
                    0.8225800000000003, 0.4054400000000003, 0.0444800000000003, -0.11285999999999971,
                    -0.16697999999999974, -0.06551999999999972, 0.03210000000000028, 0.10968000000000029}},
        SmoothCase{"Triangular7", 0, 1, 6,
                   {0.184625, 0.18215, 0.14695625, 0.11921875000000001, 0.17430625, 0.352875, 0.71821875,
                    1.2378500000000001, 1.789175, 2.2592625, 2.52985, 2.55904375, 2.392, 2.0757875,
                    1.6924000000000001, 1.2694124999999998, 0.8277125000000001, 0.4219999999999999, 0.0933625,
                    -0.096625, -0.13233125, -0.0627875, 0.031262500000000006, 0.074075}},
        // An odd W means the same window as the even one below it.
        SmoothCase{"Triangular5FromOddWindow", 0, 1, 5,
                   {0.1839222222222222, 0.19418888888888886, 0.17161111111111108, 0.10759999999999999,
                    0.06764444444444445, 0.20426666666666665, 0.6002555555555555, 1.2021777777777776,
                    1.8560555555555553, 2.4016888888888883, 2.703644444444444, 2.7028999999999996,
                    2.4596999999999993, 2.0954555555555556, 1.702922222222222, 1.2942666666666665,
                    0.8316555555555556, 0.37764444444444434, -0.015588888888888881, -0.20941111111111108,
                    -0.22085555555555553, -0.06715555555555554, 0.07905555555555555, 0.1575333333333333}},
        SmoothCase{"UnknownMovingAverageShapeChangesNothing", 0, 2, 4, noisyPeak},
        SmoothCase{"SavitzkyGolay5Order2", 1, 2, 4,
                   {0.13781428571428564, 0.19806571428571418, 0.2659742857142856, 0.11330857142857138,
                    -0.07113142857142858, -0.026417142857142917, 0.43623142857142827, 1.1792285714285708,
                    1.9366771428571419, 2.5673142857142848, 2.946045714285713, 2.9096371428571413,
                    2.512077142857142, 2.066442857142856, 1.7249685714285705, 1.338211428571428,
                    0.8685799999999996, 0.302782857142857, -0.11979142857142853, -0.4120314285714285,
                    -0.310922857142857, -0.08980571428571425, 0.18841428571428567, 0.23536571428571423}},
        SmoothCase{"SavitzkyGolay11Order3", 1, 3, 10,
                   {0.22812237762237825, 0.16566386946387, 0.046639160839161226, -0.010905361305360878,
                    0.06318298368298447, 0.30284335664335826, 0.6867391608391636, 1.2378981351981395,
                    1.8501554778554836, 2.356642890442898, 2.669536363636372, 2.746718648018656,
                    2.5724331002331082, 2.2499522144522213, 1.7729578088578144, 1.2448955710955754,
                    0.7318944055944083, 0.32048298368298517, 0.015272494172494776, -0.15343170163170164,
                    -0.19267156177156203, -0.09466736596736615, -0.009737762237762328, 0.047787878787878796}},
        SmoothCase{"SavitzkyGolayOrder0IsTheMovingAverage", 1, 0, 6,
                   {0.18552857142857143, 0.16667142857142858, 0.11525714285714285, 0.13415714285714286,
                    0.31144285714285713, 0.5439428571428572, 0.8698857142857142, 1.2837142857142856,
                    1.703185714285714, 2.076142857142857, 2.3064, 2.374085714285714, 2.304957142857143,
                    2.0504999999999995, 1.6788714285714286, 1.2374571428571428, 0.822642857142857,
                    0.47902857142857136, 0.23344285714285715, 0.048385714285714296, -0.018514285714285712,
                    -0.05717142857142857, -0.03018571428571428, -0.03322857142857143}},
        SmoothCase{"SavitzkyGolay9Order4", 1, 4, 8,
                   {0.18397972027972573, 0.19738414918415492, 0.22971398601399254, 0.1312456876456911,
                    -0.08975547785548098, -0.003990209790210697, 0.43887062937064125, 1.1427757575757902,
                    1.9531533799534366, 2.589665967366043, 2.9337566433567286, 2.897883682983767,
                    2.5164009324010053, 2.099329137529198, 1.7037214452214942, 1.3331997668998052,
                    0.865428671328696, 0.32244172494173384, -0.16280303030303558, -0.3654156177156289,
                    -0.3438624708624811, -0.06745198135198344, 0.15649440559441033, 0.2805459207459292}},
        SmoothCase{"SavitzkyGolay25Order2", 1, 2, 24,
                   {-0.022812077294686164, 0.03469789371980654, 0.1860278840579706, 0.4154129661835741,
                    0.6990262222222209, 0.9856489468599017, 1.26251176811594, 1.469347439613524,
                    1.601759207729466, 1.6660597101449246, 1.6923435942028957, 1.6872072077294658,
                    1.6643781062801906, 1.5966942222222194, 1.5270528888888861, 1.4151553429951667,
                    1.2406468985507226, 0.9882824154589355, 0.6840384734299504, 0.3611407149758447,
                    0.08679976811594184, -0.1255817391304347, -0.2631671690821253, -0.307253449275362}},
        // Percent 50 of 5 values is the mean of the 2nd and 3rd smallest.
        SmoothCase{"Percentile50Of5", 2, 50, 4,
                   {0.2707, 0.1824, 0.0479, 0.0281, 0.0281, 0.0281, 0.18255000000000002, 0.82285,
                    1.5704500000000001, 2.23175, 2.5499, 2.5499, 2.2746500000000003, 1.86565, 1.5654, 1.0992,
                    0.5868, 0.099, -0.28035, -0.28035, -0.28035, -0.18589999999999998, 0.05815, 0.05815}},
        SmoothCase{"Percentile25Of7", 2, 25, 6,
                   {0.0479, -0.0181, -0.057050000000000003, -0.057050000000000003, -0.057050000000000003,
                    -0.057050000000000003, -0.057050000000000003, -0.057050000000000003, 0.16340000000000002,
                    0.82285, 1.5704500000000001, 1.80735, 1.5654, 1.0992, 0.5868, 0.099, -0.28035, -0.37985,
                    -0.37985, -0.37985, -0.37985, -0.37985, -0.37985, -0.3905}},
        SmoothCase{"Percentile90Of9", 2, 90, 8,
                   {0.2837, 0.2837, 0.34335000000000004, 0.82285, 1.5704500000000001, 2.23175,
                    2.7781000000000002, 2.94465, 2.94465, 2.94465, 2.94465, 2.94465, 2.94465, 2.94465, 2.94465,
                    2.71645, 2.2746500000000003, 1.86565, 1.5654, 1.0992, 0.5868, 0.35265,
                    0.21735000000000002, 0.21735000000000002}},
        SmoothCase{"RunningMinimum5", 2, 0, 4,
                   {0.0017, 0.0017, -0.0379, -0.0762, -0.0762, -0.0762, -0.0762, -0.0762, 0.403, 1.2427,
                    1.8982, 2.0148, 1.7165, 1.4143, 0.7841, 0.3895, -0.1915, -0.3692, -0.3905, -0.3905,
                    -0.3905, -0.3905, -0.3905, -0.0026}},
        SmoothCase{"RunningMinimum7", 2, 0, 6,
                   {0.0017, -0.0379, -0.0762, -0.0762, -0.0762, -0.0762, -0.0762, -0.0762, -0.0762, 0.403,
                    1.2427, 1.7165, 1.4143, 0.7841, 0.3895, -0.1915, -0.3692, -0.3905, -0.3905, -0.3905,
                    -0.3905, -0.3905, -0.3905, -0.3905}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmoothSpectrum, SavitzkyGolayOnAnUnevenDisplayGridFitsEveryPoint)
{
    // A wavenumber record from 10000 1/cm in steps of 50, shown in nm: the display x values
    // are not equidistant, so each point is fitted on its own (numpy.polyfit over the
    // point-mirrored x values).
    const SpekPtr source = record(noisyPeak, 10000, 50, xunit::Wavenumber);
    const SpekPtr result = CopySpek(*source, true);
    SmoothSpectrum(*result, *source, 1, 3, 10, axes(xunit::Nanometer));
    expectValues(result->OrdinatenWerte,
                 {0.22931048827119546, 0.1646059606809175, 0.040409355686505666, -0.01950523638536964,
                  0.05550488992894317, 0.3004566579563496, 0.6971858960423539, 1.2574007492569466,
                  1.8708636153203495, 2.3694896931271305, 2.6702828636228184, 2.740680508979657,
                  2.563281638743153, 2.241256811352159, 1.7661444542044562, 1.2394164733902469,
                  0.7239762489561927, 0.31243921147520676, 0.009530486509737889, -0.1507336260991675,
                  -0.18403758597567396, -0.08676889025642193, -0.008291005653186738, 0.04483634812536479},
                 1e-9);
    // The same record shown in its own unit is smoothed as the equidistant case.
    SmoothSpectrum(*result, *source, 1, 2, 4, axes(xunit::Wavenumber));
    // These are the first and last values of SavitzkyGolay5Order2 above. The result still held the
    // values of the call before, so the match also shows that the smoothing reads the source and
    // not the old result.
    EXPECT_NEAR(result->OrdinatenWerte[0], 0.13781428571428564, 1e-12);
    EXPECT_NEAR(result->OrdinatenWerte[23], 0.23536571428571423, 1e-12);
}

TEST(SmoothSpectrum, SavitzkyGolayRefusesFitsThatCannotBeMade)
{
    const SpekPtr source = record(noisyPeak);
    const SpekPtr result = CopySpek(*source, true);
    // The record is stored in nm, so the first display has even steps and the second has not. Both
    // ways have to report the same text for the same mistake.
    for (int xTyp : {xunit::Nanometer, xunit::Wavenumber}) { // convolution and per-point fits
        EXPECT_EQ(mathErrorText([&] { SmoothSpectrum(*result, *source, 1, -1, 10, axes(xTyp)); }),
                  "PolyFit called with less than one term");
        // An odd W acts as the even one below it, so W = 1 leaves the centre point alone, one less
        // than a fit accepts.
        EXPECT_EQ(mathErrorText([&] { SmoothSpectrum(*result, *source, 1, 2, 1, axes(xTyp)); }),
                  "PolyFit called with less than two points");
        // Order 3 needs four points; W = 2 gives three.
        EXPECT_EQ(mathErrorText([&] { SmoothSpectrum(*result, *source, 1, 3, 2, axes(xTyp)); }),
                  "Error in GaussJordan: matrix is singular");
    }
    // A step of 0 puts every point on one x.
    const SpekPtr flat = record(noisyPeak, 400, 0);
    EXPECT_EQ(mathErrorText([&] { SmoothSpectrum(*result, *flat, 1, 2, 4, axes()); }),
              "Error in GaussJordan: matrix is singular");
    // Still 24 values after the errors: a refused fit must not shorten the result.
    EXPECT_EQ(result->OrdinatenWerte.size(), noisyPeak.size());
}

TEST(SmoothSpectrum, MirroredIndicesBeyondTheRecordReadTheNeutralValue)
{
    // Three points, 7-point windows: mirrored indices 3 and beyond read 0 in absorbance display.
    const SpekPtr three = record({0.2, 0.5, 0.3});
    const SpekPtr r3 = CopySpek(*three, true);
    // An index is mirrored once. For point 0 the indices -3 .. 3 read 0 (mirrored to 3, outside),
    // 0.3, 0.5, 0.2, 0.5, 0.3 and 0.5 (3 mirrored to 1), so the value is 2.3 / 7 = 0.32857. The
    // outside place still counts in the divisor 7.
    SmoothSpectrum(*r3, *three, 0, 0, 6, axes());
    expectValues(r3->OrdinatenWerte, {0.32857142857142857, 0.35714285714285715, 0.31428571428571433}, 1e-15);

    // Transmittance display: the neutral value is 1, the average is taken of transmittances
    // and stored back as -log10.
    const SpekPtr five = record({0.1, 0.3, 0.2, 0.5, 0.4}, 400, 1, xunit::Nanometer, yunit::Transmittance);
    const SpekPtr r5 = CopySpek(*five, true);
    // Windows of 13 points over five values. For point 0 the indices -6 and -5 fall outside after
    // mirroring and count as 1 each; all 13 transmittances add up to 7.4345, their mean is 0.57188
    // and its -log10 is 0.24269. Averaging the stored absorbances would give another number.
    SmoothSpectrum(*r5, *five, 0, 0, 12, axes(xunit::Nanometer, yunit::Transmittance));
    expectValues(r5->OrdinatenWerte,
                 {0.24269320028824287, 0.27285558183899894, 0.2859290725930904, 0.24872796417688736,
                  0.21000444918748468},
                 1e-12);
}

TEST(SmoothSpectrum, AWindowFarWiderThanTheRecordStaysCheap)
{
    // 2,000,001-point windows over five points: every window holds the whole record a few
    // times and the neutral value for the rest.
    const SpekPtr five = record({1, 2, 3, 4, 5});
    const SpekPtr r = CopySpek(*five, true);
    // Indices -4 .. 8 still land in the record after one mirroring; the others read 0 and add
    // nothing but count in the divisor 2,000,001. The work should therefore follow the length of
    // the record and not the width of the window.
    SmoothSpectrum(*r, *five, 0, 0, 2000000, axes());
    // Window of point i: mirrored in-record values sum to 3*15 - 1 - 5 = 39 for every i.
    for (double v : r->OrdinatenWerte)
        EXPECT_NEAR(v, 39.0 / 2000001, 1e-15);
}

TEST(SmoothSpectrum, WritesOnlyTheValuesTheResultHolds)
{
    const SpekPtr source = record(noisyPeak);
    const SpekPtr shorter = record({9, 9, 9});
    // The result has three places for 24 source points. It gets the first three values of
    // Rectangular5, and the third still averages source points 0 to 4, so the short result limits
    // the writing and not the window.
    SmoothSpectrum(*shorter, *source, 0, 0, 4, axes());
    expectValues(shorter->OrdinatenWerte, {0.22210000000000002, 0.18418, 0.12246000000000001}, 1e-12);
    const SpekPtr empty = record({});
    // An empty source is no error here, and the result keeps its size.
    SmoothSpectrum(*shorter, *empty, 1, 2, 4, axes());
    EXPECT_EQ(shorter->OrdinatenWerte.size(), 3u);
}

// ---- AdaptiveSmooth --------------------------------------------------------------------

struct AdaptiveCase {
    // Gradient sets how fast the window shrinks as a value grows; mapping and upperLimit choose
    // the scale on which a value counts as weak or strong.
    const char* name;
    int mapping;
    double upperLimit;
    int gradient;
    Values expected;
};

// Takes the parameter interface beside the Smoothing fixture. TestWithParam would bring in
// testing::Test a second time, as Smoothing already derives from it.
class AdaptiveSmoothCases : public Smoothing, public testing::WithParamInterface<AdaptiveCase> {};

TEST_P(AdaptiveSmoothCases, WidenTheWindowForWeakValues)
{
    const AdaptiveCase& t = GetParam();
    // AdaptiveSmooth has no arguments for its rule and reads these process-wide settings, so they
    // must be set before the call. The fixture puts them back afterwards.
    SmoothingSettings& st = smoothingSettings();
    st.AdaptiveMapping = t.mapping;
    st.AdaptiveUpperLimit = t.upperLimit;
    st.AdaptiveUpperPercent = 100;
    st.AdaptiveGradient = t.gradient;
    const SpekPtr source = record(noisyPeak);
    const SpekPtr result = CopySpek(*source, true);
    // The display's y unit does not matter: adaptive smoothing works on absorbance values.
    AdaptiveSmooth(*result, *source, axes(xunit::Nanometer, yunit::Transmittance));
    expectValues(result->OrdinatenWerte, t.expected, 1e-12);
}

// Point 10, the maximum of 2.9909, shows the effect of the gradient. With 1 it is still smoothed,
// to (2.9909 + 2.8984) / 2 = 2.94465, while with 4 it keeps its value. The weak points at the
// start are smoothed in all three cases.
INSTANTIATE_TEST_SUITE_P(
    Laws, AdaptiveSmoothCases,
    testing::Values(
        AdaptiveCase{"RelativeGentle", 1, 4.0, 1,
                     {0.01926, 0.33254, 0.33254, 0.043125000000000004, -0.0056500000000000005, -0.07705, 0.33254,
                      1.2427, 1.9565000000000001, 2.5499, 2.94465, 2.94465, 2.5499, 1.9565000000000001, 1.7165,
                      1.4143, 0.7841, 0.33254, -0.13385, -0.37985, -0.37985, 0.01926, 0.07013333333333334,
                      0.33254}},
        // k = 4: strong values get 4 or fewer points and keep their value.
        AdaptiveCase{"RelativeSteepKeepsStrongValues", 1, 4.0, 4,
                     {0.01926, 0.2772, 0.2772, 0.0479, -0.038900000000000004, -0.07705, 0.403, 1.2427, 1.8982,
                      2.5653, 2.9909, 2.8984, 2.5345, 2.0148, 1.7165, 1.4143, 0.7841, 0.3895, -0.1915,
                      -0.37985, -0.37985, -0.0056500000000000005, 0.1189, 0.3158}},
        AdaptiveCase{"FixedRange", 0, 2.0, 2,
                     {0.01926, 0.3191333333333333, 0.3191333333333333, 0.043125000000000004,
                      -0.0056500000000000005, -0.07705, 0.336725, 1.2427, 1.9565000000000001, 2.5499, 2.94465,
                      2.94465, 2.5499, 1.9565000000000001, 1.7165, 1.4143, 0.7841, 0.36943333333333334,
                      -0.13385, -0.37985, -0.37985, 0.01926, 0.07013333333333334, 0.35265}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- SmoothSpek ------------------------------------------------------------------------

TEST_F(Smoothing, SmoothSpekTakesKindAndParametersFromTheOptions)
{
    ProgramOptions& o = options();
    const SpekPtr source = record(noisyPeak);
    source->Text2 = "comment";
    source->Datum = "01.02.2003 04:05:06";
    struct Row {
        // The fields follow the options set in the loop: type, shape and size of the moving
        // average, order of the fit, size and value of the percentile. first is the value expected
        // at point 0.
        int type, shape, size, order, percentSize, percent;
        double first;
    };
    // The expected values are the first ones of Rectangular5, Triangular7, SavitzkyGolay5Order2,
    // Percentile90Of9 and the adaptive cases above, so each type has to find its own options.
    // Parameters a row does not need are mostly 0, and reading one of them by mistake would change
    // the result.
    for (const Row& r : {Row{0, 0, 4, 0, 0, 0, 0.22210000000000002}, Row{0, 1, 6, 0, 0, 0, 0.184625},
                         Row{1, 0, 0, 2, 0, 0, 0.13781428571428564}, Row{2, 0, 0, 0, 8, 90, 0.2837},
                         Row{3, 0, 0, 0, 0, 0, 0.01926}}) {
        o.Process_Smooth_SmoothType = r.type;
        o.Process_Smooth_MovAveShape = r.shape;
        o.Process_Smooth_MovAveSize = r.size;
        o.Process_Smooth_SavitskyOrder = r.order;
        o.Process_Smooth_SavitskySize = 4;
        o.Process_Smooth_PercentileSize = r.percentSize;
        o.Process_Smooth_PercentileValue = r.percent;
        const SpekPtr result = CopySpek(*source, true);
        SmoothSpek(*result, *source, axes());
        EXPECT_NEAR(result->OrdinatenWerte[0], r.first, 1e-12) << "type " << r.type;
        // The legend gets a suffix, while comment and date come over from the source unchanged.
        EXPECT_EQ(result->Text1, "sample - smoothed");
        EXPECT_EQ(result->Text2, "comment");
        EXPECT_EQ(result->Datum, "01.02.2003 04:05:06");
    }
    // The type is still 3 from the last row; with this option the legend stays as it was.
    o.Process_Smooth_KeepLegend = true;
    const SpekPtr kept = CopySpek(*source, true);
    SmoothSpek(*kept, *source, axes());
    EXPECT_EQ(kept->Text1, "sample");
}

TEST_F(Smoothing, SmoothSpekGivesAResultOfTheWrongSizeTheSourcesPoints)
{
    options().Process_Smooth_SmoothType = 0;
    options().Process_Smooth_MovAveShape = 0;
    options().Process_Smooth_MovAveSize = 4;
    const SpekPtr source = record(noisyPeak);
    // A new record without points. SmoothSpectrum would write nothing into it, whereas SmoothSpek
    // first gives it the 24 points, the start and the step of the source.
    const SpekPtr result = NewSpek();
    SmoothSpek(*result, *source, axes());
    EXPECT_EQ(result->AnzahlWerte, 24);
    ASSERT_EQ(result->OrdinatenWerte.size(), 24u);
    EXPECT_NEAR(result->OrdinatenWerte[23], 0.10968000000000029, 1e-12);
    EXPECT_EQ(result->StartX, 400);
    EXPECT_EQ(result->dX, 1);
}

TEST_F(Smoothing, SmoothSpekOfTransmittanceSmoothsTransmittanceForEveryWindowKind)
{
    const Values stored = {0.1, 0.3, 0.2, 0.5, 0.4, 0.35, 0.25, 0.3};
    const SpekPtr source = record(stored, 400, 1, xunit::Nanometer, yunit::Transmittance);
    const Achsdata shown = axes(xunit::Nanometer, yunit::Transmittance);
    // Over three even points the straight line of a fit of order 1 passes the middle at their
    // mean, so types 0 and 1 share one expected value. Percentile 100 is the largest value.
    for (int type : {0, 1, 2}) {
        options().Process_Smooth_SmoothType = type;
        options().Process_Smooth_MovAveShape = 0;
        options().Process_Smooth_MovAveSize = 2;
        options().Process_Smooth_SavitskySize = 2;
        options().Process_Smooth_SavitskyOrder = 1;
        options().Process_Smooth_PercentileSize = 2;
        options().Process_Smooth_PercentileValue = 100;
        const SpekPtr result = CopySpek(*source, true);
        SmoothSpek(*result, *source, shown);
        // Point 3 over the transmittances of points 2, 3, 4.
        const double t2 = std::pow(10, -0.2), t3 = std::pow(10, -0.5), t4 = std::pow(10, -0.4);
        // The transmittances are 0.6310, 0.3162 and 0.3981. Their mean 0.4484 is stored as 0.3483,
        // whereas the mean of the absorbances would be 0.3667. The largest transmittance belongs
        // to the smallest absorbance, so type 2 gives 0.2.
        const double expected = type == 2 ? std::max({t2, t3, t4}) : (t2 + t3 + t4) / 3;
        EXPECT_NEAR(result->OrdinatenWerte[3], -std::log10(expected), 1e-12) << "type " << type;
    }
}

// ---- Baselines -------------------------------------------------------------------------

TEST_F(Smoothing, LinearBaselineRunsThroughTheLowestPointsOfBothEnds)
{
    options().Process_Baseline_BaselineType = 0;
    const SpekPtr source = record({0.1, 0.5, 0.9, 1.2, 0.8, 1.5, 0.7, 0.6, 0.4, 0.2});
    // Starts as an empty pointer: BaselineSpek makes the record when there is none.
    SpekPtr result;
    BaselineSpek(result, *source, axes());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text1, "Baseline for: sample");
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(result->OrdinatenWerte[i], 0.1 + 0.1 * i / 9, 1e-15) << i;
}

// The slope between the moved anchor and the right one is (0.5 - 0.1) / (9 - 4) = 0.08 per point.
// Extended to the left it reaches -0.22 at point 0, and the test expects that value without a clip
// at zero.
TEST_F(Smoothing, LinearBaselineMovesTheNearerAnchorToAMinimumBetweenThem)
{
    options().Process_Baseline_BaselineType = 0;
    // Ends' minima at 1 (0.4) and 9 (0.5); the overall minimum at 4 is nearer the left one.
    const SpekPtr source = record({0.5, 0.4, 0.6, 0.9, 0.1, 0.8, 0.7, 0.9, 0.6, 0.5});
    SpekPtr result;
    BaselineSpek(result, *source, axes());
    EXPECT_NEAR(result->OrdinatenWerte[4], 0.1, 1e-15);
    EXPECT_NEAR(result->OrdinatenWerte[9], 0.5, 1e-15);
    EXPECT_NEAR(result->OrdinatenWerte[0], 0.1 - 4 * 0.08, 1e-15); // the line goes on beyond its anchors

    // Slope 10 and offset 20: yL := 0.1 + 0.4 * 0.2, yR := 0.5 - |0.5 - 0.18| * 0.2; the
    // offset adds (0.9 - 0.1) * 0.2 * 0.5.
    smoothingSettings().LinearSlope = 10;
    smoothingSettings().LinearOffset = 20;
    // The right anchor is moved with the left one already raised to 0.18: 0.5 - 0.32 * 0.2 =
    // 0.436. Computed from the old 0.1 it would be 0.42, so the order of the two steps matters.
    BaselineSpek(result, *source, axes());
    EXPECT_NEAR(result->OrdinatenWerte[4], 0.18 + 0.08, 1e-15);
    EXPECT_NEAR(result->OrdinatenWerte[9], 0.436 + 0.08, 1e-15);
}

TEST_F(Smoothing, AdaptiveBaselineIsTheMovingAverageOfTheRunningMinimum)
{
    // Coarseness 15 on 1000 points: a 75-point window for both steps (scipy.ndimage
    // minimum_filter1d, then uniform_filter1d, both with mode "mirror").
    options().Process_Baseline_BaselineType = 1;
    Values y(1000);
    // A slow wave with a narrow peak of height 1 at point 400 and a small ripple on top. The
    // running minimum has to pass under the peak: the curve is near 1.36 there and the expected
    // baseline is 0.2885.
    for (int i = 0; i < 1000; ++i)
        y[i] = 0.5 + 0.3 * std::sin(i / 70.0) + std::exp(-std::pow((i - 400) / 15.0, 2)) + 0.02 * std::sin(i * 1.7);
    const SpekPtr source = record(y);
    SpekPtr result;
    BaselineSpek(result, *source, axes());
    // A window of 75 points reaches 37 to each side. Points 37 and 962 are the first and last
    // whose windows fit in the record, so the list takes points at and beside these limits, both
    // ends and the top of the peak.
    const std::vector<int> at = {0, 1, 36, 37, 38, 400, 500, 961, 962, 999};
    const Values expected = {0.49433691371196964, 0.49433691371196964, 0.5281972838303655, 0.5301966811194573,
                             0.5321960784085491,  0.28853802892598546, 0.5823802976659358, 0.6558515473918263,
                             0.6590113322862888,  0.7194313323409577};
    for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_NEAR(result->OrdinatenWerte[at[k]], expected[k], 1e-12) << at[k];

    // An offset lifts the baseline by one amount over its whole length, here 0.03534 at the first
    // point and at the last.
    smoothingSettings().AdaptiveOffset = 30;
    BaselineSpek(result, *source, axes());
    EXPECT_NEAR(result->OrdinatenWerte[0], 0.5296778682493353, 1e-12);
    EXPECT_NEAR(result->OrdinatenWerte[999], 0.7547722868783233, 1e-12);
}

TEST_F(Smoothing, AdaptiveBaselineBridgesAroundZeroInTheEditionThatAsks)
{
    // A record from -50 to 49 with a dip to 0 at x = 0; 5-point windows.
    options().Process_Baseline_BaselineType = 1;
    // A coarseness of 10 on 100 points makes the 5-point windows; the step is 1, so the half width
    // of 3 covers points 47 to 53 around x = 0.
    smoothingSettings().AdaptiveCoarseness = 10;
    smoothingSettings().AdaptiveBridgeHalfWidth = 3;
    Values y(100, 1.0);
    y[50] = 0.0;
    const SpekPtr source = record(y, -50, 1);
    SpekPtr result;
    BaselineSpek(result, *source, axes());
    // The running minimum is 0 at points 48 .. 52; their average pulls the baseline down.
    EXPECT_NEAR(result->OrdinatenWerte[50], 0.0, 1e-12);
    // The average at point 47 covers the running minimum at 45 .. 49, which is 1, 1, 1, 0, 0, and
    // so gives 0.6.
    EXPECT_NEAR(result->OrdinatenWerte[47], 0.6, 1e-12);

    // The fixture does not save the core settings, so the edition is kept here and put back
    // directly after the call. The ASSERT below comes later and cannot leave the edition changed
    // when it stops the test.
    const int edition = coreSettings().EditionVariant;
    coreSettings().EditionVariant = edition::Kwp;
    BaselineSpek(result, *source, axes());
    coreSettings().EditionVariant = edition;
    // Points 46 and 54 also have to be 1. They lie outside the half width, but their averages take
    // in a zero of the running minimum, so the bridge has to be laid before the averaging; laid
    // afterwards it would leave 0.8 there.
    for (double v : result->OrdinatenWerte)
        ASSERT_NEAR(v, 1.0, 1e-12);
}

// power is the exponent of the curve a + b / x^power through the two anchors. spread and offset
// change the height of the anchors before the curve is laid.
struct ScatteringCase {
    const char* name;
    Values y;
    int power;
    double spread, offset;
    Values expected;
};

class ScatteringBaselineCases : public Smoothing, public testing::WithParamInterface<ScatteringCase> {};

TEST_P(ScatteringBaselineCases, PassTheCurveThroughBothAnchors)
{
    const ScatteringCase& t = GetParam();
    options().Process_Baseline_BaselineType = 2;
    smoothingSettings().ScatteringPower = t.power;
    smoothingSettings().ScatteringSpread = t.spread;
    smoothingSettings().ScatteringOffset = t.offset;
    // Ten values on this grid run from 400 to 580, so the anchors of the first two cases are at
    // 420 and 580.
    const SpekPtr source = record(t.y, 400, 20);
    SpekPtr result;
    BaselineSpek(result, *source, axes());
    expectValues(result->OrdinatenWerte, t.expected, 1e-12);
}

// Power4 passes through 0.7 at 420 and 0.3 at 580. With u = (580 / x)^4, u is 3.6368 at 420 and
// 4.4205 at 400, so point 0 is 0.3 + 0.4 * 3.4205 / 2.6368 = 0.8189. A spread of -5 scales both
// anchors by 0.95, to 0.665 and 0.285. In the third case a spread of 10 makes 0.2 and 0.3 into
// 0.22 and 0.33, and the offset adds 0.0077 to both.
INSTANTIATE_TEST_SUITE_P(
    Powers, ScatteringBaselineCases,
    testing::Values(
        ScatteringCase{"Power2Spread5", {0.9, 0.7, 0.8, 0.6, 0.65, 0.5, 0.45, 0.4, 0.42, 0.3}, 2, -5, 0,
                       {0.7468923749999997, 0.6649999999999999, 0.5940189049586776, 0.5320933837429109,
                        0.4777460937499998, 0.4297891199999999, 0.3872585059171596, 0.3493654320987653,
                        0.3154593749999999, 0.285}},
        ScatteringCase{"Power4", {0.9, 0.7, 0.8, 0.6, 0.65, 0.5, 0.45, 0.4, 0.42, 0.3}, 4, 0, 0,
                       {0.8188950670875583, 0.7, 0.6063250583072124, 0.5317143716126609, 0.47169589466684136,
                        0.42297500263038995, 0.3830931622079402, 0.35019399605430934, 0.32286047496587356, 0.3}},
        // With an offset the extremes are known and the left anchor moves to the minimum at 4.
        ScatteringCase{"Power3OffsetMovesAnchor", {0.9, 0.7, 0.8, 0.6, 0.2, 0.5, 0.45, 0.4, 0.42, 0.3}, 3, 10, 20,
                       {0.0428376128726931, 0.10258489001171431, 0.15195924520774595, 0.19311751654516465,
                        0.22770000000000004, 0.2569692008102225, 0.2819075729908336, 0.3032873958128433,
                        0.3217214140148657, 0.3377}},
        // Both anchors on point 0: the curve's scale is undefined and the straight line
        // through the anchors (here one point, so a constant) is the baseline.
        ScatteringCase{"CoincidingAnchorsFallBackToTheLine", {0.1, 0.5, 0.4, 0.3}, 2, -5, 0,
                       {0.1, 0.1, 0.1, 0.1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Smoothing, BaselineIsComputedOnAbsorbanceAndReusesAMatchingRecord)
{
    options().Process_Baseline_BaselineType = 0;
    // A transmittance record shown as transmittance: the anchors are the lowest stored
    // (absorbance) values, written unconverted.
    const SpekPtr source =
        record({0.1, 0.5, 0.9, 1.2, 0.8, 1.5, 0.7, 0.6, 0.4, 0.2}, 400, 1, xunit::Nanometer, yunit::Transmittance);
    // Further values of the source, filled to see that the baseline record takes them over in full
    // length.
    source->PixelWerte.assign(10, 7.0);
    SpekPtr result;
    BaselineSpek(result, *source, axes(xunit::Nanometer, yunit::Transmittance));
    EXPECT_NEAR(result->OrdinatenWerte[9], 0.2, 1e-15);
    EXPECT_EQ(result->PixelWerte.size(), 10u);
    // The next call has the same source and another display. The record already fits, so it must
    // be refilled in place, and pointers to it stay valid.
    const Spek_Type* first = result.get();

    BaselineSpek(result, *source, axes());
    EXPECT_EQ(result.get(), first);

    // The values are the same and just the start differs by 1. A comparison of the number of
    // points alone would take the old record for a match and keep its start and legend.
    const SpekPtr shifted = record({0.1, 0.5, 0.9, 1.2, 0.8, 1.5, 0.7, 0.6, 0.4, 0.2}, 401, 1);
    shifted->Text1 = "other";
    BaselineSpek(result, *shifted, axes());
    EXPECT_EQ(result->StartX, 401);
    EXPECT_EQ(result->Text1, "Baseline for: other");

    const SpekPtr empty = record({});
    BaselineSpek(result, *empty, axes());
    // An empty source empties the result, and the values from the call before must not stay
    // behind.
    EXPECT_TRUE(result->OrdinatenWerte.empty());
}

// ---- Derivatives -----------------------------------------------------------------------

TEST_F(Smoothing, DerivativeOfAStraightLine)
{
    // The line is y = 2x + 1 over x = 400 .. 409, so the quotients of neighbours are 2 and those
    // of the next order 0. Each order costs one point: 10, 9, 8.
    Values line(10);
    for (int i = 0; i < 10; ++i)
        line[i] = 2 * (400 + i) + 1;
    const SpekPtr source = record(line);
    SpekPtr first;
    DerivativeSpek(first, *source, 1, axes(), false);
    ASSERT_EQ(first->OrdinatenWerte.size(), 9u);
    EXPECT_EQ(first->AnzahlWerte, 9);
    for (double v : first->OrdinatenWerte)
        EXPECT_NEAR(v, 2, 1e-12);
    EXPECT_EQ(first->Text1, "sample - 1st derivative");
    EXPECT_EQ(first->Text4, "derivative");
    EXPECT_FALSE(first->Datum.empty());
    // A quotient stays at the x of its left point: the start is still 400 and does not move by
    // half a step.
    EXPECT_EQ(first->StartX, 400);
    EXPECT_EQ(first->dX, 1);

    SpekPtr second;
    DerivativeSpek(second, *source, 2, axes(), false);
    ASSERT_EQ(second->OrdinatenWerte.size(), 8u);
    for (double v : second->OrdinatenWerte)
        EXPECT_NEAR(v, 0, 1e-12);
    EXPECT_EQ(second->Text1, "sample - 2nd derivative");
}

// 30 values on a 0.5 nm grid.
const Values wavy = {0.0,    0.7358, 1.4299, 1.9947, 2.3709, 2.527,  2.4613, 2.2015, 1.8013, 1.3332,
                     0.8796, 0.5229, 0.3353, 0.3699, 0.6543, 1.1869, 1.9375, 2.8505, 3.852,  4.8582,
                     5.7861, 6.563,  7.1358, 7.4769, 7.588,  7.4994, 7.2669, 6.9644, 6.6751, 6.4819};

// expected also sets the length: 30 source values leave 30 - order results, 29 for the first order
// and 26 for the fourth.
struct DerivativeCase {
    const char* name;
    int order;
    bool smooth;
    Values expected;
};

class DerivativeCases : public Smoothing, public testing::WithParamInterface<DerivativeCase> {};

TEST_P(DerivativeCases, FollowTheDifferenceAndFitRules)
{
    const DerivativeCase& t = GetParam();
    const SpekPtr source = record(wavy, 400, 0.5);
    SpekPtr result;
    DerivativeSpek(result, *source, t.order, axes(), t.smooth);
    expectValues(result->OrdinatenWerte, t.expected, 1e-9);
    EXPECT_EQ(result->AnzahlWerte, static_cast<int>(t.expected.size()));
}

// FirstPlain starts with (0.7358 - 0) / 0.5 = 1.4716 and (1.4299 - 0.7358) / 0.5 = 1.3882, and
// SecondPlain with (1.3882 - 1.4716) / 0.5 = -0.1668. Dividing by the step at each order is what
// makes the grid of 0.5 nm matter; on a grid of 1 a forgotten division would go unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Orders, DerivativeCases,
    testing::Values(
        DerivativeCase{"FirstPlain", 1, false,
                       {1.4716, 1.3881999999999999, 1.1296, 0.7523999999999997, 0.3122000000000007,
                        -0.13140000000000018, -0.5196000000000005, -0.8003999999999998, -0.9361999999999999,
                        -0.9071999999999998, -0.7134, -0.3752000000000001, 0.06920000000000004, 0.5688,
                        1.0652000000000001, 1.5011999999999999, 1.8259999999999996, 2.003, 2.0124000000000004,
                        1.8558000000000003, 1.553799999999999, 1.1456, 0.6821999999999999, 0.22220000000000084,
                        -0.1772000000000009, -0.46499999999999986, -0.6049999999999986, -0.5786000000000016,
                        -0.3863999999999983}},
        DerivativeCase{"SecondPlain", 2, false,
                       {-0.16680000000000028, -0.5171999999999999, -0.7544000000000004, -0.8803999999999981,
                        -0.8872000000000018, -0.7764000000000006, -0.5615999999999985, -0.2716000000000003,
                        0.058000000000000274, 0.3875999999999995, 0.6763999999999999, 0.8888000000000003,
                        0.9991999999999999, 0.9928000000000003, 0.8719999999999994, 0.6495999999999995,
                        0.354000000000001, 0.018800000000000594, -0.31320000000000014, -0.6040000000000028,
                        -0.816399999999998, -0.9268000000000001, -0.9199999999999982, -0.7988000000000035,
                        -0.5755999999999979, -0.2799999999999976, 0.052799999999994185, 0.3844000000000065}},
        // A 21-point moving average (|ceil(10 / 0.5)| = 20) first.
        DerivativeCase{"FirstSmoothed", 1, true,
                       {-0.03397142857142876, -0.09503809523809537, -0.13632380952381018, -0.14735238095238046,
                        -0.12137142857142846, -0.05614285714285705, 0.045676190476190204, 0.1768857142857141,
                        0.32650476190476185, 0.4809809523809525, 0.6250476190476197, 0.6095238095238091,
                        0.575904761904761, 0.5326952380952381, 0.48842857142857365, 0.45141904761904517,
                        0.42886666666666695, 0.4260571428571449, 0.44577142857142693, 0.508752380952382,
                        0.5795047619047597, 0.6422857142857143, 0.6822952380952394, 0.687438095238095,
                        0.6497714285714267, 0.5665619047619082, 0.4405238095238051, 0.2795809523809538,
                        0.09582857142857648}},
        // Each further order first fits a quadratic over 10 points on each side, in place.
        DerivativeCase{"SecondSmoothed", 2, true,
                       {-0.13456423649610466, 0.00444737738612852, 0.11620657547192226, 0.17924767980436598,
                        0.20338611946574278, 0.19817785730012727, 0.17129361866036535, 0.13045773172853037,
                        0.08109068287837928, 0.036938880729466717, 0.028159327621156582, 0.010871486970375321,
                        0.005824016603682813, 0.013013585932542315, 0.029037391367604304, 0.04907660615285048,
                        0.06753554782454674, 0.07865090732129532, 0.040537243904342546, 0.028933984158368675,
                        0.0075347263926131, -0.020899125653722095, -0.05635790775777094, -0.0970336092260482,
                        -0.14109525040903348, -0.18772488031813284, -0.23653636647777565,
                        -0.28197236469769676}},
        DerivativeCase{"FourthSmoothed", 4, true,
                       {-0.16686164244318474, -0.09159222993179689, -0.056871886434294014, -0.03550445122128874,
                        -0.019958783936892745, -0.009772443447000682, -0.005016224121635771,
                        -0.007665620485023075, -0.009166585010485763, -0.011497400902225292,
                        0.006235225281091855, -0.0005306039775290587, -0.005363773024096696,
                        -0.009114547589489295, -0.011818604120148367, -0.013333624347478867,
                        -0.012507220112070082, -0.011753398253234681, -0.013939090789757497,
                        -0.015211666231496015, -0.017455265047783747, -0.017090898068347543,
                        -0.01682972000133151, -0.01680900121850315, -0.0170279287560631,
                        -0.017477138897763228}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Smoothing, DerivativeLegendsAndTheirKeepOption)
{
    const SpekPtr source = record(wavy, 400, 0.5);
    SpekPtr result;
    // Order 5 has no legend of its own and leaves the text as it was. The same result pointer
    // serves all orders, so each run also has to replace a longer result by a shorter one.
    for (const auto& [order, legend] : {std::pair{3, "sample - 3rd derivative"},
                                        std::pair{4, "sample - 4th derivative"}, std::pair{5, "sample"}}) {
        DerivativeSpek(result, *source, order, axes(), false);
        EXPECT_EQ(result->Text1, legend);
        EXPECT_EQ(result->OrdinatenWerte.size(), wavy.size() - order);
    }
    options().Process_Derivative_KeepLegend = true;
    DerivativeSpek(result, *source, 1, axes(), false);
    EXPECT_EQ(result->Text1, "sample");
}

TEST_F(Smoothing, DerivativeErrorsLeaveTheResultAsItWas)
{
    // The old contents serve as a witness. The calls below have to fail before they touch the
    // caller's record, so the work must be done elsewhere and handed over at the end.
    SpekPtr result = record({5, 6, 7});
    const Spek_Type* before = result.get();

    const SpekPtr noStep = record(wavy, 400, 0);
    EXPECT_EQ(mathErrorText([&] { DerivativeSpek(result, *noStep, 1, axes(), false); }),
              "Floating point division by zero");
    // With smoothing the step of 0 is met in the width 10 / dX, and without it in the quotient of
    // neighbours. Both have to give the same error.
    EXPECT_EQ(mathErrorText([&] { DerivativeSpek(result, *noStep, 1, axes(), true); }),
              "Floating point division by zero");

    // A smoothing window that no integer holds.
    const SpekPtr tinyStep = record(wavy, 400, 1e-300);
    // 10 / 1e-300 is 1e301. Converting such a value to an integer is undefined in C++, so it has
    // to be refused before the conversion.
    EXPECT_EQ(mathErrorText([&] { DerivativeSpek(result, *tinyStep, 1, axes(), true); }),
              "Invalid floating point operation");

    // More orders than points: the list runs empty.
    const SpekPtr two = record({1, 2});
    // Two points leave one quotient for the first order and none for the second, so the third
    // reads from an empty list.
    EXPECT_THROW(DerivativeSpek(result, *two, 3, axes(), false), ListIndexError);
    // Checked once after all four failures: still the same record with the same values.
    EXPECT_EQ(result.get(), before);
    EXPECT_EQ(result->OrdinatenWerte, (Values{5, 6, 7}));
}

// ---- Quadratic fits --------------------------------------------------------------------

// 40 values on a 0.4 nm grid: 5 / 0.4 = 12.5 rounds to the even 12 points on each side.
const Values bowl = {1.0,    0.9653, 0.8653, 0.7116, 0.5224, 0.3207,  0.1328,  -0.0148, -0.0974, -0.0941,
                     0.01,   0.2225, 0.5432, 0.9641, 1.4697, 2.0392,  2.6475,  3.268,   3.8747,  4.4447,
                     4.9602, 5.4099, 5.7902, 6.1057, 6.3684, 6.5966,  6.814,   7.0465,  7.3207,  7.6614,
                     8.0889, 8.6178, 9.2553, 10.0008, 10.8457, 11.7745, 12.7657, 13.7942, 14.8335, 15.8576};

const Values bowlSmoothed = {
    1.239675824175821,  0.9869185164835305, 0.7155902973496998,  0.4545647864145712,   0.22895794633641708,
    0.05885291537667673, -0.04148247678018359, -0.06387589883800132, -0.00604081309994301, 0.12907199322417123,
    0.3342338791643141, 0.5991147391304209, 0.9116012753623144,  1.26226083091789,     1.671121777777794,
    2.1257873623188415, 2.6115526183574693, 3.112712811594191,   3.6139755942029153,   4.101834724637705,
    4.565765101449277,  4.999154647342976,  5.399916888888875,   5.770661043478282,    6.118470299516935,
    6.454261217391308,  6.791808328502391,  7.146511285024144,   7.571066065217378,    8.009121931112404,
    8.474097543760587,  8.981382307349362,  9.547172002734124,   10.187074179566544,   10.914560190918518,
    11.739419504643969, 12.666350385153999, 13.693756454427952,  14.812932390109838,   16.007731868131923};

TEST(QuadraticSmoothSpek, FitsAQuadraticAboutEveryPoint)
{
    const SpekPtr source = record(bowl, 300, 0.4);
    source->Text1 = "kept";
    // One more array of the source, which has to arrive in the result, although the result starts
    // as a record with a single value.
    source->WlWerte.assign(40, 1.0);
    SpekPtr result = record({1});
    QuadraticSmoothSpek(result, *source, axes());
    expectValues(result->OrdinatenWerte, bowlSmoothed, 1e-9);
    EXPECT_EQ(result->Text1, "kept");
    EXPECT_EQ(result->AnzahlWerte, 40);
    EXPECT_EQ(result->WlWerte.size(), 40u);
    // The value for a single point equals the one from the full run, so the run has to fit from
    // the source values and not from points it has already smoothed. Point 13 has 12 neighbours on
    // both sides, while at 0 and 39 the window would pass the ends.
    for (int i : {0, 13, 39})
        EXPECT_NEAR(QuadraticFitValueAt(*source, i, axes()), bowlSmoothed[i], 1e-9) << i;
}

TEST(QuadraticSmoothSpek, AStepOfZeroGivesTheSingularFitErrorNotACrash)
{
    // Every point shares one x: the widest window, and the quadratic fit cannot be made.
    const SpekPtr flat = record(bowl, 300, 0);
    SpekPtr result;
    // The text differs from the singular error of SmoothSpectrum above, and callers that compare
    // texts have to know both. The pointer stays empty after the error.
    EXPECT_EQ(mathErrorText([&] { QuadraticSmoothSpek(result, *flat, axes()); }),
              "pause 2 in GAUSSJ - singular matrix");
    EXPECT_FALSE(result);
}

TEST(LocalPolynomialFitValueAt, ShiftsItsWindowInsideTheRecord)
{
    // Unlike SmoothSpectrum this routine does not mirror: near an end the window gets shorter,
    // four points for point 1 and two for point 7. For kind 1 the last argument counts the terms
    // and not the order, so 2 means a straight line. The line over points 2 .. 6 gives their mean
    // 25 / 5 = 5 at the centre, while a quadratic would give 7.14.
    const SpekPtr s = record({1, 4, 2, 8, 5, 7, 3, 6});
    const Achsdata a = axes();
    // Interior: points 2 .. 6.
    EXPECT_DOUBLE_EQ(LocalPolynomialFitValueAt(*s, 4, 0, a, 4, 0), (2 + 8 + 5 + 7 + 3) / 5.0);
    // Start: lo 0, hi 2i + 1 = 3.
    EXPECT_DOUBLE_EQ(LocalPolynomialFitValueAt(*s, 1, 0, a, 4, 0), (1 + 4 + 2 + 8) / 4.0);
    // End: hi 9 passes 7 by 2, lo := 5 + 2 - 1 = 6.
    EXPECT_DOUBLE_EQ(LocalPolynomialFitValueAt(*s, 7, 0, a, 4, 0), (3 + 6) / 2.0);
    // Triangular weights 1/3, 2/3, 1, 2/3, 1/3 over 3 from lo = 2.
    EXPECT_DOUBLE_EQ(LocalPolynomialFitValueAt(*s, 4, 0, a, 4, 1), (2 / 3.0 + 16 / 3.0 + 5 + 14 / 3.0 + 1) / 3);
    // Percentile 50 of {2, 8, 5, 7, 3}: mean of the 2nd and 3rd smallest.
    EXPECT_DOUBLE_EQ(LocalPolynomialFitValueAt(*s, 4, 2, a, 4, 50), 4.0);
    // Fewer than three points: the mean of the first two window values.
    EXPECT_DOUBLE_EQ(LocalPolynomialFitValueAt(*s, 7, 1, a, 4, 3), 4.5);
    // A straight line through points 2 .. 6 (numpy.polyfit), evaluated at point 4.
    EXPECT_NEAR(LocalPolynomialFitValueAt(*s, 4, 1, a, 4, 2), 5.0, 1e-12);
    // A one-point record leaves the window empty.
    const SpekPtr one = record({3});
    // An empty window has no mean, and this is reported as an error and not returned as a NaN.
    EXPECT_EQ(mathErrorText([&] { LocalPolynomialFitValueAt(*one, 0, 0, a, 4, 0); }),
              "Invalid floating point operation");
}

// ---- Detrending ------------------------------------------------------------------------

struct DetrendCase {
    // order is the degree of the polynomial that is subtracted, and legend is the full text
    // expected from the source text "sample".
    const char* name;
    int order;
    const char* legend;
    Values expected;
};

class DetrendCases : public Smoothing, public testing::WithParamInterface<DetrendCase> {};

// noisyPeak with a trend, on a 2 nm grid from 500 nm. Expected: numpy.polyfit over x centred
// and scaled to -1 .. 1 (over raw x the fourth order loses digits in numpy's own fit).
const Values trended = {0.0057,  0.27794, 0.29426, 0.10806, -0.02046, -0.0552, 0.42764, 1.27106,
                        1.93036, 2.60134, 3.0309,  2.94244, 2.58266,  2.06716, 1.77314, 1.4753,
                        0.84954, 0.45946, -0.11694, -0.28996, -0.3065, 0.08624, 0.21266, 0.41456};

TEST_P(DetrendCases, SubtractsTheFittedPolynomial)
{
    const DetrendCase& t = GetParam();
    const SpekPtr source = record(trended, 500, 2);
    SpekPtr result;
    DetrendSpek(result, *source, t.order, axes());
    expectValues(result->OrdinatenWerte, t.expected, 1e-9);
    EXPECT_EQ(result->Text1, t.legend);
    EXPECT_FALSE(result->Datum.empty());
}

// The results are what remains after the subtraction. For the second order the fitted curve is
// 0.0057 - 0.51468 = -0.50898 at the first point. Higher orders follow the peak more closely, so
// the remainder at point 10 falls from 1.2675 to 1.2004 and 0.5901.
INSTANTIATE_TEST_SUITE_P(
    Orders, DetrendCases,
    testing::Values(
        DetrendCase{"Second", 2, "sample - 2nd order polynomial detrended",
                    {0.5146786153846152, 0.3957935852842806, 0.05740834843417458, -0.447077095165704,
                     -0.8574627455153542, -1.1376486026147765, -0.8638346664639707, -0.193020937062937,
                     0.33009258558832477, 0.9013059014898146, 1.2675190106415324, 1.1521319130434784,
                     0.8018446086956525, 0.3322570975980541, 0.12056937975068416, -0.058518544846457576,
                     -0.5291066761933716, -0.7275950142900574, -1.0759835591365154, -0.9845723107327451,
                     -0.7002612690787471, 0.02974956582547951, 0.5298601939799336, 1.1418706153846163}},
        DetrendCase{"Third", 3, "sample - 3rd order polynomial detrended",
                    {0.7982581481481485, 0.5314185792146664, 0.07870483508440024, -0.5096855634381723,
                     -0.9767550955485739, -1.2896062404423276, -1.0276414773149556, -0.35106328536198084,
                     0.1922258562210737, 0.7948234682386857, 1.2004270714953325, 1.1292341867954911,
                     0.8247423349436396, 0.39934903674425426, 0.2270518130018131, 0.07934818452079351,
                     -0.37106432789432753, -0.5637882034390727, -0.9240259213089647, -0.8652799606995256,
                     -0.6376528008062787, 0.008453079175253411, 0.3942352000495478, 0.858291082621083}},
        DetrendCase{"Fourth", 4, "sample - 4th order polynomial detrended",
                    {-0.4571899287749202, 0.3676644822247059, 0.5600426353276391, 0.2693869586050041,
                     -0.1579846105987391, -0.609778625665799, -0.595926130705043, -0.21708266055200776,
                     0.028471759231107674, 0.37303261235543905, 0.5900708918054574, 0.4196330998389701,
                     0.11514124798711833, -0.21100714294562062, -0.1947390428814335, -0.08440591246917228,
                     -0.23708370308435422, -0.13207285682916026, -0.24419830653243618, -0.04650947574969222,
                     0.1414197212368966, 0.48979087941848964, 0.2304811030595836, -0.397156994301992}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Smoothing, DetrendingKeepsTheLegendWhenAsked)
{
    // This switch is in the smoothing settings, while the ones for smoothing and derivatives are
    // in the program options. The fixture restores both.
    smoothingSettings().DetrendKeepLegend = true;
    const SpekPtr source = record(trended, 500, 2);
    SpekPtr result;
    DetrendSpek(result, *source, 2, axes());
    EXPECT_EQ(result->Text1, "sample");
}

// ---- Damaged records ------------------------------------------------------------------

struct DamagedCase {
    // dX is part of the case because a broken step does as much harm as broken values: it goes
    // into the x of the points and into the widths of the windows.
    const char* name;
    Values y;
    double dX;
};

class DamagedRecords : public Smoothing, public testing::WithParamInterface<DamagedCase> {};

// Every routine either computes something or throws one of our errors: no crash, no
// undefined conversion (the sanitizers watch), no endless loop.
TEST_P(DamagedRecords, GiveAResultOrOneOfOurErrors)
{
    const DamagedCase& t = GetParam();
    const SpekPtr source = record(t.y, 400, t.dX);
    // Swallows the program's own errors and nothing else. A standard exception or one of another
    // type leaves the lambda and makes GoogleTest report a failure.
    const auto survives = [](auto&& call) {
        try {
            call();
        } catch (const Error&) {
        }
    };
    // The second display converts both axes of the record, so the uneven grid and the way to
    // transmittance and back also meet the damaged values.
    for (const Achsdata& a : {axes(), axes(xunit::Wavenumber, yunit::Transmittance)}) {
        // The parameters mean different things for each kind. For the moving average 2 and 50 are
        // unknown shapes, for the fit 50 is an order far beyond what 7 points can carry, and for
        // the percentile all four are valid percents.
        for (int kind : {0, 1, 2})
            for (int param : {0, 1, 2, 50})
                survives([&] {
                    // A new result for each call, so that one which failed halfway does not feed
                    // the next.
                    const SpekPtr r = CopySpek(*source, true);
                    SmoothSpectrum(*r, *source, kind, param, 6, a);
                });
        survives([&] {
            const SpekPtr r = CopySpek(*source, true);
            AdaptiveSmooth(*r, *source, a);
        });
        for (int type : {0, 1, 2}) {
            // BaselineSpek reads its type from the options, so the loop has to set it there; the
            // fixture puts it back after each record.
            options().Process_Baseline_BaselineType = type;
            survives([&] {
                SpekPtr r;
                BaselineSpek(r, *source, a);
            });
        }
        // Order 2 runs the quotient twice and, with smoothing, also the window computed from the
        // step.
        for (bool smooth : {false, true})
            survives([&] {
                SpekPtr r;
                DerivativeSpek(r, *source, 2, a, smooth);
            });
        survives([&] {
            SpekPtr r;
            QuadraticSmoothSpek(r, *source, a);
        });
        survives([&] {
            SpekPtr r;
            DetrendSpek(r, *source, 3, a);
        });
        // Point 0 is asked for even when the record is empty, so the index itself may lie outside.
        for (int kind : {0, 1, 2})
            survives([&] { LocalPolynomialFitValueAt(*source, 0, kind, a, 6, 2); });
    }
}

// NaN compares false with everything, itself included, so sorting, searching for a minimum and
// range checks can go wrong on it without a sign.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The first three records are shorter than the 7-point windows. A step of 1e-300 vanishes when
// added to 400, so all points share one x as with step 0, yet no division by zero reveals it and
// 10 / dX is too large for an integer. With 1e300 the squares of x in a fit overflow to infinity.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecords,
    testing::Values(DamagedCase{"Empty", {}, 1}, DamagedCase{"OnePoint", {0.5}, 1},
                    DamagedCase{"TwoPoints", {0.5, 0.7}, 1},
                    DamagedCase{"NotANumber", {0.1, nan, 0.3, 0.2, 0.4, 0.1}, 1},
                    DamagedCase{"Infinite", {0.1, inf, 0.3, -inf, 0.4, 0.1}, 1},
                    DamagedCase{"StepZero", {0.1, 0.2, 0.3, 0.2, 0.4, 0.1}, 0},
                    DamagedCase{"StepNotANumber", {0.1, 0.2, 0.3, 0.2, 0.4, 0.1}, nan},
                    DamagedCase{"StepTiny", {0.1, 0.2, 0.3, 0.2, 0.4, 0.1}, 1e-300},
                    DamagedCase{"StepHuge", {0.1, 0.2, 0.3, 0.2, 0.4, 0.1}, 1e300}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
