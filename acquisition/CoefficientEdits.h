#pragma once
// The five edits of the calibration coefficients A..E that the settings dialog and the
// calibration window share: each keeps the number last typed into it, and the coefficients
// taken from them run from A up to the first edit that reads "0", never beyond the order.

#include <QObject>

#include <array>
#include <vector>

class QLineEdit;
class QWidget;

namespace ardeno {

class CoefficientEdits : public QObject {
    Q_OBJECT
public:
    // The edits "aeCoeffA".."aeCoeffE" on parent, each showing "0".
    explicit CoefficientEdits(QWidget* parent);

    QLineEdit* edit(int k) const { return edits_[static_cast<std::size_t>(k)]; }
    const std::array<double, 5>& values() const { return values_; }
    void setValues(const std::array<double, 5>& values);
    // Shows value in edit k (the others keep theirs).
    void setValue(int k, double value);
    // Edits beyond the order's coefficients are disabled (they keep their values).
    void enableByOrder(int order);
    // The coefficients for order 0 (linear) .. 3 (4th order).
    std::vector<double> chain(int order) const;

private:
    // The edit's text as a number; a text that is not one is refused with the conversion
    // message, and the edit keeps its last number.
    void take(int k);

    std::array<QLineEdit*, 5> edits_{};
    std::array<double, 5> values_{};
};

} // namespace ardeno
