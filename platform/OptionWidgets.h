#pragma once
// Small widgets of option pages: a group of radio buttons that is set and read by item
// index, and a captioned section that folds its contents away.

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QBoxLayout;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace ardeno::platform {

// Radio buttons under a caption, one per item, in a column.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& name, const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    // The chosen item, -1 for none.
    int itemIndex() const;
    // An index beyond the items chooses the last one; -1 and below choose none.
    void setItemIndex(int index);
    int count() const { return int(buttons_.size()); }
    QRadioButton* button(int i) const { return buttons_.value(i); }

signals:
    void itemChosen(int index);

private:
    QList<QRadioButton*> buttons_;
};

// A section of an option page: a header button with the caption that shows or folds the
// section's contents.
class OptionSection : public QWidget {
    Q_OBJECT
public:
    OptionSection(const QString& name, const QString& caption, QWidget* parent = nullptr);

    QWidget* body() const { return body_; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    QToolButton* header() const { return header_; }
    bool isExpanded() const;
    void setExpanded(bool expanded);

private:
    QToolButton* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
};

} // namespace ardeno::platform
