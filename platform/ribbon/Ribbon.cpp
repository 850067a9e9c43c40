/*
 * Lays out an office-style ribbon: a tab chooses a page, a page sets its groups side by side, and
 * a group packs its items into columns. Width drives the layout: RibbonPage::fit measures the
 * groups and moves them between sizes with setLayoutSize, which rebuilds their columns through
 * relayout. A later change to an item reaches the page as a layout request, and the page fits
 * again only if the measured state differs from the one it stored. The tab bar, the page list and
 * the page stack share one index, so pages have to be added to them in step.
 */
#include "platform/ribbon/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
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
// The page stack gets this height plus 28, so 100 in all. The caption row, the body's margins and
// the page's gaps above and below the groups have to fit into those 28 pixels.
constexpr int ContentHeight = 72;

// The role is also read in this code: RibbonGroup::addWidget tells a large button from other large
// widgets by "large", so a button has to be styled before it is added.
void setRole(QWidget* w, const char* role)
{
    w->setProperty("ribbonRole", QString::fromLatin1(role));
}

// A large button's caption of several words goes on two lines, broken at the space nearest
// its middle, so a narrow group never cuts it to "Pa...rd". The text is a button text (an
// ampersand written "&&"); an ampersand stays on the line of the word before it.
QString largeCaption(const QString& text)
{
    // "Insert Picture" has 14 characters, so the middle is 7 and the space at 6 becomes the break.
    // In "Headers && Text" the space at 7 is nearest but stands before an ampersand, so the one at
    // 10 is used. Up to 10 characters stay on one line.
    if (text.size() <= 10 || text.contains(QLatin1Char('\n')))
        return text;
    const qsizetype middle = text.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('&')) &&
            (best < 0 || std::abs(i - middle) < std::abs(best - middle)))
            best = i;
    if (best <= 0)
        return text;
    QString wrapped = text;
    // The break replaces the space instead of being inserted, so formButton can get the unbroken
    // text back by turning it into a space again.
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
        // Never narrower than its caption: a crowded group takes a smaller size instead.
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
// The caption a button shows for an action: its icon text, which Qt derives from the
// action's text with the "&&" of a literal ampersand already undone, so it is escaped again
// (as QToolButton does for its own text) before a wrap can put it in front of a word.
QString buttonText(const QAction& action)
{
    QString text = action.iconText();
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}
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
    // The step is 0.1 for one or more decimals, not the last decimal place: with 3 decimals the
    // exponent is still -1. With 0 decimals it is 1.
    setSingleStep(fractional ? std::pow(10.0, -std::min(decimals, 1)) : 1.0);
    setValue(v);
}

// ---------------------------------------------------------------------------------------

RibbonGroup::RibbonGroup(const QString& name, const QString& caption, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setRole(this, "group");
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    // The body (items and caption) stands in the group, or in the drop-down of a collapsed group.
    body_ = new QWidget(this);
    body_->setObjectName(name + "Body");
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(4, 2, 4, 1);
    bodyLayout->setSpacing(1);
    auto* content = new QWidget(body_);
    content->setFixedHeight(ContentHeight);
    columns_ = new QHBoxLayout(content);
    columns_->setContentsMargins(0, 0, 0, 0);
    columns_->setSpacing(2);
    bodyLayout->addWidget(content);
    auto* captionRow = new QHBoxLayout;
    captionRow_ = captionRow;
    captionRow->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(caption, body_);
    caption_->setObjectName(name + "Caption");
    caption_->setAlignment(Qt::AlignCenter);
    setRole(caption_, "groupCaption");
    captionRow->addWidget(caption_, 1);
    bodyLayout->addLayout(captionRow);
    outer_->addWidget(body_);
}

QString RibbonGroup::caption() const
{
    return caption_->text();
}

void RibbonGroup::setCaption(const QString& caption)
{
    caption_->setText(caption);
    if (collapseButton_)
        collapseButton_->setText(largeCaption(caption) + QStringLiteral(" \u25BE"));
}

