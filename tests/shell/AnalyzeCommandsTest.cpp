// The Analyze page driven through the main window as the program creates it: every command
// opens its dialog by action and by key, and the dialogs compute concentrations, mixture
// percentages, Gaussian models and peak tables on the current view.

#include "ShellFixture.h"

#include "acquisition/Measurement.h"

#include "core/Gauss.h"
#include "core/MultiFit.h"
#include "core/OperationSettings.h"
#include "core/Undo.h"
#include "platform/OptionsStore.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/StatusBar.h"
#include "processing/GaussianDeconvDialog.h"
#include "processing/MixAnalysisDialogs.h"
#include "processing/PeakTable.h"
#include "shell/RibbonStates.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace ardeno;

namespace {

// The peak search, deconvolution and mixture settings, the component list and OutputValueOn are
// program-wide and outlive a test. SetUp therefore puts them back to their defaults after the base
// fixture is ready, and a test changes them only afterwards.
class AnalyzeCommands : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        peakFindSettings() = PeakFindSettings{};
        gaussDeconvSettings() = GaussDeconvSettings{};
        mixAnalysis() = TMixAnalysis{};
        PureComponentSpectra().clear();
        OutputValueOn = false;
    }
    void TearDown() override
    {
        // Emptied at the end too, so that components loaded here do not reach tests that run
        // without this fixture.
        PureComponentSpectra().clear();
        ShellFixture::TearDown();
    }
    // ASSERT_TRUE leaves only run() when the command is refused; the calling test goes on with its
    // next line, with the failure recorded.
    void run(const char* id) { ASSERT_TRUE(ActionDataModule1()->execute(id)) << id; }
    void add(SpekPtr s)
    {
        // The list takes the spectrum over, so the chart gets its pointer from the list and no
        // longer from s, which has been moved from.
        view().Spektren.push_back(std::move(s));
        view().ChartAddSpectrum(view().Spektren.back().get(), false);
        view().ReCalcPlotSpectra();
    }
    // The helpers find a control by its object name and use it directly, so the name must belong
    // to a child of the dialog of exactly that type. click() runs the button's slot before it
    // returns, which is why a test can read the result on the next line.
    static void press(QDialog& d, const char* button) { d.findChild<QPushButton*>(button)->click(); }
    static void type(QDialog& d, const char* edit, const char* text) { d.findChild<QLineEdit*>(edit)->setText(text); }
    static std::string text(QDialog& d, const char* edit) { return d.findChild<QLineEdit*>(edit)->text().toStdString(); }
    // Reads the current spectra frame in list order, so the result also shows whether a command
    // added, removed or reordered spectra.
    std::vector<std::string> legends() const
    {
        std::vector<std::string> out;
        for (const SpekPtr& s : win->CurrentSpectraFrame->Spektren)
            out.push_back(s->Text1.str());
        return out;
    }
};

// Gaussian absorbance bands on startX + i * dX, with a small fixed ripple.
SpekPtr bands(const char* legend, int x, double startX, double dX, int n, std::vector<std::pair<double, double>> list,
              double ripple = 0, double sigma = 3)
{
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        for (const auto& [centre, height] : list) {
            // t is the distance from the centre in units of sigma. A band has its full height at
            // the centre and about 0.61 of it one sigma away; with the default sigma of 3 its full
            // width at half height is about 7.
            const double t = (startX + i * dX - centre) / sigma;
            y[static_cast<std::size_t>(i)] += height * std::exp(-t * t / 2);
        }
        // The ripple repeats every five points as -2, 0, 2, -1, 1 times the given value. It sums
        // to zero and needs no random numbers, so the results are the same in each run; a ripple
        // of 0.001 moves a point by 0.002 at most.
        y[static_cast<std::size_t>(i)] += ripple * ((i * 7) % 5 - 2);
    }
    SpekPtr s = test::record(x, yunit::Absorbance, startX, dX, std::move(y));
    s->Text1 = legend;
    return s;
}

