// The fluorescence correction, excitation-wavelength and scatter removal dialogs as the user
// meets them: opened by their commands, filled in and applied on the current spectra view.

#include "ShellFixture.h"

#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/ribbon/Ribbon.h"
#include "processing/CorrectionDialogs.h"
#include "processing/RemoveScatterDialog.h"
#include "processing/SetExWlDialog.h"
#include "shell/Commands.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace ardeno;
using ardeno::test::record;

namespace {

// Drives the correction, excitation-wavelength and scatter dialogs through their commands. A test
// fills the current view with fillSeries, queues the file names the load dialog will return, and
// hands runDialog a function that works the dialog's widgets while it is open. What Apply did is
// then read back from the view's list, its chart, the undo container, the stored options and the
// recorded messages.
class FluorescenceDialogs : public test::ShellFixture {
protected:
    // n spectra "s0", "s1", ... excited at 250, 260, ... on 300..420 nm, all 8 + k.
    void fillSeries(int n)
    {
        TFrameSpectra& v = view();
        for (int k = 0; k < n; ++k) {
            // The values start at 300 nm in steps of 1 nm, so index i lies at 300 + i nm. The
            // tests use this to find a wavelength: index 50 is 350 nm.
            v.Spektren.push_back(
                record(xunit::Nanometer, yunit::Intensity, 300, 1, std::vector<double>(121, 8.0 + k)));
            v.Spektren.back()->Wellenlaenge = 250 + 10 * k;
            v.Spektren.back()->Text1 = "s" + std::to_string(k);
            v.ChartAddSpectrum(v.Spektren.back().get(), false);
        }
        v.ReCalcPlotSpectra();
    }
    // A file of one spectrum over 200..450 nm whose value at x is x / 100.
    std::string correctionFile(const std::string& name)
    {
        // The curve holds 251 values and differs at each wavelength, so a quotient shows which
        // wavelength the program looked up: 2.8 at 280 nm, 3.5 at 350 nm.
        std::vector<double> y;
        for (int x = 200; x <= 450; ++x)
            y.push_back(x / 100.0);
        SpekList list;
        list.push_back(record(xunit::Nanometer, yunit::Intensity, 200, 1, y));
        // The curve goes through the program's own list writer, so the load button reads a real
        // file from the test folder.
        SaveTqdListFile(list, path(name));
        return path(name);
    }
    // Queues one answer for a file dialog. It has to be queued before the click or command that
    // opens the dialog.
    void answerFile(const std::string& name) { prompts->fileAnswers.push_back(FileDialogAnswer{{name}, 0}); }
    // Legends in list order, so that one comparison shows which spectra are there, which were
    // replaced and where the new ones were put.
    std::vector<std::string> legends()
    {
        std::vector<std::string> out;
        for (const SpekPtr& s : view().Spektren)
            out.push_back(s->Text1.str());
        return out;
    }
    // Gives an empty string when nothing can be undone, so a missing undo step fails the
    // comparison instead of reading the back of an empty list.
    std::string lastUndo() { return view().UndoContainer->Items().empty() ? "" : view().UndoContainer->Items().back().name; }
    QAction* action(const char* id) { return ActionDataModule1()->action(QString::fromLatin1(id)); }
};

// Applies the emission correction to all spectra and then checks that a cancelled load leaves
// nothing to apply.
TEST_F(FluorescenceDialogs, EmissionCorrectionDividesByTheLoadedCurve)
{
    create();
    fillSeries(3);
    // Taken before the dialog runs, because the original spectrum is removed and its corrected
    // successor must carry the same colour.
    const TColor c2 = view().Spektren[2]->Farbe;
    answerFile(correctionFile("sensitivity.tqd"));
    ASSERT_TRUE(runDialog<TEmKorrDia>("ActionEmSensCorrection", [](TEmKorrDia& d) {
        EXPECT_EQ(d.windowTitle(), correctiontext::EmCaption);
        EXPECT_EQ(d.LoadMessage->text(), NoCorrectionCurveText);
        d.LoadButton->click();
        EXPECT_TRUE(d.LoadMessage->text().startsWith("correction by: \r\n"));
        // Treat all switches remove original(s) along.
        d.aocb_AlleRechnen->setChecked(false);
        EXPECT_FALSE(d.aocb_OrgLoeschen->isChecked());
        d.aocb_AlleRechnen->setChecked(true);
        EXPECT_TRUE(d.aocb_OrgLoeschen->isChecked());
        d.ApplyButton->click();
    }));
    TFrameSpectra& v = view();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0 corrected", "s1 corrected", "s2 corrected"}));
    EXPECT_EQ(v.SpectraChart->seriesCount(), 3);
    // s1 is 8 + 1 = 9 throughout and the curve is 350 / 100 = 3.5 at index 50, which gives about
    // 2.571.
    EXPECT_DOUBLE_EQ(v.Spektren[1]->OrdinatenWerte[50], 9 / 3.5); // s1 at 350 nm
    EXPECT_EQ(v.Spektren[2]->Farbe, c2);
    // The list and the chart are checked separately, since each holds its own colour for the
    // spectrum.
    EXPECT_EQ(v.SpectraChart->series(2)->color, platform::toQColor(c2));
    EXPECT_EQ(lastUndo(), correctiontext::EmUndo);

    // Cancelling the load dialog after a load: the curve counts as not loaded.
    prompts->shown.clear();
    // No file answer is queued for this click, which plays the part of a cancelled file dialog.
    // The curve loaded by the first dialog must not be used by the Apply that follows.
    runDialog<TEmKorrDia>("ActionEmSensCorrection", [](TEmKorrDia& d) {
        d.LoadButton->click();
        EXPECT_EQ(d.LoadMessage->text(), NoCorrectionCurveText);
        d.ApplyButton->click();
    });
    EXPECT_EQ(prompts->shown, std::vector<std::string>{correctiontext::NoCurve});
    // Still the one entry of the first correction: an Apply refused for want of a curve adds no
    // undo step.
    EXPECT_EQ(v.UndoContainer->Items().size(), 1u);
}

// The same dialog class serves the system sensitivity command and, with ForAcquisition set, the
// preparation of a live correction. The first part corrects a single chosen spectrum, the second
// must leave the view alone.
TEST_F(FluorescenceDialogs, SystemSensitivityAndLiveSetUpUseTheSameDialog)
{
    create();
    fillSeries(2);
    // Loads the curve without the dialog, so the dialog can apply it with no click on its load
    // button.
    loadCorrectionSpectrum(Correction::Emission, correctionFile("sensitivity.tqd"));
    ASSERT_TRUE(runDialog<TEmKorrDia>("ActionCorrectSensitivity", [](TEmKorrDia& d) {
        EXPECT_EQ(d.windowTitle(), correctiontext::SystemCaption);
        // With treat all off, the list's choice decides what is corrected: index 0 is s0, and s1
        // stays as it is.
        d.aocb_AlleRechnen->setChecked(false);
        d.aocb_OrgLoeschen->setChecked(true);
        d.aocb_KeepLegend->setChecked(true);
        d.aocbSpectra_List->setCurrentIndex(0);
        d.ApplyButton->click();
    }));
    // The chosen spectrum replaced at the end of the list, its legend kept.
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s0"}));
    // s0 now stands at index 1. Its value 8 at 300 nm is divided by the curve's 3.0 there.
    EXPECT_DOUBLE_EQ(view().Spektren[1]->OrdinatenWerte[0], 8 / 3.0);

    // Set up for a live correction: closing changes neither the view nor the settings, and a
    // curve loaded there stays loaded.
    const ProgramOptions before = options();
    // Built directly instead of by a command, and marked for acquisition before it is shown.
    TEmKorrDia d(&view(), {}, win.get());
    d.ForAcquisition = true;
    d.show();
    answerFile(correctionFile("other.tqd"));
    d.LoadButton->click();
    // Sets the opposite of the stored option, so that a dialog which wrote its settings back would
    // be noticed.
    d.aocb_KeepLegend->setChecked(!before.Process_EmCorr_KeepLegend);
    d.ApplyButton->click();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s0"}));
    EXPECT_EQ(options().Process_EmCorr_KeepLegend, before.Process_EmCorr_KeepLegend);
    ASSERT_NE(correctionSpectrum(Correction::Emission), nullptr);
    EXPECT_NE(correctionSpectrum(Correction::Emission)->DateiName.str().find("other.tqd"), std::string::npos);
}

// Corrects a range of spectra by the lamp curve. In the first case s2 to s4 are replaced and their
// successors go to the end of the list. In the second, s4 has no excitation wavelength: s2 and s3
// are corrected and added, a message names s4, and all six originals stay although their removal
// was asked for.
TEST_F(FluorescenceDialogs, ExcitationCorrectionReplacesOnlyTheCorrectedRange)
{
    const struct {
        const char* name;
        int missingWavelength; // spectrum without excitation wavelength, -1: none
        std::vector<std::string> legends;
        std::vector<std::string> shown;
    } cases[] = {
        {"range 2..4 of six", -1,
         {"s0", "s1", "s5", "s2 Excitation corrected", "s3 Excitation corrected", "s4 Excitation corrected"},
         {}},
        {"third of the range without wavelength", 4,
         {"s0", "s1", "s2", "s3", "s4", "s5", "s2 Excitation corrected", "s3 Excitation corrected"},
         {"EX Intensity correction not possible: no wavelength assigned to spectrum \"s4\""}},
    };
    for (const auto& c : cases) {
        create();
        fillSeries(6);
        if (c.missingWavelength >= 0)
            view().Spektren[static_cast<std::size_t>(c.missingWavelength)]->Wellenlaenge = -1;
        const TColor c3 = view().Spektren[3]->Farbe;
        prompts->shown.clear();
        answerFile(correctionFile("lamp.tqd"));
        ASSERT_TRUE(runDialog<TExCorrDia>("ActionExIntCorrection", [](TExCorrDia& d) {
            // This dialog has no treat all box, so the pointer is null. Two lists give the first
            // and last spectrum instead, and the second starts on the last one, index 5 of six.
            EXPECT_EQ(d.aocb_AlleRechnen, nullptr);
            EXPECT_EQ(d.aocbSpectra_List2->currentIndex(), 5);
            d.LoadButton->click();
            d.aocbSpectra_List->setCurrentIndex(2);
            d.aocbSpectra_List2->setCurrentIndex(4);
            d.aocb_OrgLoeschen->setChecked(true);
            d.aocb_KeepLegend->setChecked(false);
            d.ApplyButton->click();
        })) << c.name;
        EXPECT_EQ(legends(), c.legends) << c.name;
        EXPECT_EQ(prompts->shown, c.shown) << c.name;
        EXPECT_EQ(view().SpectraChart->seriesCount(), static_cast<int>(c.legends.size())) << c.name;
        EXPECT_EQ(lastUndo(), correctiontext::ExUndo) << c.name;
        // s3 (value 11, excited at 280 nm) divided by the lamp's 2.8 there, in s3's colour.
        const Spek_Type& s3 = *view().Spektren[c.missingWavelength < 0 ? 4 : 7];
        // The divisor comes from the excitation wavelength and not from the point's own position:
        // index 0 lies at 300 nm, where the emission way of correcting would divide by 3.0.
        EXPECT_DOUBLE_EQ(s3.OrdinatenWerte[0], 11 / 2.8) << c.name;
        EXPECT_EQ(s3.Farbe, c3) << c.name;
        // The folder of the loaded lamp file is remembered with a closing slash.
        EXPECT_EQ(options().LampSpekOrdner, tmp.path().toStdString() + "/") << c.name;
    }
}

// Follows the last wavelength shown while the range, the first wavelength and the step change. It
// equals the first wavelength plus the step times the distance between the chosen spectra, so for
// eleven spectra 250 + 10 * 10 = 350.
TEST_F(FluorescenceDialogs, ExcitationWavelengthsFollowTheRangeAndTheStep)
{
    create();
    fillSeries(11);
    for (const SpekPtr& s : view().Spektren)
        s->Wellenlaenge = -1;
    ASSERT_TRUE(runDialog<TSetExWlDia>("ActionExWlAssignment", [](TSetExWlDia& d) {
        EXPECT_TRUE(d.aeFirstSpecWavelength->text().isEmpty());
        EXPECT_TRUE(d.LastSpekWlLabel->text().isEmpty());
        d.aeFirstSpecWavelength->setText("250");
        d.aeStepWidth->setText("10");
        EXPECT_EQ(d.LastSpekWlLabel->text(), "350");
        // The last spectrum moves the last wavelength; the first keeps the last one.
        d.aocbSpectra_List2->setCurrentIndex(5);
        EXPECT_EQ(d.LastSpekWlLabel->text(), "300");
        d.aocbSpectra_List->setCurrentIndex(1);
        // The range is now 1 to 5 and its end stays at 300, so the first wavelength becomes 300 -
        // 4 * 10 = 260.
        EXPECT_EQ(d.aeFirstSpecWavelength->text(), "260");
        EXPECT_EQ(d.LastSpekWlLabel->text(), "300");
        d.aocbSpectra_List->setCurrentIndex(2);
        d.aocbSpectra_List2->setCurrentIndex(10);
        d.aeFirstSpecWavelength->setText("250");
        // From index 2 to index 10 there are eight steps: 250 + 8 * 10 = 330.
        EXPECT_EQ(d.LastSpekWlLabel->text(), "330");
        d.aocb_ReplaceLegend->setChecked(true);
        d.ApplyButton->click();
    }));
    TFrameSpectra& v = view();
    // Index 1 lies before the chosen range and keeps its -1, the mark for no wavelength.
    EXPECT_EQ(v.Spektren[1]->Wellenlaenge, -1);
    EXPECT_EQ(v.Spektren[2]->Wellenlaenge, 250);
    EXPECT_EQ(v.Spektren[10]->Wellenlaenge, 330);
    // The second spectrum of the range gets 250 + 10 = 260, and with the legend box checked the
    // number also becomes its legend and the title of its chart series.
    EXPECT_EQ(v.Spektren[3]->Text1.str(), "260");
    EXPECT_EQ(v.Spektren[0]->Text1.str(), "s0");
    EXPECT_EQ(v.SpectraChart->series(3)->title, QString("260"));
    EXPECT_EQ(lastUndo(), setexwltext::UndoText);
    EXPECT_EQ(options().Process_SetExWl_FirstWl, 250);
    EXPECT_EQ(options().Process_SetExWl_StepWidth, 10);

    // Opened again: the first spectrum has no wavelength, so the stored first wavelength and
    // step fill in and give the last one.
    runDialog<TSetExWlDia>("ActionExWlAssignment", [](TSetExWlDia& d) {
        EXPECT_EQ(d.aeFirstSpecWavelength->text(), "250");
        EXPECT_EQ(d.aeStepWidth->text(), "10");
        // The range again covers all eleven spectra, so the last wavelength is 350 and not the 330
        // applied before.
        EXPECT_EQ(d.LastSpekWlLabel->text(), "350");
        d.reject();
    });
    EXPECT_EQ(v.UndoContainer->Items().size(), 1u);
}

// Tries input that gives no usable wavelengths. The undo column records how far Apply gets: an
// empty first wavelength stops it before an undo step is made, while a bad step width, a zero step
// and a negative start are refused after it.
TEST_F(FluorescenceDialogs, ExcitationWavelengthsRefuseWhatCannotBeSet)
{
    const struct {
        const char* first;
        const char* step;
        std::string shown;
        bool undo;
    } cases[] = {
        {"", "10", "'' is not a valid integer value", false},
        {"250", "x", "'x' is not a valid integer value", true},
        {"250", "0", NoExWavelengthsSetText, true},
        {"-5", "10", NoExWavelengthsSetText, true},
    };
    for (const auto& c : cases) {
        create();
        fillSeries(3);
        prompts->shown.clear();
        runDialog<TSetExWlDia>("ActionExWlAssignment", [&c](TSetExWlDia& d) {
            d.aeFirstSpecWavelength->setText(c.first);
            d.aeStepWidth->setText(c.step);
            d.ApplyButton->click();
        });
        EXPECT_EQ(prompts->shown, std::vector<std::string>{c.shown}) << c.first << " " << c.step;
        EXPECT_EQ(view().UndoContainer->Items().empty(), !c.undo) << c.first << " " << c.step;
        // fillSeries gave s1 260 nm, and a refused assignment must leave that value even where an
        // undo step was made.
        EXPECT_EQ(view().Spektren[1]->Wellenlaenge, 260) << c.first << " " << c.step;
    }
}

// Zeroes the first-order Rayleigh band of two spectra with different excitation wavelengths, so
// each must be treated around its own.
TEST_F(FluorescenceDialogs, ScatterRemovalFillsTheChosenBands)
{
    create();
    fillSeries(2);
    // The excitation is moved into the measured range of 300 to 420 nm; at fillSeries' 250 nm the
    // band would lie outside the data.
    view().Spektren[0]->Wellenlaenge = 350;
    view().Spektren[0]->ExBandbreite = 5;
    view().Spektren[1]->Wellenlaenge = 330;
    ASSERT_TRUE(runDialog<TRemoveScatterDia>("ActionRemoveScatter", [](TRemoveScatterDia& d) {
        // The width offered by the dialog is the one stored with the first spectrum.
        EXPECT_EQ(d.ae_ExBandwidth->text(), "5");
        EXPECT_EQ(d.aocb_RamanSolvents->currentText(), "Water");
        EXPECT_GT(d.aocb_RamanSolvents->count(), 1);
        d.aocb_Rayleigh1->setChecked(true);
        d.aocb_Rayleigh2->setChecked(false);
        d.aocb_Raman->setChecked(false);
        d.findChild<QRadioButton*>("aorg_InterpolationType0")->setChecked(true);
        d.aocb_AlleRechnen->setChecked(true);
        d.aocb_OrgLoeschen->setChecked(true);
        d.aocb_KeepLegend->setChecked(false);
        d.ApplyButton->click();
    }));
    TFrameSpectra& v = view();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s0 scatter peaks interpolated", "s1 scatter peaks interpolated"}));
    const TRemoveScatter& st = options().RemoveScatterSettings;
    EXPECT_EQ(st.Bandwidth, 5);
    EXPECT_EQ(st.Interp_Type, 0);
    // 350 +- 5 nm zeroed in the first, 330 +- 5 nm in the second; the rest untouched.
    const auto& y0 = v.Spektren[0]->OrdinatenWerte;
    // Index 50 is 350 nm, the centre. Index 46 is 346 nm and inside the band from 345 to 355,
    // index 40 is 340 nm and outside it.
    EXPECT_EQ(y0[50], 0);
    EXPECT_EQ(y0[46], 0);
    EXPECT_EQ(y0[40], 8);
    EXPECT_EQ(v.Spektren[1]->OrdinatenWerte[30], 0);
    // 350 nm lies outside the second spectrum's band of 325 to 335 nm, so its value stays at 8 + 1
    // = 9.
    EXPECT_EQ(v.Spektren[1]->OrdinatenWerte[50], 9);
    EXPECT_EQ(lastUndo(), scattertext::UndoText);
}

// Each case spoils the input in one way and expects the view unchanged. Without a band or with an
// unreadable width nothing reaches the undo list; an unsuitable spectrum is found only after the
// undo step exists.
TEST_F(FluorescenceDialogs, ScatterRemovalRefusesUnsuitableSpectra)
{
    const struct {
        const char* name;
        void (*spoil)(Spek_Type&);
        bool band;
        const char* bandwidth;
        std::vector<std::string> shown;
        bool undo;
    } cases[] = {
        {"no band chosen", [](Spek_Type&) {}, false, "10", {}, false},
        {"bandwidth not a number", [](Spek_Type&) {}, true, "ab", {"'ab' is not a valid floating point value"}, false},
        {"no excitation wavelength", [](Spek_Type& s) { s.Wellenlaenge = -1; }, true, "10", {scattertext::Unsuitable}, true},
        {"wavenumber axis", [](Spek_Type& s) { s.xachse = xunit::Wavenumber; }, true, "10", {scattertext::Unsuitable}, true},
        {"two values", [](Spek_Type& s) { s.AnzahlWerte = 2; s.OrdinatenWerte.resize(2); }, true, "10",
         {scattertext::Unsuitable}, true},
    };
    for (const auto& c : cases) {
        create();
        fillSeries(3);
        // Only the last of three spectra is spoiled, so the unchanged legends also show that the
        // two good ones before it were not corrected on their own.
        c.spoil(*view().Spektren[2]);
        prompts->shown.clear();
        runDialog<TRemoveScatterDia>("ActionRemoveScatter", [&c](TRemoveScatterDia& d) {
            d.aocb_AlleRechnen->setChecked(true);
            d.aocb_Rayleigh1->setChecked(c.band);
            d.aocb_Rayleigh2->setChecked(false);
            d.aocb_Raman->setChecked(false);
            d.ae_ExBandwidth->setText(c.bandwidth);
            d.ApplyButton->click();
        });
        EXPECT_EQ(legends(), (std::vector<std::string>{"s0", "s1", "s2"})) << c.name;
        EXPECT_EQ(prompts->shown, c.shown) << c.name;
        EXPECT_EQ(view().UndoContainer->Items().empty(), !c.undo) << c.name;
        // The choice of band is stored even when the run is refused.
        EXPECT_EQ(options().RemoveScatterSettings.rayleigh1, c.band) << c.name;
    }
}

// Checks shortcut, ribbon button and the number of spectra needed for each command. A button is
// found by its command's name with btn in front.
TEST_F(FluorescenceDialogs, TheCommandsAreOnTheirPagesWithTheirKeys)
{
    create();
    const struct {
        const char* id;
        const char* page;
        const char* key;
    } commands[] = {
        {"ActionEmSensCorrection", "atpFluorescence", "Ctrl+K"},
        {"ActionExIntCorrection", "atpFluorescence", "Ctrl+E"},
        {"ActionExWlAssignment", "atpFluorescence", "Ctrl+Shift+E"},
        {"ActionRemoveScatter", "atpFluorescence", "Ctrl+Shift+Y"},
        {"ActionCorrectSensitivity", "atpProcess", ""},
    };
    for (const auto& c : commands) {
        ASSERT_NE(action(c.id), nullptr) << c.id;
        EXPECT_EQ(action(c.id)->shortcut(), QKeySequence(c.key)) << c.id;
        platform::RibbonPage* page = win->ribbonPage(c.page);
        ASSERT_NE(page, nullptr) << c.page;
        EXPECT_NE(page->findChild<QToolButton*>(QString("btn") + c.id), nullptr) << c.id;
        // An empty view opens none of them; one spectrum opens each.
        EXPECT_FALSE(runDialog<QDialog>(c.id, [](QDialog& d) { d.reject(); })) << c.id;
    }
    fillSeries(1);
    for (const auto& c : commands)
        EXPECT_TRUE(runDialog<QDialog>(c.id, [](QDialog& d) { d.reject(); })) << c.id;
}

} // namespace
