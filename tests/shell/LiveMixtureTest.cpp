// The live mixture analysis through the main window as the program creates it: its switch on
// the Acquire page, the composition of each acquired spectrum (simulated ASEQ spectrometer),
// and the gas analysis with its zero spectrum and gas results.

#include "ShellFixture.h"

#include "acquisition/AcqSettingsDialog.h"
#include "core/FileIO.h"
#include "core/Gauss.h"
#include "core/MultiFit.h"
#include "core/Smoothing.h"
#include "platform/ribbon/RibbonControls.h"
#include "processing/MixAnalysisDialogs.h"

#include <QLabel>
#include <QToolButton>

#include <cmath>

using namespace ardeno;

namespace {

class LiveMixture : public test::LiveShellFixture {
protected:
    std::string settingsFolder;
    GaussDeconvSettings gauss;
    SmoothingSettings smoothing;

    void SetUp() override
    {
        test::LiveShellFixture::SetUp();
        PureComponentSpectra().clear();
        mixAnalysis() = TMixAnalysis{};
        settingsFolder = AcqSettingsFolder();
        AcqSettingsFolder() = tmp.path().toStdString() + "/";
        gauss = gaussDeconvSettings();
        smoothing = smoothingSettings();
    }
    void TearDown() override
    {
        test::LiveShellFixture::TearDown();
        PureComponentSpectra().clear();
        mixAnalysis() = TMixAnalysis{};
        AcqSettingsFolder() = settingsFolder;
        gaussDeconvSettings() = gauss;
        smoothingSettings() = smoothing;
    }
    QLabel* result() const { return win->findChild<QLabel*>("lMixResult"); }
    bool panelShown() const { return win->findChild<QWidget*>("apMixAnalysis")->isVisibleTo(win.get()); }
};

TEST_F(LiveMixture, TheSwitchShowsTheCompositionOfEachAcquiredSpectrum)
{
    // The switch as a build offering the mixture analysis shows it, here without the gas
    // analyser that comes with it there (the gas analysis has tests of its own below).
    coreSettings().MixAnalysisAvailable = true;
    create();
    QAction* sw = action("ActionAcqPPMixAnalysis");
    ASSERT_NE(sw, nullptr);
    auto* button = win->ribbonPage("atpAcquire")->findChild<QToolButton*>("agbAcqPPMixAnalysis");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), sw);
    EXPECT_EQ(sw->text(), "analyse composition");

    // Outside an acquisition page the switch springs back.
    action("ActionCreateSpectraPage")->trigger();
    sw->trigger();
    EXPECT_FALSE(sw->isChecked());

    action("ActionCreateAcquisitionPage")->trigger();
    ASSERT_NE(test::connectAseq(*win), nullptr);
    TMeasurement& m = measurement();
    action("ActionAcqAcquire")->trigger();
    ASSERT_TRUE(hasSpectrum(m.LiveSpec));
    // The component: the lamp as just measured, in the stored components file.
    SpekPtr lamp = CopySpek(*m.LiveSpec, true);
    lamp->Text1 = "lamp";
    SaveSingleTqdFile(*lamp, path("components.tqd"));
    mixAnalysis().PureComponents = path("components.tqd");
    EXPECT_TRUE(result()->text().isEmpty());
    EXPECT_FALSE(panelShown());

    // Switched on: the components are read, the live spectrum is analysed at once.
    sw->trigger();
    EXPECT_TRUE(m.pp_MixAnalysis);
    EXPECT_TRUE(sw->isChecked());
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(m.PendrixData.AnalysisRunning) << "no gas analyser in this edition";
    EXPECT_TRUE(panelShown());
    ASSERT_EQ(PureComponentSpectra().size(), 1u);
    EXPECT_TRUE(result()->text().startsWith("relative | absolute\r\n\r\nlamp\r\n100.00 % | "))
        << result()->text().toStdString();

    // Each newly acquired spectrum (the device's noise makes it a new one) is analysed.
    result()->clear();
    prompts->shown.clear();
    action("ActionAcqAcquire")->trigger();
    const QString text = result()->text();
    ASSERT_TRUE(text.startsWith("relative | absolute\r\n\r\nlamp\r\n100.00 % | ")) << text.toStdString();
    const double absolute = text.section("lamp\r\n", 1).section("| ", 1).section(" %", 0, 0).toDouble();
    EXPECT_NEAR(absolute, 100, 5) << text.toStdString();
    EXPECT_TRUE(prompts->shown.empty());

    sw->trigger();
    EXPECT_FALSE(m.pp_MixAnalysis);
    EXPECT_FALSE(panelShown());
}

