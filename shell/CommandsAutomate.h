#pragma once
// The Automate tab's commands and the one-click sequence: what the main window needs of them
// besides their registration.

#include "shell/RibbonStates.h"

#include <QStringList>

#include <vector>

namespace ardeno {

class TFrameAutomation;
class TMainWin;

// Binds an automation view's toolbar to the Add, Remove, Up and Down commands.
void bindAutomationToolbar(TFrameAutomation& frame);

// The derived states of the Automate commands: Live Processing checked as the current
// automation view has it; while that view runs, only Stop, Live Processing and Show Protocol
// act.
std::vector<ItemState> automationItemStates(const TMainWin& win);

// The hidden automation view of the one-click sequence, or null (editions without it).
TFrameAutomation* hiddenAutomationFrame(const TMainWin& win);

// Load Sequence into the current automation view (created when there is none); Save Sequence
// of the current one. The file dialogs start in the sequence folder.
void ActionAutomate_LoadSqExecute(TMainWin& win);
void ActionAutomate_SaveSqExecute(TMainWin& win);
// The one-click sequence on the current spectra view, undone in one step.
void ActionSequenceOneClickExecute(TMainWin& win);

inline constexpr const char* NothingToSaveText = "Nothing to save: no processing steps defined!";
inline constexpr const char* SwitchToAutomationText = "Sequence cannot be executed: switch to Automation View first!";
inline constexpr const char* OneClickUndoName = "one-click processing sequence";

} // namespace ardeno
