#pragma once
// "cut out a spectrum part": keeps only an x range of one or all spectra of a view, as new
// spectra, in one undo step. A tool window beside the chart: two grey lines on the view's
// chart give the range (dragged, or typed into the bounds). It stays bound to the view it
// was opened on and closes with it.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <QDialog>
#include <QPointer>


class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace ardeno {

class TFrameSpectra;

namespace platform::chart {
class ColorLineTool;
}

namespace cutofftext {
inline constexpr const char* Caption = "cut out a spectrum part";
inline constexpr const char* UndoName = "spectrum cut off";
} // namespace cutofftext

// Whether the spectrum has a point whose display x lies in [from, to] (either order).
bool hasPointInRange(const Spek_Type& spectrum, const Achsdata& achsen, double from, double to);

class TCutOffDia : public QDialog {
    Q_OBJECT
public:
    TCutOffDia(TFrameSpectra& view, QWidget* parent = nullptr);
    ~TCutOffDia() override;

    TFrameSpectra* view() const { return view_; }
    // Fills the list and the options' range as each showing of the window does.
    void Activate();
    // The lines were dragged: their values become the range.
    void UpdateBoundaries();
    // The chosen spectrum (or all) cut to the range.
    void Apply();

    // Set until the command has shown the window the first time: the bounds then take the
    // stored range.
    bool Starting = true;
    double CutOffAnfang = 0, CutOffEnde = 0;

    QComboBox* aocbSpectra_List = nullptr;
    QCheckBox* aocb_OrgLoeschen = nullptr;
    QCheckBox* aocb_KeepLegend = nullptr;
    QCheckBox* aocb_AlleRechnen = nullptr;
    QDoubleSpinBox* aeFrom = nullptr;
    QDoubleSpinBox* aeTo = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CloseButton = nullptr;

    platform::chart::ColorLineTool* StartLinieX() const { return startLine_; }
    platform::chart::ColorLineTool* EndlinieX() const { return endLine_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillList(int select);
    void SpectraListChange();
    void UpdateLineLabels();
    void showRange();
    void detach();

    QPointer<TFrameSpectra> view_;
    bool filling_ = false;
    bool closed_ = false;
    platform::chart::ColorLineTool* startLine_ = nullptr;
    platform::chart::ColorLineTool* endLine_ = nullptr;
};

} // namespace ardeno
