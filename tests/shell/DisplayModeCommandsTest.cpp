// Stacking, scale and shift, the peak-label tools and the property and palette dialogs,
// driven through the main window as the program makes it: spectra opened by File Open,
// commands by their keys, actions and buttons.

#include "ShellFixture.h"

#include "core/Axes.h"
#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/chart/ChartTools.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "shell/Commands.h"
#include "view/ColorPaletteDialog.h"
#include "view/Palettes.h"
#include "view/PeakLabels.h"
#include "view/PeriodicSystem.h"
#include "view/SpectraPropertiesDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <bit>
#include <cmath>
#include <cstdint>

using namespace ardeno;
using platform::chart::LineSeries;

namespace {

// The helpers go through view() at each call, so after a test makes a new page they reach that
// page's spectra and chart. A reference taken from them stays with its old object and must not be
// used once the page or the window is gone.
class DisplayModes : public test::ShellFixture {
protected:
    // The tests use the result without a null check, so the id has to be one that the action
    // module knows.
    QAction* action(const char* id) { return ActionDataModule1()->action(id); }
    // Curve k and spectrum k belong together: series(k) draws the record that spek(k) returns, and
    // the tests compare the two by that index.
    LineSeries& series(int k) { return *view().SpectraChart->series(k); }
    Spek_Type& spek(int k) { return *view().Spektren[static_cast<std::size_t>(k)]; }
    // Puts the file in the window's path list and calls the File Open handler itself, so no file
    // dialog has to be answered. The window must have been made first.
    void open(const std::string& file)
    {
        win->path.append(QString::fromStdString(file));
        ActionFileOpenExecute(*win);
    }
    // Runs `inside` once the next modal dialog is open.
    static void whenModal(std::function<void(QWidget*)> inside)
    {
        // A zero timer waits for the next turn of an event loop, which here is the dialog's own.
        // So whenModal has to be called before the command that opens the dialog, and `inside` has
        // to close it, or the command would not return to the test.
        QTimer::singleShot(0, [inside] {
            QWidget* modal = QApplication::activeModalWidget();
            // A failed ASSERT leaves this lambda only; the test body goes on after it.
            ASSERT_NE(modal, nullptr);
            inside(modal);
        });
    }
    void TearDown() override
    {
        // The custom palettes are not held by the fixture, so they outlive a test. One left behind
        // would upset the size of 1 that the palette test expects.
        customPalettes().clear();
        test::ShellFixture::TearDown();
    }
};

// The cases sit on both sides of each limit: 1 and 16 are refused, 2 and 15 are accepted.
TEST_F(DisplayModes, F10StacksTwoToFifteenSpectraAndRefusesOthers)
{
    TMainWin& w = createShown();
    struct Case {
        int spectra;
        bool stacked;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{15, true}, Case{16, false}}) {
        // Each case gets its own page, so the spectra come from its file alone and no stacking
        // state is carried over.
        w.CreateViewPage(ViewKind::Spectra);
        open(writeTqd("stack" + std::to_string(c.spectra) + ".tqd", c.spectra));
        // The whole message list is compared below, so only what F10 itself says may be in it.
        prompts->shown.clear();
        key(Qt::Key_F10);
        EXPECT_EQ(view().Stacked, c.stacked) << c.spectra;
        // The key, the action and the ribbon button share one state. After a refusal both must be
        // unchecked again, in step with the view's flag.
        EXPECT_EQ(action("ActionStackedSpectra")->isChecked(), c.stacked) << c.spectra;
        EXPECT_EQ(w.findChild<QToolButton*>("agbStackedSpectra")->isChecked(), c.stacked);
        // Stacking gives each spectrum an axis of its own in place of the common left axis: 15
        // spectra make 15 custom axes and hide the left one, while a refused 16 leaves 0 and the
        // left axis in view.
        EXPECT_EQ(view().SpectraChart->customAxisCount(), c.stacked ? c.spectra : 0) << c.spectra;
        EXPECT_EQ(view().SpectraChart->leftAxis().visible, !c.stacked);
        EXPECT_EQ(prompts->shown, c.stacked ? std::vector<std::string>{}
                                            : std::vector<std::string>{"Stacking available for 2 - 15 spectra"});
        if (c.stacked) {
            // The same key switches back, and the custom axes must go with the mode.
            key(Qt::Key_F10);
            EXPECT_FALSE(view().Stacked);
            EXPECT_EQ(view().SpectraChart->customAxisCount(), 0);
            EXPECT_TRUE(view().SpectraChart->leftAxis().visible);
        }
    }
}

