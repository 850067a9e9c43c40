/*
 * Implements a table widget whose cells hold text with an optional check box or progress bar,
 * shown plain, filtered or grouped by a column's values. StringGridModel stores the cells by grid
 * row, and StringGridPresentation maps grid rows to view rows, which differ once a filter or a
 * grouping is on. StringGrid's methods take grid coordinates and translate them with viewIndex and
 * gridCell, while GridDelegate makes the editors and paints. A GridBehaviour is asked during use
 * what may be edited, how, and in which font. Between beginUpdate and endUpdate the model holds
 * back its change signals, and one reset at the end brings the view up to date.
 */
#include "platform/grid/StringGrid.h"

#include "core/Numbers.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>

namespace ardeno::platform {

// ---- behaviour defaults --------------------------------------------------------------------

bool GridBehaviour::canEditCell(int, int) { return true; }
GridEditor GridBehaviour::editorType(int, int) { return GridEditor::Normal; }
QStringList GridBehaviour::editorItems(int, int) { return {}; }
std::pair<int, int> GridBehaviour::spinRange(int, int) { return {0, 100}; }
QStringList GridBehaviour::columnFilter(int) { return {}; }
void GridBehaviour::cellFont(int, int, bool&, bool&) {}
bool GridBehaviour::keyDown(int, Qt::KeyboardModifiers) { return false; }

namespace {
// One instance serves each grid that has no behaviour of its own. It is created on first use and
// lives until the program ends, so the returned reference stays valid.
GridBehaviour& defaultBehaviour()
{
    static GridBehaviour b;
    return b;
}

// Width in pixels at the right edge of a header cell. The delegate draws the arrow in it and
// filterButtonAt tests clicks against it, so both follow this one value.
constexpr int FilterButtonWidth = 14;

// Accepts a comma or a dot as the decimal mark by turning commas into dots before parsing, so
// "12,5" and "12.5" both give 12.5. Text that does not parse counts as 0, which puts a spin editor
// or a progress bar at zero instead of failing.
double cellNumber(const QString& text)
{
    std::string t = text.trimmed().toStdString();
    std::replace(t.begin(), t.end(), ',', '.');
    return tryStrToFloat(t, '.').value_or(0.0);
}
} // namespace

// ---- the cells -----------------------------------------------------------------------------

struct GridCell {
    // For a progress cell this is still the value: the bar's length and its caption are both
    // worked out from the text.
    QString text;
    signed char check = -1; // -1 none, 0 clear, 1 checked
    bool progress = false;
    // Colour and format matter only while progress is set. removeProgress leaves them in place,
    // and addProgress overwrites both.
    QColor color;
    QString format;
};

// Holds the cells in grid coordinates and knows nothing of filters or groups. Each row vector has
// exactly cols entries, which at() and ref() rely on, so code that adds rows or changes cols must
// keep the two in step.
class StringGridModel : public QAbstractTableModel {
public:
    StringGridModel(StringGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

    StringGrid& grid_;
    // The first rows numbered below fixed are header rows: they are neither selectable nor
    // text-editable, and they stay on show whatever the filters say. The number may exceed the row
    // count.
    int cols = 0, fixed = 0;
    std::vector<std::vector<GridCell>> cells; // [row][col]
    // Keyed by (col, row) of the top left cell, with (width, height) as the value. These are grid
    // coordinates; applySpans turns them into view spans. Note that cells is indexed the other way
    // round, row first.
    std::map<std::pair<int, int>, std::pair<int, int>> merges;
    std::map<std::pair<int, int>, QString> hints;
    // Nesting depth of begin() and end(). While it is above zero no row, column or data signal is
    // sent.
    int updating = 0;

    int rows() const { return static_cast<int>(cells.size()); }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols && row < rows(); }
    // Reading outside the grid is allowed and gives null, so callers must test the result. ref()
    // is the counterpart for writing and throws instead. Neither pointer nor reference may be kept
    // across a change in the number of rows or columns, since the vectors can move their contents.
    const GridCell* at(int col, int row) const
    {
        return inside(col, row) ? &cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] : nullptr;
    }
    GridCell& ref(int col, int row)
    {
        if (!inside(col, row))
            throw std::out_of_range("grid cell " + std::to_string(col) + "," + std::to_string(row) + " outside the grid");
        return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    }
    // Call this after a cell is altered. During an update it stays silent, because the reset in
    // end() makes the view read the cells again anyway.
    void changed(int col, int row)
    {
        if (updating == 0) {
            const QModelIndex i = index(row, col);
            emit dataChanged(i, i);
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const GridCell* c = at(index.column(), index.row());
        if (!c)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return c->text;
        // Returning no value at all, rather than Unchecked, is what keeps Qt from drawing a box in
        // cells without one.
        case Qt::CheckStateRole:
            if (c->check < 0)
                return {};
            return c->check ? Qt::Checked : Qt::Unchecked;
        case Qt::FontRole: {
            // Header rows start out bold, and the behaviour gets both flags by reference, so it
            // can also switch that off. With neither flag set no font is returned and the view
            // uses its own.
            bool bold = index.row() < fixed, italic = false;
            grid_.behaviour().cellFont(index.column(), index.row(), bold, italic);
            if (!bold && !italic)
                return {};
            QFont f = grid_.font();
            f.setBold(bold);
            f.setItalic(italic);
            return f;
        }
        case Qt::BackgroundRole:
            if (index.row() < fixed)
                return grid_.palette().button();
            return {};
        case Qt::ToolTipRole: {
            // An explicit hint wins, even an empty one: once the cell has an entry, the fallback
            // below that shows cut text is not reached.
            const auto it = hints.find({index.column(), index.row()});
            if (it != hints.end())
                return it->second;
            // A text the column cuts shows whole.
            if (c->progress || c->text.isEmpty() || merges.count({index.column(), index.row()}))
                return {};
            // Compares the width the text needs in its own font, margins included, with the
            // column's present width, so the tool tip comes and goes as the column is resized.
            return grid_.textWidth(*c, index.column(), index.row()) > grid_.columnWidth(index.column())
                       ? QVariant(c->text)
                       : QVariant();
        }
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const int col = index.column(), row = index.row();
        const GridCell* c = at(col, row);
        if (!c)
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        GridBehaviour& b = grid_.behaviour();
        // The behaviour's answer governs text and check box alike, but in different rows: text is
        // editable only below the fixed rows, while a header's check box can still be clicked.
        const bool editable = b.canEditCell(col, row);
        if (row >= fixed) {
            f |= Qt::ItemIsSelectable;
            // A cell with a check box gets no text editor, whatever editor type the behaviour
            // names.
            if (editable && c->check < 0 && b.editorType(col, row) != GridEditor::None)
                f |= Qt::ItemIsEditable;
        }
        if (c->check >= 0 && editable)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // The path for edits made through an editor, a click or a paste: it stores the value, reports
    // the change and then emits a signal for the application. Setters such as setCell and
    // setCheckBoxState bypass it, so filling the grid from code raises neither cellEdited nor
    // checkBoxClick. It does not ask whether the cell may be edited; that is decided beforehand
    // through flags().
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!inside(index.column(), index.row()))
            return false;
        GridCell& c = ref(index.column(), index.row());
        if (role == Qt::CheckStateRole) {
            if (c.check < 0)
                return false;
            c.check = value.toInt() == Qt::Checked ? 1 : 0;
            changed(index.column(), index.row());
            emit grid_.checkBoxClick(index.column(), index.row(), c.check == 1);
            return true;
        }
        if (role == Qt::EditRole) {
            c.text = value.toString();
            changed(index.column(), index.row());
            emit grid_.cellEdited(index.column(), index.row());
            return true;
        }
        return false;
    }

