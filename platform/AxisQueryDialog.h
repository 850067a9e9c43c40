#pragma once
// The axis-type query ("axis type query"): the file's name and folder, a group of x axis types
// and a group of y axis types (or of columns, for multi-column exports), the check box that
// keeps the answer for all further files, Apply and Cancel.

#include "core/Prompts.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace ardeno::platform {

class TAchsenFrageDia : public QDialog {
public:
    TAchsenFrageDia(const AxisTypeQuery& query, QWidget* parent);

    // The selection and the check box as they stand, and whether Apply ended the dialog.
    AxisTypeAnswer answer() const;

private:
    QButtonGroup* xGroup_;
    QButtonGroup* yGroup_;
    QCheckBox* sameForAll_;
};

} // namespace ardeno::platform