TEST_F(AnalyzeCommands, EveryCommandOpensItsDialogByActionAndKeyAndEscapeChangesNothing)
{
    // An edition with the Gaussian deconvolution, built with the live mixture analysis.
    initCoreSettings(edition::None);
    coreSettings().MixAnalysisAvailable = true;
    createShown();
    add(bands("s0", xunit::Nanometer, 400, 1, 201, {{500, 1}}));
    const struct {
        const char* id;
        const char* dialog;
    } commands[] = {
        {"ActionPeaksFWHM", "PeakfindDia"},           {"ActionConcSpectrum", "LambertBeerDia"},
        {"ActionConcWeighing", "ConcWeightDia"},      {"ActionFilmThickness", "FilmThicknessDia"},
        {"ActionGaussianDeconv", "GaussianDeconvDia"}, {"ActionMixtureAnalysis", "MixAnalysisDia"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.id);
        QAction* a = ActionDataModule1()->action(c.id);
        ASSERT_NE(a, nullptr);
        // The empty key sequence stands for triggering the action itself; a second round with the
        // shortcut follows only for a command that has one.
        std::vector<QKeySequence> ways = {QKeySequence()};
        if (!a->shortcut().isEmpty())
            ways.push_back(a->shortcut());
        for (const QKeySequence& way : ways) {
            // The handler must be waiting before the command starts, because a modal dialog holds
            // the command until it is closed. The flag returned is read through a pointer
            // afterwards and tells whether the dialog came up.
            const auto found = onDialog(c.dialog, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
            if (way.isEmpty()) {
                a->trigger();
            } else {
                // A closed modal dialog leaves the offscreen window inactive.
                QApplication::setActiveWindow(win.get());
                ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
                // A key sequence can hold several combinations; the first one is split into its
                // key and modifiers for the key press.
                const QKeyCombination k = way[0];
                key(k.key(), k.keyboardModifiers());
            }
            EXPECT_TRUE(*found) << way.toString().toStdString();
            EXPECT_EQ(legends(), std::vector<std::string>{"s0"});
            // No undo step may remain after Escape: a dialog that records one on opening would
            // fail here even with the spectra unchanged.
            EXPECT_EQ(view().UndoContainer->Steps(), 0);
        }
    }
    EXPECT_EQ(ActionDataModule1()->action("ActionPeaksFWHM")->shortcut(), QKeySequence("Ctrl+P"));

    // The live mixture settings need an acquisition page.
    auto found = onDialog("MixAnalysisSettingsDia", [](QDialog& d) { d.reject(); });
    // The command is refused without an acquisition page and opens no dialog, so the handler set
    // up above is still there for the run on the new page.
    EXPECT_FALSE(ActionDataModule1()->execute("ActionAcqPPMixAnalysisSettings"));
    ASSERT_NE(win->CreateViewPage(ViewKind::Acquisition), nullptr);
    run("ActionAcqPPMixAnalysisSettings");
    EXPECT_TRUE(*found);
}

// Two components that do not overlap, and a sample of them in the given amounts.
SpekPtr component(const char* legend, int at)
{
    // With at = 0 the even points are 1, with at = 1 the odd ones. The two components share no
    // point, so the amount of one has no influence on the fit of the other.
    std::vector<double> y(20, 0.0);
    for (int i = at; i < 20; i += 2)
        y[static_cast<std::size_t>(i)] = 1;
    SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, std::move(y));
    s->Text1 = legend;
    return s;
}

SpekPtr mixture(double a, double b)
{
    // Even points carry a and odd points b, which makes the record exactly a times the component
    // at 0 plus b times the component at 1.
    std::vector<double> y(20);
    for (std::size_t i = 0; i < 20; ++i)
        y[i] = i % 2 == 0 ? a : b;
    return test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, std::move(y));
}

