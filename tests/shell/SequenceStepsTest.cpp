// The processing steps of a sequence as a user runs them: the step is picked in the automation
// view of the main window, its panel set, and Run Sequence works on the loaded spectra. Each
// step must give what the matching operation gives on a copy of the same spectra, write its
// option values and its protocol line.

#include "ShellFixture.h"

#include "automation/AutomationFrame.h"
#include "automation/StepCatalogue.h"
#include "automation/StepPanels.h"
#include "core/Arithmetic.h"
#include "core/AxisTransforms.h"
#include "core/CorrectionSpectra.h"
#include "core/Corrections.h"
#include "core/OperationSettings.h"
#include "core/Random.h"
#include "core/Smoothing.h"
#include "core/Spikes.h"
#include "core/Statistics.h"
#include "platform/Platform.h"
#include "platform/ribbon/ViewPager.h"
#include "processing/BaselineDialog.h"
#include "processing/SmoothDialog.h"
#include "core/Averaging.h"
#include "core/EventPump.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Gauss.h"
#include "core/MultiFit.h"
#include "formats/BatchExport.h"
#include "formats/TqdFile.h"
#include "processing/FrameEEM.h"
#include "processing/MixAnalysisDialogs.h"
#include "view/ExtractDataDialog.h"
#include "processing/Fluorescence.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>

#include <cmath>
#include <cstdio>
#include <fstream>

using namespace ardeno;

namespace {

// Records the documents the program hands to the desktop (and whether a peak table existed
// in the folder by then).
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QString> files;
    // Runs parallel to files: entry i tells whether a peak table lay in the folder at the moment
    // files[i] was opened.
    std::vector<bool> peakFileThen;
public slots:
    // Called by its name, which is handed to QDesktopServices::setUrlHandler as a string, so
    // renaming the slot means changing that string too.
    void open(const QUrl& url)
    {
        files.push_back(url.toLocalFile());
        peakFileThen.push_back(!QDir(QFileInfo(url.toLocalFile()).path()).entryList({"PeaksFWHM_*.csv"}).isEmpty());
    }
};

// Four 64-point spectra on 400..463 nm: a tilt, a peak at 430 nm and a spike at 450 nm.
SpekList fixture()
{
    // Builds new records on every call. A test can therefore let the run change one set in the
    // view and work out its expectation on another.
    SpekList list;
    // Spectrum k has the tilt 0.01 * (k + 1) per point and the peak height k + 1. For k = 1 the
    // value at index 30, which is 430 nm, is 0.2 + 0.6 + 2 = 2.8.
    for (int k = 0; k < 4; ++k) {
        std::vector<double> y(64);
        for (int i = 0; i < 64; ++i)
            y[std::size_t(i)] = 0.2 + 0.01 * i * (k + 1) + (1 + k) * std::exp(-std::pow((i - 30) / 3.0, 2));
        // Index 50 lies at 450 nm. The spike tops the peak in every one of the four spectra: 5.7
        // against 1.5 in the first, 7.2 against 5.4 in the last. Whatever looks for a maximum over
        // the full range finds the spike.
        y[50] += 5;
        SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, y);
        s->Text1 = "sample" + std::to_string(k + 1) + " rep";
        s->DateiName = "/data/run/x" + std::to_string(k + 1) + ".spc";
        list.push_back(std::move(s));
    }
    return list;
}

using Panel = std::vector<std::pair<const char*, FieldValue>>;
// The matching operation on a copy of the spectra, in the view's axes.
using Expected = std::function<void(SpekList&, const Achsdata&)>;

// Each spectrum replaced by what make gives for it.
Expected each(std::function<SpekPtr(const Spek_Type&, const Achsdata&)> make)
{
    // make is captured by value because the returned function outlives this call. In the loop the
    // new spectrum is complete before the assignment lets go of the old one that make was reading.
    return [make](SpekList& list, const Achsdata& a) {
        for (SpekPtr& s : list)
            s = make(*s, a);
    };
}

// One row of the table below. The name becomes part of the test's name, the method must match the
// step catalogue, and the panel pairs control names with typed values. The expected function
// changes a list of spectra in place, and the panel of the step under test has to describe the
// same operation with the same numbers.
struct StepCase {
    const char* name;
    const char* method;
    Panel panel;
    Expected expected;
    std::string line; // the protocol line without its time stamp
    // The default does nothing but can be called, so a case without option checks needs no entry
    // and the test calls it without asking. An empty std::function would throw there.
    std::function<void()> optionsWritten = [] {};
};

// Common ground for the sequence tests. prepare() builds a sequence of Use Loaded Spectra and one
// step, sets the panel and fills the view; the test then runs the sequence and compares the view,
// the messages and the protocol text. More steps can be appended with addStep() before the run.
class SequenceSteps : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        platform::installEventPump();
    }
    // The settings cleared here are shared by the whole process, so a value one step wrote would
    // reach the next test. GaussianByThreshold depends on this: it expects the untouched
    // multiplier 10, while GaussianByNoise leaves 3 behind.
    void TearDown() override
    {
        ShellFixture::TearDown();
        eventPump() = {};
        FreeCorrectionSpectra();
        resetOperationSettings();
        gaussDeconvSettings() = {};
        mixAnalysis() = {};
    }
    static bool run(const char* id) { return ActionDataModule1()->execute(id); }
    TFrameAutomation& automation() { return *win->CurrentAutomationFrame; }
    // The add command has to come first, since the pick gives a method to the step that was just
    // added. Controls are later set by name, so a test may add further steps and still change the
    // panel of an earlier one.
    void addStep(const char* method)
    {
        run("ActionAutomate_MethodAdd");
        automation().atcbAutomationSteps->pick(stepNodeOfMethod(method)->node);
    }
    // The automation view with Use Loaded Spectra and the step, its panel set, the fixture in
    // its spectra view.
    void prepare(const char* method, const Panel& panel)
    {
        create();
        prepareCreated(method, panel);
    }
    // Split from prepare() for tests that need the main window before the automation page exists,
    // such as the gas correction test, which opens an acquisition page and sets its factors in
    // between.
    void prepareCreated(const char* method, const Panel& panel)
    {
        ASSERT_TRUE(run("ActionCreateAutomationPage"));
        addStep("Use Loaded Spectra");
        addStep(method);
        // Values are set after the steps were picked and before the spectra are loaded. The order
        // of the pairs in the panel is the order in which the controls are set.
        for (const auto& [control, value] : panel)
            automation().setControlValue(control, value);
        for (SpekPtr& s : fixture()) {
            // Ownership moves to the view here and s is empty afterwards. The chart is therefore
            // given the pointer from the view's list and not the one from s.
            view().Spektren.push_back(std::move(s));
            view().ChartAddSpectrum(view().Spektren.back().get(), false);
        }
        // Done once after the last spectrum has been added, and not for each of them.
        view().ReCalcPlotSpectra();
    }
    // The run protocol line by line without time stamps. The cut is at the first colon followed by
    // a space and keeps both, which is why the expected lines in these tests begin with ": ".
    std::vector<std::string> protocol()
    {
        std::vector<std::string> out;
        for (const QString& line : automation().mRunProtocoll->toPlainText().split('\n', Qt::SkipEmptyParts))
            out.push_back(line.mid(line.indexOf(": ")).toStdString());
        return out;
    }
    // The line the step wrote (between the start line and the end line).
    std::string stepLine()
    {
        const std::vector<std::string> p = protocol();
        // Counts from the end, where the last line closes the run, so lines of earlier runs would
        // not matter. With several steps it gives the line of the last one. After a run that broke
        // off early there can be fewer than three lines; the empty string then fails the
        // comparison instead of reading outside the vector.
        return p.size() >= 3 ? p[p.size() - 2] : std::string();
    }
    // Compares the view with want in order: legend, point count, start and step of the axis, then
    // the values. The size checks are ASSERTs because the loops below index both sides.
    void expectSameSpectra(const SpekList& want)
    {
        ASSERT_EQ(view().Spektren.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            const Spek_Type& got = *view().Spektren[k];
            EXPECT_EQ(got.Text1.str(), want[k]->Text1.str()) << k;
            EXPECT_EQ(got.AnzahlWerte, want[k]->AnzahlWerte) << k;
            EXPECT_DOUBLE_EQ(got.StartX, want[k]->StartX) << k;
            EXPECT_DOUBLE_EQ(got.dX, want[k]->dX) << k;
            ASSERT_EQ(got.OrdinatenWerte.size(), want[k]->OrdinatenWerte.size()) << k;
            // An ASSERT here ends the comparison at the first differing value, so one wrong step
            // does not print hundreds of lines. The tolerance leaves room for rounding and nothing
            // more.
            for (std::size_t i = 0; i < got.OrdinatenWerte.size(); ++i)
                ASSERT_NEAR(got.OrdinatenWerte[i], want[k]->OrdinatenWerte[i], 1e-12) << k << " at " << i;
        }
    }
};

