// The arithmetic and transform dialogs driven through the main window as the program creates
// it: each command opens its dialog by action and by key, and the values, legends, removals
// and display units after "Apply" are checked against hand-computed figures.

#include "OperationDialogFixture.h"

#include "acquisition/AcquisitionFrame.h"
#include "core/Arithmetic.h"
#include "core/Axes.h"
#include "core/Corrections.h"
#include "formats/TqdFile.h"
#include "platform/chart/ChartExport.h"
#include "processing/DialogControls.h"
#include "processing/OperationRecords.h"
#include "processing/ScaledSubtractionDialog.h"
#include "shell/ProcessCommands.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

using namespace ardeno;

namespace {

// Puts small hand-made spectra into the view, runs a command, acts on the dialog it opens and
// compares what the view then holds with figures worked out by hand. A handler is registered with
// onDialog before the command runs, and the flag it returns is checked afterwards, so a dialog
// that never appeared fails the test instead of passing unnoticed. Families of similar commands
// are driven by tables of cases. Results are appended behind the spectra already present, which is
// what last() relies on; sources go or stay according to the dialog's boxes. The scaled
// subtraction window does not block and has its own fixture.
class OperationDialogs : public test::OperationDialogFixture {
protected:
    // A record of constant intensity (y code 5) on 400 .. 408 nm.
    static SpekPtr level(const char* legend, double y, int yachse = yunit::Intensity)
    {
        // Nine equal values make the result independent of the point that is read, so the tests
        // can check whichever index they like.
        SpekPtr s = test::record(xunit::Nanometer, yachse, 400, 1, std::vector<double>(9, y));
        s->Text1 = legend;
        return s;
    }
    static void radio(QDialog& d, const char* group, int index)
    {
        // Sets the index only. Where a dialog must also react to the choice, the averaging and
        // merging tests call clicked themselves.
        d.findChild<TRadioGroup*>(group)->setItemIndex(index);
    }
    static void value(QDialog& d, const char* edit, double v) { d.findChild<QDoubleSpinBox*>(edit)->setValue(v); }
    // Sets the second operand or the reference; the inherited choose sets the first list,
    // aocbSpectra_List.
    static void chooseSecond(QDialog& d, int index)
    {
        d.findChild<QComboBox*>("aocbSpectra_List2")->setCurrentIndex(index);
    }
    // Refers to the spectrum at the back at the time of the call, so it is to be called after the
    // command, and the view must not be empty.
    const Spek_Type& last() { return *view().Spektren.back(); }
};

// ---- every command opens its dialog ---------------------------------------------------------

struct OpenCase {
    const char* id;
    // The dialog's object name, which several commands share; for those the caption is what tells
    // the commands apart.
    const char* dialog;
    const char* caption;
};

const OpenCase openCases[] = {
    {"ActionXOffset", "XYOffsetDia", "arithmetics with constant: x-axis"},
    {"ActionYOffset", "XYOffsetDia", "arithmetics with constants: y-axis"},
    {"ActionNormalizeValue", "NormalizeValueDia", "Normalize value"},
    {"ActionRemovePeak", "RemovePeakDia", "Remove a peak"},
    {"ActionSNV", "SNVDia", "calculate standard normal variates (SNV)"},
    {"ActionDetrending", "DetrendingDia", "detrending (NIR) data"},
    {"ActionMSC", "MSCDia", "multiplicative scatter correction (MSC)"},
    {"ActionAddSpectra", "CalculationsDia", "add spectra"},
    {"ActionSubtractSpectra", "CalculationsDia", "subtract spectra"},
    {"ActionMultiplySpectra", "CalculationsDia", "multiplicate spectra"},
    {"ActionDivideSpectra", "CalculationsDia", "divide spectra"},
    {"ActionTransmittance", "TransReflDia", "calculate transmittance"},
    {"ActionReflectance", "TransReflDia", "calculate reflectance"},
    {"ActionAbsorbance", "TransReflDia", "calculate absorbance"},
    {"ActionRamanShift", "RamanShiftDia", "create Raman spectrum"},
    {"ActionDerivative", "DerivativeDia", "calculate 1st - 4th order derivatives"},
    {"ActionKubelkaMunk", "KubelkaMunkDia", "Kubelka-Munk transformation"},
    {"ActionLog1R", "Log1RDia", "log(1/R) transformation"},
    {"ActionSpectrumResample", "ResampleDia", "interpolate, resample spectra, re-assign axis types"},
    {"ActionAverageSpectra", "AverageDia", "spectra averaging"},
    {"ActionMerge", "MergeDia", "merging of spectra"},
    {"ActionScaledsubtraction", "ScaledSubtrDia", "scaled spectra subtraction"},
};

// Walks the table twice per command, by action and by key, and cancels each dialog. The two
// spectra are there so that the commands working on a pair have something to offer.
TEST_F(OperationDialogs, EveryCommandOpensItsDialogByActionAndByKey)
{
    createShown();
    add(level("a", 1));
    add(level("b", 2));
    for (const OpenCase& c : openCases) {
        QAction* action = ActionDataModule1()->action(c.id);
        ASSERT_TRUE(action) << c.id << " offered";
        EXPECT_TRUE(action->isEnabled()) << c.id;
        const QKeySequence key = action->shortcut();
        for (bool byKey : {false, true}) {
            // A command without a shortcut is tested by its action alone.
            if (byKey && key.isEmpty())
                continue;
            std::string caption;
            auto found = onDialog(c.dialog, [&caption](QDialog& d) {
                caption = d.windowTitle().toStdString();
                // Cancelling keeps the view as it was for the next case, which the checks on
                // legends and undo steps after the loop depend on.
                d.reject();
            });
            if (byKey) {
                // The pointer is placed over the view before the key is sent, and the key goes to
                // the chart itself, so the shortcut is resolved from where a user would press it.
                hover(view());
                // Keys reach the window that is active; the offscreen platform does not give it
                // back by itself when a dialog closes.
                win->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
                QTest::keySequence(view().SpectraChart, key);
            } else {
                action->trigger();
            }
            // The scaled subtraction window does not wait: it is found once shown.
            ASSERT_TRUE(QTest::qWaitFor([&] { return *found; }, 60000)) << c.id << (byKey ? " by key" : " by action");
            EXPECT_EQ(caption, c.caption) << c.id;
        }
    }
    EXPECT_EQ(legends(), (std::vector<std::string>{"a", "b"})) << "every dialog cancelled";
    // A cancelled dialog must not leave an undo step either, even though nothing visible changed.
    EXPECT_EQ(view().UndoContainer->Steps(), 0);
}

// ---- constants ------------------------------------------------------------------------------

struct ConstCase {
    const char* name;
    const char* command;
    // Index in the calculation group: 0 adds, 1 subtracts, 2 multiplies and 3 divides, as the
    // legends in the table show.
    int op;
    double constant;
    bool keepLegend;
    std::string legend;
    double startX, dX, y0; // the result's grid and first stored value
};

// Joins the dialog helpers with the case parameter, so that the test body is written once and runs
// for each row of the table.
class ConstantOperation : public OperationDialogs, public ::testing::WithParamInterface<ConstCase> {};

// One spectrum of value 2 on 400, 401 and so on is treated, and the result is compared by grid and
// first stored value. An x operation must leave the values alone and a y operation the grid; the
// table gives all three numbers for each case to prove it.
TEST_P(ConstantOperation, ChangesTheAxisAndNamesTheOperation)
{
    const ConstCase& c = GetParam();
    createShown();
    add(level("a", 2, yunit::Absorbance));
    auto found = onDialog("XYOffsetDia", [&c](QDialog& d) {
        // Treats the chosen spectrum alone. The source stays here, so the view holds two spectra
        // afterwards.
        check(d, "aocb_AlleRechnen", false);
        check(d, "aocb_KeepLegend", c.keepLegend);
        radio(d, "aorg_CalculationType", c.op);
        value(d, "ae_Konstante", c.constant);
        press(d, "ApplyButton");
    });
    run(c.command);
    ASSERT_TRUE(*found);
    ASSERT_EQ(view().Spektren.size(), 2u);
    EXPECT_EQ(last().Text1.str(), c.legend);
    EXPECT_DOUBLE_EQ(last().StartX, c.startX);
    EXPECT_DOUBLE_EQ(last().dX, c.dX);
    EXPECT_DOUBLE_EQ(last().OrdinatenWerte[0], c.y0);
    EXPECT_EQ(view().UndoContainer->Steps(), 1);
    // The undo step is named after the axis, not after the kind of calculation, so all x cases
    // share one name and all y cases the other.
    EXPECT_EQ(view().UndoContainer->Items().back().name,
              std::string(c.command) == "ActionXOffset" ? "x Offset/Stretch" : "y Offset/Stretch");
}

// The ending a legend gets when the factor or divisor is zero. It is appended even if the legend
// is to be kept, and start, step and values then stay those of the source.
const std::string Stupid(arithtext::StupidOperation);

// Multiplying x by 2 scales start and step alike: 400 becomes 800 and the step 1 becomes 2, while
// adding 10 moves only the start, to 410. On the y axis 2 - 0.5 gives 1.5 and 2 x 3 gives 6. The
// zero cases keep 400, 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    XAndY, ConstantOperation,
    ::testing::Values(ConstCase{"x_add", "ActionXOffset", 0, 10, false, "a  x axis + 10", 410, 1, 2},
                      ConstCase{"x_times", "ActionXOffset", 2, 2, false, "a  x axis x 2", 800, 2, 2},
                      ConstCase{"x_times_zero", "ActionXOffset", 2, 0, false, "a  x axis x 0" + Stupid, 400, 1, 2},
                      ConstCase{"x_divide_zero_kept", "ActionXOffset", 3, 0, true, "a" + Stupid, 400, 1, 2},
                      ConstCase{"y_minus", "ActionYOffset", 1, 0.5, false, "a - 0.5", 400, 1, 1.5},
                      ConstCase{"y_times_kept", "ActionYOffset", 2, 3, true, "a", 400, 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- two spectra ----------------------------------------------------------------------------

struct CalcCase {
    const char* command;
    bool keepLegend;
    std::string legend;
    // The value expected at each point, as both operands are constant.
    double y; // a = 6, b = 2
};

class TwoSpectra : public OperationDialogs, public ::testing::WithParamInterface<CalcCase> {};

// Leaves both lists at their defaults, so a is the first operand and b the second. With treat all
// off and the sources kept, the result is the third spectrum.
TEST_P(TwoSpectra, CombinesTheChosenPairUnderTheRoutinesLegend)
{
    const CalcCase& c = GetParam();
    createShown();
    add(level("a", 6, yunit::Absorbance));
    add(level("b", 2, yunit::Absorbance));
    auto found = onDialog("CalculationsDia", [&c](QDialog& d) {
        // If both lists started at 0, the defaults would combine a with itself and give 12, 0, 36
        // and 1 instead of the table's values.
        EXPECT_EQ(d.findChild<QComboBox*>("aocbSpectra_List2")->currentIndex(), 1) << "the second operand starts at 1";
        check(d, "aocb_AlleRechnen", false);
        check(d, "aocb_KeepLegend", c.keepLegend);
        press(d, "ApplyButton");
    });
    run(c.command);
    ASSERT_TRUE(*found);
    ASSERT_EQ(view().Spektren.size(), 3u);
    EXPECT_EQ(last().Text1.str(), c.legend);
    EXPECT_DOUBLE_EQ(GetYWert(last(), 4, view().Achsen), c.y);
}

// Order matters for two of them: 6 - 2 = 4 and 6 / 2 = 3. Adding and subtracting name b first in
// the legend, the others a. The last two rows show that keeping the legend does not change the
// value.
INSTANTIATE_TEST_SUITE_P(
    CalcTypes, TwoSpectra,
    ::testing::Values(CalcCase{"ActionAddSpectra", false, "b added to: a", 8},
                      CalcCase{"ActionSubtractSpectra", false, "b subtracted from: a", 4},
                      CalcCase{"ActionMultiplySpectra", false, "a multiplied by: b", 12},
                      CalcCase{"ActionDivideSpectra", false, "a divided by: b", 3},
                      CalcCase{"ActionAddSpectra", true, "a", 8},
                      CalcCase{"ActionDivideSpectra", true, "a", 3}));

// With treat all, b is subtracted from each spectrum including b: 6 - 2 = 4 and 2 - 2 = 0.
// Removing the sources leaves the two results, in the order of their sources.
TEST_F(OperationDialogs, SubtractingAllIncludesTheSecondOperandItself)
{
    createShown();
    add(level("a", 6, yunit::Absorbance));
    add(level("b", 2, yunit::Absorbance));
    auto found = onDialog("CalculationsDia", [](QDialog& d) {
        check(d, "aocb_AlleRechnen", true);
        check(d, "aocb_OrgLoeschen", true);
        press(d, "ApplyButton");
    });
    run("ActionSubtractSpectra");
    ASSERT_TRUE(*found);
    ASSERT_EQ(legends(), (std::vector<std::string>{"b subtracted from: a", "b subtracted from: b"}));
    EXPECT_DOUBLE_EQ(view().Spektren[1]->OrdinatenWerte[3], 0.0);
    expectSeriesMatchSpectra();
}

// ---- normalise to a value -------------------------------------------------------------------

TEST_F(OperationDialogs, NormalizeValueWithDefaultsScalesTheValueAtTheDefaultPosition)
{
    createShown();
    // The grid is 540, 545, 550, 555, 560 nm, so the default position falls exactly on the third
    // point, whose value is 4.
    SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 540, 5, {1, 2, 4, 8, 16});
    s->Text1 = "a";
    add(std::move(s));
    // A spectrum that is zero at the position has no finite factor towards the target; it must
    // come through as zeros and not stop the treatment of the others.
    add(level("flat zero", 0, yunit::Absorbance));
    auto found = onDialog("NormalizeValueDia", [](QDialog& d) {
        EXPECT_EQ(d.findChild<QDoubleSpinBox*>("aeValuePos")->suffix(), " nm");
        press(d, "ApplyButton");
    });
    run("ActionNormalizeValue");
    ASSERT_TRUE(*found);
    // Treat all, keep legend and remove sources by default; y at 550 nm is 4.
    ASSERT_EQ(legends(), (std::vector<std::string>{"a", "flat zero"}));
    // The default target is 0.5, so the factor is 0.5 / 4 = 0.125; the last point then becomes 16
    // x 0.125 = 2.
    EXPECT_DOUBLE_EQ(YWertAtX(*view().Spektren[0], view().Achsen, 550), 0.5);
    EXPECT_DOUBLE_EQ(view().Spektren[0]->OrdinatenWerte[4], 2.0);
    EXPECT_DOUBLE_EQ(view().Spektren[1]->OrdinatenWerte[0], 0.0) << "a zero value gives factor 0";
}

// ---- transmittance, absorbance, reflectance -------------------------------------------------

struct TransCase {
    const char* command;
    // Stored with the result and independent of the display: the reflectance case has its own code
    // but is read back on a transmittance display.
    int code;           // the result's y code
    int displayY;       // the view's y display when read back
    double shown;       // the value the view shows then
    const char* prefix;
};

// One body for the three commands that share the TransReflDia dialog and differ in the result's
// code, prefix and shown value.
class TransRefl : public OperationDialogs, public ::testing::WithParamInterface<TransCase> {};

// The stored intensities are 500 and 1000, a quotient of 0.5. Setting the view to transmittance
// beforehand guards against a routine that divides displayed values instead of stored ones.
TEST_P(TransRefl, TheQuotientOfTheStoredIntensitiesWhateverTheDisplay)
{
    const TransCase& c = GetParam();
    createShown();
    add(level("sample", 500));
    add(level("lamp", 1000));
    view().Achsen.YTyp = yunit::Transmittance; // the view shows transmittance meanwhile
    auto found = onDialog("TransReflDia", [](QDialog& d) {
        check(d, "aocb_AlleRechnen", false);
        // Makes lamp the reference; the first list still stands on sample.
        chooseSecond(d, 1);
        press(d, "ApplyButton");
    });
    run(c.command);
    ASSERT_TRUE(*found);
    ASSERT_EQ(view().Spektren.size(), 3u);
    EXPECT_EQ(last().yachse, c.code);
    EXPECT_EQ(last().Text1.str(), std::string(c.prefix) + "sample / lamp");
    // Works on a copy of the axes, so that the value can be read in the unit of the case without
    // switching the view itself.
    Achsdata shown = view().Achsen;
    shown.YTyp = static_cast<std::uint8_t>(c.displayY);
    EXPECT_NEAR(GetYWert(last(), 3, shown), c.shown, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TransRefl,
    ::testing::Values(TransCase{"ActionTransmittance", yunit::Transmittance, yunit::Transmittance, 0.5, "Transmittance: "},
                      TransCase{"ActionAbsorbance", yunit::Absorbance, yunit::Absorbance, -std::log10(0.5), "Absorbance: "},
                      TransCase{"ActionReflectance", yunit::Reflectance, yunit::Transmittance, 0.5, "Reflectance: "}));

// First sample is chosen against itself, which must give a message and change nothing; then all
// spectra are treated against lamp. The second half needs the first to have left both spectra in
// place.
TEST_F(OperationDialogs, TransmittanceRefusesASampleThatIsItsOwnReferenceAndTreatsAllButTheReference)
{
    createShown();
    add(level("sample", 500));
    add(level("lamp", 1000));
    auto same = onDialog("TransReflDia", [](QDialog& d) {
        check(d, "aocb_AlleRechnen", false);
        // Index 0 is sample, the spectrum the first list stands on too.
        chooseSecond(d, 0);
        press(d, "ApplyButton");
    });
    run("ActionTransmittance");
    ASSERT_TRUE(*same);
    EXPECT_EQ(legends(), (std::vector<std::string>{"sample", "lamp"}));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"calculation not useful: reference & sample need not be the same spectrum"});

    auto all = onDialog("TransReflDia", [](QDialog& d) {
        check(d, "aocb_AlleRechnen", true);
        // Removing the sources takes lamp out as well, although it gave no result, so a single
        // spectrum is left.
        check(d, "aocb_OrgLoeschen", true);
        chooseSecond(d, 1);
        press(d, "ApplyButton");
    });
    run("ActionTransmittance");
    ASSERT_TRUE(*all);
    EXPECT_EQ(legends(), std::vector<std::string>{"Transmittance: sample / lamp"}) << "the reference goes too";
    expectSeriesMatchSpectra();
}

// ---- transforms -----------------------------------------------------------------------------

TEST_F(OperationDialogs, DerivativeWithDefaultsAddsTheFirstDerivativeAndKeepsTheSource)
{
    createShown();
    add(level("a", 1, yunit::Absorbance));
    auto found = onDialog("DerivativeDia", [](QDialog& d) {
        EXPECT_TRUE(d.findChild<QCheckBox*>("aocb_SmoothBefore")->isChecked());
        // Index 0 is the first order, which the legend of the result confirms below.
        EXPECT_EQ(d.findChild<TRadioGroup*>("aorg_DerivationOrder")->itemIndex(), 0);
        press(d, "ApplyButton");
    });
    run("ActionDerivative");
    ASSERT_TRUE(*found);
    EXPECT_EQ(legends(), (std::vector<std::string>{"a", "a - 1st derivative"}));
}

// The chosen spectrum is drawn wide on screen while the dialog is open: pictures of the plot
// taken meanwhile show the plain plot, and the highlight ends with the dialog.
TEST_F(OperationDialogs, TheChosenSpectrumsHighlightEndsWithTheDialogAndStaysOutOfPictures)
{
    createShown();
    add(level("a", 1, yunit::Absorbance));
    add(level("b", 2, yunit::Absorbance));
    platform::chart::Chart& chart = *view().SpectraChart;
    // Both pictures are taken before a dialog has touched the pens. The comparison is byte for
    // byte, so anything else that altered the plot before the dialog is done would fail it too.
    const QByteArray png = platform::chart::chartFileBytes(chart, "PNG");
    const QByteArray svg = platform::chart::chartFileBytes(chart, "SVG");
    // Cancel comes first because it must leave the two spectra as they were; Apply then adds the
    // derivative, and the loop over the series covers that new one as well.
    for (const char* button : {"CancelButton", "ApplyButton"}) {
        auto found = onDialog("DerivativeDia", [&](QDialog& d) {
            choose(d, 1);
            // The highlight is two wider than the view's line width; the export must not pick this
            // up.
            EXPECT_EQ(chart.series(1)->penWidth, view().GlobalLineWidth + 2) << "highlighted on screen";
            EXPECT_EQ(platform::chart::chartFileBytes(chart, "PNG"), png) << button;
            EXPECT_EQ(platform::chart::chartFileBytes(chart, "SVG"), svg) << button;
            press(d, button);
        });
        run("ActionDerivative");
        ASSERT_TRUE(*found);
        for (int k = 0; k < chart.seriesCount(); ++k) {
            const Spek_Type& s = *view().Spektren[static_cast<std::size_t>(view().spectrumOfSeries(k))];
            EXPECT_EQ(chart.series(k)->penWidth, view().normalPenWidth(s)) << button << ": series " << k;
            // The separate pen width for pictures has to be back at -1 as well; otherwise a later
            // export would still use the width set for the dialog.
            EXPECT_EQ(chart.series(k)->exportPenWidth, -1) << button << ": series " << k;
        }
    }
    EXPECT_EQ(legends(), (std::vector<std::string>{"a", "b", "b - 1st derivative"}));
}

struct ReplaceCase {
    const char* command;
    const char* dialog;
    // Appended to the legend of the source, so r1 and r2 yield one name each.
    std::string suffix;
    int yDisplayAfter; // -1: unchanged
};

// Covers the transforms that, with default settings, put a result in the place of each source.
class ReplacesEverySpectrum : public OperationDialogs, public ::testing::WithParamInterface<ReplaceCase> {};

// Applies the dialog untouched and expects two results and no sources. The view starts on
// transmittance so that a switch to absorbance can be told from a display that was left alone.
TEST_P(ReplacesEverySpectrum, WithDefaults)
{
    const ReplaceCase& c = GetParam();
    createShown();
    // Reflectance fractions with some shape, so that no routine refuses them.
    for (const char* name : {"r1", "r2"}) {
        SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0.1, 0.3, 0.2, 0.5, 0.4, 0.7, 0.3, 0.2});
        s->Text1 = name;
        add(std::move(s));
    }
    // Both spectra are built from the same values; changing one point of r2 keeps them from being
    // identical, which would leave the scatter corrections nothing to tell apart.
    view().Spektren[1]->OrdinatenWerte[2] = 0.6;
    view().Achsen.YTyp = yunit::Transmittance;
    auto found = onDialog(c.dialog, [](QDialog& d) { press(d, "ApplyButton"); });
    run(c.command);
    ASSERT_TRUE(*found);
    EXPECT_EQ(legends(), (std::vector<std::string>{"r1" + c.suffix, "r2" + c.suffix}));
    expectSeriesMatchSpectra();
    // Cases marked -1 skip this check; they make no statement about the display.
    if (c.yDisplayAfter >= 0) {
        EXPECT_EQ(view().Achsen.YTyp, c.yDisplayAfter);
    }
}