// Absolute shares are the fitted amounts in percent, relative shares are divided by the sum of the
// amounts. For 0.3 and 0.1 that gives 30 % and 10 % absolute, and 0.3 / 0.4 = 75 % and 25 %
// relative.
TEST(MixAnalysisResult, RelativeAndAbsoluteSharesOfEachComponent)
{
    SpekList comps;
    comps.push_back(component("water", 0));
    comps.push_back(component("oil", 1));
    struct Case {
        double a, b;
        const char* text;
    };
    // The second case shows that a negative amount counts as 0 and is left out of the sum: with
    // -0.2 and 0.1 oil gets 0.1 / 0.1 = 100 %. In the third the sum is 0, and the shares are 0 %
    // where a plain division would give no number.
    const Case cases[] = {
        {0.3, 0.1, "relative | absolute\r\n\r\nwater\r\n75.00 % | 30.00 %\r\n\r\noil\r\n25.00 % | 10.00 %\r\n\r\n"},
        {-0.2, 0.1, "relative | absolute\r\n\r\nwater\r\n0.00 % | 0.00 %\r\n\r\noil\r\n100.00 % | 10.00 %\r\n\r\n"},
        {0, 0, "relative | absolute\r\n\r\nwater\r\n0.00 % | 0.00 %\r\n\r\noil\r\n0.00 % | 0.00 %\r\n\r\n"},
    };
    // Both methods must give the same text, since the components do not overlap and the amounts
    // are not in doubt.
    for (const Case& c : cases)
        for (int method : {0, 1})
            EXPECT_EQ(MixAnalysisResultText(comps, *mixture(c.a, c.b), method, nullptr), c.text) << c.a << " " << method;
    // Without components the text is empty; not even the heading line appears.
    EXPECT_EQ(MixAnalysisResultText({}, *mixture(1, 1), 1, nullptr), "");
}

TEST_F(AnalyzeCommands, ChoosingASpectrumShowsItsCompositionWhileTheLiveAnalysisIsOn)
{
    createShown();
    ASSERT_NE(win->CreateViewPage(ViewKind::Acquisition), nullptr);
    TMeasurement* m = TMainWin::measurementOf(win->CurrentAcquisitionFrame);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(win->CurrentSpectraFrame, nullptr);
    // The two samples have their amounts exchanged, so the text shows which one was analysed.
    // Index 1 is the second: 0.1 of water and 0.3 of oil give water 0.1 / 0.4 = 25 % relative and
    // 10 % absolute.
    add(mixture(0.3, 0.1));
    add(mixture(0.1, 0.3));
    PureComponentSpectra().push_back(component("water", 0));
    PureComponentSpectra().push_back(component("oil", 1));
    QLabel* label = win->findChild<QLabel*>("lMixResult");
    ASSERT_NE(label, nullptr);
    win->ChangeSpectrumSelection(1);
    EXPECT_EQ(label->text(), "") << "the analysis is off";
    // The flag alone changes nothing on screen: SetRibbons brings the panel into line with it, and
    // the text is checked after the spectrum has been selected again.
    m->pp_MixAnalysis = true;
    win->SetRibbons();
    // isHidden() asks for the widget's own state, so the check does not depend on whether the
    // ribbon page around the panel is the one in front.
    EXPECT_FALSE(win->findChild<QWidget*>("apMixAnalysis")->isHidden());
    win->ChangeSpectrumSelection(1);
    EXPECT_TRUE(label->text().contains("water\r\n25.00 % | 10.00 %")) << label->text().toStdString();
    m->pp_MixAnalysis = false;
    win->SetRibbons();
    EXPECT_TRUE(win->findChild<QWidget*>("apMixAnalysis")->isHidden());
}

