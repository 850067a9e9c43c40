#pragma once
// The range windows of a spectra view: integral and mean of every spectrum between two x
// bounds, and the centre of gravity over them. Each is a tool window beside the chart: two
// grey lines on the view's chart give the range (dragged, or typed into the bounds), a
// temporary baseline spectrum with a shaded region or band shows what is integrated, and the
// table is recomputed at once. A window stays bound to the view it was opened on and closes
// with it; its baseline spectrum and chart tools are found by identity, never by position.

#include "core/Spectrum.h"

#include <QDialog>
#include <QPointer>

#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTableWidget;

namespace ardeno {

class TFrameSpectra;

namespace platform {
class RadioGroup;
}
namespace platform::chart {
class ColorLineTool;
class SeriesBandTool;
class SeriesRegionTool;
}

// The x range of the last integration, in the display x unit it was taken in; start and end
// -1 until an area window has computed once.
struct TIntegrationRange {
    double start = -1, end = -1;
    int xTyp = 0;
};
TIntegrationRange& IntegrationRange();

namespace rangetext {
inline constexpr const char* AreaCaption = "calculate area under curve & average";
inline constexpr const char* GravityCaption = "calculate center of gravity";
inline constexpr const char* BaselineFor = "Baseline for: ";
} // namespace rangetext

class TRangeDialog : public QDialog {
    Q_OBJECT
public:
    TRangeDialog(TFrameSpectra& view, const char* baselineCaption, QWidget* parent);
    ~TRangeDialog() override;

    TFrameSpectra* view() const;
    // The baseline kind: false "zero" baseline, true "individual baseline".
    bool withBaseline() const;
    void setWithBaseline(bool on);
    // The range (display x); the lines and bounds follow, and the table is recomputed.
    void setRange(double start, double end);
    double rangeStart() const { return start_; }
    double rangeEnd() const { return end_; }
    // The lines were dragged: their values become the range.
    void UpdateBoundaries();

    QComboBox* aocbSpectra_List = nullptr;
    platform::RadioGroup* aorgBaseline = nullptr;
    QDoubleSpinBox* aeLeft = nullptr;
    QDoubleSpinBox* aeRight = nullptr;
    QTableWidget* sgResults = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // The grid as tab-separated rows, header included, each cell followed by a tab.
    virtual std::string resultsText() const;
    // The temporary baseline spectrum in the view, null when there is none.
    SpekPointer baselineSpectrum() const { return baseline_; }
    platform::chart::ColorLineTool* startLine() const { return startLine_; }
    platform::chart::ColorLineTool* endLine() const { return endLine_; }
    platform::chart::SeriesRegionTool* regionTool() const { return region_; }
    platform::chart::SeriesBandTool* bandTool() const { return band_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The table of every spectrum over the range, and its first set-up when shown.
    virtual void CalcResultTable() = 0;
    virtual void setUpTable() {}
    // The chosen spectrum's entry changed.
    virtual void selectionChanged() {}
    // The window closes (its flag is cleared).
    virtual void closing() {}
    // The window took the application style's colours.
    virtual void styled() {}
    // After the tools moved (the area window remembers its range).
    virtual void rangeToolsUpdated() {}
    void UpdateRangeTools();
    // A bridged copy of spectrum over the range: the straight line between the range ends.
    SpekPtr bridged(const Spek_Type& spectrum) const;
    void setRow(int row, const std::vector<std::string>& cells);
    int chosen() const;
    void recompute();
    std::string gridText() const;
    // The green centre-of-gravity line, hidden until a value is known.
    void addCentreLine();

    QPointer<TFrameSpectra> view_;
    double start_ = 0, end_ = 0;
    platform::chart::ColorLineTool* centreLine_ = nullptr; // the centre-of-gravity window's

private:
    void rebuildBaseline();
    void removeBaseline();
    void detach();

    int spektrenzahl = 0;
    bool shown_ = false;
    bool filling_ = false;
    SpekPointer baseline_ = nullptr;
    platform::chart::ColorLineTool* startLine_ = nullptr;
    platform::chart::ColorLineTool* endLine_ = nullptr;
    platform::chart::SeriesRegionTool* region_ = nullptr;
    platform::chart::SeriesBandTool* band_ = nullptr;
};

class TAreaUnderCurveDia : public TRangeDialog {
    Q_OBJECT
public:
    explicit TAreaUnderCurveDia(TFrameSpectra& view, QWidget* parent = nullptr);

protected:
    void CalcResultTable() override;
    void rangeToolsUpdated() override;
    void closing() override;
};

class TCenterofGravityDia : public TRangeDialog {
    Q_OBJECT
public:
    explicit TCenterofGravityDia(TFrameSpectra& view, QWidget* parent = nullptr);
    platform::chart::ColorLineTool* centreLine() const { return centreLine_; }

protected:
    void CalcResultTable() override;
    void closing() override;
};

} // namespace ardeno
