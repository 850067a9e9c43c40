#pragma once
// Scaled subtraction: a scaled copy of one spectrum (the subtrahend) subtracted from another
// (the minuend) or from every other spectrum, while the scale factor is tuned on a
// logarithmic slider and the scaled subtrahend and the difference are drawn live. The window
// is not modal: it belongs to its view and closes with it; its two previews are known by
// identity, so nothing else in the view is ever taken for them.

#include "processing/OperationDialog.h"

class QDoubleSpinBox;
class QSlider;

namespace ardeno {

class TRadioGroup;

namespace scaledsubtrtext {
inline constexpr const char* ScaledPrefix = "scaled spectrum (";
inline constexpr const char* SubtractionResult = "subtraction result";
inline constexpr const char* Subtracted = "\" subtracted; scale factor: ";
} // namespace scaledsubtrtext

// The slider position of a factor (log10 × 250, rounded) and the factor of a position.
int factorSliderPosition(double factor);
double sliderFactor(int position);

class TScaledSubtrDia : public TOperationDialog {
    Q_OBJECT
public:
    TScaledSubtrDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);
    ~TScaledSubtrDia() override;

    QSlider* atbFactorTracker = nullptr;
    QDoubleSpinBox* ae_calcfactor = nullptr;
    QDoubleSpinBox* aseLeft = nullptr;
    QDoubleSpinBox* aseRight = nullptr;
    TRadioGroup* aorgAdaptionMode = nullptr;
    QWidget* apAdaptManual = nullptr;
    QWidget* apAdaptAutomat = nullptr;

    int Spektrenanzahl = 0;
    int Minuendnumber = 0;
    int Subtrahendnumber = 1;

    // The slider is pressed: it moves to the factor typed, so both agree.
    void atbFactorTrackerMouseDown();
    void ShowScaledSubtraction();
    void ApplyScaledSubtraction();
    SpekPointer ScaledSpectrum() const { return scaled_; }
    SpekPointer SubResult() const { return result_; }

    void done(int result) override;

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return "scaled subtraction"; }
    int secondSelection() const override { return Subtrahendnumber; }
    int initialSelection() const override { return Minuendnumber; }
    void selectionChanged() override;
    void applyWithoutClosing() override { ApplyScaledSubtraction(); }
    void cancelOnClose() override;
    void showEvent(QShowEvent* event) override;

private:
    int indexOf(SpekPointer p) const;
    void removeByIdentity(SpekPointer& p);
    SpekPointer appendDrawn(SpekPtr record, bool dotted);
    SpekPtr subtractScaled(const Spek_Type& from, const Spek_Type& scaled, const Achsdata& achsen) const;

    SpekPointer scaled_ = nullptr;
    SpekPointer result_ = nullptr;
};

} // namespace ardeno