void RibbonGroup::setOptionAction(QAction* action)
{
    if (!optionButton_) {
        optionButton_ = new QToolButton(body_);
        optionButton_->setObjectName(objectName() + "Options");
        optionButton_->setAutoRaise(true);
        optionButton_->setFixedSize(14, 14);
        optionButton_->setText(QStringLiteral("\u2198"));
        setRole(optionButton_, "groupOption");
        captionRow_->addWidget(optionButton_);
        connect(optionButton_, &QToolButton::clicked, this, &RibbonGroup::closePopup);
    }
    optionButton_->setDefaultAction(action);
    optionButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // setDefaultAction has just replaced the text with the action's own, so the arrow is set again
    // after it.
    optionButton_->setText(QStringLiteral("\u2198"));
}

// Takes a finished widget: relayout gives small buttons back the style they have here, so styling
// has to be done before. A button with a menu closes the drop-down when an entry is triggered, not
// on its click, which may only open the menu.
void RibbonGroup::addItem(QWidget* widget, Kind kind)
{
    if (auto* b = qobject_cast<QToolButton*>(widget)) {
        // The form it was made in comes back when the group grows again; a click on it
        // closes the drop-down of a collapsed group.
        b->setProperty("ribbonStyle", int(b->toolButtonStyle()));
        if (!b->menu())
            connect(b, &QToolButton::clicked, this, &RibbonGroup::closePopup);
        else
            connect(b->menu(), &QMenu::triggered, this, &RibbonGroup::closePopup);
    }
    items_.push_back(Item{widget, kind});
    relayout();
}

void RibbonGroup::addWidget(QWidget* widget, bool large)
{
    // As children of the body the items move with it into the drop-down of a collapsed group. A
    // large tool button without the "large" role counts as LargeWidget and keeps its own column
    // and its form at every size.
    widget->setParent(body_);
    addItem(widget, large ? (qobject_cast<QToolButton*>(widget) &&
                                     widget->property("ribbonRole").toString() == QLatin1String("large")
                                 ? Kind::LargeButton
                                 : Kind::LargeWidget)
                          : Kind::Small);
}

void RibbonGroup::addSeparator()
{
    auto* line = new QFrame(body_);
    line->setFrameShape(QFrame::VLine);
    setRole(line, "separator");
    addItem(line, Kind::Separator);
}

bool RibbonGroup::isEmpty() const
{
    // isHidden is asked instead of isVisible, because the items of a page behind another tab are
    // not visible but still belong to the group. Separators do not count, so a group whose
    // commands are all hidden gets no room.
    return std::none_of(items_.begin(), items_.end(), [](const Item& i) {
        return i.widget && i.kind != Kind::Separator && !i.widget->isHidden();
    });
}

void RibbonGroup::formButton(QToolButton* b)
{
    // A large caption's line break stands where a space stood.
    QString text = b->text();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    styleButton(b, largeForm());
    // The text is unwrapped above and wrapped afresh here, so repeated calls do not add up and a
    // shrunk button shows its caption on one line.
    b->setText(largeForm() ? largeCaption(text) : text);
    if (size_ == Size::IconOnly && !b->icon().isNull())
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void RibbonGroup::relayout()
{
    // Only layouts and layout items are deleted. The widgets stay children of the body and are
    // laid out again below in the order of items_.
    while (QLayoutItem* item = columns_->takeAt(0)) {
        if (QLayout* column = item->layout())
            while (QLayoutItem* inner = column->takeAt(0))
                delete inner;
        delete item;
    }
    QVBoxLayout* column = nullptr;
    int rows = 0;
    for (const Item& item : items_) {
        QWidget* w = item.widget;
        if (!w)
            continue;
        auto* button = qobject_cast<QToolButton*>(w);
        if (button && item.kind == Kind::LargeButton) {
            formButton(button);
        } else if (button && item.kind == Kind::Small) {
            const bool iconOnly = size_ == Size::IconOnly && !button->icon().isNull();
            button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonStyle(button->property("ribbonStyle").toInt()));
        }
        const bool ownColumn = item.kind == Kind::Separator || item.kind == Kind::LargeWidget ||
                               (item.kind == Kind::LargeButton && largeForm());
        if (ownColumn) {
            // Forgetting the open column makes the next small item start a new one to the right of
            // this widget, which keeps the items in order.
            column = nullptr;
            columns_->addWidget(w);
            continue;
        }
        // A hidden item takes no row.
        if (!column || (rows >= SmallRows && !w->isHidden())) {
            // With small items A, B and C visible, D hidden and E visible, D joins the full first
            // column without being counted and E opens the second. Visibility is read as it is
            // now; a later change is taken in when the page fits its groups again, since that
            // calls setLayoutSize and so this method.
            column = new QVBoxLayout;
            column->setSpacing(2);
            column->setContentsMargins(0, 0, 0, 0);
            column->addStretch(1);
            columns_->addLayout(column);
            rows = 0;
        }
        // Keep the rows packed at the top: the stretch stays last.
        column->insertWidget(column->count() - 1, w);
        if (!w->isHidden())
            ++rows;
    }
    // The sizes the page measures next are the new ones, not those the layouts cached.
    columns_->parentWidget()->updateGeometry();
    body_->updateGeometry();
    updateGeometry();
}