TEST_F(AnalyzeCommands, PeakDialogSearchesWithFortyPointsUnlessTheIntervalIsTickedAndCopiesTables)
{
    createShown();
    // The bands lie 30 points apart. A window of 40 points is wider than that distance and one of
    // 10 is narrower, so the two searches have to give different tables.
    add(bands("s0", xunit::Nanometer, 400, 1, 201, {{480, 1}, {510, 1}}));
    peakFindSettings().IntervalSize = 10; // stored, but not in force
    std::vector<std::string> memos;
    std::string copiedOne, copiedAll;
    // This runs inside run() further down, while the dialog is open. The memo texts and the
    // clipboard are copied into the test's own strings because the dialog goes away, and because
    // the second copy button replaces what the first put on the clipboard.
    onDialog("PeakfindDia", [&](QDialog& d) {
        auto* memo = d.findChild<QPlainTextEdit*>("PeakMemo");
        EXPECT_GE(d.findChild<QComboBox*>("aocb_LabelType")->findText("Raman"), 0) << "the shipped label lists";
        memos.push_back(memo->toPlainText().toStdString());
        // Ticking the box searches again at once with the stored interval of 10; the memo is read
        // without another button press.
        d.findChild<QCheckBox*>("aocbPeakInterval")->setChecked(true);
        memos.push_back(memo->toPlainText().toStdString());
        press(d, "AdvMetroButton1");
        copiedOne = QGuiApplication::clipboard()->text().toStdString();
        press(d, "AdvMetroButton3");
        copiedAll = QGuiApplication::clipboard()->text().toStdString();
        press(d, "CloseButton");
    });
    run("ActionPeaksFWHM");
    ASSERT_EQ(memos.size(), 2u);
    // Three line breaks are taken off as fixed text. What remains still counts the closing empty
    // line, so 3 stands for two peaks, and the search with the box unticked has to give two lines
    // fewer.
    const auto peakLines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n') - 3; };
    EXPECT_EQ(peakLines(memos[0]), 1) << memos[0];
    EXPECT_EQ(peakLines(memos[1]), 3) << "two peaks and the closing empty line: " << memos[1];
    EXPECT_EQ(copiedOne.substr(0, 4), "s0\r\n");
    // Two tabs in a row would mean an empty cell in the copied table.
    EXPECT_EQ(copiedOne.find("\t\t"), std::string::npos);
    EXPECT_EQ(copiedAll.substr(0, 14), "Spectrum:\ts0\r\n");
    EXPECT_TRUE(peakFindSettings().IntervalOn) << "closing stores the settings";
}

TEST_F(AnalyzeCommands, LambertBeerFromTransmittanceAndPercent)
{
    createShown();
    // Absorbance 1 everywhere: T = 0.1; a second record of T = 0.
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // 10 to the power of -400 is below the smallest double and becomes exactly 0. Such a
    // transmittance has no finite logarithm, and the concentration expected for this record is 0,
    // not 400 / 1000.
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {400, 400, 400, 400, 400, 400, 400, 400, 400}));
    for (int yTyp : {yunit::Transmittance, yunit::TransmittancePercent}) {
        SCOPED_TRACE(yTyp);
        // The records stay in absorbance and only the axis of the view changes. An absorbance of 1
        // shows as T = 0.1 or as 10 %, and both must lead back to A = 1.
        view().Achsen.YTyp = static_cast<std::uint8_t>(yTyp);
        std::vector<std::string> shown;
        onDialog("LambertBeerDia", [&](QDialog& d) {
            // The concentration is absorbance / (coefficient * path length) = 1 / (1000 * 1) =
            // 0.001. The wavelength 404 is the fifth of the nine points, so it lies well inside
            // the record.
            type(d, "ae_ExtKoeff", "1000");
            type(d, "ae_Wavelength", "404");
            type(d, "ae_Pathlength", "1");
            press(d, "AdvMetroButton3");
            shown.push_back(text(d, "ae_Concentration"));
            press(d, "AdvMetroButton4");
            shown.push_back(text(d, "ae_Concentration"));
            press(d, "CloseButton");
        });
        run("ActionConcSpectrum");
        EXPECT_EQ(shown, (std::vector<std::string>{"0.001", "0"}));
        EXPECT_DOUBLE_EQ(view().Spektren[0]->Konzentration, 0.001);
        EXPECT_EQ(view().Spektren[1]->Konzentration, 0);
    }
}

