/*
 * Checks which chart series carry peak marks, what texts the marks show and which way their arrows
 * point. The fixture builds a view with two identical two-band spectra, so a difference between
 * their marks comes from the settings or the peak lists. The tests change those and then call
 * UpdatePeakLabelMarks or ReCalcPlotSpectra to bring the marks up to date.
 */
#include "view/PeakLabels.h"
#include "view/SpectraFrame.h"

#include "core/Options.h"
#include "platform/chart/Chart.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ardeno;

namespace {

struct LabelView : ::testing::Test {
    std::unique_ptr<TFrameSpectra> view;
    // Copied before SetUp changes the program-wide options; TearDown writes the copies back so
    // that later tests start unaffected.
    ProgramOptions saved = options();
    PeakLabelRunSettings savedRun = peakLabelRunSettings();

    void SetUp() override
    {
        view = std::make_unique<TFrameSpectra>();
        view->resize(640, 480);
        view->InitialConfigure();
        options().Plot_Peaklabels_Labeltype = 1;
        options().Plot_Peaklabels_AllSpectra = false;
        peakLabelRunSettings().labelledSpectrum = 1;
        for (int k = 0; k < 2; ++k) {
            SpekPtr s = NewSpek();
            s->xachse = xunit::Nanometer;
            s->yachse = yunit::Absorbance;
            s->StartX = 400;
            s->dX = 0.5;
            for (int i = 0; i < 1000; ++i) {
                const double x = 400 + 0.5 * i;
                // The band tops fall exactly on points: (520 - 400) / 0.5 = 240 and (610 - 400) /
                // 0.5 = 420.
                s->OrdinatenWerte.push_back(std::exp(-0.5 * std::pow((x - 520) / 6, 2)) +
                                            0.6 * std::exp(-0.5 * std::pow((x - 610) / 10, 2)));
            }
            s->AnzahlWerte = 1000;
            view->Spektren.push_back(std::move(s));
            view->ChartAddSpectrum(view->Spektren.back().get(), true);
        }
        view->ReCalcPlotSpectra();
    }
    void TearDown() override
    {
        options() = saved;
        peakLabelRunSettings() = savedRun;
    }
    platform::chart::LineSeries& series(int k) { return *view->SpectraChart->series(k); }
};

} // namespace

TEST_F(LabelView, OnlyTheLabelledSpectrumShowsItsPeaks)
{
    view->PeakLabels_an = true;
    UpdatePeakLabelMarks(*view);
    EXPECT_FALSE(series(0).marks.visible);
    EXPECT_TRUE(series(0).markTexts.empty());
    ASSERT_TRUE(series(1).marks.visible);
    EXPECT_EQ(series(1).markTexts.size(), 2u);
    // markTexts is keyed by point index, not by position.
    EXPECT_EQ(series(1).markTexts.at(240), "520");
    EXPECT_EQ(view->AutomaticPeaks[1].size(), 2u);
    EXPECT_GT(series(1).marks.arrowLength, 0);

    options().Plot_Peaklabels_AllSpectra = true;
    view->Achsen.YTyp = yunit::Transmittance;
    UpdatePeakLabelMarks(*view);
    EXPECT_TRUE(series(0).marks.visible);
    EXPECT_LT(series(0).marks.arrowLength, 0) << "peaks point down in transmittance";

    view->PeakLabels_an = false;
    UpdatePeakLabelMarks(*view);
    EXPECT_FALSE(series(1).marks.visible);
}

TEST_F(LabelView, RecomputingTheCurvesLabelsThem)
{
    view->PeakLabels_an = true;
    // UpdatePeakLabelMarks is not called here: the recompute has to bring the marks up to date
    // itself.
    view->ReCalcPlotSpectra();
    ASSERT_TRUE(series(1).marks.visible);
    EXPECT_EQ(series(1).markTexts.size(), 2u);
}

TEST_F(LabelView, ManualLabelsComeFromTheRecordAndAreFilledOnce)
{
    view->PeakLabels_an = true;
    view->ManualLabels = true;
    // Point 100 lies at 450, away from both bands, so this text cannot come from the peak search.
    view->Spektren[1]->Peaks = {{100, "hand"}};
    UpdatePeakLabelMarks(*view);
    ASSERT_EQ(series(1).markTexts.size(), 1u);
    EXPECT_EQ(series(1).markTexts.at(100), "hand");

    view->Spektren[1]->Peaks.clear();
    UpdatePeakLabelMarks(*view);
    EXPECT_EQ(view->Spektren[1]->Peaks.size(), 2u) << "an empty list is filled from the peaks found";
}