// The test names come from the dialogs, which works because no dialog occurs twice here and test
// names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Transforms, ReplacesEverySpectrum,
    ::testing::Values(ReplaceCase{"ActionDetrending", "DetrendingDia", " - 2nd order polynomial detrended", -1},
                      ReplaceCase{"ActionSNV", "SNVDia", " - SNV corrected", -1},
                      ReplaceCase{"ActionKubelkaMunk", "KubelkaMunkDia", " - Kubelka-Munk transformed", yunit::Absorbance},
                      ReplaceCase{"ActionLog1R", "Log1RDia", " - log(1/R) transformed", yunit::Absorbance}),
    [](const auto& info) { return std::string(info.param.dialog); });

// The switch to absorbance belongs to opening the dialog, not to applying it: after Cancel the
// display has changed although the spectrum has not.
TEST_F(OperationDialogs, KubelkaMunkAndLog1RShowAbsorbanceAlsoWhenCancelled)
{
    createShown();
    add(level("a", 0.5, yunit::Reflectance));
    for (const char* command : {"ActionKubelkaMunk", "ActionLog1R"}) {
        // Set anew for each command; otherwise the second pass would find absorbance left by the
        // first and prove nothing.
        view().Achsen.YTyp = yunit::Transmittance;
        auto found = onDialog(command == std::string("ActionLog1R") ? "Log1RDia" : "KubelkaMunkDia",
                              [](QDialog& d) { press(d, "CancelButton"); });
        run(command);
        ASSERT_TRUE(*found);
        EXPECT_EQ(view().Achsen.YTyp, yunit::Absorbance) << command;
        EXPECT_EQ(legends(), std::vector<std::string>{"a"});
    }
}

