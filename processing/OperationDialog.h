#pragma once
// What every processing dialog shares: the spectrum list and the three common check boxes,
// filling the controls from the operation's program-wide settings when the dialog is shown,
// highlighting the chosen spectrum, and the apply sequence (undo snapshot, one new record
// per source, results appended in source order, sources removed from the last to the first,
// redraw). A dialog derives from TOperationDialog, places its own controls in body(), reads
// and writes its settings record and computes one result from one source.
//
// The dialog holds its view by a guarded pointer: a live view can change while the dialog
// waits for the user, so at apply the view must still exist and the chosen index still lie
// in its list, else nothing is done. Temporary spectra of a dialog (previews) are found by
// identity, never by position.

#include "core/Axes.h"
#include "core/Spectrum.h"
#include "view/DialogSupport.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace ardeno {

class TFrameSpectra;

// What a dialog needs of the window that opens it. The opening command fills it; a dialog
// that needs a missing part throws std::logic_error.
struct OperationHost {
    // Keeps the view's flip window and the main window's flip controls in step after the
    // number of spectra changed (rebuild: the window's own series were removed or replaced,
    // so it is drawn anew).
    std::function<void(TFrameSpectra&, bool rebuild)> updateFlipping;
    // The current page acquires with a connected spectrometer (its live spectrum is then
    // converted rather than the view's spectra), and the live spectrum acquired and
    // post-processed once with the settings stored now.
    std::function<bool()> liveAcquisition;
    std::function<void()> updateLiveSpectrum;
};

// The x range the bottom axis shows: its fixed range, or every drawn x when automatic.
void visibleXRange(const TFrameSpectra& view, double& low, double& high);
// A drop-down list of the legends of the view's spectra, item `select` chosen.
void fillSpectraList(QComboBox& list, const TFrameSpectra* view, int select);

// The three flags of an operation's settings record.
struct CommonFlags {
    bool* treatAll = nullptr;      // "treat all spectra"
    bool* removeSources = nullptr; // "remove original(s)"
    bool* keepLegend = nullptr;    // "keep legend"
};

namespace opdialog {
inline constexpr const char* ListHint = "Select spectrum for processing";
inline constexpr const char* TreatAll = "treat all spectra";
inline constexpr const char* RemoveSources = "remove original(s)";
inline constexpr const char* KeepLegend = "keep legend";
inline constexpr const char* Apply = "Apply";
inline constexpr const char* Cancel = "Cancel";
inline constexpr const char* Close = "Close";
inline constexpr int ListRows = 24;
// "dontstack " + the index of the spectrum a preview belongs to.
std::string dontStackMarker(int index);
} // namespace opdialog

class TOperationDialog : public QDialog {
    Q_OBJECT
public:
    enum class Buttons {
        ApplyCancel, // "Cancel" and the default "Apply", which applies and closes
        ApplyClose,  // "Apply" runs without closing and may be pressed again; "Close"
    };
    struct Shape {
        bool spectrumList = true;
        bool secondList = false; // a second operand or reference (aocbSpectra_List2)
        bool treatAll = true;
        bool removeSources = true;
        bool keepLegend = true;
        Buttons buttons = Buttons::ApplyCancel;
    };

    TOperationDialog(TFrameSpectra* view, OperationHost host, CommonFlags flags, const Shape& shape,
                     QWidget* parent = nullptr);
    ~TOperationDialog() override;

    // Common controls (null where the shape has none).
    QComboBox* aocbSpectra_List = nullptr;
    QComboBox* aocbSpectra_List2 = nullptr;
    QCheckBox* aocb_AlleRechnen = nullptr;
    QCheckBox* aocb_OrgLoeschen = nullptr;
    QCheckBox* aocb_KeepLegend = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CloseButton = nullptr; // "Cancel" or "Close"

    // The view the dialog works on, null once it is gone.
    TFrameSpectra* view() const;
    // The view is being destroyed: the dialog lets go of it (its own destruction signal comes
    // before the guarded pointer clears, while the view is no longer whole).
    void forgetView() { view_.clear(); }

