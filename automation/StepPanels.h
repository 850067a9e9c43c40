#pragma once
// The parameter panels of the automation view, built from the step types' field tables, and
// the small controls they are made of. Every control carries its table name as object name
// (an edit with a button: the edit; its button is the name + "Btn"; a labelled control's
// label is the name + "Label"), so the view, the steps and tests find it by name.

#include "automation/StepFields.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

class QAbstractButton;
class QButtonGroup;
class QTreeWidget;
class QTreeWidgetItem;

namespace ardeno {

namespace automationui {

// A captioned group of radio items; the items run down `columns` columns row by row.
class RadioGroupBox : public QGroupBox {
    Q_OBJECT
public:
    RadioGroupBox(const QString& name, const QString& caption, const QStringList& items, int columns,
                  QWidget* parent = nullptr);
    int itemIndex() const;
    // An index outside the items leaves the selection as it is.
    void setItemIndex(int index);
    int itemCount() const;
    QAbstractButton* item(int index) const;

signals:
    // The user clicked an item.
    void itemClicked(int index);

private:
    QButtonGroup* buttons_ = nullptr;
};

// A typed number: whole or fractional, with an optional upper bound (whole numbers also a
// lower one). A text that does not convert counts as 0.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    NumberEdit(const QString& name, bool whole, QWidget* parent = nullptr);
    void setRange(double min, double max) { min_ = min, max_ = max; }
    double value() const;
    // Clamped into the range when there is one.
    void setValue(double value);

private:
    bool whole_;
    double min_ = 0, max_ = 0;
};

// The picker of step types: a button showing "Select Method" that drops down the catalogue
// as a tree of categories and methods.
class StepPicker : public QPushButton {
    Q_OBJECT
public:
    explicit StepPicker(QWidget* parent = nullptr);
    QTreeWidget* tree() const { return tree_; }
    // As a click on a node of the dropped-down tree: the tree closes and picked is emitted.
    void pick(int node);

signals:
    void picked(int node);

private:
    void dropDown();
    QTreeWidget* tree_ = nullptr;
};

} // namespace automationui

// Builds the panel of a step type (object name fields.panel), its controls at their form
// defaults, inside parent.
QWidget* buildStepPanel(const StepFields& fields, QWidget* parent);

// The value a control shows, as the sequence file stores it (monostate for unstored kinds;
// the pure-components file is the program-wide mixture setting).
FieldValue readControl(const QWidget& root, const ControlSpec& control);
// Shows a value. A choice outside the items and a value of the wrong type leave the control
// as it is; numbers are clamped into the control's range. Tables: the peak rows fill rows 1..n
// (at most 30; from version 96 on the other rows are emptied first, before it only row 1 is
// set), the ranges fill columns 1..n (at most 24) after every column was reset to its header
// "range" + number, the values fill rows 0..m-1 (at most 24) after all were emptied.
void writeControl(QWidget& root, const ControlSpec& control, const FieldValue& value,
                  double version = 112.0);

} // namespace ardeno
