/*
 * Exercises the spectra view through its chart: records go into Spektren, ChartAddSpectrum makes a
 * series, CalcPlotKurve fills it with values converted to the display types in Achsen, and
 * Setachsen derives titles, directions and command states. The main rule under test is that
 * records, series, automatic peak lists and, when stacked, custom axes stay matched through
 * adding, removing and flipping. Record and series indices count from zero, while the flip window
 * FlipStart to FlipEnd counts from one. Tests on the fixture start from default options with a
 * freshly configured view.
 */
#include "view/SpectraFrame.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Options.h"
#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QToolButton>

#include <cmath>

using namespace ardeno;
using platform::chart::Chart;
using platform::chart::ChartAxis;
using platform::chart::LineSeries;

namespace {

// The defaults give 11 points from 400 to 700 with ordinates rising from 0 to 1 in steps of 0.1,
// so an expected value follows directly from its index.
SpekPtr record(int n = 11, int xachse = xunit::Nanometer, int yachse = yunit::Absorbance, double start = 400,
               double step = 30)
{
    SpekPtr s = NewSpek();
    s->xachse = xachse;
    s->yachse = yachse;
    s->StartX = start;
    s->dX = step;
    s->AnzahlWerte = n;
    s->OrdinatenWerte.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s->OrdinatenWerte[static_cast<std::size_t>(i)] = 0.1 * i;
    s->Text1 = "legend";
    return s;
}

struct ViewFixture : ::testing::Test {
    std::unique_ptr<TFrameSpectra> view;
    test::ScopedPrompts prompts;

    void SetUp() override
    {
        // Options are program-wide; resetting them before the view is built keeps settings from an
        // earlier test out of this one.
        options() = ProgramOptions{};
        setStartupOptions(options(), coreSettings());
        makeView();
    }
    // Separate from SetUp because the start palette is taken over while the view is set up, so a
    // test that changes that option has to build a new view.
    void makeView()
    {
        view = std::make_unique<TFrameSpectra>();
        view->resize(640, 480);
        view->InitialConfigure();
    }
    Chart& chart() { return *view->SpectraChart; }
    // Appends a record and draws it, as commands do.
    Spek_Type& add(SpekPtr s, bool own = false)
    {
        // The record enters the list before it is drawn, since CalcPlotKurve finds it by index.
        // The returned reference is to the record, not the list slot, so it stays valid when the
        // list grows.
        view->Spektren.push_back(std::move(s));
        Spek_Type& r = *view->Spektren.back();
        view->ChartAddSpectrum(&r, own);
        view->CalcPlotKurve(static_cast<int>(view->Spektren.size()) - 1);
        return r;
    }
};

} // namespace

