/*
 * Drives the frame that shows a series of emission spectra as one surface over excitation and
 * emission wavelength. Spectra go in through ChartAddEEMSet, which fills a matrix and a grid
 * series; plot type, log scale and layout then change how that series is drawn, and the cursor
 * picks the cross sections shown in two further charts. A field such as EEMLayout or Grid_Lines is
 * set first and then applied by its own call, so the tests make both steps.
 */
#include "processing/FrameEEM.h"

#include "core/Options.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"
#include "platform/chart/GridSeries.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace ardeno;
using namespace ardeno::test;

namespace {

// An emission spectrum excited at ex (-1: none), on 400..400 + (n - 1) nm.
SpekPtr emission(double ex, std::vector<double> y, int yachse = yunit::Intensity)
{
    SpekPtr s = record(xunit::Nanometer, yachse, 400, 1, std::move(y));
    s->Wellenlaenge = ex;
    return s;
}

Achsdata intensityAxes()
{
    Achsdata a;
    a.XTyp = xunit::Nanometer;
    a.YTyp = yunit::Intensity;
    return a;
}

// prompts is declared first and therefore outlives frame. The frame is built before SetUp runs, so
// its set-up is left to InitialConfigure, called once the options are there.
class FrameEEMTest : public ::testing::Test {
protected:
    ScopedPrompts prompts;
    TFrameEEM frame;
    void SetUp() override
    {
        initOptions();
        frame.resize(900, 600);
        frame.InitialConfigure();
    }
    // Ten spectra excited at 250..340 nm, a peak at point 2 of the spectrum excited at 300.
    void fillSeries()
    {
        SpekList list;
        for (int k = 0; k < 10; ++k)
            list.push_back(emission(250 + 10 * k, {1, 2, k == 5 ? 100.0 : 3, 2, 1}));
        frame.ChartAddEEMSet(list, intensityAxes());
    }
};

} // namespace

TEST_F(FrameEEMTest, TheGridHoldsTheSpectraInDisplayUnits)
{
    SpekList list;
    list.push_back(emission(-1, {1, 2, 3}));
    list.push_back(emission(350, {4, 5}));          // shorter: zeros at the end
    list.push_back(emission(-1, {7, 8, 9, 99, 99})); // longer: the extra points are ignored
    frame.ChartAddEEMSet(list, intensityAxes());
    // Row 0 carries the emission wavelengths, column 0 the excitation wavelengths. The first
    // spectrum sets the width of 3 points, to which the others are filled up or cut.
    const std::vector<std::vector<double>> expected = {
        {3, 400, 401, 402},
        {1, 1, 2, 3},   // no excitation wavelength: the list position
        {350, 4, 5, 0},
        {3, 7, 8, 9},
    };
    EXPECT_EQ(frame.SpectralData, expected);
    // The 99s that were cut off do not count towards the maximum.
    EXPECT_DOUBLE_EQ(frame.MaxIntensity, 9);
    ASSERT_NE(frame.gridSeries(), nullptr);
    EXPECT_EQ(frame.gridSeries()->xCount(), 3);
    EXPECT_EQ(frame.gridSeries()->zCount(), 3);
    // Zero-based and without the header row and column: value(1, 1) is SpectralData[2][2].
    EXPECT_DOUBLE_EQ(frame.gridSeries()->value(1, 1), 5);

    // Transmittance shown as a fraction; the emission axis stays in the record's own unit.
    SpekList trans;
    trans.push_back(record(xunit::Wavenumber, yunit::Absorbance, 2000, -10, {0, 1, 2}));
    trans.push_back(record(xunit::Wavenumber, yunit::Absorbance, 2000, -10, {0.5, 1, 1}));
    Achsdata a;
    a.XTyp = xunit::Nanometer;
    a.YTyp = yunit::Transmittance;
    frame.ChartAddEEMSet(trans, a);
    EXPECT_DOUBLE_EQ(frame.SpectralData[0][3], 1980);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(frame.SpectralData[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                        GetYWert(*trans[static_cast<std::size_t>(i - 1)], j - 1, a), 1e-15);
    // Absorbance 1 is a transmittance of 10^-1 = 0.1.
    EXPECT_DOUBLE_EQ(frame.SpectralData[1][2], 0.1);
}

TEST_F(FrameEEMTest, LogScaleFloorsSmallValuesAndIsRefusedWithoutPositiveValues)
{
    SpekList list;
    list.push_back(emission(300, {1000, 0.05, 0, -3}));
    list.push_back(emission(310, {10, 1, 0.1, 100}));
    frame.ChartAddEEMSet(list, intensityAxes());
    frame.ChoosePlotType(2);
    frame.aocbEEMlogScale->click();
    EXPECT_TRUE(frame.LogScale);
    const auto* g = frame.gridSeries();
    // log10(1000) = 3 and log10(100) = 2. Values below 0.1 are raised to it, so 0.05, 0 and -3 are
    // shown as -1, as is 0.1 itself.
    const struct {
        int i, j;
        double shown;
    } cases[] = {{0, 0, 3}, {0, 1, -1}, {0, 2, -1}, {0, 3, -1}, {1, 0, 1}, {1, 2, -1}, {1, 3, 2}};
    for (const auto& c : cases)
        EXPECT_NEAR(g->value(c.i, c.j), c.shown, 1e-12) << c.i << "," << c.j;
    // A contour of logarithms becomes a colour grid, which stays when the scale is off again.
    EXPECT_EQ(frame.Plottype, 3);
    EXPECT_FALSE(frame.chart3D());
    frame.aocbEEMlogScale->click();
    EXPECT_FALSE(frame.LogScale);
    EXPECT_EQ(frame.Plottype, 3);
    // g was fetched before the scale was switched off, so the same series object has to survive
    // the switching; the raw 0.05 is back.
    EXPECT_DOUBLE_EQ(g->value(0, 1), 0.05);

    // After a blank subtraction nothing may be above 0: no logarithm of that.
    SpekList blank;
    // The largest value is 0. The click must undo itself: message shown, box unchecked, values
    // left linear.
    blank.push_back(emission(300, {0, -1, -2}));
    blank.push_back(emission(310, {-4, -1, 0}));
    frame.ChartAddEEMSet(blank, intensityAxes());
    frame.aocbEEMlogScale->click();
    EXPECT_FALSE(frame.LogScale);
    EXPECT_FALSE(frame.aocbEEMlogScale->isChecked());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], TFrameEEM::LogScaleNotPossibleText);
    EXPECT_DOUBLE_EQ(frame.gridSeries()->value(0, 0), 0);
}