    // Fills the controls from the current view and the settings record (also on every show).
    void FormActivate();
    // Highlights the chosen spectrum in the chart.
    void SpectraListChange();
    // Highlights spectrum index (the view's current spectrum) and gives the one highlighted
    // before its normal pen width.
    void highlight(int index);

    // Closing: the result Accepted applies; anything else applies nothing.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing or hiding ends the highlight: every series gets its normal pen back.
    void hideEvent(QHideEvent* event) override;

    // The place for the dialog's own controls, between the lists and the check boxes.
    QVBoxLayout* body() const { return body_; }

    // ---- what a dialog provides -------------------------------------------------------
    // Settings record into the controls, and back. The base handles the common flags.
    virtual void readSettings();
    virtual void writeSettings();
    // The name of the undo step.
    virtual std::string undoText() const = 0;
    // One result from one source in the view's display axes; null when the routine refused
    // (it has said why). Errors of the core are shown by the caller and count as refusals.
    virtual SpekPtr compute(const Spek_Type& source, const Achsdata& achsen);
    // The list selection changed (highlight by default; preview dialogs recompute).
    virtual void selectionChanged();
    // The item that activation selects in the first list (the second: secondSelection).
    virtual int initialSelection() const { return 0; }
    virtual int secondSelection() const { return 0; }
    // Treat all: whether spectrum k of the view is a source (all by default).
    virtual bool treats(int) const { return true; }
    // Treat all with remove sources: the spectra removed afterwards, given those that gave a
    // result (by default just those).
    virtual std::vector<bool> sourcesToRemove(std::vector<bool> produced) const { return produced; }
    // The apply of closing with OK, and the cancel (both with a live view).
    virtual void applyOnClose();
    virtual void cancelOnClose() {}
    // The "Apply" of a dialog that applies without closing.
    virtual void applyWithoutClosing();

    // ---- the shared steps ---------------------------------------------------------------
    // The chosen spectrum of a list when it still lies in the view's list, else -1.
    int chosenIndex(const QComboBox* list) const;
    int chosenIndex() const { return chosenIndex(aocbSpectra_List); }
    // The apply sequence over compute(): snapshot, treat all or the chosen spectrum,
    // colours, removal of the sources, redraw.
    void applyPattern();
    // The lists show the view's spectra again, keeping their choices where they can.
    void refillLists();
    // Pushes the undo snapshot of the view.
    void pushUndo(const std::string& name);
    // Appends a record to the view; unless flipping it gets a series and its curve. With a
    // source colour the record and its series take it. Returns the record.
    SpekPointer appendResult(SpekPtr result, const TColor* sourceColour);
    // Removes the spectra whose flags are set, from the last to the first.
    void removeSpectra(const std::vector<bool>& which);
    // Every series of the view back to its normal pen width (no highlight).
    void resetSeriesWidths();
    // After a treat-all pass: recompute the curves, or redraw the flip window.
    void redrawAll();
    // Runs compute() for a source and reports a core error as a message.
    SpekPtr computeReported(const Spek_Type& source, const Achsdata& achsen);
    void updateFlipping(bool rebuild = false);
    bool flipping() const;

    // Preview support: a temporary record appended to the view and known by identity.
    SpekPointer preview() const { return preview_; }
    // Index of the preview in the view's list, -1 when it is not there.
    int previewIndex() const;
    // Appends the preview (with a series unless flipping); it belongs to the view's list.
    SpekPointer addPreview(SpekPtr record);
    // The record at index of the view's list is now the preview (a routine replaced it).
    void adoptPreview(int index);
    // Removes the preview from the view if it is there, and forgets it.
    void removePreview();
    // Puts the preview's series on the stacked axis of spectrum `owner` and refreshes it.
    void placePreview(int owner);

    bool starting = true; // set while the controls are being filled

    CommonFlags flags_;
    Shape shape_;
    const OperationHost& host() const { return host_; }

private:
    void applyStyle();
    void fillList(QComboBox* list, int select);

    QPointer<TFrameSpectra> view_;
    OperationHost host_;
    QVBoxLayout* body_ = nullptr;
    SpekPointer preview_ = nullptr;
};

} // namespace ardeno
