/*
 * Drives the ribbon, the tabbed pager, the status bar and the backstage as a user or a caller
 * would, then checks their state, object names and signals. Input arrives as public calls,
 * triggered actions, button clicks or events sent straight to a widget, so most effects can be
 * checked on the next line. Layout is the exception: the tests of shrinking groups resize through
 * CrowdedRibbon::showAt, which runs the event loop before any size is read. Object names matter
 * throughout, because many widgets are looked up by names built from the name of their owner or
 * command. Qt needs a QApplication before the widgets are built.
 */
#include "platform/ribbon/Backstage.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace ardeno::platform;

namespace {

// The search covers all descendants but not root itself. It gives null when the name is missing or
// belongs to a widget of another type, so a caller that dereferences the result relies on both.
template <class T> T* byName(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event may live on
    // the stack. It goes to the widget directly, whether or not that widget has the focus.
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(Ribbon, PagesGroupsAndItemsAreFoundByName)
{
    Ribbon ribbon("AdvToolBarPager1");
    RibbonPage* plot = ribbon.addPage("atpPlot", "Plot/Views");
    RibbonPage* acquire = ribbon.addPage("atpAcquire", "Acquire");
    RibbonGroup* g = acquire->addGroup("atbAcqControl", "Spectrometer && Acquisition Control");
    g->addDropDown("aocbAcquisitionmode", "mode:");
    SpinEdit* exp = g->addSpinEdit("aseAcqExpTime", "exposure:");
    g->addLabel("lAcqSelectedDeviceType", "no device type selected");

    EXPECT_EQ(ribbon.page("atpAcquire"), acquire);
    EXPECT_EQ(acquire->group("atbAcqControl"), g);
    EXPECT_NE(byName<QComboBox>(&ribbon, "aocbAcquisitionmode"), nullptr);
    EXPECT_EQ(byName<SpinEdit>(&ribbon, "aseAcqExpTime"), exp);
    EXPECT_EQ(byName<QLabel>(&ribbon, "lAcqSelectedDeviceType")->text(), "no device type selected");
    EXPECT_NE(byName<ApplicationButton>(&ribbon, "AdvShapeButton1"), nullptr);
    // No page has been activated yet, so the first one added must have become active by itself.
    EXPECT_EQ(ribbon.activePage(), plot);

    // The spy is attached after the pages are added, so it counts only the switch made by the next
    // line.
    QSignalSpy changed(&ribbon, &Ribbon::activePageChanged);
    ribbon.setActivePage(acquire);
    EXPECT_EQ(ribbon.activePage(), acquire);
    ASSERT_EQ(changed.count(), 1);
}

TEST(Ribbon, HiddenTabGivesWayAndCannotBeActivated)
{
    Ribbon ribbon("AdvToolBarPager1");
    RibbonPage* plot = ribbon.addPage("atpPlot", "Plot/Views");
    RibbonPage* evaluate = ribbon.addPage("atpEvaluate", "Evaluate");
    ribbon.setActivePage(evaluate);
    // Hiding the active page hands activation to the one still visible. The later request to
    // activate the hidden page is ignored and leaves atpPlot active.
    ribbon.setPageVisible(evaluate, false);
    EXPECT_EQ(ribbon.activePage(), plot);
    ribbon.setActivePage(evaluate);
    EXPECT_EQ(ribbon.activePage(), plot);
    EXPECT_FALSE(ribbon.isPageVisible(evaluate));
    ribbon.setPageCaption(plot, "PLOT/VIEWS");
    EXPECT_EQ(plot->caption(), "PLOT/VIEWS");
}

TEST(Ribbon, ButtonsFollowTheirActionsAndGlowButtonsKeepTheirDownState)
{
    Ribbon ribbon("AdvToolBarPager1");
    RibbonGroup* g = ribbon.addPage("atpPlot", "Plot/Views")->addGroup("atbLegend", "Legend");
    QAction legend("Show Legend");
    legend.setObjectName("ActionShowLegend");
    int triggered = 0;
    QObject::connect(&legend, &QAction::triggered, [&] { ++triggered; });

    QToolButton* large = g->addLargeButton(&legend);
    // The button's name is the action's object name with "Button" appended; other tests find
    // buttons by the same rule.
    EXPECT_EQ(large->objectName(), "ActionShowLegendButton");
    GlowButton* glow = g->addGlowButton("agbShowLegend", "Legend", QIcon(), false, &legend);

    // Both buttons are bound to the same action, so one change of its enabled state has to reach
    // the two of them.
    legend.setEnabled(false);
    EXPECT_FALSE(large->isEnabled());
    EXPECT_FALSE(glow->isEnabled());
    legend.setEnabled(true);
    EXPECT_TRUE(glow->isEnabled());

    glow->setDown(true);
    EXPECT_TRUE(glow->isDown());
    glow->click(); // a click inverts the state and runs the command once
    EXPECT_FALSE(glow->isDown());
    // One trigger after both setDown and click shows that setDown changes only the look of the
    // button and does not run the command.
    EXPECT_EQ(triggered, 1);
}

TEST(Ribbon, SpinEditSwitchesBetweenWholeAndFractionalNumbers)
{
    SpinEdit edit;
    edit.setValue(12.0);
    EXPECT_FALSE(edit.isFloatMode());
    edit.setFloatMode(true);
    edit.setValue(12.345);
    EXPECT_DOUBLE_EQ(edit.value(), 12.345);
    // Leaving float mode drops the fraction, so 12.345 becomes 12. The stored number itself
    // changes, not just its display.
    edit.setFloatMode(false);
    EXPECT_DOUBLE_EQ(edit.value(), 12.0);
}

TEST(Ribbon, QuickAccessMenuHidesButtonsAndMovesTheBarBelow)
{
    Ribbon ribbon("AdvToolBarPager1");
    ribbon.addPage("atpPlot", "Plot/Views");
    QAction undo("Undo");
    undo.setObjectName("ActionUndoStep");
    QToolButton* b = ribbon.quickAccessToolBar()->addAction(&undo);
    ribbon.show();
    QMenu* menu = byName<QMenu>(&ribbon, "apmQAT");
    ASSERT_NE(menu, nullptr);
    // Each entry is named after its action with "QATItem" appended. Its check mark stands for the
    // button being shown, so triggering it twice hides the button and brings it back.
    QAction* item = menu->findChild<QAction*>("ActionUndoStepQATItem");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    // isHidden reports the button's own state, whereas isVisible would also depend on its parents
    // being on screen.
    EXPECT_TRUE(b->isHidden());
    item->trigger();
    EXPECT_FALSE(b->isHidden());

    QAction* below = menu->findChild<QAction*>("apmQATBelow");
    // The entry is a toggle: the first trigger moves the bar into the bottom row and the second
    // moves it back. The bar gets a new parent each time, which is why the parent's name tells
    // where it is.
    below->trigger();
    EXPECT_TRUE(ribbon.isQuickAccessBelow());
    EXPECT_EQ(ribbon.quickAccessToolBar()->parentWidget()->objectName(), "AdvToolBarPager1BottomRow");
    below->trigger();
    EXPECT_EQ(ribbon.quickAccessToolBar()->parentWidget()->objectName(), "AdvToolBarPager1TopRow");
}

TEST(Ribbon, DoubleClickOnATabCollapsesAndExpands)
{
    Ribbon ribbon("AdvToolBarPager1");
    ribbon.addPage("atpPlot", "Plot/Views");
    ribbon.show();
    auto* tabs = byName<QTabBar>(&ribbon, "AdvToolBarPager1Tabs");
    const QPoint at = tabs->tabRect(0).center();
    // The event carries the centre of the first tab in local and global coordinates. It is sent
    // twice below, and each delivery flips the collapsed state.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, tabs->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(tabs, &dbl);
    EXPECT_TRUE(ribbon.isCollapsed());
    QApplication::sendEvent(tabs, &dbl);
    EXPECT_FALSE(ribbon.isCollapsed());
}

// ---------------------------------------------------------------------------------------

class ViewPagerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no pages carry over from one test to the
    // next.
    ViewPager pager{"AdvOfficePager1"};
    // The page is created without a parent and handed to the pager. The returned pointer is only
    // borrowed: closing the page deletes the object, and the pointer must not be followed after
    // that.
    ViewPage* add(const QString& name, const QString& caption)
    {
        auto* p = new ViewPage(name, caption);
        pager.addPage(p);
        return p;
    }
};

TEST_F(ViewPagerTest, ActivePageIsTheSamePageAfterTheTabsAreReordered)
{
    ViewPage* a = add("Spectra_1", "Spectra1");
    ViewPage* b = add("EEM_2", "EEM2");
    ViewPage* c = add("Spectra_3", "Spectra3");
    pager.setActivePage(b);
    // The order a, b, c becomes b, a, c. The active page is tied to the page object, so b stays
    // active while its index changes from 1 to 0.
    pager.moveTab(1, 0);
    EXPECT_EQ(pager.activePage(), b);
    EXPECT_EQ(pager.activePageIndex(), 0);
    EXPECT_EQ(pager.page(1), a);
    EXPECT_EQ(pager.indexOf(c), 2);
    EXPECT_EQ(b->objectName(), "EEM_2");
}

TEST_F(ViewPagerTest, ClosingActivatesThePageAndMayBeRefused)
{
    ViewPage* a = add("Spectra_1", "Spectra1");
    ViewPage* b = add("Acquisition_2", "Acquisition2");
    pager.setActivePage(a);
    ViewPage* seenActive = nullptr;
    bool refuse = true;
    // The slot answers through the bool pointer. It also records the active page while the signal
    // is being sent, which shows that the page is brought to the front before the question is
    // asked.
    QObject::connect(&pager, &ViewPager::pageClosing, [&](ViewPage*, int, bool* allow) {
        seenActive = pager.activePage();
        *allow = !refuse;
    });
    QSignalSpy closed(&pager, &ViewPager::pageClosed);

    EXPECT_FALSE(pager.closePage(b));
    EXPECT_EQ(seenActive, b);
    EXPECT_EQ(pager.pageCount(), 2);
    EXPECT_EQ(closed.count(), 0);

    refuse = false;
    // QPointer turns null when its object is deleted, so the check after closePage shows that the
    // page is gone by the time the call returns.
    QPointer<ViewPage> gone(b);
    EXPECT_TRUE(pager.closePage(b));
    EXPECT_TRUE(gone.isNull());
    ASSERT_EQ(closed.count(), 1);
    // The signal carries the index the page had before it was removed, which is 1 for the second
    // page.
    EXPECT_EQ(closed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(pager.activePage(), a);
}

TEST_F(ViewPagerTest, TheCloseButtonClosesItsOwnTab)
{
    ViewPage* a = add("Spectra_1", "Spectra1");
    add("Spectra_2", "Spectra2");
    pager.setActivePage(pager.page(1));
    // Emitting the tab widget's own signal stands in for a click on the close button of tab 0. Tab
    // 1 is active at this point, so a handler that closed the active page instead would fail the
    // check below.
    emit pager.tabWidget()->tabCloseRequested(0);
    ASSERT_EQ(pager.pageCount(), 1);
    EXPECT_NE(pager.page(0), a);
}

TEST_F(ViewPagerTest, RenamingChangesTheCaptionButNeverTheName)
{
    ViewPage* a = add("Spectra_1", "Spectra1");
    pager.show();
    struct Case {
        const char* typed;
        int key;
        const char* caption;
    };
    // The rows run in order on one page and build on each other: the first sets "Sample A", and
    // the next two must leave it as it is.
    const Case cases[] = {
        {"Sample A", Qt::Key_Return, "Sample A"},
        {"Discarded", Qt::Key_Escape, "Sample A"},
        {"   ", Qt::Key_Return, "Sample A"}, // an empty caption is not taken
    };
    for (const Case& c : cases) {
        pager.beginRename(a);
        // The editor exists only while a rename is in progress, so it is fetched anew for each
        // row. Return or Escape ends the rename, after which renameEditor() is null and this
        // pointer should not be used.
        QLineEdit* edit = pager.renameEditor();
        ASSERT_NE(edit, nullptr);
        edit->setText(c.typed);
        pressKey(edit, c.key);
        EXPECT_EQ(a->caption(), c.caption) << c.typed;
        EXPECT_EQ(pager.tabWidget()->tabText(0), c.caption);
        EXPECT_EQ(a->objectName(), "Spectra_1");
        EXPECT_EQ(pager.renameEditor(), nullptr);
    }
}

TEST_F(ViewPagerTest, RemoveAllPagesAsksNothing)
{
    add("Spectra_1", "Spectra1");
    add("Spectra_2", "Spectra2");
    bool asked = false;
    // The slot only notes that it was called. Unlike closePage, removeAllPages does not send
    // pageClosing, so a slot that would refuse has no say here.
    QObject::connect(&pager, &ViewPager::pageClosing, [&](ViewPage*, int, bool*) { asked = true; });
    pager.removeAllPages();
    EXPECT_EQ(pager.pageCount(), 0);
    EXPECT_EQ(pager.activePage(), nullptr);
    EXPECT_FALSE(asked);
}

TEST_F(ViewPagerTest, MouseMovingOntoAnotherTabIsReportedOnce)
{
    add("Spectra_1", "Spectra1");
    add("Spectra_2", "Spectra2");
    pager.show();
    QSignalSpy entered(&pager, &ViewPager::tabMouseEnter);
    QTabBar* bar = pager.tabWidget()->tabBar();
    // Both points lie on tab 1, one pixel apart. The first move enters the tab and is reported;
    // the second stays inside it and must not be.
    for (const QPoint& at : {bar->tabRect(1).center(), bar->tabRect(1).center() + QPoint(1, 0)}) {
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(0).toInt(), 1);
}

// ---------------------------------------------------------------------------------------

TEST(PanelStatusBar, PanelsHoldTextsByIndex)
{
    PanelStatusBar bar("AdvOfficeStatusBar1");
    for (int i = 0; i < 5; ++i)
        bar.addPanel(i == 4 ? 0 : 100);
    bar.setPanelText(0, " 3 Spectra");
    // Five panels give the indexes 0 to 4. Writing to index 7 has no effect, and reading it
    // returns an empty string.
    bar.setPanelText(7, "ignored");
    EXPECT_EQ(bar.panelText(0), " 3 Spectra");
    EXPECT_EQ(bar.panelText(7), "");
    EXPECT_EQ(byName<QLabel>(&bar, "AdvOfficeStatusBar1Panel0")->text(), " 3 Spectra");
}

TEST(Backstage, PagesStayChosenAndCommandItemsReportTheirTag)
{
    QWidget host;
    host.resize(600, 400);
    Backstage b("FileMenuFrame", &host);
    // An item with a widget is a page that can be chosen. An item without one, like Exit, is a
    // command whose click is reported through itemTriggered.
    b.addItem(4, "Recent Files", new QLabel("recent"));
    b.addItem(7, "Options", new QLabel("options"));
    b.addItem(0, "Exit");
    host.show();
    QSignalSpy triggered(&b, &Backstage::itemTriggered);

    b.openOver();
    EXPECT_TRUE(b.isOpen());
    // Nothing has been chosen yet, so the first opening shows the first page added, tag 4.
    EXPECT_EQ(b.currentTag(), 4);
    EXPECT_EQ(b.geometry(), host.rect());
    b.item(7)->click();
    EXPECT_EQ(b.currentTag(), 7);
    pressKey(&b, Qt::Key_Escape);
    EXPECT_FALSE(b.isOpen());
    b.openOver();
    // The choice outlives closing: tag 7 is still current, and reopening does not go back to the
    // first page.
    EXPECT_EQ(b.currentTag(), 7);

    b.item(0)->click();
    // The count of 1 covers the earlier click on tag 7 as well, so choosing a page does not send
    // the signal.
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toInt(), 0);
}

// Large captions of several words go on two lines instead of being cut short in a narrow
// group; the wrap follows later changes of the command's text. A literal ampersand stays
// a literal one on either line and never starts the second one.
TEST(Ribbon, LargeCaptionsWrapAtTheMiddleSpace)
{
    Ribbon ribbon("AdvToolBarPager1");
    RibbonGroup* g = ribbon.addPage("atpPlot", "Plot/Views")->addGroup("atbData", "Data");
    struct Case {
        const char* text;
        const char* large;
        const char* small;
    };
    // The break goes to the space that splits the text most evenly: "Paste from" and "Clipboard"
    // have 10 and 9 characters, against 5 and 14 for the other space. A single word stays on one
    // line, small buttons do not wrap, and a trailing "..." is dropped from both forms.
    const Case cases[] = {
        {"Paste from Clipboard", "Paste from\nClipboard", "Paste from Clipboard"},
        {"new Spectra View", "new Spectra\nView", "new Spectra View"},
        {"Settings", "Settings", "Settings"},
        {"Acquisition", "Acquisition", "Acquisition"},
        {"Peaks && FWHM...", "Peaks &&\nFWHM", "Peaks && FWHM"},
        {"Scale && Shift", "Scale &&\nShift", "Scale && Shift"},
    };
    for (const Case& c : cases) {
        auto* a = new QAction(c.text, &ribbon);
        QToolButton* large = g->addLargeButton(a, QString("large %1").arg(c.text));
        QToolButton* small = g->addSmallButton(a, QString("small %1").arg(c.text));
        EXPECT_EQ(large->text(), c.large) << c.text;
        EXPECT_EQ(small->text(), c.small) << c.text;
    }
    auto* a = new QAction("Save", &ribbon);
    QToolButton* b = g->addLargeButton(a, "renamed");
    // The button was made while the text was "Save", so the new text must reach it and be wrapped
    // again. Of the three spaces, the middle one gives 9 and 8 characters.
    a->setText("Save Data as RRUFF");
    EXPECT_EQ(b->text(), "Save Data\nas RRUFF");
    EXPECT_EQ(g->addMenuButton("menu", "Paste from Clipboard", {}, new QMenu(&ribbon), true)->text(),
              "Paste from\nClipboard");
}

namespace {

QIcon squareIcon()
{
    // A filled pixmap gives the actions a real icon without needing an image file.
    QPixmap p(32, 32);
    p.fill(Qt::darkBlue);
    return QIcon(p);
}

// A ribbon of three groups of large buttons, a group of drop-down lists and an empty group,
// shown at a given width.
struct CrowdedRibbon {
    // Members are initialised in the order they are declared, so ribbon has to stay above page,
    // whose initialiser calls it.
    Ribbon ribbon{"AdvToolBarPager1"};
    RibbonPage* page = ribbon.addPage("atpPlot", "Plot/Views");
    // Indexes 0 to 2 are the button groups from left to right, 3 is the group of lists and 4 the
    // group whose only command is hidden. The pointers are not owned here.
    QList<RibbonGroup*> groups;
    QList<QAction*> actions;
    QAction* hidden = nullptr;

