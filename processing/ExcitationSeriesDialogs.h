#pragma once
// Dialogs on an excitation series in a spectra view: subtracting a blank EEM data set loaded
// from a file, and computing excitation spectra from the series. Each applies its work when
// closed with its Apply button; an error while applying is reported and the dialog closes.

#include "core/Spectrum.h"
#include "processing/Fluorescence.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ardeno {

class TFrameSpectra;

class TSubtractEEMDia : public QDialog {
    Q_OBJECT
public:
    explicit TSubtractEEMDia(TFrameSpectra& view, QWidget* parent = nullptr);
    ~TSubtractEEMDia() override;

    bool blank_geladen = false;
    bool blank_ok = false;
    EEMGridInfo series, blank;

    QLabel *LEXStart = nullptr, *LEXEnd = nullptr, *LEXStep = nullptr;
    QLabel *LEMStart = nullptr, *LEMEnd = nullptr, *LEMStep = nullptr, *Lspecnumber = nullptr;
    QLabel* LoadMessage = nullptr;
    QLabel* OKLabel = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;

    // The blank set, held by the dialog (the view's list keeps one series per spectrum).
    const SpekList& blankSpectra() const { return blank_; }

    void FormActivate();
    void LoadButtonClick();
    void done(int result) override;

    // The filter of the open dialog for this edition.
    static std::string openFilter(int edition);

private:
    void apply();
    QPointer<TFrameSpectra> view_;
    SpekList blank_;
};

class TCalcExDia : public QDialog {
    Q_OBJECT
public:
    explicit TCalcExDia(TFrameSpectra& view, QWidget* parent = nullptr);

    QLineEdit* aeFromX = nullptr;
    QLineEdit* aeToX = nullptr;
    QLineEdit* aeStepWidth = nullptr;
    QCheckBox* aocb_OrgLoeschen = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;

    void FormActivate();
    void done(int result) override;

private:
    void apply();
    QPointer<TFrameSpectra> view_;
};

inline constexpr const char* ExWavelengthsFirstText =
    "Excitation wavelengths have to be assigned first.\r\nCalculation of excitation spectra will not be done!";

} // namespace ardeno