class EveryStep : public SequenceSteps, public ::testing::WithParamInterface<StepCase> {};

// Runs one step on the view and the matching operation on a second set of the same spectra. The
// expectation is worked out after the run on purpose: operations such as SmoothedCopy and
// ApplyBaselineOf get no parameters here and take the options the step has just written.
TEST_P(EveryStep, GivesWhatItsOperationGives)
{
    const StepCase& c = GetParam();
    prepare(c.method, c.panel);
    // A copy, taken before the run, since a step may change the axes of the view while the
    // expected operation has to start from the original ones.
    const Achsdata axes = view().Achsen;
    // The generator gets the same seed before the run and again before the expected operation, so
    // an operation that draws random numbers sees the same sequence both times.
    SeedRandom(7);
    prompts->shown.clear();
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // The streamed text is evaluated only when the check fails, that is when shown has an entry,
    // so front() is not called on an empty vector.
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    // The operation with the options as the step left them, on the same spectra.
    SpekList want = fixture();
    SeedRandom(7);
    c.expected(want, axes);
    expectSameSpectra(want);
    EXPECT_EQ(stepLine(), c.line);
    EXPECT_EQ(protocol().back(), ": Processing finished");
    c.optionsWritten();
}

// The lambdas run inside the tests, long after this table was built, so they see the settings of
// that moment. Integers are written as std::int32_t and texts as std::string to select the
// intended kind of FieldValue. Choice groups take the index of an entry, which need not be the
// number behind it: index 1 gives order 3 for Detrend and order 2 for Derivative.
const StepCase stepCases[] = {
    {"LegendFragmentWithHash", "Change Legend Text",
     {{"aorgReplacementType", std::int32_t(1)}, {"aeReplacedText", std::string("sample#")}, {"aeReplaceText", std::string("S")}},
     [](SpekList& l, const Achsdata&) {
         // The # in "sample#" stands for the digit, so "sample1 rep" to "sample4 rep" all become
         // "S rep".
         for (SpekPtr& s : l)
             s->Text1 = "S rep";
     },
     ": \"Change Legend Text\" executed for 4 spectra"},
    {"LegendFromFileName", "Change Legend Text", {{"aorgReplacementType", std::int32_t(0)}},
     [](SpekList& l, const Achsdata&) {
         // The folder is dropped and the extension stays: "/data/run/x1.spc" gives "x1.spc".
         for (std::size_t k = 0; k < l.size(); ++k)
             l[k]->Text1 = "x" + std::to_string(k + 1) + ".spc";
     },
     ": \"Change Legend Text\" executed for 4 spectra"},
    {"RemoveSpikes", "Remove Spikes",
     {{"aocb_KeepLegend_Spikes", false}, {"aoc_BackwardRemoval", true}, {"ase_SpikeWidth", std::int32_t(4)}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         RemoveSpikesBackward(r, s, 4, false, a);
         return r;
     }),
     ": \"Remove Spikes\" executed for 4 spectra",
     [] {
         EXPECT_EQ(options().Process_Spike_MaxWidth, 4);
         EXPECT_TRUE(spikeSettings().Backward);
     }},
    {"RemoveTwoPeaks", "Remove a Peak", {{"asgPeakGrid", PeakRows{{430, 4}, {450, 2}}}},
     each([](const Spek_Type& s, const Achsdata& a) {
         // Each row of the grid is a position and a half width: 430 with 4 bridges 426 to 434, and
         // 450 with 2 bridges 448 to 452. The second bridge starts from the result of the first,
         // so both peaks are gone at the end.
         SpekPtr once = CopySpek(s, true);
         BridgeRange(*once, s, a, 426, 434);
         SpekPtr twice = CopySpek(*once, true);
         BridgeRange(*twice, *once, a, 448, 452);
         return twice;
     }),
     ": \"Remove a peak\" executed for 4 spectra",
     [] {
         // With two rows in the grid the stored settings are those of the first row, not of the
         // last one worked on.
         EXPECT_EQ(removePeakSettings().PeakPosition, 430);
         EXPECT_EQ(removePeakSettings().PeakHalfWidth, 4);
     }},
    {"CutOff", "Spectrum Part Cut Off", {{"aocb_KeepLegend_Cutoff", false}, {"aeFromX", 410.0}, {"aeToX", 440.0}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         CutSpek(r, s, a, 410, 440);
         return r;
     }),
     ": \"Spectrum Part Cut Off\" executed for 4 spectra", [] { EXPECT_EQ(options().Process_Cutoff_XAnf, 410); }},
    {"SimpleBaseline", "Simple Baseline",
     {{"aeFromX_SimpleBaseline", 402.0}, {"aeToX_SimpleBaseline", 412.0}, {"aocb_KeepLegend_simpleBaseline", false}},
     [](SpekList& l, const Achsdata& a) {
         for (SpekPtr& s : l) {
             // In this range the first spectrum is practically the bare tilt, 0.22 at 402 nm to
             // 0.32 at 412 nm, so about 0.27 is taken off each of its values.
             SubtractRangeMean(*s, a, 402, 412);
             s->Text1 = s->Text1 + " (baseline corrected)";
         }
     },
     ": \"Simple Baseline\" executed for 4 spectra"},
    {"AdvancedBaseline", "Advanced Baseline",
     {{"aocb_KeepLegend_Baseline", true}, {"AdvOfficePager11", std::int32_t(1)}, {"atbAdaptiveCoarseness", std::int32_t(40)}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr b;
         // Neither the baseline type nor the coarseness is passed. Both come from the settings,
         // where the step has put type 1 and 40 before this runs.
         ApplyBaselineOf(b, s, a);
         return BaselineCorrectedSpek(s, *b, a, true);
     }),
     ": \"Advanced Baseline\" executed for 4 spectra",
     [] {
         EXPECT_EQ(options().Process_Baseline_BaselineType, 1);
         EXPECT_EQ(smoothingSettings().AdaptiveCoarseness, 40);
     }},
    {"XOffset", "x Offset/Stretch",
     {{"aocb_KeepLegend_XOffset", false}, {"aorg_XCalculationType", std::int32_t(0)}, {"ae_XKonstante", 5.0}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         // Adding 5 to the x axis moves the start from 400 to 405 and leaves the step width and
         // the values alone.
         SpekConstOperation(r, s, "+", a, "X", false, constop::Add, 5);
         return r;
     }),
     ": \"x Offset/Stretch\" executed for 4 spectra", [] { EXPECT_EQ(xOffsetSettings().Constant, 5); }},
    {"XStretchByZeroChangesNothing", "x Offset/Stretch",
     {{"aocb_KeepLegend_XOffset", true}, {"aorg_XCalculationType", std::int32_t(2)}, {"ae_XKonstante", 0.0}},
     [](SpekList& l, const Achsdata&) {
         // A factor of 0 would collapse the axis, so the spectra stay as they are. The remark is
         // added to the legend even though the panel asks to keep it.
         for (SpekPtr& s : l)
             s->Text1 = s->Text1 + " (stupid operation => unchanged!)";
     },
     ": \"x Offset/Stretch\" executed for 4 spectra"},
    {"YStretch", "y Offset/Stretch",
     {{"aocb_KeepLegend_YOffset", false}, {"aorg_YCalculationType", std::int32_t(2)}, {"ae_YKonstante", 2.5}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         SpekConstOperation(r, s, "x", a, "Y", false, constop::Multiply, 2.5);
         return r;
     }),
     ": \"y Offset/Stretch\" executed for 4 spectra", [] { EXPECT_EQ(yOffsetSettings().CalculationType, 2); }},
    {"SimpleSmoothing", "Simple Smoothing", {}, each([](const Spek_Type& s, const Achsdata& a) { return QuadraticFitCopy(s, a); }),
     ": \"Simple Smoothing\" executed for 4 spectra"},
    {"AdvancedSmoothing", "Advanced Smoothing",
     {{"aocb_KeepLegend_AdvSmooth", false}, {"Process_Smooth_SmoothType", std::int32_t(0)},
      {"Process_Smooth_MovAveSize", std::int32_t(6)}},
     each([](const Spek_Type& s, const Achsdata& a) {
         // The method and the window size of 6 are read from the options written by the step. The
         // legend is then set from the source, replacing whatever the copy carried.
         SpekPtr r = SmoothedCopy(s, a);
         r->Text1 = s.Text1 + " - smoothed";
         return r;
     }),
     ": \"Advanced Smoothing\" executed for 4 spectra",
     [] { EXPECT_EQ(options().Process_Smooth_MovAveSize, 6); }},
    {"NormalizePeakOverTheFullRange", "Normalize (Peak)",
     {{"aocb_FullRange_NormalizePeak", true}, {"aocb_KeepLegend_NormalizePeak", false}},
     [](SpekList& l, const Achsdata& a) {
         for (SpekPtr& s : l) {
             // The limits are the ends of the fixture's axis. The largest value in that range is
             // the spike at 450 nm, so that point is what the spectra are scaled by, and not the
             // peak at 430 nm.
             NormalizeToMax(*s, a, 400, 463);
             s->Text1 = s->Text1 + "- normalized to max. peak";
         }
     },
     ": \"Normalize (Peak)\" executed for 4 spectra"},
    {"NormalizeArea", "Normalize (Area)",
     {{"aeFromX_NormalizeArea", 420.0}, {"aeToX_NormalizeArea", 440.0}, {"aocb_KeepLegend_NormalizeArea", false}},
     [](SpekList& l, const Achsdata& a) {
         // The function takes the whole list, because the areas are scaled to a target found from
         // all of the spectra; that rules out the one-by-one helper used for most other cases.
         NormalizeAreasToHighestPeak(l, a, 420, 440);
         for (SpekPtr& s : l)
             s->Text1 = s->Text1 + "- normalized by area (420 - 440)";
     },
     ": \"Normalize (Area)\" executed for 4 spectra"},
    {"NormalizeValue", "Normalize (Value)",
     {{"aocb_KeepLegend_NormalizeValue", true}, {"aeValuePos", 430.0}, {"aetargetValue", 2.0}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         // The factor differs from spectrum to spectrum. The second one has 2.8 at 430 nm, so it
         // is multiplied by 2 / 2.8, about 0.714, which puts that point on 2.
         SpekConstOperation(r, s, "*", a, "Y", true, constop::Multiply, 2.0 / YWertAtX(s, a, 430));
         return r;
     }),
     ": \"Normalize (Value)\" executed for 4 spectra",
     [] { EXPECT_EQ(options().Process_NormalizeValue_TargetValue, 2.0); }},
    {"Snv", "SNV", {{"aocb_KeepLegend_SNV", false}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         SNVSpek(r, s, a);
         return r;
     }),
     ": \"SNV\" executed for 4 spectra"},
    {"Detrend", "Detrend", {{"aocb_KeepLegend_Detrend", false}, {"aorg_DerivationOrder", std::int32_t(1)}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         // The panel has index 1 of the order group, which stands for order 3; the option check
         // confirms that the order and not the index is stored.
         DetrendSpek(r, s, 3, a);
         return r;
     }),
     ": \"Detrend\" executed for 4 spectra", [] { EXPECT_EQ(smoothingSettings().DetrendOrder, 3); }},
    {"Derivative", "Derivative",
     {{"aocb_KeepLegend_Derive", false}, {"aocb_SmoothBefore", true}, {"aorg_DerivOrder", std::int32_t(1)}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         // Index 1 of the group stands for the second derivative, and the last argument matches
         // the ticked smoothing before it.
         DerivativeSpek(r, s, 2, a, true);
         return r;
     }),
     ": \"Derivative\" executed for 4 spectra", [] { EXPECT_EQ(options().Process_Derivative_Order, 2); }},
    {"RamanShift", "Raman Shift",
     {{"aocb_KeepLegend_RamanShift", true}, {"ae_RamanStart", std::int32_t(150)}, {"ae_LaserWavelength", 395.0},
      {"aorgFullRangeCutoff", std::int32_t(1)}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         // The false goes with entry 1 of the full range group. With the laser at 395 nm the first
         // point at 400 nm has a shift of 10000000 / 395 - 10000000 / 400, about 316 per cm, which
         // is above the start of 150.
         RamanShiftSpek(r, s, 150, 395, false, a);
         return r;
     }),
     ": \"Raman Shift\" executed for 4 spectra", [] { EXPECT_FALSE(options().Process_Raman_FullRangeCutoff); }},
    {"Log1R", "Log(1/R)", {{"aocb_KeepLegend_Log1R", false}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         Log1RSpek(r, s, a);
         return r;
     }),
     ": \"Log(1/R)\" executed for 4 spectra"},
    {"Resample", "Interpolate, Resample",
     {{"aocb_KeepLegend_Resample", true}, {"acbNewXAxis", std::int32_t(1)}, {"acbNewYAxis", std::int32_t(6)},
      {"aeNewStart", 405.0}, {"aeNewEnd", 455.0}, {"aeNewStepwidth", 0.5}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         // The new step of 0.5 is half the fixture's, so every second value falls between two
         // measured points and has to be interpolated.
         ResampleSpek(r, s, xunit::Nanometer, yunit::Absorbance, 405, 455, 0.5, a);
         return r;
     }),
     ": \"Interpolate, Resample\" executed for 4 spectra",
     [] {
         EXPECT_EQ(options().Process_Resample_NewXAxis, xunit::Nanometer);
         EXPECT_EQ(options().Process_Resample_NewStepwidth, 0.5);
     }},
    // The threshold method passes the prominence option where the noise method has its range.
    {"GaussianByThreshold", "Gaussian deconvolution",
     {{"aocb_KeepLegend_Gaussian", false}, {"aorg_PeakFindingMethod", std::int32_t(0)}, {"asePercMult", std::int32_t(20)}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         // Method 0 with 20 percent. The 0 and the 3.0 fill the two places that hold the range
         // limits in the noise case.
         GaussDeconvolution(r, s, false, 0, 20, 0, 3.0, a);
         return r;
     }),
     ": \"Gaussian deconvolution\" executed for 4 spectra",
     [] {
         EXPECT_EQ(gaussDeconvSettings().Method, 0);
         // One spin box serves both methods. What it holds goes to the percentage for method 0 and
         // to the multiplier for method 1, so a run must leave the other one alone.
         EXPECT_EQ(gaussDeconvSettings().Percentage, 20);
         EXPECT_EQ(gaussDeconvSettings().Multiplicator, 10) << "the other method's factor stays";
     }},
    {"GaussianByNoise", "Gaussian deconvolution",
     {{"aocb_KeepLegend_Gaussian", true}, {"aorg_PeakFindingMethod", std::int32_t(1)}, {"aeStart", 400.0},
      {"aeEnd", 415.0}, {"asePercMult", std::int32_t(3)}},
     each([](const Spek_Type& s, const Achsdata& a) {
         SpekPtr r;
         // Method 1 with the factor 3 and 400 to 415 nm as noise range. The peak has faded to
         // almost nothing at 415 nm, so the range holds just the tilt.
         GaussDeconvolution(r, s, true, 1, 3, 400, 415, a);
         return r;
     }),
     ": \"Gaussian deconvolution\" executed for 4 spectra",
     [] {
         EXPECT_EQ(gaussDeconvSettings().Multiplicator, 3);
         EXPECT_EQ(gaussDeconvSettings().NoiseStart, 400);
         EXPECT_EQ(gaussDeconvSettings().NoiseEnd, 415);
     }},
};

