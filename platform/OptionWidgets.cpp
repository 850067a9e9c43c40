/*
 * Builds a foldable section from a checkable header button above a body widget. The button's
 * checked state is the only record of whether the section is open; clicks reach setExpanded
 * through the toggled signal.
 */
#include "platform/OptionWidgets.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace ardeno::platform {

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
    // Connected last: setChecked(true) above would otherwise call setExpanded while body_ is still
    // null.
    connect(header_, &QToolButton::toggled, this, &OptionSection::setExpanded);
}

bool OptionSection::isExpanded() const
{
    return header_->isChecked();
}

void OptionSection::setExpanded(bool expanded)
{
    // setChecked emits toggled and so calls setExpanded again; that inner call finds the state
    // equal and goes no deeper. The outer one then sets the same arrow and visibility once more.
    if (header_->isChecked() != expanded)
        header_->setChecked(expanded);
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(expanded);
}

} // namespace ardeno::platform
