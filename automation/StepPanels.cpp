/*
 * Turns a step type's control table into a Qt panel and moves values between that panel's widgets
 * and typed FieldValue variants. buildStepPanel creates the widgets through createControl, lays
 * them out with addRow and fills in form defaults with writeControl. Afterwards the object name is
 * the only link between a ControlSpec and its widget: readControl and writeControl search for it
 * below the root they are given, so the panel must be built first. The pure-components file is the
 * exception, as its value lives in the shared mixAnalysis() options and not in a widget. The
 * helper widgets add an indexed radio group, a number edit that limits what is written to it, and
 * a button that drops down the step catalogue as a tree.
 */
#include "automation/StepPanels.h"

#include "automation/StepCatalogue.h"

#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Utils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <map>

namespace ardeno {

namespace automationui {

// The item's position in the list is also its button id, which lets itemIndex and setItemIndex
// work without a lookup table. Items fill the grid row by row: with 2 columns, item 3 lands at row
// 3 / 2 = 1, column 3 % 2 = 1.
RadioGroupBox::RadioGroupBox(const QString& name, const QString& caption, const QStringList& items, int columns,
                             QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    // At least one column, because the count is used as a divisor below.
    const int cols = std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(name + "_" + QString::number(i));
        buttons_->addButton(b, i);
        grid->addWidget(b, i / cols, i % cols);
    }
    // idClicked follows clicks, not setChecked, so setItemIndex changes the choice without
    // emitting itemClicked.
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroupBox::itemClicked);
}

// Gives -1 while no button is checked, and readControl passes that on as the stored index.
int RadioGroupBox::itemIndex() const
{
    return buttons_->checkedId();
}

// An index without a button, such as -1, is ignored and the current choice stays. An exclusive
// group can't be unchecked this way.
void RadioGroupBox::setItemIndex(int index)
{
    if (QAbstractButton* b = buttons_->button(index))
        b->setChecked(true);
}

// Null when no item has this index.
QAbstractButton* RadioGroupBox::item(int index) const
{
    return buttons_->button(index);
}

int RadioGroupBox::itemCount() const
{
    return static_cast<int>(buttons_->buttons().size());
}

NumberEdit::NumberEdit(const QString& name, bool whole, QWidget* parent) : QLineEdit(parent), whole_(whole)
{
    setObjectName(name);
}

// Reads the text afresh on each call and always returns a finite number. Text that doesn't parse,
// or parses to an infinity or NaN, counts as 0. The range is not applied here, so typed text can
// yield a value outside it; only setValue limits to the range.
double NumberEdit::value() const
{
    const std::string t = text().trimmed().toStdString();
    // A whole-number edit tries the integer reading first and otherwise rounds the float reading:
    // 2.6 read as a float gives 3. In the default rounding mode halves go to the even neighbour,
    // so 2.5 gives 2 and 3.5 gives 4.
    if (whole_) {
        if (const std::optional<int> i = tryStrToInt(t))
            return *i;
    }
    const std::optional<double> v = tryStrToFloat(t);
    if (!v || !std::isfinite(*v))
        return 0;
    return whole_ ? std::nearbyint(*v) : *v;
}

// Limits the value to the range, then shows it as text. A value that isn't finite leaves the old
// text in place.
void NumberEdit::setValue(double value)
{
    if (!std::isfinite(value))
        return;
    // A range counts only when its maximum lies above its minimum, so 0..0 means no limit.
    if (max_ > min_)
        value = std::clamp(value, min_, max_);
    if (whole_) {
        // Rounded and limited to the 32-bit range before the cast, since converting a double that
        // doesn't fit the integer type is undefined.
        const double r = std::clamp(std::nearbyint(value), double(std::numeric_limits<std::int32_t>::min()),
                                    double(std::numeric_limits<std::int32_t>::max()));
        setText(QString::number(static_cast<std::int32_t>(r)));
    } else {
        setText(QString::fromStdString(FloatToStr(value)));
    }
}