// The generator turns the name of a case into the test name. GoogleTest takes letters, digits and
// underscores there and wants each name once, so new cases need distinct names without spaces.
INSTANTIATE_TEST_SUITE_P(Steps, EveryStep, ::testing::ValuesIn(stepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the same sequence twice, first without and then with a reference spectrum. The first run
// has to leave the spectra alone, otherwise the fixture would not be the right starting point for
// the second expectation.
TEST_F(SequenceSteps, MscUsesTheReferenceTheOperationSetAndSaysWhenThereIsNone)
{
    prepare("MSC", {{"aocb_KeepLegend_MSC", false}});
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"No reference loaded!"});
    EXPECT_EQ(stepLine(), ": \"MSC\" not executed! No reference loaded!");
    EXPECT_EQ(view().Spektren[0]->Text1.str(), "sample1 rep");

    // The reference is a copy of the fourth spectrum, because the run is about to replace the
    // spectra in the view. The loaded flag is kept apart from the spectrum, and both are set here.
    MSCReference() = CopySpek(*view().Spektren[3], true);
    coreSettings().MscReferenceLoaded = true;
    SpekList want = fixture();
    for (SpekPtr& s : want) {
        SpekPtr r;
        MSCSpek(r, *s, *MSCReference(), view().Achsen);
        // The legend has to be built while s still points to the source, so this comes before the
        // move in the next line.
        r->Text1 = s->Text1 + " - MSC corrected";
        s = std::move(r);
    }
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    expectSameSpectra(want);
    EXPECT_EQ(stepLine(), ": \"MSC\" executed for 4 spectra");
}