// Mixes a wavelength spectrum with an infrared one under treat all. The infrared one cannot be
// converted, so it must be reported, left in place and not counted among the sources to remove.
TEST_F(OperationDialogs, RamanTreatAllConvertsWavelengthSpectraAndRemovesOnlyThose)
{
    createShown();
    // 221 points from 780 nm reach 1000 nm. The peak sits at index 70, that is 850 nm, which for a
    // 785 nm laser is a shift of about 974 1/cm.
    std::vector<double> counts(221);
    for (int i = 0; i <= 220; ++i)
        counts[static_cast<std::size_t>(i)] = 100 + 50 * std::exp(-std::pow((i - 70) / 5.0, 2));
    SpekPtr raman = test::record(xunit::Nanometer, yunit::Counts, 780, 1, counts);
    raman->Text1 = "raman";
    add(std::move(raman));
    // On wavenumbers from 4000 downwards, which is not the wavelength axis the conversion asks
    // for.
    SpekPtr ir = test::record(xunit::Wavenumber, yunit::Absorbance, 4000, -2, std::vector<double>(50, 0.1));
    ir->Text1 = "ir";
    add(std::move(ir));
    auto found = onDialog("RamanShiftDia", [](QDialog& d) {
        EXPECT_DOUBLE_EQ(d.findChild<QDoubleSpinBox*>("ae_LaserWavelength")->value(), 785);
        EXPECT_EQ(d.findChild<QSpinBox*>("ae_RamanStart")->value(), 150);
        press(d, "ApplyButton");
    });
    run("ActionRamanShift");
    ASSERT_TRUE(*found);
    // Treat all, remove sources and keep legend by default: the infrared spectrum stays.
    EXPECT_EQ(legends(), (std::vector<std::string>{"ir", "raman"}));
    EXPECT_EQ(last().xachse, xunit::RamanShift);
    EXPECT_EQ(prompts->shown, std::vector<std::string>{
                                  "  only possible for\r\n  x axis:   wavelength\r\n  y axis:   absorbance, intensity, counts, a.u."});
    EXPECT_EQ(view().Achsen.XTyp, xunit::Wavenumber) << "Raman shift is shown on the wavenumber axis";
    expectSeriesMatchSpectra();
}

