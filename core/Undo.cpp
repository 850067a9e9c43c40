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
    TUndoItem item{itemname, CopySpekList(spektren, true), achsen};

    // The redo branch goes.
    const int count = static_cast<int>(ItemList.size());
    if (FStackposition < count - 1)
        ItemList.erase(ItemList.begin() + (FStackposition + 1), ItemList.end());
    ItemList.push_back(std::move(item));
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
