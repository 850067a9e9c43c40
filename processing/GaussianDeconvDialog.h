#pragma once
// Gaussian deconvolution: each chosen spectrum modelled as a sum of Gaussian bands found at
// its peaks; the lower threshold of the peak search is a percentage of the spectrum's range
// or a multiple of the baseline noise in an x range.

#include "processing/OperationDialog.h"

class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace ardeno {

namespace platform {
class RadioGroup;
}

namespace gausstext {
inline constexpr const char* Caption = "Gaussian Deconvolution";
inline constexpr const char* UndoText = "Gaussian deconvolution";
// A noise range holding fewer than three points of a spectrum.
inline constexpr const char* NoiseRangeTooSmall = "The x axis range for the noise level holds fewer than 3 points of ";
} // namespace gausstext

// The Gaussian model of source by the program-wide deconvolution settings. With the noise
// method a noise range holding fewer than three of source's points throws Error
// (NoiseRangeTooSmall + legend): it would measure no noise and make every maximum a band.
SpekPtr DeconvolveBySettings(const Spek_Type& source, const Achsdata& achsen);

class TGaussianDeconvDia : public TOperationDialog {
    Q_OBJECT
public:
    TGaussianDeconvDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    QLabel* lAxisRange = nullptr;
    QLabel* lStart = nullptr;
    QLabel* lEnd = nullptr;
    QLabel* lPercMult = nullptr;
    QDoubleSpinBox* aeStart = nullptr;
    QDoubleSpinBox* aeEnd = nullptr;
    QSpinBox* asePercMult = nullptr;
    platform::RadioGroup* aorg_PeakFindingMethod = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return gausstext::UndoText; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
    void applyOnClose() override;

private:
    void showMethod(int method);
};

} // namespace ardeno
