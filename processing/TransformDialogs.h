#pragma once
// Transforms that turn each chosen spectrum into one new spectrum: derivative, detrending,
// SNV, MSC, Kubelka-Munk, log(1/R), Raman shift and removal of a single peak.

#include "processing/OperationDialog.h"

#include <string>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace ardeno {

class TRadioGroup;

namespace transformdialogtext {
inline constexpr const char* NotRamanConvertible =
    "  only possible for\r\n  x axis:   wavelength\r\n  y axis:   absorbance, intensity, counts, a.u.";
inline constexpr const char* NoReference = "No reference loaded!";
inline constexpr const char* NoReferenceLoaded = "no reference loaded";
inline constexpr const char* UsedAsReference = "used as reference: ";
inline constexpr const char* AverageAsReference = "used as reference: average from";
inline constexpr const char* MscSuffix = " - MSC corrected";
inline constexpr const char* PeakRemovedAt = " | peak removed at ";
} // namespace transformdialogtext

// A transform without parameters of its own: a routine of the core, a caption and an undo
// text. The SNV, Kubelka-Munk and log(1/R) dialogs are of this kind.
class TPlainTransformDia : public TOperationDialog {
    Q_OBJECT
public:
    using Routine = void (*)(SpekPtr&, const Spek_Type&, Achsdata);
    struct Kind {
        const char* objectName;
        const char* caption;
        const char* undoText;
        Routine routine;
    };
    TPlainTransformDia(TFrameSpectra* view, OperationHost host, const Kind& kind, CommonFlags flags,
                       QWidget* parent = nullptr);

protected:
    std::string undoText() const override { return kind_.undoText; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;

private:
    Kind kind_;
};

class TSNVDia : public TPlainTransformDia {
    Q_OBJECT
public:
    TSNVDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);
};
class TKubelkaMunkDia : public TPlainTransformDia {
    Q_OBJECT
public:
    TKubelkaMunkDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);
};
class TLog1RDia : public TPlainTransformDia {
    Q_OBJECT
public:
    TLog1RDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);
};

class TDerivativeDia : public TOperationDialog {
    Q_OBJECT
public:
    TDerivativeDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);
    QCheckBox* aocb_SmoothBefore = nullptr;
    TRadioGroup* aorg_DerivationOrder = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return "derivative"; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
};

class TDetrendingDia : public TOperationDialog {
    Q_OBJECT
public:
    TDetrendingDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);
    TRadioGroup* aorg_DerivationOrder = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return "Detrend"; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
};

// MSC against a reference loaded from a file or the mean of the view's spectra. The opening
// command passes the program's open-file filter.
class TMSCDia : public TOperationDialog {
    Q_OBJECT
public:
    TMSCDia(TFrameSpectra* view, OperationHost host, std::string openFilter, QWidget* parent = nullptr);
    QPushButton* LoadButton = nullptr;
    QCheckBox* aocb_reffromdata = nullptr;
    QLabel* LoadMessage = nullptr;

    void LoadButtonClick();

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return "MSC"; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
    void applyOnClose() override;

private:
    void showReference();
    std::string openFilter_;
};

class TRamanShiftDia : public TOperationDialog {
    Q_OBJECT
public:
    TRamanShiftDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);
    QDoubleSpinBox* ae_LaserWavelength = nullptr;
    QSpinBox* ae_RamanStart = nullptr;
    QCheckBox* aocbJacobian = nullptr;
    TRadioGroup* aorgFullRangeCutoff = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return "Raman shift transf."; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
    void applyOnClose() override;
};

// Whether a spectrum can be turned into a Raman spectrum: more than 2 points, wavelengths in
// nm, and absorbance, intensity, counts, counts per second or arbitrary units.
bool ramanConvertible(const Spek_Type& s);

class TRemovePeakDia : public TOperationDialog {
    Q_OBJECT
public:
    TRemovePeakDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);
    QDoubleSpinBox* aePeakPos = nullptr;
    QDoubleSpinBox* aePeakWidth = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return "remove peak"; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
};

} // namespace ardeno