TEST_F(ViewFixture, ComponentsCarryTheirNames)
{
    for (const char* name : {"SpectraChart", "ChartListBox1", "AdvToolBar1", "AdvDockPanel1", "agbZoomBoth",
                             "agbZoomHoriz", "agbZoomVert", "agbZoomHistory"})
        EXPECT_NE(view->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(view->findChild<QToolButton*>("agbZoomBoth")->isChecked());
    EXPECT_TRUE(view->ChartListBox1->isHidden());
}

TEST_F(ViewFixture, NewViewIsEmptyAndTakesTheStartPalette)
{
    EXPECT_EQ(chart().seriesCount(), 0);
    EXPECT_EQ(view->Frame_SpekNummer, -1);
    EXPECT_FALSE(view->Stacked);
    struct Case {
        int option, palette;
    };
    // 5 and 15 are accepted as they are; -1 and 16 lie outside the range and fall back to palette
    // 0.
    for (const Case c : {Case{-1, 0}, Case{5, 5}, Case{15, 15}, Case{16, 0}}) {
        options().Plot_Layout_ColorPalette = c.option;
        makeView();
        EXPECT_EQ(view->DefaultPalette, c.palette) << c.option;
    }
}

TEST_F(ViewFixture, PenWidthIsGlobalWidthPlusRecordWidthMinusOne)
{
    struct Case {
        int global, own, width;
    };
    // Global width 2 with record width 3 gives 2 + 3 - 1 = 4; 0 with 0 would give -1 and is held
    // at 0.
    for (const Case c : {Case{1, 1, 1}, Case{0, 1, 0}, Case{2, 3, 4}, Case{0, 0, 0}}) {
        view->GlobalLineWidth = c.global;
        SpekPtr s = record();
        s->Liniendicke = c.own;
        add(std::move(s));
        EXPECT_EQ(chart().series(chart().seriesCount() - 1)->penWidth, c.width) << c.global << " " << c.own;
    }
}

TEST_F(ViewFixture, PaletteColourIsWrittenBackUnlessTheRecordKeepsItsOwn)
{
    SpekPtr a = record();
    a->Farbe = 0x123456;
    a->LinienArt = static_cast<std::uint8_t>(PenStyle::Dash);
    Spek_Type& ra = add(std::move(a));
    // The record itself is changed: the palette colour and a solid line replace the values it came
    // with.
    EXPECT_EQ(ra.Farbe, 0xA36644u); // "Opera", first colour
    EXPECT_EQ(ra.LinienArt, static_cast<std::uint8_t>(PenStyle::Solid));
    EXPECT_EQ(chart().series(0)->color, platform::toQColor(0xA36644));

    SpekPtr b = record();
    b->Farbe = 0x123456;
    b->LinienArt = static_cast<std::uint8_t>(PenStyle::Dash);
    // Passing true leaves the record's colour and line style alone and hands them to the series.
    Spek_Type& rb = add(std::move(b), true);
    EXPECT_EQ(rb.Farbe, 0x123456u);
    EXPECT_EQ(chart().series(1)->color, platform::toQColor(0x123456));
    EXPECT_EQ(chart().series(1)->penStyle, Qt::DashLine);
    EXPECT_EQ(view->Frame_SpekNummer, 1);

    // The palette cycles: series 11 of "Opera" (11 colours) takes the first colour again.
    EXPECT_EQ(view->Farbskala(11), view->Farbskala(0));
    view->DefaultPalette = 2;
    EXPECT_EQ(view->Farbskala(3), 0x0000FFu);
}

TEST_F(ViewFixture, SeriesShowTheRecordInTheDisplayUnits)
{
    // Points lie at 500, 600, 700 and 800 nm. Point 1 becomes 1e7 / 600 = 16666.7 wavenumbers, and
    // point 2 with absorbance 0.2 becomes transmittance 10^-0.2, about 0.631.
    Spek_Type& r = add(record(4, xunit::Nanometer, yunit::Absorbance, 500, 100));
    view->Achsen.XTyp = xunit::Wavenumber;
    view->Achsen.YTyp = yunit::Transmittance;
    view->ReCalcPlotSpectra();
    const LineSeries& s = *chart().series(0);
    ASSERT_EQ(s.count(), 4u);
    EXPECT_NEAR(s.xValues()[1], 1e7 / 600, 1e-9);
    EXPECT_NEAR(s.yValues()[2], std::pow(10.0, -0.2), 1e-12);

    // Offsets act after the unit conversion, and the y offset is added before scaling: (0.631 + 1)
    // * 2 is about 3.262.
    view->Shifted = true;
    r.xOffset = 10;
    r.yOffset = 1;
    r.yScalefactor = 2;
    view->CalcPlotKurve(0);
    EXPECT_NEAR(s.xValues()[1], 1e7 / 600 + 10, 1e-9);
    EXPECT_NEAR(s.yValues()[2], (std::pow(10.0, -0.2) + 1) * 2, 1e-12);

    // A record whose point count changed gets a new point list.
    r.AnzahlWerte = 2;
    r.OrdinatenWerte.resize(2);
    view->CalcPlotKurve(0);
    EXPECT_EQ(chart().series(0)->count(), 2u);
}

TEST_F(ViewFixture, SeriesAreDrawnOnTheChart)
{
    add(record(11, xunit::Nanometer, yunit::Absorbance, 400, 30));
    const QImage img = chart().toImage(chart().size());
    const QColor palette = platform::toQColor(0xA36644);
    // Counts pixels of exactly the first palette colour, so pixels blended by smoothing at the
    // edge of the line are left out.
    int lit = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            lit += QColor(img.pixel(x, y)) == palette;
    EXPECT_GT(lit, 200);
}

TEST_F(ViewFixture, TransformedSpectraSayWhereTheirValuesComeFrom)
{
    struct Case {
        int transform, xachse, display;
        const char* legend;
    };
    // The prefix appears when the display unit is the one the record was converted from: pixels
    // for the first and third case, wavelength for the fourth. A record converted from wavelength
    // but shown in pixels keeps its plain legend, and so does one without a conversion.
    const Case cases[] = {
        {xtransform::PixelToWavelength, xunit::Nanometer, xunit::Pixel, "orig. pixel data of: legend"},
        {xtransform::PixelToWavelength, xunit::Nanometer, xunit::Nanometer, "legend"},
        {xtransform::PixelToRaman, xunit::RamanShift, xunit::Pixel, "orig. pixel data of: legend"},
        {xtransform::WavelengthToRaman, xunit::RamanShift, xunit::Nanometer, "orig. wavelength data of: legend"},
        {xtransform::WavelengthToRaman, xunit::RamanShift, xunit::Pixel, "legend"},
        {xtransform::None, xunit::Nanometer, xunit::Pixel, "legend"},
    };
    for (const Case& c : cases) {
        SpekPtr s = record(4, c.xachse);
        s->xtransformtype = c.transform;
        s->PixelWerte = s->OrdinatenWerte;
        s->WlWerte = s->OrdinatenWerte;
        s->Wl_StartX = 500;
        s->Wl_dX = 1;
        view->Achsen.XTyp = static_cast<std::uint8_t>(c.display);
        add(std::move(s));
        EXPECT_EQ(chart().series(chart().seriesCount() - 1)->title.toStdString(), c.legend) << c.transform;
    }
}

TEST_F(ViewFixture, RecomputingOutsideTheListOrTheFlipWindowDoesNothing)
{
    add(record());
    add(record());
    // Indices past the end and below zero must be ignored without touching a series.
    view->CalcPlotKurve(5);
    view->CalcPlotKurve(-1);
    view->Flipping = true;
    // The window counts from one and includes both ends, so 1..1 shows just record 0.
    view->FlipStart = view->FlipEnd = 1;
    view->Achsen.XTyp = xunit::Wavenumber;
    const double before = chart().series(1)->xValues()[0];
    view->CalcPlotKurve(1); // spectrum 2 lies outside the window 1..1
    EXPECT_EQ(chart().series(1)->xValues()[0], before);
    view->CalcPlotKurve(0);
    EXPECT_NEAR(chart().series(0)->xValues()[0], 1e7 / 400, 1e-9);
    EXPECT_EQ(view->seriesOfSpectrum(1), -1);
    EXPECT_EQ(view->spectrumOfSeries(0), 0);
}

TEST_F(ViewFixture, LegendRoutinesFollowTheSeriesOfTheSpectrum)
{
    add(record());
    add(record());
    view->Spektren[1]->Text1 = "renamed";
    view->UpdateChartLegende(1);
    EXPECT_EQ(chart().series(1)->title, "renamed");
    view->ChangeChartLegende(0, "first");
    EXPECT_EQ(chart().series(0)->title, "first");
}

TEST_F(ViewFixture, BulkUpdatesSuspendRepainting)
{
    add(record());
    // BeginUpdate and EndUpdate nest: after two begins the first end must leave repainting off,
    // and the second turns it on again for the chart and its series.
    view->BeginUpdate();
    view->BeginUpdate();
    EXPECT_FALSE(chart().autoRepaint());
    EXPECT_TRUE(chart().series(0)->updating());
    view->EndUpdate();
    EXPECT_FALSE(chart().autoRepaint());
    view->EndUpdate();
    EXPECT_TRUE(chart().autoRepaint());
    EXPECT_FALSE(chart().series(0)->updating());
}

// ---------------------------------------------------------------- removal

TEST_F(ViewFixture, RemovalKeepsSeriesSpectraAndPeakListsInStep)
{
    for (int i = 0; i < 4; ++i) {
        SpekPtr r = record();
        r->Text1 = "s" + std::to_string(i);
        add(std::move(r));
    }
    // Marks the list of record 2 so that its move to index 1 can be seen when record 1 goes.
    view->AutomaticPeaks[2].push_back(TPeak{3, "p"});
    view->RemoveSpectrum(1);
    ASSERT_EQ(view->Spektren.size(), 3u);
    EXPECT_EQ(chart().seriesCount(), 3);
    EXPECT_EQ(view->AutomaticPeaks.size(), 3u);
    EXPECT_EQ(view->AutomaticPeaks[1].size(), 1u); // the list moved with its series
    EXPECT_EQ(chart().series(1)->title, "s2");
    EXPECT_EQ(view->Frame_SpekNummer, 2);

    view->RemovePlotSpectrum(0); // the drawing only
    EXPECT_EQ(view->Spektren.size(), 3u);
    EXPECT_EQ(chart().seriesCount(), 2);

    view->DeleteSpectrum(0); // the record only
    EXPECT_EQ(view->Spektren.size(), 2u);
    // DeleteSpectrum throws on an index past the end, whereas RemoveSpectrum with -1 returns
    // quietly.
    EXPECT_THROW(view->DeleteSpectrum(7), ListIndexError);
    view->RemoveSpectrum(-1);

    view->RemoveAllSpectra();
    EXPECT_TRUE(view->Spektren.empty());
    EXPECT_EQ(chart().seriesCount(), 0);
    EXPECT_TRUE(view->AutomaticPeaks.empty());
    EXPECT_EQ(view->Frame_SpekNummer, -1);
    view->RemoveAllSpectra();
    EXPECT_EQ(view->Frame_SpekNummer, -1);
}

TEST_F(ViewFixture, RemovingWhileFlippingRemovesTheSeriesOfTheWindow)
{
    for (int i = 0; i < 5; ++i) {
        SpekPtr r = record();
        r->Text1 = "s" + std::to_string(i);
        add(std::move(r));
    }
    // The window shows spectra 3..4 (1-based): the chart holds only their series.
    view->RemovePlotSpectrum(4);
    // Removing from the highest index down keeps the lower ones valid; s2 and s3 remain. Flipping
    // is still off here, so these indices are not shifted by a window.
    view->RemovePlotSpectrum(1);
    view->RemovePlotSpectrum(0);
    view->Flipping = true;
    view->FlipStart = 3;
    view->FlipEnd = 4;
    ASSERT_EQ(chart().seriesCount(), 2);
    // The series index is the record index less FlipStart - 1: 3 - 2 = 1, so s3 goes and s2 stays.
    view->RemoveSpectrum(3); // spectrum 4, series 1
    EXPECT_EQ(chart().seriesCount(), 1);
    EXPECT_EQ(chart().series(0)->title, "s2");
    EXPECT_EQ(view->Frame_SpekNummer, 2);
    view->RemoveSpectrum(0); // outside the window: the record only
    EXPECT_EQ(chart().seriesCount(), 1);
    EXPECT_EQ(view->Spektren.size(), 3u);
}

// ---------------------------------------------------------------- stacking

TEST_F(ViewFixture, StackingGivesEverySpectrumABandAndTheMiddleAxisTheTitle)
{
    for (int i = 0; i < 3; ++i)
        add(record());
    view->Setachsen();
    ASSERT_TRUE(view->SetStacked(true));
    ASSERT_EQ(chart().customAxisCount(), 3);
    EXPECT_FALSE(chart().leftAxis().visible);
    // Three bands split the height evenly: 0 to 33.3, 33.3 to 66.7 and 66.7 to 100 percent.
    const double third = 100.0 / 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(chart().customAxis(i)->startPercent, i * third, 1e-9);
        EXPECT_NEAR(chart().customAxis(i)->endPercent, (i + 1) * third, 1e-9);
        EXPECT_EQ(chart().series(i)->verticalAxis, chart().customAxis(i));
    }
    // The title sits on axis 1, the middle of 0 to 2, while the labels of axis 2 take the colour
    // of its series.
    EXPECT_EQ(chart().customAxis(1)->title, "Absorbance");
    EXPECT_TRUE(chart().customAxis(0)->title.isEmpty());
    EXPECT_EQ(chart().customAxis(2)->labelColor, chart().series(2)->color);

    // A series added in stacked mode gets its own band.
    add(record());
    // Existing bands shrink to make room: four bands of 25 percent put the start of the last at
    // 75.
    EXPECT_EQ(chart().customAxisCount(), 4);
    EXPECT_NEAR(chart().customAxis(3)->startPercent, 75, 1e-9);

    // Removing spectra down to one leaves stacked mode and restores the left axis.
    view->RemoveSpectrum(0);
    view->RemoveSpectrum(0);
    // Four spectra are now down to two, the smallest number that can be stacked, so the mode still
    // holds.
    EXPECT_TRUE(view->Stacked);
    view->RemoveSpectrum(0);
    EXPECT_FALSE(view->Stacked);
    EXPECT_TRUE(chart().leftAxis().visible);
    EXPECT_EQ(chart().customAxisCount(), 0);
    EXPECT_EQ(chart().series(0)->verticalAxis, nullptr);
}