// The peak fills 403 to 405 nm with 5, 9, 5 on a floor of 1. The bridge has to rest on points
// outside it, such as 402 and 406; resting on 403 and 405 it would leave fives behind.
TEST_F(OperationDialogs, RemoveAPeakBridgesTheRangeAndNamesThePosition)
{
    createShown();
    SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 1, 1, 5, 9, 5, 1, 1, 1});
    s->Text1 = "a";
    add(std::move(s));
    auto found = onDialog("RemovePeakDia", [](QDialog& d) {
        value(d, "aePeakPos", 404);
        value(d, "aePeakWidth", 2);
        press(d, "ApplyButton");
    });
    run("ActionRemovePeak");
    ASSERT_TRUE(*found);
    // The position goes into the legend even at default settings, and the source is replaced.
    ASSERT_EQ(legends(), std::vector<std::string>{"a | peak removed at 404"});
    for (double y : last().OrdinatenWerte)
        EXPECT_DOUBLE_EQ(y, 1.0);
}

// Presses the load button three times in one dialog: a good file, a broken one and a cancelled
// choice. The state after each press is noted or checked inside the handler, since the next press
// overwrites it.
TEST_F(OperationDialogs, MscReferenceFromAFileAndAFileThatCannotBeRead)
{
    createShown();
    for (const char* name : {"a", "b"}) {
        SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0.1, 0.3, 0.2, 0.5, 0.4, 0.7, 0.3, 0.2});
        s->Text1 = name;
        add(std::move(s));
    }
    // Makes b differ from a, so that their mean is not simply a copy of either.
    view().Spektren[1]->OrdinatenWerte[3] = 0.6;
    // A readable reference file, then a broken one.
    SpekList ref;
    ref.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0.2, 0.5, 0.4, 0.9, 0.7, 1.2, 0.5, 0.4}));
    SaveTqdListFile(ref, path("ref.tqd"));
    {
        QFile broken(QString::fromStdString(path("broken.tqd")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a spectrum");
    }
    // The answers are used up in this order, one for each press; the third press finds none left.
    prompts->fileAnswers.push_back({{path("ref.tqd")}, 0});
    prompts->fileAnswers.push_back({{path("broken.tqd")}, 0});
    std::string afterGood, afterBroken;
    auto found = onDialog("MSCDia", [&](QDialog& d) {
        auto* message = d.findChild<QLabel*>("LoadMessage");
        EXPECT_EQ(message->text().toStdString(), "no reference loaded");
        press(d, "LoadButton");
        afterGood = message->text().toStdString();
        // Loading a file clears the box for the data average, so the two sources of a reference
        // exclude each other.
        EXPECT_FALSE(d.findChild<QCheckBox*>("aocb_reffromdata")->isChecked());
        press(d, "LoadButton");
        afterBroken = message->text().toStdString();
        // The failed load also drops the good reference from before, rather than keeping it behind
        // a message that says nothing is loaded.
        EXPECT_FALSE(mscReference().MSCReferenceLoaded);
        press(d, "LoadButton"); // the dialog cancelled: the data-set average again
        EXPECT_TRUE(d.findChild<QCheckBox*>("aocb_reffromdata")->isChecked());
        press(d, "ApplyButton");
    });
    run("ActionMSC");
    ASSERT_TRUE(*found);
    EXPECT_EQ(afterGood, "used as reference: \n" + path("ref.tqd"));
    EXPECT_EQ(afterBroken, "no reference loaded");
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_NE(prompts->shown.front().find("broken.tqd"), std::string::npos) << "the message names the file";
    ASSERT_EQ(prompts->fileDialogs.size(), 3u);
    EXPECT_FALSE(prompts->fileDialogs[0].filter.empty()) << "the open filter of File Open";
    // The mean of the view as reference, treat all and remove sources by default.
    EXPECT_EQ(legends(), (std::vector<std::string>{"a - MSC corrected", "b - MSC corrected"}));
    // Applying with the average of the data sets the shared reference too, so it counts as loaded
    // although no file was read last.
    EXPECT_TRUE(mscReference().MSCReferenceLoaded);
}

// ---- resampling -----------------------------------------------------------------------------

TEST_F(OperationDialogs, ResampleOffersTheSpectrumsOwnGridAndConvertsItToANewUnit)
{
    createShown();
    // Nine points from 200 to 1000 nm. The round limits turn into whole wavenumbers, which keeps
    // the expected values easy to check.
    SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 200, 100, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    s->Text1 = "a";
    add(std::move(s));
    // Filled inside the handler, as the dialog's edits cannot be relied on once the command has
    // returned.
    double ownStart = 0, ownEnd = 0, ownStep = 0, start = 0, end = 0, step = 0;
    std::string currentX;
    auto found = onDialog("ResampleDia", [&](QDialog& d) {
        auto* x = d.findChild<QComboBox*>("acbNewXAxis");
        EXPECT_EQ(x->currentText().toStdString(), "Wavelength (nm)");
        currentX = d.findChild<QLabel*>("lxaxis")->text().toStdString();
        ownStart = d.findChild<QDoubleSpinBox*>("aeNewStart")->value();
        ownEnd = d.findChild<QDoubleSpinBox*>("aeNewEnd")->value();
        ownStep = d.findChild<QDoubleSpinBox*>("aeNewStepwidth")->value();
        // Changing the unit recomputes the grid: 10000000 / 200 = 50000 and 10000000 / 1000 =
        // 10000, and the step over 9 points is (10000 - 50000) / 8 = -5000.
        x->setCurrentIndex(3); // wavenumbers
        start = d.findChild<QDoubleSpinBox*>("aeNewStart")->value();
        end = d.findChild<QDoubleSpinBox*>("aeNewEnd")->value();
        step = d.findChild<QDoubleSpinBox*>("aeNewStepwidth")->value();
        press(d, "ApplyButton");
    });
    run("ActionSpectrumResample");
    ASSERT_TRUE(*found);
    EXPECT_EQ(currentX, "Wavelength (nm)");
    EXPECT_EQ(std::vector<double>({ownStart, ownEnd, ownStep}), std::vector<double>({200, 1000, 100}));
    EXPECT_DOUBLE_EQ(start, 50000);
    EXPECT_DOUBLE_EQ(end, 10000);
    EXPECT_DOUBLE_EQ(step, -5000);
    // Treat all and remove sources by default: only the resampled spectrum, in wavenumbers.
    ASSERT_EQ(legends(), std::vector<std::string>{"a"});
    EXPECT_EQ(last().xachse, xunit::Wavenumber);
    EXPECT_EQ(view().Achsen.XTyp, xunit::Wavenumber);
    // The number of points survives the change of unit; the new grid is evenly spaced in
    // wavenumbers, so only the two ends fall on the first and last wavelength for certain.
    EXPECT_EQ(last().AnzahlWerte, 9);
    EXPECT_NEAR(last().OrdinatenWerte[0], 1.0, 1e-9) << "50000 1/cm is 200 nm";
    EXPECT_NEAR(last().OrdinatenWerte[8], 9.0, 1e-9) << "10000 1/cm is 1000 nm";
    EXPECT_EQ(view().UndoContainer->Items().back().name, "resample");
}

// The first pass applies the dialog as it opens and must keep code 14, even though the list shows
// a differently named entry. The second picks a type and must store that one.
TEST_F(OperationDialogs, ResampleKeepsCountsPerMilliwattUnlessAnotherTypeIsPicked)
{
    createShown();
    for (const char* name : {"a", "b"}) {
        SpekPtr s = test::record(xunit::Nanometer, 14, 400, 1, {1, 2, 3, 4});
        s->Text1 = name;
        add(std::move(s));
    }
    auto keep = onDialog("ResampleDia", [](QDialog& d) {
        EXPECT_EQ(d.findChild<QComboBox*>("acbNewYAxis")->currentText().toStdString(), "Counts/sec  ");
        press(d, "ApplyButton");
    });
    run("ActionSpectrumResample");
    ASSERT_TRUE(*keep);
    ASSERT_EQ(view().Spektren.size(), 2u);
    EXPECT_EQ(view().Spektren[0]->yachse, 14);
    auto pick = onDialog("ResampleDia", [](QDialog& d) {
        auto* y = d.findChild<QComboBox*>("acbNewYAxis");
        // Setting the index by code does not send activated, which Qt reserves for a choice by the
        // user. The test sends it itself, because this is how the dialog can tell a picked type
        // from the preset one.
        y->setCurrentIndex(9); // counts
        emit y->activated(9);
        press(d, "ApplyButton");
    });
    run("ActionSpectrumResample");
    ASSERT_TRUE(*pick);
    EXPECT_EQ(view().Spektren[0]->yachse, yunit::Counts);
}

// With one point there are no intervals to divide the new range by, so the step must stay at the 2
// the spectrum came with.
TEST_F(OperationDialogs, ResampleOfASinglePointKeepsTheStepShown)
{
    createShown();
    SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 500, 2, {1});
    s->Text1 = "one";
    add(std::move(s));
    double step = 0;
    auto found = onDialog("ResampleDia", [&step](QDialog& d) {
        d.findChild<QComboBox*>("acbNewXAxis")->setCurrentIndex(3);
        step = d.findChild<QDoubleSpinBox*>("aeNewStepwidth")->value();
        press(d, "CancelButton");
    });
    run("ActionSpectrumResample");
    ASSERT_TRUE(*found);
    EXPECT_DOUBLE_EQ(step, 2) << "no division by n - 1 = 0";
}

