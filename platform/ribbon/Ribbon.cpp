#include "platform/ribbon/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace ardeno::platform {

namespace {
constexpr int LargeIcon = 32;
constexpr int SmallIcon = 16;
constexpr int SmallRows = 3;
constexpr int ContentHeight = 72;

void setRole(QWidget* w, const char* role)
{
    w->setProperty("ribbonRole", QString::fromLatin1(role));
}

// A large button's caption of several words goes on two lines, broken at the space nearest
// its middle, so a narrow group never cuts it to "Pa...rd".
QString largeCaption(const QString& text)
{
    if (text.size() <= 10 || text.contains(QLatin1Char('\n')))
        return text;
    const qsizetype middle = text.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - middle) < std::abs(best - middle)))
            best = i;
    if (best <= 0)
        return text;
    QString wrapped = text;
    wrapped[best] = QLatin1Char('\n');
    return wrapped;
}

// A large button takes a column of its own with the icon above the caption; a small one
// stands in a row with the icon beside the caption.
void styleButton(QToolButton* b, bool large)
{
    b->setAutoRaise(true);
    b->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    b->setIconSize(large ? QSize(LargeIcon, LargeIcon) : QSize(SmallIcon, SmallIcon));
    if (large) {
        // Never narrower than its caption: a crowded page scrolls instead.
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    } else {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setRole(b, large ? "large" : "small");
}

// A tab bar whose double click collapses or expands the ribbon, as office ribbons do.
class RibbonTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (tabAt(e->position().toPoint()) >= 0 && onDoubleClick)
            onDoubleClick();
        QTabBar::mouseDoubleClickEvent(e);
    }
};
} // namespace

// ---------------------------------------------------------------------------------------

GlowButton::GlowButton(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(true);
}

SpinEdit::SpinEdit(QWidget* parent) : QDoubleSpinBox(parent)
{
    setDecimals(0);
    setRange(0, 1e9);
    setKeyboardTracking(false);
}

void SpinEdit::setFloatMode(bool fractional, int decimals)
{
    const double v = value();
    setDecimals(fractional ? decimals : 0);
    setSingleStep(fractional ? std::pow(10.0, -std::min(decimals, 1)) : 1.0);
    setValue(v);
}

// ---------------------------------------------------------------------------------------

RibbonGroup::RibbonGroup(const QString& name, const QString& caption, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setRole(this, "group");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 1);
    outer->setSpacing(1);
    auto* content = new QWidget(this);
    content->setFixedHeight(ContentHeight);
    columns_ = new QHBoxLayout(content);
    columns_->setContentsMargins(0, 0, 0, 0);
    columns_->setSpacing(2);
    outer->addWidget(content);
    auto* captionRow = new QHBoxLayout;
    captionRow_ = captionRow;
    captionRow->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(caption, this);
    caption_->setObjectName(name + "Caption");
    caption_->setAlignment(Qt::AlignCenter);
    setRole(caption_, "groupCaption");
    captionRow->addWidget(caption_, 1);
    outer->addLayout(captionRow);
}

QString RibbonGroup::caption() const
{
    return caption_->text();
}

void RibbonGroup::setCaption(const QString& caption)
{
    caption_->setText(caption);
}

void RibbonGroup::setOptionAction(QAction* action)
{
    if (!optionButton_) {
        optionButton_ = new QToolButton(this);
        optionButton_->setObjectName(objectName() + "Options");
        optionButton_->setAutoRaise(true);
        optionButton_->setFixedSize(14, 14);
        optionButton_->setText(QStringLiteral("\u2198"));
        setRole(optionButton_, "groupOption");
        captionRow_->addWidget(optionButton_);
    }
    optionButton_->setDefaultAction(action);
    optionButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    optionButton_->setText(QStringLiteral("\u2198"));
}

QVBoxLayout* RibbonGroup::smallColumn()
{
    if (!currentSmall_ || smallCount_ >= SmallRows) {
        currentSmall_ = new QVBoxLayout;
        currentSmall_->setSpacing(2);
        currentSmall_->setContentsMargins(0, 0, 0, 0);
        currentSmall_->addStretch(1);
        columns_->addLayout(currentSmall_);
        smallCount_ = 0;
    }
    return currentSmall_;
}

