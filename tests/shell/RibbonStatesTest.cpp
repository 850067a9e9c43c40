/*
 * Checks how the ribbon's item states are derived from plain values and how the main window
 * applies them. The first tests need no window: they pass axis codes, a view state, a measurement
 * or a byte count to the deriving functions and compare the returned names, states and texts. The
 * later ones build a main window, change a view or measurement directly, call SetRibbons() and
 * then read the actions, boxes and status panels. That call has to come between the change and the
 * check, as it carries the state over to the ribbon.
 */
#include "shell/RibbonStates.h"
#include "shell/MainWin.h"

#include "acquisition/AcquisitionFrame.h"
#include "shell/Acquire.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"
#include "platform/chart/Chart.h"
#include "shell/Commands.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"
#include "view/SpectraFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>

#include <map>
#include <memory>

using namespace ardeno;

TEST(RibbonStates, AxisUnitCommands)
{
    const struct {
        int code;
        const char* x;
        const char* y;
    } cases[] = {
        {1, "ActionAxistypeX_Wavel_nm", "ActionAxistypeY_Trans_Refl"},
        {2, "ActionAxistypeX_Wavenumbers", "ActionAxistypeY_Abs_Int"},
        {3, "ActionAxistypeX_EVolt", "ActionAxistypeY_Epsilon"},
        {4, "ActionAxistypeX_Wavel_µm", "ActionAxistypeY_logeps"},
        {5, "ActionAxistypeX_Wavenumbers", "ActionAxistypeY_Abs_Int"}, // Raman shift; intensity
        {6, "ActionAxistypeX_keV", "ActionAxistypeY_Trans_Refl"},
        {7, "ActionAxistypeX_THz", nullptr},
        {8, "ActionAxistypeX_Pixels", nullptr},
        {9, nullptr, nullptr},
        {10, nullptr, "ActionAxistypeY_Counts_Sec"},
        {11, nullptr, nullptr},
        {12, nullptr, "ActionAxistypeY_Trans_Refl_Proz"},
        {13, nullptr, "ActionAxistypeY_Trans_Refl_Proz"},
        {14, nullptr, "ActionAxistypeY_Counts_Sec_mW"},
    };
    for (const auto& c : cases) {
        // EXPECT_STREQ takes two null pointers as equal and a null pointer as different from a
        // text, so the nullptr entries check that a code has no command.
        EXPECT_STREQ(xAxisCommand(c.code), c.x) << c.code;
        EXPECT_STREQ(yAxisCommand(c.code), c.y) << c.code;
    }
    // Counts per second changed to absorbance: only absorbance stays checked.
    int checked = 0;
    // By the table above, x code 5 gives ActionAxistypeX_Wavenumbers and y code 2 gives
    // ActionAxistypeY_Abs_Int. The count of 2 makes sure that both are checked and nothing else
    // is.
    for (const ItemState& s : axisUnitItemStates(5, 2))
        if (s.value) {
            ++checked;
            EXPECT_TRUE(std::string_view(s.name) == "ActionAxistypeX_Wavenumbers" ||
                        std::string_view(s.name) == "ActionAxistypeY_Abs_Int")
                << s.name;
        }
    EXPECT_EQ(checked, 2);
}

namespace {
std::map<std::pair<std::string, int>, bool> asMap(const std::vector<ItemState>& v)
{
    // The kind is part of the key because the same item can have a checked, a visible and an
    // enabled state. Reading a missing key with [] adds it as false, so a test for absence has to
    // use count().
    std::map<std::pair<std::string, int>, bool> m;
    for (const ItemState& s : v)
        m[{s.name, s.kind}] = s.value;
    return m;
}
} // namespace

TEST(RibbonStates, SpectraViewTable)
{
    SpectraViewState s;
    // The flag works in reverse: a legend that does not resize the chart is the movable one, so
    // its item is checked.
    s.legendResizesChart = false;
    s.ShiftMode = 2;
    s.PlotGridType = 1;
    s.Flipping = true;
    // Flipping is on, yet the button depends on the count as well: hidden with 1 spectrum, visible
    // with 2.
    s.spectraCount = 1;
    auto m = asMap(spectraViewItemStates(s));
    EXPECT_TRUE((m[{"ActionMovableLegend", ItemState::Checked}]));
    EXPECT_TRUE((m[{"ActionScaleShiftYOffset", ItemState::Checked}]));
    EXPECT_FALSE((m[{"ActionScaleShiftXYOffset", ItemState::Checked}]));
    EXPECT_TRUE((m[{"ActionGridDotted", ItemState::Checked}]));
    EXPECT_FALSE((m[{"ActionGridSolid", ItemState::Checked}]));
    EXPECT_FALSE((m[{"aosbFlipping", ItemState::Visible}])) << "one spectrum cannot flip";
    s.spectraCount = 2;
    EXPECT_TRUE((asMap(spectraViewItemStates(s))[{"aosbFlipping", ItemState::Visible}]));
    s.PlotGridType = 7; // other grid styles leave both items alone
    EXPECT_EQ(asMap(spectraViewItemStates(s)).count({"ActionGridSolid", ItemState::Checked}), 0u);
}