// Fills the tree once from the step catalogue. The tree is a child of the button, so it is deleted
// with it, yet the popup flag makes it a window of its own.
StepPicker::StepPicker(QWidget* parent) : QPushButton(QString::fromLatin1(PickerText), parent)
{
    setObjectName("atcbAutomationSteps");
    setToolTip("Select Processing Step");
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("atcbAutomationStepsTree");
    tree_->setWindowFlags(Qt::Popup);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    QTreeWidgetItem* category = nullptr;
    for (const StepNode& n : stepCatalogue()) {
        QTreeWidgetItem* item = nullptr;
        // An entry without a method opens a category, and the steps after it go below the latest
        // one. The catalogue therefore has to list a category before its steps.
        if (!n.method) {
            category = new QTreeWidgetItem(tree_, {QString::fromLatin1(n.category)});
            item = category;
        } else {
            item = new QTreeWidgetItem(category, {QString::fromUtf8(n.method)});
        }
        // Categories carry their node number as well as steps do, so clicking a category also
        // reaches pick and is reported through picked.
        item->setData(0, Qt::UserRole, n.node);
    }
    tree_->expandAll();
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { pick(item->data(0, Qt::UserRole).toInt()); });
    connect(this, &QPushButton::clicked, this, [this] { dropDown(); });
}

// The popup is a top-level window and is moved in screen coordinates, hence the mapping of the
// button's lower left corner. It is as wide as the button but at least 260 pixels.
void StepPicker::dropDown()
{
    tree_->resize(std::max(width(), 260), 420);
    tree_->move(mapToGlobal(QPoint(0, height())));
    tree_->show();
    tree_->setFocus();
}

// The popup closes before the signal goes out, so it is gone when directly connected handlers run.
// The button text is put back last, which undoes any text such a handler has set.
void StepPicker::pick(int node)
{
    tree_->hide();
    emit picked(node);
    setText(QString::fromLatin1(PickerText));
}

} // namespace automationui

using automationui::NumberEdit;
using automationui::RadioGroupBox;