    // Adds or drops rows at the bottom. Qt requires the begin call before the data changes and the
    // end call after it, with inclusive row numbers: going from 3 to 5 rows announces rows 3 to 4.
    void resizeRows(int n)
    {
        n = std::max(n, 0);
        const int old = rows();
        if (n == old)
            return;
        // Read once, so that the begin and end calls are either both made or both left out.
        const bool signal = updating == 0;
        if (n > old) {
            if (signal)
                beginInsertRows({}, old, n - 1);
            cells.resize(static_cast<std::size_t>(n), std::vector<GridCell>(static_cast<std::size_t>(cols)));
            if (signal)
                endInsertRows();
        } else {
            if (signal)
                beginRemoveRows({}, n, old - 1);
            cells.resize(static_cast<std::size_t>(n));
            if (signal)
                endRemoveRows();
        }
    }

    void resizeCols(int n)
    {
        n = std::max(n, 0);
        if (n == cols)
            return;
        const bool signal = updating == 0;
        if (n > cols) {
            if (signal)
                beginInsertColumns({}, cols, n - 1);
        } else if (signal) {
            beginRemoveColumns({}, n, cols - 1);
        }
        // Must be worked out before cols is overwritten, as the choice of the end call below
        // depends on the old value.
        const bool grow = n > cols;
        cols = n;
        // Each row follows the new column count here, which keeps the table rectangular. Cells cut
        // off lose their contents, and added ones start empty.
        for (auto& r : cells)
            r.resize(static_cast<std::size_t>(n));
        if (signal)
            grow ? endInsertColumns() : endRemoveColumns();
    }

    void insert(int row, int count)
    {
        if (count <= 0)
            return;
        // A position outside the grid is moved to the nearest end: in a grid of 5 rows, insert(9,
        // 2) appends rows 5 and 6.
        row = std::clamp(row, 0, rows());
        const bool signal = updating == 0;
        if (signal)
            beginInsertRows({}, row, row + count - 1);
        cells.insert(cells.begin() + row, static_cast<std::size_t>(count),
                     std::vector<GridCell>(static_cast<std::size_t>(cols)));
        if (signal)
            endInsertRows();
    }

    void remove(int row, int count)
    {
        if (row < 0 || count <= 0 || row >= rows())
            return;
        // Cuts the count to what is there, so remove(3, 10) on 5 rows takes rows 3 and 4. Unlike
        // insert, a start outside the grid is ignored, not moved.
        count = std::min(count, rows() - row);
        const bool signal = updating == 0;
        if (signal)
            beginRemoveRows({}, row, row + count - 1);
        cells.erase(cells.begin() + row, cells.begin() + row + count);
        if (signal)
            endRemoveRows();
    }

    void begin() { ++updating; }
    void end()
    {
        // Only the outermost end() sends the reset, and a surplus end() does nothing. The reset
        // makes the presentation rebuild its row maps, which were not told of rows added or
        // removed during the update.
        if (updating > 0 && --updating == 0) {
            beginResetModel();
            endResetModel();
        }
    }
};

// ---- what the view shows: fixed rows, then the rows that pass the filters, grouped or not ---

