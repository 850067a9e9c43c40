#pragma once
// Two ribbon controls beside the buttons of Ribbon.h: a drop-down list whose items carry
// check marks (the device list of the acquisition tab) and a captioned group of radio
// items (the measurement mode). Both keep their object names and report user changes only;
// setting them from code emits nothing.

#include <QComboBox>
#include <QGroupBox>

#include <algorithm>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QStandardItemModel;

namespace ardeno::platform {

class CheckListEdit : public QComboBox {
    Q_OBJECT
public:
    explicit CheckListEdit(const QString& name, QWidget* parent = nullptr);

    void clearItems();
    void addCheckItem(const QString& text, bool checked = false);
    int itemCount() const { return count(); }
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    std::vector<bool> checkStates() const;
    // The text shown in the closed box: the checked items, separated by ", ".
    QString checkedText() const;

signals:
    // The user changed a check mark.
    void checkClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click on an item of the open list toggles its mark and keeps the list open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStandardItemModel* model_ = nullptr;
    bool inCode_ = false;
};

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    // The items run down `columns` columns, row by row.
    RadioGroup(const QString& name, const QString& caption, const QStringList& items, int columns = 1,
               QWidget* parent = nullptr);

    int itemIndex() const;
    // The checked item, or the first when none is (after an index that named no item).
    int itemIndexOrFirst() const { return std::max(itemIndex(), 0); }
    void setItemIndex(int index);
    QAbstractButton* item(int index) const;
    int itemCount() const;

signals:
    void itemClicked(int index);

private:
    QButtonGroup* buttons_ = nullptr;
};

} // namespace ardeno::platform
