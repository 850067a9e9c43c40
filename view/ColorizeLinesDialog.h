#pragma once
// TColorizeLinesDia, "colorize spectrum lines based on property": chooses the property that
// colours each line of a spectra view (a y value at one x, a statistic over an x range, a peak
// position ...), the value range mapped onto the colours and the colour scheme. It shows the
// property and colour of one chosen spectrum and a preview strip; "Apply" switches the view
// to colouring by property through the "Colorize by property" command. Every edit goes into
// the program-wide colorizeSettings() at once.

#include "core/Spectrum.h"
#include "view/Palettes.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QSize>

#include <array>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace ardeno {

class TFrameSpectra;
namespace platform {
class ColorSelector;
}

// The parameter list: item captions and the property kind each stands for.
inline constexpr std::array<int, 11> ColorizeParamKinds = {19, 16, 17, 14, 15, 20, 12, 21, 9, 10, 11};
// The parameter list entry of a kind, 0 for a kind not listed.
int colorizeParamIndex(int kind);

// Which controls show and take input for a set of settings.
struct ColorizeControlStates {
    bool positionVisible = false; // only for "y value at"
    bool rangeVisible = false;    // kinds over an x range
    bool valueSuffix = false;     // the value edits in x units (peak position, centre of gravity)
    bool midVisible = false;      // the midpoint row: the three-colour gradient only
    bool minColourVisible = false, maxColourVisible = false;
    bool minEditEnabled = false, midEditEnabled = false, maxEditEnabled = false;
};
ColorizeControlStates colorizeControlStates(const ColorizeSettings& s);

// The preview strip: column x has the colour of the fraction (x + 1) / width.
QImage colorizePreview(const ColorizeSettings& s, QSize size);

class TColorizeLinesDia : public QDialog {
    Q_OBJECT
public:
    explicit TColorizeLinesDia(TFrameSpectra& view, QWidget* parent = nullptr);

    bool Starting = false;
    double paramvalue = 0;
    QImage PaletteBitmap;

    QListWidget* lbSpectra = nullptr;
    QListWidget* lbParameter = nullptr;
    QDoubleSpinBox* aePosition = nullptr;
    QDoubleSpinBox* aeRange1 = nullptr;
    QDoubleSpinBox* aeRange2 = nullptr;
    QLabel* lblParamValue = nullptr;
    QLabel* pnlResultColour = nullptr;
    QComboBox* aocbColourStyle = nullptr;
    QLabel* imgPreview = nullptr;
    QLabel* lblMidpoint = nullptr;
    QComboBox* aocbMinType = nullptr;
    QComboBox* aocbMidType = nullptr;
    QComboBox* aocbMaxType = nullptr;
    QDoubleSpinBox* aeMinValue = nullptr;
    QDoubleSpinBox* aeMidValue = nullptr;
    QDoubleSpinBox* aeMaxValue = nullptr;
    platform::ColorSelector* aocsMinColour = nullptr;
    platform::ColorSelector* aocsMidColour = nullptr;
    platform::ColorSelector* aocsMaxColour = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;

    // Fills every control from the settings and the view (each time the dialog shows).
    void Activate();
    // Automatic bounds, the chosen spectrum's value and colour, and the preview strip.
    void UpdatePreview();
    // Applies the settings: the view is switched to colouring by property afresh.
    void ApplyClick();
    // The colour shown for the chosen spectrum.
    TColor resultColour() const { return resultColour_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyControlStates();
    void setValue(QDoubleSpinBox* edit, double value);
    void wire();
    QPointer<TFrameSpectra> view_;
    TColor resultColour_ = 0;
};

} // namespace ardeno
