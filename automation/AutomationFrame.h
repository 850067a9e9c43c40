#pragma once
// The automation view: the page on which a processing sequence is edited and run. Left, the
// step list with its toolbar and the step picker; right, above, one panel at a time (the
// parameter panel of the selected step's type, the empty panel or the run panel with the
// progress bar and the protocol); right, below, a spectra view of its own that shows the
// spectra a sequence works on.
//
// A step is an item of the list: its caption, the picture of its type and the picker node
// it was given (nothing reads that). Its parameters are the controls of its type's panel,
// shared by all steps of the type (automation/StepFields.h).
//
// The view reaches the main window only through AutomationHost. While a run is in
// progress the step list cannot be edited; the run pumps messages between steps, so Stop
// and the other commands reach the view meanwhile.

#include "automation/SequenceFile.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace ardeno {

class TFrameSpectra;
struct TPendrix;
namespace automationui {
class StepPicker;
}

class TFrameAutomation : public QWidget {
    Q_OBJECT
public:
    explicit TFrameAutomation(QWidget* parent = nullptr);
    ~TFrameAutomation() override;

    // Fields of the view (names as in the design).
    int Item_Index = -1;      // the current step; -1 until one was selected
    int IntervalSize = 0;     // the Peaks/ FWHM search window (0: none)
    QStringList RamanSolvents; // lines of the solvent band table
    bool LiveProcessing = false;
    bool Interrupted = false;
    bool Running = false;

    // Components.
    QWidget* apAutomationSequence = nullptr;
    QListWidget* avplAutomationSteps = nullptr;
    automationui::StepPicker* atcbAutomationSteps = nullptr;
    QToolButton* AdvGlowButton6 = nullptr; // add
    QToolButton* AdvGlowButton1 = nullptr; // remove
    QToolButton* AdvGlowButton3 = nullptr; // down
    QToolButton* AdvGlowButton2 = nullptr; // up
    QStackedWidget* apAutomationParameters = nullptr;
    QWidget* apAut_EmptyPanel = nullptr;
    QWidget* apAut_RunPanel = nullptr;
    QProgressBar* ampbRunSequence = nullptr;
    QPlainTextEdit* mRunProtocoll = nullptr;
    QWidget* apAutomationPlot = nullptr;
    TFrameSpectra* plotFrame = nullptr; // "FrameSequenceSpectra" + page number

    // Set-up of a new view: the plot frame ("FrameSequenceSpectra" + pageNumber; the hidden
    // one-click view "MakroButtonFrameAutomation" names it "MakroButtonFrameSequenceSpectra"),
    // every panel at its start values, the empty panel in front.
    void InitialConfigure(int pageNumber);
    void AdaptStyle();

    // Editing the step list.
    void AddAutomationStep();
    void RemoveAutomationStep();
    void MoveUpAutomationStep();
    void MoveDownAutomationStep();
    void ClearSequence();
    void ShowStepPanel(int index);
    void ShowProtocoll();
    // The picker closed on a node: a method node types the current step.
    void atcbAutomationStepsDropUp(int node);

    int stepCount() const;
    std::string stepCaption(int index) const;
    void setStepCaption(int index, const std::string& caption);
    // The picture index of a step.
    int stepImage(int index) const;
    // The panel in front.
    QWidget* shownPanel() const;
    // The panel of a step type's panel name, or null.
    QWidget* panel(const char* name) const;

    // Values of the panels' controls, by control name (monostate for an unknown name).
    FieldValue controlValue(std::string_view control) const;
    void setControlValue(std::string_view control, const FieldValue& value);
    // The folder chooser of a folder edit's button: the chosen folder, with a trailing '/',
    // goes into the edit; cancelled, the edit stays as it is.
    void chooseFolderInto(const char* control);

    // Files.
    void LoadPureComponents(const std::string& fileName);
    // The check state of every line of the pure-component list, in list order.
    std::vector<bool> knownSpectraTicked() const;
    // Appends the file's steps (the caller clears first). A file of another kind is named in
    // a message and changes nothing; a damaged one keeps the steps read before the damage
    // and says so. True when the whole file was read.
    bool LoadSequence(const std::string& fileName);
    // Writes the sequence (replacing the file only when complete); errors pass to the caller.
    void SaveSequence(const std::string& fileName);
    SequenceData sequenceData() const;

