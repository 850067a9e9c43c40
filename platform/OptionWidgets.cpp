#include "platform/OptionWidgets.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ardeno::platform {

RadioGroup::RadioGroup(const QString& name, const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(name + "Item" + QString::number(i));
        group->addButton(b, i);
        layout->addWidget(b);
        buttons_.append(b);
    }
    connect(group, &QButtonGroup::idClicked, this, &RadioGroup::itemChosen);
}

int RadioGroup::itemIndex() const
{
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return i;
    return -1;
}

void RadioGroup::setItemIndex(int index)
{
    if (buttons_.isEmpty())
        return;
    if (index >= buttons_.size())
        index = int(buttons_.size()) - 1;
    if (index < 0) {
        // No choice: the group must let all its buttons go at once.
        auto* group = buttons_.front()->group();
        group->setExclusive(false);
        for (QRadioButton* b : buttons_)
            b->setChecked(false);
        group->setExclusive(true);
        return;
    }
    buttons_[index]->setChecked(true);
}

OptionSection::OptionSection(const QString& name, const QString& caption, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(2);
    header_ = new QToolButton(this);
    header_->setObjectName(name + "Header");
    header_->setText(caption);
    header_->setCheckable(true);
    header_->setChecked(true);
    header_->setArrowType(Qt::DownArrow);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setAutoRaise(true);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = header_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    header_->setFont(f);
    v->addWidget(header_);
    body_ = new QWidget(this);
    body_->setObjectName(name + "Body");
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(18, 2, 6, 6);
    bodyLayout_->setSpacing(4);
    v->addWidget(body_);
    connect(header_, &QToolButton::toggled, this, &OptionSection::setExpanded);
}

bool OptionSection::isExpanded() const
{
    return header_->isChecked();
}

void OptionSection::setExpanded(bool expanded)
{
    if (header_->isChecked() != expanded)
        header_->setChecked(expanded);
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(expanded);
}

} // namespace ardeno::platform