    CrowdedRibbon()
    {
        for (int g = 0; g < 3; ++g) {
            RibbonGroup* group = page->addGroup(QString("atb%1").arg(g), QString("Group %1").arg(g));
            for (int b = 0; b < 8; ++b) {
                // The two digits are the group and the button. For g = 2 and b = 2 the text is
                // "Command number 22", the name is "Action22" and the place in actions is 2 * 8 +
                // 2 = 18.
                auto* a = new QAction(squareIcon(), QString("Command number %1%2").arg(g).arg(b), &ribbon);
                a->setObjectName(QString("Action%1%2").arg(g).arg(b));
                group->addLargeButton(a);
                actions.append(a);
            }
            groups.append(group);
        }
        RibbonGroup* lists = page->addGroup("atbLists", "Lists");
        lists->addDropDown("cbFont", "Font");
        lists->addSpinEdit("seSize", "Size");
        groups.append(lists);
        RibbonGroup* empty = page->addGroup("atbEmpty", "Empty");
        hidden = new QAction("Only hidden", &ribbon);
        hidden->setVisible(false);
        empty->addLargeButton(hidden, "btnHidden");
        groups.append(empty);
    }
    void showAt(int width)
    {
        ribbon.resize(width, ribbon.sizeHint().height());
        ribbon.show();
        // Runs the pending resize and layout events, so that the group sizes read afterwards
        // belong to the new width.
        QApplication::processEvents();
    }
};

// Every item of every placed group lies inside the page, or in the drop-down of its
// collapsed group.
void expectAllReachable(RibbonPage* page, int width)
{
    for (RibbonGroup* g : page->groups()) {
        if (!page->isGroupPlaced(g))
            continue;
        const QRect inPage(g->mapTo(page, QPoint(0, 0)), g->size());
        EXPECT_LE(inPage.right(), page->width()) << g->objectName().toStdString() << " at " << width;
        if (g->layoutSize() == RibbonGroup::Size::Collapsed) {
            // A failed ASSERT returns from this helper only, and the calling test carries on. It
            // also requires the helper to return void.
            ASSERT_NE(g->collapseButton(), nullptr);
            EXPECT_TRUE(g->collapseButton()->isVisible());
            for (QToolButton* b : g->findChildren<QToolButton*>()) {
                // isHidden is used because the buttons of a closed drop-down are not visible, yet
                // they still have to be checked. Buttons of hidden commands are left out.
                if (b != g->collapseButton() && !b->isHidden()) {
                    EXPECT_TRUE(g->popup()->isAncestorOf(b)) << b->objectName().toStdString();
                }
            }
            continue;
        }
        for (QWidget* w : g->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), page->width()) << w->objectName().toStdString() << " at " << width;
        }
    }
}

} // namespace

