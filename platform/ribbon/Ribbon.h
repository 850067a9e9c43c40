#pragma once
// The ribbon of the main window: a row of tabs, each showing a page of captioned groups
// with large and small buttons, toggle ("glow") buttons, drop-down lists, drop-down menu
// buttons, spin edits and labels; the application-menu button left of the tabs and the
// quick-access toolbar above (or below) the ribbon. Every item carries the object name it
// is created with, so that commands, states and tests find it by name. The ribbon keeps
// no command state: buttons either show a QAction or report their clicks.

#include <QDoubleSpinBox>
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QToolButton>

#include <vector>

class QAction;
class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace ardeno::platform {

class QuickAccessToolBar;

// A toggle button whose pressed ("down") state is set from outside; a click inverts it
// and emits clicked(), after which the owner usually derives the state again.
class GlowButton : public QToolButton {
    Q_OBJECT
public:
    explicit GlowButton(QWidget* parent = nullptr);
    bool isDown() const { return isChecked(); }
    void setDown(bool down) { setChecked(down); }
};

// A spin edit for whole or fractional numbers (exposure times switch between the two).
class SpinEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    // Whole numbers (no decimals shown) or fractional ones with the given decimals.
    void setFloatMode(bool fractional, int decimals = 3);
    bool isFloatMode() const { return decimals() > 0; }
};

// One captioned group ("toolbar") of a ribbon page. Large items take a column of their
// own; small items stack three to a column. When its page runs short of width, the group
// takes a smaller size: its large buttons become small ones with their caption, then its
// buttons show their icons only, and last the whole group becomes one button that drops
// its items down.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    enum class Size { Large, Small, IconOnly, Collapsed };

    RibbonGroup(const QString& name, const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);

    // A button showing the action (caption, icon, enabled, checked, visible follow it).
    QToolButton* addLargeButton(QAction* action, const QString& name = {});
    QToolButton* addSmallButton(QAction* action, const QString& name = {});
    // A toggle button; when action is given, a click also triggers it.
    GlowButton* addGlowButton(const QString& name, const QString& caption, const QIcon& icon, bool large,
                              QAction* action = nullptr);
    // A button that opens a menu.
    QToolButton* addMenuButton(const QString& name, const QString& caption, const QIcon& icon, QMenu* menu,
                               bool large);
    // A drop-down list with an optional label in front.
    QComboBox* addDropDown(const QString& name, const QString& label = {}, int width = 140);
    SpinEdit* addSpinEdit(const QString& name, const QString& label = {}, int width = 80);
    QLabel* addLabel(const QString& name, const QString& text);
    // Any widget, as a small row item or a column of its own.
    void addWidget(QWidget* widget, bool large = false);
    void addSeparator();

    // The small launcher button in the caption row; null until set.
    QToolButton* optionButton() const { return optionButton_; }
    void setOptionAction(QAction* action);

    Size layoutSize() const { return size_; }
    // Lays the items out again in the given size (the page chooses it).
    void setLayoutSize(Size size);
    // Every item is hidden: the page gives the group no room.
    bool isEmpty() const;
    // The button a collapsed group shows and the frame it drops down with the group's
    // items in their large size; null until the group first collapses.
    QToolButton* collapseButton() const { return collapseButton_; }
    QFrame* popup() const { return popup_; }
    void showPopup();
    void closePopup();

private:
    friend class RibbonPage;
    enum class Kind { LargeButton, LargeWidget, Small, Separator };
    struct Item {
        QPointer<QWidget> widget;
        Kind kind;
    };

    QToolButton* addActionButton(QAction* action, const QString& name, bool large);
    void addItem(QWidget* widget, Kind kind);
    void relayout();
    bool largeForm() const { return size_ == Size::Large || size_ == Size::Collapsed; }
    // A large button in the form the group's size gives it, with the caption that form shows.
    void formButton(QToolButton* button);
    QWidget* labelled(const QString& label, QWidget* field, const QString& name);

    std::vector<Item> items_;
    Size size_ = Size::Large;
    QVBoxLayout* outer_ = nullptr;
    QWidget* body_ = nullptr;
    QHBoxLayout* columns_ = nullptr;
    QLabel* caption_ = nullptr;
    QHBoxLayout* captionRow_ = nullptr;
    QToolButton* optionButton_ = nullptr;
    QToolButton* collapseButton_ = nullptr;
    QFrame* popup_ = nullptr;
};

