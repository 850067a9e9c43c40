#pragma once
// The x axis calibration window: the peaks of a spectrum of a known light source are matched
// with the source's true line positions, and a polynomial of order 1 to 4 through the pairs
// (found, true) gives the coefficients A..E of  x_new = A + B·X + C·X² + D·X³ + E·X⁴.
// In a spectra view Apply converts the selected spectrum's x axis (with an undo step); for
// acquisition it stores the coefficients in the connected spectrometer's settings, which
// the live processing applies while the calibration is switched on.

#include <QDialog>
#include <QPointer>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace ardeno {

class CoefficientEdits;
class TFrameAcquisition;
class TFrameSpectra;

namespace platform {
class RadioGroup;
}

inline constexpr const char* CalibrationLinesFile = "calibration_lines.csv";

namespace calibtext {
inline constexpr const char* Caption = "x axis calibration";
inline constexpr const char* NoSpectrum = "no spectrum available for calibration!";
inline constexpr const char* NoCoefficients = "Calibration cannot be applied: no coefficients available";
inline constexpr const char* OnlyPixelsOrWavelength = " x axis calibration only possible for\r\n  x axis:   pixels, wavelength";
inline constexpr const char* NotAFloatCell = "Cell does not contain a float value";
} // namespace calibtext

// The line positions of one line of the lamp file "name,pos,pos,...,": the comma-terminated
// items after the name, up to the first empty item; items of three characters or fewer are
// dropped.
std::vector<std::string> lampLinePositions(const std::string& line);
// The name of a lamp line (the text before its first comma).
std::string lampName(const std::string& line);

class TCalibrateDia : public QDialog {
    Q_OBJECT
public:
    explicit TCalibrateDia(QWidget* parent = nullptr);
    ~TCalibrateDia() override;

    // The view whose spectra are calibrated; for acquisition also the acquisition view
    // whose connected spectrometer takes the coefficients.
    void setTarget(TFrameSpectra* view, TFrameAcquisition* acquisition);
    bool ForAcquisition = false;

    std::vector<std::string> CalibrationLamps;
    std::vector<std::string> CalibrationPeaks;

    // Fills the window: lamps, target axis, spectra, peak table and coefficients.
    void initialise();
    // The selected spectrum highlighted and its peaks in the table.
    void SpectraListChange();
    void FillPeakTable();
    void acbCalibLampTypeChange();
    void ambCalculateClick();
    void ambApplyClick();
    void ambLoadCoefficientsClick();
    // The report of the edits and ticked rows (as Ctrl+C copies it).
    std::string reportText() const;

    QTableWidget* table() const { return asgCalibration; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void enableByOrder();
    std::vector<double> coefficientChain() const;
    void applyToAcquisition(const std::vector<double>& chain);
    void storeOptions(const std::vector<double>& chain);
    int targetCode() const;
    double cellValue(int row, int column) const;
    QString cellText(int row, int column) const;
    void setDesiredEditor(int row);
    std::string report(int order, const std::array<double, 5>& c, const std::string& correlation,
                       const std::vector<std::pair<double, double>>& pairs, bool withPairs) const;
    int trackOfSelected() const;

    QPointer<TFrameSpectra> view_;
    QPointer<TFrameAcquisition> acquisition_;
    int highlighted_ = -1;

    QComboBox* aocbSpectra_List = nullptr;
    QDoubleSpinBox* ase_LowerPeakThreshold = nullptr;
    platform::RadioGroup* aorgCalibPolynomOrder = nullptr;
    QComboBox* acbCalibLampType = nullptr;
    QComboBox* acbTargetXAxisType = nullptr;
    QCheckBox* aocbJacobian = nullptr;
    CoefficientEdits* aeCoeff = nullptr;
    QTableWidget* asgCalibration = nullptr;
    QLabel* lChiSquare = nullptr;
    QString lampText_ = "custom";
};

} // namespace ardeno
