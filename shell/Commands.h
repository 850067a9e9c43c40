#pragma once
// The command catalogue: every user command of the program is one QAction of
// TActionDataModule1, keyed by a stable string id ("ActionUndoStep"). Ribbon pages, menus,
// the quick-access toolbar and the keyboard reach commands only through these ids.
//
// The full list of ids (with category and default key) lives in commandCatalogue(). A
// command is offered - gets a QAction, a key and a ribbon button - only once the code
// that carries out its work exists; each ribbon page registers its commands in one file
// (CommandsPlot.cpp ...). What a command needs to run is declared as data (its guard);
// a refused guard does nothing and says nothing.

#include "core/Prompts.h"
#include "platform/SaveFileName.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QWidget;

namespace ardeno {

class TFrameEEM;
class TFrameSpectra;
class TMainWin;

namespace platform::chart {
class Chart;
}

// One line of the catalogue, in catalogue order.
struct CatalogueLine {
    const char* id;
    const char* category;
    const char* shortcut; // portable key text ("Ctrl+Shift+V"), empty for none
};
const std::vector<CatalogueLine>& commandCatalogue();
// The catalogue line of an id, null when there is none.
const CatalogueLine* catalogueLine(const QString& id);
// The id that receives a key: the first command in catalogue order that carries it,
// whether offered or not (a key given twice goes to the earlier command). Empty if none.
QString shortcutOwner(const QString& key);

// What a command needs of the current view before it runs.
enum class Guard {
    S,    // a spectra view (own or embedded) is current, with at least minSeries series
    P,    // the current page is a spectra, automation or acquisition page (its view with at
          // least minSeries series)
    A,    // an automation view is current
    Q,    // an acquisition view is current
    N,    // no view kind test: a current spectra view with at least minSeries series
    Free, // no test at all (new pages, close view)
    SE,   // a spectra view or an EEM view is current (zoom and legend commands)
};

// A command as its page's registration file declares it.
struct CommandDef {
    const char* id = nullptr;
    QString caption;
    QString hint; // tool tip; empty: the caption
    int image = -1;
    Guard guard = Guard::N;
    int minSeries = 0;
    bool checkable = false;
    bool enabled = true;
    bool visible = true;
    // The handler; runs only when the guard passes.
    std::function<void(TMainWin&)> run;
    // Where the ribbon shows it (page and group object names); no button when empty. The
    // button is named buttonName, or "btn" + id.
    QString ribbonPage, ribbonGroup;
    bool large = false;
    QString buttonName;
    // Shown as an item of the group's menu button of this name (created with menuCaption by
    // its first item) instead of a button of its own.
    QString ribbonMenu, menuCaption;
    // A way in that is not a control: the mouse gesture that runs the command.
    QString mouseWay;
    // Also a button of the quick-access toolbar.
    bool quickAccess = false;
};

// A command on a ribbon page's group (no ribbon item without a page), with its own button
// name when given.
CommandDef ribbonCommand(const char* id, const char* caption, Guard guard, int minSeries,
                         std::function<void(TMainWin&)> run, const char* page, const char* group,
                         bool checkable = false, const char* button = nullptr, bool large = false);
// The command as an item of the group's menu button `menu` (created with `caption`).
CommandDef asMenuItem(CommandDef d, const char* menu, const char* caption);

// A registration file's entry point: appends the commands of one ribbon page.
using CommandRegistrar = void (*)(std::vector<CommandDef>&);
void registerPlotCommands(std::vector<CommandDef>& commands);
// The undo, axis-unit and plot appearance commands of the Plot/Views page.
void registerAppearanceCommands(std::vector<CommandDef>& commands);
void registerFileCommands(std::vector<CommandDef>& commands);
void registerAutomateCommands(std::vector<CommandDef>& commands);
// Stacking, scale and shift and the peak-label tools (part of the Plot/Views page).
void registerDisplayModeCommands(std::vector<CommandDef>& commands);
// The label-mode buttons of the main window's peak-label bar run their commands.
void wireLabelModeButtons(TMainWin& win);
// Ends whichever peak-label mouse mode is on, with its tidying up.
void switchOffLabelModes(TMainWin& win);
// The spectrum-properties and colour-palette commands.
void registerPropertyDialogCommands(std::vector<CommandDef>& commands);
// "Properties..." (modal), "Show spectra properties" (the one tool window that follows
// clicks on curves and legend entries) and "Color Palette".
void ActionSpectraPropertiesExecute(TMainWin& win);
void ActionShowSpectraPropertiesExecute(TMainWin& win);
void ActionColorPaletteExecute(TMainWin& win);
// Removing, reversing and sorting spectra, the legend editor and colouring by property.
void registerSpectraListCommands(std::vector<CommandDef>& commands);
void registerFluorescenceCommands(std::vector<CommandDef>& commands);
void registerIdentifyCommands(std::vector<CommandDef>& commands);
// The Identify page's buttons that open the database options on one of its pages.
void buildIdentifyOptionButtons(TMainWin& win);
void registerAcquireCommands(std::vector<CommandDef>& commands);
// The acquisition settings dialog and the calibration of live spectra.
void registerAcqSettingsCommands(std::vector<CommandDef>& commands);
void registerProcessCommands(std::vector<CommandDef>& commands);
// The Analyze page, and the live mixture-analysis settings of the Acquire page.
void registerAnalyzeCommands(std::vector<CommandDef>& commands);
// "Create Output Value": switches the output value; without an output device it says so
// and stays on.
void ActionOutputValueExecute(TMainWin& win);
// The output value dialog on the current spectra view (the embedded one on an acquisition page).
void ActionOutputValueOptionsExecute(TMainWin& win);
inline constexpr const char* NoOutputDeviceText = "No output device connected. Please set options first!";
// Extract Data, Center of Gravity and the two integrations (Analyze page).
void registerRangeToolCommands(std::vector<CommandDef>& commands);
inline constexpr const char* GravityFlippingText = "Center of gravity is not avaiable in \"Flipping through\" mode!";
inline constexpr const char* IntegrationFlippingText = "Integration is not avaiable in \"Flipping through\" mode!";

// Whether a guard passes for the main window's current view.
bool guardPasses(const TMainWin& win, Guard guard, int minSeries = 0);
// Series in a spectra view's chart (while flipping: the flip window); 0 without a view.
int seriesCount(const TFrameSpectra* view);

class TActionDataModule1 : public QObject {
    Q_OBJECT
public:
    // Creates the actions of every registered command and adds them to the window (so
    // their keys work there). Registering an id that is not in the catalogue, or twice,
    // is a programming error and throws std::logic_error.
    explicit TActionDataModule1(TMainWin& win, const std::vector<CommandRegistrar>& registrars = defaultRegistrars());

