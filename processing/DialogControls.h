#pragma once
// Small controls the processing dialogs share: a radio group addressed by item index, a
// number edit with a fixed count of decimals, and a row that puts a caption before a control.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QDoubleSpinBox;
class QFormLayout;

namespace ardeno {

// A captioned group of radio buttons in `columns` columns; items are chosen by index.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const char* name, const QString& caption, const QStringList& items, int columns, QWidget* parent);
    int itemIndex() const;
    void setItemIndex(int index);
    QString itemText(int index) const;
signals:
    void clicked(int index);

private:
    QButtonGroup* group_;
};

// A number edit: numbers only, `decimals` decimals shown, a wide range.
QDoubleSpinBox* floatEdit(QWidget* parent, const char* name, int decimals, const QString& suffix = {});

} // namespace ardeno