class StringGridPresentation : public QAbstractProxyModel {
public:
    // Follows the source in two ways. Without filter or group, view rows equal grid rows, so
    // inserts and removals are passed on with the same numbers and the view keeps its selection
    // and scroll position. Otherwise one source row may land anywhere or nowhere, and the maps are
    // rebuilt with a full reset.
    StringGridPresentation(StringGridModel& source, QObject* parent) : QAbstractProxyModel(parent), src_(source)
    {
        setSourceModel(&source);
        connect(&source, &QAbstractItemModel::modelReset, this, [this] { rebuild(); });
        connect(&source, &QAbstractItemModel::layoutChanged, this, [this] { rebuild(); });
        connect(&source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
            if (identity())
                beginInsertRows({}, first, last);
        });
        connect(&source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int, int) {
            if (identity()) {
                // The maps must match the new row count before endInsertRows, because views ask
                // for rowCount() and data as soon as that signal arrives.
                mapIdentity();
                endInsertRows();
            } else {
                rebuild();
            }
        });
        connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
            if (identity())
                beginRemoveRows({}, first, last);
        });
        connect(&source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int, int) {
            if (identity()) {
                mapIdentity();
                endRemoveRows();
            } else {
                rebuild();
            }
        });
        // Columns are the same in the view and in the grid, so these signals pass through
        // unchanged even when filters or grouping are on.
        connect(&source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                [this](const QModelIndex&, int first, int last) { beginInsertColumns({}, first, last); });
        connect(&source, &QAbstractItemModel::columnsInserted, this, [this] {
            endInsertColumns();
            // The columns a filter or the grouping refers to may now hold other texts, so the rows
            // are sorted out again.
            if (!identity())
                rebuild();
        });
        connect(&source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) { beginRemoveColumns({}, first, last); });
        connect(&source, &QAbstractItemModel::columnsRemoved, this, [this] {
            endRemoveColumns();
            if (!identity())
                rebuild();
        });
        connect(&source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                    // Reported row by row, since neighbouring grid rows can lie apart in the view.
                    // Rows not on show have no view row and are skipped.
                    for (int r = tl.row(); r <= br.row(); ++r) {
                        const int v = viewRow(r);
                        if (v >= 0)
                            emit dataChanged(index(v, tl.column()), index(v, br.column()), roles);
                    }
                    // A changed text may move a row into or out of a filter or group; the
                    // editor that changed it is closed first.
                    if (!identity())
                        scheduleRebuild();
                });
        rebuild();
    }

    // Grid column to the text a row must have there. Columns without a filter have no entry:
    // identity() tests for an empty map, so leaving a "no filter" value in it would end the simple
    // one-to-one mode.
    std::map<int, QString> filters;
    int groupCol = -1;
    // Captions of the group headers, where group g is the view row holding -(g + 1). rebuild()
    // fills both together, and data() uses one to index the other.
    QStringList groupTexts;
    std::vector<int> rows;   // per view row: grid row, or -(group + 1) for a group header
    std::vector<int> toView; // per grid row: view row, -1 when not shown

    bool identity() const { return filters.empty() && groupCol < 0; }
    int viewRow(int gridRow) const
    {
        return gridRow >= 0 && static_cast<std::size_t>(gridRow) < toView.size() ? toView[static_cast<std::size_t>(gridRow)]
                                                                                 : -1;
    }
    // Gives -1 for a view row out of range, which is also the value of the first group header.
    // Callers that treat a negative result as a header must check first that the index is valid,
    // as data() does.
    int gridRow(int view) const
    {
        return view >= 0 && static_cast<std::size_t>(view) < rows.size() ? rows[static_cast<std::size_t>(view)] : -1;
    }

    // Filters combine with "and", and the cell text must match exactly, including case. With no
    // filters set each row passes.
    bool passes(int row) const
    {
        for (const auto& [col, value] : filters) {
            const GridCell* c = src_.at(col, row);
            if (!c || c->text != value)
                return false;
        }
        return true;
    }

    // A check box counts as content even when it is clear, so a row with nothing but an unticked
    // box is not empty.
    bool rowEmpty(int row) const
    {
        for (int c = 0; c < src_.cols; ++c) {
            const GridCell* cell = src_.at(c, row);
            if (!cell->text.isEmpty() || cell->check >= 0)
                return false;
        }
        return true;
    }

    void mapIdentity()
    {
        const int n = src_.rows();
        rows.resize(static_cast<std::size_t>(n));
        toView.resize(static_cast<std::size_t>(n));
        for (int r = 0; r < n; ++r)
            rows[static_cast<std::size_t>(r)] = toView[static_cast<std::size_t>(r)] = r;
    }

    void rebuild()
    {
        // Cleared first, so that a rebuild still waiting in the timer finds nothing to do when
        // this one was called directly.
        rebuildPending_ = false;
        beginResetModel();
        groupTexts.clear();
        if (identity()) {
            mapIdentity();
        } else {
            const int n = src_.rows();
            rows.clear();
            toView.assign(static_cast<std::size_t>(n), -1);
            // Header rows lead the view unfiltered and ungrouped. The minimum covers a grid that
            // has fewer rows than fixed.
            for (int r = 0; r < std::min(src_.fixed, n); ++r)
                rows.push_back(r);
            std::vector<int> shown;
            for (int r = src_.fixed; r < n; ++r)
                if (passes(r))
                    shown.push_back(r);
            if (groupCol < 0) {
                rows.insert(rows.end(), shown.begin(), shown.end());
            } else {
                // Groups in the order their values first appear; a row without a value
                // follows the row above it (hit rows below their sample, say).
                std::vector<QString> keys;
                std::vector<std::vector<int>> members;
                std::vector<int> counts;
                // Blank rows, and rows without a value that come before any group has begun, are
                // set aside here and shown after the last group without a header.
                std::vector<int> empty;
                // Group of the latest row that had a value, or -1 before the first. Blank rows
                // leave it alone, so a continuation row below a blank one still joins the group
                // above.
                int current = -1;
                for (const int r : shown) {
                    const QString key = src_.at(groupCol, r)->text;
                    if (key.isEmpty()) {
                        if (rowEmpty(r) || current < 0)
                            empty.push_back(r);
                        else
                            members[static_cast<std::size_t>(current)].push_back(r);
                        continue;
                    }
                    const auto it = std::find(keys.begin(), keys.end(), key);
                    // For a new key the iterator is at the end, so this gives the index the key is
                    // about to get from the push_back below. The three vectors must therefore grow
                    // together.
                    current = static_cast<int>(it - keys.begin());
                    if (it == keys.end()) {
                        keys.push_back(key);
                        members.emplace_back();
                        counts.push_back(0);
                    }
                    members[static_cast<std::size_t>(current)].push_back(r);
                    // Counts only rows with a value of their own. In the example above the header
                    // reads "B (1)" although two rows stand below it.
                    ++counts[static_cast<std::size_t>(current)];
                }
                for (std::size_t g = 0; g < keys.size(); ++g) {
                    groupTexts.push_back(QString("%1 (%2)").arg(keys[g]).arg(counts[g]));
                    // Group 0 becomes -1, group 1 becomes -2. The shift by one is needed because 0
                    // is a real grid row.
                    rows.push_back(-static_cast<int>(g) - 1);
                    rows.insert(rows.end(), members[g].begin(), members[g].end());
                }
                rows.insert(rows.end(), empty.begin(), empty.end());
            }
            // Builds the reverse map from the finished list. Headers have no grid row, and
            // filtered rows keep the -1 assigned above.
            for (std::size_t v = 0; v < rows.size(); ++v)
                if (rows[v] >= 0)
                    toView[static_cast<std::size_t>(rows[v])] = static_cast<int>(v);
        }
        endResetModel();
    }

    // Waits until control is back in the event loop, so several changes in a row cost one rebuild.
    // It also keeps the row maps unchanged while a loop such as the one in pasteSelection is still
    // writing cells.
    void scheduleRebuild()
    {
        if (rebuildPending_)
            return;
        rebuildPending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (rebuildPending_)
                rebuild();
        });
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return {};
        // Carries no internal pointer: an index is just its row and column, and the row is looked
        // up in rows when needed.
        return createIndex(row, column);
    }
    // The model stays flat even when grouped. A group header is an ordinary row above its members,
    // not their parent.
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : src_.cols; }

    // A group header has no source cell and maps to an invalid index. That is why data() and
    // flags() answer for headers themselves instead of handing them to the base class.
    QModelIndex mapToSource(const QModelIndex& proxy) const override
    {
        const int r = gridRow(proxy.row());
        return proxy.isValid() && r >= 0 ? src_.index(r, proxy.column()) : QModelIndex();
    }
    QModelIndex mapFromSource(const QModelIndex& source) const override
    {
        const int v = source.isValid() ? viewRow(source.row()) : -1;
        return v >= 0 ? index(v, source.column()) : QModelIndex();
    }

    QVariant data(const QModelIndex& proxy, int role) const override
    {
        const int r = gridRow(proxy.row());
        if (r >= 0 || !proxy.isValid())
            return QAbstractProxyModel::data(proxy, role);
        // The caption sits in column 0, and applySpans stretches that cell over the whole row.
        if (proxy.column() != 0)
            return {};
        const QString& text = groupTexts[static_cast<std::size_t>(-r - 1)];
        switch (role) {
        case Qt::DisplayRole: return text;
        case Qt::FontRole: {
            QFont f = src_.grid_.font();
            f.setBold(true);
            return f;
        }
        case Qt::BackgroundRole: return src_.grid_.palette().alternateBase();
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& proxy) const override
    {
        // Headers are enabled but neither selectable nor editable, which keeps them out of
        // copying, pasting and deleting.
        if (gridRow(proxy.row()) < 0)
            return Qt::ItemIsEnabled;
        return QAbstractProxyModel::flags(proxy);
    }

private:
    StringGridModel& src_;
    bool rebuildPending_ = false;
};