    ~TActionDataModule1() override;
    static std::vector<CommandRegistrar> defaultRegistrars();

    // The action of an offered command, null when the command is not offered.
    QAction* action(const QString& id) const;
    QList<QAction*> actions() const;
    // Catalogue keys act only while coreSettings().ShortcutsEnabled is set: the spectra
    // chart sets it when the mouse enters or it gets the focus and clears it when the mouse
    // leaves; a field that takes typed input clears it while it has the focus and sets it
    // again when it loses it. A closed gate hands the key to the focused widget instead.

    // Runs a command as its action would: guard, then handler. False when not offered or
    // refused by the guard.
    bool execute(const QString& id);
    // How many commands have been chosen so far (guard passed or not): a command that waits
    // for the user ends its wait when another one is chosen meanwhile.
    unsigned commandsChosen() const { return chosen_; }

    // Shared toggle step: mirrors a state into the action's Checked and the ribbon
    // button's down state.
    void mirrorToggle(const QString& id, const QString& buttonName, bool state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        CommandDef def;
        QAction* action = nullptr;
    };
    TMainWin& win_;
    std::map<QString, Entry> entries_;
    QList<QAction*> order_;
    std::vector<int> keys_; // the catalogue keys in force, as key combinations
    unsigned chosen_ = 0;
};

// The catalogue of the program's main window, null before it exists.
TActionDataModule1* ActionDataModule1();
void setActionDataModule1(TActionDataModule1* module);
// The action of an offered command of the catalogue, null when the command is not offered
// or the catalogue does not exist yet.
QAction* commandAction(const char* id);

// ---- the shared handler patterns -------------------------------------------------------

// The Flip through command on a view: turns flipping on (or off); refused with its message
// when the view holds no more spectra than the flip interval.
void ActionFlipThroughSpectraExecute(TMainWin& win);
// The Peak Labels command: shows or hides the current view's peak labels and their bar.
void ActionPeakLabelsExecute(TMainWin& win);
// Duplicate Tab: a new spectra page with a copy of the current view's spectra and layout.
void ActionDuplicateTabExecute(TMainWin& win);
// Exit: closes the main window as its close box does (refused while an acquisition that
// must not be interrupted runs); the recent files and palettes are stored on the way.
void ActionApplicationTerminateExecute(TMainWin& win);

// The frame of a new EEM page, wired to the main window's commands and status bar.
QWidget* createEEMFrame(QWidget& page, const QString& name);
// The chart of the current EEM view when an EEM page is current, else null.
platform::chart::Chart* currentEEMChart(const TMainWin& win);
// The EEM view the commands address when the current frame is one, else null.
TFrameEEM* currentEEMView(const TMainWin& win);
// The spectra of view as an EEM in a new EEM view page with the plot type (2 contour, 1
// landscape), when the current page is a spectra, automation or acquisition view; one
// spectrum is refused with a message.
void showEEMOf(TMainWin& win, TFrameSpectra* view, int plotType);
inline constexpr const char* NoEEMForSingleSpectrumText = "No 2D plot for a single spectrum. Action terminated.";

inline constexpr const char* FlippingNotPossibleText = "Flipping not possible: less spectra than flipping interval size!";
inline constexpr const char* NothingToDuplicateText = "Nothing to duplicate: no spectra present!";

// Modal dialog launcher: sizes the dialog, shows it modally, frees it, derives the ribbon
// states and writes " <n> Spectra" into status panel 0 - also when the dialog
// raises an error, which then reaches the caller (without spectraCountText no status text).
// Takes ownership of the dialog. Returns the dialog's result (QDialog::Accepted for OK).
int runModalDialog(TMainWin& win, QDialog* dialog, int width, int height, bool spectraCountText = true);

// A window that works beside the main window: a new one per call, freed when closed; sized,
// shown without waiting, then the ribbon states and status panel 0 as for a modal dialog.
void showModelessDialog(TMainWin& win, QDialog* dialog, int width, int height);

// Non-modal tool window of which at most one is open: created through make unless the
// one in slot is still open, sized and shown without waiting.
QWidget* showToolWindow(QPointer<QWidget>& slot, const std::function<QWidget*()>& make, int width, int height);

// askSaveFileName (platform/SaveFileName.h) for a dialog of one file type (extension
// without the dot).
QString askSaveFileName(const char* objectName, const char* caption, const std::string& folder, const char* filter,
                        const char* extension);

// In-place processing on a spectra view: undo snapshot named by the command, compute,
// redraw, status text and ribbon states. Long work shows the busy cursor and brackets the
// work with begin/end update; cursor and update state come back on every path.
void runInPlace(TMainWin& win, TFrameSpectra* view, const std::string& undoName, const std::function<void()>& compute,
                bool longWork = false);

// Waiting for a mouse-dragged range on a spectra view. The view is held by a guarded
// pointer: when it is closed during the wait, or no longer holds minSeries series (its
// spectra were removed), the wait ends with ViewGone and the caller must not touch it.
// Escape, another command chosen or another view made current call the wait off
// (Cancelled): the drag that follows is an ordinary zoom again.
enum class RangeWait { Done, Cancelled, ViewGone };
// While waiting, status panel 1 shows `prompt` (what to drag), the chart shows the range
// cursor and zooms horizontally only; panel, cursor and zoom direction come back afterwards.
RangeWait waitForMouseRange(TMainWin& win, TFrameSpectra* view, int minSeries, const std::string& prompt,
                            int pollMs = 200);
// The prompt of a range command: "<caption>: drag the x range on the chart (Esc cancels)".
std::string rangePrompt(const char* caption);

} // namespace ardeno
