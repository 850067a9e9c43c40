#pragma once
// An editable string grid: a QTableView over a grid of text cells addressed as (column,
// row) with the fixed rows counted in, as the views' grids are described. Cells can carry a
// check box or be drawn as a progress bar; fixed cells can be merged into headers; rows can
// be filtered by the value of a column and grouped by a column (a header row per group with
// its count). Editing is always on; the owner decides per cell whether a cell can be edited
// and with which editor (line, float, drop-down list, spin box) through GridBehaviour.
//
// Rows and columns are always those of the grid (the model), whatever is filtered or
// grouped: a filtered-out row keeps its place and its contents.

#include <QColor>
#include <QStringList>
#include <QTableView>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QMenu;
class QPainter;

namespace ardeno::platform {

class StringGrid;

enum class GridEditor { None, Normal, Float, ComboList, Spin };

// What the owner of a grid decides per cell. The defaults make a plain editable grid.
class GridBehaviour {
public:
    virtual ~GridBehaviour() = default;
    virtual bool canEditCell(int col, int row);
    virtual GridEditor editorType(int col, int row);
    // The items of a drop-down list, the range of a spin box.
    virtual QStringList editorItems(int col, int row);
    virtual std::pair<int, int> spinRange(int col, int row);
    // The items of a column's filter drop-down: "Select all" first. Empty: no filter.
    virtual QStringList columnFilter(int col);
    // Bold and italic of a cell's text.
    virtual void cellFont(int col, int row, bool& bold, bool& italic);
    // A key went down in the grid (after the grid's own handling); true when handled.
    virtual bool keyDown(int key, Qt::KeyboardModifiers modifiers);
};

// The text of the filter entry that shows every row.
inline constexpr const char* SelectAllFilterText = "Select all";

class StringGridModel;
class StringGridPresentation;
struct GridCell;

class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(const QString& name, QWidget* parent = nullptr);
    ~StringGrid() override;

    // The owner's decisions (not owned; the default behaviour when null).
    void setBehaviour(GridBehaviour* behaviour);

    // ---- size ----------------------------------------------------------------------------
    int colCount() const;
    int rowCount() const;
    void setColCount(int n);
    void setRowCount(int n);
    int fixedRows() const;
    void setFixedRows(int n);
    void insertRows(int row, int count);
    void removeRows(int row, int count);
    // The width of a column, and the least width fitColumnsToContents leaves it.
    void setColWidth(int col, int width);
    // Widens every column to its widest text (a check box's room added; cells merged over
    // several columns left out), at least its width set by setColWidth and at most maxWidth.
    // A text its column still cuts shows whole in the cell's tool tip.
    void fitColumnsToContents(int maxWidth = 320);

    // ---- cells ---------------------------------------------------------------------------
    // Cells outside the grid read as empty; writing one outside throws std::out_of_range.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    // Empties every cell of the rows from `fromRow` on (text, check box, progress bar).
    void clearRows(int fromRow);

    void addCheckBox(int col, int row, bool checked);
    void removeCheckBox(int col, int row);
    bool hasCheckBox(int col, int row) const;
    bool checkBoxState(int col, int row) const;
    // Sets the state without reporting a click.
    void setCheckBoxState(int col, int row, bool checked);

    // Draws the cell as a bar from 0 to 100 of the cell's number, with the value formatted
    // by a printf format ("%d", "%.1f") on it.
    void addProgress(int col, int row, const QColor& color, const QString& format);
    void removeProgress(int col, int row);
    bool hasProgress(int col, int row) const;
    // The text a cell shows: a bar's value as its format writes it, else the cell's text.
    QString shownText(int col, int row) const;
    // Draws a bar cell into rect as the grid shows it (frame, bar, value) on white, for
    // images of the grid; false, with nothing drawn, for a cell without a bar.
    bool paintProgress(QPainter& painter, const QRect& rect, int col, int row) const;