void RibbonGroup::setLayoutSize(Size size)
{
    const bool wasCollapsed = size_ == Size::Collapsed;
    // The size has to change before relayout, which reads it. The columns are rebuilt even for an
    // unchanged size, which takes in items shown or hidden since the last time.
    size_ = size;
    relayout();
    const bool collapsed = size == Size::Collapsed;
    if (collapsed && !collapseButton_) {
        collapseButton_ = new QToolButton(this);
        collapseButton_->setObjectName(objectName() + "Collapsed");
        styleButton(collapseButton_, true);
        collapseButton_->setText(largeCaption(caption()) + QStringLiteral(" \u25BE"));
        collapseButton_->setToolTip(caption());
        collapseButton_->hide();
        outer_->addWidget(collapseButton_);
        connect(collapseButton_, &QToolButton::clicked, this, &RibbonGroup::showPopup);
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setObjectName(objectName() + "Popup");
        setRole(popup_, "groupPopup");
        auto* l = new QVBoxLayout(popup_);
        l->setContentsMargins(1, 1, 1, 1);
    }
    if (collapsed == wasCollapsed)
        return;
    if (collapsed) {
        // The group shows as one button with the picture of its first item.
        QIcon icon;
        // Not strictly the first item: the first tool button that has an icon is taken, and
        // without one the collapsed group shows just its caption.
        for (const Item& item : items_)
            if (auto* b = qobject_cast<QToolButton*>(item.widget.data()); b && !b->icon().isNull()) {
                icon = b->icon();
                break;
            }
        collapseButton_->setIcon(icon);
        popup_->layout()->addWidget(body_);
        // Adding the body to another layout gives it a new parent, and a change of parent hides a
        // widget, so it is shown again. It appears on screen only once showPopup opens the frame.
        body_->show();
        collapseButton_->show();
    } else {
        // An open drop-down is closed before its content is taken away. Index 0 then puts the body
        // above the collapse button, which stays in the layout, hidden.
        popup_->hide();
        outer_->insertWidget(0, body_);
        body_->show();
        collapseButton_->hide();
    }
}

void RibbonGroup::showPopup()
{
    if (!popup_ || size_ != Size::Collapsed)
        return;
    popup_->adjustSize();
    QPoint at = collapseButton_->mapToGlobal(QPoint(0, collapseButton_->height()));
    if (const QScreen* screen = collapseButton_->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919 a
        // drop-down 300 wide starts at 1620 at most, so one under a button at 1800 is moved left.
        // If it is wider than the screen, the outer max keeps its left edge in view.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - popup_->width())));
    }
    popup_->move(at);
    popup_->show();
}

void RibbonGroup::closePopup()
{
    if (popup_ && popup_->isVisible())
        popup_->hide();
}