// ---- averaging and merging ------------------------------------------------------------------

TEST_F(OperationDialogs, AveragingByPatternGivesOneAverageAPerGroupAndEachApplyIsOneUndoStep)
{
    createShown();
    // Two groups by the first two characters: A_ with mean (1 + 3) / 2 = 2 and B_ with (10 + 20) /
    // 2 = 15.
    const std::vector<std::pair<const char*, double>> spectra{{"A_01", 1}, {"A_02", 3}, {"B_01", 10}, {"B_02", 20}};
    for (const auto& [name, y] : spectra)
        add(level(name, y, yunit::Absorbance));
    auto found = onDialog("AverageDia", [this](QDialog& d) {
        // Index 2 groups by pattern. The explicit call of clicked lets the dialog react before the
        // pattern edits are filled.
        radio(d, "aorg_AverageSelectionType", 2);
        d.findChild<TRadioGroup*>("aorg_AverageSelectionType")->clicked(2);
        d.findChild<QComboBox*>("acb_PatternPosition")->setCurrentIndex(0);
        d.findChild<QSpinBox*>("ase_PatternCharacters")->setValue(2);
        d.findChild<QLineEdit*>("ae_AveragedSpectrumName")->setText(" mean");
        press(d, "ApplyButton");
        // Checked while the dialog is still open: the four sources are gone and the list shows the
        // two averages.
        EXPECT_EQ(d.findChild<QListWidget*>("lb_AverageSelection")->count(), 2) << "the list follows the view";
        EXPECT_EQ(view().UndoContainer->Steps(), 1);
        press(d, "CloseButton");
    });
    run("ActionAverageSpectra");
    ASSERT_TRUE(*found);
    ASSERT_EQ(legends(), (std::vector<std::string>{"A_ mean - averaged", "B_ mean - averaged"}));
    EXPECT_DOUBLE_EQ(view().Spektren[0]->OrdinatenWerte[0], 2);
    EXPECT_DOUBLE_EQ(view().Spektren[1]->OrdinatenWerte[0], 15);
    expectSeriesMatchSpectra();
    // A single step brings back all four sources and takes away both averages, although two groups
    // were made.
    undo();
    EXPECT_EQ(legends(), (std::vector<std::string>{"A_01", "A_02", "B_01", "B_02"}));
}