void RibbonGroup::addColumnItem(QWidget* widget)
{
    QVBoxLayout* column = smallColumn();
    // Keep the rows packed at the top: the stretch stays last.
    column->insertWidget(column->count() - 1, widget);
    ++smallCount_;
}

void RibbonGroup::addWidget(QWidget* widget, bool large)
{
    widget->setParent(this);
    if (large) {
        currentSmall_ = nullptr;
        columns_->addWidget(widget);
    } else {
        addColumnItem(widget);
    }
}

void RibbonGroup::addSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    setRole(line, "separator");
    currentSmall_ = nullptr;
    columns_->addWidget(line);
}

QToolButton* RibbonGroup::addActionButton(QAction* action, const QString& name, bool large)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name.isEmpty() ? action->objectName() + "Button" : name);
    b->setDefaultAction(action);
    styleButton(b, large);
    addWidget(b, large);
    // A hidden command has no button to show.
    b->setVisible(action->isVisible());
    if (large)
        b->setText(largeCaption(action->iconText()));
    QPointer<QAction> guard(action);
    // The button takes the action's own text first; the wrapped caption follows it.
    connect(action, &QAction::changed, b, [b, guard, large] {
        if (!guard)
            return;
        b->setVisible(guard->isVisible());
        if (large)
            b->setText(largeCaption(guard->iconText()));
    });
    return b;
}

QToolButton* RibbonGroup::addLargeButton(QAction* action, const QString& name)
{
    return addActionButton(action, name, true);
}

QToolButton* RibbonGroup::addSmallButton(QAction* action, const QString& name)
{
    return addActionButton(action, name, false);
}

GlowButton* RibbonGroup::addGlowButton(const QString& name, const QString& caption, const QIcon& icon, bool large,
                                       QAction* action)
{
    auto* b = new GlowButton(this);
    b->setObjectName(name);
    b->setText(large ? largeCaption(caption) : caption);
    b->setToolTip(caption);
    b->setIcon(icon);
    styleButton(b, large);
    if (!large && icon.isNull())
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (action) {
        QPointer<QAction> guard(action);
        connect(b, &QToolButton::clicked, this, [guard] {
            if (guard)
                guard->trigger();
        });
        b->setEnabled(action->isEnabled());
        b->setVisible(action->isVisible());
        connect(action, &QAction::changed, b, [b, guard] {
            if (guard) {
                b->setEnabled(guard->isEnabled());
                b->setVisible(guard->isVisible());
            }
        });
    }
    addWidget(b, large);
    return b;
}

QToolButton* RibbonGroup::addMenuButton(const QString& name, const QString& caption, const QIcon& icon, QMenu* menu,
                                        bool large)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(large ? largeCaption(caption) : caption);
    b->setIcon(icon);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    styleButton(b, large);
    addWidget(b, large);
    return b;
}

QWidget* RibbonGroup::labelled(const QString& label, QWidget* field, const QString& name)
{
    if (label.isEmpty())
        return field;
    auto* row = new QWidget(this);
    row->setObjectName(name + "Row");
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* text = new QLabel(label, row);
    text->setObjectName(name + "Label");
    l->addWidget(text);
    l->addWidget(field, 1);
    return row;
}

QComboBox* RibbonGroup::addDropDown(const QString& name, const QString& label, int width)
{
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->setMinimumWidth(width);
    addWidget(labelled(label, c, name), false);
    return c;
}

SpinEdit* RibbonGroup::addSpinEdit(const QString& name, const QString& label, int width)
{
    auto* s = new SpinEdit(this);
    s->setObjectName(name);
    s->setMinimumWidth(width);
    addWidget(labelled(label, s, name), false);
    return s;
}

QLabel* RibbonGroup::addLabel(const QString& name, const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    addWidget(l, false);
    return l;
}

// ---------------------------------------------------------------------------------------

RibbonPage::RibbonPage(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption)
{
    setObjectName(name);
    setRole(this, "page");
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(4, 2, 4, 2);
    layout_->setSpacing(0);
    layout_->addStretch(1);
}

RibbonGroup* RibbonPage::addGroup(const QString& name, const QString& caption)
{
    auto* g = new RibbonGroup(name, caption, this);
    layout_->insertWidget(layout_->count() - 1, g);
    return g;
}