TEST_F(ViewFixture, StackingOutsideTwoToFifteenSpectraIsRefused)
{
    add(record());
    EXPECT_FALSE(view->SetStacked(true));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "Stacking available for 2 - 15 spectra");
    // Together with the first record this makes 16, one above the limit.
    for (int i = 0; i < 15; ++i)
        add(record());
    EXPECT_FALSE(view->SetStacked(true)); // 16
    EXPECT_FALSE(view->Stacked);
    EXPECT_TRUE(chart().leftAxis().visible);
    view->RemoveSpectrum(0);
    EXPECT_TRUE(view->SetStacked(true)); // 15
    EXPECT_TRUE(view->SetStacked(false));
    EXPECT_EQ(chart().customAxisCount(), 0);
}

TEST_F(ViewFixture, AuxiliaryCurvesShareTheAxisTheirMarkerNames)
{
    struct Case {
        const char* text3;
        bool shares;
    };
    // The number after dontstack is an axis index from zero. With axes 0 and 1 in place, 0 and 1
    // are shared and the count stays 2; a missing, unreadable or unknown number adds a third axis.
    const Case cases[] = {
        {"dontstack 0", true},
        {"dontstack 1", true},
        {"dontstack x", false},  // not a number: an axis of its own
        {"dontstack 9", false},  // no such axis: an axis of its own
        {"dontstack", false},
        {"", false},
    };
    for (const Case& c : cases) {
        view->RemoveAllSpectra();
        add(record());
        add(record());
        ASSERT_TRUE(view->SetStacked(true));
        SpekPtr aux = record();
        aux->Text3 = c.text3;
        add(std::move(aux));
        EXPECT_EQ(chart().customAxisCount(), c.shares ? 2 : 3) << c.text3;
        EXPECT_NE(chart().series(2)->verticalAxis, nullptr) << c.text3;
        EXPECT_EQ(chart().seriesCount(), 3) << c.text3;
    }
    // Removing a curve that shares an axis keeps the other spectra's axes.
    view->RemoveAllSpectra();
    add(record());
    add(record());
    ASSERT_TRUE(view->SetStacked(true));
    SpekPtr aux = record();
    aux->Text3 = "dontstack 1";
    add(std::move(aux));
    // The curve goes but axis 1 still serves record 1, so it must survive.
    view->RemoveSpectrum(2);
    EXPECT_EQ(chart().customAxisCount(), 2);
    EXPECT_EQ(chart().series(1)->verticalAxis, chart().customAxis(1));
}