// Short of width, the rightmost groups shrink first, step by step, down to one button that
// drops the group's items down; wide enough, every group is large again. Nothing scrolls.
TEST(Ribbon, GroupsShrinkStepByStepFromTheRightToFitTheWidth)
{
    CrowdedRibbon r;
    using Size = RibbonGroup::Size;
    r.showAt(3000);
    for (RibbonGroup* g : r.groups)
        EXPECT_EQ(g->layoutSize(), Size::Large) << g->objectName().toStdString();
    EXPECT_FALSE(r.page->isGroupPlaced(r.groups[4])) << "a group of hidden commands takes no room";
    // With every group large, the right edge of the last placed group is the width the content
    // needs. The narrower widths below are derived from it.
    const int wide = r.groups[3]->geometry().right();

    // A little short: only the rightmost button group gives way.
    r.showAt(wide - 40);
    EXPECT_EQ(r.groups[0]->layoutSize(), Size::Large);
    EXPECT_EQ(r.groups[1]->layoutSize(), Size::Large);
    EXPECT_NE(r.groups[2]->layoutSize(), Size::Large);
    expectAllReachable(r.page, wide - 40);

    // Narrower and narrower: the rightmost button group passes through every size, and
    // never is larger than a group left of it.
    std::vector<Size> seen;
    // Starts just above the needed width and narrows by 20 until the third group has collapsed, or
    // gives up below 150. A size that lasted for less than one step could be missed, which would
    // fail the comparison of the whole sequence.
    for (int width = wide + 10; width >= 150 && (seen.empty() || seen.back() != Size::Collapsed); width -= 20) {
        r.showAt(width);
        expectAllReachable(r.page, width);
        // The comparison of the casts relies on the enumerators being declared from largest to
        // smallest, so a higher number means a smaller group.
        for (int i = 1; i < 3; ++i)
            EXPECT_GE(int(r.groups[i]->layoutSize()), int(r.groups[i - 1]->layoutSize()))
                << "the right one is smaller at " << width;
        EXPECT_FALSE(r.ribbon.findChild<QScrollBar*>()) << "no scroll bar";
        // Only changes are recorded, so a size that holds over several widths appears once, while
        // a return to an earlier size would show up as an extra entry.
        if (seen.empty() || seen.back() != r.groups[2]->layoutSize())
            seen.push_back(r.groups[2]->layoutSize());
    }
    EXPECT_EQ(seen, (std::vector<Size>{Size::Large, Size::Small, Size::IconOnly, Size::Collapsed}));

    // The collapsed group drops its buttons down; a click runs the command and closes it.
    RibbonGroup* collapsed = r.groups[2];
    collapsed->collapseButton()->click();
    ASSERT_TRUE(collapsed->popup()->isVisible());
    QSignalSpy triggered(r.actions[2 * 8 + 2], &QAction::triggered);
    // The button is still found below its group although it now sits in the drop-down. Its action
    // is entry 18, the one the spy watches.
    auto* button = collapsed->findChild<QToolButton*>("Action22Button");
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(button->text(), "Command\nnumber 22") << "the drop-down shows the large form";
    button->click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(collapsed->popup()->isVisible());

    // Wide again: every group is large, its items back in place; a command shown again
    // gives its group room.
    r.hidden->setVisible(true);
    r.showAt(3000);
    QApplication::processEvents();
    for (RibbonGroup* g : r.groups)
        EXPECT_EQ(g->layoutSize(), Size::Large) << g->objectName().toStdString();
    // This is the same object that was clicked in the drop-down. Seeing it while the drop-down is
    // closed shows that buttons are moved back into the group and not created again.
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(r.page->isGroupPlaced(r.groups[4]));
    expectAllReachable(r.page, 3000);
}
