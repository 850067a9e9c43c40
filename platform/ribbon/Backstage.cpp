/*
 * A panel that covers its host widget, with a menu on the left and a stack of pages on the right.
 * Items are added by tag: one with a page shows it when clicked, one without only emits
 * itemTriggered. openOver sizes the panel to the host and shows it, an event filter on the host
 * keeps the size in step, and the back button or Escape closes it.
 */
#include "platform/ribbon/Backstage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ardeno::platform {

Backstage::Backstage(const QString& name, QWidget* host) : QFrame(host), host_(host)
{
    setObjectName(name);
    setProperty("ribbonRole", QStringLiteral("backstage"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    menu_ = new QWidget(this);
    menu_->setObjectName(name + "Menu");
    menu_->setProperty("ribbonRole", QStringLiteral("backstageMenu"));
    menu_->setAttribute(Qt::WA_StyledBackground);
    menu_->setFixedWidth(190);
    menuLayout_ = new QVBoxLayout(menu_);
    menuLayout_->setContentsMargins(0, 8, 0, 8);
    menuLayout_->setSpacing(0);
    auto* back = new QToolButton(menu_);
    back->setObjectName(name + "Back");
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    back->setProperty("ribbonRole", QStringLiteral("backstageBack"));
    back->setMinimumSize(44, 40);
    QFont arrow = back->font();
    arrow.setPointSizeF(arrow.pointSizeF() * 1.6);
    back->setFont(arrow);
    connect(back, &QToolButton::clicked, this, &Backstage::closeBackstage);
    menuLayout_->addWidget(back, 0, Qt::AlignLeft);
    menuLayout_->addSpacing(12);
    menuLayout_->addStretch(1);
    layout->addWidget(menu_);

    stack_ = new QStackedWidget(this);
    stack_->setObjectName(name + "Pages");
    // An empty page, shown until showPage picks a real one.
    stack_->addWidget(new QWidget(stack_));
    layout->addWidget(stack_, 1);

    hide();
    if (host_)
        host_->installEventFilter(this);
}

// The page passes into the stack's ownership. Tags must be unique, as a second item under a tag
// replaces the first in the maps, and not negative for pages, as openOver takes a negative current
// tag for none chosen.
QPushButton* Backstage::addItem(int tag, const QString& caption, QWidget* page)
{
    auto* b = new QPushButton(caption, menu_);
    b->setObjectName(objectName() + "Item" + QString::number(tag));
    b->setCheckable(page != nullptr);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(38);
    b->setProperty("ribbonRole", QStringLiteral("backstageItem"));
    // Inserts before the closing stretch, which has to stay last to keep the items at the top:
    // with three entries from the constructor, the first item goes to index 2.
    menuLayout_->insertWidget(menuLayout_->count() - 1, b);
    items_.insert(tag, b);
    if (page) {
        page->setParent(stack_);
        stack_->addWidget(page);
        pages_.insert(tag, page);
        connect(b, &QPushButton::clicked, this, [this, tag] { showPage(tag); });
    } else {
        connect(b, &QPushButton::clicked, this, [this, tag] { emit itemTriggered(tag); });
    }
    return b;
}

void Backstage::showPage(int tag)
{
    QWidget* p = pages_.value(tag);
    if (!p)
        return;
    currentTag_ = tag;
    stack_->setCurrentWidget(p);
    // Clicking the checked button unchecks it first, so the current item is checked again here.
    // setChecked emits no clicked signal, so this doesn't call itself.
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it.value()->isCheckable())
            it.value()->setChecked(it.key() == tag);
    emit pageShown(tag);
}

void Backstage::openOver()
{
    // Resizes are ignored while hidden, so the size is taken anew.
    if (host_)
        setGeometry(host_->rect());
    // Picks the lowest tag, not the page added first; later openings keep the last page.
    if (currentTag_ < 0 && !pages_.isEmpty())
        showPage(pages_.firstKey());
    show();
    raise();
    // Escape reaches keyPressEvent only with the focus here or in a child that passes the key on.
    setFocus();
    emit opened();
}

void Backstage::closeBackstage()
{
    // Keeps closed from being emitted for a panel that isn't showing.
    if (!isVisible())
        return;
    hide();
    emit closed();
}

// The application's style sheet has no rule for the menu, so its colours change only through this
// call.
void Backstage::setAccentColor(const QColor& color)
{
    menu_->setStyleSheet(QStringLiteral("QWidget[ribbonRole=\"backstageMenu\"] { background: %1; }"
                                        "QToolButton { color: white; border: none; margin-left: 8px; }"
                                        "QPushButton { color: white; text-align: left; padding-left: 24px; border: none;"
                                        " font-size: 11pt; }"
                                        "QToolButton:hover, QPushButton:hover { background: %2; }"
                                        "QPushButton:checked { background: %3; }")
                             .arg(color.name(), color.lighter(120).name(), color.darker(125).name()));
}

// Only watches: the base class's result is returned, so the host still handles its resize.
bool Backstage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize && isVisible())
        setGeometry(host_->rect());
    return QFrame::eventFilter(watched, event);
}

void Backstage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeBackstage();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace ardeno::platform
