#include "core/Undo.h"

#include "core/Options.h"

namespace ardeno {

std::string undoHintText(std::string_view stepName)
{
    return stepName.empty() ? std::string(undotext::NoUndoStep) : "Undo \"" + std::string(stepName) + "\" ";
}

std::string redoHintText(std::string_view stepName)
{
    return stepName.empty() ? std::string(undotext::NoRedoStep) : "Redo \"" + std::string(stepName) + "\" ";
}

void TUndoContainer::setHints(std::string undoHint, std::string redoHint)
{
    UndoHint = std::move(undoHint);
    RedoHint = std::move(redoHint);
    if (hintsChanged)
        hintsChanged(UndoHint, RedoHint);
}

void TUndoContainer::AddUndoItem(const SpekList& spektren, const Achsdata& achsen, const std::string& itemname)
{
    if (!options().UseUndo)
        return;
    // The snapshots this one displaces (the redo branch above the stack position, the saved
    // current state and, with the stack then over its size, the oldest) give their records to
    // the copies: a full stack reuses its oldest snapshot's memory instead of trading it for
    // fresh memory on every step.
    const int count = static_cast<int>(ItemList.size());
    const int kept = FStackposition < count - 1 ? FStackposition + 1 : count;
    const bool dropsOldest = kept > 0 && kept + 1 > options().UndoSteps;
    SpekList spare;
    const auto give = [&spare](SpekList& records) {
        for (SpekPtr& r : records)
            spare.push_back(std::move(r));
        records.clear();
    };
    for (int k = kept; k < count; ++k)
        give(ItemList[static_cast<std::size_t>(k)].USpektren);
    if (FCurrentState)
        give(FCurrentState->USpektren);
    if (dropsOldest)
        give(ItemList.front().USpektren);
    std::optional<TUndoItem> item;
    try {
        item = TUndoItem{itemname, CopySpekList(spektren, true, std::move(spare)), achsen};
    } catch (...) {
        // The displaced snapshots gave their records away: they go, and no new one comes.
        ItemList.erase(ItemList.begin() + kept, ItemList.end());
        FCurrentState.reset();
        if (dropsOldest)
            ItemList.erase(ItemList.begin());
        FStackposition = static_cast<int>(ItemList.size()) - 1;
        FLastUndoStepName = ItemList.empty() ? std::string() : ItemList.back().name;
        FLastRedoStepName.clear();
        setHints(undoHintText(FLastUndoStepName), std::string(undotext::NoRedoStep));
        throw;
    }

    // The redo branch goes.
    if (kept < count)
        ItemList.erase(ItemList.begin() + kept, ItemList.end());
    ItemList.push_back(std::move(*item));
    // The saved current state belonged to the branch just left.
    FCurrentState.reset();
    FLastUndoStepName = itemname;
    FLastRedoStepName.clear();
    if (static_cast<int>(ItemList.size()) > options().UndoSteps)
        ItemList.erase(ItemList.begin());
    FStackposition = static_cast<int>(ItemList.size()) - 1;
    setHints(undoHintText(itemname), std::string(undotext::NoRedoStep));
}

bool TUndoContainer::RetrieveUndoItem(int steps, SpekList& spektren, Achsdata& achsen)
{
    const int n = static_cast<int>(ItemList.size());
    if (n == 0)
        return false;
    const int p = FStackposition - steps;
    // The state restored is item p + 1, or the current state above the newest snapshot.
    if (p > n - 1 || p + 1 < 0)
        return false;
    const bool fromCurrent = p + 1 == n;
    if (fromCurrent && !FCurrentState)
        return false;
    const TUndoItem& source = fromCurrent ? *FCurrentState : ItemList[static_cast<std::size_t>(p + 1)];
    SpekList restored = CopySpekList(source.USpektren, true);

    spektren = std::move(restored);
    achsen = source.UAchsen;
    FStackposition = p;
    FLastUndoStepName = p >= 0 ? ItemList[static_cast<std::size_t>(p)].name : "";
    FLastRedoStepName = p < n - 1 ? ItemList[static_cast<std::size_t>(p + 1)].name : "";
    setHints(undoHintText(FLastUndoStepName), redoHintText(FLastRedoStepName));
    return true;
}

void TUndoContainer::UpdateCurrentState(const SpekList& spektren, const Achsdata& achsen)
{
    const int count = static_cast<int>(ItemList.size());
    if (count == 0 || count != FStackposition + 1)
        return;
    FCurrentState = TUndoItem{ItemList.back().name, CopySpekList(spektren, true), achsen};
}

} // namespace ardeno
