#pragma once
// Concentrations of the spectra of the current view: from the absorbance at one wavelength
// by the Lambert-Beer law, or from a weighed sample. Both write straight into the records
// (no undo step, no redraw) and leave the chosen spectrum highlighted.

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ardeno {

class TFrameSpectra;

namespace conctext {
inline constexpr const char* LambertBeerCaption = "calculate concentrations (Lambert-Beer)";
inline constexpr const char* WeighInCaption = "calculate concentrations (from weigh-in)";
inline constexpr const char* PathLengthNotPositive = "The absorption path length must be greater than 0!";
} // namespace conctext

// Shared frame: the spectrum list with its highlight.
class TConcentrationDialog : public QDialog {
    Q_OBJECT
public:
    TConcentrationDialog(TFrameSpectra* view, QWidget* parent);
    QComboBox* aocbSpectra_List = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void FormActivate();
    virtual void SpectraListChange();
    // The chosen spectrum's index when it still lies in the view, else -1.
    int chosen() const;
    QLineEdit* numberEdit(const char* name);

    QPointer<TFrameSpectra> view_;
};

class TLambertBeerDia : public TConcentrationDialog {
    Q_OBJECT
public:
    explicit TLambertBeerDia(TFrameSpectra* view, QWidget* parent = nullptr);

    QLineEdit* ae_ExtKoeff = nullptr;
    QLineEdit* ae_Wavelength = nullptr;
    QLineEdit* ae_Pathlength = nullptr;
    QLineEdit* ae_Concentration = nullptr;
    QPushButton* AdvMetroButton1 = nullptr; // "Insert Peak"
    QPushButton* AdvMetroButton3 = nullptr; // "Calculate"
    QPushButton* AdvMetroButton4 = nullptr; // "Calculate for all"

    void InsertPeak();
    void Calculate(bool all);

protected:
    void FormActivate() override;
    void SpectraListChange() override;

private:
    void showRecord(int index);
};

class TConcWeightDia : public TConcentrationDialog {
    Q_OBJECT
public:
    explicit TConcWeightDia(TFrameSpectra* view, QWidget* parent = nullptr);

    QLineEdit* aeConcentration = nullptr;
    QLineEdit* aeMolWeight = nullptr;
    QLineEdit* aeSampleWeight = nullptr;
    QLineEdit* aeSolventVolume = nullptr;
    QPushButton* AdvMetroButton3 = nullptr; // "Calculate"

    void Calculate();

protected:
    void FormActivate() override;
    void SpectraListChange() override;

private:
    void showConcentration();
};

} // namespace ardeno
