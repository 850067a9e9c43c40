#pragma once
// Scatter removal: the first- and second-order Rayleigh bands and the solvent's Raman band
// of fluorescence spectra, each band of the excitation bandwidth on either side, replaced by
// zeroes, a straight line or a fitted curve, in the chosen spectrum or in all.

#include "processing/OperationDialog.h"

#include <vector>

class QButtonGroup;
class QGroupBox;
class QLineEdit;

namespace ardeno {

namespace scattertext {
inline constexpr const char* Caption = "remove scatter peaks from fluorescence";
inline constexpr const char* UndoText = "remove Rayleigh/Raman peaks";
inline constexpr const char* Suffix = " scatter peaks interpolated";
inline constexpr const char* Unsuitable = "  only possible for\r\n  x axis:   wavelength\r\n  y axis:   absorbance, "
                                          "intensity, counts, a.u.\r\n  and: excitation wavelength assigned!";
} // namespace scattertext

// Whether scatter can be removed from s: three values or more, an excitation wavelength, a
// wavelength x axis and an absorbance, intensity, counts or arbitrary-unit y axis.
bool scatterRemovalSuitable(const Spek_Type& s);

class TRemoveScatterDia : public TOperationDialog {
    Q_OBJECT
public:
    TRemoveScatterDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    QGroupBox* aorg_InterpolationType = nullptr;
    QCheckBox* aocb_Rayleigh1 = nullptr;
    QCheckBox* aocb_Rayleigh2 = nullptr;
    QCheckBox* aocb_Raman = nullptr;
    QComboBox* aocb_RamanSolvents = nullptr;
    QLineEdit* ae_ExBandwidth = nullptr;

    // The lines of the solvent table while the dialog is open.
    std::vector<std::string> RamanSolvents;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return scattertext::UndoText; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
    void applyOnClose() override;

private:
    QButtonGroup* interpolation_ = nullptr;
};

} // namespace ardeno
