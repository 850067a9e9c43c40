/*
 * Drives a string grid through its public calls, its view model and simulated keys, and checks
 * cells, signals and row mapping. Grid calls take the column first, then the row, while the Qt
 * model takes the row first. Filters and grouping change the rows the model shows; the grid's own
 * rows and cells stay as they were. A behaviour object, attached by pointer, decides on editing,
 * drop-down lists, filter lists and keys, and is declared before the grid so that it outlives it.
 */
#include "platform/grid/StringGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace ardeno::platform;

namespace {

// A grid of one header row and the given rows of (name, value) cells.
void fill(StringGrid& g, const std::vector<std::pair<QString, QString>>& rows)
{
    // The size comes first, because setCell() throws for a cell outside the grid. Entry k lands in
    // row k + 1 below the header, and column 0 stays empty for check boxes or group titles.
    g.setColCount(3);
    g.setFixedRows(1);
    g.setRowCount(1 + static_cast<int>(rows.size()));
    g.setCell(1, 0, "name");
    g.setCell(2, 0, "value");
    for (std::size_t k = 0; k < rows.size(); ++k) {
        g.setCell(1, static_cast<int>(k) + 1, rows[k].first);
        g.setCell(2, static_cast<int>(k) + 1, rows[k].second);
    }
}

// Stands in for an application's rules: column 1 is a drop-down list with a filter, and column 2
// is editable only while valueEditable is set.
class Behaviour : public GridBehaviour {
public:
    int keys = 0;
    bool canEditCell(int col, int) override { return col != 2 || valueEditable; }
    GridEditor editorType(int col, int) override { return col == 1 ? GridEditor::ComboList : GridEditor::Normal; }
    QStringList editorItems(int, int) override { return {"a", "b", "c"}; }
    QStringList columnFilter(int col) override
    {
        // An empty list means the column has no filter, and filterMenu() then returns null.
        return col == 1 ? QStringList{SelectAllFilterText, "a", "b"} : QStringList{};
    }
    bool keyDown(int key, Qt::KeyboardModifiers m) override
    {
        // Returning true uses the key up; false leaves it to the grid, so a plain Down can still
        // append a row.
        if (key == Qt::Key_Down && m == Qt::ControlModifier) {
            ++keys;
            return true;
        }
        return false;
    }
    bool valueEditable = true;
};

TEST(StringGrid, UserClicksOnCheckBoxesAreReportedButSettingThemIsNot)
{
    StringGrid g("grid");
    fill(g, {{"a", "1"}, {"b", "2"}});
    g.addCheckBox(0, 0, false);
    g.addCheckBox(0, 2, true);
    QSignalSpy clicks(&g, &StringGrid::checkBoxClick);
    // The box was added checked, so this is a real change of state and the missing signal is not
    // due to an unchanged value.
    g.setCheckBoxState(0, 2, false);
    EXPECT_EQ(clicks.count(), 0);
    // The view's click: the header box of a fixed row as well.
    g.model()->setData(g.viewIndex(0, 0), Qt::Checked, Qt::CheckStateRole);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 0);
    EXPECT_EQ(clicks[0][1].toInt(), 0);
    EXPECT_TRUE(clicks[0][2].toBool());
    EXPECT_TRUE(g.checkBoxState(0, 0));
    EXPECT_FALSE(g.hasCheckBox(0, 1));
    // Outside the grid, reading gives an empty string whereas writing throws.
    EXPECT_EQ(g.cell(5, 5), QString());
    EXPECT_THROW(g.setCell(5, 5, "x"), std::out_of_range);
}

TEST(StringGrid, FiltersHideRowsWithoutRemovingThem)
{
    Behaviour b;
    StringGrid g("grid");
    g.setBehaviour(&b);
    fill(g, {{"a", "1"}, {"b", "2"}, {"a", "3"}});
    g.setColumnFilter(1, "a");
    EXPECT_EQ(g.visibleRows(), (std::vector<int>{1, 3}));
    // The model counts the header and the two visible rows, the grid all four. With grid row 2
    // hidden, model row 2 is grid row 3.
    EXPECT_EQ(g.model()->rowCount(), 3);
    EXPECT_TRUE(g.rowFilteredOut(2));
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cell(2, 2), "2");
    // The view's rows map to the grid's rows.
    EXPECT_EQ(g.gridCell(g.model()->index(2, 2)), std::make_pair(2, 3));
    // The header's menu offers the behaviour's list and clears the filter.
    QMenu* menu = g.filterMenu(1);
    ASSERT_TRUE(menu);
    // The three entries are the behaviour's list in its order: select all, "a", "b". The active
    // filter "a" is therefore the checked entry 1.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    menu->actions()[0]->trigger();
    EXPECT_EQ(g.visibleRows(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g.filterMenu(2), nullptr);
}