// ---- editors and painting ------------------------------------------------------------------

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(StringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A negative row means a group header or an invalid index, and neither gets an editor.
        const auto [col, row] = grid_.gridCell(index);
        if (row < 0)
            return nullptr;
        GridBehaviour& b = grid_.behaviour();
        switch (b.editorType(col, row)) {
        case GridEditor::None: return nullptr;
        case GridEditor::ComboList: {
            // Emitted before the items are read, so a handler can still change the list that
            // editorItems returns.
            emit grid_.comboDropDown(col, row);
            auto* combo = new QComboBox(parent);
            combo->setObjectName("GridComboEditor");
            combo->addItems(b.editorItems(col, row));
            // Choosing an entry commits and closes at once, without waiting for the editor to lose
            // focus. The casts are needed because createEditor is const and the signals are not.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                emit const_cast<GridDelegate*>(this)->commitData(combo);
                emit const_cast<GridDelegate*>(this)->closeEditor(combo);
            });
            // The popup can open only once the view has placed and shown the editor, which happens
            // after this method returns. With the combo as context, the call is dropped if the
            // editor is gone by then.
            if (grid_.directComboDrop())
                QTimer::singleShot(0, combo, [combo] {
                    if (combo->isVisible())
                        combo->showPopup();
                });
            return combo;
        }
        case GridEditor::Spin: {
            auto* spin = new QSpinBox(parent);
            spin->setObjectName("GridSpinEditor");
            const auto [lo, hi] = b.spinRange(col, row);
            spin->setRange(lo, hi);
            return spin;
        }
        case GridEditor::Float: {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName("GridFloatEditor");
            // Takes either decimal mark and an exponent, such as "2,5" or "-1.5e-3". Each part is
            // optional, so unfinished input like "1e" is not blocked while typing.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(R"([-+]?[0-9]*([.,][0-9]*)?([eE][-+]?[0-9]*)?)"), edit));
            return edit;
        }
        case GridEditor::Normal: break;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        w->setObjectName("GridTextEditor");
        return w;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A text that is not among the items gives index -1 and an empty selection.
            // setModelData then writes nothing, so opening and leaving the editor keeps the old
            // text.
            combo->setCurrentIndex(combo->findText(text));
            return;
        }
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // A spin box holds whole numbers, so a cell with "3,7" starts at 4. setValue then
            // limits the result to the range set in createEditor.
            spin->setValue(static_cast<int>(std::nearbyint(cellNumber(text))));
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
            line->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto [col, row] = grid_.gridCell(index);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() < 0)
                return;
            const QString text = combo->currentText();
            model->setData(index, text, Qt::EditRole);
            // Comes after setData, so a handler already finds the new text in the cell, and
            // cellEdited has been emitted before it.
            emit grid_.comboChange(col, row, text);
            return;
        }
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            model->setData(index, QString::number(spin->value()), Qt::EditRole);
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // Unchanged text is not written back, so merely opening and closing the editor does
            // not emit cellEdited.
            if (line->text() != index.data(Qt::EditRole).toString())
                model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto [col, row] = grid_.gridCell(index);
        const GridCell* c = row >= 0 ? grid_.model_->at(col, row) : nullptr;
        // A progress cell is painted completely here. The standard painting is skipped, since it
        // would draw the raw text as well.
        if (c && c->progress) {
            paintBar(*painter, option.rect, *c, option.palette.base().color(), option.palette.mid().color(),
                     option.palette.text().color());
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
        // The filter arrow goes into grid row 0, provided that row is fixed and the behaviour
        // offers items for the column. It is drawn over the finished cell, in the highlight colour
        // while the column has a filter.
        if (row >= 0 && row == 0 && row < grid_.fixedRows() && !grid_.behaviour().columnFilter(col).isEmpty()) {
            painter->save();
            const QRect r(option.rect.right() - FilterButtonWidth, option.rect.top(), FilterButtonWidth,
                          option.rect.height());
            QPolygon arrow;
            const QPoint m = r.center();
            arrow << QPoint(m.x() - 4, m.y() - 2) << QPoint(m.x() + 4, m.y() - 2) << QPoint(m.x(), m.y() + 3);
            painter->setBrush(grid_.model_->inside(col, row) && grid_.view_->filters.contains(col)
                                  ? option.palette.highlight()
                                  : option.palette.text());
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(arrow);
            painter->restore();
        }
    }

    // Static, and given its colours as arguments, so the delegate can use the palette while
    // paintProgress works with a painter of the caller's and fixed colours.
    static void paintBar(QPainter& painter, const QRect& rect, const GridCell& c, const QColor& base,
                         const QColor& frame, const QColor& text)
    {
        painter.save();
        painter.fillRect(rect, base);
        const double v = cellNumber(c.text);
        QRect bar = rect.adjusted(2, 2, -2, -2);
        painter.setPen(frame);
        painter.drawRect(bar);
        // The value is read as a percentage of the framed width. In a cell 104 pixels wide the
        // frame takes 100, so 25 fills 25 pixels. Values beyond 0 to 100 are limited for the bar
        // only, and the caption still shows the real number.
        bar.setWidth(static_cast<int>(bar.width() * std::clamp(v, 0.0, 100.0) / 100.0));
        painter.fillRect(bar, c.color);
        painter.setPen(text);
        painter.drawText(rect, Qt::AlignCenter, progressText(c, v));
        painter.restore();
    }

    static QString progressText(const GridCell& c, double v)
    {
        // The format "%d" is handled apart because asprintf receives a double, which a %d
        // conversion cannot read. Other formats go through as they are: "%.1f" turns 12.34 into
        // "12.3", and the next step puts in the configured decimal separator.
        QString t = c.format == "%d" ? QString::number(static_cast<long long>(std::nearbyint(v)))
                                     : QString::asprintf(c.format.toLatin1().constData(), v);
        return t.replace('.', QChar(numberSettings().DecimalSeparator));
    }

