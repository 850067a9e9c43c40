#pragma once
// The undo container of a spectra view: named snapshots (deep copies of the view's spectra
// and display axes) taken before each operation, undo back through them and redo forward
// again up to the state that was current when undo was first used. Holds at most
// options().UndoSteps snapshots and drops the oldest.
//
// No widgets here: the view passes its own spectra and axes in, and shows the hints of its
// undo and redo buttons from the container's UndoHint/RedoHint (hintsChanged tells it when
// they change).

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

namespace undotext {
inline constexpr std::string_view NoUndoStep = "no current UnDo step";
inline constexpr std::string_view NoRedoStep = "no current ReDo step";
// The hints of the undo and redo commands, which a view's buttons show until a step is taken.
inline constexpr std::string_view UndoCommandHint = "reverse the last processing step(s)";
inline constexpr std::string_view RedoCommandHint = "un-reverse the last processing step(s)";
} // namespace undotext

// "Undo \"name\" " and "Redo \"name\" " (the hints of the buttons), or the "no current"
// texts for an empty name.
std::string undoHintText(std::string_view stepName);
std::string redoHintText(std::string_view stepName);

// One snapshot: the state before an operation, named after the operation.
struct TUndoItem {
    std::string name;
    SpekList USpektren; // deep copies, in view order
    Achsdata UAchsen;
};

class TUndoContainer {
public:
    // Pushes a snapshot of spektren and achsen under itemname (nothing when options().UseUndo
    // is off): drops the redo branch above the stack position and, beyond UndoSteps, the
    // oldest snapshot. The snapshot is complete before the stack changes; the snapshots it
    // displaces lend it their records, so when the copy fails they are gone (the others stay)
    // and the error is passed on.
    void AddUndoItem(const SpekList& spektren, const Achsdata& achsen, const std::string& itemname);

    // Moves steps back (1: undo) or forward (-1: redo) and restores the state there:
    // spektren's records are replaced by copies of the snapshot's and achsen by its axes.
    // The copies are made before anything is replaced. Returns false, changing nothing, when
    // there is no state to restore (below the oldest snapshot, above the current state, or
    // a current state never saved).
    bool RetrieveUndoItem(int steps, SpekList& spektren, Achsdata& achsen);

    // Saves the view's present state as the current state when the stack position is at
    // the top (the undo command calls it before the first undo).
    void UpdateCurrentState(const SpekList& spektren, const Achsdata& achsen);

    int Steps() const noexcept { return static_cast<int>(ItemList.size()); }
    int StackPosition() const noexcept { return FStackposition; }
    const std::string& LastUndoStepName() const noexcept { return FLastUndoStepName; }
    const std::string& LastRedoStepName() const noexcept { return FLastRedoStepName; }
    const std::vector<TUndoItem>& Items() const noexcept { return ItemList; }

    // Whether the undo and redo commands may run: their hint is not the "no current" text
    // and there are snapshots.
    bool CanUndo() const { return UndoHint != undotext::NoUndoStep && !ItemList.empty(); }
    bool CanRedo() const { return RedoHint != undotext::NoRedoStep && !ItemList.empty(); }

    // The hints of the view's undo and redo buttons.
    std::string UndoHint{undotext::NoUndoStep};
    std::string RedoHint{undotext::NoRedoStep};
    // Called after the hints changed.
    std::function<void(const std::string& undoHint, const std::string& redoHint)> hintsChanged;

private:
    void setHints(std::string undoHint, std::string redoHint);

    std::optional<TUndoItem> FCurrentState; // saved before the first undo from the top
    std::vector<TUndoItem> ItemList; // oldest first; item k is the state before operation k
    int FStackposition = 0;
    std::string FLastUndoStepName;
    std::string FLastRedoStepName;
};

} // namespace ardeno