// Averages a = 2 and c = 4 to 3 and leaves b alone, as only the selected spectra are removed. A
// first attempt with one selected must do nothing.
TEST_F(OperationDialogs, ManualAveragingNeedsTwoSelectedAndTakesTheNameEdit)
{
    createShown();
    for (const char* name : {"a", "b", "c"})
        add(level(name, name[0] == 'a' ? 2 : 4, yunit::Absorbance));
    auto found = onDialog("AverageDia", [](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("lb_AverageSelection");
        // Entries carry a number counted from one, so row 1 reads 2.
        EXPECT_EQ(list->item(1)->text().toStdString(), "2 - b");
        EXPECT_EQ(d.findChild<QLineEdit*>("ae_AveragedSpectrumName")->text().toStdString(), "a - averaged");
        list->item(0)->setSelected(true);
        press(d, "ApplyButton"); // one selected: nothing
        // Selects the first row again, so the pair is complete whether or not the refused attempt
        // cleared the selection.
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        press(d, "ApplyButton");
        press(d, "CloseButton");
    });
    run("ActionAverageSpectra");
    ASSERT_TRUE(*found);
    EXPECT_EQ(legends(), (std::vector<std::string>{"b", "a - averaged"}));
    EXPECT_DOUBLE_EQ(last().OrdinatenWerte[0], 3);
}

