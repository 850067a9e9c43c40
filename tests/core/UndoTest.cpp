#include "core/Options.h"
#include "core/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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

// Every field of a record a snapshot keeps, values written bit for bit.
std::vector<std::string> exactState(const SpekList& list)
{
    const auto bits = [](const std::vector<double>& values) {
        std::string t = "[";
        for (double v : values) {
            char b[40];
            std::snprintf(b, sizeof b, " %a", v);
            t += b;
        }
        return t + "]";
    };
    std::vector<std::string> out;
    for (const SpekPtr& s : list)
        out.push_back(s->Text1.str() + "|" + s->Text2.str() + "|" + std::to_string(s->AnzahlWerte) + "|" +
                      std::to_string(s->StartX) + "|" + std::to_string(s->xachse) + "|" + bits(s->OrdinatenWerte) +
                      bits(s->PixelWerte) + bits(s->WlWerte));
    return out;
}

// A full stack copies a new snapshot into the records of the one it drops, and a new step
// after undo into those of the redo branch: records of other lengths, with or without the
// grid lists, yet each snapshot restores its state exactly.
TEST(UndoContainer, SnapshotsInRecordsOfDroppedOnesRestoreExactly)
{
    OptionsGuard guard;
    options().UndoSteps = 2;
    struct Shape {
        int spectra, points;
        bool grids;
    };
    const std::vector<Shape> shapes = {{3, 5, true}, {1, 40, false}, {4, 2, true}, {0, 0, false},
                                       {2, 3, false}, {5, 1, true}, {2, 60, true}};
    const auto make = [](const Shape& shape, int seed) {
        SpekList list;
        for (int k = 0; k < shape.spectra; ++k) {
            SpekPtr s = NewSpek();
            s->Text1 = "s" + std::to_string(seed) + "." + std::to_string(k);
            s->Text2 = seed % 2 ? "odd" : "";
            s->StartX = 100 + seed;
            s->xachse = 1 + (seed + k) % 3;
            for (int i = 0; i < shape.points; ++i)
                s->OrdinatenWerte.push_back(std::sin(seed + 0.1 * i + k) * 1e-3 + (i == 1 ? -0.0 : 0.0));
            if (shape.grids) {
                s->PixelWerte.assign(s->OrdinatenWerte.size(), seed + k);
                s->WlWerte.assign(s->OrdinatenWerte.size(), 0.5 * k - seed);
            }
            s->AnzahlWerte = shape.points;
            list.push_back(std::move(s));
        }
        return list;
    };
    TUndoContainer c;
    View v;
    std::vector<std::vector<std::string>> states;
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        v.spektren = make(shapes[k], static_cast<int>(k));
        states.push_back(exactState(v.spektren));
        c.AddUndoItem(v.spektren, v.achsen, "op" + std::to_string(k));
        v.spektren = make({1, 7, true}, 99); // the operation
    }
    ASSERT_EQ(c.Steps(), 2);
    ASSERT_TRUE(undo(c, v));
    EXPECT_EQ(exactState(v.spektren), states[shapes.size() - 1]);
    ASSERT_TRUE(undo(c, v));
    EXPECT_EQ(exactState(v.spektren), states[shapes.size() - 2]);
    EXPECT_FALSE(undo(c, v));

    // A new step from here takes the records of the redo branch and of the saved current state.
    ASSERT_TRUE(redo(c, v));
    v.spektren = make({6, 9, false}, 50);
    const auto branch = exactState(v.spektren);
    c.AddUndoItem(v.spektren, v.achsen, "branch");
    EXPECT_EQ(c.Items().back().name, "branch");
    EXPECT_FALSE(c.CanRedo());
    v.spektren.clear();
    ASSERT_TRUE(undo(c, v));
    EXPECT_EQ(exactState(v.spektren), branch);
    ASSERT_TRUE(undo(c, v));
    EXPECT_EQ(exactState(v.spektren), states[shapes.size() - 2]);
}

TEST(UndoHintTexts, NameTheStepOrSayThereIsNone)
{
    EXPECT_EQ(undoHintText("smooth"), "Undo \"smooth\" ");
    EXPECT_EQ(redoHintText("smooth"), "Redo \"smooth\" ");
    EXPECT_EQ(undoHintText(""), "no current UnDo step");
    EXPECT_EQ(redoHintText(""), "no current ReDo step");
}

} // namespace