// Follows offsets from the drawing into the data and back: they are set on the records, drawn,
// applied, undone, reset and applied again as neutral values. The steps build on each other, so
// their order matters.
TEST_F(DisplayModes, ScaleAndShiftModesAndApplyingTheOffsetsWithUndo)
{
    TMainWin& w = createShown();
    open(writeTqd("shift.tqd", 3));
    ASSERT_EQ(view().Spektren.size(), 3u);
    // Applying needs the mode.
    action("ActionScaleShiftApply")->trigger();
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "Not possible.\r\nActivate Scale&Shift mode first!");

    action("ActionScaleShiftSpectrum")->trigger();
    EXPECT_TRUE(view().Shifted);
    EXPECT_TRUE(w.findChild<QToolButton*>("agbScaleShift")->isChecked());
    // Exactly one offset mode is checked.
    struct Mode {
        const char* id;
        int shiftMode;
    };
    // The numbers don't follow the order of the actions: X is 1, XY is 0 and Y is 2. Each action
    // is triggered in turn and all three check marks are read each time, so a mark left on by the
    // mode before would show.
    const Mode modes[] = {{"ActionScaleShiftXOffset", 1}, {"ActionScaleShiftXYOffset", 0}, {"ActionScaleShiftYOffset", 2}};
    for (const Mode& m : modes) {
        action(m.id)->trigger();
        EXPECT_EQ(view().ShiftMode, m.shiftMode);
        for (const Mode& other : modes)
            EXPECT_EQ(action(other.id)->isChecked(), other.shiftMode == m.shiftMode) << m.id << " " << other.id;
    }

    // Offsets as the drag leaves them: x only, y with a scale, and none.
    const std::vector<double> y1 = spek(1).OrdinatenWerte;
    // Like y1, this is a copy from before any change; the checks after undo and reset compare with
    // it.
    const double start0 = spek(0).StartX;
    spek(0).xOffset = 25;
    spek(1).yOffset = 0.1;
    spek(1).yScalefactor = 2;
    // Writing the fields does not redraw by itself, so the chart is recalculated before its values
    // are read.
    view().ReCalcPlotSpectra();
    EXPECT_DOUBLE_EQ(series(0).xValues()[0], start0 + 25) << "drawn shifted";
    // A copy of what is drawn before applying. Afterwards the data has changed but the offsets are
    // neutral, so the curve must come out the same.
    const std::vector<double> drawnY1 = series(1).yValues();
    action("ActionScaleShiftApply")->trigger();
    EXPECT_DOUBLE_EQ(spek(0).StartX, start0 + 25);
    EXPECT_EQ(spek(0).xOffset, 0);
    EXPECT_EQ(spek(1).yScalefactor, 1);
    for (std::size_t i = 0; i < y1.size(); ++i) {
        // Point i of the file holds 0.1 * (i + 1). The offset is added before scaling: point 0
        // gives (0.1 + 0.1) * 2 = 0.4, where scaling first would give 0.1 * 2 + 0.1 = 0.3.
        EXPECT_DOUBLE_EQ(GetYWert(spek(1), static_cast<int>(i), view().Achsen), (0.1 * (i + 1) + 0.1) * 2);
        EXPECT_DOUBLE_EQ(series(1).yValues()[i], drawnY1[i]) << "the picture stays";
    }
    // The tooltip names the step that undo would take back; the blank at its end is part of the
    // expected text.
    EXPECT_EQ(view().agbUndo->toolTip(), "Undo \"plot change => spectral data\" ");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(spek(0).StartX, start0);
    EXPECT_EQ(spek(1).OrdinatenWerte, y1);
    // The snapshot holds the offsets as well as the values. If only the values came back, the
    // curve would jump to its place from before the drag.
    EXPECT_EQ(spek(0).xOffset, 25) << "the offsets come back with the data";

    // Reset takes the offsets away without a snapshot; applying neutral offsets pushes one
    // and changes nothing else.
    const int steps = view().UndoContainer->Steps();
    action("ActionScaleShiftReset")->trigger();
    EXPECT_EQ(spek(0).xOffset, 0);
    EXPECT_EQ(spek(1).yOffset, 0);
    EXPECT_EQ(spek(1).yScalefactor, 1);
    EXPECT_EQ(view().UndoContainer->Steps(), steps);
    // Nothing is recalculated by the test here, so Reset has to redraw the chart on its own.
    EXPECT_DOUBLE_EQ(series(0).xValues()[0], start0);
    // These are the values of spectrum 1. With offset 0 and scale 1 the sum (y + 0) * 1 gives y
    // exactly, so the vectors can be compared without a tolerance.
    const std::vector<double> y0 = spek(1).OrdinatenWerte;
    action("ActionScaleShiftApply")->trigger();
    EXPECT_EQ(spek(1).OrdinatenWerte, y0);
    EXPECT_DOUBLE_EQ(spek(0).StartX, start0);
    EXPECT_EQ(view().agbUndo->toolTip(), "Undo \"plot change => spectral data\" ");

    action("ActionScaleShiftSpread")->trigger();
    EXPECT_TRUE(view().SpreadMode);
    EXPECT_TRUE(action("ActionScaleShiftSpread")->isChecked());
    // This action switched the mode on at the start, so a second trigger switches it off.
    action("ActionScaleShiftSpectrum")->trigger();
    EXPECT_FALSE(view().Shifted);
    EXPECT_FALSE(action("ActionScaleShiftSpectrum")->isChecked());

    // Spreading needs two series: a view of one springs back.
    w.CreateViewPage(ViewKind::Spectra);
    open(writeTqd("one.tqd", 1));
    // Triggering a checkable action sets its check mark first, so the refusal has to take the mark
    // back as well as leave the flag off.
    action("ActionScaleShiftSpread")->trigger();
    EXPECT_FALSE(view().SpreadMode);
    EXPECT_FALSE(action("ActionScaleShiftSpread")->isChecked());
}

