// The selected spectrum of the Spectra tab: the selector, the wider curve, the line
// selectors and the information drop-down; the quick-access toolbar.

#include "ShellFixture.h"

#include "core/Edition.h"
#include "platform/Colors.h"
#include "platform/ribbon/ColorSelector.h"
#include "platform/ribbon/Ribbon.h"
#include "shell/Commands.h"
#include "shell/SpectrumSelection.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace ardeno;

namespace {

// ---- the information lines ---------------------------------------------------------------------

SpekPtr described(int method, double wavelength)
{
    // Five values from 400 in steps of 0.5 put the last point at 400 + 4 * 0.5 = 402, which is
    // where the expected end wavelength of 402.00 nm comes from.
    SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 0.5, {1, 2, 3, 4, 5});
    // The folder name holds a space, and the tests expect the path split after its last slash into
    // "sample.tqd" and "/data/run 4/".
    s->DateiName = "/data/run 4/sample.tqd";
    s->Text1 = "sample";
    s->Methode = method;
    s->Wellenlaenge = wavelength;
    return s;
}

// Matches on the beginning only, so a test can demand that a line is absent whatever value would
// follow its label. QStringList::contains would need the whole line.
bool hasLineStarting(const QStringList& lines, const QString& start)
{
    for (const QString& l : lines)
        if (l.startsWith(start))
            return true;
    return false;
}

// Reads the fixed head of the list by index and looks up the other lines by content, so their
// order stays free except for the last one. The table below then varies method and wavelength.
TEST(SpectrumInformation, LinesFollowTheRecord)
{
    const SpekPtr uv = described(0, -1);
    const QStringList l = SpectrumInformationLines(*uv, edition::None);
    // Stops the test before the indexed reads below, which go up to l[9] and would run past the
    // end of a shorter list.
    ASSERT_GE(l.size(), 12);
    EXPECT_EQ(l[0], "filename:\tsample.tqd");
    EXPECT_EQ(l[1], "filepath:\t/data/run 4/");
    EXPECT_EQ(l[2], "Date:\t\t--");
    EXPECT_EQ(l[3], "description:\tsample");
    EXPECT_EQ(l[4], "Comment1:\t--");
    EXPECT_EQ(l[7], "method:\tUV-VIS");
    EXPECT_EQ(l[8], QString(55, '-'));
    EXPECT_EQ(l[9], "absorption path length:\t1 cm");
    EXPECT_TRUE(l.contains("x axis type:\twavelength [nm]"));
    EXPECT_TRUE(l.contains("y axis type:\tabsorbance"));
    EXPECT_TRUE(l.contains("start wavelength:\t400.00 nm"));
    EXPECT_TRUE(l.contains("end wavelength:\t402.00 nm"));
    EXPECT_TRUE(l.contains("step width:\t0.5000 nm"));
    EXPECT_EQ(l.last(), "data points\t5");

    // Each row gives a method and wavelength, one complete line that must appear, and whether a
    // path length line belongs to that method. Method 3 with 532 gives "laser wavelength:" with
    // four decimals and no path length, while method 0 with 365 gives "wavelength:" with two
    // decimals and keeps it.
    struct Case {
        int method;
        double wavelength;
        const char* line; // expected
        bool pathLength;
    } cases[] = {
        {3, 532, "laser wavelength:\t532.0000 nm", false},
        {0, 365, "wavelength:\t365.00 nm", true},
        {5, -1, "method:\tLIBS", false},
        {-1, -1, "Method\t--", true},
    };
    for (const Case& c : cases) {
        const QStringList lines = SpectrumInformationLines(*described(c.method, c.wavelength), edition::None);
        EXPECT_TRUE(lines.contains(c.line)) << c.line;
        EXPECT_EQ(hasLineStarting(lines, "absorption path length:"), c.pathLength) << c.line;
    }
}

