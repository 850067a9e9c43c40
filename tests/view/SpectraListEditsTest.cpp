/*
 * Checks the edits made to the list of spectra in a view: sorting, moving, removing, renaming and
 * colouring by a property. The first tests call plain helpers with tables of inputs and expected
 * results and need no view. The later ones use a fixture that builds a fresh view and fills it
 * with flat spectra, then compare the records in Spektren with the chart series, which have to
 * keep the same order. The dialog tests drive the widgets directly and read the outcome from the
 * view after OK.
 */
#include "view/ColorizeLinesDialog.h"
#include "view/FlipThrough.h"
#include "view/ListDialogs.h"
#include "view/Palettes.h"
#include "view/SpectraFrame.h"
#include "view/SpectraListEdits.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "support/Records.h"

#include <gtest/gtest.h>

#include <set>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

using namespace ardeno;

namespace {

// Sorting compares in the default locale's collation: pinned here.
struct PinnedLocale {
    // Initialised before the constructor body runs, so it holds the default locale from before the
    // change. The destructor puts it back even when a test stops early on a failed ASSERT.
    QLocale before;
    PinnedLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~PinnedLocale() { QLocale::setDefault(before); }
};

std::vector<QString> byPositions(const QStringList& keys, const std::vector<int>& order)
{
    std::vector<QString> out;
    for (int k : order)
        out.push_back(keys[k]);
    return out;
}

// sortedPositions gives, for each place in the result, the index the item had in the input. For b,
// A, a ascending that is {1, 2, 0}: A and a compare equal, so their positions decide. Descending
// turns the whole order round, ties included, which gives {0, 2, 1}.
TEST(SortKeys, CaseInsensitiveWithTiesByPositionText)
{
    PinnedLocale locale;
    struct Case {
        QStringList keys;
        bool descending;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{"b", "A", "a"}, false, {1, 2, 0}},
        {{"b", "A", "a"}, true, {0, 2, 1}},
        // Equal keys: position 10 before position 2.
        {{"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"}, false, {0, 1, 10, 2, 3, 4, 5, 6, 7, 8, 9}},
        // A key holding the separator itself keeps its own position.
        {{"q%#&-7", "a", "q"}, false, {1, 2, 0}},
        {{}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortedPositions(c.keys, c.descending), c.order) << c.keys.join(",").toStdString();
}

// Temperatures sort through a text key, and the padding decides the order: 25 gets a leading zero,
// 5 gets none. As text, 025 comes before 100 and 100 before 5. The sort dialog test further down
// expects this same order.
TEST(SortKeys, TemperatureKeysSortAsText)
{
    PinnedLocale locale;
    const QStringList keys = {temperatureSortKey(5), temperatureSortKey(25), temperatureSortKey(100)};
    EXPECT_EQ(keys, (QStringList{"5", "025", "100"}));
    EXPECT_EQ(byPositions(keys, sortedPositions(keys)), (std::vector<QString>{"025", "100", "5"}));
    EXPECT_EQ(wavelengthSortKey(532.4), "532");
}

// The two functions are a pair: the number put in front of a legend can be read back after lines
// have been moved. The dialog numbers from 1, which leaves 0 free for a line without a number.
TEST(ListLines, NumbersAndHandReordering)
{
    EXPECT_EQ(numberedLine(3, "a-b"), "3- a-b");
    EXPECT_EQ(lineNumber("12- a-b"), 12);
    EXPECT_EQ(lineNumber("no number"), 0);

    const QStringList items = {"a", "b", "c", "d", "e"};
    struct Case {
        std::vector<int> selected;
        int target;
        QStringList result;
    };
    // The target is a row of the list before the move, and the block lands in front of the entry
    // that stood there: rows 0 and 1 moved to 4 end up just before e. Targets of -1 or past the
    // end append the block. A selected row that does not exist, such as 7, is ignored.
    const Case cases[] = {
        {{3, 4}, 0, {"d", "e", "a", "b", "c"}},
        {{0, 1}, 4, {"c", "d", "a", "b", "e"}},
        {{0, 2}, -1, {"b", "d", "e", "a", "c"}},
        {{1}, 99, {"a", "c", "d", "e", "b"}},
        {{}, 0, items},
        {{7}, 0, items},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moveRowsTo(items, c.selected, c.target), c.result) << c.target;
}

TEST(Legends, ReplaceRules)
{
    struct Case {
        const char* find;
        const char* by;
        QStringList lines, result;
    };
    // A # stands for a digit, so abc## takes abc12 out of abc12def. A line without abc in that
    // exact case stays as it is, while a line that has it also gets its ABC replaced. Inserted
    // text is not searched again, so banana becomes baanaanaa and the work ends.
    const Case cases[] = {
        {"abc##", "X", {"abc12def", "xyz"}, {"Xdef", "xyz"}},
        {"abc", "X", {"ABCabc", "ABC"}, {"XX", "ABC"}},
        {"a", "aa", {"banana"}, {"baanaanaa"}},
        // Nothing to search for: nothing replaced (no endless loop, no blown-up legend).
        {"", "X", {"abc"}, {"abc"}},
        {"#", "X", {"abc"}, {"abc"}},
        {"##x", "X", {"abc"}, {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceInLegends(c.lines, c.find, c.by), c.result) << c.find;
}

TEST(Legends, LineCountMustFit)
{
    struct Case {
        QStringList lines;
        bool accepted;
    };
    // A memo text ending in a line break splits into one extra empty line, so a single empty line
    // at the end is accepted and dropped. Two of them, a fourth line with text, or too few lines
    // are refused.
    const Case cases[] = {
        {{"a", "b", "c"}, true},
        {{"a", "b", "c", ""}, true},
        {{"a", "b", "c", "d"}, false},
        {{"a", "b"}, false},
        {{"a", "b", "c", "", ""}, false},
    };
    for (const Case& c : cases) {
        const auto got = legendLinesFor(c.lines, 3);
        EXPECT_EQ(got.has_value(), c.accepted) << c.lines.join("|").toStdString();
        if (got) {
            EXPECT_EQ(*got, (QStringList{"a", "b", "c"}));
        }
    }
}

// The x range passed in fills the numbers that are not set: 400 and 700 for the ends, and (400 +
// 700) / 2 = 550 for both the position and the mid number.
TEST(Colorize, NotSetValuesTakeWhatTheDialogShows)
{
    const ColorizeSettings r = resolvedColorizeSettings(ColorizeSettings{}, 400, 700);
    EXPECT_EQ(r.Range1, 400);
    EXPECT_EQ(r.Range2, 700);
    EXPECT_EQ(r.Position, 550);
    EXPECT_EQ(r.MinValue, 400);
    EXPECT_EQ(r.MaxValue, 700);
    EXPECT_EQ(r.MidNumber, 550);
    // Values the user set stay.
    ColorizeSettings set;
    // Each number is resolved by itself. MinValue 2 lies far outside 400 to 700 and is still kept,
    // so set values are not clamped to the x range.
    set.Position = 420;
    set.Range1 = 410;
    set.MinValue = 2;
    const ColorizeSettings kept = resolvedColorizeSettings(set, 400, 700);
    EXPECT_EQ(kept.Position, 420);
    EXPECT_EQ(kept.Range1, 410);
    EXPECT_EQ(kept.MinValue, 2);
}

TEST(Colorize, ControlStatesFollowTypesAndStyle)
{
    struct Case {
        int minType, midType, maxType, style;
        bool midEdit, midVisible, minColour;
    };
    // With MidType 1 the mid field can be edited only when both ends have type 1 as well; with
    // MidType 0 it is editable even when both ends are 0. Style 1 shows the mid controls, style 0
    // hides them, and style 2 also hides the low colour.
    const Case cases[] = {
        {0, 1, 0, 1, false, true, true}, {1, 1, 0, 1, false, true, true}, {1, 1, 1, 1, true, true, true},
        {0, 0, 0, 1, true, true, true},  {1, 1, 1, 0, true, false, true}, {1, 1, 1, 2, true, false, false},
    };
    for (const Case& c : cases) {
        ColorizeSettings s;
        s.MinType = c.minType;
        s.MidType = c.midType;
        s.MaxType = c.maxType;
        s.ColourStyle = c.style;
        const ColorizeControlStates st = colorizeControlStates(s);
        EXPECT_EQ(st.midEditEnabled, c.midEdit) << c.minType << c.midType << c.maxType;
        EXPECT_EQ(st.midVisible, c.midVisible) << c.style;
        EXPECT_EQ(st.minColourVisible, c.minColour) << c.style;
        EXPECT_EQ(st.minEditEnabled, c.minType == 1);
    }
    for (auto [kind, position, range] : {std::tuple{19, true, false}, std::tuple{16, false, true},
                                         std::tuple{9, false, false}, std::tuple{21, false, true}}) {
        ColorizeSettings s;
        s.ParamKind = kind;
        EXPECT_EQ(colorizeControlStates(s).positionVisible, position) << kind;
        EXPECT_EQ(colorizeControlStates(s).rangeVisible, range) << kind;
    }
}

TEST(Colorize, PreviewStripRunsFromLowToHighColour)
{
    ColorizeSettings s;
    s.ColourStyle = 0;
    s.MinValue = 0;
    s.MaxValue = 10;
    const QImage strip = colorizePreview(s, QSize(50, 4));
    EXPECT_EQ(strip.pixelColor(49, 3), platform::toQColor(s.MaxColour));
    EXPECT_NE(strip.pixelColor(0, 0), platform::toQColor(s.MaxColour));
    // A value outside a fixed range: the gradient's end colour.
    EXPECT_EQ(colorizeColour(s, 25), s.MaxColour);
    // An empty range: the low colour.
    s.MaxValue = s.MinValue;
    // The value 3 lies above both bounds, which are now 0, so the empty range has to be decided
    // before values are clamped to the high end.
    EXPECT_EQ(colorizeColour(s, 3), s.MinColour);
}

// ---- on a view ----------------------------------------------------------------------------

class ListEdits : public ::testing::Test {
protected:
    std::unique_ptr<TFrameSpectra> view;
    PinnedLocale locale;

    void SetUp() override
    {
        initCoreSettings();
        options() = ProgramOptions{};
        colorizeSettings() = ColorizeSettings{};
        view = std::make_unique<TFrameSpectra>();
        view->resize(640, 480);
        view->InitialConfigure();
    }
    // Colouring stores the bounds and position it worked out in these shared settings. Without the
    // reset, later tests would take them for values set by the user.
    void TearDown() override { colorizeSettings() = ColorizeSettings{}; }
    // Spectra "s1" .. "sn" whose y values all equal their height.
    void fill(const std::vector<double>& heights)
    {
        int n = 0;
        for (double h : heights) {
            // Three points from x = 400 in steps of 1, so the middle of the x range is 401. The y
            // values are flat, so a value read anywhere in that range is the height itself.
            view->Spektren.push_back(test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {h, h, h}));
            view->Spektren.back()->Text1 = ("s" + std::to_string(++n)).c_str();
            // Adding the series in the same pass makes series k belong to spectrum k, which the
            // tests rely on when they index both.
            view->ChartAddSpectrum(view->Spektren.back().get(), false);
        }
        view->ReCalcPlotSpectra();
    }
    std::vector<std::string> legends() const
    {
        std::vector<std::string> out;
        for (const SpekPtr& s : view->Spektren)
            out.push_back(s->Text1.str());
        return out;
    }
    TColor seriesColour(int k) const { return platform::fromQColor(view->SpectraChart->series(k)->color); }
};

TEST_F(ListEdits, ReorderingDrawsEverySpectrumInThePaletteColourOfItsPlace)
{
    fill({1, 2, 3});
    view->Spektren[0]->Farbe = 0x123456;
    // Entry k names the old place of the spectrum that moves to place k, so {2, 0, 1} puts s3
    // first. The colour set on s1 by hand must not survive: at place 1 it is drawn in
    // Farbskala(1).
    reorderSpectra(*view, {2, 0, 1});
    view->ReCalcPlotSpectra();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s3", "s1", "s2"}));
    ASSERT_EQ(view->SpectraChart->seriesCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(seriesColour(k), view->Farbskala(k)) << k;
        EXPECT_EQ(view->SpectraChart->series(k)->title.toStdString(), legends()[std::size_t(k)]);
    }
    // A stacked view stays stacked, every series on a band axis of its own.
    ASSERT_TRUE(view->SetStacked(true));
    reorderSpectra(*view, {2, 1, 0});
    EXPECT_TRUE(view->Stacked);
    EXPECT_EQ(view->SpectraChart->customAxisCount(), 3);
    std::set<const void*> axes;
    for (int k = 0; k < 3; ++k)
        axes.insert(view->SpectraChart->series(k)->verticalAxis);
    EXPECT_EQ(axes.size(), 3u);
    EXPECT_EQ(legends(), (std::vector<std::string>{"s2", "s1", "s3"}));
}

TEST_F(ListEdits, RemovalsKeepTheOtherSpectraInOrder)
{
    fill({1, 2, 3, 4, 5, 6});
    // The numbers count from 1 and may be unsorted, repeated or out of range: 2 is removed once
    // and 9 has no effect. Removing one entry must not shift the meaning of the others, so s2 and
    // s5 go.
    removeSpectraNumbers(*view, {5, 2, 9, 2});
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s3", "s4", "s6"}));
    EXPECT_EQ(view->SpectraChart->seriesCount(), 4);

    // Hidden series go; a view without hidden ones loses nothing.
    view->SpectraChart->series(1)->active = false;
    view->SpectraChart->series(3)->active = false;
    EXPECT_EQ(removeHiddenSpectra(*view), 2);
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s4"}));
    EXPECT_EQ(removeHiddenSpectra(*view), 0);
    EXPECT_EQ(view->SpectraChart->series(1)->title, "s4");
}

TEST_F(ListEdits, RemoveLastWhileFlippingTakesTheLastSpectrumShown)
{
    fill({1, 2, 3, 4, 5});
    view->Flipping = true;
    // The flip window counts from 1 and includes both ends, so 2 to 3 shows s2 and s3, and s3 is
    // the one removed. With flipping off, the end of the whole list counts, which is s5.
    view->FlipStart = 2;
    view->FlipEnd = 3;
    RedrawFlipWindow(*view);
    EXPECT_TRUE(removeLastSpectrum(*view));
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s2", "s4", "s5"}));
    view->Flipping = false;
    view->FlipStart = view->FlipEnd = 0;
    EXPECT_TRUE(removeLastSpectrum(*view));
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s2", "s4"}));
}

TEST_F(ListEdits, AutomaticBoundsGiveTheEndColours)
{
    ColorizeSettings& cs = colorizeSettings();
    cs.ParamKind = 19;
    cs.ColourStyle = 0;
    fill({5, 25, 100});
    view->ColorizeByProperties = true;
    colorizeSpectra(*view);
    EXPECT_EQ(cs.MinValue, 5);
    EXPECT_EQ(cs.MaxValue, 100);
    EXPECT_EQ(view->Spektren[0]->Farbe, cs.MinColour);
    EXPECT_EQ(view->Spektren[2]->Farbe, cs.MaxColour);
    EXPECT_EQ(seriesColour(2), cs.MaxColour);
    // The position shown by default (the middle of the x range) was used and kept.
    EXPECT_EQ(cs.Position, 401);
}

TEST_F(ListEdits, EqualOrMissingBounds)
{
    ColorizeSettings& cs = colorizeSettings();
    cs.ColourStyle = 0;
    cs.MidType = 1;
    // No spectra: the bounds stay as they are.
    updateAutomaticBounds(*view, cs);
    EXPECT_EQ(cs.MinValue, -1);
    EXPECT_EQ(cs.MidNumber, -1);
    // One spectrum: both bounds equal, the line gets the low colour.
    fill({7});
    view->ColorizeByProperties = true;
    colorizeSpectra(*view);
    // Both bounds come from the same single value, so the range is empty, the case in which
    // colorizeColour answers with the low colour.
    EXPECT_EQ(cs.MinValue, 7);
    EXPECT_EQ(cs.MaxValue, 7);
    EXPECT_EQ(cs.MidNumber, 7);
    EXPECT_EQ(view->Spektren[0]->Farbe, cs.MinColour);
}

// ---- the dialogs' own work ----------------------------------------------------------------

TEST_F(ListEdits, SortDialogSortsByTheChosenCriterionAndOKReorders)
{
    fill({1, 2, 3});
    const double temperatures[] = {5, 25, 100};
    for (int k = 0; k < 3; ++k)
        view->Spektren[std::size_t(k)]->Temperatur = temperatures[k];
    TSpectraSort dia(*view);
    EXPECT_FALSE(dia.KritBox->isEnabled());
    dia.CheckBox1->setChecked(true);
    EXPECT_TRUE(dia.KritBox->isEnabled());
    EXPECT_EQ(dia.criterionIndex(dia.KRichtung), 0);
    EXPECT_EQ(dia.criterionIndex(dia.KTemperatur), -1);
    struct Case {
        QGroupBox* group;
        int index;
        QStringList lines;
    };
    // For temperature, index 1 is ascending and 0 descending. The last case starts from a list
    // showing 1, 3, 2 and expects 3, 2, 1, so a sort works from the order in the view, not from
    // the lines left by the sort before.
    const Case cases[] = {
        {dia.KTemperatur, 1, {"2- s2", "3- s3", "1- s1"}},
        {dia.KTemperatur, 0, {"1- s1", "3- s3", "2- s2"}},
        {dia.KRichtung, 1, {"3- s3", "2- s2", "1- s1"}},
    };
    for (const Case& c : cases) {
        dia.chooseCriterion(c.group, c.index);
        dia.Button1Click();
        QStringList lines;
        for (int k = 0; k < dia.ListBox1->count(); ++k)
            lines.append(dia.ListBox1->item(k)->text());
        EXPECT_EQ(lines, c.lines) << c.index;
    }
    EXPECT_EQ(dia.criterionIndex(dia.KTemperatur), -1) << "one criterion at a time";
    // Right-button reordering: the selection in front of the first entry.
    dia.ListBox1->item(2)->setSelected(true);
    // Row 2 is "1- s1" after the last sort, so the list becomes 1, 3, 2. The numbers in front
    // still name the old places.
    dia.moveSelectionTo(0);
    EXPECT_EQ(dia.ListBox1->item(0)->text(), "1- s1");
    dia.accept();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s3", "s2"}));
    EXPECT_EQ(view->UndoContainer->Items().back().name, "custom sort");
    EXPECT_EQ(seriesColour(1), view->Farbskala(1));
}

TEST_F(ListEdits, LegendDialogAppliesOnlyAFittingMemo)
{
    fill({1, 2, 3});
    view->Spektren[1]->DateiName = "/data/run/second.csv";
    TEditLegendeDia dia(*view);
    EXPECT_EQ(dia.LegendeMemo->toPlainText(), "s1\ns2\ns3");
    EXPECT_EQ(dia.aeReplacedText->text(), "--");
    dia.LegendeMemo->setPlainText("a\nb\nc\nd");
    dia.accept();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s2", "s3"})) << "an extra line changes nothing";
    EXPECT_EQ(view->UndoContainer->Items().back().name, "edit legend texts");

    TEditLegendeDia second(*view);
    second.ReplaceByFilenameClick();
    EXPECT_EQ(second.LegendeMemo->toPlainText().split('\n')[1], "second.csv");
    // Brings back the legends in place of the file name, so each line starts with s again. The s
    // inside the inserted word is not replaced a second time.
    second.ResetClick();
    second.aeReplacedText->setText("s");
    second.aeReplaceText->setText("spectrum ");
    second.ReplaceClick();
    EXPECT_EQ(second.LegendeMemo->toPlainText(), "spectrum 1\nspectrum 2\nspectrum 3");
    second.LegendeMemo->setPlainText("spectrum 1\n" + QString(300, 'x') + "\nspectrum 3\n");
    second.accept();
    EXPECT_EQ(legends()[0], "spectrum 1");
    EXPECT_EQ(legends()[1].size(), 255u) << "legends are cut";
    EXPECT_EQ(view->SpectraChart->series(2)->title, "spectrum 3");
}

TEST_F(ListEdits, RemoveDialogMovesEntriesAndRemovesTheRightList)
{
    fill({1, 2, 3, 4, 5, 6});
    TRemoveSelectedSpectra dia(*view);
    ASSERT_EQ(dia.ListLeft->count(), 6);
    dia.ListLeft->item(1)->setSelected(true);
    dia.ListLeft->item(4)->setSelected(true);
    dia.btnRight->click();
    EXPECT_EQ(dia.ListRight->count(), 2);
    dia.btnAllRight->click();
    EXPECT_EQ(dia.ListRight->count(), 6);
    dia.btnAllLeft->click();
    // The entries went right in two steps and came back, so rows 1 and 4 are s2 and s5 only if the
    // left list has returned to its original order.
    dia.ListLeft->item(1)->setSelected(true);
    dia.ListLeft->item(4)->setSelected(true);
    dia.btnRight->click();
    dia.btnOK->click();
    EXPECT_EQ(legends(), (std::vector<std::string>{"s1", "s3", "s4", "s6"}));
}

TEST_F(ListEdits, ListDialogsTakeTheDarkLookOfTheDarkStyles)
{
    fill({1, 2});
    const int before = options().AppStyle;
    for (const int style : {9, 12, 11}) {
        options().AppStyle = style;
        const bool dark = style != 11;
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<TRemoveSelectedSpectra>(*view));
        dialogs.push_back(std::make_unique<TSpectraSort>(*view));
        dialogs.push_back(std::make_unique<TEditLegendeDia>(*view));
        dialogs.push_back(std::make_unique<TColorizeLinesDia>(*view));
        for (const auto& d : dialogs) {
            EXPECT_EQ(d->palette().color(QPalette::Window) == QColor(34, 34, 34), dark) << style << d->objectName().toStdString();
            EXPECT_EQ(d->palette().color(QPalette::WindowText) == QColor(192, 192, 192), dark) << style;
        }
    }
    // TearDown resets only the colorize settings, so the style is put back here for tests that run
    // later.
    options().AppStyle = before;
}

} // namespace