// ---------------------------------------------------------------- axes

TEST_F(ViewFixture, TitlesFollowTheSpectraAndTheDisplayTypes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> records; // xachse, yachse
        int xtyp, ytyp;
        const char* bottom;
        const char* left;
        bool bottomInverted;
        int xtypAfter;
    };
    // A Raman record asked for pixels or nm without such data falls back to x type 2 and keeps its
    // Raman title. Wavenumbers run right to left, but that Raman axis does not, though its x type
    // is also 2. Transmittance and reflectance share a joint title in transmittance and become one
    // absorbance title when the y type is 2; intensities and counts stay listed side by side.
    const Case cases[] = {
        {"Raman without pixel data", {{5, 5}}, 8, 2, "Raman Shift [1/cm]", "Intensity", false, 2},
        {"Raman in nm without wavelengths", {{5, 5}}, 1, 2, "Raman Shift [1/cm]", "Intensity", false, 2},
        {"wavenumbers run right to left", {{2, 2}}, 2, 2, "Wavenumbers [1/cm]", "Absorbance", true, 2},
        {"T and R in transmittance", {{1, 1}, {1, 6}}, 1, 1, "Wavelength [nm]", "Transmittance, Reflectance", false, 1},
        {"T and R in absorbance", {{1, 1}, {1, 6}}, 1, 2, "Wavelength [nm]", "Absorbance", false, 1},
        {"only T", {{1, 1}}, 1, 12, "Wavelength [nm]", "Transmittance [%]", false, 1},
        {"only R", {{1, 13}}, 1, 1, "Wavelength [nm]", "Reflectance", false, 1},
        {"intensity and counts", {{1, 5}, {1, 9}}, 1, 2, "Wavelength [nm]", "Intensity, Counts", false, 1},
        {"per second", {{1, 5}, {1, 9}}, 1, 10, "Wavelength [nm]", "Intensity/sec, Counts/sec", false, 1},
        {"per second and mW", {{1, 11}}, 1, 14, "Wavelength [nm]", "arbitr. units/(sec*mW)", false, 1},
        {"log intensity", {{1, 10}}, 4, 4, "Wavelength [µm]", "Log(Intensity)", false, 4},
        {"log epsilon", {{3, 3}}, 3, 4, "Electron Volts [eV]", "Log(Epsilon)", false, 3},
        {"epsilon", {{7, 2}}, 7, 3, "Frequency [THz]", "Molar Absorption Coefficient [l/(mol*cm)]", false, 7},
        {"keV and KM", {{6, 8}}, 6, 2, "kilo-ElectronVolts [keV]", "Kubelka-Munk units (K/S)", false, 6},
        {"pixels", {{8, 9}}, 8, 2, "Pixel", "Counts", false, 8},
    };
    for (const Case& c : cases) {
        view->RemoveAllSpectra();
        for (auto [x, y] : c.records)
            add(record(5, x, y));
        view->Achsen.XTyp = static_cast<std::uint8_t>(c.xtyp);
        view->Achsen.YTyp = static_cast<std::uint8_t>(c.ytyp);
        view->Setachsen();
        EXPECT_EQ(chart().bottomAxis().title.toStdString(), c.bottom) << c.name;
        EXPECT_EQ(chart().leftAxis().title.toStdString(), c.left) << c.name;
        EXPECT_EQ(chart().bottomAxis().inverted, c.bottomInverted) << c.name;
        // The top axis is expected to run against the bottom one in each case; above a wavelength
        // axis it shows wavenumbers, which fall as wavelength rises.
        EXPECT_EQ(chart().topAxis().inverted, !c.bottomInverted) << c.name;
        EXPECT_EQ(view->Achsen.XTyp, c.xtypAfter) << c.name;
    }
}

