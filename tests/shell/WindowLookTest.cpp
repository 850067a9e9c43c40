// The main window as a user first meets it: a ribbon that fits the window at every width
// without scrolling, captions as written, one dark style for both ways in, the command
// line's files opened into the shown window, readable file types and dialogs that fit.

#include "ShellFixture.h"

#include "core/Options.h"
#include "platform/QtPrompts.h"
#include "platform/ribbon/AppStyle.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"
#include "processing/SmoothDialog.h"
#include "shell/AppMenu.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace ardeno;

namespace {

class WindowLook : public test::ShellFixture {
protected:
    platform::Ribbon& ribbon() { return *win->AdvToolBarPager1; }
    QRect chartGeometry() const
    {
        const QWidget* chart = win->CurrentSpectraFrame->SpectraChart;
        return QRect(chart->mapTo(win.get(), QPoint(0, 0)), chart->size());
    }
    QToolButton* buttonOf(const char* id)
    {
        QAction* a = ActionDataModule1()->action(QString::fromLatin1(id));
        for (QToolButton* b : ribbon().findChildren<QToolButton*>())
            if (b->defaultAction() == a)
                return b;
        return nullptr;
    }
};

// Every control of a placed group is inside the ribbon, or in the drop-down of its collapsed
// group, whose button is inside the ribbon.
void expectReachable(platform::Ribbon& ribbon, platform::RibbonPage& page, int width)
{
    const auto inside = [&](const QWidget* w) {
        const QRect r(w->mapTo(&ribbon, QPoint(0, 0)), w->size());
        return r.left() >= 0 && r.right() < ribbon.width();
    };
    int placed = 0;
    for (platform::RibbonGroup* g : page.groups()) {
        if (!page.isGroupPlaced(g))
            continue;
        ++placed;
        const std::string where = page.objectName().toStdString() + "/" + g->objectName().toStdString() + " at " +
                                  std::to_string(width);
        EXPECT_TRUE(inside(g)) << where;
        const bool collapsed = g->layoutSize() == platform::RibbonGroup::Size::Collapsed;
        if (collapsed) {
            EXPECT_TRUE(g->collapseButton()->isVisible() && inside(g->collapseButton())) << where;
        }
        for (QWidget* w : g->findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w))
                continue;
            if (w == g->collapseButton() || !w->isVisibleTo(w->window()))
                continue;
            if (collapsed) {
                EXPECT_TRUE(g->popup()->isAncestorOf(w)) << where << " " << w->objectName().toStdString();
            } else {
                EXPECT_TRUE(w->isVisible() && inside(w)) << where << " " << w->objectName().toStdString();
            }
        }
    }
    EXPECT_GT(placed, 0) << page.objectName().toStdString();
}

// At 1024, 1280 and 1920 pixels every tab's commands are on the screen or one drop-down
// away, nothing scrolls, and switching tabs never moves the chart.
TEST_F(WindowLook, TheRibbonFitsTheWindowAndTheChartStaysPutBetweenTabs)
{
    createShown();
    for (int width : {1024, 1280, 1920}) {
        win->resize(width, 820);
        QApplication::processEvents();
        ASSERT_EQ(win->width(), width);
        ribbon().setActivePage(ribbon().page("atpPlot"));
        QApplication::processEvents();
        const QRect chart = chartGeometry();
        for (platform::RibbonPage* page : ribbon().pages()) {
            if (!ribbon().isPageVisible(page))
                continue;
            ribbon().setActivePage(page);
            QApplication::processEvents();
            expectReachable(ribbon(), *page, width);
            for (QScrollBar* bar : ribbon().findChildren<QScrollBar*>())
                EXPECT_FALSE(bar->isVisible()) << page->objectName().toStdString();
            EXPECT_EQ(chartGeometry(), chart) << page->objectName().toStdString() << " at " << width;
        }
    }
    // Wide, the Plot/Views tab shows its groups in their large size as far as they fit.
    ribbon().setActivePage(ribbon().page("atpPlot"));
    QApplication::processEvents();
    EXPECT_EQ(ribbon().page("atpPlot")->groups().front()->layoutSize(), platform::RibbonGroup::Size::Large);
}

