// The Fluorescence/EEM commands as the user meets them: showing a view's spectra as an EEM
// page, and the layout, plot type, colour and grid-line toggles of the EEM view.

#include "ShellFixture.h"

#include "platform/chart/GridSeries.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/ViewPager.h"
#include "processing/FrameEEM.h"
#include "shell/Commands.h"
#include "shell/FileOpen.h"

#include "core/FileIO.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSet>
#include <QToolButton>

using namespace ardeno;
using ardeno::test::record;

namespace {

class FluorescenceCommands : public test::ShellFixture {
protected:
    // n emission spectra excited at 250, 260, ... with a peak moving along the emission axis.
    void fillSeries(int n)
    {
        TFrameSpectra& v = view();
        for (int k = 0; k < n; ++k) {
            std::vector<double> y(50);
            for (int j = 0; j < 50; ++j)
                y[static_cast<std::size_t>(j)] = 10 + 100 * std::exp(-0.02 * (j - 20 - k) * (j - 20 - k));
            v.Spektren.push_back(record(xunit::Nanometer, yunit::Intensity, 300, 2, y));
            v.Spektren.back()->Wellenlaenge = 250 + 10 * k;
            v.ChartAddSpectrum(v.Spektren.back().get(), false);
        }
        v.ReCalcPlotSpectra();
    }
    QAction* action(const char* id) { return ActionDataModule1()->action(QString::fromLatin1(id)); }
    bool run(const char* id) { return ActionDataModule1()->execute(QString::fromLatin1(id)); }
    TFrameEEM* eem() { return qobject_cast<TFrameEEM*>(win->CurrentEEMFrame.data()); }
    int pages() const { return win->AdvOfficePager1->pageCount(); }
};

TEST_F(FluorescenceCommands, A3DLandscapeOpensANewEEMPageEachTime)
{
    TMainWin& w = create();
    fillSeries(21);
    TFrameSpectra* source = w.CurrentSpectraFrame;
    ASSERT_TRUE(run("ActionShowEEM3D"));
    ASSERT_EQ(pages(), 2);
    EXPECT_EQ(w.CurrentPageType, ViewKind::EEM);
    EXPECT_EQ(w.AdvOfficePager1->activePage()->objectName(), "EEM_2");
    ASSERT_NE(eem(), nullptr);
    EXPECT_EQ(eem()->objectName(), "FrameEEM2");
    EXPECT_EQ(w.CurrentSpectraFrame.data(), source);
    EXPECT_EQ(eem()->EEMLayout, 0);
    EXPECT_EQ(eem()->Plottype, 1);
    EXPECT_TRUE(eem()->chart3D());
    EXPECT_EQ(eem()->gridSeries()->xCount(), 21);
    EXPECT_TRUE(action("ActionEEMonly")->isChecked());
    EXPECT_TRUE(action("ActionEEMIsoSurface")->isChecked());
    EXPECT_FALSE(action("ActionEEM_ContourPlot")->isChecked());
    EXPECT_FALSE(action("ActionEEM_ShowGridLines")->isChecked());
    // The view draws: the largest value of the landscape shows the palette's top colour.
    platform::chart::GridSeries& g = *eem()->gridSeries();
    const QImage img = eem()->EEMChart->toImage(eem()->EEMChart->size());
    bool top = false;
    for (int y = 0; y < img.height() && !top; ++y)
        for (int x = 0; x < img.width() && !top; ++x)
            top = QColor(img.pixel(x, y)) == g.levelColor(g.steps - 1);
    EXPECT_TRUE(top);

    // Again from the spectra page: a second EEM page; an existing one is not reused.
    w.AdvOfficePager1->setActivePage(w.AdvOfficePager1->page(0));
    w.DetectCurrentview();
    ASSERT_TRUE(run("ActionShowEEM3D"));
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(eem()->objectName(), "FrameEEM3");
}

// An excitation-emission matrix read from its table shows fluorescence intensities, and its
// 3-D landscape has the emission axis and its labels beside the landscape, never across it,
// however the landscape is turned.
TEST_F(FluorescenceCommands, AnEEMShowsIntensitiesAndItsEmissionLabelsBesideTheLandscape)
{
    TMainWin& w = create();
    w.resize(1280, 820);
    w.show();
    std::string table = "Wavelength";
    for (int ex = 250; ex < 400; ex += 10)
        table += "," + std::to_string(ex);
    table += "\n";
    for (int em = 280; em < 600; em += 4) {
        table += std::to_string(em);
        for (int ex = 250; ex < 400; ex += 10)
            table += "," + std::to_string(20 + 1000 * std::exp(-std::pow((em - ex - 80) / 30.0, 2)) *
                                                   std::exp(-std::pow((ex - 320) / 50.0, 2)));
        table += "\n";
    }
    writeFileAtomically(path("eem.csv"), table);
    w.path = {QString::fromStdString(path("eem.csv"))};
    ActionFileOpenExecute(w);
    ASSERT_EQ(view().Spektren.size(), 15u);
    EXPECT_EQ(view().SpectraChart->leftAxis().title, "Intensity");

    ASSERT_TRUE(run("ActionShowEEM3D"));
    ASSERT_TRUE(run("ActionEEM_SurfacePlot"));
    platform::chart::GridSeries& g = *eem()->gridSeries();
    QSet<QRgb> levels; // the landscape's colours, but the background's
    for (int k = 0; k < g.steps; ++k)
        if (g.levelColor(k) != eem()->EEMChart->backgroundColor)
            levels.insert(g.levelColor(k).rgb());
    ASSERT_GT(levels.size(), 10);
    for (double rotation : {40.0, 130.0, 220.0, 310.0}) {
        g.rotation = rotation;
        const QImage img = eem()->EEMChart->toImage(eem()->EEMChart->size());
        ASSERT_FALSE(g.depthAxisTextRects().empty()) << rotation;
        for (const QRectF& r : g.depthAxisTextRects()) {
            const QRect box = r.toAlignedRect() & img.rect();
            EXPECT_EQ(box, r.toAlignedRect()) << rotation << ": inside the chart";
            int surface = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    surface += levels.contains(img.pixel(x, y) | 0xFF000000u);
            EXPECT_EQ(surface, 0) << rotation << ": a label over the landscape";
        }
    }
}

TEST_F(FluorescenceCommands, ShowEEMNeedsSeveralSpectraOnASpectraPage)
{
    TMainWin& w = create();
    // No spectra: nothing at all.
    EXPECT_TRUE(run("ActionShowEEM2D"));
    EXPECT_EQ(pages(), 1);
    EXPECT_TRUE(prompts->shown.empty());
    // One spectrum: the message, for both commands.
    fillSeries(1);
    for (const char* id : {"ActionShowEEM2D", "ActionShowEEM3D"})
        EXPECT_TRUE(run(id));
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{NoEEMForSingleSpectrumText, NoEEMForSingleSpectrumText}));
    // An identification page: refused by the guard.
    fillSeries(3);
    w.CreateViewPage(ViewKind::Identity);
    EXPECT_FALSE(run("ActionShowEEM2D"));
    EXPECT_EQ(pages(), 2);
}