QToolButton* RibbonGroup::addActionButton(QAction* action, const QString& name, bool large)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name.isEmpty() ? action->objectName() + "Button" : name);
    // This copies the action's text into the button, so the wrapped caption has to come after it.
    // styleButton in turn has to come before addWidget, which reads the role and the button style.
    b->setDefaultAction(action);
    styleButton(b, large);
    // A hidden command has no button to show.
    b->setVisible(action->isVisible());
    if (large)
        b->setText(largeCaption(buttonText(*action)));
    addWidget(b, large);
    QPointer<QAction> guard(action);
    // The button takes the action's own text first; the caption of its present form follows it.
    connect(action, &QAction::changed, b, [this, b, guard, large] {
        if (!guard)
            return;
        b->setVisible(guard->isVisible());
        // A small button needs no more, since its default action keeps its text up to date. For a
        // large one the full caption is put back and formButton wraps it only if the present size
        // calls for it.
        if (large) {
            b->setText(buttonText(*guard));
            formButton(b);
        }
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
    // The action is not made the default action, so the button keeps the caption and icon given
    // here. Trigger, enabled state and visibility are linked; a change of the action's text, icon
    // or checked state does not reach the button.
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
    b->setToolTip(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
    b->setIcon(icon);
    // The menu has to be in place before addWidget, since addItem checks for it to choose when the
    // drop-down closes. setMenu does not take ownership, so the menu's lifetime stays with the
    // caller.
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    styleButton(b, large);
    addWidget(b, large);
    return b;
}

QWidget* RibbonGroup::labelled(const QString& label, QWidget* field, const QString& name)
{
    // With a label the row becomes the group's item while the caller gets the field, so hiding
    // just the field leaves the row and its label in place. Without a label the field itself is
    // the item.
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
    setAttribute(Qt::WA_StyledBackground);
}

RibbonGroup* RibbonPage::addGroup(const QString& name, const QString& caption)
{
    auto* g = new RibbonGroup(name, caption, this);
    groups_.append(g);
    // A child made after its parent was shown stays hidden until it is shown itself. On a page not
    // yet visible, showing the page takes care of both steps.
    if (isVisible()) {
        g->show();
        fit();
    }
    return g;
}

RibbonGroup* RibbonPage::group(const QString& name) const
{
    return findChild<RibbonGroup*>(name, Qt::FindDirectChildrenOnly);
}

bool RibbonPage::isGroupPlaced(const RibbonGroup* group) const
{
    return group && !group->isHidden() && !group->isEmpty() && group->width() > 0;
}

std::vector<int> RibbonPage::fitState() const
{
    // A page of 800 by 100 with a group 120 wide, an empty one and a hidden one gives {800, 100,
    // 120, 0, -2, -1}. The negative marks cannot be mistaken for a width, and an added group makes
    // the list longer.
    std::vector<int> state{width(), height()};
    for (const RibbonGroup* g : groups_) {
        if (g->isHidden() || g->isEmpty()) {
            state.push_back(g->isHidden() ? -1 : -2);
            continue;
        }
        state.push_back(g->sizeHint().width());
        // A collapsed group's items may grow or shrink in its drop-down.
        state.push_back(g->layoutSize() == RibbonGroup::Size::Collapsed ? g->body_->sizeHint().width() : 0);
    }
    return state;
}

void RibbonPage::fit()
{
    constexpr int Margin = 4;
    const int room = width() - 2 * Margin;
    QList<RibbonGroup*> placed;
    for (RibbonGroup* g : groups_)
        if (!g->isHidden() && !g->isEmpty())
            placed.append(g);
    int used = 0;
    for (RibbonGroup* g : placed) {
        // Starting over from the large form makes the result depend on the present contents and
        // width, not on the sizes left by the last fit. From here on the sum in "used" has to
        // follow each change of size.
        g->setLayoutSize(RibbonGroup::Size::Large);
        used += g->sizeHint().width();
    }
    // Step by step, rightmost groups first; a step that would not make a group narrower is
    // not taken.
    for (const auto size : {RibbonGroup::Size::Small, RibbonGroup::Size::IconOnly, RibbonGroup::Size::Collapsed})
        for (auto it = placed.rbegin(); it != placed.rend() && used > room; ++it) {
            // With three groups of 120 and a room of 300, 360 are used. If Small makes each 90
            // wide, the right group brings this to 330 and the middle one to 300; the loop ends
            // and the left group stays large.
            RibbonGroup* g = *it;
            const RibbonGroup::Size before = g->layoutSize();
            const int wide = g->sizeHint().width();
            g->setLayoutSize(size);
            const int narrow = g->sizeHint().width();
            if (narrow < wide)
                used += narrow - wide;
            else
                g->setLayoutSize(before);
        }
    // A group whose smaller size did not free enough room may have made a larger size of a
    // group left of it fit again: the room left over goes to the leftmost groups first.
    for (const auto size : {RibbonGroup::Size::IconOnly, RibbonGroup::Size::Small, RibbonGroup::Size::Large})
        for (RibbonGroup* g : placed) {
            // Say A needs 150 large and 100 small, B needs 200 large, 180 small and 100 icon-only,
            // and the room is 250. Shrinking goes from 350 over 330 and 280 to 200, with A small
            // and B icon-only. B at Small would need 280 in all, so it is put back; A at Large
            // makes exactly 250 and is kept.
            const RibbonGroup::Size before = g->layoutSize();
            // Skips groups already at this size or a larger one, which relies on the Size values
            // rising from Large to Collapsed.
            if (int(before) <= int(size))
                continue;
            const int narrow = g->sizeHint().width();
            g->setLayoutSize(size);
            const int wide = g->sizeHint().width();
            if (used + wide - narrow <= room)
                used += wide - narrow;
            else
                g->setLayoutSize(before);
        }
    int x = Margin;
    const int top = 2;
    const int high = std::max(0, height() - 2 * top);
    for (RibbonGroup* g : groups_) {
        if (!placed.contains(g)) {
            // An empty group takes no room.
            if (!g->isHidden())
                g->setGeometry(x, top, 0, high);
            continue;
        }
        const int w = g->sizeHint().width();
        g->setGeometry(x, top, w, high);
        x += w;
    }
    // Has to come last: a state taken before the sizes were chosen would differ at the next layout
    // request, and each fit would call for another.
    fitted_ = fitState();
}

void RibbonPage::fitIfChanged()
{
    if (fitState() != fitted_)
        fit();
}

bool RibbonPage::event(QEvent* event)
{
    // A group grew, shrank, appeared or went: the groups are fitted again. The requests
    // that the fitting itself causes find everything as it left it.
    if (event->type() == QEvent::LayoutRequest)
        fitIfChanged();
    return QWidget::event(event);
}

void RibbonPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitIfChanged();
}

void RibbonPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page places its groups itself, without a layout, and Qt sends such a widget layout
    // requests only while it is visible. Changes made while the page was behind another tab are
    // caught here.
    fitIfChanged();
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
    // The icon is drawn only when the text is empty. The constructor sets "File", so the text has
    // to be cleared for the icon to appear.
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
    // The separator and the "below" entry stay the last two. With one button listed the menu has 3
    // actions, so index 1 is the separator and the new entry lands before it, after the earlier
    // one. Another entry appended at the end would break this count.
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
        // With no current tab the index is -1 and value() gives null: the stack stays as it is and
        // the signal carries null.
        if (p)
            stack_->setCurrentIndex(index);
        emit activePageChanged(p);
    });
    tabs->onDoubleClick = [this] { setCollapsed(!isCollapsed()); };
    connect(qat_, &QuickAccessToolBar::placeBelowRequested, this, &Ribbon::setQuickAccessBelow);
}