// One tab's page of the ribbon. Its groups stand side by side, never wider than the page:
// when width runs short the rightmost groups take smaller sizes first, step by step, and a
// group none of whose items shows takes no room.
class RibbonPage : public QWidget {
    Q_OBJECT
public:
    RibbonPage(const QString& name, const QString& caption, QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    RibbonGroup* addGroup(const QString& name, const QString& caption);
    RibbonGroup* group(const QString& name) const;
    QList<RibbonGroup*> groups() const { return groups_; }
    // Whether the group has a place on the page (shown and not empty).
    bool isGroupPlaced(const RibbonGroup* group) const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class Ribbon;
    // What the fit depends on: each group's visibility and width at its present size.
    std::vector<int> fitState() const;
    void fit();
    void fitIfChanged();

    QString caption_;
    QList<RibbonGroup*> groups_;
    std::vector<int> fitted_;
};

// The application-menu button ("File") left of the ribbon tabs.
class ApplicationButton : public QToolButton {
    Q_OBJECT
public:
    explicit ApplicationButton(QWidget* parent = nullptr);
    // The accent colour it is painted with.
    void setColor(const QColor& color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_{0x2B, 0x57, 0x9A};
};

class Ribbon : public QFrame {
    Q_OBJECT
public:
    explicit Ribbon(const QString& name, QWidget* parent = nullptr);

    RibbonPage* addPage(const QString& name, const QString& caption);
    RibbonPage* page(const QString& name) const;
    QList<RibbonPage*> pages() const { return pages_; }

    RibbonPage* activePage() const;
    void setActivePage(RibbonPage* page);
    // Hides or shows a page's tab; a hidden active page gives way to the first visible one.
    void setPageVisible(RibbonPage* page, bool visible);
    bool isPageVisible(RibbonPage* page) const;
    void setPageCaption(RibbonPage* page, const QString& caption);

    // Collapsed: only the tab row shows; clicking a tab shows its page again.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const;

    // The caption shown above the tabs (the window caption).
    void setCaption(const QString& caption);
    QString caption() const;

    ApplicationButton* applicationButton() const { return appButton_; }
    QuickAccessToolBar* quickAccessToolBar() const { return qat_; }
    // The quick-access toolbar sits above the tabs or below the ribbon.
    void setQuickAccessBelow(bool below);
    bool isQuickAccessBelow() const { return qatBelow_; }

signals:
    void activePageChanged(ardeno::platform::RibbonPage* page);
    void applicationButtonClicked();

private:
    void placeQuickAccess();

    QList<RibbonPage*> pages_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ApplicationButton* appButton_ = nullptr;
    QuickAccessToolBar* qat_ = nullptr;
    QLabel* captionLabel_ = nullptr;
    QWidget* topRow_ = nullptr;
    QWidget* bottomRow_ = nullptr;
    QBoxLayout* topLayout_ = nullptr;
    QBoxLayout* bottomLayout_ = nullptr;
    bool qatBelow_ = false;
};

// Small buttons for often used commands; its menu ("apmQAT") has one checked item per
// button that shows or hides it, and "Show below the ribbon".
class QuickAccessToolBar : public QWidget {
    Q_OBJECT
public:
    explicit QuickAccessToolBar(QWidget* parent = nullptr);
    // A button for the action and its menu item, which reads itemText (default: the
    // action's text without its mnemonic marks).
    QToolButton* addAction(QAction* action, const QString& name = {}, const QString& itemText = {});
    QMenu* menu() const { return menu_; }
    QList<QToolButton*> buttons() const { return buttons_; }

signals:
    void placeBelowRequested(bool below);

private:
    QHBoxLayout* layout_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* belowItem_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QList<QToolButton*> buttons_;

    friend class Ribbon;
};

// Sets a button's pop-up mode and styles the button anew: the style sheet picks a button's
// padding by its mode when the button is styled, which for a button already in a group has
// happened.
void setButtonPopupMode(QToolButton* button, QToolButton::ToolButtonPopupMode mode);

} // namespace ardeno::platform
