/*
 * Builds a radio group that is addressed by item index, and a number edit with the settings the
 * dialogs have in common. The group's button ids are the item indexes, and reading, setting and
 * the clicked signal all rest on that.
 */
#include "processing/DialogControls.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace ardeno {

TRadioGroup::TRadioGroup(const char* name, const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    // At least one column, since the count is used as a divisor below. With 3 columns, item 4
    // lands in row 1, column 1.
    columns = std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QString("%1_%2").arg(name).arg(i));
        group_->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
    // idClicked follows a click on a button, not setChecked, so setItemIndex does not emit
    // clicked.
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

// Gives -1 while no button is checked.
int TRadioGroup::itemIndex() const { return group_->checkedId(); }

// An index without a button is ignored, and the present choice stays.
void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = group_->button(index))
        b->setChecked(true);
}

QString TRadioGroup::itemText(int index) const
{
    const QAbstractButton* b = group_->button(index);
    return b ? b->text() : QString();
}

QDoubleSpinBox* floatEdit(QWidget* parent, const char* name, int decimals, const QString& suffix)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setDecimals(decimals);
    // The default range of a QDoubleSpinBox is 0 to 99.99 and would clamp larger or negative
    // values.
    e->setRange(-1e12, 1e12);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setSuffix(suffix);
    return e;
}

} // namespace ardeno