// A literal ampersand stays one on a two-line caption; a group whose commands this edition
// hides takes no room, and a group of the same tab with commands stays.
TEST_F(WindowLook, CaptionsKeepTheirAmpersandAndAnEmptyGroupIsNotShown)
{
    createShown();
    win->resize(1920, 820);
    QApplication::processEvents();
    struct Case {
        const char* id;
        const char* page;
        const char* caption;
    };
    for (const Case& c : {Case{"ActionPeaksFWHM", "atpAnalyze", "Peaks &&\nFWHM"},
                          Case{"ActionScaleShiftSpectrum", "atpPlot", "Scale &&\nShift"}}) {
        ribbon().setActivePage(ribbon().page(c.page));
        QApplication::processEvents();
        QToolButton* b = buttonOf(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        platform::RibbonGroup* group = nullptr;
        for (QWidget* w = b; w && !group; w = w->parentWidget())
            group = qobject_cast<platform::RibbonGroup*>(w);
        ASSERT_NE(group, nullptr) << c.id;
        // In each size of its group.
        group->setLayoutSize(platform::RibbonGroup::Size::Large);
        EXPECT_EQ(b->text(), c.caption) << c.id;
        group->setLayoutSize(platform::RibbonGroup::Size::Small);
        EXPECT_EQ(b->text(), QString(c.caption).replace('\n', ' ')) << c.id;
    }
    platform::RibbonPage* analyze = ribbon().page("atpAnalyze");
    ribbon().setActivePage(analyze);
    QApplication::processEvents();
    ASSERT_FALSE(ActionDataModule1()->action("ActionMixtureAnalysis")->isVisible()) << "this edition hides it";
    EXPECT_FALSE(analyze->isGroupPlaced(analyze->group("atbMixtures")));
    EXPECT_TRUE(analyze->isGroupPlaced(analyze->group("atbPeaks")));
    // The command shown again brings its group back.
    ActionDataModule1()->action("ActionMixtureAnalysis")->setVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(analyze->isGroupPlaced(analyze->group("atbMixtures")));
}

// Office 2019 Black from the options page darkens the chart as the ribbon's style box does,
// and a second Apply keeps it dark.
TEST_F(WindowLook, ADarkStyleFromTheOptionsPageDarkensTheChartAsTheStyleBoxDoes)
{
    constexpr int Office2019Black = 12;
    createShown();
    fill(view(), 2);
    win->aocb_AppStyle->setCurrentIndex(Office2019Black);
    emit win->aocb_AppStyle->activated(Office2019Black);
    const QColor boxBackground = view().SpectraChart->backgroundColor;
    const QColor boxLabels = view().SpectraChart->leftAxis().labelColor;
    EXPECT_EQ(boxBackground, QColor(0x33, 0x33, 0x33));

    // Back to white, then the same style through the options page.
    win->aocb_AppStyle->setCurrentIndex(AppStyleOffice2016White);
    emit win->aocb_AppStyle->activated(AppStyleOffice2016White);
    ASSERT_EQ(view().SpectraChart->backgroundColor, QColor(Qt::white));
    TTMSFrame& menu = *win->FileMenuFrame;
    win->AdvToolBarPager1->applicationButton()->click();
    menu.item(backstage::OptionsPage)->click();
    auto* style = menu.optionList()->findChild<QComboBox*>("General_appstyle");
    ASSERT_NE(style, nullptr);
    style->setCurrentIndex(Office2019Black);
    auto* apply = menu.findChild<QToolButton*>("agbOptionsApply");
    apply->click();
    EXPECT_TRUE(platform::currentAppLook().dark);
    EXPECT_EQ(view().SpectraChart->backgroundColor, boxBackground);
    EXPECT_EQ(view().SpectraChart->leftAxis().labelColor, boxLabels);
    apply->click();
    EXPECT_EQ(view().SpectraChart->backgroundColor, boxBackground) << "a second Apply keeps the style's chart";
}

// Files given at the start open once the window shows; their messages belong to it.
TEST_F(WindowLook, CommandLineFilesOpenIntoTheShownWindow)
{
    platform::QtPrompts boxes;
    setPrompts(&boxes);
    const std::string missing = path("missing.csv");
    win = std::make_unique<TMainWin>(parseCommandLine({"-multipleinstances", QString::fromStdString(missing)}));
    boxes.setParent(win.get());
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible()) << "nothing shows before the window";
    }

    bool seen = false, windowShown = false, owned = false;
    QString text;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen = true;
        windowShown = win->isVisible();
        owned = box->parentWidget() == win.get();
        text = box->text();
        box->accept();
    });
    poll.start();
    win->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 60000));
    setPrompts(&*prompts);
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(owned);
    EXPECT_TRUE(text.contains("missing.csv")) << text.toStdString();
}

// The open dialog shows its file types readably; the smoothing dialog shows all its tabs.
TEST_F(WindowLook, TheOpenFilterIsReadableAndTheSmoothingTabsFit)
{
    createShown();
    ActionDataModule1()->execute("ActionFileOpen");
    ASSERT_FALSE(prompts->fileDialogs.empty());
    const std::string filter = prompts->fileDialogs.back().filter;
    EXPECT_NE(filter.find("(*.asc)"), std::string::npos);
    EXPECT_EQ(filter.find('['), std::string::npos);

    fill(view(), 1);
    const bool shown = runDialog<TAdvSmoothDia>("ActionSmoothingOptions", [](TAdvSmoothDia& d) {
        auto* tabs = d.findChild<QTabWidget*>("AdvOfficePager11");
        ASSERT_NE(tabs, nullptr);
        const QTabBar* bar = tabs->tabBar();
        EXPECT_GE(bar->width(), bar->sizeHint().width());
        EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width());
        d.reject();
    });
    EXPECT_TRUE(shown);
}

} // namespace