RibbonGroup* RibbonPage::group(const QString& name) const
{
    return findChild<RibbonGroup*>(name, Qt::FindDirectChildrenOnly);
}

QList<RibbonGroup*> RibbonPage::groups() const
{
    return findChildren<RibbonGroup*>(QString(), Qt::FindDirectChildrenOnly);
}

// ---------------------------------------------------------------------------------------

ApplicationButton::ApplicationButton(QWidget* parent) : QToolButton(parent)
{
    setText(QStringLiteral("File"));
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(64, 26);
    setRole(this, "appButton");
}

void ApplicationButton::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ApplicationButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    if (isDown())
        fill = fill.darker(120);
    else if (underMouse())
        fill = fill.lighter(115);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, 0), 3, 3);
    p.fillPath(path, fill);
    if (!icon().isNull() && text().isEmpty()) {
        icon().paint(&p, rect().adjusted(4, 4, -4, -4));
        return;
    }
    p.setPen(fill.lightness() > 150 ? Qt::black : Qt::white);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------

QuickAccessToolBar::QuickAccessToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuickAccessToolBar"));
    setRole(this, "qat");
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(2, 0, 2, 0);
    layout_->setSpacing(1);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("apmQAT"));
    menu_->addSeparator();
    belowItem_ = menu_->addAction(QStringLiteral("Show below the ribbon"));
    belowItem_->setObjectName(QStringLiteral("apmQATBelow"));
    belowItem_->setCheckable(true);
    connect(belowItem_, &QAction::toggled, this, &QuickAccessToolBar::placeBelowRequested);
    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("QuickAccessMenuButton"));
    menuButton_->setAutoRaise(true);
    menuButton_->setArrowType(Qt::DownArrow);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setMenu(menu_);
    menuButton_->setToolTip(QStringLiteral("Customize Quick Access Toolbar"));
    layout_->addWidget(menuButton_);
}

QToolButton* QuickAccessToolBar::addAction(QAction* action, const QString& name, const QString& itemText)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name.isEmpty() ? action->objectName() + "QAT" : name);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setIconSize(QSize(SmallIcon, SmallIcon));
    layout_->insertWidget(layout_->count() - 1, b);
    buttons_.append(b);
    // One checked menu item per button; unchecking hides the button.
    auto* item = new QAction(itemText.isEmpty() ? action->text().remove('&') : itemText, menu_);
    item->setObjectName(b->objectName() + "Item");
    item->setCheckable(true);
    item->setChecked(true);
    menu_->insertAction(menu_->actions().at(menu_->actions().size() - 2), item);
    QPointer<QToolButton> guard(b);
    connect(item, &QAction::toggled, this, [guard](bool on) {
        if (guard)
            guard->setVisible(on);
    });
    return b;
}

// ---------------------------------------------------------------------------------------

Ribbon::Ribbon(const QString& name, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setRole(this, "ribbon");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    topRow_ = new QWidget(this);
    topRow_->setObjectName(name + "TopRow");
    setRole(topRow_, "captionRow");
    topLayout_ = new QHBoxLayout(topRow_);
    topLayout_->setContentsMargins(4, 1, 4, 1);
    qat_ = new QuickAccessToolBar(topRow_);
    captionLabel_ = new QLabel(topRow_);
    captionLabel_->setObjectName(name + "Caption");
    captionLabel_->setAlignment(Qt::AlignCenter);
    setRole(captionLabel_, "caption");
    topLayout_->addWidget(qat_);
    topLayout_->addWidget(captionLabel_, 1);
    outer->addWidget(topRow_);

    auto* tabRow = new QWidget(this);
    tabRow->setObjectName(name + "TabRow");
    setRole(tabRow, "tabRow");
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(2, 2, 2, 0);
    tabLayout->setSpacing(6);
    appButton_ = new ApplicationButton(tabRow);
    appButton_->setObjectName(QStringLiteral("AdvShapeButton1"));
    connect(appButton_, &QToolButton::clicked, this, &Ribbon::applicationButtonClicked);
    auto* tabs = new RibbonTabBar(tabRow);
    tabs->setObjectName(name + "Tabs");
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs_ = tabs;
    tabLayout->addWidget(appButton_);
    tabLayout->addWidget(tabs_, 1);
    outer->addWidget(tabRow);

    stack_ = new QStackedWidget(this);
    stack_->setObjectName(name + "Pages");
    setRole(stack_, "pages");
    stack_->setFixedHeight(ContentHeight + 28);
    outer->addWidget(stack_);

    bottomRow_ = new QWidget(this);
    bottomRow_->setObjectName(name + "BottomRow");
    setRole(bottomRow_, "qatRow");
    bottomLayout_ = new QHBoxLayout(bottomRow_);
    bottomLayout_->setContentsMargins(4, 1, 4, 1);
    bottomLayout_->addStretch(1);
    bottomRow_->hide();
    outer->addWidget(bottomRow_);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        RibbonPage* p = pages_.value(index);
        if (p)
            stack_->setCurrentIndex(index);
        fitPageHeight();
        emit activePageChanged(p);
    });
    tabs->onDoubleClick = [this] { setCollapsed(!isCollapsed()); };
    connect(qat_, &QuickAccessToolBar::placeBelowRequested, this, &Ribbon::setQuickAccessBelow);
}

