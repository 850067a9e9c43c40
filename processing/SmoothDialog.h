#pragma once
// Smoothing options: moving average, Savitzky-Golay, percentile filter or baseline-selective
// smoothing, with a live preview of the chosen spectrum smoothed; applying adds the smoothed
// copies of the chosen spectrum or of all.

#include "processing/OperationDialog.h"

class QButtonGroup;
class QDoubleSpinBox;
class QGroupBox;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace ardeno {

namespace smoothdialogtext {
inline constexpr const char* Caption = "Smoothing Options";
inline constexpr const char* UndoText = "adv. smoothing";
} // namespace smoothdialogtext

// A full copy of source smoothed by the smoothing options, or null when the routine refused.
SpekPtr SmoothedCopy(const Spek_Type& source, const Achsdata& achsen);

class TAdvSmoothDia : public TOperationDialog {
    Q_OBJECT
public:
    TAdvSmoothDia(TFrameSpectra* view, OperationHost host, QWidget* parent = nullptr);

    QTabWidget* AdvOfficePager11 = nullptr;
    QWidget* aop_MovingAverage = nullptr;
    QWidget* aop_Savitsky = nullptr;
    QWidget* aop_Percentile = nullptr;
    QWidget* aop_BaselineSelective = nullptr;
    QSpinBox* ase_MovAveSize = nullptr;
    QComboBox* aocb_MovAveShape = nullptr;
    QSpinBox* ase_SavitskySize = nullptr;
    QSpinBox* ase_SavitskyOrder = nullptr;
    QSpinBox* ase_PercentileSize = nullptr;
    QSpinBox* ase_PercentilValue = nullptr;
    QGroupBox* aorgMappingType = nullptr;
    QSlider* atbVerticalGradient = nullptr;
    QDoubleSpinBox* aeUpperEnd = nullptr;
    QSpinBox* aseUpperPerc = nullptr;

    // The preview record (the view's last spectrum while the dialog is open), or null.
    SpekPointer SmoothedSpek() const { return preview(); }

    void ShowSmoothedSpec();
    void aorgMappingTypeClick();

protected:
    void readSettings() override;
    void writeSettings() override;
    std::string undoText() const override { return smoothdialogtext::UndoText; }
    SpekPtr compute(const Spek_Type& source, const Achsdata& achsen) override;
    void selectionChanged() override { ShowSmoothedSpec(); }
    void applyOnClose() override;
    void cancelOnClose() override { removePreview(); }

private:
    QButtonGroup* mapping_ = nullptr;
};

} // namespace ardeno