TEST(SpectrumInformation, NumbersUseTheProgramsDecimalSeparatorAndTheLogAveragesLine)
{
    // In place before the first call, because the numbers are turned into text while the lines are
    // built.
    const test::ScopedSeparators comma(',');
    SpekPtr s = described(0, 365.5);
    // The averages entry stands between a first and a last entry. The laser power entry is there
    // for both calls below, so only the edition argument decides whether its line appears.
    s->LogText = {"start", "averages = 16", "laser optical power [mW] = 12", "end"};
    const QStringList standard = SpectrumInformationLines(*s, edition::None);
    EXPECT_TRUE(standard.contains("wavelength:\t365,50 nm"));
    EXPECT_TRUE(standard.contains("step width:\t0,5000 nm"));
    EXPECT_TRUE(standard.contains("averages:\t16"));
    EXPECT_FALSE(hasLineStarting(standard, "laser power")) << "that line belongs to one edition";
    EXPECT_TRUE(SpectrumInformationLines(*s, edition::Kwp).contains("laser power [mW]:\t12"));
    // A log of two lines has no averages line.
    s->LogText = {"averages = 16", "end"};
    // Here "averages = 16" is itself the first of two entries and yields no line, although the
    // same text did in the longer log.
    EXPECT_FALSE(hasLineStarting(SpectrumInformationLines(*s, edition::None), "averages"));
}

// ---- selection through the main window ---------------------------------------------------------

class Selection : public test::ShellFixture {
protected:
    // The index counts drawn curves, not spectra. The two agree while every spectrum is drawn; in
    // a flip window starting at 5, series 0 is spectrum 4.
    platform::chart::LineSeries* curve(int i) { return view().SpectraChart->series(i); }
    // The user picks an item of the Spectra tab's selector.
    void choose(int index)
    {
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the
        // signal is emitted by hand. The index is set first so that the box and the signal's
        // argument agree when the handler runs.
        win->aocbSpectraList->setCurrentIndex(index);
        emit win->aocbSpectraList->activated(index);
    }
};