struct SkippedCase {
    const char* name;
    const char* method;
    Panel panel;
    // Used twice: as the whole text of the message box, and with ": " in front as the protocol
    // line.
    std::string message;
};

class SkippedStep : public SequenceSteps, public ::testing::WithParamInterface<SkippedCase> {};

// A step that lacks its input reports it and is passed over. The run still reaches its closing
// line and the spectra come out as they went in. This differs from a missing operand file, which
// ends the run.
TEST_P(SkippedStep, SaysWhyAndTheRunGoesOn)
{
    const SkippedCase& c = GetParam();
    prepare(c.method, c.panel);
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{c.message});
    EXPECT_EQ(stepLine(), ": " + c.message);
    EXPECT_EQ(protocol().back(), ": Processing finished");
    expectSameSpectra(fixture());
}

// In the second case the upper bound of 500 is usable, but the lower bound of 0 counts as not set,
// and one such bound is enough to refuse the step.
const SkippedCase skippedCases[] = {
    {"LegendWithoutFragment", "Change Legend Text", {{"aorgReplacementType", std::int32_t(1)}, {"aeReplacedText", std::string()}},
     "\"Change Legend Text\" not executed! No text fragment defined!"},
    {"BaselineWithABoundOfZero", "Simple Baseline", {{"aeFromX_SimpleBaseline", 0.0}, {"aeToX_SimpleBaseline", 500.0}},
     "\"Simple Baseline\" not executed! No interval defined!"},
};

INSTANTIATE_TEST_SUITE_P(Steps, SkippedStep, ::testing::ValuesIn(skippedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceSteps, LegendFragmentsAreFoundCaseSensitivelyAndReplacedRegardlessOfCase)
{
    prepare("Change Legend Text",
            {{"aorgReplacementType", std::int32_t(1)}, {"aeReplacedText", std::string("abc")}, {"aeReplaceText", std::string("Z")}});
    // The three legends tell the search from the replacement. "ABC abc" contains the exact
    // fragment, and then both spellings are replaced; "ABC" alone does not contain it and stays;
    // in the third the # belongs to the legend and is an ordinary character.
    view().Spektren[0]->Text1 = "ABC abc";
    view().Spektren[1]->Text1 = "ABC";
    view().Spektren[2]->Text1 = "#abc";
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(view().Spektren[0]->Text1.str(), "Z Z");
    EXPECT_EQ(view().Spektren[1]->Text1.str(), "ABC");
    EXPECT_EQ(view().Spektren[2]->Text1.str(), "#Z");

    // Put first in the fragment, the # has no text in front of it to look for. The replacement
    // text Z is still set from before, so a match would show.
    automation().setControlValue("aeReplacedText", std::string("#x"));
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(view().Spektren[0]->Text1.str(), "Z Z") << "a fragment starting with # changes nothing";
}

TEST_F(SequenceSteps, ArithmeticReadsItsOperandFileAndEndsTheRunWithoutIt)
{
    SpekList operand;
    // The operand covers 420 to 439 nm with 20 points, less than the 400 to 463 nm of the spectra,
    // so the difference can exist on that stretch only.
    operand.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 420, 1, std::vector<double>(20, 0.5)));
    operand.back()->Text1 = "blank";
    SaveTqdListFile(operand, path("operand.tqd"));

    prepare("Subtract", {{"aocb_KeepLegend_Subtract", false}, {"File_CalcSpec_Subtract", path("operand.tqd")}});
    addStep("Simple Smoothing");
    SpekList want = fixture();
    for (SpekPtr& s : want) {
        // Both limits are set again for every spectrum, so nothing that happens to them in one
        // subtraction carries over into the next.
        double x1 = 400, x2 = 463;
        SpekPtr r;
        SubtractSpektren(r, *s, *operand[0], x1, x2, view().Achsen);
        // The second step works on the output of the first, therefore the smoothing is applied to
        // the difference r and not to the original spectrum.
        s = QuadraticFitCopy(*r, view().Achsen);
    }
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_TRUE(prompts->shown.empty());
    expectSameSpectra(want);
    // These two lines check the expectation itself, so that the match above cannot rest on two
    // sides that are wrong in the same way.
    EXPECT_EQ(want[0]->Text1.str(), "blank subtracted from: sample1 rep");
    EXPECT_EQ(want[0]->AnzahlWerte, 20) << "only the common range";

    // A missing operand: the message, and the run ends before the next step.
    automation().setControlValue("File_CalcSpec_Subtract", path("gone.tqd"));
    prompts->shown.clear();
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"Execution interrupted. No file present for \"Subtract\" step."});
    // The start line is the last one: the interrupted run writes neither a line for the smoothing
    // step nor the closing line.
    EXPECT_EQ(protocol().back(), ": Starting processing sequence");
    // The flag has to drop on this way out as well; the test goes on to start another run with the
    // same view.
    EXPECT_FALSE(automation().Running);

    // A damaged one: the reader's error, naming the file.
    std::ofstream(path("bad.tqd")) << "not a spectrum";
    automation().setControlValue("File_CalcSpec_Subtract", path("bad.tqd"));
    prompts->shown.clear();
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    ASSERT_EQ(prompts->shown.size(), 1u);
    // The wording belongs to the reader of the file format, so just the path is looked for in it.
    EXPECT_NE(prompts->shown[0].find(path("bad.tqd")), std::string::npos) << prompts->shown[0];
    EXPECT_FALSE(automation().Running);
}

// The conversion changes the y axis kind of the spectra, and the display step then draws them.
// Four protocol lines are expected: start, the two steps and the end, so the steps are found at 1
// and 2.
TEST_F(SequenceSteps, ShowFinalSpectraDrawsTheRunViewAndTheReflectanceTransformsSwitchToAbsorbance)
{
    prepare("Kubelka-Munk", {{"aocb_KeepLegend_KK", true}});
    addStep("Show Final Spectra");
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    const std::vector<std::string> p = protocol();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1], ": \"Kubelka-Munk\" executed for 4 spectra");
    EXPECT_EQ(p[2], ": \"Show Final Spectra\" executed for 4 spectra. Resulting spectra now visible.");
    EXPECT_EQ(view().SpectraChart->seriesCount(), 4);
    EXPECT_EQ(view().Spektren[0]->yachse, yunit::KubelkaMunk);
}

// Spectra with the given legends and file names in place of the fixture.
void relabel(TFrameSpectra& v, const std::vector<std::string>& legends, const std::vector<std::string>& files = {})
{
    v.RemoveAllSpectra();
    for (std::size_t i = 0; i < legends.size(); ++i) {
        // The start moves through 400, 401 and 402, so neighbours do not share a grid, and the
        // values are constant. The fifth spectrum, for example, starts at 401 with every value 5.
        SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400 + double(i % 3), 1, std::vector<double>(16, double(i + 1)));
        s->Text1 = legends[i];
        // files may be shorter than legends or empty; a spectrum without an entry gets a file name
        // made from its legend.
        s->DateiName = i < files.size() ? files[i] : "/data/" + legends[i];
        v.Spektren.push_back(std::move(s));
        v.ChartAddSpectrum(v.Spektren.back().get(), false);
    }
}

std::vector<std::string> numbered(const char* prefix, int n)
{
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
        char text[16];
        // Two digits with a leading zero, S01 to S25 for a count of 25, so that a step reading the
        // last two characters as a number finds one in every legend.
        std::snprintf(text, sizeof text, "%s%02d", prefix, i);
        out.push_back(text);
    }
    return out;
}

// One row of the table for steps that turn groups of spectra into one spectrum each. files can
// stay empty when the grouping goes by legend. result lists the legends in the order in which they
// stand in the view afterwards, and its size is also the count in the protocol line.
struct GroupCase {
    const char* name;
    const char* method;
    Panel panel;
    std::vector<std::string> legends, files;
    std::vector<std::string> result; // legends after the step
};

class GroupStep : public SequenceSteps, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupStep, ReducesItsGroupsToOneSpectrumEach)
{
    const GroupCase& c = GetParam();
    prepare(c.method, c.panel);
    // Appended after the step under test, so its protocol line is no longer the last but one and
    // is read by its index 1 below.
    addStep("Show Final Spectra"); // new spectra have no series until shown
    // Replaces the fixture that prepare() has loaded, so it has to come after it.
    relabel(view(), c.legends, c.files);
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    std::vector<std::string> legends;
    for (const SpekPtr& sp : view().Spektren)
        legends.push_back(sp->Text1.str());
    EXPECT_EQ(legends, c.result);
    ASSERT_GE(protocol().size(), 2u);
    EXPECT_EQ(protocol()[1], ": \"" + std::string(c.method) + "\" executed, resulting in " + std::to_string(c.result.size()) +
                              " spectra");
}

