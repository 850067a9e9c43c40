/*
 * Wraps a tab widget whose tabs are view pages, and adds closing with a veto, in-place renaming
 * and hover reports. Page order and the active page live in the tab widget alone, so methods look
 * up a page's index when they need it. User actions on the tabs arrive as tab widget signals or
 * through the event filter and end in the same methods that code calls. While closing_ is set,
 * changes of the current tab are not passed on.
 */
#include "platform/ribbon/ViewPager.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ardeno::platform {

ViewPage::ViewPage(const QString& name, const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    setObjectName(name);
}

ViewPager::ViewPager(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setProperty("ribbonRole", QStringLiteral("pager"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(name + "Tabs");
    tabs_->setDocumentMode(true);
    tabs_->setMovable(true);
    tabs_->setTabsClosable(true);
    tabs_->tabBar()->setObjectName(name + "TabBar");
    // Without tracking, the bar would get move events only while a mouse button is held, and
    // hovering would go unnoticed.
    tabs_->tabBar()->setMouseTracking(true);
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setElideMode(Qt::ElideNone);
    tabs_->tabBar()->installEventFilter(this);
    layout->addWidget(tabs_);

    // Removing a tab can change the current one in the middle of a close; closing_ mutes that, and
    // closePage reports the new active page itself once the old one is gone.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        if (!closing_)
            emit currentPageChanged(activePage());
    });
    connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) { closePage(page(index)); });
    // A double click beside the tabs gives index -1 and starts nothing.
    connect(tabs_->tabBar(), &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (renamable_ && index >= 0)
            beginRename(page(index));
    });
}

void ViewPager::addPage(ViewPage* page, const QIcon& icon)
{
    // Adding the first page makes it current inside QTabWidget; that is a page change
    // like any other, so it is reported.
    tabs_->addTab(page, icon, page->caption_);
}

int ViewPager::pageCount() const
{
    return tabs_->count();
}

ViewPage* ViewPager::page(int index) const
{
    return qobject_cast<ViewPage*>(tabs_->widget(index));
}

int ViewPager::indexOf(const ViewPage* page) const
{
    return page ? tabs_->indexOf(const_cast<ViewPage*>(page)) : -1;
}

QList<ViewPage*> ViewPager::pages() const
{
    QList<ViewPage*> result;
    for (int i = 0; i < tabs_->count(); ++i)
        result.append(page(i));
    return result;
}

ViewPage* ViewPager::activePage() const
{
    return qobject_cast<ViewPage*>(tabs_->currentWidget());
}

int ViewPager::activePageIndex() const
{
    return tabs_->currentIndex();
}

void ViewPager::setActivePage(ViewPage* page)
{
    const int i = indexOf(page);
    if (i >= 0)
        tabs_->setCurrentIndex(i);
}

void ViewPager::setCaption(ViewPage* page, const QString& caption)
{
    const int i = indexOf(page);
    if (i < 0)
        return;
    page->caption_ = caption;
    tabs_->setTabText(i, caption);
}

// The signals come in a fixed order: currentPageChanged if the page was not active yet,
// pageClosing, then after deletion pageClosed and currentPageChanged, which carries null when no
// page is left. A refused close leaves the page active.
bool ViewPager::closePage(ViewPage* page)
{
    int index = indexOf(page);
    if (index < 0)
        return false;
    // The page that closes is the active one while its owner decides.
    setActivePage(page);
    bool allow = true;
    // The handler may delete the page itself; the guard then turns null and the close ends without
    // touching it. It must also answer before the emit returns, as allow is a local variable.
    QPointer<ViewPage> guard(page);
    emit pageClosing(page, index, &allow);
    if (!allow || !guard)
        return false;
    index = indexOf(page); // the handler may have moved tabs
    if (index < 0)
        return false;
    // The caption editor belongs to the tab bar, not to the page, so it would stay open after the
    // page is gone.
    if (renaming_ == page)
        finishRename(false);
    closing_ = true;
    tabs_->removeTab(index);
    closing_ = false;
    // Removing a tab only takes the page out of the tab widget; deleting it is left to the pager.
    delete page;
    emit pageClosed(index);
    emit currentPageChanged(activePage());
    return true;
}

// Emits none of the pager's signals, not even currentPageChanged, so a caller that tracks the
// active page must update it itself.
void ViewPager::removeAllPages()
{
    finishRename(false);
    closing_ = true;
    while (tabs_->count() > 0) {
        QWidget* w = tabs_->widget(0);
        tabs_->removeTab(0);
        delete w;
    }
    closing_ = false;
}

void ViewPager::setTabsMovable(bool on)
{
    tabs_->setMovable(on);
}

bool ViewPager::tabsMovable() const
{
    return tabs_->isMovable();
}

void ViewPager::setTabsClosable(bool on)
{
    tabs_->setTabsClosable(on);
}

// Moving through the tab bar makes the tab widget reorder its pages too: moveTab(0, 2) turns A, B,
// C into B, C, A.
void ViewPager::moveTab(int from, int to)
{
    if (from < 0 || to < 0 || from >= tabs_->count() || to >= tabs_->count())
        return;
    tabs_->tabBar()->moveTab(from, to);
}

void ViewPager::beginRename(ViewPage* page)
{
    const int i = indexOf(page);
    if (i < 0)
        return;
    // Only one editor is open at a time; an edit still under way is dropped, not applied.
    finishRename(false);
    renaming_ = page;
    QTabBar* bar = tabs_->tabBar();
    editor_ = new QLineEdit(page->caption_, bar);
    editor_->setObjectName(objectName() + "CaptionEdit");
    editor_->setGeometry(bar->tabRect(i).adjusted(2, 2, -2, -2));
    editor_->selectAll();
    editor_->installEventFilter(this);
    // Return and loss of focus both finish the edit and accept the text; Escape is caught in
    // eventFilter and discards it.
    connect(editor_, &QLineEdit::editingFinished, this, [this] { finishRename(true); });
    editor_->show();
    editor_->setFocus();
}

void ViewPager::finishRename(bool accept)
{
    if (!editor_)
        return;
    QPointer<QLineEdit> e = editor_;
    // Cleared before anything else, because hiding the focused editor makes it emit
    // editingFinished, which calls this method again; the second call finds no editor and returns.
    editor_ = nullptr;
    const QString text = e->text().trimmed();
    // Blank or unchanged text keeps the caption and emits nothing. The caption is set first, so
    // pageRenamed handlers already read the new one.
    if (accept && renaming_ && !text.isEmpty() && text != renaming_->caption_) {
        setCaption(renaming_, text);
        emit pageRenamed(renaming_);
    }
    renaming_ = nullptr;
    e->hide();
    // Deleted later, since this may be running inside a signal or event of the editor itself.
    e->deleteLater();
}

bool ViewPager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finishRename(false);
            return true;
        }
    }
    if (watched == tabs_->tabBar()) {
        // -2 marks an event that says nothing about the hovered tab, while -1 means off the tabs.
        // Leaving stores -1, so coming back to the same tab is reported again, whereas moves
        // within one tab are not.
        int index = -2;
        if (event->type() == QEvent::MouseMove)
            index = tabs_->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::DragMove || event->type() == QEvent::DragEnter)
            index = tabs_->tabBar()->tabAt(static_cast<QDropEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            index = -1;
        if (index != -2 && index != hoverIndex_) {
            hoverIndex_ = index;
            if (index >= 0)
                emit tabMouseEnter(index);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ardeno::platform