TEST_F(ViewFixture, CustomTitlesAndUserInversionOverrideTheComputedOnes)
{
    add(record());
    view->Achsen.XandereBeschriftung = view->Achsen.YandereBeschriftung = true;
    view->Achsen.XString = "";
    view->Achsen.YString = "my y";
    // The user's choice turns the axis against its computed direction, here from left-to-right to
    // right-to-left.
    view->Achsen.XAchse_userinverted = true;
    view->Setachsen();
    EXPECT_EQ(chart().bottomAxis().title, "Wavelength [nm]"); // an empty custom title does not replace it
    EXPECT_EQ(chart().leftAxis().title, "my y");
    EXPECT_TRUE(chart().bottomAxis().inverted);
    EXPECT_EQ(chart().topAxis().title, "Wavenumbers [1000/cm]");
}

TEST_F(ViewFixture, AxisTypeCommandsAreShownAndCheckedForTheSpectra)
{
    // Without spectra these x commands stay unchecked, and the left axis has no title.
    view->Setachsen(); // empty view
    const auto& a = view->actionStates();
    for (const char* x : {"ActionAxistypeX_Wavel_nm", "ActionAxistypeX_Pixels"})
        EXPECT_FALSE(a.at(x).checked) << x;
    EXPECT_TRUE(a.at("ActionAxistypeY_Epsilon").visible);
    EXPECT_FALSE(a.at("ActionAxistypeY_Counts_Sec").visible);
    EXPECT_TRUE(chart().leftAxis().title.isEmpty());

    add(record(5, 1, 5)); // intensity
    view->Achsen.XTyp = xunit::Wavenumber;
    // Type 10 is the per-second display, so the counts-per-second command is both shown and
    // checked for an intensity record.
    view->Achsen.YTyp = 10;
    view->Setachsen();
    const auto& b = view->actionStates();
    EXPECT_TRUE(b.at("ActionAxistypeX_Wavenumbers").checked);
    EXPECT_FALSE(b.at("ActionAxistypeX_Wavel_nm").checked);
    EXPECT_TRUE(b.at("ActionAxistypeY_Counts_Sec").visible);
    EXPECT_TRUE(b.at("ActionAxistypeY_Counts_Sec").checked);
    // The log command serves intensities as well as epsilon: display type 4 gives Log(Intensity)
    // or Log(Epsilon) depending on the record.
    EXPECT_TRUE(b.at("ActionAxistypeY_logeps").visible);
    EXPECT_FALSE(b.at("ActionAxistypeY_Trans_Refl").visible);
    EXPECT_FALSE(b.at("ActionAxistypeY_Counts_Sec_mW").visible); // only in the edition with code 4
}