// On a connected page the Raman command sets up the live processing instead of converting what is
// in the view: the settings are stored and the spectrum is renewed, with the number of spectra
// unchanged.
TEST_F(OperationDialogs, RamanOnAConnectedAcquisitionPageRenewsTheLiveSpectrumOnly)
{
    createShown();
    ActionDataModule1()->action("ActionCreateAcquisitionPage")->trigger();
    TFrameAcquisition* frame = test::connectAseq(*win);
    ASSERT_NE(frame, nullptr);
    ActionDataModule1()->action("ActionAcqAcquire")->trigger();
    TFrameSpectra& live = *frame->acqu_frame;
    ASSERT_EQ(live.Spektren.size(), 1u);
    auto found = onDialog("RamanShiftDia", [](QDialog& d) {
        // Differs from the 785 the dialog offers by default, so the value found in the options
        // must come from this dialog.
        d.findChild<QDoubleSpinBox*>("ae_LaserWavelength")->setValue(532);
        d.accept();
    });
    run("ActionRamanShift");
    ASSERT_TRUE(*found);
    EXPECT_EQ(options().Process_Raman_LaserWavelength, 532) << "the live processing takes the new settings";
    ASSERT_EQ(live.Spektren.size(), 1u) << "no spectrum converted or removed";
    // Finding the text at position 0 tests for a prefix; whatever follows it in the legend is left
    // open.
    EXPECT_EQ(live.Spektren[0]->Text1.str().rfind("Live Spectrum", 0), 0u) << "the live spectrum, acquired anew";
    EXPECT_EQ(live.UndoContainer->LastUndoStepName(), "Raman shift transf.");
    // The spectrometer is connected at this point, so the same action releases it before the
    // window is taken down.
    ActionDataModule1()->action("ActionAcqConnect")->trigger();
}

TEST_F(OperationDialogs, AveragingListClicksDrawTheChosenSpectrumWide)
{
    createShown();
    for (const char* name : {"a", "b", "c"})
        add(level(name, 2, yunit::Absorbance));
    auto found = onDialog("AverageDia", [this](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("lb_AverageSelection");
        // Item views receive mouse events on their viewport, and the item's rectangle is given in
        // its coordinates; the clicks are therefore sent there. One point serves all three clicks.
        const QPoint at = list->visualItemRect(list->item(1)).center();
        // Reads the pen anew on each call, so the same expression shows the width before and after
        // the second click.
        const auto width = [this] { return view().SpectraChart->series(1)->penWidth; };
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(list->item(1)->isSelected());
        EXPECT_EQ(view().Frame_SpekNummer, 1);
        EXPECT_EQ(width(), view().GlobalLineWidth + 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(list->item(1)->isSelected());
        EXPECT_EQ(width(), view().normalPenWidth(*view().Spektren[1]));
        // The right button names the result after the item.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
        EXPECT_EQ(d.findChild<QLineEdit*>("ae_AveragedSpectrumName")->text().toStdString(), "b - averaged");
        press(d, "CloseButton");
    });
    run("ActionAverageSpectra");
    ASSERT_TRUE(*found);
}

// Two files with two parts each, 400 to 409 and 410 to 419 nm. The parts must be joined within
// their file and not across files, which gives two results ending near 419.
TEST_F(OperationDialogs, MergingJoinsTheSubfilesOfEachFile)
{
    createShown();
    for (const char* file : {"f1", "f2"})
        for (int part = 0; part < 2; ++part) {
            SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400 + 10 * part, 1, std::vector<double>(10, 1));
            s->Text1 = std::string(file) + " - subfile " + std::to_string(part + 1);
            // The legends number the parts and DateiName holds the file they share.
            s->DateiName = file;
            add(std::move(s));
        }
    auto found = onDialog("MergeDia", [](QDialog& d) {
        radio(d, "aorg_MergeSelectionType", 3);
        d.findChild<TRadioGroup*>("aorg_MergeSelectionType")->clicked(3);
        // In this mode the grouping follows from the files, so picking rows by hand is switched
        // off.
        EXPECT_FALSE(d.findChild<QListWidget*>("lb_MergeSelection")->isEnabled());
        press(d, "ApplyButton");
        press(d, "CloseButton");
    });
    run("ActionMerge");
    ASSERT_TRUE(*found);
    ASSERT_EQ(legends(), (std::vector<std::string>{"f1 - merged", "f2 - merged"}));
    EXPECT_DOUBLE_EQ(GetXWert(last(), 0, view().Achsen), 400);
    EXPECT_NEAR(GetXWert(last(), last().AnzahlWerte - 1, view().Achsen), 419, 1) << "both parts joined";
}

