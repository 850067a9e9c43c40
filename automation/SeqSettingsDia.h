#pragma once
// The one-click processing sequence: a sequence file assigned once and run on the current
// spectra view with a single command, through a hidden automation view
// ("MakroButtonFrameAutomation") that the main window creates in the KWP edition.
// TSeqSettingsDia ("Assign processing sequence") chooses the file and loads it into that
// view, listing its steps.

#include <QDialog>
#include <QPointer>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ardeno {

class TFrameAutomation;

// The assignment; it lasts while the program runs.
struct TSequenceSettings {
    bool loesch = true;     // "remove original(s)" (not used by the run)
    bool keeplegend = true; // "keep legend" (not used by the run)
    std::string sequencefile;
};
TSequenceSettings& sequenceSettings();

inline constexpr const char* HiddenAutomationName = "MakroButtonFrameAutomation";
inline constexpr const char* NoSequenceLoadedLabel = "no processing sequence loaded";
inline constexpr const char* NoSequenceLoadedText = "No processing sequence loaded!";
inline constexpr const char* UseLoadedSpectraNeededText =
    "Sequence will not work: \"Use Loaded Spectra\" needed as first step!";

class TSeqSettingsDia : public QDialog {
    Q_OBJECT
public:
    // hidden: the main window's hidden automation view, into which the assignment loads.
    TSeqSettingsDia(TFrameAutomation* hidden, QWidget* parent = nullptr);

    std::string sequencefilename; // the file chosen in the dialog

    QPushButton* LoadButton = nullptr;
    QLabel* LoadMessage = nullptr;
    QCheckBox* aocb_OrgLoeschen = nullptr;
    QCheckBox* aocb_KeepLegend = nullptr;
    QPushButton* AdvMetroButton2 = nullptr; // Apply
    QPushButton* AdvMetroButton1 = nullptr; // Close

    void FormActivate();
    void LoadButtonClick();
    void AdvMetroButton2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadAssigned(const std::string& fileName);
    QPointer<TFrameAutomation> hidden_;
    bool activated_ = false;
};

} // namespace ardeno