TEST(AxisLabels, AreShownWithFiveDigitsAndTinyValuesAsZero)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Group separators are dropped before rounding: 12,345.678 is read as 12345.678 and five
    // digits make it 12346. 1e-16 is treated as zero rather than shown with an exponent.
    for (const Case c : {Case{"0.0000000000000001", "0"}, Case{"12,345.678", "12346"}, Case{"-0.5", "-0.5"},
                         Case{"1,000", "1000"}, Case{"0", "0"}})
        EXPECT_EQ(TFrameSpectra::axisLabelText(c.in).toStdString(), c.out) << c.in;
    // With a comma as decimal separator the point becomes the group separator, so the swapped
    // spelling must give the same number.
    test::ScopedSeparators comma(',');
    EXPECT_EQ(TFrameSpectra::axisLabelText("12.345,678").toStdString(), "12346");
}

TEST_F(ViewFixture, GridTypeSwitchesPensAndCommands)
{
    add(record());
    add(record());
    // Stacking creates custom axes, which have to follow the grid type as well.
    ASSERT_TRUE(view->SetStacked(true));
    view->PlotGridType = 1;
    view->SetPlotGridType();
    EXPECT_TRUE(chart().leftAxis().grid.smallDots);
    EXPECT_EQ(chart().bottomAxis().grid.width, 0);
    EXPECT_TRUE(chart().customAxis(1)->grid.smallDots);
    EXPECT_TRUE(view->actionStates().at("ActionGridDotted").checked);
    EXPECT_FALSE(view->actionStates().at("ActionGridSolid").checked);
    view->PlotGridType = 7; // other values change nothing
    view->SetPlotGridType();
    EXPECT_TRUE(chart().leftAxis().grid.smallDots);
    view->PlotGridType = 0;
    view->SetPlotGridType();
    EXPECT_FALSE(chart().bottomAxis().grid.smallDots);
    EXPECT_EQ(chart().bottomAxis().grid.width, 1);
}

