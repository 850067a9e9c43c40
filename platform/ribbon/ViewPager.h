#pragma once
// The tabbed work area of the main window. Each page holds one view; its object name is
// fixed at creation (it encodes the view's kind), while its caption can be renamed by the
// user (double click on the tab) and tabs can be reordered by dragging. Pages are always
// addressed by identity: an index is only a position at the moment it is read.

#include <QPointer>
#include <QWidget>

#include <QLineEdit>
class QTabWidget;

namespace ardeno::platform {

class ViewPage : public QWidget {
    Q_OBJECT
public:
    ViewPage(const QString& name, const QString& caption, QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index) { imageIndex_ = index; }

private:
    friend class ViewPager;
    QString caption_;
    int imageIndex_ = -1;
};

class ViewPager : public QWidget {
    Q_OBJECT
public:
    explicit ViewPager(const QString& name, QWidget* parent = nullptr);

    // Appends a page (the pager takes it over); does not activate it.
    void addPage(ViewPage* page, const QIcon& icon = {});
    int pageCount() const;
    // The page at a tab position (after the user's reordering), or null.
    ViewPage* page(int index) const;
    int indexOf(const ViewPage* page) const;
    QList<ViewPage*> pages() const;

    ViewPage* activePage() const;
    int activePageIndex() const;
    void setActivePage(ViewPage* page);

    void setCaption(ViewPage* page, const QString& caption);

    // Closes a page as its close button does: it becomes the active page, pageClosing may
    // refuse, then it is removed and deleted and pageClosed reports its former index.
    // True when the page was closed.
    bool closePage(ViewPage* page);
    // Removes and deletes every page without asking.
    void removeAllPages();

    void setTabsRenamable(bool on) { renamable_ = on; }
    bool tabsRenamable() const { return renamable_; }
    void setTabsMovable(bool on);
    bool tabsMovable() const;
    void setTabsClosable(bool on);

    // Starts the in-place caption editor of a tab (as a double click does).
    void beginRename(ViewPage* page);
    // The open caption editor, or null.
    QLineEdit* renameEditor() const { return editor_; }
    // Moves a tab as a drag does.
    void moveTab(int from, int to);

    QTabWidget* tabWidget() const { return tabs_; }

signals:
    // Runs before a page closes; set *allow to false to keep it.
    void pageClosing(ardeno::platform::ViewPage* page, int index, bool* allow);
    void pageClosed(int index);
    // The active page changed (also to none).
    void currentPageChanged(ardeno::platform::ViewPage* page);
    // The mouse moved onto another tab (-1: off the tabs).
    void tabMouseEnter(int index);
    void pageRenamed(ardeno::platform::ViewPage* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishRename(bool accept);

    QTabWidget* tabs_ = nullptr;
    QPointer<QLineEdit> editor_;
    QPointer<ViewPage> renaming_;
    bool renamable_ = true;
    int hoverIndex_ = -1;
    bool closing_ = false;
};

} // namespace ardeno::platform