TEST_F(AnalyzeCommands, LambertBeerRefusesAPathLengthOfZeroAndKeepsTheWavelengthWithoutPeaks)
{
    createShown();
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // A value no calculation here would give: with absorbance 1 and coefficient 1000 a path length
    // of 2 leads to 0.0005. If 0.5 is still there at the end, neither press has stored a
    // concentration.
    view().Spektren[0]->Konzentration = 0.5;
    std::string wavelength;
    onDialog("LambertBeerDia", [&](QDialog& d) {
        type(d, "ae_ExtKoeff", "1000");
        type(d, "ae_Wavelength", "404");
        type(d, "ae_Pathlength", "0");
        press(d, "AdvMetroButton3");
        press(d, "AdvMetroButton1"); // a flat spectrum has no peak
        wavelength = text(d, "ae_Wavelength");
        // Coefficient 0: only the path length is stored.
        type(d, "ae_ExtKoeff", "0");
        type(d, "ae_Pathlength", "2");
        press(d, "AdvMetroButton3");
        press(d, "CloseButton");
    });
    run("ActionConcSpectrum");
    ASSERT_FALSE(prompts->shown.empty());
    // The refusal of the path length comes from the first press, so it has to be the first
    // message; the test leaves open whether later presses add more.
    EXPECT_EQ(prompts->shown.front(), "The absorption path length must be greater than 0!");
    EXPECT_EQ(wavelength, "404");
    EXPECT_EQ(view().Spektren[0]->Schichtdicke, 2);
    EXPECT_EQ(view().Spektren[0]->Konzentration, 0.5);
}

TEST_F(AnalyzeCommands, WeighInGivesTheConcentrationAsShown)
{
    createShown();
    add(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 1, 1}));
    std::string shown;
    onDialog("ConcWeightDia", [&](QDialog& d) {
        // The expected value is sample weight / (molar weight * volume) = 10 / (200 * 50) = 0.001.
        type(d, "aeMolWeight", "200");
        type(d, "aeSampleWeight", "10");
        type(d, "aeSolventVolume", "50");
        press(d, "AdvMetroButton3");
        shown = text(d, "aeConcentration");
        press(d, "CloseButton");
    });
    run("ActionConcWeighing");
    EXPECT_EQ(shown, "0.001");
    // Compared exactly and not within a tolerance: the stored number must be the one that the
    // shown text "0.001" stands for.
    EXPECT_EQ(view().Spektren[0]->Konzentration, 0.001);
}

TEST_F(AnalyzeCommands, FilmThicknessReportAndClipboard)
{
    createShown();
    std::vector<double> y;
    // Interference fringes with a period of 100 wavenumbers. The thickness is 1 / (2 * index *
    // period), here 1 / (2 * 1.5 * 100) cm = 33.33 µm.
    for (int i = 0; i < 231; ++i)
        y.push_back(1 + 0.5 * std::cos(2 * M_PI * (5080 - 2.0 * i) / 100));
    add(test::record(xunit::Wavenumber, yunit::Absorbance, 5080, -2, std::move(y)));
    view().Achsen.XTyp = xunit::Wavenumber;
    options().Process_Schichtdicke_brechindex = 1.5;
    // The record runs from 5080 down to 5080 - 2 * 230 = 4620, so the range from 4650 to 5050 lies
    // inside it and holds four full fringes.
    options().Process_Schichtdicke_XAnf = 4650;
    options().Process_Schichtdicke_XEnd = 5050;
    std::string memo;
    onDialog("FilmThicknessDia", [&](QDialog& d) {
        press(d, "AdvMetroButton1");
        memo = d.findChild<QPlainTextEdit*>("FilmMemo")->toPlainText().toStdString();
        press(d, "CloseButton");
    });
    run("ActionFilmThickness");
    EXPECT_NE(memo.find("=>  film thickness:  33.33 µm  <="), std::string::npos) << memo;
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "\t33.33\t0\t µm");
}