private:
    StringGrid& grid_;
};

// ---- the grid ------------------------------------------------------------------------------

StringGrid::StringGrid(const QString& name, QWidget* parent) : QTableView(parent)
{
    setObjectName(name);
    // Order matters: the presentation connects to the model and reads its rows in its constructor,
    // and the view is given the presentation, never the model itself. Model, presentation and
    // delegate all have the grid as parent, which deletes them.
    model_ = new StringGridModel(*this);
    view_ = new StringGridPresentation(*model_, this);
    setModel(view_);
    setItemDelegate(new GridDelegate(*this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A reset can renumber the view rows, and spans are stored by view row, so they are set again
    // after each one.
    connect(view_, &QAbstractItemModel::modelReset, this, [this] { applySpans(); });
}

StringGrid::~StringGrid() = default;

// Stores the pointer without taking ownership, so the behaviour must outlive its use by the grid.
// Null brings back the shared default.
void StringGrid::setBehaviour(GridBehaviour* behaviour) { behaviour_ = behaviour; }
GridBehaviour& StringGrid::behaviour() const { return behaviour_ ? *behaviour_ : defaultBehaviour(); }

int StringGrid::colCount() const { return model_->cols; }
int StringGrid::rowCount() const { return model_->rows(); }
void StringGrid::setColCount(int n) { model_->resizeCols(n); applySpans(); }
void StringGrid::setRowCount(int n) { model_->resizeRows(n); }
int StringGrid::fixedRows() const { return model_->fixed; }
void StringGrid::setFixedRows(int n) { model_->fixed = std::max(n, 0); }
void StringGrid::insertRows(int row, int count) { model_->insert(row, count); }
void StringGrid::removeRows(int row, int count) { model_->remove(row, count); }
void StringGrid::setColWidth(int col, int width)
{
    // Remembered as the least width for the column, so a later fitColumnsToContents can widen it
    // but not shrink it below this.
    setWidths_[col] = width;
    setColumnWidth(col, width);
}

// fitColumnsToContents gives every cell this width too, with its metrics and widths kept.
int StringGrid::textWidth(const GridCell& c, int col, int row) const
{
    const bool fixedRow = row < model_->fixed;
    bool bold = fixedRow, italic = false;
    behaviour().cellFont(col, row, bold, italic);
    QFont f = font();
    f.setBold(bold);
    f.setItalic(italic);
    // The text of a progress cell adds nothing, as its bar fits any width.
    int w = c.progress ? 0 : QFontMetrics(f).horizontalAdvance(c.text);
    if (c.check >= 0)
        w += style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 6;
    // The cell's margins, and a header's filter button.
    return w + (fixedRow ? 28 : 12);
}

void StringGrid::fitColumnsToContents(int maxWidth)
{
    // What textWidth gives each cell, with the metrics of each of the four cell fonts made
    // once and each text measured once per font: a grid of thousands of rows repeats its
    // descriptor values, check boxes and empty texts.
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 6;
    // Created on first use, since QFontMetrics has no default constructor and most grids need
    // fewer than four fonts.
    std::array<std::optional<QFontMetrics>, 4> metrics;
    std::array<QHash<QString, int>, 4> advances;
    const auto cellWidth = [&](const GridCell& c, int col, int row) {
        const bool fixedRow = row < model_->fixed;
        bool bold = fixedRow, italic = false;
        behaviour().cellFont(col, row, bold, italic);
        // Bold counts 1 and italic 2, so plain, bold, italic and bold italic get the slots 0 to 3.
        // Texts are cached per slot because the same text differs in width between fonts.
        const std::size_t k = (bold ? 1 : 0) + (italic ? 2 : 0);
        int w = 0;
        if (!c.progress) {
            const auto known = advances[k].constFind(c.text);
            if (known != advances[k].cend()) {
                w = *known;
            } else {
                if (!metrics[k]) {
                    QFont f = font();
                    f.setBold(bold);
                    f.setItalic(italic);
                    metrics[k].emplace(f);
                }
                w = metrics[k]->horizontalAdvance(c.text);
                advances[k].insert(c.text, w);
            }
        }
        if (c.check >= 0)
            w += indicator;
        return w + (fixedRow ? 28 : 12);
    };
    for (int col = 0; col < model_->cols; ++col) {
        int want = 0;
        for (int row = 0; row < model_->rows(); ++row) {
            // A cell merged across several columns has more room than this column, so its text
            // must not widen it. Cells merged only downwards still count.
            const auto merged = model_->merges.find({col, row});
            if (merged != model_->merges.end() && merged->second.first > 1)
                continue;
            if (const GridCell* c = model_->at(col, row); c && (!c->text.isEmpty() || c->check >= 0))
                want = std::max(want, cellWidth(*c, col, row));
        }
        const auto set = setWidths_.find(col);
        const int least = set != setWidths_.end() ? set->second : horizontalHeader()->defaultSectionSize();
        // maxWidth limits what the contents may ask for, not the least width. With a least width
        // of 64 and contents of 250, a maxWidth of 200 gives 200; with a maxWidth of 50 the column
        // stays at 64.
        setColumnWidth(col, std::max(least, std::min(want, maxWidth)));
    }
}

QString StringGrid::cell(int col, int row) const
{
    const GridCell* c = model_->at(col, row);
    return c ? c->text : QString();
}

void StringGrid::setCell(int col, int row, const QString& text)
{
    GridCell& c = model_->ref(col, row);
    // Writing the same text again sends no signal, so with filters or grouping on it does not set
    // off a rebuild either.
    if (c.text == text)
        return;
    c.text = text;
    model_->changed(col, row);
}

// Empties the rows but keeps them, taking away texts, check boxes and progress bars. Hints and
// merges are stored apart from the cells and stay.
void StringGrid::clearRows(int fromRow)
{
    for (int r = std::max(fromRow, 0); r < model_->rows(); ++r)
        for (GridCell& c : model_->cells[static_cast<std::size_t>(r)])
            c = GridCell{};
    // One signal covers the whole block. The tests keep it from being sent for an empty range,
    // whose corner indexes would be invalid.
    if (model_->updating == 0 && fromRow < model_->rows() && model_->cols > 0)
        emit model_->dataChanged(model_->index(std::max(fromRow, 0), 0), model_->index(model_->rows() - 1, model_->cols - 1));
}

void StringGrid::addCheckBox(int col, int row, bool checked)
{
    model_->ref(col, row).check = checked ? 1 : 0;
    model_->changed(col, row);
}

void StringGrid::removeCheckBox(int col, int row)
{
    model_->ref(col, row).check = -1;
    model_->changed(col, row);
}

bool StringGrid::hasCheckBox(int col, int row) const
{
    const GridCell* c = model_->at(col, row);
    return c && c->check >= 0;
}

bool StringGrid::checkBoxState(int col, int row) const
{
    const GridCell* c = model_->at(col, row);
    return c && c->check == 1;
}

// Changes an existing box only; a cell without one is left alone, where addCheckBox would create
// it. No checkBoxClick is emitted, so a handler of that signal may call this without being called
// again.
void StringGrid::setCheckBoxState(int col, int row, bool checked)
{
    GridCell& c = model_->ref(col, row);
    if (c.check < 0)
        return;
    c.check = checked ? 1 : 0;
    model_->changed(col, row);
}

void StringGrid::addProgress(int col, int row, const QColor& color, const QString& format)
{
    GridCell& c = model_->ref(col, row);
    c.progress = true;
    c.color = color;
    c.format = format;
    model_->changed(col, row);
}

void StringGrid::removeProgress(int col, int row)
{
    model_->ref(col, row).progress = false;
    model_->changed(col, row);
}

bool StringGrid::hasProgress(int col, int row) const
{
    const GridCell* c = model_->at(col, row);
    return c && c->progress;
}

// The text as the user sees it: for a progress cell the formatted caption, while cell() returns
// the stored value.
QString StringGrid::shownText(int col, int row) const
{
    const GridCell* c = model_->at(col, row);
    if (!c)
        return {};
    return c->progress ? GridDelegate::progressText(*c, cellNumber(c->text)) : c->text;
}

bool StringGrid::paintProgress(QPainter& painter, const QRect& rect, int col, int row) const
{
    const GridCell* c = model_->at(col, row);
    if (!c || !c->progress)
        return false;
    GridDelegate::paintBar(painter, rect, *c, Qt::white, QColor(160, 160, 160), Qt::black);
    return true;
}

// Needs no change signal, because the tool tip is looked up at the moment it is to be shown.
void StringGrid::setCellHint(int col, int row, const QString& hint)
{
    model_->hints[{col, row}] = hint;
}

void StringGrid::mergeCells(int col, int row, int w, int h)
{
    // Sizes below 1 are raised to 1. A second merge at the same cell replaces the first.
    model_->merges[{col, row}] = {std::max(w, 1), std::max(h, 1)};
    applySpans();
}

void StringGrid::splitCell(int col, int row)
{
    model_->merges.erase({col, row});
    applySpans();
}

void StringGrid::beginUpdate() { model_->begin(); }
void StringGrid::endUpdate() { model_->end(); }

// Builds the spans from nothing each time, as merges use grid rows and spans use view rows. Must
// run after anything that changes merges, the column count or the row maps.
void StringGrid::applySpans()
{
    clearSpans();
    for (const auto& [at, size] : model_->merges) {
        const auto [col, row] = at;
        const int v = view_->viewRow(row);
        // Keeps the span inside the grid: a merge 4 wide at column 3 of 5 columns becomes 2 wide.
        // Starting beyond the last column gives zero or less and is skipped, as is a merge of one
        // cell.
        const int w = std::min(size.first, model_->cols - col);
        if (v >= 0 && w >= 1 && (w > 1 || size.second > 1))
            setSpan(v, col, size.second, w);
    }
    if (view_->groupCol >= 0 && model_->cols > 1)
        for (std::size_t v = 0; v < view_->rows.size(); ++v)
            if (view_->rows[v] < 0)
                setSpan(static_cast<int>(v), 0, 1, model_->cols);
}

void StringGrid::setColumnFilter(int col, const QString& value)
{
    // An empty value or the "select all" text removes the entry rather than storing it, so that
    // identity() can hold again once the last filter is gone.
    if (value.isEmpty() || value == SelectAllFilterText)
        view_->filters.erase(col);
    else
        view_->filters[col] = value;
    view_->rebuild();
}

void StringGrid::clearFilters()
{
    view_->filters.clear();
    view_->rebuild();
}

// Asks the filters directly instead of the view's rows, so the answer does not depend on a rebuild
// that is still pending.
bool StringGrid::rowFilteredOut(int row) const { return row >= model_->fixed && !view_->passes(row); }

std::vector<int> StringGrid::visibleRows() const
{
    std::vector<int> out;
    for (const int r : view_->rows)
        if (r >= model_->fixed)
            out.push_back(r);
    // Grouping reorders the rows on show, so they are put back into grid order here.
    std::sort(out.begin(), out.end());
    return out;
}

void StringGrid::groupColumn(int col)
{
    view_->groupCol = col;
    view_->rebuild();
}

void StringGrid::ungroup()
{
    view_->groupCol = -1;
    view_->rebuild();
}

int StringGrid::groupedColumn() const { return view_->groupCol; }
QStringList StringGrid::groupHeaders() const { return view_->groupTexts; }

void StringGrid::setSmartClipboard(bool on) { smartClipboard_ = on; }

// For a group header the column is real but the row negative, and an invalid index gives -1 for
// both. Callers therefore test the row before they use the cell.
std::pair<int, int> StringGrid::gridCell(const QModelIndex& viewIndex) const
{
    if (!viewIndex.isValid())
        return {-1, -1};
    return {viewIndex.column(), view_->gridRow(viewIndex.row())};
}

// Invalid when the row is filtered out or the column lies outside the grid. setCurrentCell,
// editCell and pasteSelection use this as their range check.
QModelIndex StringGrid::viewIndex(int col, int row) const
{
    const int v = view_->viewRow(row);
    return v >= 0 ? view_->index(v, col) : QModelIndex();
}

std::pair<int, int> StringGrid::currentCell() const { return gridCell(currentIndex()); }

void StringGrid::setCurrentCell(int col, int row)
{
    const QModelIndex i = viewIndex(col, row);
    if (i.isValid())
        setCurrentIndex(i);
}

bool StringGrid::editCell(int col, int row)
{
    const QModelIndex i = viewIndex(col, row);
    if (!i.isValid() || !(i.flags() & Qt::ItemIsEditable))
        return false;
    setCurrentIndex(i);
    edit(i);
    // True only if an editor really opened, since createEditor may still return none.
    return state() == QAbstractItemView::EditingState;
}

void StringGrid::copySelection()
{
    QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty())
        return;
    // Sorted maps put the cells into grid order, because the selection comes in the order it was
    // made. Columns become tab-separated fields and rows become lines.
    std::map<int, std::map<int, QString>> table; // grid row -> col -> text
    for (const QModelIndex& i : sel) {
        const auto [col, row] = gridCell(i);
        if (row >= 0)
            table[row][col] = cell(col, row);
    }
    QStringList lines;
    for (const auto& [row, cols] : table) {
        QStringList cells;
        for (const auto& [col, text] : cols)
            cells << text;
        lines << cells.join('\t');
    }
    QApplication::clipboard()->setText(lines.join('\n'));
}

void StringGrid::pasteSelection()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QStringList lines = text.split('\n');
    // Copied tables often end in a line break, which would otherwise count as one more row and
    // blank out the cells below.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const auto writable = [this](int col, int row) {
        const QModelIndex i = viewIndex(col, row);
        return i.isValid() && (i.flags() & Qt::ItemIsEditable);
    };
    // Goes through the model's setData, so each pasted cell emits cellEdited just as a typed one
    // does.
    const auto write = [this](int col, int row, const QString& value) {
        model_->setData(model_->index(row, col), value, Qt::EditRole);
    };
    // One value into every selected cell.
    if (smartClipboard_ && lines.size() == 1 && !lines[0].contains('\t')) {
        const QString value = lines[0].trimmed();
        for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
            const auto [col, row] = gridCell(i);
            if (row >= 0 && writable(col, row))
                write(col, row, value);
        }
        return;
    }
    const auto [col0, row0] = currentCell();
    if (row0 < 0)
        return;
    // Pasting moves down through the rows on show, so hidden rows are not overwritten. A current
    // cell in a fixed row is not in this list, and nothing is pasted.
    const std::vector<int> shown = visibleRows();
    auto it = std::find(shown.begin(), shown.end(), row0);
    for (const QString& line : lines) {
        if (it == shown.end())
            break;
        const QStringList cells = line.split('\t');
        for (int k = 0; k < cells.size(); ++k)
            if (writable(col0 + k, *it))
                write(col0 + k, *it, cells[k].trimmed());
        ++it;
    }
}

