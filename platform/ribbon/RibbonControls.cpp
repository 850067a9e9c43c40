/*
 * Implements a combo box whose list entries carry check marks, and a framed grid of mutually
 * exclusive radio buttons. The combo box keeps its marks in the item model alone: a click toggles
 * the mark there, the model's change signal becomes checkClicked, and the closed box is painted
 * from the same marks. The radio group gives each button its item position as id, so the button
 * group holds the selection and no separate index is stored.
 */
#include "platform/ribbon/RibbonControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QGridLayout>

#include <algorithm>

namespace ardeno::platform {

CheckListEdit::CheckListEdit(const QString& name, QWidget* parent) : QComboBox(parent)
{
    setObjectName(name);
    model_ = new QStandardItemModel(this);
    setModel(model_);
    // Mark changes arrive here whether a click or code made them; inCode_ tells the two apart, so
    // a method that changes marks must raise it around the change. The repaint is needed in both
    // cases, since the closed box draws its text from the marks.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!inCode_)
            emit checkClicked(item->row());
        update();
    });
    view()->viewport()->installEventFilter(this);
}

bool CheckListEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (QStandardItem* item = model_->itemFromIndex(index)) {
            // inCode_ is false here, so the toggle passes through itemChanged and is reported as
            // the user's. Consuming the release keeps it from the list, whose delegate could
            // toggle a checkable item a second time and undo this.
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CheckListEdit::clearItems()
{
    inCode_ = true;
    model_->clear();
    inCode_ = false;
    update();
}

void CheckListEdit::addCheckItem(const QString& text, bool checked)
{
    inCode_ = true;
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    model_->appendRow(item);
    inCode_ = false;
    update();
}

// An index outside the list finds no item and reads as unchecked.
bool CheckListEdit::isChecked(int index) const
{
    const QStandardItem* item = model_->item(index);
    return item && item->checkState() == Qt::Checked;
}

void CheckListEdit::setChecked(int index, bool checked)
{
    if (QStandardItem* item = model_->item(index)) {
        inCode_ = true;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        inCode_ = false;
    }
}

std::vector<bool> CheckListEdit::checkStates() const
{
    std::vector<bool> states;
    for (int i = 0; i < count(); ++i)
        states.push_back(isChecked(i));
    return states;
}

// With items A, B and C of which A and C are checked, the result is "A, C"; with none checked it
// is empty.
QString CheckListEdit::checkedText() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            names.append(itemText(i));
    return names.join(", ");
}

void CheckListEdit::paintEvent(QPaintEvent*)
{
    // The closed box names the checked items rather than a current one.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = checkedText();
    option.currentIcon = {};
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

RadioGroup::RadioGroup(const QString& name, const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent)
{
    setObjectName(name);
    buttons_ = new QButtonGroup(this);
    buttons_->setExclusive(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, caption.isEmpty() ? 0 : 2, 2, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(0);
    // At least one column, because the count is a divisor below. With two columns, item 3 lands in
    // row 3 / 2 = 1, column 3 % 2 = 1.
    columns = std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(name + "Item" + QString::number(i));
        buttons_->addButton(b, i);
        layout->addWidget(b, i / columns, i % columns);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

// The button group answers -1 when nothing is checked.
int RadioGroup::itemIndex() const
{
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* current = buttons_->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment it takes to clear it. This is how an index without a button, such as -1,
        // leaves nothing selected.
        buttons_->setExclusive(false);
        current->setChecked(false);
        buttons_->setExclusive(true);
    }
}

QAbstractButton* RadioGroup::item(int index) const
{
    return buttons_->button(index);
}

int RadioGroup::itemCount() const
{
    return static_cast<int>(buttons_->buttons().size());
}

} // namespace ardeno::platform
