// The view-page commands, the command pictures and the editions, as the user meets them.

#include "ShellFixture.h"

#include "core/Edition.h"
#include "core/Undo.h"
#include "platform/chart/ChartTools.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/ViewPager.h"
#include "shell/CommandIcons.h"
#include "shell/Commands.h"

#include <QAction>
#include <QToolButton>

using namespace ardeno;

namespace {

using ViewPageCommands = test::ShellFixture;

// Duplicates the same source three times, as a stacked view, while flipping and with the multi
// cursor, and checks each time what the copy takes over.
TEST_F(ViewPageCommands, AltDDuplicatesTheViewIntoANewPage)
{
    TMainWin& w = createShown();
    fill(view(), 3);
    // The reference stays with the first view, while view() moves on to each copy as its page
    // becomes active.
    TFrameSpectra& source = view();
    // Gives the source something to undo; otherwise the empty history expected of the copy would
    // prove nothing.
    source.UndoContainer->AddUndoItem(source.Spektren, source.Achsen, "something");
    source.GlobalLineWidth = 3;
    source.Achsen.XTyp = 2;
    source.SpectraChart->backgroundColor = QColor(10, 20, 30);
    w.AdvOfficePager1->setCaption(w.AdvOfficePager1->page(0), "mine");
    ASSERT_TRUE(source.SetStacked(true));

    key(Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(w.AdvOfficePager1->pageCount(), 2);
    platform::ViewPage* page = w.AdvOfficePager1->activePage();
    EXPECT_EQ(page->caption(), "Copy of: mine");
    EXPECT_EQ(page->objectName(), "Spectra_2");
    TFrameSpectra& copy = view();
    // Without this check a command that failed to switch views would have the source compared with
    // itself below.
    ASSERT_NE(&copy, &source);
    EXPECT_EQ(copy.objectName(), "FrameSpectra2");
    ASSERT_EQ(copy.Spektren.size(), 3u);
    // The pointers must differ, because a shared record would carry an edit made in one view into
    // the other.
    EXPECT_NE(copy.Spektren[0].get(), source.Spektren[0].get()) << "a deep copy";
    EXPECT_EQ(copy.Spektren[2]->Text1.str(), "s2");
    EXPECT_EQ(copy.SpectraChart->seriesCount(), 3);
    EXPECT_EQ(copy.GlobalLineWidth, 3);
    EXPECT_EQ(copy.Achsen.XTyp, 2);
    EXPECT_EQ(copy.SpectraChart->backgroundColor, QColor(10, 20, 30));
    EXPECT_TRUE(copy.Stacked);
    EXPECT_FALSE(copy.UndoContainer->CanUndo()) << "a fresh undo history";

    // A flipping view is copied flipping over the same window.
    w.AdvOfficePager1->setActivePage(w.AdvOfficePager1->page(0));
    source.SetStacked(false);
    // Three spectra with an interval of 2 are more than the window shows, which flipping requires;
    // the copy then draws two curves.
    options().Plot_FlipThrough_Interval = 2;
    ASSERT_TRUE(ActionDataModule1()->execute("ActionFlipThroughSpectra"));
    key(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(view().Flipping);
    EXPECT_EQ(view().FlipStart, source.FlipStart);
    EXPECT_EQ(view().FlipEnd, source.FlipEnd);
    EXPECT_EQ(view().SpectraChart->seriesCount(), 2);

    // A view with the multi cursor: the copy shows it at the same x.
    w.AdvOfficePager1->setActivePage(w.AdvOfficePager1->page(0));
    w.SetRibbons();
    key(Qt::Key_F2);
    ASSERT_NE(source.MultiCursor, nullptr);
    // Moves the cursor to a chosen place, so the copy can match it only by taking the position
    // over.
    source.MultiCursor->x = 401.5;
    key(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(view().CursorTool_an);
    ASSERT_NE(view().MultiCursor, nullptr);
    // The copy needs a cursor object of its own, or moving one would move the other.
    EXPECT_NE(view().MultiCursor, source.MultiCursor);
    EXPECT_DOUBLE_EQ(view().MultiCursor->x, 401.5);
}

// A view without spectra gives one message and no new page.
TEST_F(ViewPageCommands, AnEmptyViewIsNotDuplicated)
{
    TMainWin& w = createShown();
    key(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(w.AdvOfficePager1->pageCount(), 1);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], NothingToDuplicateText);
}

TEST_F(ViewPageCommands, ViewsOfThisProgramAreOfferedTheOthersNot)
{
    create();
    TActionDataModule1& m = *ActionDataModule1();
    for (const char* id : {"ActionCreateSpectraPage", "ActionCreateAcquisitionPage", "ActionCreateIdentityPage",
                           "ActionCreateAutomationPage", "ActionCloseView", "ActionDuplicateTab"})
        EXPECT_NE(m.action(id), nullptr) << id;
    // Data, time-series and report pages have no view: their commands are disabled.
    for (const char* id : {"ActionCreateDataPage", "ActionCreateTimeseriesPage", "ActionCreateReportPage"})
        EXPECT_FALSE(m.action(id)->isEnabled()) << id;
}

TEST_F(ViewPageCommands, EveryVisibleRibbonButtonHasAPicture)
{
    // The theme is probed with a common icon name; without the theme the pictures cannot be found,
    // so the test skips instead of failing.
    TMainWin& w = createShown();
    if (QIcon::fromTheme("document-open").isNull())
        GTEST_SKIP() << "the Breeze icon theme is not installed";
    int buttons = 0;
    for (platform::RibbonPage* page : w.AdvToolBarPager1->pages())
        for (QToolButton* b : page->findChildren<QToolButton*>()) {
            // Visibility is judged against the button's own page, because the pages that are not
            // in front are hidden themselves. Buttons without an action have no command picture to
            // check.
            if (!b->defaultAction() || !b->isVisibleTo(page))
                continue;
            ++buttons;
            EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        }
    // Guards against an empty loop, in which no button would have been checked at all.
    EXPECT_GT(buttons, 0);
    // Every name of the table is a picture of the theme, in the light and the dark look.
    for (const char* theme : {"breeze", "breeze-dark"}) {
        // The theme name applies to the whole program, so each lookup below uses the look set
        // here.
        QIcon::setThemeName(theme);
        for (const CommandIconEntry& e : commandIconTable())
            EXPECT_TRUE(QIcon::hasThemeIcon(e.icon)) << theme << " " << e.id << " " << e.icon;
    }
    // Style 9 must select the dark pictures and style 11 the light ones, which also ends the test
    // on the light theme.
    w.ChangeAppStyle(9);
    EXPECT_EQ(QIcon::themeName(), "breeze-dark");
    w.ChangeAppStyle(11);
    EXPECT_EQ(QIcon::themeName(), "breeze");
}

// Looks up each edition's table by its code, then makes that code the one in force and asks again
// without a code.
TEST(Editions, EachCodeHasItsTableAndTheCodeInForceChoosesIt)
{
    const struct {
        int code;
        bool pyxo, qelBranding;
    } cases[] = {{edition::Pyxo, true, false},     {edition::Strovane, false, false}, {edition::Kwp, false, false},
                 {edition::Tamsorin, false, true}, {edition::Marev, false, false},    {edition::Brimwell, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(editionConstants(c.code).ShowPyxo, c.pyxo) << c.code;
        EXPECT_EQ(editionConstants(c.code).QELDeviceBranding, c.qelBranding) << c.code;
        initCoreSettings(c.code);
        // Compares addresses, not contents: two editions with equal flags would pass a comparison
        // of values even if the wrong table were chosen.
        EXPECT_EQ(&editionConstants(), &editionConstants(c.code)) << c.code;
    }
    // Called without a code after the loop, so the checks below and later tests do not run on a
    // code that the loop passed in.
    initCoreSettings();
    EXPECT_EQ(builtEdition(), edition::Brimwell) << "this build";
    EXPECT_EQ(editionConstants().ProductName, "Ardeno");
}

} // namespace
