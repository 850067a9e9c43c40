#pragma once
// The peaks and FWHM dialog: the peak table of one spectrum of the current view, with the
// search settings to change, and copies of one or all tables for the clipboard.

#include <QDialog>
#include <QPointer>

#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace ardeno {

class TFrameSpectra;

namespace peakfindtext {
inline constexpr const char* Caption = "find peak positions, maxima & FWHM values";
} // namespace peakfindtext

class TPeakfindDia : public QDialog {
    Q_OBJECT
public:
    explicit TPeakfindDia(TFrameSpectra* view, QWidget* parent = nullptr);

    QComboBox* aocbSpectra_List = nullptr;
    QCheckBox* aocb_InvertedPeaks = nullptr;
    QDoubleSpinBox* ase_LowerPeakThreshold = nullptr;
    QCheckBox* aocbPeakInterval = nullptr;
    QSpinBox* asePeakIntervalSize = nullptr;
    QCheckBox* aocbTextLabels = nullptr;
    QComboBox* aocb_LabelType = nullptr;
    QDoubleSpinBox* asePosTolerance = nullptr;
    QPlainTextEdit* PeakMemo = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* AdvMetroButton1 = nullptr; // "Copy Peak Data"
    QPushButton* AdvMetroButton3 = nullptr; // "Copy All Data"

    // The window half width passed to the search; 0: the search's default of 40 points.
    int IntervalSize = 0;

    void FormActivate();
    void SpectraListChange();
    void ShowPeakTable(int index);
    // The table of one spectrum with the dialog's settings over the visible range.
    std::string tableOf(int index) const;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void copyPeakData();
    void copyAllData();
    QPointer<TFrameSpectra> view_;
    std::string shown_; // the table in the memo, with its line ends
    bool starting_ = true;
};

} // namespace ardeno