void StringGrid::deleteSelectedRows()
{
    // Collects grid rows before anything is removed, since each removal changes the view's
    // numbering. The set also reduces several selected cells in one row to one entry.
    std::set<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        const int r = gridCell(i).second;
        if (r >= model_->fixed)
            rows.insert(r);
    }
    if (rows.empty()) {
        const int r = currentCell().second;
        // Stops for a fixed row, a group header or no current cell at all; the last two give
        // negative rows.
        if (r < model_->fixed)
            return;
        rows.insert(r);
    }
    // Works from the bottom up so the remaining numbers stay right: with rows 2 and 5, removing 2
    // first would turn row 5 into row 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        model_->remove(*it, 1);
        emit rowsDeleted(*it, 1);
    }
}

QMenu* StringGrid::filterMenu(int col)
{
    const QStringList items = behaviour().columnFilter(col);
    if (items.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName("GridFilterMenu");
    // The menu deletes itself when it closes, so the caller just shows it and must not keep the
    // pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& item : items) {
        QAction* a = menu->addAction(item);
        a->setCheckable(true);
        const auto f = view_->filters.find(col);
        // With no filter on the column, the "select all" entry carries the tick.
        a->setChecked(f == view_->filters.end() ? item == SelectAllFilterText : f->second == item);
        connect(a, &QAction::triggered, this, [this, col, item] { setColumnFilter(col, item); });
    }
    return menu;
}

