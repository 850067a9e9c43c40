#pragma once
// The thickness of a thin film from the interference fringes of a white-light spectrum:
// the spectrum smoothed, the fringe maxima found in an x range, their mean spacing in
// wavenumbers and the interference condition with the film's refractive index and the angle
// of incidence. The dialog shows the report and copies the result.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <QDialog>
#include <QPointer>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace ardeno {

class TFrameSpectra;

namespace filmtext {
inline constexpr const char* Caption = "caculate film thickness (from white-light inteference)";
inline constexpr const char* TooFewMaxima = "at least two evaluable periods neccessary";
inline constexpr const char* TooFewMaxima2 = "for film thickness calculation!";
inline constexpr const char* NoRealAngle = "The refractive index must be larger than the sine of the incidence angle!";
} // namespace filmtext

struct FilmThicknessResult {
    std::vector<std::string> memo; // the report's lines
    std::string clipboard;         // file name, thickness, deviation, unit, tab separated
    double thickness = 0;          // µm
    double deviation = 0;          // µm
    int maxima = 0;
};

// The report for a spectrum: refractive index n, angle of incidence theta in degrees, the
// range x1..x2 in display x units. Throws Error when n is not above sin(theta).
FilmThicknessResult CalculateFilmThickness(const Spek_Type& spek, const Achsdata& achsen, double n, double theta,
                                           int x1, int x2);

class TFilmThicknessDia : public QDialog {
    Q_OBJECT
public:
    explicit TFilmThicknessDia(TFrameSpectra* view, QWidget* parent = nullptr);

    QComboBox* aocbSpectra_List = nullptr;
    QLineEdit* aeRefIndex = nullptr;
    QLineEdit* aeAngle = nullptr;
    QSpinBox* aeRangeStart = nullptr;
    QSpinBox* aeRangeEnd = nullptr;
    QPushButton* AdvMetroButton3 = nullptr; // "set current range!"
    QPushButton* AdvMetroButton1 = nullptr; // "Calculate!"
    QPlainTextEdit* FilmMemo = nullptr;
    QPushButton* AdvMetroButton4 = nullptr; // "Copy Results"

    void FormActivate();
    void SpectraListChange();
    // "Calculate!": the report of the chosen spectrum into the memo, the result line into
    // the clipboard.
    void MemoSchreiben();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setCurrentRange();
    QPointer<TFrameSpectra> view_;
    bool starting_ = true;
};

} // namespace ardeno