namespace {

// Counts of data cells only. The peak grid has a heading row on top (31 rows in all, data in
// 1..30) and the range grid a heading column on the left (25 columns, data in 1..24). The value
// grid has no heading, so its data starts at row 0.
constexpr int PeakRowsShown = 30;
constexpr int RangeColumnsShown = 24;
constexpr int ValueRowsShown = 24;

QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

// Keeps the order, because the stored value of a radio group or combo is the item's position.
QStringList itemTexts(const std::vector<const char*>& items)
{
    QStringList out;
    for (const char* i : items)
        out << qs(i);
    return out;
}

// An edit with a button beside it.
QWidget* buttonEdit(const ControlSpec& c, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(qs(c.name) + "Box");
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(box);
    // The edit, not the surrounding box, gets the control's plain name, as readControl and
    // writeControl look for a QLineEdit of that name. Box and button use the name with a suffix.
    edit->setObjectName(qs(c.name));
    auto* button = new QToolButton(box);
    button->setObjectName(qs(c.name) + "Btn");
    button->setText("...");
    row->addWidget(edit, 1);
    row->addWidget(button);
    return box;
}

// A heading cell: it can be selected but not edited, so the user can't overwrite the grid's
// labels.
QTableWidgetItem* fixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Creates the empty table for one of the three grid kinds; the default branch is the value grid.
// The cell positions set here must agree with the loops in readControl and writeControl.
QTableWidget* grid(const ControlSpec& c, QWidget* parent)
{
    QTableWidget* g = nullptr;
    switch (c.kind) {
    case ControlKind::PeakGrid:
        g = new QTableWidget(PeakRowsShown + 1, 2, parent);
        g->setItem(0, 0, fixedItem("Peak position"));
        g->setItem(0, 1, fixedItem(QString::fromUtf8("Peak width: ±")));
        break;
    case ControlKind::RangeGrid:
        g = new QTableWidget(3, RangeColumnsShown + 1, parent);
        g->setItem(0, 0, fixedItem("Ranges"));
        g->setItem(1, 0, fixedItem("left:"));
        g->setItem(2, 0, fixedItem("right:"));
        // Ranges are named from the start, range1 to range24. A name alone doesn't make a range:
        // readControl skips the column until both limits are numbers.
        for (int col = 1; col <= RangeColumnsShown; ++col)
            g->setItem(0, col, new QTableWidgetItem("range" + QString::number(col)));
        // Hints of the first range's cells.
        g->setItem(1, 1, new QTableWidgetItem());
        g->item(1, 1)->setToolTip("startvalue");
        g->setItem(2, 1, new QTableWidgetItem());
        g->item(2, 1)->setToolTip("end value");
        g->setColumnWidth(0, 50);
        break;
    default:
        g = new QTableWidget(ValueRowsShown, 1, parent);
        break;
    }
    g->setObjectName(qs(c.name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setMinimumHeight(120);
    return g;
}

// A table cell has no item until one is set, so a missing item reads as empty text.
std::string cellText(const QTableWidget& g, int row, int col)
{
    const QTableWidgetItem* item = g.item(row, col);
    return item ? item->text().trimmed().toStdString() : std::string();
}

// Decides whether a grid cell is filled in. Both text checks have to accept it; readControl drops
// rows and columns that fail here.
bool countsAsNumber(const std::string& text)
{
    return !text.empty() && IsFloatText(text) && tryStrToFloat(text).has_value();
}

// Unreadable text gives 0, which can't be told from a typed 0. Callers therefore test the cell
// with countsAsNumber first.
double cellNumber(const QTableWidget& g, int row, int col)
{
    return tryStrToFloat(cellText(g, row, col)).value_or(0);
}

// Changes an existing item instead of replacing it, because setItem would delete the old one along
// with its tool tip and flags. The hints on the first range's cells survive a reload this way.
void setCell(QTableWidget& g, int row, int col, const QString& text)
{
    if (QTableWidgetItem* item = g.item(row, col))
        item->setText(text);
    else
        g.setItem(row, col, new QTableWidgetItem(text));
}

// A number that isn't finite becomes an empty cell, which readControl then treats as not filled
// in.
QString numberText(double v)
{
    return std::isfinite(v) ? QString::fromStdString(FloatToStr(v)) : QString();
}

// Makes the widget for one table entry and gives it its name, hint and enabled state, but no
// value. The text, suffix and hint pointers are dereferenced here or in addRow, so they must be
// empty strings rather than null.
QWidget* createControl(const ControlSpec& c, QWidget* parent)
{
    const QString name = qs(c.name);
    QWidget* w = nullptr;
    switch (c.kind) {
    case ControlKind::CheckBox: w = new QCheckBox(qs(c.text), parent); break;
    case ControlKind::RadioGroup: w = new RadioGroupBox(name, qs(c.text), itemTexts(c.items), c.columns, parent); break;
    case ControlKind::Combo: {
        auto* box = new QComboBox(parent);
        box->addItems(itemTexts(c.items));
        w = box;
        break;
    }
    case ControlKind::SpinInt: {
        auto* s = new QSpinBox(parent);
        s->setRange(static_cast<int>(c.min), static_cast<int>(c.max));
        if (*c.suffix)
            s->setSuffix(" " + qs(c.suffix));
        w = s;
        break;
    }
    case ControlKind::SpinDouble: {
        auto* s = new QDoubleSpinBox(parent);
        // Decimals come before the range because QDoubleSpinBox rounds its limits to the current
        // decimals. With its default of 2, a minimum of 0.001 would be rounded to 0.
        s->setDecimals(c.decimals);
        s->setRange(c.min, c.max);
        s->setSingleStep(c.decimals > 1 ? 0.05 : 0.1);
        w = s;
        break;
    }
    case ControlKind::NumberInt:
    case ControlKind::NumberFloat: {
        auto* e = new NumberEdit(name, c.kind == ControlKind::NumberInt, parent);
        // Set before any value is written, since setValue limits to the range in force at that
        // moment.
        e->setRange(c.min, c.max);
        w = e;
        break;
    }
    case ControlKind::TrackBar: {
        auto* s = new QSlider(Qt::Horizontal, parent);
        s->setRange(static_cast<int>(c.min), static_cast<int>(c.max));
        w = s;
        break;
    }
    case ControlKind::Pager: w = new QTabWidget(parent); break;
    case ControlKind::TextEdit: w = new QLineEdit(parent); break;
    case ControlKind::FileEdit:
    case ControlKind::DirEdit:
    case ControlKind::FolderEdit: w = buttonEdit(c, parent); break;
    case ControlKind::PeakGrid:
    case ControlKind::RangeGrid:
    case ControlKind::ValueGrid: w = grid(c, parent); break;
    case ControlKind::PureComponentsFile:
    case ControlKind::Label: {
        auto* l = new QLabel(qs(c.text), parent);
        l->setWordWrap(true);
        w = l;
        break;
    }
    case ControlKind::CheckList: w = new QListWidget(parent); break;
    case ControlKind::Button: w = new QPushButton(qs(c.text), parent); break;
    }
    // Radio groups, number edits, grids and button edits have named themselves already. For a
    // button edit this keeps the name of the outer box distinct from that of the edit inside.
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    if (*c.hint)
        w->setToolTip(qs(c.hint));
    // For a button edit, w is the surrounding box, so its edit and button are disabled together.
    w->setEnabled(c.enabled);
    return w;
}

// Controls whose text is their own (check boxes, groups, buttons, labels) take a whole row.
bool ownsItsText(ControlKind kind)
{
    return kind == ControlKind::CheckBox || kind == ControlKind::RadioGroup || kind == ControlKind::Button ||
           kind == ControlKind::Label || kind == ControlKind::PureComponentsFile || kind == ControlKind::Pager;
}

// Puts the control into the form, wrapped in a row widget if something has to stand to its right:
// the suffix of a number edit or the position label of a track bar. Integer spin edits show their
// suffix themselves. The wrapped control moves one level deeper, which the recursive search by
// name doesn't mind.
void addRow(QFormLayout& form, const ControlSpec& c, QWidget* w)
{
    QWidget* field = w;
    if (*c.suffix && (c.kind == ControlKind::NumberInt || c.kind == ControlKind::NumberFloat)) {
        field = new QWidget(w->parentWidget());
        auto* row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        w->setParent(field);
        row->addWidget(w, 1);
        auto* suffix = new QLabel(qs(c.suffix).trimmed(), field);
        suffix->setObjectName(qs(c.name) + "Suffix");
        row->addWidget(suffix);
    } else if (c.kind == ControlKind::TrackBar && c.valueLabel) {
        field = new QWidget(w->parentWidget());
        auto* row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        w->setParent(field);
        row->addWidget(w, 1);
        // Starts as "0" and is not updated here; whoever follows the slider finds the label by the
        // name in valueLabel.
        auto* value = new QLabel("0", field);
        value->setObjectName(qs(c.valueLabel));
        value->setMinimumWidth(30);
        row->addWidget(value);
    }
    // A row without a separate label spans both columns of the form.
    if (ownsItsText(c.kind) || !*c.text) {
        form.addRow(field);
    } else {
        auto* l = new QLabel(qs(c.text), field->parentWidget());
        l->setObjectName(qs(c.name) + "Label");
        form.addRow(l, field);
    }
}

// Creating the layout with the owner installs it there, which is why buildStepPanel can get the
// owner back through parentWidget().
QFormLayout* newForm(QWidget* owner)
{
    auto* form = new QFormLayout(owner);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

} // namespace

// Works in two passes: the first creates the pagers and their pages, the second goes through the
// controls in table order and places each on the main form, a pager page or a sub-panel. The
// caller receives the panel holding the form defaults; start values are not applied here. The
// caption must not be null.
QWidget* buildStepPanel(const StepFields& fields, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(qs(fields.panel));
    auto* outer = new QVBoxLayout(panel);
    if (*fields.caption) {
        auto* caption = new QLabel(qs(fields.caption), panel);
        caption->setObjectName(qs(fields.panel) + "Caption");
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        outer->addWidget(caption);
    }
    auto* body = new QWidget(panel);
    outer->addWidget(body);
    // The stretch takes up spare height and keeps the controls at the top.
    outer->addStretch(1);
    QFormLayout* main = newForm(body);

    // Pager pages first: controls name the page they lie on.
    std::map<std::string, QFormLayout*> groups;
    // Keyed by the name's text rather than its pointer, so equal names match even when they come
    // from different string literals.
    std::map<std::string, QWidget*> pagers;
    for (const ControlSpec& c : fields.controls) {
        if (c.kind != ControlKind::Pager)
            continue;
        auto* tabs = static_cast<QTabWidget*>(createControl(c, body));
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            auto* page = new QWidget(tabs);
            page->setObjectName(qs(c.pages[i]));
            groups[c.pages[i]] = newForm(page);
            // A page beyond the list of captions still gets a tab, with an empty title.
            tabs->addTab(page, i < c.items.size() ? qs(c.items[i]) : QString());
        }
        pagers[c.name] = tabs;
    }
    for (const ControlSpec& c : fields.controls) {
        if (c.kind == ControlKind::Pager) {
            // The pager gets its row only now, so it stands where the table lists it, although its
            // pages have existed since the first pass.
            main->addRow(pagers[c.name]);
            continue;
        }
        QFormLayout* form = main;
        if (c.group) {
            auto it = groups.find(c.group);
            // A group that isn't a pager page is a plain sub-panel, created when the first control
            // names it. That control decides where the sub-panel stands; later members join it
            // even if other controls lie between them in the table.
            if (it == groups.end()) {
                auto* box = new QWidget(body);
                box->setObjectName(qs(c.group));
                main->addRow(box);
                it = groups.emplace(c.group, newForm(box)).first;
                it->second->setContentsMargins(0, 0, 0, 0);
            }
            form = it->second;
        }
        // The control is created on the widget that owns the chosen form, be it body, page or
        // sub-panel.
        QWidget* owner = form->parentWidget();
        QWidget* w = createControl(c, owner);
        addRow(*form, c, w);
        // Kinds that aren't stored have no value to write. The pure-components file is left out
        // because writing it changes the shared mixAnalysis() options, so merely building a panel
        // would replace the current file name.
        if (fieldKindOf(c.kind) != FieldKind::None && c.kind != ControlKind::PureComponentsFile)
            writeControl(*panel, c, c.formDefault);
    }
    return panel;
}

namespace {

// Searches all levels below root for both class and name, and gives null when nothing matches. The
// root widget itself is not considered.
template <class W>
W* find(const QWidget& root, const ControlSpec& c)
{
    return root.findChild<W*>(qs(c.name));
}

} // namespace

// Returns the value in the variant type that writeControl expects for the same kind. If the widget
// isn't found, or the kind holds no value, the result is the empty variant, which writeControl
// ignores.
FieldValue readControl(const QWidget& root, const ControlSpec& c)
{
    switch (c.kind) {
    case ControlKind::CheckBox:
        if (auto* w = find<QCheckBox>(root, c))
            return w->isChecked();
        break;
    case ControlKind::RadioGroup:
        if (auto* w = find<RadioGroupBox>(root, c))
            return std::int32_t(w->itemIndex());
        break;
    case ControlKind::Combo:
        if (auto* w = find<QComboBox>(root, c))
            return std::int32_t(w->currentIndex());
        break;
    case ControlKind::SpinInt:
        if (auto* w = find<QSpinBox>(root, c))
            return std::int32_t(w->value());
        break;
    case ControlKind::SpinDouble:
        if (auto* w = find<QDoubleSpinBox>(root, c))
            return w->value();
        break;
    case ControlKind::NumberInt:
        if (auto* w = find<NumberEdit>(root, c)) {
            // An edit's text may exceed 32 bits, so the value is limited before the cast.
            // NumberEdit::value never returns NaN, for which the limiting would not help.
            const double v = std::clamp(w->value(), double(std::numeric_limits<std::int32_t>::min()),
                                        double(std::numeric_limits<std::int32_t>::max()));
            return static_cast<std::int32_t>(v);
        }
        break;
    case ControlKind::NumberFloat:
        if (auto* w = find<NumberEdit>(root, c))
            return w->value();
        break;
    case ControlKind::TrackBar:
        if (auto* w = find<QSlider>(root, c))
            return std::int32_t(w->value());
        break;
    case ControlKind::Pager:
        if (auto* w = find<QTabWidget>(root, c))
            return std::int32_t(w->currentIndex());
        break;
    case ControlKind::TextEdit:
    case ControlKind::FileEdit:
    case ControlKind::DirEdit:
    case ControlKind::FolderEdit:
        if (auto* w = find<QLineEdit>(root, c))
            return w->text().toStdString();
        break;
    case ControlKind::PeakGrid:
        if (auto* g = find<QTableWidget>(root, c)) {
            PeakRows rows;
            // Only rows with both numbers count, and gaps close up: with rows 1 and 3 filled, the
            // result has two entries, and writing it back puts them in rows 1 and 2.
            for (int r = 1; r <= PeakRowsShown; ++r)
                if (countsAsNumber(cellText(*g, r, 0)) && countsAsNumber(cellText(*g, r, 1)))
                    rows.push_back({cellNumber(*g, r, 0), cellNumber(*g, r, 1)});
            return rows;
        }
        break;
    case ControlKind::RangeGrid:
        if (auto* g = find<QTableWidget>(root, c)) {
            RangeColumns cols;
            for (int col = 1; col <= RangeColumnsShown; ++col)
                if (countsAsNumber(cellText(*g, 1, col)) && countsAsNumber(cellText(*g, 2, col)))
                    cols.push_back({cellText(*g, 0, col), cellNumber(*g, 1, col), cellNumber(*g, 2, col)});
            return cols;
        }
        break;
    case ControlKind::ValueGrid:
        if (auto* g = find<QTableWidget>(root, c)) {
            ValueRows values;
            for (int r = 0; r < g->rowCount(); ++r)
                if (countsAsNumber(cellText(*g, r, 0)))
                    values.push_back(cellNumber(*g, r, 0));
            return values;
        }
        break;
    // Doesn't look at root: the file name belongs to the shared options, so every panel reads the
    // same one.
    case ControlKind::PureComponentsFile: return mixAnalysis().PureComponents;
    case ControlKind::CheckList:
    case ControlKind::Button:
    case ControlKind::Label: break;
    }
    return {};
}

// Writes only if the variant holds exactly the type the control uses; an Int32 given to a double
// control, or an empty variant, changes nothing. A widget that isn't found is passed over too. The
// version matters for the peak grid alone.
void writeControl(QWidget& root, const ControlSpec& c, const FieldValue& value, double version)
{
    const auto* b = std::get_if<bool>(&value);
    const auto* i = std::get_if<std::int32_t>(&value);
    const auto* d = std::get_if<double>(&value);
    const auto* s = std::get_if<std::string>(&value);
    switch (c.kind) {
    case ControlKind::CheckBox:
        if (auto* w = find<QCheckBox>(root, c); w && b)
            w->setChecked(*b);
        break;
    case ControlKind::RadioGroup:
        if (auto* w = find<RadioGroupBox>(root, c); w && i)
            w->setItemIndex(*i);
        break;
    case ControlKind::Combo:
        // An index outside the list leaves the selection as it is; passing -1 on to the combo box
        // would clear it.
        if (auto* w = find<QComboBox>(root, c); w && i && *i >= 0 && *i < w->count())
            w->setCurrentIndex(*i);
        break;
    case ControlKind::SpinInt:
        if (auto* w = find<QSpinBox>(root, c); w && i)
            w->setValue(*i);
        break;
    case ControlKind::SpinDouble:
        // Finite values outside the spin edit's range are brought to its nearest limit by Qt.
        if (auto* w = find<QDoubleSpinBox>(root, c); w && d && std::isfinite(*d))
            w->setValue(*d);
        break;
    case ControlKind::NumberInt:
        if (auto* w = find<NumberEdit>(root, c); w && i)
            w->setValue(*i);
        break;
    case ControlKind::NumberFloat:
        if (auto* w = find<NumberEdit>(root, c); w && d)
            w->setValue(*d);
        break;
    case ControlKind::TrackBar:
        if (auto* w = find<QSlider>(root, c); w && i)
            w->setValue(*i);
        break;
    case ControlKind::Pager:
        if (auto* w = find<QTabWidget>(root, c); w && i && *i >= 0 && *i < w->count())
            w->setCurrentIndex(*i);
        break;
    case ControlKind::TextEdit:
    case ControlKind::FileEdit:
    case ControlKind::DirEdit:
    case ControlKind::FolderEdit:
        if (auto* w = find<QLineEdit>(root, c); w && s)
            w->setText(QString::fromStdString(*s));
        break;
    case ControlKind::PeakGrid:
        if (auto* g = find<QTableWidget>(root, c)) {
            const auto* rows = std::get_if<PeakRows>(&value);
            if (!rows)
                break;
            // For versions below 96, rows beyond the stored ones keep their content. Writing 2
            // peaks over a grid that shows 5 replaces rows 1 and 2 and leaves 3 to 5; from version
            // 96 on, rows 3 to 5 end up empty.
            if (version >= 96)
                for (int r = 1; r <= PeakRowsShown; ++r) {
                    setCell(*g, r, 0, {});
                    setCell(*g, r, 1, {});
                }
            // Peaks beyond the 30 rows of the grid are not shown, so a later readControl doesn't
            // return them.
            const int n = std::min<int>(static_cast<int>(rows->size()), PeakRowsShown);
            for (int r = 0; r < n; ++r) {
                setCell(*g, r + 1, 0, numberText((*rows)[std::size_t(r)].position));
                setCell(*g, r + 1, 1, numberText((*rows)[std::size_t(r)].halfWidth));
            }
        }
        break;
    case ControlKind::RangeGrid:
        if (auto* g = find<QTableWidget>(root, c)) {
            const auto* cols = std::get_if<RangeColumns>(&value);
            if (!cols)
                break;
            // All columns go back to their default names and empty limits first, whatever the
            // version, so no range of the previous content remains. Entries after the 24th are
            // dropped.
            for (int col = 1; col <= RangeColumnsShown; ++col) {
                setCell(*g, 0, col, "range" + QString::number(col));
                setCell(*g, 1, col, {});
                setCell(*g, 2, col, {});
            }
            const int n = std::min<int>(static_cast<int>(cols->size()), RangeColumnsShown);
            for (int k = 0; k < n; ++k) {
                const RangeColumn& r = (*cols)[std::size_t(k)];
                setCell(*g, 0, k + 1, QString::fromStdString(r.name));
                setCell(*g, 1, k + 1, numberText(r.left));
                setCell(*g, 2, k + 1, numberText(r.right));
            }
        }
        break;
    case ControlKind::ValueGrid:
        if (auto* g = find<QTableWidget>(root, c)) {
            const auto* values = std::get_if<ValueRows>(&value);
            if (!values)
                break;
            // Cleared over the table's whole height before filling, so a shorter list leaves no
            // old values below it.
            for (int r = 0; r < g->rowCount(); ++r)
                setCell(*g, r, 0, {});
            const int n = std::min<int>(static_cast<int>(values->size()), g->rowCount());
            for (int r = 0; r < n; ++r)
                setCell(*g, r, 0, numberText((*values)[std::size_t(r)]));
        }
        break;
    case ControlKind::PureComponentsFile:
        // Changes the options shared by the whole program, not just this panel. An empty string is
        // written as well and replaces the previous name.
        if (s)
            mixAnalysis().PureComponents = *s;
        break;
    case ControlKind::CheckList:
    case ControlKind::Button:
    case ControlKind::Label: break;
    }
}

} // namespace ardeno