TEST_F(AnalyzeCommands, GaussianDeconvolutionWithDefaultsReplacesEverySpectrum)
{
    initCoreSettings(edition::None); // an edition that offers it
    createShown();
    view().Achsen.XTyp = xunit::Wavenumber;
    // Falling wavenumbers from 3000 to 1000. The band at 2500 is at index (3000 - 2500) / 2 = 250,
    // the index read from the model below.
    add(bands("s0", xunit::Wavenumber, 3000, -2, 1001, {{2500, 1}, {1400, 0.5}}, 0.001, 10));
    add(bands("s1", xunit::Wavenumber, 3000, -2, 1001, {{2200, 1}}, 0.001, 10));
    gaussDeconvSettings().Method = 1;
    onDialog("GaussianDeconvDia", [](QDialog& d) { press(d, "ApplyButton"); });
    run("ActionGaussianDeconv");
    EXPECT_EQ(legends(), (std::vector<std::string>{"Gaussian deconvolution of: s0", "Gaussian deconvolution of: s1"}));
    EXPECT_EQ(view().UndoContainer->Items().back().name, "Gaussian deconvolution");
    const Spek_Type& model = *view().Spektren[0];
    EXPECT_NEAR(GetYWert(model, 250, view().Achsen), 1, 0.05) << "the band at 2500";
}

TEST_F(AnalyzeCommands, GaussianDeconvolutionRefusesANoiseRangeBesideTheSpectrum)
{
    initCoreSettings(edition::None); // an edition that offers it
    createShown();
    add(bands("s0", xunit::Nanometer, 400, 1, 201, {{500, 1}}));
    // Apart from the method the settings keep their defaults, and the default noise range lies
    // beside 400 to 600 nm. The spectrum must then stay as it is, and the one message ends with
    // its legend.
    gaussDeconvSettings().Method = 1;
    onDialog("GaussianDeconvDia", [](QDialog& d) { press(d, "ApplyButton"); });
    run("ActionGaussianDeconv");
    EXPECT_EQ(legends(), std::vector<std::string>{"s0"});
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], std::string(gausstext::NoiseRangeTooSmall) + "s0");
}

// Adds component files and a run of the mixture dialog to the Analyze fixture. The base SetUp
// resets the mixture settings, so a test names its component file after that and before it calls
// analyze().
class MixtureAnalysis : public AnalyzeCommands {
protected:
    void SetUp() override
    {
        AnalyzeCommands::SetUp();
        initCoreSettings(edition::None); // an edition that offers the mixture analysis
    }
    // Components A, B, C: bands at 450, 550 and 500 nm.
    std::string components()
    {
        // The bands are 50 nm apart with a sigma of 15, so C in the middle overlaps both
        // neighbours a little. The shares therefore come out right only if all ticked components
        // are fitted together.
        SpekList list;
        list.push_back(bands("A", xunit::Nanometer, 400, 1, 201, {{450, 1}}, 0, 15));
        list.push_back(bands("B", xunit::Nanometer, 400, 1, 201, {{550, 1}}, 0, 15));
        list.push_back(bands("C", xunit::Nanometer, 400, 1, 201, {{500, 1}}, 0, 15));
        SaveTqdListFile(list, path("components.tqd"));
        return path("components.tqd");
    }
    // Hides the function of the same name above within this fixture. The sample is a times A plus
    // b times B, so a fit that includes C has to give it 0 %.
    SpekPtr mixture(const char* legend, double a, double b)
    {
        return bands(legend, xunit::Nanometer, 400, 1, 201, {{450, a}, {550, b}}, 0, 15);
    }
    // The grid after Analyze, row by row.
    std::vector<std::vector<std::string>> analyze(const std::function<void(QDialog&)>& before = {})
    {
        // The rows are copied as text while the dialog is open, so that the tests can check them
        // after it has closed. A cell without an item is copied as an empty text.
        std::vector<std::vector<std::string>> rows;
        onDialog("MixAnalysisDia", [&](QDialog& d) {
            if (before)
                before(d);
            press(d, "AnalyzeButton");
            auto* grid = d.findChild<QTableWidget*>("sgAnalysisResults");
            for (int r = 0; r < grid->rowCount(); ++r) {
                rows.emplace_back();
                for (int c = 0; c < grid->columnCount(); ++c)
                    rows.back().push_back(grid->item(r, c) ? grid->item(r, c)->text().toStdString() : "");
            }
            press(d, "AdvMetroButton3");
            press(d, "CloseButton");
        });
        run("ActionMixtureAnalysis");
        return rows;
    }
};