// Tests the position only, not whether the column offers a filter. mousePressEvent finds that out
// from filterMenu, and a null menu lets the click go on as a normal one. col is set only when the
// result is true.
bool StringGrid::filterButtonAt(const QPoint& pos, int& col) const
{
    const QModelIndex i = indexAt(pos);
    const auto [c, row] = gridCell(i);
    if (row != 0 || row >= model_->fixed)
        return false;
    const QRect r = visualRect(i);
    if (pos.x() < r.right() - FilterButtonWidth)
        return false;
    col = c;
    return true;
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    int col = -1;
    if (event->button() == Qt::LeftButton && filterButtonAt(event->pos(), col)) {
        if (QMenu* menu = filterMenu(col)) {
            menu->popup(viewport()->mapToGlobal(event->pos()));
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    // The grid's own shortcuts come first, so the behaviour's keyDown does not get to see them.
    // Ctrl+Delete is passed on to it when rows may not be deleted.
    if (mods == Qt::ControlModifier && key == Qt::Key_C) {
        copySelection();
        return;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_V) {
        pasteSelection();
        return;
    }
    if (rowsDeletable_ && mods == Qt::ControlModifier && key == Qt::Key_Delete) {
        deleteSelectedRows();
        return;
    }
    // A true result means the behaviour has dealt with the key, and neither the appending of rows
    // nor Qt's own handling follows.
    if (behaviour().keyDown(key, mods))
        return;
    if (autoAppend_ && mods == Qt::NoModifier && key == Qt::Key_Down) {
        const auto [col, row] = currentCell();
        // Down on the last grid row appends a row before the base class handles the key, so in an
        // unfiltered, ungrouped grid the cursor has a new row to move into.
        if (row >= 0 && row == model_->rows() - 1) {
            model_->insert(model_->rows(), 1);
            emit rowAutoAdded(model_->rows() - 1);
        }
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    const auto [col, row] = gridCell(current);
    // Moving onto a group header, or losing the current cell, emits nothing, so handlers get real
    // grid rows.
    if (row >= 0)
        emit cellSelected(col, row);
}

} // namespace ardeno::platform
