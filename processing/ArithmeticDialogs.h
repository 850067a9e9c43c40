#pragma once
// Arithmetic on spectra: an axis combined with a constant, two spectra combined point by
// point, scaling to a value at a position, and transmittance, absorbance or reflectance of a
// sample against a reference.

#include "processing/OperationDialog.h"

#include <string>

class QDoubleSpinBox;
class QLabel;

namespace ardeno {

class TRadioGroup;

namespace arithmeticdialogtext {
inline constexpr const char* SameSpectrum = "calculation not useful: reference & sample need not be the same spectrum";
}

// x or y arithmetic with a constant; Axistype "X" or "Y" selects the axis and the record.
class TXYOffsetDia : public TOperationDialog {
    Q_OBJECT
public:
    TXYOffsetDia(TFrameSpectra* view, OperationHost host, const std::string& axistype, QWidget* parent = nullptr);

    const std::string Axistype;
    QDoubleSpinBox* ae_Konstante = nullptr;
    TRadioGroup* aorg_CalculationType = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override;
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
};

// Two spectra added, subtracted, multiplied or divided; calctype 0..3.
class TCalculationsDia : public TOperationDialog {
    Q_OBJECT
public:
    TCalculationsDia(TFrameSpectra* view, OperationHost host, int calctype, QWidget* parent = nullptr);

    const int calctype;
    QLabel* Label2 = nullptr;

protected:
    std::string undoText() const override;
    int secondSelection() const override { return 1; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
};

// Scales spectra so that their value at a position becomes a target.
class TNormalizeValueDia : public TOperationDialog {
    Q_OBJECT
public:
    TNormalizeValueDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    QDoubleSpinBox* aeValuePos = nullptr;
    QDoubleSpinBox* aetargetValue = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return "normalize (value)"; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
};

// Transmittance (calctype 1), absorbance (2) or reflectance (6) of intensity spectra against
// a reference: the quotient of the stored intensities, kept as -log10 of the fraction.
class TTransReflDia : public TOperationDialog {
    Q_OBJECT
public:
    TTransReflDia(TFrameSpectra* view, OperationHost host, int calctype, QWidget* parent = nullptr);

    const int calctype;

protected:
    std::string undoText() const override;
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
    bool treats(int k) const override;
    std::vector<bool> sourcesToRemove(std::vector<bool> produced) const override;
    void applyOnClose() override;
};

// The result of the transmittance dialog for one sample and reference (display x range of
// the sample, quotient of the stored values).
SpekPtr TransReflAbsSpek(const Spek_Type& sample, const Spek_Type& reference, int calctype, const Achsdata& achsen);

} // namespace ardeno