TEST(RibbonStates, AcquisitionTable)
{
    // Mode -1 and mode 1 bracket the odd step: -1 selects entry 0, while 1 to 4 select the entry
    // of the same number. The loop time is enabled for 3 and 4 only.
    const struct {
        int mode;
        int selection;
        bool loopTime;
    } cases[] = {{-1, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, true}, {4, 4, true}};
    for (const auto& c : cases) {
        TMeasurement m;
        m.AcquisitionMode = c.mode;
        const AcquisitionStates a = acquisitionStates(m);
        EXPECT_EQ(a.modeSelection, c.selection) << c.mode;
        EXPECT_EQ((asMap(a.items)[{"aseAcqLooptime", ItemState::Enabled}]), c.loopTime) << c.mode;
        EXPECT_EQ(a.deviceTypeText, "no device type selected");
    }
}

TEST(RibbonStates, MemoryUseText)
{
    // K stands for 1024 bytes: 614 / 1024 is 0.5996, shown as .6 after the grouped 12,345. Whole
    // amounts have no decimal place.
    EXPECT_EQ(memoryUseText(1024LL * 12345 + 614), "   memory use: 12,345.6 K");
    EXPECT_EQ(memoryUseText(1024), "   memory use: 1 K");
    EXPECT_EQ(memoryUseText(1024LL * 1234567), "   memory use: 1,234,567 K");
}

namespace {

// The main window as the program creates it, with a few named items added to the ribbon
// that the states are derived for.
struct RibbonWindow : ::testing::Test {
    test::ScopedPrompts prompts;
    test::ScopedSettingsRoot settingsRoot; // each window starts as on a fresh machine
    // Declared after the prompts and the settings root and reset in TearDown(), so the window is
    // gone before either of them is.
    std::unique_ptr<TMainWin> win;
    QAction* legend = nullptr; // "Show" of the legend, with its ribbon button
    QComboBox* selector = nullptr;
    QComboBox* mode = nullptr;

    void SetUp() override
    {
        initCoreSettings();
        initOptions();
        win = std::make_unique<TMainWin>();
        legend = ActionDataModule1()->action("ActionShowLegend");
        selector = win->aocbSpectraList; // the Spectra tab's own selector
        mode = acquireControls(*win).aocbAcquisitionmode;
    }
    void TearDown() override { win.reset(); }
    static void fill(TFrameSpectra& view, int n)
    {
        for (int i = 0; i < n; ++i) {
            // The view owns the record; the chart is given a plain pointer to it, so the record
            // has to be in the list first. The plot is recalculated once, after the last one.
            view.Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {1, 2, 3}));
            view.Spektren.back()->Text1 = ("s" + std::to_string(i)).c_str();
            view.ChartAddSpectrum(view.Spektren.back().get(), false);
        }
        view.ReCalcPlotSpectra();
    }
};

} // namespace

TEST_F(RibbonWindow, StatesFollowTheCurrentPageKind)
{
    TFrameSpectra* first = win->CurrentSpectraFrame;
    ASSERT_NE(first, nullptr);
    fill(*first, 3);
    first->SpectraChart->legend().visible = true;
    // Counted from 0, so the selector has to stand on the second entry, "s1".
    first->Frame_SpekNummer = 1;
    win->SetRibbons();
    EXPECT_TRUE(legend->isChecked());
    EXPECT_EQ(selector->count(), 3);
    EXPECT_EQ(selector->itemText(2), "s2");
    EXPECT_EQ(selector->currentIndex(), 1);
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(0), "3 Spectra");
    EXPECT_TRUE(win->AdvOfficeStatusBar1->panelText(4).startsWith("   memory use: "));

    // An EEM page: the spectra-view buttons stay, the selector still shows the last view.
    win->CreateViewPage(ViewKind::EEM);
    // Both changes are made to the spectra view while the EEM page is current. The legend button
    // keeps its old state, but the selector drops from 3 entries to 2.
    first->SpectraChart->legend().visible = false;
    first->RemoveSpectrum(2);
    win->SetRibbons();
    EXPECT_EQ(win->CurrentPageType, ViewKind::EEM);
    EXPECT_TRUE(legend->isChecked()) << "table of the spectra view skipped";
    EXPECT_EQ(selector->count(), 2);

    // An acquisition page with mode -1 shows the first mode.
    platform::ViewPage* acq = win->CreateViewPage(ViewKind::Acquisition);
    ASSERT_NE(acq, nullptr);
    // Moved away from the first entry, so that index 0 below has to come from SetRibbons().
    mode->setCurrentIndex(3);
    win->CurrentAcquisitionFrame->Measurement->AcquisitionMode = -1;
    win->SetRibbons();
    EXPECT_EQ(mode->currentIndex(), 0);
}

TEST_F(RibbonWindow, AViewWithOneSpectrumStopsFlipping)
{
    TFrameSpectra* view = win->CurrentSpectraFrame;
    fill(*view, 2);
    options().Plot_FlipThrough_Interval = 1;
    ASSERT_TRUE(ActionDataModule1()->execute("ActionFlipThroughSpectra"));
    ASSERT_TRUE(view->Flipping);
    // With an interval of 1 the chart shows one of the two spectra at a time.
    EXPECT_EQ(view->SpectraChart->seriesCount(), 1);
    view->RemoveSpectrum(1);
    win->SetRibbons();
    EXPECT_FALSE(view->Flipping);
    EXPECT_EQ(view->SpectraChart->seriesCount(), 1);
    // The window is not shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the button would appear if the window did.
    EXPECT_FALSE(win->aosbFlipping->isVisibleTo(win.get()));
    EXPECT_FALSE(ActionDataModule1()->action("ActionFlipThroughSpectra")->isChecked());
}