// Position 0 looks at the start of a legend and 1 at its end. With share type 0 equal characters
// form a group: the first four of "AB01 x" and "AB01 y" give "AB01". New spectra go behind those
// left over, so "BB1" comes before "AA - averaged". Groups of numbers are named by their full
// range: with size 10, number 25 belongs to 21 - 30 although no spectrum goes beyond 25. A number
// of 0 belongs to no range, and the legends stay.
const GroupCase groupCases[] = {
    {"AverageAllTogether", "Average", {{"aorg_AverageSelectionType", std::int32_t(0)}}, {"a", "b", "c"}, {},
     {"a - averaged"}},
    {"AverageByTheFirstFourCharacters", "Average",
     {{"aorg_AverageSelectionType", std::int32_t(1)}, {"acb_ShareType", std::int32_t(0)}, {"acb_PatternPosition", std::int32_t(0)},
      {"ase_PatternCharacters", std::int32_t(4)}},
     {"AB01 x", "AB01 y", "CD02 x", "CD02 y"}, {}, {"AB01 - averaged", "CD02 - averaged"}},
    {"AverageWhatDiffersInTheLastTwo", "Average",
     {{"aorg_AverageSelectionType", std::int32_t(1)}, {"acb_ShareType", std::int32_t(1)}, {"acb_PatternPosition", std::int32_t(1)},
      {"ase_PatternCharacters", std::int32_t(2)}},
     {"run-a1", "run-a2", "run-b1"}, {}, {"b1 - averaged"}}, // the header of the first member found
    {"ASpectrumWithoutPartnerStays", "Average",
     {{"aorg_AverageSelectionType", std::int32_t(1)}, {"acb_PatternPosition", std::int32_t(0)}, {"ase_PatternCharacters", std::int32_t(2)}},
     {"AA1", "BB1", "AA2"}, {}, {"BB1", "AA - averaged"}},
    {"AverageByNumbersInTens", "Average",
     {{"aorg_AverageSelectionType", std::int32_t(2)}, {"ase_NumberGroupsize", std::int32_t(10)}, {"acb_NumberPosition", std::int32_t(1)},
      {"ase_NumberCharacters", std::int32_t(2)}},
     numbered("S", 25), {}, {"S 1 - 10 - averaged", "S 11 - 20 - averaged", "S 21 - 30 - averaged"}},
    {"OmittedNumbersGoWithTheirGroup", "Average",
     {{"aorg_AverageSelectionType", std::int32_t(2)}, {"ase_NumberGroupsize", std::int32_t(10)}, {"acb_NumberPosition", std::int32_t(1)},
      {"ase_NumberCharacters", std::int32_t(2)}, {"aocb_NumberingOmitSelection", true}, {"acb_NumberOmitPosition", std::int32_t(0)},
      {"ase_NumberOmitSpectra", std::int32_t(3)}},
     numbered("S", 10), {}, {"S 1 - 10 - averaged"}},
    {"NumbersBelowOneEndTheGrouping", "Average",
     {{"aorg_AverageSelectionType", std::int32_t(2)}, {"acb_NumberPosition", std::int32_t(1)}, {"ase_NumberCharacters", std::int32_t(2)}},
     {"S00", "T00", "U00"}, {}, {"S00", "T00", "U00"}},
    {"MergeSubfilesOfOneFile", "Merge", {{"aorg_MergeSelectionType", std::int32_t(2)}},
     {"a.spc - subfile 1", "a.spc - subfile 2", "b.spc - subfile 1", "other"}, {"/d/a.spc", "/d/a.spc", "/d/b.spc", "/d/o"},
     {"other", "a.spc  - merged"}},
    {"MergeAllTogether", "Merge", {{"aorg_MergeSelectionType", std::int32_t(0)}}, {"p", "q"}, {}, {"p - merged"}},
};

INSTANTIATE_TEST_SUITE_P(Steps, GroupStep, ::testing::ValuesIn(groupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceSteps, AverageAllTogetherGivesTheMeanOfTheView)
{
    prepare("Average", {{"aorg_AverageSelectionType", std::int32_t(0)}, {"aorg_AverageCalculationType", std::int32_t(1)}});
    addStep("Show Final Spectra");
    SpekList want = fixture();
    SpekPtr mean;
    // The pointers are borrowed from want, which keeps owning the spectra, so want must outlive
    // this call. The 1 is the calculation type set in the panel.
    AverageSpektren(mean, std::vector<SpekPointer>{want[0].get(), want[1].get(), want[2].get(), want[3].get()}, 1,
                    view().Achsen);
    // The legend of the first spectrum names the result when all are taken together.
    mean->Text1 = "sample1 rep - averaged";
    SpekList one;
    one.push_back(std::move(mean));
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    expectSameSpectra(one);
    EXPECT_EQ(averageSettings().CalculationType, 1);
}

// Grouping by number needs digits at the chosen place, and "sample1 rep" has none there. The
// failed conversion becomes a message and a "stopped" line, which is the last line of the
// protocol: the smoothing step does not follow and no closing line is written.
TEST_F(SequenceSteps, NumberlessLegendsEndTheRunWithTheConversionError)
{
    prepare("Average", {{"aorg_AverageSelectionType", std::int32_t(2)}});
    addStep("Simple Smoothing");
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_TRUE(protocol().back().starts_with(": \"Average\" stopped: ")) << protocol().back();
    EXPECT_FALSE(automation().Running);
}

TEST_F(SequenceSteps, SaveDataWritesTheOwnListFileFixedOrAsked)
{
    prepare("Save Data (single file)",
            {{"aorgAut_DataOut_FilenameDef", std::int32_t(0)}, {"aeAut_DataOut_SingleFilename", path("out.dat")}});
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // The line repeats the name as it was entered, out.dat, while the file itself gets the
    // extension of the own format and is read back as out.tqd.
    EXPECT_EQ(stepLine(), ": \"Save Data (single file)\" executed for 4 spectra. Filepath: " + path("out.dat"));
    SpekList back;
    LoadTqdFile(back, path("out.tqd"));
    EXPECT_EQ(back.size(), 4u);

    // Asked: the own list file whatever type was chosen; an existing final name is asked about.
    automation().setControlValue("aorgAut_DataOut_FilenameDef", std::int32_t(1));
    // The queue is used in this order: out.spv is chosen, which becomes out.tqd and exists from
    // the run before; the question about replacing it is answered with no; the file is then asked
    // for again and other.spv becomes other.tqd.
    prompts->fileAnswers.push_back({{path("out.spv")}, 1});
    prompts->yesNoAnswers.push_back(false);
    prompts->fileAnswers.push_back({{path("other.spv")}, 1});
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(prompts->shown.back(), path("out.tqd") + ReplaceFileText);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("other.tqd"))));
    // The name as chosen must not appear on disk under its own extension.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("out.spv"))));
    EXPECT_EQ(stepLine(), ": \"Save Data (single file)\" executed for 4 spectra. Filepath: " + path("other.tqd"));

    // Cancelled: nothing saved, the line all the same.
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // No answer is left in the queue for this run. The path after the colon is empty, and that is
    // the one sign in the protocol that nothing was written.
    EXPECT_EQ(stepLine(), ": \"Save Data (single file)\" executed for 4 spectra. Filepath: ");
}

TEST_F(SequenceSteps, TheCombinedPlotTakesTheNextFreeNameAndNeedsAFolder)
{
    prepare("Save Combined Plot", {{"aocobPlotType", std::int32_t(4)}, {"aorgAut_DataOut_CombinedPlot", std::int32_t(0)},
                                   {"aebAut_DataOut_CombinedPlotFoldername", std::string()}});
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // The comparison covers the whole list, so the missing folder leads to exactly one message.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"Plot cannot be saved: no filepath/ folder name defined!"});

    // The folder is given with a slash at its end here, and the expected line below has a single
    // one between folder and file name.
    automation().setControlValue("aebAut_DataOut_CombinedPlotFoldername", tmp.path().toStdString() + "/");
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    const QStringList plots = QDir(tmp.path()).entryList({"CombinedPlot_*.png"}, QDir::Files);
    EXPECT_GE(plots.size(), 2) << "a second plot within the same second keeps the first";
    EXPECT_EQ(view().SpectraChart->seriesCount(), 4) << "the plot shows the run's spectra";
    // Just the beginning is compared, since the rest of the name changes from plot to plot.
    EXPECT_TRUE(stepLine().starts_with(": \"Save Combined Plot\" executed for 4 spectra. Filename: " + tmp.path().toStdString() +
                                       "/CombinedPlot_"));
}

