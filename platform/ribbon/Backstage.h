#pragma once
// The backstage area of the application menu: it covers its host widget (the main
// window's client area) with a menu column on the left and the chosen item's page on the
// right. Items either show a page or, without one, report that they were chosen. Escape
// and the back button close it.

#include <QFrame>
#include <QMap>

class QStackedWidget;
class QPushButton;
class QVBoxLayout;

namespace ardeno::platform {

class Backstage : public QFrame {
    Q_OBJECT
public:
    Backstage(const QString& name, QWidget* host);

    // Appends a menu item; with a page, choosing it shows the page (the backstage takes
    // the page over); without one, choosing it emits itemTriggered.
    QPushButton* addItem(int tag, const QString& caption, QWidget* page = nullptr);
    QPushButton* item(int tag) const { return items_.value(tag); }
    QWidget* page(int tag) const { return pages_.value(tag); }

    // Selects a page item (the backstage keeps it between openings).
    void showPage(int tag);
    int currentTag() const { return currentTag_; }

    void openOver();
    void closeBackstage();
    bool isOpen() const { return isVisible(); }

    void setAccentColor(const QColor& color);

signals:
    void itemTriggered(int tag);
    // A page was shown (chosen in the menu or by showPage).
    void pageShown(int tag);
    void opened();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* host_ = nullptr;
    QWidget* menu_ = nullptr;
    QVBoxLayout* menuLayout_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QMap<int, QPushButton*> items_;
    QMap<int, QWidget*> pages_;
    int currentTag_ = -1;
};

} // namespace ardeno::platform
