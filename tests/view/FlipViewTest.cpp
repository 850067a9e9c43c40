/*
 * Runs UpdateFlipping on a real view and slider and reads the result from the chart. Each spectrum
 * has its own title, so the titles of the series tell which spectra are drawn and in what order.
 * While Flipping is on, the chart holds only the spectra of the window; turning it off draws them
 * all and sets the window to 0. UpdateFlipping has to be called after every change to the slider,
 * the records or the Flipping flag.
 */
#include "view/AwSlider.h"
#include "view/FlipThrough.h"
#include "view/SpectraFrame.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/chart/Chart.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace ardeno;

namespace {

struct FlipView : ::testing::Test {
    std::unique_ptr<TFrameSpectra> view;
    TAwSlider slider;
    // Copied when the fixture is constructed, before SetUp changes the interval, so TearDown can
    // put the old options back.
    ProgramOptions saved = options();

    void SetUp() override
    {
        options().Plot_FlipThrough_Interval = 15;
        configureFlippingSlider(slider);
        view = std::make_unique<TFrameSpectra>();
        view->resize(640, 480);
        view->InitialConfigure();
    }
    void TearDown() override { options() = saved; }
    // Adds records only. Their series come from the test itself or from UpdateFlipping.
    void addSpectra(int count)
    {
        for (int k = 0; k < count; ++k) {
            SpekPtr s = NewSpek();
            s->xachse = xunit::Nanometer;
            s->yachse = yunit::Absorbance;
            s->StartX = 400;
            s->dX = 1;
            s->OrdinatenWerte.assign(8, 0.1 * k);
            s->AnzahlWerte = 8;
            s->Text1 = "s" + std::to_string(k + 1);
            s->Farbe = static_cast<TColor>(k * 1000);
            view->Spektren.push_back(std::move(s));
        }
    }
    // The legend number of the spectrum each series draws.
    std::vector<std::string> drawn() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < view->SpectraChart->seriesCount(); ++i)
            out.push_back(view->SpectraChart->series(i)->title.toStdString());
        return out;
    }
    static std::vector<std::string> names(int from, int to)
    {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i)
            out.push_back("s" + std::to_string(i));
        return out;
    }
    // Sets the upper end twice for the same result in both directions, then updates the view.
    void moveSlider(int from, int to)
    {
        slider.setMaxData(to);
        slider.setMinData(from);
        slider.setMaxData(to);
        UpdateFlipping(*view, slider);
    }
};

} // namespace

TEST_F(FlipView, StartsWithTheFirstWindowAndFollowsTheSlider)
{
    addSpectra(300);
    // All 300 spectra are charted first, so the first update has to cut the series down to the
    // window.
    for (int i = 0; i < 300; ++i)
        view->ChartAddSpectrum(view->Spektren[static_cast<std::size_t>(i)].get(), true);
    view->Flipping = true;
    UpdateFlipping(*view, slider);
    EXPECT_EQ(view->FlipStart, 1);
    EXPECT_EQ(view->FlipEnd, 15);
    // The index of the last drawn series, 15 - 1.
    EXPECT_EQ(view->Frame_SpekNummer, 14);
    EXPECT_EQ(drawn(), names(1, 15));

    moveSlider(5, 19);
    EXPECT_EQ(drawn(), names(5, 19));
    moveSlider(7, 21);
    EXPECT_EQ(drawn(), names(7, 21));
    // Spectrum 7 has k = 6 and colour 6000 = 0x1770, with red 0x70 in the lowest byte and green
    // 0x17 above it.
    EXPECT_EQ(view->SpectraChart->series(0)->color, QColor(0x70, 0x17, 0)) << "spectrum 7's own colour";
    moveSlider(5, 19);
    EXPECT_EQ(drawn(), names(5, 19));
    moveSlider(100, 114);
    EXPECT_EQ(drawn(), names(100, 114));
    EXPECT_EQ(view->spectrumOfSeries(0), 99);
}

TEST_F(FlipView, RemovalsClampTheWindowAndTurningOffDrawsEverything)
{
    addSpectra(300);
    view->Flipping = true;
    UpdateFlipping(*view, slider);
    moveSlider(90, 104);
    // Spectra removed: the view drops their records and series, then UpdateFlipping.
    while (view->Spektren.size() > 100) {
        const int last = static_cast<int>(view->Spektren.size()) - 1;
        // Spectra outside the window have no series to remove. The series goes before its record,
        // while the index is still valid.
        if (view->seriesOfSpectrum(last) >= 0)
            view->RemovePlotSpectrum(last);
        view->Spektren.pop_back();
    }
    UpdateFlipping(*view, slider);
    EXPECT_EQ(view->FlipStart, 86);
    EXPECT_EQ(view->FlipEnd, 100);
    EXPECT_EQ(drawn(), names(86, 100));

    // This time the records go without their series, so the update must cope with series whose
    // spectra are no longer in the list.
    view->Spektren.resize(10);
    UpdateFlipping(*view, slider);
    EXPECT_EQ(view->FlipStart, 1);
    EXPECT_EQ(view->FlipEnd, 10);
    EXPECT_EQ(drawn(), names(1, 10));

    view->Flipping = false;
    UpdateFlipping(*view, slider);
    EXPECT_EQ(view->FlipStart, 0);
    EXPECT_EQ(view->FlipEnd, 0);
    EXPECT_EQ(drawn(), names(1, 10));
    EXPECT_EQ(view->Frame_SpekNummer, 9);
}

TEST_F(FlipView, FlippingWithoutSpectraResetsTheWindow)
{
    view->Flipping = true;
    // Leftover window values, which must be cleared when there is nothing to draw.
    view->FlipStart = 3;
    view->FlipEnd = 9;
    UpdateFlipping(*view, slider);
    EXPECT_EQ(view->FlipStart, 0);
    EXPECT_EQ(view->FlipEnd, 0);
}