TEST(StringGrid, GroupsShowTheirCountsAndKeepFollowingRows)
{
    StringGrid g("grid");
    // Rows without a name follow the named row above them (hit rows below their sample).
    fill(g, {{"S1", "x"}, {"", "hit"}, {"S2", "y"}, {"S1", "z"}, {"", ""}});
    g.mergeCells(1, 0, 2, 1);
    g.groupColumn(1);
    // The two S1 rows, 1 and 4, are brought together and counted. Row 2 has no name, so it moves
    // with S1 but does not add to the count.
    EXPECT_EQ(g.groupHeaders(), (QStringList{"S1 (2)", "S2 (1)"}));
    // Header row, group S1, rows 1 2 4, group S2, row 3, the empty row 5.
    QStringList shown;
    for (int v = 0; v < g.model()->rowCount(); ++v)
        shown << g.model()->index(v, 0).data().toString() + "|" + g.model()->index(v, 2).data().toString();
    // Eight model rows: six of the grid and two group titles. The name column is left out of the
    // joined text, so the header shows as "|value".
    EXPECT_EQ(shown, (QStringList{"|value", "S1 (2)|", "|x", "|hit", "|z", "S2 (1)|", "|y", "|"}));
    // columnSpan() takes the row first: model row 1 is the S1 title across all three columns, row
    // 0 the header merged from column 1 on.
    EXPECT_EQ(g.columnSpan(1, 0), 3);
    EXPECT_EQ(g.columnSpan(0, 1), 2);
    g.ungroup();
    EXPECT_EQ(g.model()->rowCount(), 6);
    EXPECT_EQ(g.groupedColumn(), -1);
}

TEST(StringGrid, SmartClipboardFillsEverySelectedEditableCell)
{
    Behaviour b;
    b.valueEditable = false;
    StringGrid g("grid");
    g.setBehaviour(&b);
    fill(g, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    g.setSmartClipboard(true);
    // Selects columns 1 and 2 in rows 1 to 3, six cells, of which the behaviour lets the three in
    // column 1 be edited.
    g.selectionModel()->select(QItemSelection(g.viewIndex(1, 1), g.viewIndex(2, 3)), QItemSelectionModel::Select);
    QApplication::clipboard()->setText("oxide");
    g.pasteSelection();
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(g.cell(1, r), "oxide");
        EXPECT_EQ(g.cell(2, r), QString::number(r)); // not editable here
    }
    // Without it a value goes into the current cell only.
    g.setSmartClipboard(false);
    g.setCurrentCell(1, 2);
    QApplication::clipboard()->setText("z");
    g.pasteSelection();
    EXPECT_EQ(g.cell(1, 1), "oxide");
    EXPECT_EQ(g.cell(1, 2), "z");
}

TEST(StringGrid, KeysReachTheBehaviourAndDeleteRows)
{
    Behaviour b;
    StringGrid g("grid");
    g.setBehaviour(&b);
    g.setRowsDeletable(true);
    g.setAutoAppendRows(true);
    fill(g, {{"a", "1"}, {"b", "2"}});
    QSignalSpy added(&g, &StringGrid::rowAutoAdded);
    // Row 2 is the last one, which matters below: Down appends a row only from there. Ctrl+Down
    // goes to the behaviour and appends nothing, so the count goes from 3 to 4 once.
    g.setCurrentCell(2, 2);
    QTest::keyClick(&g, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(b.keys, 1);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(added.count(), 1);
    // Drops the earlier selection, so that only row 1 is deleted and "b" moves up into its place.
    g.clearSelection();
    g.setCurrentCell(2, 1);
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(1, 1), "b");
}

TEST(StringGrid, DropDownListsReportOpeningAndChoice)
{
    Behaviour b;
    StringGrid g("grid");
    g.setBehaviour(&b);
    fill(g, {{"a", "1"}});
    g.show();
    QSignalSpy drops(&g, &StringGrid::comboDropDown);
    QSignalSpy choices(&g, &StringGrid::comboChange);
    ASSERT_TRUE(g.editCell(1, 1));
    EXPECT_EQ(drops.count(), 1);
    auto* combo = g.findChild<QComboBox*>("GridComboEditor");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "a");
    combo->setCurrentIndex(2);
    // Qt emits activated() for a choice by the user, not for setCurrentIndex(), so the test emits
    // it itself.
    emit combo->activated(2);
    EXPECT_EQ(g.cell(1, 1), "c");
    ASSERT_EQ(choices.count(), 1);
    EXPECT_EQ(choices[0][2].toString(), "c");
    // Cells whose editing the behaviour refuses open no editor.
    b.valueEditable = false;
    EXPECT_FALSE(g.editCell(2, 1));
}

TEST(StringGrid, ProgressCellsKeepTheirNumberAsText)
{
    StringGrid g("grid");
    fill(g, {{"a", "87.5"}});
    // The bar takes its number from the cell's text, which must stay "87.5" unchanged.
    g.addProgress(2, 1, Qt::green, "%.1f");
    EXPECT_TRUE(g.hasProgress(2, 1));
    EXPECT_EQ(g.cell(2, 1), "87.5");
    g.show();
    // Rendering to a pixmap forces the paint code to run; nothing about the picture is compared.
    g.grab(); // paints the bar
    g.removeProgress(2, 1);
    EXPECT_FALSE(g.hasProgress(2, 1));
}

} // namespace