// Follows one selection through its three stages: showing the spectrum's properties, editing them
// through the line selectors, and moving on to another spectrum without losing the edits.
TEST_F(Selection, ChoosingASpectrumWidensItsCurveAndShowsItsProperties)
{
    create();
    fill(view(), 3);
    // Spectrum 2 gets a width, style and colour of its own, so the selectors can show the expected
    // values only by reading this record.
    view().Spektren[2]->Liniendicke = 2;
    view().Spektren[2]->LinienArt = static_cast<std::uint8_t>(PenStyle::Dot);
    view().Spektren[2]->Farbe = platform::fromQColor(QColor(0x12, 0x34, 0x56));
    // Starts from spectrum 0 so that the change to 2 also has a previous curve, whose width is
    // checked afterwards.
    view().Frame_SpekNummer = 0;
    win->SetRibbons();
    ASSERT_EQ(win->aocbSpectraList->count(), 3);

    win->ChangeSpectrumSelection(2); // as a click on the curve or its legend entry does
    EXPECT_EQ(view().Frame_SpekNummer, 2);
    EXPECT_EQ(win->aocbSpectraList->currentIndex(), 2);
    // The selected curve is drawn one wider than its record and the global width ask for: 2 +
    // GlobalLineWidth + 1.
    EXPECT_EQ(curve(2)->penWidth, 2 + view().GlobalLineWidth + 1);
    EXPECT_EQ(curve(0)->penWidth, view().normalPenWidth(*view().Spektren[0]));
    // The width selector counts from 0 and widths from 1, so width 2 is index 1; further down,
    // choosing index 3 stores width 4.
    EXPECT_EQ(win->aosSpectrumLinewidth->currentIndex(), 1);
    EXPECT_EQ(win->aosSpectrumLineType->currentIndex(), 2);
    EXPECT_EQ(win->aocsLineColor->color(), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(win->amSpecInformation->toPlainText().startsWith("filename:\t"));
    EXPECT_TRUE(win->amSpecInformation->toPlainText().contains("description:\ts2"));
    EXPECT_EQ(win->amSpecInformation->font().family(), "Tahoma");

    // The line selectors edit the selected spectrum and its curve.
    win->aosSpectrumLinewidth->setCurrentIndex(3);
    emit win->aosSpectrumLinewidth->activated(3);
    EXPECT_EQ(view().Spektren[2]->Liniendicke, 4);
    // After an edit the curve has the plain width, 4 + GlobalLineWidth, without the extra 1 that
    // it got on selection.
    EXPECT_EQ(curve(2)->penWidth, 4 + view().GlobalLineWidth);
    win->aosSpectrumLineType->setCurrentIndex(1);
    emit win->aosSpectrumLineType->activated(1);
    EXPECT_EQ(view().Spektren[2]->LinienArt, static_cast<std::uint8_t>(PenStyle::Dash));
    EXPECT_EQ(curve(2)->penStyle, Qt::DashLine);
    win->aocsLineColor->selectColor(QColor(Qt::red));
    EXPECT_EQ(curve(2)->color, QColor(Qt::red));
    EXPECT_EQ(view().Spektren[2]->Farbe, platform::fromQColor(QColor(Qt::red)));

    // Choosing another spectrum in the selector keeps what was set on the first one.
    choose(1);
    EXPECT_EQ(view().Frame_SpekNummer, 1);
    // The curve left behind is compared with normalPenWidth of the edited record, so it must
    // follow the new width 4 and not the old 2.
    EXPECT_EQ(curve(2)->penWidth, view().normalPenWidth(*view().Spektren[2]));
    EXPECT_EQ(view().Spektren[2]->Liniendicke, 4);
}

// Covers the order of events in a click, where the view's selection has already moved when the
// main window hears of it.
TEST_F(Selection, AClickInTheViewKeepsTheClickedSpectrumsLineAndResetsThePrevious)
{
    create();
    fill(view(), 3);
    view().Spektren[2]->Liniendicke = 3;
    view().Frame_SpekNummer = 0;
    win->SetRibbons();
    win->ChangeSpectrumSelection(0);
    // Makes sure that the selectors show width 1 before the click. If they were written into
    // spectrum 2, its width 3 would be lost and the checks below would see it.
    ASSERT_EQ(win->aosSpectrumLinewidth->currentIndex(), 0);
    // The view marks the clicked spectrum as selected before it tells the main window.
    view().Frame_SpekNummer = 2;
    win->ChangeSpectrumSelection(2);
    EXPECT_EQ(view().Spektren[2]->Liniendicke, 3) << "the selectors showed spectrum 0's line";
    EXPECT_EQ(win->aosSpectrumLinewidth->currentIndex(), 2);
    // Frame_SpekNummer was already 2 when the call came, so the number of the curve to reset
    // cannot be taken from that field.
    EXPECT_EQ(curve(0)->penWidth, view().normalPenWidth(*view().Spektren[0]));
    EXPECT_EQ(curve(2)->penWidth, 3 + view().GlobalLineWidth + 1);
}

TEST_F(Selection, NoSelectionOrAStaleOneChangesNothingItShouldNot)
{
    create();
    fill(view(), 3);
    view().Frame_SpekNummer = -1;
    win->SetRibbons();
    choose(1);
    EXPECT_EQ(view().Frame_SpekNummer, -1) << "a view without a selection ignores the selector";

    // The line selectors with no valid selection touch no record.
    for (int stale : {-1, 3, 7}) {
        view().Frame_SpekNummer = stale;
        // Index 5 would store width 6 and style index 2 would store Dot, so a write to a record
        // shows up against the expected width 1 and Solid.
        win->aosSpectrumLinewidth->setCurrentIndex(5);
        emit win->aosSpectrumLinewidth->activated(5);
        win->aosSpectrumLineType->setCurrentIndex(2);
        emit win->aosSpectrumLineType->activated(2);
        win->aocsLineColor->selectColor(QColor(Qt::green));
        for (const SpekPtr& s : view().Spektren) {
            EXPECT_EQ(s->Liniendicke, 1) << stale;
            EXPECT_EQ(s->LinienArt, static_cast<std::uint8_t>(PenStyle::Solid)) << stale;
        }
    }

    // Spectra removed after the selector was filled: the selector's index and the previous
    // selection are checked before use.
    view().Frame_SpekNummer = 2;
    win->SetRibbons();
    // The higher index goes first; after removing 1, index 2 would no longer exist. Only spectrum
    // 0 is left, while the selection made earlier was 2.
    view().RemoveSpectrum(2);
    view().RemoveSpectrum(1);
    choose(2);
    // With one spectrum left, the two bounds together allow only index 0.
    EXPECT_GE(view().Frame_SpekNummer, 0);
    EXPECT_LT(view().Frame_SpekNummer, 1);
    EXPECT_EQ(win->aocbSpectraList->count(), 1) << "the selector lists the spectra there are";
}

TEST_F(Selection, OutsideTheFlipWindowOnlyThePanelFollows)
{
    createShown();
    fill(view(), 20);
    // An interval of 4 gives the window 1 to 4, and one jump to the right moves it to 5 to 8.
    // These positions count from 1, so spectra 4 to 7 are drawn.
    options().Plot_FlipThrough_Interval = 4;
    ActionDataModule1()->action("ActionFlipThroughSpectra")->trigger();
    win->agbJumpRight->click();
    ASSERT_EQ(view().FlipStart, 5);
    ASSERT_EQ(view().FlipEnd, 8);
    // Index 5 counts from 0 and lies inside the window, so the previous selection has a curve,
    // series 1.
    view().Frame_SpekNummer = 5;
    win->SetRibbons();
    // The widths are noted before the change, as the reference for the curves that must stay as
    // they are.
    std::vector<int> widths;
    for (int i = 0; i < view().SpectraChart->seriesCount(); ++i)
        widths.push_back(curve(i)->penWidth);

    // Spectrum 2 is position 3, outside 5 to 8, so no curve can be widened for it.
    win->ChangeSpectrumSelection(2);
    EXPECT_EQ(view().Frame_SpekNummer, 2);
    EXPECT_TRUE(win->amSpecInformation->toPlainText().contains("description:\ts2"));
    for (int i = 0; i < view().SpectraChart->seriesCount(); ++i) {
        // Spectrum 5, the previous selection, goes back to its normal width.
        if (i != 5 - 4) {
            EXPECT_EQ(curve(i)->penWidth, widths[std::size_t(i)]) << i;
        }
    }
    // Line properties reach the record; no curve is there to change.
    win->aosSpectrumLinewidth->setCurrentIndex(2);
    emit win->aosSpectrumLinewidth->activated(2);
    EXPECT_EQ(view().Spektren[2]->Liniendicke, 3);
}

// ---- quick access --------------------------------------------------------------------------------

TEST_F(Selection, QuickAccessMenuShowsAndHidesItsButtons)
{
    // The window must be shown, because QWidget::isVisible is true only when the parents are
    // visible too.
    createShown();
    platform::QuickAccessToolBar* bar = win->AdvToolBarPager1->quickAccessToolBar();
    QStringList items;
    for (QAction* a : bar->menu()->actions())
        if (!a->isSeparator())
            items << a->text();
    // The doubled ampersand is how Qt menus write a literal one; a single one would mark a
    // shortcut key. The order is not checked, apart from the last entry.
    const QStringList expected = {"Create new spectra view",    "Open spectral file",
                                  "Paste Data from Clipboard",  "Save Data as",
                                  "Batch Export",               "Save Plot as",
                                  "Copy Data to Clipboard",     "Copy Plot to Clipboard",
                                  "Standard Lines && Colours",  "Floating Legend",
                                  "Remove all spectra",         "Remove last spectrum",
                                  "Select spectra for removal", "Show below the ribbon"};
    for (const QString& e : expected)
        EXPECT_TRUE(items.contains(e)) << e.toStdString();
    EXPECT_EQ(items.last(), "Show below the ribbon");

    // The button and its menu item are found by object name; the item's name is the button's with
    // "Item" added.
    auto* paste = bar->findChild<QToolButton*>("qatActionPasteData");
    QAction* pasteItem = bar->menu()->findChild<QAction*>("qatActionPasteDataItem");
    ASSERT_NE(paste, nullptr);
    ASSERT_NE(pasteItem, nullptr);
    EXPECT_TRUE(pasteItem->isChecked());
    EXPECT_TRUE(paste->isVisible());
    pasteItem->trigger();
    EXPECT_FALSE(paste->isVisible());
    pasteItem->trigger();
    EXPECT_TRUE(paste->isVisible());

    QAction* below = bar->menu()->findChild<QAction*>("apmQATBelow");
    below->trigger();
    EXPECT_TRUE(win->AdvToolBarPager1->isQuickAccessBelow());
    below->trigger();
    EXPECT_FALSE(win->AdvToolBarPager1->isQuickAccessBelow());
}

} // namespace

namespace {

TEST_F(Selection, CopyValuesPutsTheMultiCursorTextOnTheClipboard)
{
    createShown();
    // The text is set directly, so no cursor has to be placed. On copying, " - " between name and
    // value becomes a space: "s0 - 1.25" turns into "s0 1.25", and "s1 - -" into "s1 -", which
    // keeps the dash standing for the value.
    win->MultiCursorLabel->setText("x: 402.5 - nm\ns0 - 1.25\ns1 - -");
    auto* copy = win->findChild<QToolButton*>("AdvMetroButton1");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy Values");
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x: 402.5 nm\ns0 1.25\ns1 -");
}

} // namespace