// The fixture's spectra as read from files in the test's folder.
void fromTestFolder(TFrameSpectra& v, const std::string& folder)
{
    // Keeps the file part and changes the folder: "/data/run/x1.spc" becomes x1.spc in the test's
    // folder. The source files themselves are not created, the steps just take folder and name
    // from the text.
    for (SpekPtr& s : v.Spektren)
        s->DateiName = folder + "/" + filePart(s->DateiName.str());
}

std::vector<std::string> filesIn(const QTemporaryDir& dir, const QString& pattern)
{
    std::vector<std::string> out;
    // Sorted by name, so the result can be compared with a written-out list. A bracket sorts
    // before a dot, which is why x1(1).csv stands before x1.csv in the expectations.
    for (const QString& f : QDir(dir.path()).entryList({pattern}, QDir::Files, QDir::Name))
        out.push_back(f.toStdString());
    return out;
}

TEST_F(SequenceSteps, SaveDataBatchNumbersNamesAndNeverReplacesAFile)
{
    const std::string folder = tmp.path().toStdString();
    // Save type 3 gives the own .tqd format, output 0 one file per spectrum and location 1 the
    // folder named in the panel. With the name box ticked the files are called run_ and the
    // position of the spectrum.
    prepare("Save Data (Batch)", {{"SaveType", std::int32_t(3)}, {"SaveOutput", std::int32_t(0)},
                                  {"SaveLocation", std::int32_t(1)}, {"CheckBoxSpekName", true},
                                  {"ESpekname", std::string("run")}, {"CheckBoxLegends", false},
                                  {"EFileLocation", folder}});
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(filesIn(tmp, "*.tqd"), (std::vector<std::string>{"run_1.tqd", "run_2.tqd", "run_3.tqd", "run_4.tqd"}));
    EXPECT_EQ(stepLine(), ": \"Save Data (Batch)\" executed for 4 spectra. Last file: " + folder + "/run_4.tqd");
    EXPECT_EQ(options().Speicherordner, folder);
    EXPECT_EQ(multiSaveSettings().SaveFilename, "run");
    SpekList back;
    LoadTqdFile(back, path("run_2.tqd"));
    // Each file holds one spectrum, and the second file holds the second one, so the numbers
    // follow the order of the view.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->Text1.str(), "sample2 rep");

    // Again: the next free names, the first ones stay.
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // run_4.tqd is taken, so the fourth spectrum goes to run_4(4).tqd. The number in brackets is
    // the position of the spectrum, not a count of the copies.
    EXPECT_EQ(stepLine(), ": \"Save Data (Batch)\" executed for 4 spectra. Last file: " + folder + "/run_4(4).tqd");
    // Four from each run; fewer would mean that the second run has replaced a file.
    EXPECT_EQ(filesIn(tmp, "*.tqd").size(), 8u);
}

TEST_F(SequenceSteps, SaveDataBatchNamesFromSourcesOrLegendsAndIntoOneFile)
{
    const std::string folder = tmp.path().toStdString();
    // Save type 2 gives .csv and location 0 the folder of each source. With neither the name nor
    // the legends ticked the files are named after the sources.
    prepare("Save Data (Batch)", {{"SaveType", std::int32_t(2)}, {"SaveOutput", std::int32_t(0)},
                                  {"SaveLocation", std::int32_t(0)}, {"CheckBoxSpekName", false},
                                  {"CheckBoxLegends", false}, {"EFileLocation", folder}});
    // The fixture's spectra claim to come from /data/run. They must point into the test's folder
    // first, because this setting writes beside the sources.
    fromTestFolder(view(), folder);
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the run looks for free names.
    std::ofstream(path("x1.csv")) << "taken";
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // Beside each source; x1.csv is there already, so the first spectrum takes x1(1).csv.
    EXPECT_EQ(filesIn(tmp, "*.csv"), (std::vector<std::string>{"x1(1).csv", "x1.csv", "x2.csv", "x3.csv", "x4.csv"}));

    // Legends as names: the semicolon goes, the colon is made valid.
    view().Spektren[0]->Text1 = "a;b:c";
    automation().setControlValue("CheckBoxLegends", true);
    automation().setControlValue("SaveType", std::int32_t(3));
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // "a;b:c" becomes "ab_c": the semicolon is removed and the colon turned into an underscore.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("ab_c.tqd"))));

    // One file of them all; an empty name becomes the default, shown in the panel.
    automation().setControlValue("SaveOutput", std::int32_t(1));
    automation().setControlValue("ESpekname", std::string());
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    SpekList back;
    LoadTqdFile(back, path("my_file_name.tqd"));
    EXPECT_EQ(back.size(), 4u);
    // The default name is written back into the control, so the panel shows the name that was used
    // for the file.
    EXPECT_EQ(std::get<std::string>(automation().controlValue("ESpekname")), "my_file_name");
    EXPECT_EQ(stepLine(), ": \"Save Data (Batch)\" executed for 4 spectra. Last file: " + folder + "/my_file_name.tqd");
}

TEST_F(SequenceSteps, IndividualPlotsOnePerSpectrumUnderItsLegend)
{
    const std::string folder = tmp.path().toStdString();
    // Plot type 4 gives .png here as in the combined plot. Entry 1 of the name group takes the
    // legend as file name; the second half of the test switches to 0, the source's file name.
    prepare("Save Individual Plots", {{"aocobPlotType_SinglePlots", std::int32_t(4)},
                                      {"aorgAut_DataOut_SinglePlot", std::int32_t(1)},
                                      {"aocbAut_OriginalFolder", false},
                                      {"aebAut_DataOut_SinglePlotsFolder", folder + "/"}});
    // The third and the fourth spectrum now share a legend and therefore a file name, and the
    // fourth also gets another x axis. It is plotted last, so the chart is left with its axis.
    view().Spektren[3]->Text1 = view().Spektren[2]->Text1;
    view().Spektren[3]->xachse = xunit::Wavenumber;
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    // The second plot of a legend takes (k) with k its spectrum's position.
    EXPECT_EQ(filesIn(tmp, "*.png"),
              (std::vector<std::string>{"sample1 rep.png", "sample2 rep.png", "sample3 rep(4).png", "sample3 rep.png"}));
    EXPECT_EQ(QImage(QString::fromStdString(path("sample1 rep.png"))).width(), 2000);
    EXPECT_EQ(stepLine(), ": \"Save Individual Plots\" executed for 4 spectra");
    // The chart is used for one plot after the other and is empty at the end. What remains is the
    // axis of the last plot, in wavenumbers and running backwards, which shows that the axis
    // follows each spectrum.
    EXPECT_EQ(view().SpectraChart->seriesCount(), 0);
    EXPECT_EQ(view().SpectraChart->bottomAxis().title, "Wavenumbers [1/cm]");
    EXPECT_TRUE(view().SpectraChart->bottomAxis().inverted);
    EXPECT_TRUE(view().Spektren.empty()) << "without Live Processing the undrawn spectra go at the end";

    // By file name into the sources' folders.
    for (SpekPtr& sp : fixture())
        view().Spektren.push_back(std::move(sp));
    // The view was emptied by the first run, so it is filled again, and the new spectra need a
    // source folder that exists before plots go there.
    fromTestFolder(view(), folder);
    automation().setControlValue("aorgAut_DataOut_SinglePlot", std::int32_t(0));
    automation().setControlValue("aocbAut_OriginalFolder", true);
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("x2.png"))));
}

TEST_F(SequenceSteps, IndividualPlotsWithoutAFolderSaveNothing)
{
    prepare("Save Individual Plots", {{"aocbAut_OriginalFolder", false}, {"aebAut_DataOut_SinglePlotsFolder", std::string()}});
    ASSERT_TRUE(run("ActionAutomate_RunSq")); // the folder chooser is cancelled
    // Unlike a missing operand file, a missing folder just skips this step: its line gives the
    // reason and the closing line of the run still follows.
    EXPECT_EQ(stepLine(), ": \"Save Individual Plots\" not executed! No folder for the plots.");
    EXPECT_EQ(protocol().back(), ": Processing finished");
}

