// The application style chosen on the ribbon and what follows it: the chart colours, the
// tab captions, the accent colour selector; the canvas, line and font controls of the
// Spectra tab; the old style menu; readable indicators and fonts in the dark look.

#include "ShellFixture.h"

#include "platform/Colors.h"
#include "platform/ribbon/AppStyle.h"
#include "platform/ribbon/ColorSelector.h"
#include "platform/ribbon/Ribbon.h"
#include "shell/Commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

using namespace ardeno;

namespace {

// Takes a colour as 0xRRGGBB and masks each byte out, so 0x123456 gives red 18, green 52, blue 86.
// Bits above the red byte are dropped.
QColor rgb(unsigned v) { return QColor(int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF); }

// Both helpers go through the window at each call. After a command opens another spectra view,
// chart() therefore yields the chart of whatever view() then returns, and a reference kept from
// before would still name the old one.
class AppStyle : public test::ShellFixture {
protected:
    // The user picks a style in the ribbon's selector.
    void chooseStyle(int index)
    {
        win->aocb_AppStyle->setCurrentIndex(index);
        // QComboBox emits activated only when a user makes the choice, not for setCurrentIndex, so
        // the signal is sent by hand after the index is in place.
        emit win->aocb_AppStyle->activated(index);
    }
    platform::chart::Chart& chart() { return *view().SpectraChart; }
};

// Each row is applied from the same starting point, so no row can pass on colours left by the one
// before. The colour checks read the left and the bottom axis, the legend and the canvas.
TEST_F(AppStyle, StylesRecolourTheChartAndRenameTheTabs)
{
    struct Case {
        int style;
        std::optional<unsigned> background; // none: kept
        unsigned grid, axisLine, labels;
        bool upper, appColor;
        const char* fileButton; // the older styles show a picture instead
    } cases[] = {
        {9, 0x333333, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, false, true, "File"},  // Office 2016 Black
        {10, 0x808080, 0xC0C0C0, 0x666666, 0xC0C0C0, false, true, "File"}, // Office 2016 Gray
        {8, 0xFFFFFF, 0xC0C0C0, 0x666666, 0x000000, true, true, "FILE"},   // Office 2013 White
        {11, 0xFFFFFF, 0xC0C0C0, 0x666666, 0x000000, false, true, "File"}, // Office 2016 White
        {17, std::nullopt, 0xC0C0C0, 0x666666, 0x000000, false, false, "File"}, // Windows 7
        {3, std::nullopt, 0xC0C0C0, 0x666666, 0x000000, false, false, ""},      // Office 2007 Blue
    };
    createShown();
    fill(view(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        chooseStyle(0); // a style that keeps the chart colour
        // White is set after style 0 and before the style under test. For a row without a
        // background, such as style 17, value_or then expects this white, which shows that the
        // style left the canvas alone.
        chart().backgroundColor = Qt::white;
        chooseStyle(c.style);
        EXPECT_EQ(options().AppStyle, c.style);
        EXPECT_EQ(chart().backgroundColor, rgb(c.background.value_or(0xFFFFFF)));
        EXPECT_EQ(chart().leftAxis().grid.color, rgb(c.grid));
        EXPECT_EQ(chart().leftAxis().lineColor, rgb(c.axisLine));
        EXPECT_EQ(chart().bottomAxis().labelColor, rgb(c.labels));
        EXPECT_EQ(chart().legend().textColor, QColor(Qt::black)) << "the legend box is not transparent";
        EXPECT_EQ(win->AdvToolBarPager1->applicationButton()->text(), c.fileButton);
        QStringList tabs;
        auto* tabBar = win->AdvToolBarPager1->findChild<QTabBar*>();
        for (int i = 0; i < tabBar->count(); ++i)
            tabs << tabBar->tabText(i);
        // The comparison is case-sensitive, so "Spectra" does not pass for "SPECTRA" in the one
        // row that expects capitals.
        EXPECT_TRUE(tabs.contains(c.upper ? "SPECTRA" : "Spectra")) << tabs.join(',').toStdString();
        EXPECT_EQ(win->aocsAppColor->isEnabled(), c.appColor);
        // Of the rows here only style 9 counts as dark. Style 10 does not, although its canvas is
        // 0x808080 and its labels are as light as those of style 9.
        EXPECT_EQ(platform::currentAppLook().dark, c.style == 9);
    }
    // A transparent legend on a dark chart gets light text.
    chart().legend().transparent = true;
    // The legend is made transparent before the style is chosen, so the choice has to take the
    // flag into account. With the opaque box above, the text stayed black even on the 0x333333
    // canvas.
    chooseStyle(12);
    EXPECT_EQ(chart().legend().textColor, rgb(0xC0C0C0));
}

// Three ways to a canvas colour: one outside the table, which leaves the grid as it was; black,
// which brings its own grid and label colours; and one held in the layout, which a new view takes
// over.
TEST_F(AppStyle, CanvasColourOutsideTheTableChangesOnlyTheBackground)
{
    createShown();
    fill(view(), 2);
    // Remembered before the change, so the check does not depend on which colours the start style
    // uses.
    const QColor grid = chart().leftAxis().grid.color;
    win->aocsBackgroundColor->selectColor(rgb(0x123456));
    EXPECT_EQ(chart().backgroundColor, rgb(0x123456));
    EXPECT_EQ(chart().leftAxis().grid.color, grid);
    win->aocsBackgroundColor->selectColor(rgb(0x000000));
    EXPECT_EQ(chart().leftAxis().grid.color, rgb(0x808080));
    EXPECT_EQ(chart().bottomAxis().labelColor, rgb(0xC0C0C0));

    // A new spectra view takes a canvas colour the layout holds.
    options().PlotLayout.ChartColor = static_cast<int>(platform::fromQColor(rgb(0x333333)));
    // The command makes the new view the current one, so chart() below reads that view's chart and
    // not the one set to black above.
    ActionDataModule1()->execute("ActionCreateSpectraPage");
    EXPECT_EQ(chart().backgroundColor, rgb(0x333333));
}

// Each value is typed into a control's edit field and confirmed with Enter. Setting the text alone
// does not send returnPressed, so the signal is emitted by hand each time.
TEST_F(AppStyle, AxisAndLegendFontsOfTheCurrentView)
{
    createShown();
    fill(view(), 2);
    win->aofsAxesFont->setCurrentText("DejaVu Sans Mono");
    emit win->aofsAxesFont->lineEdit()->returnPressed();
    EXPECT_EQ(chart().bottomAxis().titleFont.family(), "DejaVu Sans Mono");
    EXPECT_EQ(chart().leftAxis().labelFont.family(), "DejaVu Sans Mono");
    win->aofssAxesFontsize->setCurrentText("16");
    emit win->aofssAxesFontsize->lineEdit()->returnPressed();
    EXPECT_EQ(chart().leftAxis().titleFont.pointSize(), 16);
    // A size other than the 16 of the axes, so that a mix-up between the axis and the legend
    // control would show.
    win->aofssLegendFontsize->setCurrentText("13");
    emit win->aofssLegendFontsize->lineEdit()->returnPressed();
    EXPECT_EQ(chart().legend().font.pointSize(), 13);

    // A size that is not a whole number: a conversion error, no font changes.
    win->aofssAxesFontsize->setCurrentText("1x");
    emit win->aofssAxesFontsize->lineEdit()->returnPressed();
    // An ASSERT, because the next line reads the first message and must not do so on an empty
    // list.
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find("1x"), std::string::npos);
    // Still the 16 set above: "1x" is refused as a whole, not read as 1.
    EXPECT_EQ(chart().leftAxis().titleFont.pointSize(), 16);
}

// One button hides the ribbon and shows the menu bar, the other reverses it. The bar is hidden and
// not deleted on the way back, since the pointer found earlier is still asked for its visibility
// at the end.
TEST_F(AppStyle, OldStyleMenuStandsInForTheRibbonAndBack)
{
    createShown();
    win->findChild<QToolButton*>("AdvGlowButton12")->click();
    EXPECT_FALSE(win->AdvToolBarPager1->isVisible());
    auto* bar = win->findChild<QMenuBar*>("OldStyleMenuBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    QMenu* file = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == "File")
            file = a->menu();
    ASSERT_NE(file, nullptr);
    // contains compares pointers, so the menu must hold the very action of the command module, not
    // a copy with the same caption.
    EXPECT_TRUE(file->actions().contains(ActionDataModule1()->action("ActionFileOpen")));
    win->findChild<QToolButton*>("AdvToolBarButton8")->click();
    EXPECT_TRUE(win->AdvToolBarPager1->isVisible());
    EXPECT_FALSE(bar->isVisible());
}

// The old-style menu offers what the edition offers: an edition's own menu only in that
// edition, the Fluorescence/EEM menu and the measurement-mode commands not where the edition
// hides them, and no menu whose commands are all hidden.
TEST_F(AppStyle, OldStyleMenuFollowsTheEdition)
{
    // The edition, whether the fluorescence menu and the mode commands are offered, and the menus
    // that belong to this edition alone.
    const struct {
        int edition;
        bool eem, modes;
        std::vector<QString> ownMenus;
    } cases[] = {
        {edition::None, true, true, {}},
        {edition::Kwp, false, false, {"Velquor"}},
        {edition::Tamsorin, false, false, {}},
        {edition::Marev, true, true, {"Marev"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        // The old window goes before its settings are reset, and the edition is set before the
        // next window is created, so each window is built under its own edition from start to end.
        win.reset();
        initCoreSettings();
        coreSettings().EditionVariant = c.edition;
        createShown();
        win->findChild<QToolButton*>("AdvGlowButton12")->click();
        auto* bar = win->findChild<QMenuBar*>("OldStyleMenuBar");
        ASSERT_NE(bar, nullptr);
        // Only visible entries are collected, so a menu that exists but is hidden counts as absent
        // in the checks below.
        std::map<QString, QMenu*> shown;
        for (QAction* a : bar->actions())
            if (a->isVisible())
                shown[a->text()] = a->menu();
        EXPECT_EQ(shown.count("Fluorescence/ EEM"), c.eem ? 1u : 0u);
        // "Brimwell" stands in no row's list, so its menu is expected to be absent in all four
        // editions.
        for (const char* own : {"Velquor", "Marev", "Brimwell"}) {
            const bool expected = std::find(c.ownMenus.begin(), c.ownMenus.end(), own) != c.ownMenus.end();
            EXPECT_EQ(shown.count(own), expected ? 1u : 0u) << own;
        }
        for (const auto& [title, menu] : shown) {
            const QList<QAction*> items = menu->actions();
            // any_of is false for an empty list, so a menu without entries fails as well as one
            // whose entries are all hidden.
            EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](QAction* a) { return a->isVisible(); }))
                << title.toStdString() << " has nothing to offer";
        }
        // Guards the lookup below: operator[] would add a null menu under a missing title, and the
        // call through it would crash.
        ASSERT_EQ(shown.count("Acquire"), 1u);
        const QList<QAction*> acquire = shown["Acquire"]->actions();
        const QAction* intensity = ActionDataModule1()->action("ActionAcqMMIntensity");
        ASSERT_TRUE(acquire.contains(intensity));
        // The command is in the menu in each edition, as asserted just above; what the edition
        // changes is its visibility.
        EXPECT_EQ(intensity->isVisible(), c.modes);
        // The fluorescence commands go with their tab, keys included.
        EXPECT_EQ(ActionDataModule1()->action("ActionShowEEM3D")->isVisible(), c.eem);
        EXPECT_EQ(ActionDataModule1()->action("ActionEmSensCorrection")->isVisible(), c.eem);
        EXPECT_EQ(ActionDataModule1()->action("ActionAcqConnectBrimwell")->isVisible(), false);
    }
}

// WCAG contrast ratio of two colours.
double contrast(QColor a, QColor b)
{
    // Relative luminance: each channel is scaled to 0..1, made linear, then weighted. The weights
    // add up to 1, so black gives 0 and white gives 1.
    const auto lum = [](QColor c) {
        const auto ch = [](double v) {
            v /= 255;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
    };
    const double la = lum(a), lb = lum(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Draws the button unchecked and checked and measures the pixels of its indicator. It must return
// void, because ASSERT_FALSE leaves the function with a plain return.
template <class Button> void expectVisibleIndicator(QStyle::SubElement element)
{
    SCOPED_TRACE(Button::staticMetaObject.className());
    QImage images[2];
    QRect indicator;
    // Unchecked comes first, so images[0] is off and images[1] is on. The rectangle left over from
    // the second pass serves both images, as the two buttons have the same text and size.
    for (bool on : {false, true}) {
        Button b("option");
        b.setChecked(on);
        b.resize(200, b.sizeHint().height());
        // The button is never shown, so it is polished by hand before the style is asked for the
        // indicator's place.
        b.ensurePolished();
        QStyleOptionButton opt;
        opt.initFrom(&b);
        indicator = b.style()->subElementRect(element, &opt, &b);
        images[on] = b.grab().toImage();
    }
    const QImage& off = images[0];
    // Sampled near the right edge at half height, where the 200 wide button has neither indicator
    // nor label.
    const QColor background = off.pixelColor(off.width() - 2, off.height() / 2);
    ASSERT_FALSE(indicator.isEmpty());
    for (const QImage& img : images) {
        // The strongest contrast found in the rectangle counts, so one clear pixel is enough. Each
        // ratio is at least 1, so the starting 0 never survives a non-empty rectangle.
        double frame = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                frame = std::max(frame, contrast(img.pixelColor(x, y), background));
        EXPECT_GE(frame, 3.0) << "the indicator stands out from the dialog";
    }
    // The mark: the checked indicator differs from the unchecked one near its middle.
    double mark = 0;
    // A quarter is cut off on each side: an indicator of 16 by 16 leaves the inner 8 by 8. This
    // keeps the frame out, whose colour may change with the state and would pass for a mark.
    const QRect middle = indicator.adjusted(indicator.width() / 4, indicator.height() / 4, -indicator.width() / 4,
                                            -indicator.height() / 4);
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            mark = std::max(mark, contrast(images[1].pixelColor(x, y), images[0].pixelColor(x, y)));
    EXPECT_GE(mark, 3.0) << "checked and unchecked are told apart";
}

TEST_F(AppStyle, DarkLookDrawsReadableIndicatorsAndSansFonts)
{
    createShown();
    chooseStyle(9); // Office 2016 Black
    // Without the dark look the indicator checks would pass or fail for the wrong reason, so the
    // test stops here.
    ASSERT_TRUE(platform::currentAppLook().dark);
    expectVisibleIndicator<QCheckBox>(QStyle::SE_CheckBoxIndicator);
    expectVisibleIndicator<QRadioButton>(QStyle::SE_RadioButtonIndicator);

    // Settings naming fonts this system lacks are drawn in a sans family; the names stay.
    for (const char* family : {"Verdana", "Tahoma"}) {
        if (QFontDatabase::hasFamily(family))
            continue;
        // QFontInfo tells the family really used for drawing, while QFont keeps the one asked for.
        // An installed family needs no substitute and is skipped above.
        const QString drawn = QFontInfo(QFont(family)).family();
        EXPECT_TRUE(drawn.contains("Sans")) << family << " drawn as " << drawn.toStdString();
    }
    win->aofsLegendFont->setCurrentText("Verdana");
    fill(view(), 1);
    emit win->aofsLegendFont->lineEdit()->returnPressed();
    EXPECT_EQ(chart().legend().font.family(), "Verdana");
}

} // namespace
