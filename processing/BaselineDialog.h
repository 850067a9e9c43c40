#pragma once
// "Baselining Options": a linear, adaptive or scattering baseline with a live preview of the
// chosen spectrum's baseline; applying subtracts it from the chosen spectrum or from all,
// with one baseline for each or one common baseline, optionally adding the baselines too.

#include "processing/OperationDialog.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QSlider;
class QTabWidget;

namespace ardeno {

namespace baselinetext {
inline constexpr const char* Caption = "Baselining Options";
inline constexpr const char* UndoText = "adv. baseline";
inline constexpr const char* Corrected = " (baseline corrected)";
} // namespace baselinetext

// The corrected copy of source: source minus baseline over source's whole range, computed
// on absorbance values whatever the view shows. In the edition with code 4 a spectrum that
// reaches below -20 in x gets the range -W..W bridged first (W: the adaptive bridge
// half-width). Legend: the source's with keepLegend, else " (baseline corrected)" added.
SpekPtr BaselineCorrectedSpek(const Spek_Type& source, const Spek_Type& baseline, const Achsdata& achsen,
                              bool keepLegend);
// The baseline that the apply uses: computed from source smoothed over five points.
void ApplyBaselineOf(SpekPtr& baseline, const Spek_Type& source, const Achsdata& achsen);

class TAdvBaseline : public TOperationDialog {
    Q_OBJECT
public:
    TAdvBaseline(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    QTabWidget* AdvOfficePager11 = nullptr;
    QWidget* aop_Linear = nullptr;
    QWidget* aop_Adaptive = nullptr;
    QWidget* aop_Scattering = nullptr;
    QSlider* atbLinearSlope = nullptr;
    QSlider* atbLinearOffset = nullptr;
    QSlider* atbAdaptiveCoarseness = nullptr;
    QSlider* atbAdaptiveOffset = nullptr;
    QSlider* atbScatteringSpread = nullptr;
    QSlider* atbScatteringOffset = nullptr;
    QGroupBox* RadioGroupScatteringPower = nullptr;
    QLabel* lLinSlopeValue = nullptr;
    QLabel* lLinOffsetValue = nullptr;
    QLabel* lAdaptiveCoarsenessValue = nullptr;
    QLabel* lAdaptiveOffsetValue = nullptr;
    QLabel* lScattSpreadValue = nullptr;
    QLabel* lScattOffsetValue = nullptr;
    QCheckBox* aocb_CreateBaseline = nullptr;
    QCheckBox* aocb_IndividualBaselines = nullptr;

    // The preview record (the view's last spectrum while the dialog is open), or null.
    SpekPointer Baseline() const { return preview(); }

    void ShowBaseline();
    void AlleRechnenClick();

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return baselinetext::UndoText; }
    void selectionChanged() override { ShowBaseline(); }
    int initialSelection() const override;
    void applyOnClose() override;
    void cancelOnClose() override { removePreview(); }

private:
    QSlider* slider(QWidget* page, const char* name, const char* caption, int low, int high,
                    const QStringList& ends, QLabel*& valueLabel, const char* valueName);
    void showValues();
    QButtonGroup* power_ = nullptr;
};

} // namespace ardeno