TEST_F(MixtureAnalysis, PercentagesOfTickedComponents)
{
    createShown();
    mixAnalysis().PureComponents = components();
    // "m" has 0.3 / 0.4 = 75 % of A in relative shares and 30 % in absolute ones. "neg" has a
    // negative amount of B, which must come out as 0 %, and "zero" has a sum of 0, which must not
    // be divided by.
    add(mixture("m", 0.3, 0.1));
    add(mixture("neg", 0.3, -0.2));
    add(bands("zero", xunit::Nanometer, 400, 1, 201, {}));
    // Relative, all three fitted.
    auto rows = analyze();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"samples", "A", "B", "C"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"m", "75.000 %", "25.000 %", "0.000 %"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"zero", "0.000 %", "0.000 %", "0.000 %"}));
    // Each cell is followed by a tab, the last one of a row included, so the header ends in a tab
    // before its line break.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString().substr(0, 18), "samples\tA\tB\tC\t\r\nm\t");

    // Absolute, C unticked: its column " --", the others never negative.
    rows = analyze([](QDialog& d) {
        d.findChild<QListWidget*>("clbKnownSpectra")->item(2)->setCheckState(Qt::Unchecked);
        d.findChild<platform::RadioGroup*>("aorgPercentageType")->setItemIndex(1);
    });
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"m", "30.000 %", "10.000 %", " --"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"neg", "30.000 %", "0.000 %", " --"}));
    // Closing stored what the analysis used.
    TMixAnalysis stored;
    // Read into a fresh object, so the values come from the settings store and not from the
    // settings in memory.
    platform::ReadMixAnalysisSettings(stored);
    EXPECT_EQ(stored.PercentageType, 1);
    EXPECT_EQ(stored.PureComponents, path("components.tqd"));
}

TEST_F(MixtureAnalysis, AFileWithoutSpectraKeepsTheComponentsHeld)
{
    createShown();
    mixAnalysis().PureComponents = components();
    add(mixture("m", 0.3, 0.1));
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before the dialog reads it.
    std::ofstream(path("empty.tqd")) << "no spectra here";
    prompts->fileAnswers.push_back(FileDialogAnswer{{path("empty.tqd")}, 0});
    const auto rows = analyze([](QDialog& d) {
        // B is unticked before the failed load. Its column must still show " --" afterwards, so
        // the load may neither replace the components nor tick them again.
        d.findChild<QListWidget*>("clbKnownSpectra")->item(1)->setCheckState(Qt::Unchecked);
        press(d, "ambLoadComponents");
    });
    EXPECT_TRUE(std::any_of(prompts->shown.begin(), prompts->shown.end(), [this](const std::string& t) {
        // Only the beginning is compared, as the message may go on after the file name.
        return t.starts_with(mixtext::NoComponentsIn + path("empty.tqd"));
    }));
    EXPECT_EQ(PureComponentSpectra().size(), 3u);
    EXPECT_EQ(mixAnalysis().PureComponents, path("components.tqd"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][2], " --");
}

TEST_F(AnalyzeCommands, OutputValueWithoutADeviceSaysSoAndStaysOn)
{
    createShown();
    add(bands("s0", xunit::Nanometer, 400, 1, 201, {{500, 1}}));
    QAction* a = ActionDataModule1()->action("ActionOutputValue");
    // The first trigger switches the output on although the message says that no device is there;
    // the second switches it off and must leave the status panel empty.
    a->trigger();
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(OutputValueOn);
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NoOutputDeviceText});
    a->trigger();
    EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(3), "");
}

} // namespace
