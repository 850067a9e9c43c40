/*
 * Fills a view by hand and checks the state that the ribbon reads from it. The state is returned
 * by value as a snapshot, so it has to be read again after the view changes.
 */
#include "shell/RibbonStates.h"

#include "view/SpectraFrame.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace ardeno;

TEST(SpectraViewState, TheRibbonReadsARealSpectraView)
{
    TFrameSpectra view;
    view.InitialConfigure();
    view.Spektren.push_back(test::record(xunit::Wavenumber, yunit::Absorbance, 4000, -2, {1, 2, 3, 4, 5}));
    view.Spektren.back()->Liniendicke = 3;
    view.ChartAddSpectrum(view.Spektren.back().get(), false);
    view.Achsen.XTyp = 2;
    view.Frame_SpekNummer = 0;
    view.PeakLabels_an = true;

    const SpectraViewState s = readSpectraViewState(view);
    EXPECT_EQ(s.spectraCount, 1);
    EXPECT_EQ(s.XTyp, 2);
    EXPECT_EQ(s.selectedLineWidth, 3);
    EXPECT_TRUE(s.PeakLabels_an);

    // A selection past the list reads as the default width.
    view.Frame_SpekNummer = 4;
    EXPECT_EQ(readSpectraViewState(view).selectedLineWidth, 1);
}