TEST_F(ViewFixture, DarkStylesRecolourTheChart)
{
    struct Case {
        int style;
        TColor background, grid, lines, texts;
    };
    const Case cases[] = {
        {9, 0x333333, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0},  // Office 2016 Black
        {13, 0x808080, 0xC0C0C0, 0x666666, 0xC0C0C0}, // Office 2019 Gray
        {11, 0xFFFFFF, 0xC0C0C0, 0x666666, 0x000000}, // Office 2016 White
    };
    // The cases share one view and end with the white style, so AdaptStyle must also undo the
    // colours set by the darker styles before it.
    for (const Case& c : cases) {
        options().AppStyle = c.style;
        view->AdaptStyle();
        EXPECT_EQ(platform::fromQColor(chart().backgroundColor), c.background) << c.style;
        EXPECT_EQ(platform::fromQColor(chart().leftAxis().grid.color), c.grid) << c.style;
        EXPECT_EQ(platform::fromQColor(chart().bottomAxis().lineColor), c.lines) << c.style;
        EXPECT_EQ(platform::fromQColor(chart().bottomAxis().labelColor), c.texts) << c.style;
    }
    EXPECT_TRUE(isDarkStyle(12));
    EXPECT_FALSE(isDarkStyle(11));
}

TEST_F(ViewFixture, UndoRestoresTheSpectraWithTheColoursTheyWereDrawnIn)
{
    add(record());
    add(record());
    // The palette colour was written back to the record when it was added, so the undo copy
    // carries it.
    const TColor second = view->Spektren[1]->Farbe;
    ASSERT_NE(view->UndoContainer, nullptr);
    view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, "remove");
    view->RemoveSpectrum(0);
    view->UndoContainer->UpdateCurrentState(view->Spektren, view->Achsen);
    // The undo command's order: clear the view, restore the records, draw them in their own colours.
    view->RemoveAllSpectra();
    ASSERT_TRUE(view->UndoContainer->RetrieveUndoItem(1, view->Spektren, view->Achsen));
    // Passing true draws the stored colours; the palette would otherwise overwrite them by series
    // index.
    for (SpekPtr& s : view->Spektren)
        view->ChartAddSpectrum(s.get(), true);
    view->ReCalcPlotSpectra();
    view->Setachsen();
    ASSERT_EQ(chart().seriesCount(), 2);
    EXPECT_EQ(chart().series(1)->color, platform::toQColor(second));
    // ChartAddSpectrum also creates a peak list for each series, so two lists exist again after
    // the clear emptied them.
    EXPECT_EQ(view->AutomaticPeaks.size(), 2u);
}
