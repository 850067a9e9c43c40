/*
 * Runs the main window with real spectra views, once through opening, switching and closing pages
 * and once through starting with extreme settings. The fixture puts the prompts and the settings
 * root in place before the core settings are read, and each test then builds its own window. A
 * small spectrum is added where a page has to count as occupied or has to have something to draw.
 */
#include "core/CoreSettings.h"
#include "core/Options.h"
#include "shell/MainWin.h"
#include "platform/ribbon/ViewPager.h"
#include "support/TestEnvironment.h"
#include "view/SpectraFrame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ardeno;

namespace {

// A three-point spectrum added to the view and drawn.
void addSample(TFrameSpectra& view)
{
    SpekPtr s = NewSpek();
    s->Text1 = "sample";
    s->StartX = 400;
    s->dX = 1;
    // The count has to match the values given; with start 400 and step 1 the points lie at 400,
    // 401 and 402.
    s->OrdinatenWerte = {1.0, 2.0, 3.0};
    s->AnzahlWerte = 3;
    view.Spektren.push_back(std::move(s));
    // The list owns the spectrum now and s is empty, so the chart gets the plain pointer from the
    // list.
    view.ChartAddSpectrum(view.Spektren.back().get(), false);
    view.ReCalcPlotSpectra();
}

class SpectraPagesTest : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    test::ScopedSettingsRoot settingsRoot;
    void SetUp() override { initCoreSettings(); }
};

TEST_F(SpectraPagesTest, SpectraPagesHoldARealSpectraViewThatIsFreedOnClosing)
{
    TMainWin w;
    TFrameSpectra* view = w.CurrentSpectraFrame;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), "FrameSpectra1");
    EXPECT_EQ(view->parentWidget(), w.AdvOfficePager1->page(0));

    // Spectra in the view make a new tab for "newtab" and are freed with the page.
    addSample(*view);
    EXPECT_EQ(w.spectraCount(), 1);
    w.WMOpenCommandLine({"-newtab"});
    w.WMOpenCommandLine({"-newtab", "/no/such/file.csv"});
    // Two calls with -newtab leave one page more, not two.
    EXPECT_EQ(w.AdvOfficePager1->pageCount(), 2);
    EXPECT_EQ(w.CurrentSpectraFrame->objectName(), "FrameSpectra2");

    w.AdvOfficePager1->setActivePage(w.AdvOfficePager1->page(0));
    EXPECT_EQ(w.CurrentSpectraFrame, view);
    for (int style : {9, 11})
        w.ChangeAppStyle(style);
    EXPECT_EQ(options().AppStyle, 11);
    ASSERT_TRUE(w.CloseActivePage());
    // From here view belongs to a closed page, so the checks go through CurrentSpectraFrame. The
    // remaining page keeps its name and is not numbered again.
    EXPECT_EQ(w.AdvOfficePager1->pageCount(), 1);
    EXPECT_EQ(w.CurrentSpectraFrame->objectName(), "FrameSpectra2");
}

// Hand-edited settings that reach drawing are moved into range before the first paint.
TEST_F(SpectraPagesTest, HostileLayoutSettingsAreClampedBeforeTheViewPaints)
{
    {
        QFile f(settingsRoot.filePath());
        // QFile creates no folders, so the path has to exist before opening. The surrounding block
        // closes the file, which writes its content out before initOptions reads it.
        QDir().mkpath(QFileInfo(f).path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Options]\nPlot_Layout_AchsenFontSize=2147483647\nPlot_Layout_LegendeFontSize=-5\n"
                "Plot_Layout_BackgroundColor=-1\n");
    }
    initOptions();
    TMainWin w;
    w.show();
    TFrameSpectra* view = w.CurrentSpectraFrame;
    ASSERT_NE(view, nullptr);
    addSample(*view);
    // grab renders the view into a pixmap, which forces a paint with the adjusted values.
    EXPECT_FALSE(view->grab().isNull());
    EXPECT_EQ(options().PlotLayout.AxesFontSize, 200);
    EXPECT_EQ(options().PlotLayout.LegendeFontSize, 1);
    EXPECT_EQ(options().PlotLayout.ChartColor, 0xFFFFFF);
    initOptions();
}

} // namespace