TEST_F(FluorescenceCommands, CtrlAltZShowsAContourWhoseGridIsTheViewsDisplay)
{
    TMainWin& w = createShown();
    TFrameSpectra& v = view();
    for (int k = 0; k < 3; ++k) {
        v.Spektren.push_back(record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0.1 * k, 1, 2}));
        v.ChartAddSpectrum(v.Spektren.back().get(), false);
    }
    v.Achsen.YTyp = yunit::Transmittance;
    v.ReCalcPlotSpectra();
    key(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(w.CurrentPageType, ViewKind::EEM);
    ASSERT_NE(eem(), nullptr);
    EXPECT_EQ(eem()->Plottype, 2);
    EXPECT_FALSE(eem()->chart3D());
    EXPECT_TRUE(action("ActionEEM_ContourPlot")->isChecked());
    for (std::size_t i = 1; i <= 3; ++i)
        for (std::size_t j = 1; j <= 3; ++j)
            EXPECT_DOUBLE_EQ(eem()->SpectralData[i][j], GetYWert(*v.Spektren[i - 1], static_cast<int>(j - 1), v.Achsen));
    // Spectra without excitation wavelengths by list position.
    EXPECT_EQ(eem()->SpectralData[3][0], 3);

    // The log scale over a contour ends as a colour grid, and its command is checked.
    eem()->aocbEEMlogScale->click();
    EXPECT_EQ(eem()->Plottype, 3);
    EXPECT_TRUE(action("ActionEEM_ColorGrid")->isChecked());
    EXPECT_FALSE(action("ActionEEM_ContourPlot")->isChecked());
}

