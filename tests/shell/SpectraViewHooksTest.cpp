/*
 * Drives a spectra view through the two hook tables that the shell uses, one for reading its state
 * and one for acting on it. The tables take the view as a widget pointer, so
 * installSpectraViewHooks has to fill them before the first call.
 */
#include "shell/Commands.h"
#include "shell/RibbonStates.h"
#include "shell/ViewFrames.h"

#include "core/Undo.h"
#include "view/SpectraFrame.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace ardeno;

TEST(SpectraViewHooks, TheRibbonReadsAndTheCommandsActOnARealSpectraView)
{
    installSpectraViewHooks();
    TFrameSpectra view;
    view.InitialConfigure();
    view.Spektren.push_back(test::record(xunit::Wavenumber, yunit::Absorbance, 4000, -2, {1, 2, 3, 4, 5}));
    view.Spektren.back()->Liniendicke = 3;
    view.ChartAddSpectrum(view.Spektren.back().get(), false);
    view.Achsen.XTyp = 2;
    view.Frame_SpekNummer = 0;

    SpectraViewState s;
    ASSERT_TRUE(spectraViewStateHooks().read(&view, s));
    EXPECT_EQ(s.spectraCount, 1);
    EXPECT_EQ(s.XTyp, 2);
    EXPECT_EQ(s.selectedLineWidth, 3);
    EXPECT_EQ(spectraViewStateHooks().legendTexts(&view), std::vector<QString>{"sample"});
    QWidget other;
    // Reading reports failure for a widget that is no spectra view, so callers have to check the
    // result before they use the state.
    EXPECT_FALSE(spectraViewStateHooks().read(&other, s));

    SpectraViewCommandHooks& c = spectraViewCommandHooks();
    EXPECT_EQ(c.seriesCount(&view), 1);
    c.addUndoItem(&view, "smoothing");
    // Adding an undo item has to leave the view with a container, so the pointer is checked before
    // use.
    ASSERT_NE(view.UndoContainer, nullptr);
    EXPECT_TRUE(view.UndoContainer->CanUndo());
    c.clearMouseDone(&view);
    EXPECT_FALSE(c.mouseDone(&view));
}