TEST_F(DisplayModes, LabelModesAreExclusiveAndTidyUpWhenLeft)
{
    TMainWin& w = createShown();
    open(writeTqd("labels.tqd", 2));
    key(Qt::Key_F4);
    // The mode buttons are used with the manual label row open, and the click that closes the row
    // is tested at the end.
    w.agbManualPeakLabels->click();
    ASSERT_TRUE(view().ManualLabels);
    struct Mode {
        platform::GlowButton* button;
        const char* id;
        LabelMode mode;
    };
    // One row ties a button, its action and its mode together, so each click can be checked
    // against all three.
    const Mode modes[] = {
        {w.agbAddCustomLabel, "ActionManualLabelsAddLabel", LabelMode::Add},
        {w.agbMoveIndivLabel, "ActionManualLabelsMove", LabelMode::Move},
        {w.agbRemoveIndivLabel, "ActionManualLabelsRemoveIndiv", LabelMode::Remove},
        {w.agbAnnotateIndivLabel, "ActionManualLabelsAnnotate", LabelMode::Annotate},
    };
    for (const Mode& m : modes) {
        ASSERT_TRUE(m.button->isEnabled());
        m.button->click();
        EXPECT_EQ(view().ManualLabelMode, m.mode);
        // All four rows are read after each click, so a button or action that stays on from the
        // mode before is caught.
        for (const Mode& other : modes) {
            EXPECT_EQ(other.button->isDown(), other.mode == m.mode) << m.id << " " << other.id;
            EXPECT_EQ(action(other.id)->isChecked(), other.mode == m.mode) << m.id << " " << other.id;
        }
        // Each mode has its own helper: Add the nearest-point tool, Move the drag tool, Remove an
        // override cursor. Annotate uses none of them, so coming to it straight after Remove shows
        // that the cursor was taken back.
        EXPECT_EQ(view().NearestTool->active, m.mode == LabelMode::Add);
        EXPECT_EQ(view().DragMarksTool->active, m.mode == LabelMode::Move);
        EXPECT_EQ(QGuiApplication::overrideCursor() != nullptr, m.mode == LabelMode::Remove) << m.id;
    }
    // The loop ended in Annotate, so the next click on that button leaves the mode. The text is
    // there to show that leaving empties the field.
    w.aeManualLabelText->setText("picked");
    w.agbAnnotateIndivLabel->click(); // off again
    EXPECT_EQ(view().ManualLabelMode, LabelMode::None);
    EXPECT_TRUE(w.aeManualLabelText->text().isEmpty());
    // Remove is the mode to close the row from, because an override cursor holds for the whole
    // application and would stay after the row is gone.
    w.agbRemoveIndivLabel->click();
    w.agbManualPeakLabels->click(); // closing the row ends the mode
    EXPECT_EQ(view().ManualLabelMode, LabelMode::None);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w.agbRemoveIndivLabel->isDown());
}