    // Running.
    void RunSequence();
    void StopSequence();
    void RefreshSequencePlot();
    // The spectra view of the run in progress (null when none runs).
    TFrameSpectra* runView() const;

    // Whether the view may go (page closed, program ends); a run in progress refuses and
    // offers to stop.
    bool CanClose();
    // Frees what the view holds: the plot frame's spectra.
    void Release();

    // Used by the steps (automation/StepRun.h).
    void appendProtocol(const std::string& text);
    void advanceProgress(int by = 1);
    void setProgress(int position);
    QString openAfterRunFile;
    // The gas-analyser data of the main window's current acquisition view (null without
    // one), for the corrections of the Analyze mixture step; installed by the main window.
    std::function<const TPendrix*()> pendrixSource;
    // The Extract Data result file of the run: its later batches append to it.
    std::string extractDataFile;

private:
    friend class StepRun;
    void buildPanels();
    void configurePanels();
    void applyStep(const SequenceStep& step, double version);
    void applyDependentStates(const char* method);
    void connectHandlers();
    void chooseDirectoryInto(const char* control);
    void chooseSpectrumFileInto(const char* control);
    void gaussianMethodChanged(bool fromOptions);
    void resampleDefaults();
    void updateBaselineSliders();
    void batchExportStates();
    void setRunning(bool running);
    void focusChanged(QWidget* old, QWidget* now);
    bool runOnce();

    QPointer<TFrameSpectra> runView_;
};

// Texts of the view.
inline constexpr const char* NothingToExecuteText = "Nothing to be executed: no processing sequence defined!";
inline constexpr const char* DataInputMissingText = "Sequence cannot be executed: a \"Data Input\" step is missing!";
inline constexpr const char* NoSpectraLoadedText = "Sequence cannot be executed: no spectra loaded!";
inline constexpr const char* SelectFolderFirstText = "No files to be loaded: Select a folder first!";
inline constexpr const char* AlreadyRunningText = "A processing sequence is running already: stop it first!";
inline constexpr const char* CloseWhileRunningText =
    "A processing sequence is running. Closing is not possible before it has stopped.\nStop the sequence now?";

// The input extensions of folder mode: a file qualifies when its upper-cased extension,
// dot included, occurs in this text.
inline constexpr const char* SequenceInputExtensions =
    " .ASC .QEL .SCN .SPE .SPV .SP .JDX .DX .SPK .ABS .TRM .SSM .IRR .LIB .MSA .ASF .OLS .NIR .SCO .ASD .PRN .FAK "
    ".GGG .CSV .DAT .SPC .TRT .TAT .TTT .TIT .RRUFF .WLS .JWS .PROCSPEC .DSP .WL .SPA .SP2 .ESP .0 .1 .2 .3 .4 .5 "
    ".6 .7 .8 .9 .DPT .WSD .USD .RAS .SD .NGS .SIF .KD .TXT .TQD .MDT .DSW .BSW .ASP .DR1 .DR2 .DR3 .DR4 .DR5 .DR6 "
    ".DR7 .DR8 .DR9 .RAW8 .RWD8 .TRM8 .RFL8 .ABS8 .IRR8 .RAW8X .RWD8X .TRM8X .RFL8X .ABS8X .IRR8X .UDS .WDF .A2R";
bool isSequenceInputFile(std::string_view fileName);

// The qualifying files of a folder (plain files, not hidden), by name without regard to case.
std::vector<std::string> sequenceInputFiles(const std::string& folder);

// Moves the Data Input steps to the front and the Data Output steps to the end, as the run
// orders them; returns the order of the old positions.
std::vector<int> orderedStepPositions(const std::vector<std::string>& captions);

// The time stamp that starts every protocol line: the locale's short date and long time.
std::string protocolTimeStamp();

} // namespace ardeno
