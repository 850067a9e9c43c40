/*
 * Holds each coefficient twice, as the text of a line edit and as a number. Setters write both,
 * while typed text reaches the number through take() when editing ends. chain() then reads both:
 * the text decides where the list stops, the number is what goes into it.
 */
#include "acquisition/CoefficientEdits.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Prompts.h"

#include <QLineEdit>

#include <algorithm>

namespace ardeno {

CoefficientEdits::CoefficientEdits(QWidget* parent) : QObject(parent)
{
    constexpr const char* names[] = {"aeCoeffA", "aeCoeffB", "aeCoeffC", "aeCoeffD", "aeCoeffE"};
    for (int k = 0; k < 5; ++k) {
        QLineEdit* e = new QLineEdit("0", parent);
        e->setObjectName(names[k]);
        edits_[static_cast<std::size_t>(k)] = e;
        connect(e, &QLineEdit::editingFinished, this, [this, k] { take(k); });
    }
}

void CoefficientEdits::setValue(int k, double value)
{
    // setText() does not emit editingFinished, so take() will not run and the number is stored
    // here.
    values_[static_cast<std::size_t>(k)] = value;
    edit(k)->setText(QString::fromStdString(FloatToStr(value)));
}

void CoefficientEdits::setValues(const std::array<double, 5>& values)
{
    for (int k = 0; k < 5; ++k)
        setValue(k, values[static_cast<std::size_t>(k)]);
}

void CoefficientEdits::enableByOrder(int order)
{
    for (int k = 0; k < 5; ++k)
        edit(k)->setEnabled(k < order + 2);
}

std::vector<double> CoefficientEdits::chain(int order) const
{
    std::vector<double> c;
    // Order 1 reads up to three edits: "12", "0.5", "0" gives {12, 0.5}. The test is on the text,
    // so "0.0" does not end the list.
    for (int k = 0; k < std::clamp(order, 0, 3) + 2; ++k) {
        if (edit(k)->text().trimmed() == "0")
            break;
        c.push_back(values_[static_cast<std::size_t>(k)]);
    }
    return c;
}

void CoefficientEdits::take(int k)
{
    QLineEdit* e = edit(k);
    const std::optional<double> v = tryStrToFloat(e->text().trimmed().toStdString());
    if (!v) {
        prompts().showError(ConvertError::notAFloat(e->text().toStdString()).what());
        return;
    }
    values_[static_cast<std::size_t>(k)] = *v;
}

} // namespace ardeno