TEST_F(FrameEEMTest, CrossSectionsFollowTheCursor)
{
    fillSeries();
    frame.ChoosePlotType(2);
    // Without cross sections the cursor is off and nothing is computed.
    EXPECT_FALSE(frame.CursorTool->active);
    // Set by hand and followed by CursorToolChange, as no mouse event reports the move here.
    frame.CursorTool->x = 300;
    frame.CursorToolChange();
    EXPECT_EQ(frame.EEM_EmChart->seriesCount(), 0);

    frame.EEMLayout = 1;
    frame.SetEEMLayout();
    EXPECT_TRUE(frame.apSpectraPanel->isVisibleTo(&frame));
    EXPECT_TRUE(frame.CursorTool->active);
    frame.CursorTool->x = 296; // the first excitation at or above: 300
    frame.CursorTool->y = 402;
    frame.CursorToolChange();
    EXPECT_EQ(frame.emissionTitle(), "Emission spectrum, excited @ 300 nm");
    EXPECT_EQ(frame.excitationTitle(), "Excitation spectrum, detected @ 402 nm");
    ASSERT_EQ(frame.EEM_EmChart->seriesCount(), 1);
    // The spectrum excited at 300 nm is number 5, counted from 0, with its peak of 100 at point 2,
    // which is 402 nm. Both sections cross there, so 100 turns up in each.
    EXPECT_EQ(frame.EEM_EmChart->series(0)->yValues(), (std::vector<double>{1, 2, 100, 2, 1}));
    ASSERT_EQ(frame.EEM_ExChart->seriesCount(), 1);
    EXPECT_EQ(frame.EEM_ExChart->series(0)->yValues()[5], 100);
    EXPECT_EQ(frame.EEM_ExChart->series(0)->xValues()[9], 340);

    // Beyond the last excitation: the last one.
    frame.CursorTool->x = 1000;
    frame.CursorToolChange();
    EXPECT_EQ(frame.emissionTitle(), "Emission spectrum, excited @ 340 nm");
}

TEST_F(FrameEEMTest, SpectraOfOneExcitationWavelengthGiveCrossSectionsWithoutDividingByZero)
{
    // With equal excitation wavelengths the axis spans 350 - 350 = 0, so a position computed by
    // dividing by that span would be infinite or not a number.
    SpekList list;
    for (int k = 0; k < 3; ++k)
        list.push_back(emission(350, {1, 2, 3}));
    frame.ChartAddEEMSet(list, intensityAxes());
    frame.ChoosePlotType(3);
    frame.EEMLayout = 2;
    frame.SetEEMLayout();
    frame.CursorTool->x = 350;
    frame.CursorToolChange();
    EXPECT_EQ(frame.emissionTitle(), "Emission spectrum, excited @ 350 nm");
    for (double x : frame.EEM_ExChart->series(0)->xValues())
        EXPECT_EQ(x, 350);
}