TEST_F(SequenceSteps, PeaksFWHMPutsEveryPeakTableOnTheClipboardAndIntoAFile)
{
    const std::string folder = tmp.path().toStdString();
    prepare("Peaks/ FWHM", {{"aocb_InvertedPeaks", false}, {"ase_LowerPeakThreshold", 20.0},
                            {"ade_Filepath_PF", folder}});
    // The number settings belong to the whole program. The separator is set to a semicolon so the
    // text of the file is known beforehand, and the old settings return as soon as the run is
    // over.
    const NumberSettings saved = numberSettings();
    numberSettings().ListSeparator = ';';
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    numberSettings() = saved;
    const std::vector<std::string> files = filesIn(tmp, "PeaksFWHM_*.csv");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(stepLine(), ": \"Peaks/ FWHM\" executed for 4 spectra. Results copied to clipboard and saved to: " + folder +
                              "/" + files[0]);
    const QString table = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(table.startsWith("Spectrum:\tsample1 rep\r\n")) << table.toStdString();
    // One heading per spectrum, so none of the four is left out even though the tables stand in
    // one text.
    EXPECT_EQ(table.count("Spectrum:\t"), 4);
    // Two tabs in a row would be an empty cell.
    EXPECT_FALSE(table.contains("\t\t"));
    // The file: the same lines with the list separator for the tabs.
    const std::vector<std::uint8_t> raw = readWholeFile(path(files[0]));
    const std::string bytes(raw.begin(), raw.end());
    EXPECT_TRUE(bytes.starts_with("Spectrum:;sample1 rep\r\n")) << bytes;
    EXPECT_EQ(bytes.find('\t'), std::string::npos);
    // The step just measures, so the spectra must come out exactly as they were loaded.
    expectSameSpectra(fixture());
    EXPECT_EQ(options().Process_Peakfind_threshold, 20);
}

TEST_F(SequenceSteps, AnalyzeMixtureWritesTheDialogsRowsForTheTickedComponents)
{
    const std::string folder = tmp.path().toStdString();
    prepare("Analyze mixture", {{"aorg_RegressionMethod", std::int32_t(0)}, {"aorgPercentageType", std::int32_t(1)},
                                {"ade_Filepath_AM", folder}});
    // Components on the fixture's grid: the tilt, the peak and a flat line.
    SpekList components;
    // The fixture is a sum of these three: spectrum k is k + 1 times the tilt, k + 1 times the
    // peak and 0.2 times the flat line, with the spike on top.
    std::vector<double> tilt(64), peak(64), flat(64, 1.0);
    for (int i = 0; i < 64; ++i) {
        tilt[std::size_t(i)] = 0.01 * i;
        peak[std::size_t(i)] = std::exp(-std::pow((i - 30) / 3.0, 2));
    }
    for (auto& [legend, y] : {std::pair{"tilt", tilt}, std::pair{"peak", peak}, std::pair{"flat", flat}}) {
        components.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, y));
        components.back()->Text1 = legend;
    }
    SaveTqdListFile(components, path("pure.tqd"));
    automation().LoadPureComponents(path("pure.tqd"));
    // The list is filled by loading the components, so the tick can be taken away only afterwards.
    // Item 2 is the flat line.
    automation().findChild<QListWidget*>("clbKnownSpectra")->item(2)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(run("ActionAutomate_RunSq"));

    const std::vector<std::string> files = filesIn(tmp, "AnalyzeMixture*.csv");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(stepLine(), ": \"Mixture analysis\" executed for 4 spectra. Results copied to clipboard and saved to: " +
                              folder + "/" + files[0]);
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
    // One header line and one line for each of the four spectra.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "sample\ttilt\tpeak\tflat");
    const SpekList data = fixture();
    for (int k = 0; k < 4; ++k) {
        std::string want = data[std::size_t(k)]->Text1.str() + "\t";
        for (const std::string& cell :
             MixAnalysisRow(PureComponentSpectra(), {true, true, false}, *data[std::size_t(k)], view().Achsen, 0, 1, nullptr))
            want += cell + "\t";
        EXPECT_EQ(lines[k + 1].toStdString(), want);
    }
    // The unticked component keeps its column, so the rows still line up with the header, and
    // shows dashes there.
    EXPECT_TRUE(lines[1].endsWith("\t --\t"));
    EXPECT_EQ(mixAnalysis().regressionmethod, 0);
    EXPECT_EQ(mixAnalysis().PercentageType, 1);
}

// Where the gas analyser is offered, the step corrects the composition by the current
// acquisition view's span factors as the dialog does; each result file asked to be opened is
// opened as soon as it is written.
TEST_F(SequenceSteps, AnalyzeMixtureAppliesTheGasCorrectionsAndOpensEachResultFile)
{
    coreSettings().PendrixAvailable = true;
    const std::string folder = tmp.path().toStdString();
    create();
    ASSERT_TRUE(run("ActionCreateAcquisitionPage"));
    // A reference to the data of the acquisition view itself, so the factors set here are the ones
    // the step finds during the run.
    TPendrix& pendrix = win->CurrentAcquisitionFrame->Measurement->PendrixData;
    pendrix.CalibrationValid = true;
    pendrix.FactorN2 = 2;
    pendrix.FactorO2 = 0.5;
    // The window exists already and carries the factors, so the second half of the preparation is
    // called directly.
    prepareCreated("Analyze mixture", {{"aorgPercentageType", std::int32_t(1)}, {"ade_Filepath_AM", folder},
                                       {"aocb_AM_CsvOpen", true}});
    // Put behind the mixture step so the test can tell when a file is opened: as soon as it is
    // written, or not until the run is over.
    addStep("Peaks/ FWHM");
    automation().setControlValue("ade_Filepath_PF", folder);
    automation().setControlValue("aocb_PF_CsvOpen", true);
    SpekList components;
    std::vector<double> tilt(64), peak(64);
    for (int i = 0; i < 64; ++i) {
        tilt[std::size_t(i)] = 0.01 * i;
        peak[std::size_t(i)] = std::exp(-std::pow((i - 30) / 3.0, 2));
    }
    // The legends carry N2 and O2, the gases of the two factors set above.
    for (auto& [legend, y] : {std::pair{"N2 tilt", tilt}, std::pair{"O2 peak", peak}}) {
        components.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, y));
        components.back()->Text1 = legend;
    }
    SaveTqdListFile(components, path("pure.tqd"));
    automation().LoadPureComponents(path("pure.tqd"));

    // Each file as it is opened, with the files the folder held at that moment.
    UrlRecorder opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    // Declared after the recorder and therefore destroyed before it. The handler is taken away
    // while the object it points to still exists, also when an ASSERT leaves the test early.
    struct Unset {
        ~Unset() { QDesktopServices::unsetUrlHandler("file"); }
    } unset;
    ASSERT_TRUE(run("ActionAutomate_RunSq"));

    // The mixture file holds the corrected rows (the clipboard ends with the peak table).
    const std::vector<std::string> mixture = filesIn(tmp, "AnalyzeMixture*.csv");
    const std::vector<std::string> peaks = filesIn(tmp, "PeaksFWHM_*.csv");
    ASSERT_EQ(mixture.size(), 1u);
    ASSERT_EQ(peaks.size(), 1u);
    const std::vector<std::uint8_t> raw = readWholeFile(path(mixture[0]));
    const std::string bytes(raw.begin(), raw.end());
    ASSERT_TRUE(bytes.starts_with("sample")) << bytes;
    // "sample" fills the indexes 0 to 5 and the separator follows. Reading it from the file makes
    // the test independent of the separator set on the machine.
    const char separator = bytes[6];
    const SpekList data = fixture();
    for (int k = 0; k < 4; ++k) {
        // Both texts start with the legend; plain can copy corrected because declarators are
        // initialised from left to right.
        std::string corrected = data[std::size_t(k)]->Text1.str() + "\t", plain = corrected;
        for (const std::string& cell :
             MixAnalysisRow(PureComponentSpectra(), {true, true}, *data[std::size_t(k)], view().Achsen, 0, 1, &pendrix))
            corrected += cell + "\t";
        for (const std::string& cell :
             MixAnalysisRow(PureComponentSpectra(), {true, true}, *data[std::size_t(k)], view().Achsen, 0, 1, nullptr))
            plain += cell + "\t";
        // Makes sure that the factors change the row at all. Otherwise the search below would also
        // succeed on uncorrected values.
        ASSERT_NE(corrected, plain);
        std::replace(corrected.begin(), corrected.end(), '\t', separator);
        // The line breaks on both sides make this a match of a whole row and not of a part of one.
        EXPECT_NE(bytes.find("\r\n" + corrected + "\r\n"), std::string::npos) << corrected << "\n" << bytes;
    }
    ASSERT_EQ(opened.files.size(), 2u);
    EXPECT_EQ(opened.files[0], QString::fromStdString(folder + "/" + mixture[0]));
    // The recorder looked into the folder while the mixture file was being opened. Had the opening
    // waited for the end of the run, the peak table would have been there.
    EXPECT_FALSE(opened.peakFileThen[0]) << "the mixture file opens before the next step runs";
    EXPECT_EQ(opened.files[1], QString::fromStdString(folder + "/" + peaks[0]));
    coreSettings().PendrixAvailable = false;
}