    // A tool tip of a cell (header comments).
    void setCellHint(int col, int row, const QString& hint);

    // Merges fixed cells into one of w columns and h rows (headers); splitCell undoes it.
    void mergeCells(int col, int row, int w, int h);
    void splitCell(int col, int row);

    // Bulk changes between beginUpdate and endUpdate report one reset at the end.
    void beginUpdate();
    void endUpdate();

    // ---- filter and groups ---------------------------------------------------------------
    // Shows only the rows whose text in col equals value; an empty value or "Select all"
    // removes the column's filter.
    void setColumnFilter(int col, const QString& value);
    void clearFilters();
    bool rowFilteredOut(int row) const;
    // The data rows (from the fixed rows on) that are shown, in grid order.
    std::vector<int> visibleRows() const;
    // Groups the rows by the text of col: one header row per value, "value (count)", its
    // rows below it; rows with an empty cell belong to the group of the row above them.
    void groupColumn(int col);
    void ungroup();
    int groupedColumn() const; // -1 when not grouped
    // The header texts of the groups shown, in order.
    QStringList groupHeaders() const;

    // ---- editing -------------------------------------------------------------------------
    // The selection's frame is dragged and the clipboard fills every selected cell with one
    // copied value (where the behaviour allows editing).
    void setSmartClipboard(bool on);
    bool smartClipboard() const { return smartClipboard_; }
    // Rows are appended when moving down from the last one.
    void setAutoAppendRows(bool on) { autoAppend_ = on; }
    // Ctrl+Delete removes the selected data rows.
    void setRowsDeletable(bool on) { rowsDeletable_ = on; }
    // Drop-down lists open as soon as their editor does.
    void setDirectComboDrop(bool on) { directComboDrop_ = on; }
    bool directComboDrop() const { return directComboDrop_; }
    // The grid cell of the current view index (-1 -1 when none).
    std::pair<int, int> currentCell() const;
    void setCurrentCell(int col, int row);
    // Opens the editor of a cell as a click would (for keyboard use and tests).
    bool editCell(int col, int row);
    // Copies the selection as tab-separated text / pastes it at the current cell.
    void copySelection();
    void pasteSelection();
    // Removes the selected data rows as Ctrl+Delete does.
    void deleteSelectedRows();
    // The menu of a filterable column, as its header's drop-down button opens it.
    QMenu* filterMenu(int col);

    // The cell of a view index and back (-1 for group header rows).
    std::pair<int, int> gridCell(const QModelIndex& viewIndex) const;
    QModelIndex viewIndex(int col, int row) const;

signals:
    // A check box was clicked by the user; the cell already holds the new state.
    void checkBoxClick(int col, int row, bool state);
    // The user changed a cell's text by its editor.
    void cellEdited(int col, int row);
    // An item of a drop-down list was chosen (the cell holds it).
    void comboChange(int col, int row, const QString& text);
    // A drop-down list is about to open.
    void comboDropDown(int col, int row);
    // The current cell moved.
    void cellSelected(int col, int row);
    // A row was appended by moving down from the last one / rows were removed by the user.
    void rowAutoAdded(int row);
    void rowsDeleted(int row, int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class GridDelegate;
    friend class StringGridModel;
    GridBehaviour& behaviour() const;
    void applySpans();
    // The room the text (and check box) of the cell at col, row needs, in the cell's font.
    int textWidth(const GridCell& c, int col, int row) const;
    bool filterButtonAt(const QPoint& pos, int& col) const;

    StringGridModel* model_ = nullptr;
    StringGridPresentation* view_ = nullptr;
    GridBehaviour* behaviour_ = nullptr;
    bool smartClipboard_ = false;
    bool autoAppend_ = false;
    bool rowsDeletable_ = false;
    bool directComboDrop_ = false;
    std::map<int, int> setWidths_; // column -> width given by setColWidth
};

} // namespace ardeno::platform