void Ribbon::fitPageHeight()
{
    const auto* scroller = qobject_cast<QScrollArea*>(stack_->currentWidget());
    const QScrollBar* bar = scroller ? scroller->horizontalScrollBar() : nullptr;
    const int extra = bar && bar->maximum() > 0 ? bar->sizeHint().height() : 0;
    stack_->setFixedHeight(ContentHeight + 28 + extra);
}

RibbonPage* Ribbon::addPage(const QString& name, const QString& caption)
{
    // Tabs are neither moved nor removed: tab i shows pages_[i].
    // A page wider than the window scrolls sideways instead of squeezing its buttons.
    auto* scroller = new QScrollArea(stack_);
    scroller->setObjectName(name + "Scroller");
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar gets room of its own below the groups and their captions.
    connect(scroller->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitPageHeight(); });
    auto* p = new RibbonPage(name, caption, scroller);
    scroller->setWidget(p);
    pages_.append(p);
    stack_->addWidget(scroller);
    tabs_->addTab(caption);
    return p;
}

RibbonPage* Ribbon::page(const QString& name) const
{
    for (RibbonPage* p : pages_)
        if (p->objectName() == name)
            return p;
    return nullptr;
}

RibbonPage* Ribbon::activePage() const
{
    return pages_.value(tabs_->currentIndex());
}

void Ribbon::setActivePage(RibbonPage* page)
{
    if (isPageVisible(page))
        tabs_->setCurrentIndex(int(pages_.indexOf(page)));
}

void Ribbon::setPageVisible(RibbonPage* page, bool visible)
{
    const int i = int(pages_.indexOf(page));
    if (i < 0)
        return;
    tabs_->setTabVisible(i, visible);
    if (!visible && activePage() == page) {
        for (RibbonPage* p : pages_)
            if (isPageVisible(p)) {
                setActivePage(p);
                break;
            }
    }
}

bool Ribbon::isPageVisible(RibbonPage* page) const
{
    return tabs_->isTabVisible(int(pages_.indexOf(page)));
}

void Ribbon::setPageCaption(RibbonPage* page, const QString& caption)
{
    const int i = int(pages_.indexOf(page));
    if (i < 0)
        return;
    page->caption_ = caption;
    tabs_->setTabText(i, caption);
}

void Ribbon::setCollapsed(bool collapsed)
{
    stack_->setVisible(!collapsed);
}

bool Ribbon::isCollapsed() const
{
    return stack_->isHidden();
}

void Ribbon::setCaption(const QString& caption)
{
    captionLabel_->setText(caption);
}

QString Ribbon::caption() const
{
    return captionLabel_->text();
}

void Ribbon::setQuickAccessBelow(bool below)
{
    qatBelow_ = below;
    if (qat_->belowItem_->isChecked() != below) {
        const QSignalBlocker block(qat_->belowItem_);
        qat_->belowItem_->setChecked(below);
    }
    placeQuickAccess();
}

void Ribbon::placeQuickAccess()
{
    if (qatBelow_) {
        bottomLayout_->insertWidget(0, qat_);
        bottomRow_->show();
    } else {
        topLayout_->insertWidget(0, qat_);
        bottomRow_->hide();
    }
    qat_->show();
}

} // namespace ardeno::platform