TEST_F(SequenceSteps, ExtractDataMeasuresEveryRangeAndNamesItOnce)
{
    const std::string folder = tmp.path().toStdString();
    // The range "peak" is entered backwards, from 440 to 420, to show that the limits are put in
    // order: the second header line has 420 - 440.
    prepare("Extract Data", {{"aocb_legendtext_ED", true}, {"aocb_xstart_ED", true}, {"aocb_peakposition_ED", true},
                             {"aocb_integral_ED", true}, {"aorg_IntegrationType_ED", std::int32_t(1)},
                             {"aocb_SpectralRange_ED", true},
                             {"asgRangeGrid", RangeColumns{{"peak", 440, 420}, {"tail", 440, 463}}},
                             {"aocb_valueat_ED", true}, {"asgValuesGrid", ValueRows{430}}, {"ade_Filepath_ED", folder}});
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    const std::vector<std::string> files = filesIn(tmp, "ExtractData_*.csv");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(stepLine(), ": \"Extract Data\" executed for 4 spectra. Results copied to clipboard and saved to: " + folder +
                              "/" + files[0]);
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
    // Two lines for ranges and limits, one with the column captions and one for each of the four
    // spectra.
    ASSERT_EQ(lines.size(), 7);
    // The first measured column of a range carries its name and its ordered limits.
    EXPECT_EQ(lines[0], "\t\t\tpeak\t\ttail\t\tvalue at\t");
    EXPECT_EQ(lines[1], "\t\t\t420 - 440\t\t440 - 463\t\t430\t");
    // The number, the legend and the first x value come before the ranges, which is why the two
    // lines above begin with three tabs.
    EXPECT_EQ(lines[2], "#\tlegend text\tx axis first value\tpeak position\tarea under curve\tpeak position\t"
                        "area under curve\t");
    const SpekList data = fixture();
    const Spek_Type& s = *data[1];
    const Achsdata& a = view().Achsen;
    // Gives the text of one cell as the step should write it. A quantity that could not be
    // measured leaves the cell empty.
    const auto value = [&](const char* caption, double x1, double x2, int digits) {
        const std::optional<double> v = extractMeasuredValue(caption, s, a, x1, x2, true);
        return v ? formatG(*v, 5, digits) : std::string();
    };
    EXPECT_EQ(lines[4].toStdString(), "2\tsample2 rep\t400\t" + value("peak position", 420, 440, 2) + "\t" +
                                          value("area under curve", 420, 440, 1) + "\t" +
                                          value("peak position", 440, 463, 2) + "\t" +
                                          value("area under curve", 440, 463, 1) + "\t" +
                                          formatG(YWertAtX(s, a, 430), 5, 1) + "\t");
    // An empty text on both sides would also have matched above, so this makes sure that an area
    // was really measured.
    EXPECT_FALSE(value("area under curve", 420, 440, 1).empty());
}

TEST_F(SequenceSteps, ShowEEMOpensAnEEMViewOfTheRunViewOnce)
{
    prepare("Show 2D-EEM", {});
    addStep("Show 3D-EEM");
    // Gives the four spectra the excitation wavelengths 300, 310, 320 and 330, since the fixture
    // sets none and an EEM needs them as its second axis.
    for (std::size_t i = 0; i < view().Spektren.size(); ++i)
        view().Spektren[i]->Wellenlaenge = 300 + 10.0 * double(i);
    const int pages = win->AdvOfficePager1->pageCount();
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(win->AdvOfficePager1->pageCount(), pages + 1) << "the second display step finds the EEM page current";
    EXPECT_EQ(win->CurrentPageType, ViewKind::EEM);
    const std::vector<std::string> p = protocol();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1], ": \"Show 2D-EEM\" executed for 4 spectra. New EEM view created.");
    // Both lines speak of a new view, although the page count shows that the second step added
    // none.
    EXPECT_EQ(p[2], ": \"Show 3D-EEM\" executed for 4 spectra. New EEM view created.");
}

TEST_F(SequenceSteps, AFluorescenceSeriesGetsItsWavelengthsAndItsExcitationSpectra)
{
    prepare("Assign EX Wavelengths",
            {{"aeFirstSpecWavelength", std::int32_t(300)}, {"aeStepWidth", std::int32_t(10)}, {"aocb_ReplaceLegend", true}});
    addStep("Calc. Excitation Spectra");
    addStep("Show Final Spectra"); // the new spectra have no series until shown
    // Set after the last step was added; the values still reach the panel of the excitation step,
    // because controls are found by name.
    automation().setControlValue("aeFromX_ExcitationSpectra", std::int32_t(410));
    automation().setControlValue("aeToX_ExcitationSpectra", std::int32_t(430));
    automation().setControlValue("aeStepwidth_ExcitationSpectra", std::int32_t(10));
    // Rebuilds what the first step should leave behind, wavelengths from 300 in steps of 10 and
    // the wavelength as legend, because the second step calculates from that and not from the
    // fixture.
    SpekList series = fixture();
    for (std::size_t i = 0; i < series.size(); ++i) {
        series[i]->Wellenlaenge = 300 + 10.0 * double(i);
        series[i]->Text1 = std::to_string(300 + 10 * i);
    }
    // From 410 to 430 in steps of 10 there are three positions, 410, 420 and 430, and so three new
    // spectra, as checked below.
    const SpekList want = calculateExcitationSpectra(series, view().Achsen, 410, 430, 10);
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    expectSameSpectra(want);
    EXPECT_EQ(want.size(), 3u);
    EXPECT_EQ(options().Process_SetExWl_FirstWl, 300);
    EXPECT_EQ(ExcitationSpectraRange().Step, 10);
    const std::vector<std::string> p = protocol();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[1], ": \"Assign EX Wavelengths\" executed for 4 spectra");
    // The count is that of the spectra going into the step, four, and not of the three it makes.
    EXPECT_EQ(p[2], ": \"Calc. Excitation Spectra\" executed for 4 spectra");

    // A step of 0 would never end: refused, and the run ends with the message.
    automation().setControlValue("aeStepwidth_ExcitationSpectra", std::int32_t(0));
    prompts->shown.clear();
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NumbersWrongText});
    EXPECT_FALSE(automation().Running);
}

TEST_F(SequenceSteps, AShorterBlankIsSubtractedAsFarAsItReachesAndTheRestIsReported)
{
    // The blank falls short in two ways: it has two spectra for the four in the view, and each has
    // 10 points, 400 to 409 nm, where the spectra have 64.
    SpekList blank;
    for (int i = 0; i < 2; ++i)
        blank.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, std::vector<double>(10, 0.25)));
    SaveTqdListFile(blank, path("blank.tqd"));
    prepare("Subtract Blank", {{"File_CalcSubtractBlank_Fluorescence", path("blank.tqd")}, {"aocb_KeepLegend_SubtractBlank", false}});
    SpekList want = fixture();
    // Blanks and spectra are paired by position, so the first two change and the others keep their
    // values.
    for (std::size_t i = 0; i < 2; ++i)
        subtractBlank(*want[i], *blank[i]);
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    expectSameSpectra(want);
    const std::vector<std::string> p = protocol();
    ASSERT_EQ(p.size(), 4u);
    // The step writes two lines. The first reports the 4 - 2 = 2 spectra without a partner, while
    // the second still counts all four.
    EXPECT_EQ(p[1], ": \"Subtract Blank\": the blank file holds no spectrum for 2 spectra; they are left as they were.");
    EXPECT_EQ(p[2], ": \"Subtract Blank\" executed for 4 spectra");
}

// A named file that does not exist ends the whole run, as it does for the arithmetic steps.
TEST_F(SequenceSteps, ACorrectionStepWithoutItsFileEndsTheRun)
{
    prepare("Correct EM Sensitivity", {{"File_CalcCorrEM_Fluorescence", path("none.tqd")}});
    addStep("Simple Smoothing");
    ASSERT_TRUE(run("ActionAutomate_RunSq"));
    EXPECT_EQ(prompts->shown,
              std::vector<std::string>{"Execution interrupted. No file present for \"Correct EM Sensitivity\" step."});
    EXPECT_EQ(protocol().back(), ": Starting processing sequence");
    // The smoothing step would have changed the values, so unchanged spectra prove that it did not
    // run after the interruption.
    expectSameSpectra(fixture());
}

} // namespace

#include "SequenceStepsTest.moc"
