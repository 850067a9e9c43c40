#include "core/Options.h"
#include "core/Undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ardeno;

namespace {

// A view as the undo and redo commands see it: its spectra and axes.
struct View {
    SpekList spektren;
    Achsdata achsen;

    // The state as one text per spectrum: legend and values.
    std::vector<std::string> state() const
    {
        std::vector<std::string> out;
        for (const SpekPtr& s : spektren) {
            std::string t = s->Text1.str();
            for (double v : s->OrdinatenWerte)
                t += " " + std::to_string(static_cast<int>(v));
            out.push_back(t);
        }
        return out;
    }

    void add(const std::string& legend, double value)
    {
        SpekPtr s = NewSpek();
        s->Text1 = legend;
        s->OrdinatenWerte = {value, value + 1};
        s->AnzahlWerte = 2;
        spektren.push_back(std::move(s));
    }
};

// The commands' order: the current state is saved before the first undo.
bool undo(TUndoContainer& c, View& v)
{
    if (!c.CanUndo())
        return false;
    c.UpdateCurrentState(v.spektren, v.achsen);
    return c.RetrieveUndoItem(1, v.spektren, v.achsen);
}

bool redo(TUndoContainer& c, View& v)
{
    return c.CanRedo() && c.RetrieveUndoItem(-1, v.spektren, v.achsen);
}

struct OptionsGuard {
    ProgramOptions saved = options();
    ~OptionsGuard() { options() = saved; }
};

TEST(UndoContainer, UndoesAndRedoesTwoOperations)
{
    OptionsGuard guard;
    TUndoContainer c;
    std::vector<std::pair<std::string, std::string>> hints;
    c.hintsChanged = [&](const std::string& u, const std::string& r) { hints.emplace_back(u, r); };
    View v;
    v.add("s", 1);
    const auto initial = v.state();

    c.AddUndoItem(v.spektren, v.achsen, "A");
    v.add("t", 5);
    v.achsen.XTyp = 2;
    const auto afterA = v.state();
    c.AddUndoItem(v.spektren, v.achsen, "B");
    v.spektren[0]->OrdinatenWerte[0] = 99; // the snapshot is a deep copy
    v.achsen.MinX = 123;
    const auto afterB = v.state();
    EXPECT_EQ(c.UndoHint, "Undo \"B\" ");
    EXPECT_EQ(c.RedoHint, "no current ReDo step");
    EXPECT_EQ(hints.size(), 2u);
    EXPECT_EQ(c.Steps(), 2);
    EXPECT_EQ(c.StackPosition(), 1);

    ASSERT_TRUE(undo(c, v));
    EXPECT_EQ(v.state(), afterA);
    EXPECT_EQ(v.achsen.XTyp, 2);
    EXPECT_EQ(v.achsen.MinX, 0);
    EXPECT_EQ(c.UndoHint, "Undo \"A\" ");
    EXPECT_EQ(c.RedoHint, "Redo \"B\" ");
    EXPECT_EQ(c.LastUndoStepName(), "A");
    EXPECT_EQ(c.LastRedoStepName(), "B");

    ASSERT_TRUE(redo(c, v));
    EXPECT_EQ(v.state(), afterB); // from the saved current state
    EXPECT_EQ(v.achsen.MinX, 123);
    EXPECT_EQ(c.UndoHint, "Undo \"B\" ");
    EXPECT_EQ(c.RedoHint, "no current ReDo step");
    EXPECT_FALSE(redo(c, v));

    ASSERT_TRUE(undo(c, v));
    ASSERT_TRUE(undo(c, v));
    EXPECT_EQ(v.state(), initial);
    EXPECT_EQ(c.StackPosition(), -1);
    EXPECT_EQ(c.UndoHint, "no current UnDo step");
    EXPECT_EQ(c.RedoHint, "Redo \"A\" ");
    EXPECT_FALSE(undo(c, v));

    // A new operation drops the redo branch.
    c.AddUndoItem(v.spektren, v.achsen, "C");
    EXPECT_EQ(c.Steps(), 1);
    EXPECT_EQ(c.RedoHint, "no current ReDo step");
    EXPECT_EQ(c.Items()[0].name, "C");
    EXPECT_FALSE(redo(c, v));
}

TEST(UndoContainer, KeepsAtMostUndoStepsSnapshots)
{
    OptionsGuard guard;
    options().UndoSteps = 10;
    TUndoContainer c;
    View v;
    for (int k = 1; k <= 11; ++k) {
        v.add("s" + std::to_string(k), k);
        c.AddUndoItem(v.spektren, v.achsen, "op" + std::to_string(k));
    }
    EXPECT_EQ(c.Steps(), 10);
    EXPECT_EQ(c.Items().front().name, "op2");
    EXPECT_EQ(c.UndoHint, "Undo \"op11\" ");
    // Ten undos reach the oldest kept snapshot; the eleventh finds nothing.
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE(undo(c, v)) << k;
    EXPECT_EQ(v.spektren.size(), 2u);
    EXPECT_FALSE(undo(c, v));
}

TEST(UndoContainer, DoesNothingWhenUndoIsOff)
{
    OptionsGuard guard;
    options().UseUndo = false;
    TUndoContainer c;
    int calls = 0;
    c.hintsChanged = [&](const std::string&, const std::string&) { ++calls; };
    View v;
    v.add("s", 1);
    c.AddUndoItem(v.spektren, v.achsen, "A");
    EXPECT_EQ(c.Steps(), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(c.UndoHint, "no current UnDo step");
    EXPECT_FALSE(undo(c, v));
}

TEST(UndoContainer, RestoresAnEmptySnapshotAsAnEmptyView)
{
    OptionsGuard guard;
    TUndoContainer c;
    View v;
    c.AddUndoItem(v.spektren, v.achsen, "open file");
    v.add("loaded", 3);
    ASSERT_TRUE(undo(c, v));
    EXPECT_TRUE(v.spektren.empty());
    ASSERT_TRUE(redo(c, v));
    EXPECT_EQ(v.state(), std::vector<std::string>{"loaded 3 4"});
}

TEST(UndoContainer, StepsWithoutAStateToRestoreChangeNothing)
{
    OptionsGuard guard;
    TUndoContainer c;
    View v;
    v.add("kept", 7);
    v.achsen.MaxY = 5;
    const auto before = v.state();
    // Nothing pushed yet.
    EXPECT_FALSE(c.RetrieveUndoItem(1, v.spektren, v.achsen));
    EXPECT_FALSE(c.RetrieveUndoItem(-1, v.spektren, v.achsen));

    c.AddUndoItem(v.spektren, v.achsen, "A");
    // Redo above the top, and a redo to a current state never saved.
    EXPECT_FALSE(c.RetrieveUndoItem(-1, v.spektren, v.achsen));
    ASSERT_TRUE(c.RetrieveUndoItem(1, v.spektren, v.achsen)); // undo without saving the state
    EXPECT_FALSE(c.RetrieveUndoItem(-1, v.spektren, v.achsen));
    // Below the bottom: the view keeps its spectra and the position stays.
    const int position = c.StackPosition();
    EXPECT_FALSE(c.RetrieveUndoItem(1, v.spektren, v.achsen));
    EXPECT_FALSE(c.RetrieveUndoItem(5, v.spektren, v.achsen));
    EXPECT_EQ(c.StackPosition(), position);
    EXPECT_EQ(v.state(), before);
    EXPECT_EQ(v.achsen.MaxY, 5);
}

TEST(UndoHintTexts, NameTheStepOrSayThereIsNone)
{
    EXPECT_EQ(undoHintText("smooth"), "Undo \"smooth\" ");
    EXPECT_EQ(redoHintText("smooth"), "Redo \"smooth\" ");
    EXPECT_EQ(undoHintText(""), "no current UnDo step");
    EXPECT_EQ(redoHintText(""), "no current ReDo step");
}

} // namespace