TEST_F(FrameEEMTest, PlotTypesSetTheChartAndTheGridLines)
{
    fillSeries();
    QAction surface, iso, contour, colourGrid, gridLines;
    for (QAction* a : {&surface, &iso, &contour, &colourGrid, &gridLines})
        a->setCheckable(true);
    EEMCommandActions actions;
    actions.plotType = {&surface, &iso, &contour, &colourGrid};
    actions.gridLines = &gridLines;
    frame.setCommandActions(actions);

    frame.ChoosePlotType(0);
    frame.Grid_Lines = true;
    // Carries the field to the series, the action and the button, which have to agree.
    frame.SetGridVisibility();
    EXPECT_TRUE(frame.gridSeries()->lines);
    EXPECT_TRUE(gridLines.isChecked());
    EXPECT_TRUE(frame.agb_EEMGridLines->isChecked());
    EXPECT_TRUE(frame.chart3D());
    EXPECT_FALSE(frame.EEMChart->bottomAxis().visible);

    // The iso-surface turns the lines off.
    frame.ChoosePlotType(1);
    // No call of SetGridVisibility comes before this: choosing the type has to update the field,
    // the series and the action itself.
    EXPECT_FALSE(frame.Grid_Lines);
    EXPECT_FALSE(frame.gridSeries()->lines);
    EXPECT_FALSE(gridLines.isChecked());
    EXPECT_TRUE(iso.isChecked());
    EXPECT_FALSE(surface.isChecked());

    frame.ChoosePlotType(3);
    EXPECT_FALSE(frame.chart3D());
    EXPECT_TRUE(frame.EEMChart->leftAxis().visible);
    EXPECT_EQ(frame.EEMChart->leftAxis().title, "Emission");
    EXPECT_TRUE(colourGrid.isChecked());
    EXPECT_FALSE(iso.isChecked());

    // Colour schemes: the top level takes the scheme's last colour; others change nothing.
    frame.setColorType(7);
    EXPECT_EQ(frame.gridSeries()->levelColor(frame.ColorSteps - 1), QColor(255, 0, 0));
    frame.setColorType(12);
    EXPECT_EQ(frame.colorType(), 7);

    // The spin box is the input: its change has to reach both the field and the series.
    frame.ase_EEMSteps->setValue(8);
    EXPECT_EQ(frame.ColorSteps, 8);
    EXPECT_EQ(frame.gridSeries()->steps, 8);

    frame.RemoveEEMSeries();
    EXPECT_EQ(frame.gridSeries(), nullptr);
    EXPECT_EQ(frame.EEMChart->tools().size(), 1u); // the cursor stays
}

TEST_F(FrameEEMTest, TheMouseMovesTheCursorAndShowsTheWireFrameWhileTurning)
{
    fillSeries();
    frame.ChoosePlotType(3);
    frame.EEMLayout = 1;
    frame.SetEEMLayout();
    frame.show();
    // Drawing once lays out the axes, so that pixelOf can turn 320 nm and 403 nm into a position.
    frame.EEMChart->toImage(frame.EEMChart->size());
    const QPointF at(frame.EEMChart->bottomAxis().pixelOf(320), frame.EEMChart->leftAxis().pixelOf(403));
    // A double click as the window system delivers it: press, release, double click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // On a release the button is no longer held, as in real events, while it remains the
        // button that caused the event.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, frame.EEMChart->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(frame.EEMChart, &e);
    }
    EXPECT_NEAR(frame.CursorTool->x, 320, 1);
    EXPECT_NEAR(frame.CursorTool->y, 403, 0.1);
    EXPECT_EQ(frame.emissionTitle(), "Emission spectrum, excited @ 320 nm");
    // The flag must be down again after the last release.
    EXPECT_FALSE(frame.DoubleClick);

    frame.ChoosePlotType(0);
    // The plot type has changed, so the chart is drawn again before plotRect is read.
    frame.EEMChart->toImage(frame.EEMChart->size());
    const QPoint centre = frame.EEMChart->plotRect().center().toPoint();
    QTest::mousePress(frame.EEMChart, Qt::LeftButton, Qt::NoModifier, centre);
    // The wire frame lasts as long as the button is down.
    EXPECT_TRUE(frame.gridSeries()->wireFrame);
    QTest::mouseRelease(frame.EEMChart, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_FALSE(frame.gridSeries()->wireFrame);
}