TEST_F(LiveMixture, TheGasAnalysisNamesAMissingOrUnreadableZeroSpectrumAndEndsTheRun)
{
    coreSettings().MixAnalysisAvailable = coreSettings().PendrixAvailable = true;
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    ASSERT_NE(test::connectAseq(*win), nullptr);
    TMeasurement& m = measurement();
    action("ActionAcqAcquire")->trigger();
    SpekPtr lamp = CopySpek(*m.LiveSpec, true);
    lamp->Text1 = "N2 lamp";
    PureComponentSpectra().push_back(std::move(lamp));

    // The switch runs the gas analysis with it; redrawing the live spectrum needs the zero
    // spectrum already.
    const std::string zero = AcqSettingsFolder() + "Zero_Spectrum.tqd";
    const std::vector<std::string> missing = {mixtext::NoZeroSpectrumFile + zero};
    prompts->shown.clear();
    action("ActionAcqPPMixAnalysis")->trigger();
    EXPECT_TRUE(m.PendrixData.AnalysisRunning);
    EXPECT_EQ(prompts->shown, missing);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes; // empty: no file
    };
    const Case cases[] = {{"missing", {}}, {"unreadable", {'n', 'o', 't', ' ', 'a', ' ', 's', 'p', 'e', 'c'}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty())
            writeFileAtomically(zero, c.bytes);
        prompts->shown.clear();
        result()->setText("old");
        action("ActionAcqAcquire")->trigger();
        ASSERT_EQ(prompts->shown.size(), 1u);
        EXPECT_NE(prompts->shown[0].find(zero), std::string::npos) << prompts->shown[0];
        EXPECT_TRUE(result()->text().isEmpty());
        EXPECT_FALSE(m.Acquiring);
        EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());
        EXPECT_TRUE(m.PendrixData.ZeroSpec->OrdinatenWerte.empty());
    }

    // Switched off, the gas analysis stops with it.
    action("ActionAcqPPMixAnalysis")->trigger();
    EXPECT_FALSE(m.PendrixData.AnalysisRunning);
}

// A band of width w (points to 1/e) at point c of n points.
std::vector<double> band(int n, int c, double w, double amplitude)
{
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        y[static_cast<std::size_t>(i)] = amplitude * std::exp(-std::pow((i - c) / w, 2));
    return y;
}

TEST_F(LiveMixture, GasResultsOfTheChosenSpectrumLessTheStoredZeroSpectrum)
{
    coreSettings().MixAnalysisAvailable = coreSettings().PendrixAvailable = true;
    create();
    ASSERT_NE(win->CreateViewPage(ViewKind::Acquisition), nullptr);
    TMeasurement& m = measurement();
    // Two gases with bands far narrower than the baseline's window.
    constexpr int n = 2000;
    const auto spectrum = [](std::vector<double> y, const char* legend) {
        SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, std::move(y));
        s->Text1 = legend;
        return s;
    };
    PureComponentSpectra().push_back(spectrum(band(n, 300, 3, 1), "N2 band"));
    PureComponentSpectra().push_back(spectrum(band(n, 900, 3, 1), "O2 band"));
    // The zero spectrum holds an oxygen band of its own: only its subtraction gives 3 : 1.
    std::vector<double> zero = band(n, 900, 3, 0.2), sample(n);
    const std::vector<double> n2 = band(n, 300, 3, 0.3), o2 = band(n, 900, 3, 0.1);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        zero[k] += 0.05 + 0.0001 * i;
        sample[k] = zero[k] + n2[k] + o2[k];
    }
    SaveSingleTqdFile(*spectrum(zero, "zero"), AcqSettingsFolder() + "Zero_Spectrum.tqd");
    TFrameSpectra& live = *win->CurrentSpectraFrame;
    live.Spektren.push_back(spectrum(sample, "gas"));
    live.ChartAddSpectrum(live.Spektren.back().get(), false);
    live.ReCalcPlotSpectra();

    gaussDeconvSettings().Method = 0; // bands above a share of the range
    options().Process_Baseline_BaselineType = baselinekind::Linear;
    smoothingSettings().AdaptiveCoarseness = 40;
    m.PendrixData.ResultH2 = 7;
    action("ActionAcqPPMixAnalysis")->trigger();
    ASSERT_TRUE(m.PendrixData.AnalysisRunning);

    struct Case {
        int percentageType;
        double n2, o2; // expected results; absolute ones are only below the relative ones
    };
    for (const Case c : {Case{0, 75, 25}, Case{1, 0, 0}}) {
        SCOPED_TRACE(c.percentageType);
        mixAnalysis().PercentageType = c.percentageType;
        prompts->shown.clear();
        win->ChangeSpectrumSelection(0);
        EXPECT_TRUE(prompts->shown.empty());
        EXPECT_FALSE(m.PendrixData.ZeroSpec->OrdinatenWerte.empty());
        const TPendrix& p = m.PendrixData;
        if (c.percentageType == 0) {
            EXPECT_NEAR(p.ResultN2, c.n2, 1);
            EXPECT_NEAR(p.ResultO2, c.o2, 1);
            EXPECT_TRUE(result()->text().contains("N2 band\r\n" + QString::number(p.ResultN2, 'f', 2)))
                << result()->text().toStdString();
        } else {
            EXPECT_LT(p.ResultN2, 40);
            EXPECT_NEAR(p.ResultN2 / p.ResultO2, 3, 0.1);
        }
        EXPECT_EQ(p.ResultH2, 7) << "no component for it";
    }
    // The analysis used its own baseline; the user's stays.
    EXPECT_EQ(options().Process_Baseline_BaselineType, baselinekind::Linear);
    EXPECT_EQ(smoothingSettings().AdaptiveCoarseness, 40);
}

} // namespace