// One chart goes through all label commands in turn, so each block starts from the labels that the
// block before it left.
TEST_F(DisplayModes, LabelsAreAddedRemovedAnnotatedAndCleared)
{
    TMainWin& w = createShown();
    fill(view(), 2);
    key(Qt::Key_F4);
    w.agbManualPeakLabels->click();
    view().SpectraChart->grab(); // lays out the labels
    // The count to measure by: one more after adding, the same again after removing, and the same
    // after restoring. It must be above 0, or the restore at the end would prove nothing.
    const std::size_t automatic = series(0).markTexts.size();
    ASSERT_GT(automatic, 0u);

    // Add: a double click puts a label at the point of the current spectrum nearest the mouse.
    w.ChangeSpectrumSelection(0);
    // The spectrum is selected before the mode starts, and the tool must then work on that
    // spectrum's curve.
    w.agbAddCustomLabel->click();
    EXPECT_EQ(view().NearestTool->series, &series(0));
    platform::chart::Chart& chart = *view().SpectraChart;
    // The axes turn values into pixels, so the place does not depend on the size of the chart. The
    // point nearest x = 401 has index 1, which is the key looked for in markTexts.
    const QPointF at(chart.bottomAxis().pixelOf(401), chart.leftAxis().pixelOf(1));
    // The mouse is played by hand in the order a user moves it: first over the point, so that the
    // tool can find it, then the double click.
    view().NearestTool->hover(chart, at);
    emit chart.doubleClicked(at);
    ASSERT_EQ(spek(0).Peaks.size(), automatic + 1);
    EXPECT_TRUE(series(0).markTexts.count(1));

    // Remove: a click on a label's box.
    w.agbRemoveIndivLabel->click();
    // The label boxes come from drawing, so the chart is drawn again before markRects is read;
    // otherwise the new label would have no box yet.
    chart.grab();
    ASSERT_FALSE(series(0).markRects().empty());
    // Whichever label comes first will do, since only the count and this one index are checked.
    // The centre of its box is sure to lie inside it.
    const auto [point, box] = series(0).markRects().front();
    emit chart.mousePressed(box.center(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(series(0).markTexts.count(point));
    EXPECT_EQ(spek(0).Peaks.size(), automatic);

    // Annotate: a click hands the label's text to the field, typing changes the label.
    w.agbAnnotateIndivLabel->click();
    // Drawn again after the removal, so that the first box belongs to a label that still exists.
    chart.grab();
    const auto [point2, box2] = series(0).markRects().front();
    emit chart.mousePressed(box2.center(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(w.aeManualLabelText->text(), series(0).markTexts[point2]);
    // No button or key confirms the text: the change of the field alone must reach the label.
    w.aeManualLabelText->setText("my peak");
    EXPECT_EQ(series(0).markTexts[point2], "my peak");

    // Reset positions forgets moved labels; Remove all clears every spectrum's labels.
    series(0).markOffsets[point2] = QPointF(30, 30);
    action("ActionManualLabelsPosReset")->trigger();
    EXPECT_TRUE(series(0).markOffsets.empty());
    options().Plot_Peaklabels_AllSpectra = true;
    // Spectrum 1 gets a label although spectrum 0 is the selected one, so clearing only the
    // current spectrum would fail the test.
    spek(1).Peaks = {{1, "b"}};
    action("ActionManualLabelsRemoveAll")->trigger();
    EXPECT_TRUE(spek(0).Peaks.empty());
    EXPECT_TRUE(spek(1).Peaks.empty());
    EXPECT_FALSE(options().Plot_Peaklabels_AllSpectra);
    EXPECT_FALSE(w.aocb_PeakAllSpectra->isChecked());
    // -1 stands for no labelled spectrum. The option, its check box and this setting have to be
    // cleared together, or labels could return at the next recalculation.
    EXPECT_EQ(peakLabelRunSettings().labelledSpectrum, -1);
    EXPECT_TRUE(series(0).markTexts.empty());
    EXPECT_TRUE(series(1).markTexts.empty());

    // Restore: modes off, the labelled spectrum's manual labels go, automatic ones return.
    peakLabelRunSettings().labelledSpectrum = 0;
    // labelledSpectrum is 0, so the manual label to be dropped is put on spectrum 0. Move mode is
    // switched on next so that the restore has a mode to end.
    spek(0).Peaks = {{2, "manual"}};
    w.agbMoveIndivLabel->click();
    action("ActionManualLabelsRecreate")->trigger();
    EXPECT_EQ(view().ManualLabelMode, LabelMode::None);
    EXPECT_FALSE(w.agbMoveIndivLabel->isDown());
    EXPECT_EQ(series(0).markTexts.size(), automatic);
}

TEST_F(DisplayModes, ThePeriodicTableOpensOnceBesideTheWindow)
{
    TMainWin& w = createShown();
    action("ActionShowPSE")->trigger();
    // The view is still empty here, so the command must not make the dialog.
    EXPECT_EQ(TPSEDia::instance(), nullptr) << "needs a series";
    fill(view(), 1);
    action("ActionShowPSE")->trigger();
    TPSEDia* dia = TPSEDia::instance();
    ASSERT_NE(dia, nullptr);
    EXPECT_EQ(dia->size(), QSize(483, 275));
    EXPECT_FALSE(dia->isModal());
    action("ActionShowPSE")->trigger();
    // A second trigger must find the window that is open, not make another one.
    EXPECT_EQ(TPSEDia::instance(), dia);
    EXPECT_EQ(w.AdvOfficeStatusBar1->panelText(0), " 1 Spectra");
    dia->close();
    // Handles what closing has posted, before the fixture takes the main window away.
    QApplication::processEvents();
}

TEST_F(DisplayModes, PropertiesOpenModallyByCtrlShiftIAndAsAWindowThatFollowsClicks)
{
    TMainWin& w = createShown();
    open(writeTqd("props.tqd", 3));
    // Set up before the key press, because that call returns only after the dialog has closed.
    whenModal([](QWidget* modal) {
        auto* dia = qobject_cast<TSpectraProperties*>(modal);
        ASSERT_NE(dia, nullptr);
        EXPECT_EQ(dia->size(), QSize(370, 440));
        // Text set in the field and followed by Close must end up in the record; it is read from
        // spek(0) after the key press returns.
        dia->aeSpectrumLegende->setText("from the modal dialog");
        dia->findChild<QPushButton*>("btnClose")->click();
    });
    key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(spek(0).Text1.str(), "from the modal dialog") << "the dialog opens on the first entry";
    // Nothing is left of the modal dialog, so the instance found below can only come from the
    // action.
    EXPECT_EQ(TSpectraProperties::openInstance(), nullptr);

    action("ActionShowSpectraProperties")->trigger();
    TSpectraProperties* dia = TSpectraProperties::openInstance();
    ASSERT_NE(dia, nullptr);
    EXPECT_FALSE(dia->isModal());
    action("ActionShowSpectraProperties")->trigger();
    EXPECT_EQ(TSpectraProperties::openInstance(), dia) << "one instance";
    // A click on a curve shows its spectrum.
    view().ChartSeriesClick(1, Qt::LeftButton, Qt::NoModifier, QPointF(10, 10));
    // The same record is meant, not an equal one, so the addresses are compared. The list in the
    // dialog has to move along with the click.
    EXPECT_EQ(dia->Spektrum, &spek(1));
    EXPECT_EQ(dia->aocbSpectra_List->currentIndex(), 1);
    // Closing its page while it is open writes nothing anywhere.
    dia->aeSpectrumLegende->setText("page closed");
    // The page goes first, while the dialog still has an edited text for one of its spectra.
    // Closing the dialog afterwards must not touch that record, which went with the page.
    w.CloseActivePage();
    dia->close();
    // The instance is checked only after pending events have run, as a closed window may be
    // deleted by a posted event.
    QApplication::processEvents();
    EXPECT_EQ(TSpectraProperties::openInstance(), nullptr);
}

TEST_F(DisplayModes, ThePaletteDialogAppliesAPaletteAndUserPalettesOutliveTheRun)
{
    TMainWin& w = createShown();
    open(writeTqd("palette.tqd", 8));
    whenModal([](QWidget* modal) {
        auto* dia = qobject_cast<TColorPaletteDia*>(modal);
        ASSERT_NE(dia, nullptr);
        EXPECT_EQ(dia->size(), QSize(350, 540));
        dia->lbPalettes->setCurrentRow(12); // "Solid"
        // Adding a palette must not change which one is applied: row 12 is still the view's
        // palette afterwards, and the new one is only stored in the list.
        dia->tbAddPalette->click();
        dia->btnApply->click();
    });
    action("ActionColorPalette")->trigger();
    EXPECT_EQ(view().DefaultPalette, 12);
    // The colour is checked on a record and on a drawn curve, since Apply has to reach both. Eight
    // spectra are opened so that curve 7 exists.
    EXPECT_EQ(spek(1).Farbe, 0x0000FFu);
    EXPECT_EQ(platform::fromQColor(series(7).color), 0xFF0000u);
    ASSERT_EQ(customPalettes().size(), 1u);

    // Stored when the program closes, read when it starts.
    w.close();
    // The window is destroyed here, so w must not be used from now on. The list is then emptied,
    // so a palette found after create() can only have been read from the store.
    win.reset();
    customPalettes().clear();
    create();
    ASSERT_EQ(customPalettes().size(), 1u);
    EXPECT_EQ(customPalettes()[0].name, "Custom01");
}

} // namespace

// The chart shows what point access gives, bit for bit, after every change of the values or
// of the display: mode and unit switches, an in-place operation, undo and redo. Transmittance
// and log epsilon are kept per record after the first draw; none of those may show a kept
// value of before.
TEST_F(DisplayModes, ShownValuesFollowEditsUndoAndEveryDisplaySwitch)
{
    createShown();
    SpekList list;
    for (int k = 0; k < 2; ++k) {
        // Two kinds of record: k = 0 on a Raman shift axis, k = 1 in nm. Both start at 400 with
        // step 0.5, so 3000 points reach 1899.5.
        SpekPtr s = test::record(k == 0 ? xunit::RamanShift : xunit::Nanometer, yunit::Absorbance, 400, 0.5, {});
        // A peak on a base of 0.05, at point 1200 (x = 1000) for the first record and 1500 (x =
        // 1150) for the second. Every eleventh point is raised by 1e-4, so the curve is not quite
        // smooth. All values are above 0, as the logarithm needs.
        for (int i = 0; i < 3000; ++i)
            s->OrdinatenWerte.push_back(0.05 + 1.5 * std::exp(-0.5 * std::pow((i - 1200 - 300 * k) / 80.0, 2)) +
                                        (i % 11 == 0 ? 1e-4 : 0.0));
        // The record was made without values, so the count is set by hand once they are in.
        s->AnzahlWerte = 3000;
        // Log epsilon divides by the concentration, so it has to be set and not zero.
        s->Konzentration = 0.002;
        if (k == 0) {
            s->xtransformtype = xtransform::WavelengthToRaman;
            s->Wl_StartX = 540;
            s->Wl_dX = 0.02;
            // The wavelength values are the same numbers back to front: the peak at point 1200
            // lies at 2999 - 1200 = 1799 here. A value taken from the wrong array would therefore
            // differ.
            s->WlWerte.assign(s->OrdinatenWerte.rbegin(), s->OrdinatenWerte.rend());
        }
        s->Text1 = ("shown " + std::to_string(k)).c_str();
        list.push_back(std::move(s));
    }
    SaveTqdListFile(list, path("shown.tqd"));
    open(path("shown.tqd"));
    ASSERT_EQ(view().Spektren.size(), 2u);
    ActionDataModule1()->execute("ActionZoomReset"); // the operations act on the visible range

    // The chart's values against point access, and what it shows for the second spectrum (the
    // operations act on the visible x range, which in nm holds only the nm record).
    const auto shown = [&](const std::string& step) {
        for (int k = 0; k < 2; ++k) {
            const Spek_Type& s = spek(k);
            const std::vector<double>& ys = series(k).yValues();
            const std::vector<double>& xs = series(k).xValues();
            // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing and this
            // lambda returns the values.
            EXPECT_EQ(ys.size(), s.OrdinatenWerte.size()) << step;
            int wrong = 0;
            for (std::size_t i = 0; i < ys.size(); ++i) {
                const double y = GetYWert(s, static_cast<int>(i), view().Achsen);
                const double x = GetXWert(s, static_cast<int>(i), view().Achsen);
                // Comparing bits is stricter than ==: it tells 0.0 from -0.0, and it accepts a NaN
                // that is the same on both sides. The counter rises only on a difference, so at
                // most three points per spectrum are reported.
                if ((std::bit_cast<std::uint64_t>(y) != std::bit_cast<std::uint64_t>(ys[i]) ||
                     std::bit_cast<std::uint64_t>(x) != std::bit_cast<std::uint64_t>(xs[i])) &&
                    ++wrong < 4)
                    ADD_FAILURE() << step << ": spectrum " << k << ", point " << i << " shows " << xs[i] << ", "
                                  << ys[i] << " for " << x << ", " << y;
            }
        }
        // The return type is deduced as a plain vector, so the caller gets a copy that later
        // redraws cannot change.
        return series(1).yValues();
    };

    action("ActionAxistypeY_Trans_Refl")->trigger();
    ASSERT_EQ(view().Achsen.YTyp, yunit::Transmittance);
    const std::vector<double> transmittance = shown("transmittance");
    ActionDataModule1()->execute("ActionNormalizePeak");
    const std::vector<double> normalized = shown("normalized in transmittance");
    // Makes sure that the operation changed something; otherwise the undo and redo checks would
    // pass without testing anything.
    EXPECT_NE(normalized, transmittance);
    ActionDataModule1()->execute("ActionUndoStep");
    EXPECT_EQ(shown("undone"), transmittance);
    ActionDataModule1()->execute("ActionRedoStep");
    EXPECT_EQ(shown("redone"), normalized);
    // Leaves the data unedited for the switches that follow.
    ActionDataModule1()->execute("ActionUndoStep");
    shown("undone again");

    struct Switch {
        const char* action;
        int x, y;
    };
    // Each row gives both units expected after its switch, and the axis it does not touch keeps
    // its value from the row before: the wavenumber switch still expects y = 4 from log epsilon.
    // Rows can't be reordered without changing these numbers. Transmittance comes back twice,
    // after other units were shown.
    for (const Switch sw : {Switch{"ActionAxistypeY_Trans_Refl_Proz", xunit::Nanometer, 12},
                            Switch{"ActionAxistypeY_logeps", xunit::Nanometer, 4},
                            Switch{"ActionAxistypeX_Wavenumbers", xunit::Wavenumber, 4},
                            Switch{"ActionAxistypeY_Trans_Refl", xunit::Wavenumber, 1},
                            Switch{"ActionAxistypeX_Wavel_nm", xunit::Nanometer, 1},
                            Switch{"ActionAxistypeY_Abs_Int", xunit::Nanometer, 2},
                            Switch{"ActionAxistypeY_Trans_Refl", xunit::Nanometer, 1}}) {
        action(sw.action)->trigger();
        EXPECT_EQ(view().Achsen.XTyp, sw.x) << sw.action;
        EXPECT_EQ(view().Achsen.YTyp, sw.y) << sw.action;
        shown(sw.action);
        // An edit and its undo are repeated in each display, since a value kept for one unit could
        // be renewed correctly and still be stale in another.
        ActionDataModule1()->execute("ActionNormalizePeak");
        shown(std::string(sw.action) + ", normalized");
        ActionDataModule1()->execute("ActionUndoStep");
        shown(std::string(sw.action) + ", undone");
    }
}
