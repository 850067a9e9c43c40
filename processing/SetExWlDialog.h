#pragma once
// Assigning excitation wavelengths to a range of spectra: equally spaced whole nanometres
// from the first spectrum of the range to its last, optionally also as their legends. The
// first wavelength, the step and the last wavelength stay consistent while the user edits
// any of them or moves either end of the range.

#include "processing/OperationDialog.h"

class QLabel;
class QLineEdit;

namespace ardeno {

namespace setexwltext {
inline constexpr const char* Caption = "assign excitation wavelengths";
inline constexpr const char* UndoText = "assign EX wavelengths";
} // namespace setexwltext

class TSetExWlDia : public TOperationDialog {
    Q_OBJECT
public:
    TSetExWlDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    QCheckBox* aocb_ReplaceLegend = nullptr;
    QLineEdit* aeFirstSpecWavelength = nullptr;
    QLineEdit* aeStepWidth = nullptr;
    QLabel* LastSpekWlLabel = nullptr;

    int FluoSpekAnfNummer = 0;
    int FluoSpekEndNummer = 0;
    int ExWlAnfang = 0;   // excitation wavelength of the first spectrum of the range
    int ExWlEnde = 0;     // that of the last (the number LastSpekWlLabel shows)
    int Schrittweite = 0; // step between neighbours, may be negative

    void SpectraListchange();
    void SpectraList2Change();
    void FirstSpecWlChange();
    void StepWidthChange();

protected:
    void readSettings() override;
    std::string undoText() const override { return setexwltext::UndoText; }
    void selectionChanged() override { SpectraListchange(); }
    void applyOnClose() override;

private:
    void followFirst();
};

} // namespace ardeno