RibbonPage* Ribbon::addPage(const QString& name, const QString& caption)
{
    // Tabs are neither moved nor removed: tab i shows pages_[i]. A page never needs more
    // width than the ribbon has: its groups shrink to fit.
    auto* p = new RibbonPage(name, caption, stack_);
    // The page goes into the list and the stack before its tab is added, because the first tab
    // becomes current at once and currentChanged then looks up pages_[0].
    pages_.append(p);
    stack_->addWidget(p);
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
        // If the hidden page is still the active one, the first visible page from the left takes
        // over; with none visible, the active page stays.
        for (RibbonPage* p : pages_)
            if (isPageVisible(p)) {
                setActivePage(p);
                break;
            }
    }
}

bool Ribbon::isPageVisible(RibbonPage* page) const
{
    // A null page or one of another ribbon has index -1, for which isTabVisible is false.
    // setActivePage relies on this to ignore such a page.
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
    // While the window is hidden the page area is not visible either, yet it is not collapsed;
    // isHidden keeps the two apart.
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
        // When the user toggles the entry it already matches, so this is skipped. For a call from
        // elsewhere the entry is corrected with its signal blocked, or toggled would lead back
        // here through placeBelowRequested.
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
    // Moving the bar to the other row gives it a new parent, which hides it, so it is shown again.
    qat_->show();
}

void setButtonPopupMode(QToolButton* button, QToolButton::ToolButtonPopupMode mode)
{
    button->setPopupMode(mode);
    // A style sheet can choose its rules by the popup mode, and they are worked out when the
    // button is polished. A button already polished has to go through it again; one not yet shown
    // is polished later, with the new mode.
    if (button->testAttribute(Qt::WA_WState_Polished)) {
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->updateGeometry();
    }
}

} // namespace ardeno::platform
