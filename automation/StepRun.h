#pragma once
// One step of a sequence run as its block sees it, and the contract every block keeps:
//
//   1. read its parameters from its panel (by control name) and store the option values
//      its operation shares;
//   2. for each spectrum i of the run view, first to last, put the result at position i
//      (replace() frees the old record) and call tick(i);
//   3. finish(text): redraw when Live Processing is on, append the protocol line
//      (time stamp, text, the run's total count, " spectra") and set the progress to the
//      step's end.
//
// A block that cannot work writes its own line (protocol()) and either returns Done (the run
// goes on) or EndRun (the run ends at once). Blocks run on the GUI thread between the run's
// message pumps; nothing is pumped inside a block.

#include "core/Spectrum.h"

#include "automation/StepFields.h"

#include <string>
#include <string_view>

namespace ardeno {

class TFrameAutomation;
class TFrameSpectra;

enum class StepOutcome { Done, EndRun };

class StepRun {
public:
    StepRun(TFrameAutomation& frame, TFrameSpectra& view, int stepIndex, std::string caption, int totalCount);

    TFrameAutomation& frame; // the view whose sequence runs
    TFrameSpectra& view;     // the run view: its Spektren and Achsen are the step's data
    const int stepIndex;     // 0-based position of the step in the step list
    const std::string caption;
    const int totalCount;    // the count the protocol lines report

    // The step's parameters: the values of its panel's controls.
    FieldValue value(std::string_view control) const;
    bool checked(std::string_view control) const;
    int integer(std::string_view control) const;
    double number(std::string_view control) const;
    std::string text(std::string_view control) const;

    // Spectrum i's place takes result; the old record is freed.
    void replace(int i, SpekPtr result);
    // After spectrum i: one progress tick when i is a multiple of ceil(n / 10), n the run
    // view's present count.
    void tick(int i);
    // The end of the step: redraw with Live Processing, the protocol line
    // (stamp + text + total count + " spectra"), progress at the step's end.
    void finish(std::string_view text);
    // A time-stamped protocol line of its own.
    void protocol(std::string_view text);
    // The table file a step asks to open after the batch (Extract Data).
    void openAfterRun(const std::string& fileName);
};

// The block of a method text, or null while the step type has none in this program.
using StepBlock = StepOutcome (*)(StepRun&);
StepBlock stepBlock(std::string_view method);

// The protocol line of a step type without a block.
std::string stepNotAvailableText(std::string_view method);

} // namespace ardeno