TEST_F(FluorescenceCommands, TogglesActOnTheCurrentEEMViewOneOfEachGroup)
{
    TMainWin& w = create();
    // Without an EEM view a toggle changes nothing and springs back.
    action("ActionEEM_SurfacePlot")->trigger();
    EXPECT_FALSE(action("ActionEEM_SurfacePlot")->isChecked());

    fillSeries(5);
    ASSERT_TRUE(run("ActionShowEEM2D"));
    TFrameEEM& f = *eem();
    action("ActionEEM_SurfacePlot")->trigger();
    EXPECT_TRUE(f.chart3D());
    // Colour grid after surface: flat, and the surface unchecked.
    action("ActionEEM_ColorGrid")->trigger();
    EXPECT_FALSE(f.chart3D());
    EXPECT_EQ(f.Plottype, 3);
    EXPECT_FALSE(action("ActionEEM_SurfacePlot")->isChecked());
    EXPECT_TRUE(action("ActionEEM_ColorGrid")->isChecked());

    const struct {
        const char* id;
        int layout;
    } layouts[] = {{"ActionEEMatRight", 1}, {"ActionEEMabove", 2}, {"ActionEEMonly", 0}};
    for (const auto& c : layouts) {
        action(c.id)->trigger();
        EXPECT_EQ(f.EEMLayout, c.layout) << c.id;
        EXPECT_EQ(f.apSpectraPanel->isVisibleTo(&f), c.layout != 0) << c.id;
        for (const auto& other : layouts)
            EXPECT_EQ(action(other.id)->isChecked(), other.layout == c.layout) << c.id << " " << other.id;
    }

    action("ActionEEMColorRainbow")->trigger();
    EXPECT_EQ(f.colorType(), 7);
    EXPECT_TRUE(action("ActionEEMColorRainbow")->isChecked());
    EXPECT_FALSE(action("ActionEEMColor1")->isChecked());

    // Two presses of the grid lines leave everything as before.
    for (bool expected : {true, false}) {
        action("ActionEEM_ShowGridLines")->trigger();
        EXPECT_EQ(f.Grid_Lines, expected);
        EXPECT_EQ(f.gridSeries()->lines, expected);
        EXPECT_EQ(action("ActionEEM_ShowGridLines")->isChecked(), expected);
        EXPECT_EQ(f.agb_EEMGridLines->isChecked(), expected);
    }

    // The view's drop-down buttons hold the same commands.
    EXPECT_TRUE(f.agbEEMPlotType->menu()->actions().contains(action("ActionEEMIsoSurface")));
    EXPECT_TRUE(f.agbEEMColors->menu()->actions().contains(action("ActionEEMColorGray")));
    EXPECT_TRUE(f.agbEEMLayout->menu()->actions().contains(action("ActionEEMabove")));
    f.agbEEMPlotType->menu()->actions().at(1)->trigger();
    EXPECT_EQ(f.Plottype, 1);

    // The zoom commands act on the EEM view's chart and its own buttons.
    EXPECT_TRUE(run("ActionZoomHoriz"));
    EXPECT_EQ(f.EEMChart->zoom.direction, platform::chart::ZoomDirection::Horizontal);
    EXPECT_TRUE(f.agbZoomHoriz->isChecked());
    EXPECT_FALSE(f.agbZoomBoth->isChecked());
    f.EEMChart->bottomAxis().setMinMax(300, 310);
    EXPECT_TRUE(run("ActionZoomReset"));
    EXPECT_TRUE(f.EEMChart->bottomAxis().automatic());

    // Closing the page frees its series.
    ASSERT_TRUE(w.AdvOfficePager1->closePage(w.AdvOfficePager1->activePage()));
    EXPECT_EQ(w.CurrentEEMFrame, nullptr);
}

TEST_F(FluorescenceCommands, TheFluorescenceTabOffersTheEEMCommands)
{
    create();
    platform::RibbonPage* page = win->ribbonPage("atpFluorescence");
    ASSERT_NE(page, nullptr);
    for (const char* button : {"btnActionShowEEM2D", "btnActionShowEEM3D", "btnActionEEM_ContourPlot",
                               "btnActionEEMColorRainbow", "btnActionEEM_ShowGridLines"})
        EXPECT_NE(page->findChild<QToolButton*>(button), nullptr) << button;
    EXPECT_EQ(action("ActionShowEEM2D")->shortcut(), QKeySequence("Ctrl+Alt+Z"));
}

} // namespace

namespace {
// Pictures of the EEM view in each plot type for a look by eye; runs only when
// ARDENO_SCREENSHOT_DIR names a folder (under a real display, e.g. xvfb-run).
TEST_F(FluorescenceCommands, ScreenshotsOfThePlotTypes)
{
    const QString dir = qEnvironmentVariable("ARDENO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    TMainWin& w = create();
    fillSeries(21);
    w.resize(1280, 800);
    w.show();
    ASSERT_TRUE(run("ActionShowEEM3D"));
    run("ActionEEMatRight");
    const char* types[] = {"ActionEEM_SurfacePlot", "ActionEEMIsoSurface", "ActionEEM_ContourPlot", "ActionEEM_ColorGrid"};
    for (const char* id : types) {
        run(id);
        eem()->CursorTool->x = 330;
        eem()->CursorTool->y = 350;
        eem()->CursorToolChange();
        QTest::qWait(300);
        EXPECT_TRUE(w.grab().save(dir + "/eem-" + id + ".png"));
    }
}
} // namespace