// ---- scaled subtraction ---------------------------------------------------------------------

class ScaledSubtraction : public OperationDialogs {
protected:
    // Runs the command and looks for the window among the visible top-level widgets. A dialog
    // closed earlier that still waits for its deletion is hidden and thus passed over; without a
    // match the result is null, so callers check it first.
    TScaledSubtrDia* open()
    {
        run("ActionScaledsubtraction");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TScaledSubtrDia*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
};

// The slider is logarithmic, factor = 10 to the power of position / 250, which gives 0.1, 1 and 10
// at -250, 0 and 250. A typed factor must move the slider without being rounded to one of its
// positions.
TEST_F(ScaledSubtraction, SliderSpansATenthToTenAndFollowsATypedFactor)
{
    createShown();
    add(level("a", 6, yunit::Absorbance));
    add(level("b", 2, yunit::Absorbance));
    TScaledSubtrDia* d = open();
    ASSERT_TRUE(d);
    EXPECT_FALSE(coreSettings().ShortcutsEnabled) << "typing a factor runs no command";
    for (const auto& [position, factor] : std::vector<std::pair<int, double>>{{-250, 0.1}, {0, 1}, {250, 10}}) {
        d->atbFactorTracker->setValue(position);
        EXPECT_DOUBLE_EQ(d->ae_calcfactor->value(), factor) << position;
    }
    d->ae_calcfactor->setValue(2.5);
    // Grabbing the slider puts it where the typed factor belongs: 250 x log10(2.5) is about 99.5,
    // and the position becomes 99.
    emit d->atbFactorTracker->sliderPressed();
    EXPECT_EQ(d->atbFactorTracker->value(), 99);
    // Position 99 alone would stand for about 2.49; the exact 2.5 must survive the slider's move.
    EXPECT_DOUBLE_EQ(operationRecords().ScaledSubtr.ScaleFactor, 2.5);
    // The previews follow: a - 2.5 b.
    ASSERT_TRUE(d->SubResult());
    // 6 - 2.5 x 2 = 1.
    EXPECT_DOUBLE_EQ(d->SubResult()->OrdinatenWerte[0], 1);
    d->close();
    EXPECT_TRUE(coreSettings().ShortcutsEnabled);
}

// The previews live in the view's own list beside the user's spectra. They must be recognised as
// the window's own and not by their legends, since the two spectra added here are named like them.
TEST_F(ScaledSubtraction, ClosingRemovesOnlyItsOwnPreviews)
{
    createShown();
    add(level("a", 6, yunit::Absorbance));
    add(level("b", 2, yunit::Absorbance));
    // The window is deleted some time after it closes. The guarded pointer becomes null then,
    // which is what the wait below looks for; a plain pointer would dangle.
    QPointer<TScaledSubtrDia> d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(view().Spektren.size(), 4u) << "scaled subtrahend and difference drawn";
    // The user opens or names spectra meanwhile as the previews are named.
    add(level("scaled spectrum (mine)", 1, yunit::Absorbance));
    add(level("subtraction result", 1, yunit::Absorbance));
    d->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }, 60000));
    EXPECT_EQ(legends(), (std::vector<std::string>{"a", "b", "scaled spectrum (mine)", "subtraction result"}));
    expectSeriesMatchSpectra();
    // Drawing and removing previews is not an operation of the user and leaves no undo step.
    EXPECT_EQ(view().UndoContainer->Steps(), 0);
}

// Applies twice in the same window. First a and c give 6 - 2 x 2 = 2 and 5 - 2 x 2 = 1 beside
// their sources; then, with sources removed, the five spectra give four results, as b is skipped.
TEST_F(ScaledSubtraction, TreatAllSkipsTheSubtrahendAndClosesWithRemoveSources)
{
    createShown();
    add(level("a", 6, yunit::Absorbance));
    add(level("b", 2, yunit::Absorbance));
    add(level("c", 5, yunit::Absorbance));
    QPointer<TScaledSubtrDia> d = open();
    ASSERT_TRUE(d);
    d->ae_calcfactor->setValue(2);
    d->aocb_AlleRechnen->setChecked(true);
    d->ApplyButton->click();
    const std::string tail = " (\"b\" subtracted; scale factor: 2)";
    // Neither preview appears in this list, so the view holds just sources and results after
    // applying.
    EXPECT_EQ(legends(), (std::vector<std::string>{"a", "b", "c", "a" + tail, "c" + tail}));
    EXPECT_DOUBLE_EQ(view().Spektren[4]->OrdinatenWerte[0], 1);
    EXPECT_EQ(view().UndoContainer->Steps(), 1);
    ASSERT_FALSE(d.isNull()) << "stays open without remove sources";
    d->aocb_OrgLoeschen->setChecked(true);
    d->ApplyButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }, 60000));
    // b is removed along with the others although it gave no result, so the four left are all
    // results.
    EXPECT_EQ(view().Spektren.size(), 4u) << "every spectrum but the subtrahend gave a result; all sources went";
    EXPECT_EQ(view().UndoContainer->Steps(), 2);
    // Takes back the second apply alone, bringing its five sources with b among them and leaving
    // the results of the first.
    undo();
    EXPECT_EQ(legends(), (std::vector<std::string>{"a", "b", "c", "a" + tail, "c" + tail}));
}

// The command is refused with a message while the view flips through spectra and works again once
// flipping ends. An open window must also go when the page it belongs to is closed.
TEST_F(ScaledSubtraction, RefusedWhileFlippingAndClosesWithItsView)
{
    createShown();
    options().Plot_FlipThrough_Interval = 2;
    for (const char* name : {"a", "b", "c"})
        add(level(name, 1, yunit::Absorbance));
    run("ActionFlipThroughSpectra");
    ASSERT_TRUE(view().Flipping);
    // Runs the command directly and not through open, because no window is expected, just the
    // message.
    run("ActionScaledsubtraction");
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"scaled subtraction not available in \"Flip through\" mode!"});
    // The same command switches flipping off again.
    run("ActionFlipThroughSpectra");
    ASSERT_FALSE(view().Flipping);
    QPointer<TScaledSubtrDia> d = open();
    ASSERT_TRUE(d);
    win->CloseActivePage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }, 60000));
}

} // namespace
