// Live acquisition on an acquisition view of its own: raw spectra from a scripted driver,
// the measurement modes, the live processing steps, the live plot by acquisition mode, and
// the dark, reference and blank spectra.

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"

#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/Errors.h"
#include "core/CorrectionSpectra.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/StatusFeedback.h"
#include "platform/chart/Chart.h"
#include "formats/OpenPipeline.h"
#include "view/SpectraFrame.h"

#include "support/QuietAcquisitionHost.h"
#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

using namespace ardeno;

namespace {

// A device kind whose reads come from a script: each entry is one scan, or nothing (the
// read fails). Scans are put on a wavelength axis from 400 nm in steps of 1 nm.
class ScriptedDriver : public DeviceDriver {
public:
    std::deque<std::optional<std::vector<double>>> scans;
    std::vector<std::string> devices = {"dev A", "dev B"};
    bool inside = false;
    TrackReadout tracks;
    std::vector<std::string> identity;
    int reads = 0;
    AcquisitionContext lastContext;
    std::function<void(int read)> onRead; // runs before each read

    void getDeviceList(std::vector<std::string>& list) override { list = devices; }
    bool connect(int) override { return true; }
    bool read(Spek_Type& s, int, const AcquisitionContext& context) override
    {
        ++reads;
        lastContext = context;
        if (onRead)
            onRead(reads);
        if (scans.empty())
            return false;
        std::optional<std::vector<double>> scan = scans.front();
        scans.pop_front();
        if (!scan)
            return false;
        s.OrdinatenWerte = *scan;
        s.AnzahlWerte = static_cast<std::int32_t>(scan->size());
        s.StartX = 400;
        s.dX = 1;
        s.xachse = xunit::Nanometer;
        s.yachse = yunit::Intensity;
        s.BelichtungsZeit = 20;
        s.Text4 = "scripted_acquired";
        return true;
    }
    bool disconnect() override { return true; }
    void setExposure(int, double) override {}
    bool averagesInside() const override { return inside; }
    std::vector<std::string> identityLines() const override { return identity; }
    TrackReadout trackReadout() const override { return tracks; }
};

// The main window's side, recorded.
class RecordingHost : public test::QuietAcquisitionHost {
public:
    int ribbons = 0;
    bool progressBar = false;
    int position = 0;
    std::vector<int> positions;
    void SetRibbons() override { ++ribbons; }
    void setProgressStyle(bool bar) override { progressBar = bar; }
    void setProgress(int p) override
    {
        position = p;
        positions.push_back(p);
    }
    int progress() const override { return position; }
};

constexpr int Kind = devicetype::Brennix; // the kind the scripted driver stands in for

class Live : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    RecordingHost host;
    ScriptedDriver driver;
    std::map<int, std::string> panels;
    TFrameAcquisition frame;
    TMeasurement* m = nullptr;

    void SetUp() override
    {
        initCoreSettings();
        initOptions();
        setAcquisitionHost(&host);
        setDriver(Kind, &driver);
        statusFeedback().busyCursor = [](bool) {};
        statusFeedback().statusPanel = [this](int panel, const std::string& text) { panels[panel] = text; };
        frame.InitialConfigure(1);
        m = frame.Measurement.get();
        activeSpectrometerProvider() = [this] { return m ? m->Spectrometer : nullptr; };
    }
    void TearDown() override
    {
        frame.Release();
        m = nullptr;
        activeSpectrometerProvider() = nullptr;
        setDriver(Kind, nullptr);
        setAcquisitionHost(nullptr);
        statusFeedback() = {};
        FreeCorrectionSpectra();
        initCoreSettings();
    }
    // n devices of the scripted kind, selected and connected; device k's raw record holds raws[k].
    void select(std::size_t n, const std::vector<std::vector<double>>& raws = {})
    {
        m->Spectrometer->DeviceType = Kind;
        m->Spectrometer->GetDeviceList();
        DeviceCheckList checks{m->Spectrometer->DeviceList, std::vector<bool>(driver.devices.size(), false)};
        for (std::size_t k = 0; k < n; ++k)
            checks.checked[k] = true;
        m->FillSelectedDevicesList(checks);
        for (std::size_t k = 0; k < m->SelectedDevices.size(); ++k) {
            m->SelectedDevices[k]->Connected = true;
            if (k < raws.size())
                setValues(*m->RawSpecList[k], raws[k]);
        }
    }
    static void setValues(Spek_Type& s, const std::vector<double>& v)
    {
        s.OrdinatenWerte = v;
        s.AnzahlWerte = static_cast<std::int32_t>(v.size());
        s.StartX = 400;
        s.dX = 1;
        s.xachse = xunit::Nanometer;
        s.yachse = yunit::Intensity;
        s.Datum = "01.02.2024 10:00:00";
    }
    static SpekPtr stored(const std::vector<double>& v)
    {
        SpekPtr s = NewSpek();
        setValues(*s, v);
        return s;
    }
    SpekList& live() { return frame.acqu_frame->Spektren; }
    int series() const { return frame.acqu_frame->SpectraChart->seriesCount(); }
};

// ---- measurement modes ---------------------------------------------------------------------

struct ModeCase {
    const char* name;
    int mode;
    std::vector<double> raw;
    std::vector<double> dark, reference, blank; // empty: none present
    bool darkSubtract, blankSubtract;
    std::vector<double> expected;
    int yachse;     // of the live record
    int modeAfter;  // MeasMode after the pass
    const char* message; // "" for none
    bool darkSubtractAfter;
};

const double half = -std::log10(0.5);

const ModeCase modeCases[] = {
    {"IntensityIsTheRawSpectrum", 5, {10, 20, 30}, {}, {}, {}, false, false, {10, 20, 30}, 5, 5, "", false},
    {"IntensityLessDark", 5, {10, 20, 30}, {1, 2, 3}, {}, {}, true, false, {9, 18, 27}, 5, 5, "", true},
    {"DarkMissingIsSaidEachPass", 5, {10, 20}, {}, {}, {}, true, false, {10, 20}, 5, 5, acqtext::NoDarkSpectrum,
     true},
    {"DarkOfAnotherSizeSwitchesDarkOff", 5, {10, 20}, {1, 2, 3}, {}, {}, true, false, {10, 20}, 5, 5,
     acqtext::DarkDifferingInSize, false},
    {"Transmittance", 1, {50, 25}, {}, {100, 100}, {}, false, false, {half, -std::log10(0.25)}, 1, 1, "", false},
    {"AbsorbanceStoresTheSameValue", 2, {50}, {}, {100}, {}, false, false, {half}, 2, 2, "", false},
    {"ReflectanceWithDark", 6, {60}, {10}, {110}, {}, true, false, {half}, 6, 6, "", true},
    {"RatiosAtOrBelowOneMillionthStoreSix", 1, {10, 30, 2}, {10, 10, 1}, {110, 10, 1000001}, {}, true, false,
     {6, 6, 6}, 1, 1, "", true},
    {"RatioWithoutReferenceFallsBackToIntensity", 1, {50}, {}, {}, {}, false, false, {50}, 5, 5,
     "Transmittance calculation not possible: \r\nno reference spectrum present!", false},
    {"ReferenceOfAnotherSize", 2, {50}, {}, {100, 100}, {}, false, false, {50}, 5, 5,
     acqtext::ReferenceDifferingInSize, false},
    // A ratio with dark subtraction but no usable dark keeps intensities, and says they are.
    {"RatioWithMissingDarkFallsBackToIntensity", 6, {50}, {}, {100}, {}, true, false, {50}, 5, 5,
     acqtext::NoDarkSpectrum, true},
    {"RatioWithDarkOfAnotherSize", 1, {50}, {1, 1}, {100}, {}, true, false, {50}, 5, 5, acqtext::DarkDifferingInSize,
     false},
    {"BlankAfterIntensity", 5, {10, 20}, {}, {}, {1, 1}, false, true, {9, 19}, 5, 5, "", false},
    {"BlankAfterTransmittanceInStoredUnits", 1, {50}, {}, {100}, {0.1}, false, true, {half - 0.1}, 1, 1, "",
     false},
    {"BlankMissing", 5, {10}, {}, {}, {}, false, true, {10}, 5, 5, acqtext::NoBlankSpectrum, false},
    {"BlankOfAnotherSize", 5, {10}, {}, {}, {1, 1}, false, true, {10}, 5, 5, acqtext::BlankDifferingInSize, false},
};

class MeasurementModes : public Live, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MeasurementModes, TurnTheRawSpectrumIntoTheLiveOne)
{
    const ModeCase& c = GetParam();
    select(1, {c.raw});
    if (!c.dark.empty())
        m->DarkSpecList[0] = stored(c.dark);
    if (!c.reference.empty())
        m->RefSpecList[0] = stored(c.reference);
    if (!c.blank.empty())
        m->BlankSpecList[0] = stored(c.blank);
    m->SelectDevice(0);
    m->MeasMode = c.mode;
    m->RefDivide = c.mode != 5;
    m->DarkSubtract = c.darkSubtract;
    m->Blanksubtract = c.blankSubtract;

    ASSERT_TRUE(m->ProcessRawSpec());
    const Spek_Type& l = *m->LiveSpec;
    ASSERT_EQ(l.OrdinatenWerte.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_NEAR(l.OrdinatenWerte[i], c.expected[i], 1e-9) << i;
    EXPECT_EQ(l.yachse, c.yachse);
    EXPECT_EQ(m->MeasMode, c.modeAfter);
    EXPECT_EQ(m->RefDivide, c.modeAfter != 5);
    EXPECT_EQ(m->DarkSubtract, c.darkSubtractAfter);
    if (c.yachse != 5) {
        EXPECT_EQ(l.Methode, method::UvVis);
    }
    if (*c.message) {
        EXPECT_EQ(prompts->shown, std::vector<std::string>{c.message});
    } else {
        EXPECT_TRUE(prompts->shown.empty());
    }
    EXPECT_EQ(m->Blanksubtract, c.blankSubtract && std::string_view(c.message) != acqtext::BlankDifferingInSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasurementModes, ::testing::ValuesIn(modeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Live, LiveRecordsNameTheirDeviceAndTheRawDate)
{
    select(2, {{1, 2}, {3, 4}});
    for (std::size_t k = 0; k < 2; ++k) {
        m->SelectDevice(k);
        ASSERT_TRUE(m->ProcessRawSpec());
    }
    EXPECT_EQ(m->LiveSpecList[0]->Text1, "ch 1: Live Spectrum 01.02.2024 10:00:00");
    EXPECT_EQ(m->LiveSpecList[1]->Text1, "ch 2: Live Spectrum 01.02.2024 10:00:00");
    EXPECT_EQ(m->LiveSpecList[1]->Text2, "deviceindex=1");
    EXPECT_EQ(m->LiveSpecList[1]->Text3, "spectrometer name: dev B");
    EXPECT_EQ(m->LiveSpecList[1]->StartX, 400);

    m->ClearSelectedDevicesList();
    select(1, {{5}});
    m->SelectDevice(0);
    ASSERT_TRUE(m->ProcessRawSpec());
    EXPECT_EQ(m->LiveSpec->Text1, "Live Spectrum 01.02.2024 10:00:00");
}

TEST_F(Live, ACalibrationOfOneCoefficientIsRefusedOnce)
{
    select(1, {{5, 6}});
    m->SelectDevice(0);
    m->Spectrometer->Parameters.x_coefficients = {400};
    m->UseCalibration = true;
    ASSERT_TRUE(m->ProcessRawSpec());
    EXPECT_EQ(prompts->shown, std::vector<std::string>{acqtext::CalibrationNotApplicable});
    EXPECT_FALSE(m->UseCalibration);
    EXPECT_EQ(host.ribbons, 1) << "the calibration button is released";
    EXPECT_EQ(m->LiveSpec->OrdinatenWerte, (std::vector<double>{5, 6}));
    EXPECT_EQ(m->LiveSpec->StartX, 400);
}

TEST_F(Live, ATrackIsItsSliceOfTheCameraRead)
{
    driver.tracks = {1, 4, 3, false, false};
    select(1, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}});
    m->SelectDevice(0);
    m->UpdateMultiTrackSpectraList(driver.tracks);
    m->TrackNumber = 1;
    m->LiveSpec = m->MultiTrackLiveSpecList[1].get();
    ASSERT_TRUE(m->ProcessRawSpec());
    EXPECT_EQ(m->LiveSpec->OrdinatenWerte, (std::vector<double>{4, 5, 6, 7}));
    EXPECT_EQ(m->LiveSpec->AnzahlWerte, 4);
    EXPECT_EQ(m->LiveSpec->Text2, "deviceindex=0 track number=1");

    // A read shorter than the tracks: the last track is not taken from beyond its end.
    setValues(*m->RawSpec, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    m->TrackNumber = 2;
    m->LiveSpec = m->MultiTrackLiveSpecList[2].get();
    EXPECT_FALSE(m->ProcessRawSpec());
    EXPECT_TRUE(m->LiveSpec->OrdinatenWerte.empty());
    EXPECT_EQ(prompts->shown, std::vector<std::string>{acqtext::TrackOutsideRead});
}

TEST_F(Live, TheTrackListsFollowTheTrackCount)
{
    TrackReadout four{1, 10, 4, false, false};
    m->UpdateMultiTrackSpectraList(four);
    ASSERT_EQ(m->MultiTrackLiveSpecList.size(), 4u);
    EXPECT_EQ(m->MultiTrackDarkSpecList[3]->Typ, typ::AcqDark);
    EXPECT_EQ(m->MultiTrackCoeffList.size(), 4u);
    const Spek_Type* kept = m->MultiTrackLiveSpecList[0].get();
    m->UpdateMultiTrackSpectraList(four);
    EXPECT_EQ(m->MultiTrackLiveSpecList[0].get(), kept) << "the same count keeps the records";
    m->UpdateMultiTrackSpectraList({2, 10, 3, false, false});
    EXPECT_EQ(m->MultiTrackBlankSpecList.size(), 3u);
    EXPECT_EQ(m->MultiTrackCoeffList.size(), 4u) << "coefficient arrays are only added";
    m->UpdateMultiTrackSpectraList({0, 10, 7, false, false});
    EXPECT_EQ(m->MultiTrackLiveSpecList.size(), 3u) << "full vertical binning leaves them";
}

// ---- raw spectra ---------------------------------------------------------------------------

TEST_F(Live, AveragingCountsOnlyTheScansThatArrivedWithTheFirstScansSize)
{
    const struct {
        const char* name;
        int averages;
        std::deque<std::optional<std::vector<double>>> scans;
        bool delivered;
        std::vector<double> expected;
    } cases[] = {
        {"one scan as read", 1, {std::vector<double>{1, 2}}, true, {1, 2}},
        {"a lost scan is not counted", 3, {std::vector<double>{1, 2}, std::nullopt, std::vector<double>{3, 4}}, true,
         {2, 3}},
        {"another size is left out", 3,
         {std::vector<double>{1, 2}, std::vector<double>{9, 9, 9}, std::vector<double>{3, 4}}, true, {2, 3}},
        {"nothing arrived", 2, {std::nullopt, std::nullopt}, false, {7, 7}},
    };
    select(1);
    m->SelectDevice(0);
    m->Acquiring = true;
    for (const auto& c : cases) {
        setValues(*m->RawSpec, {7, 7});
        m->RawSpec->LogText = {"earlier"};
        driver.scans = c.scans;
        EXPECT_EQ(m->Spectrometer->GetRawSpec(*m, c.averages), c.delivered) << c.name;
        EXPECT_EQ(m->RawSpec->OrdinatenWerte, c.expected) << c.name;
        EXPECT_EQ(m->RawSpec->AnzahlWerte, static_cast<int>(c.expected.size())) << c.name;
        if (c.delivered) {
            EXPECT_NE(m->RawSpec->LogText, std::vector<std::string>{"earlier"}) << c.name;
        } else {
            EXPECT_EQ(m->RawSpec->LogText, std::vector<std::string>{"earlier"}) << "unchanged: " << c.name;
        }
    }
}

TEST_F(Live, AStopDuringAveragingAveragesTheScansTaken)
{
    select(1);
    m->SelectDevice(0);
    m->Acquiring = true;
    for (int i = 1; i <= 10; ++i)
        driver.scans.push_back(std::vector<double>{double(i)});
    driver.onRead = [this](int read) {
        if (read == 4)
            m->Acquiring = false;
    };
    ASSERT_TRUE(m->Spectrometer->GetRawSpec(*m, 10));
    EXPECT_EQ(driver.reads, 4);
    EXPECT_DOUBLE_EQ(m->RawSpec->OrdinatenWerte[0], (1 + 2 + 3 + 4) / 4.0);
}

TEST_F(Live, ADeviceThatAveragesItselfIsReadOnce)
{
    driver.inside = true;
    select(1);
    m->SelectDevice(0);
    m->Averaging = true;
    m->AverageNumber = 20;
    driver.scans = {std::vector<double>{5}};
    ASSERT_TRUE(m->Spectrometer->GetRawSpec(*m, 20));
    EXPECT_EQ(driver.reads, 1);
    EXPECT_EQ(driver.lastContext.AverageNumber, 20);
    EXPECT_TRUE(driver.lastContext.Averaging);
    EXPECT_TRUE(host.positions.empty()) << "no progress of scans here";
}

TEST_F(Live, TheRawDateHasNoSlashesAndTheLogDescribesTheAcquisition)
{
    numberSettings().DateTimeFormat = "dd/MM/yyyy hh:mm:ss";
    driver.identity = {"spectrometer SN = 42"};
    select(1);
    m->SelectDevice(0);
    m->Acquiring = true;
    m->AcquisitionMode = 4;
    m->LoopTime = 5000;
    m->Averaging = true;
    m->AverageNumber = 2;
    m->UseCalibration = true;
    m->Spectrometer->Parameters.TargetXAxisType = 2;
    m->Spectrometer->Parameters.x_coefficients = {100.123456789, 2};
    driver.scans = {std::vector<double>{1}, std::vector<double>{3}};
    ASSERT_TRUE(m->Spectrometer->GetRawSpec(*m, 2));
    numberSettings().DateTimeFormat = NumberSettings{}.DateTimeFormat;
    const Spek_Type& raw = *m->RawSpec;
    EXPECT_EQ(raw.Datum.str().find('/'), std::string::npos);
    EXPECT_EQ(raw.Datum.str().substr(2, 1), "-");
    EXPECT_EQ(raw.Text2, "deviceindex=0");
    const std::vector<std::string> expected = {
        "acquisition software = Ardeno   v1.2.15",
        "acquisition date = " + raw.Datum.str(),
        "spectrometer manufacturer = Brennix Inc.",
        "spectrometer SN = 42",
        "device ID = dev A",
        "exposure time [msec] = 20",
        "averages = 2",
        "temporal spike removal = False",
        "acquisition mode = loop",
        "loop interval [sec] = 5",
        "x axis calibration = interactive, coefficients user-defined ",
        "original x axis type = wavelength",
        "final x axis type = wavenumbers",
        "calibration coefficient 1 = 100.12346",
        "calibration coefficient 2 = 2",
        "laser status = off",
    };
    EXPECT_EQ(raw.LogText, expected);
    EXPECT_EQ(m->schtring.substr(0, 41), "acquisition software = Ardeno   v1.2.15\r\n");

    // The next acquisition replaces the whole log.
    m->Averaging = false;
    m->UseCalibration = false;
    m->AcquisitionMode = 0;
    driver.scans = {std::vector<double>{1}};
    ASSERT_TRUE(m->Spectrometer->GetRawSpec(*m, 1));
    EXPECT_EQ(raw.LogText.size(), 10u);
    EXPECT_EQ(raw.LogText[6], "averages = 1");
    EXPECT_EQ(raw.LogText[7], "acquisition mode = single shot");
    EXPECT_EQ(raw.LogText[8], "x axis calibration = no user interaction, device-internal coefficients");
}

TEST_F(Live, TheAveragingProgressShowsAtItsInterval)
{
    const struct {
        int exposure, averages, update;
        std::vector<int> positions; // of the progress bar over one acquisition
    } cases[] = {
        {60, 3, -1, {}},
        {40, 10, 2, {10, 20, 40, 60, 80, 100}},
        {400, 2, 1, {50, 100}},
        {100, 1, -1, {}},
        {120, 5, 2, {20, 40, 80, 100}},
    };
    select(1);
    m->SelectDevice(0);
    m->Acquiring = true;
    for (const auto& c : cases) {
        m->Spectrometer->Parameters.exp_time = c.exposure;
        m->AverageNumber = c.averages;
        m->UpdateAveraging();
        EXPECT_EQ(m->AverageUpdate, c.update) << c.exposure << " x " << c.averages;
        host.positions.clear();
        for (int i = 0; i < c.averages; ++i)
            driver.scans.push_back(std::vector<double>{1});
        ASSERT_TRUE(m->Spectrometer->GetRawSpec(*m, c.averages));
        EXPECT_EQ(host.positions, c.positions) << c.exposure << " x " << c.averages;
    }
    EXPECT_EQ(panels[3], " averaging: 5 of 5");
}

// ---- live processing -----------------------------------------------------------------------

class Processing : public Live {
protected:
    // One device whose live record holds a smooth peak on 400..499 nm.
    void SetUp() override
    {
        Live::SetUp();
        std::vector<double> y(100);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = 1000 + 500 * std::exp(-std::pow((double(i) - 50) / 8, 2));
        select(1, {y});
        m->SelectDevice(0);
        ASSERT_TRUE(m->ProcessRawSpec());
        frame.acqu_frame->Achsen = test::axes(xunit::Nanometer, yunit::Absorbance);
    }
};

TEST_F(Processing, WithEveryStepOffTheLiveRecordStaysAsItIs)
{
    const Spek_Type* before = m->LiveSpec;
    const std::vector<double> values = before->OrdinatenWerte;
    m->PostProcessLiveSpec();
    EXPECT_EQ(m->LiveSpec, before);
    EXPECT_EQ(m->LiveSpec->OrdinatenWerte, values);
}

TEST_F(Processing, ACutOffWithoutLimitsIsSaidOnEveryPassWhileTheOtherStepsRun)
{
    m->pp_CutOff = true;
    m->pp_Derivative = true;
    const int points = m->LiveSpec->AnzahlWerte;
    m->PostProcessLiveSpec();
    m->PostProcessLiveSpec();
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{acqtext::CutOffNotSet, acqtext::CutOffNotSet}));
    EXPECT_LT(m->LiveSpec->AnzahlWerte, points) << "derived twice";
    EXPECT_EQ(m->LiveSpec->Typ, typ::AcqLive) << "the replaced record keeps its role";
    EXPECT_EQ(m->LiveSpec->Text2, "deviceindex=0");
    EXPECT_EQ(m->LiveSpec, m->LiveSpecList[0].get());
}

TEST_F(Processing, RamanShiftOfAPixelSpectrumSwitchesItselfOffOnce)
{
    m->LiveSpec->xachse = xunit::Pixel;
    m->pp_RamanShift = true;
    m->PostProcessLiveSpec();
    m->PostProcessLiveSpec();
    EXPECT_FALSE(m->pp_RamanShift);
    EXPECT_EQ(prompts->shown, std::vector<std::string>{acqtext::RamanNeedsWavelength});
}

TEST_F(Processing, LegendsTellTheBaselineAndTheSensitivityCorrection)
{
    m->pp_Sensitivity = true;
    const std::vector<double> values = m->LiveSpec->OrdinatenWerte;
    m->PostProcessLiveSpec();
    EXPECT_EQ(m->LiveSpec->OrdinatenWerte, values) << "no correction spectrum loaded: nothing, and nothing said";
    EXPECT_TRUE(prompts->shown.empty());

    EmissionCorrectionSpectrum() = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, std::vector<double>(100, 2));
    coreSettings().EmissionCorrectionLoaded = true;
    options().Process_Baseline_KeepLegend = false;
    m->pp_AdvBasel = true;
    const std::string legend = m->LiveSpec->Text1;
    m->PostProcessLiveSpec();
    EXPECT_EQ(m->LiveSpec->Text1, legend + " - baseline corrected - y calibrated");
}

TEST_F(Processing, TheLaserLineKeepsItsUncorrectedValuesInTheKwpEdition)
{
    coreSettings().EditionVariant = edition::Kwp;
    for (const double step : {0.5, -0.5}) {
        // 770..800 nm, or the same points running down.
        std::vector<double> y(61, 100.0);
        setValues(*m->LiveSpec, y);
        m->LiveSpec->StartX = step > 0 ? 770 : 800;
        m->LiveSpec->dX = step;
        m->LiveSpec->Wellenlaenge = 785;
        EmissionCorrectionSpectrum() = test::record(xunit::Nanometer, yunit::Absorbance, 760, 0.5, std::vector<double>(81, 2));
        coreSettings().EmissionCorrectionLoaded = true;
        m->pp_Sensitivity = true;
        m->PostProcessLiveSpec();
        const Spek_Type& l = *m->LiveSpec;
        ASSERT_GT(l.OrdinatenWerte.size(), 50u) << step;
        // 8 1/cm either side of 785 nm: 784.51 to 785.49 nm.
        for (std::size_t i = 0; i < l.OrdinatenWerte.size(); ++i) {
            const double x = l.StartX + double(i) * l.dX;
            const bool nearLaser = x > 784.4 && x < 785.1;
            EXPECT_DOUBLE_EQ(l.OrdinatenWerte[i], nearLaser ? 100 : 50) << "x " << x << " step " << step;
        }
    }
}

// ---- the live plot -------------------------------------------------------------------------

class Plot : public Live {
protected:
    void SetUp() override
    {
        Live::SetUp();
        select(1);
        m->Acquiring = true;
    }
    void next(std::vector<double> v) { driver.scans.push_back(std::move(v)); }
};

TEST_F(Plot, ASingleShotAddsTheLiveCurveOnceAndThenUpdatesItInPlace)
{
    next({1, 2, 3});
    m->PlotUpdateLiveSpec(true);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0]->Typ, typ::AcqLive);
    EXPECT_EQ(series(), 1);
    const Spek_Type* curve = live()[0].get();
    next({4, 5, 6});
    m->PlotUpdateLiveSpec(true);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0].get(), curve);
    EXPECT_EQ(curve->OrdinatenWerte, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(panels[0], " 1 Spectra");
    EXPECT_GT(host.ribbons, 0);

    // A read that brings nothing leaves the curve as it was.
    m->PlotUpdateLiveSpec(true);
    EXPECT_EQ(curve->OrdinatenWerte, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(live().size(), 1u);

    // Re-processing reads nothing: a switch that changes how the last raw spectrum is shown.
    const int reads = driver.reads;
    m->DarkSpecList[0] = stored({1, 1, 1});
    m->DarkSubtract = true;
    m->PlotUpdateLiveSpec(false);
    EXPECT_EQ(driver.reads, reads);
    EXPECT_EQ(curve->OrdinatenWerte, (std::vector<double>{3, 4, 5}));
}

TEST_F(Plot, TheModesAddCopiesAndDrawThemAsTheySay)
{
    const struct {
        int mode;
        int typ;        // of the added curves
        int drawn;      // series after three passes
    } cases[] = {{2, typ::AcqLive, 3}, {3, typ::AcqOrigin, 0}, {4, typ::AcqOrigin, 3}};
    for (const auto& c : cases) {
        frame.acqu_frame->RemoveAllSpectra();
        m->AcquisitionMode = c.mode;
        for (int i = 0; i < 3; ++i) {
            next({double(i), 1});
            m->PlotUpdateLiveSpec(true);
        }
        ASSERT_EQ(live().size(), 3u) << c.mode;
        for (const SpekPtr& s : live())
            EXPECT_EQ(s->Typ, c.typ) << c.mode;
        EXPECT_EQ(series(), c.drawn) << c.mode;
        EXPECT_EQ(live()[2]->OrdinatenWerte[0], 2) << c.mode;
        if (c.mode == 2) {
            EXPECT_EQ(m->DeviceCurveIndex(typ::AcqLive, 0), 2) << "the last copy";
        }
    }
}

TEST_F(Plot, TwoMergedDevicesShowOneCurveInPlace)
{
    m->ClearSelectedDevicesList();
    select(2);
    m->Acquiring = true;
    m->AcquisitionMode = 1;
    // A curve of each device from before merging was switched on.
    driver.scans = {std::vector<double>{1, 2}, std::vector<double>{3, 4}};
    m->PlotUpdateLiveSpec(true);
    ASSERT_EQ(live().size(), 2u);

    m->MergeMultichannel = true;
    driver.scans = {std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6}};
    m->PlotUpdateLiveSpec(true);
    ASSERT_EQ(live().size(), 1u) << "the devices' curves make way for the merged one";
    const Spek_Type* merged = live()[0].get();
    EXPECT_EQ(merged->Typ, typ::AcqPlot);
    EXPECT_EQ(merged->Text1.str().rfind("ch: 0, 1 - merged live spectra ", 0), 0u) << merged->Text1.str();
    EXPECT_EQ(merged->Text2, "merged from multiple devices");
    EXPECT_EQ(merged->Text3, "spectrometers:  dev A,  dev B, ");

    driver.scans = {std::vector<double>{7, 8, 9}, std::vector<double>{4, 5, 6}};
    m->PlotUpdateLiveSpec(true);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0].get(), merged) << "updated in place";

    // A source of fewer than two points: nothing is merged or shown in that pass.
    const std::vector<double> before = merged->OrdinatenWerte;
    driver.scans = {std::vector<double>{1}, std::vector<double>{2, 3}};
    m->PlotUpdateLiveSpec(true);
    EXPECT_EQ(merged->OrdinatenWerte, before);
}

TEST_F(Plot, AnUpdateWhileOneWaitsForItsDevicesIsLeftToThatOne)
{
    m->PassRunning = true;
    next({1, 2});
    m->PlotUpdateLiveSpec(true);
    EXPECT_EQ(driver.reads, 0);
    EXPECT_TRUE(live().empty());
}

// ---- dark, reference, blank ----------------------------------------------------------------

TEST_F(Live, SettingADarkTwiceReusesItsRecordAndAFreedReferenceIsTakenAnew)
{
    select(1, {{1, 2}});
    m->UpdateDarkSpec();
    const Spek_Type* dark = m->DarkSpecList[0].get();
    EXPECT_EQ(dark->Typ, typ::AcqDark);
    EXPECT_EQ(dark->Text1, "Dark Spectrum 01.02.2024 10:00:00");
    setValues(*m->RawSpecList[0], {3, 4, 5, 6});
    m->RawSpecList[0]->Datum = "02.02.2024 11:00:00";
    m->UpdateDarkSpec();
    EXPECT_EQ(m->DarkSpecList[0].get(), dark);
    EXPECT_EQ(dark->OrdinatenWerte, (std::vector<double>{3, 4, 5, 6})) << "rebuilt with the raw spectrum's size";
    EXPECT_EQ(dark->AnzahlWerte, 4);
    EXPECT_EQ(dark->Text1, "Dark Spectrum 02.02.2024 11:00:00");

    m->FreeRefSpec();
    EXPECT_EQ(m->RefSpecList[0], nullptr);
    EXPECT_EQ(m->RefSpec, nullptr);
    m->UpdateRefSpec();
    ASSERT_NE(m->RefSpecList[0], nullptr);
    EXPECT_EQ(m->RefSpecList[0]->Text2, "deviceindex=0");
    EXPECT_EQ(m->RefSpecList[0]->Typ, typ::AcqReference);
    EXPECT_EQ(m->RefSpecList[0]->Text1, "Ref. Spectrum 02.02.2024 11:00:00");
}

TEST_F(Live, ViewingADarkAddsItsCurveOnceAndAFreedBlankHasNothingToView)
{
    select(1, {{1, 2}});
    m->UpdateDarkSpec();
    m->PlotUpdateDarkSpec();
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0]->Typ, typ::AcqDark);
    setValues(*m->RawSpecList[0], {5, 6});
    m->UpdateDarkSpec();
    m->PlotUpdateDarkSpec();
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0]->OrdinatenWerte, (std::vector<double>{5, 6}));

    m->FreeBlankSpec();
    m->PlotUpdateBlankSpec();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"Nothing to view: no blank spectrum present"});
    // A blank is the processed live spectrum.
    m->SelectDevice(0);
    ASSERT_TRUE(m->ProcessRawSpec());
    m->UpdateBlankSpec();
    EXPECT_EQ(m->BlankSpecList[0]->Text1, "Blank Spectrum 01.02.2024 10:00:00");
    EXPECT_EQ(m->BlankSpecList[0]->Typ, typ::AcqBlank);
}

} // namespace

// ---- live saving and spectrum names ----------------------------------------------------------

namespace {

LiveClock fixedClock()
{
    return {2024, 3, 7, 9, 5, 2, 45};
}

// The spectra of a list file, read back as File Open reads them.
SpekList readBack(const std::string& path)
{
    return LoadSpectrumListFromFile(path);
}

std::vector<std::string> filesIn(const QString& folder)
{
    std::vector<std::string> out;
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name))
        out.push_back(f.toStdString());
    return out;
}

} // namespace

class LiveSaving : public Live {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        Live::SetUp();
        TFileSaving& f = m->FileSafe;
        f.Filepath = dir.path().toStdString();
        f.clock = fixedClock;
        f.AppendTime = false;
        f.AppendDate = false;
        f.AutoIncrement = true;
        m->SpectrumNames.clock = fixedClock;
        m->LiveSaving = true;
    }
    // Passes that each read one scan from every device; scan values v, v+1, ...
    void acquire(int passes, std::size_t devices)
    {
        for (int p = 0; p < passes; ++p)
            for (std::size_t k = 0; k < devices; ++k)
                driver.scans.push_back(std::vector<double>{double(10 * p + k), 1, 2});
        for (int p = 0; p < passes; ++p)
            m->PlotUpdateLiveSpec(true);
    }
};

TEST_F(LiveSaving, ABatchOfTwoDevicesIsOneFileInTheOrderHandedIn)
{
    select(2);
    m->FileSafe.batchsize = 3;
    m->AcquisitionMode = 2;
    acquire(3, 2);
    ASSERT_EQ(filesIn(dir.path()), std::vector<std::string>{"my_acquired_spectra_000.tqd"});
    const SpekList back = readBack(dir.filePath("my_acquired_spectra_000.tqd").toStdString());
    ASSERT_EQ(back.size(), 6u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i]->OrdinatenWerte.front(), double(10 * (i / 2) + i % 2)) << i;
        EXPECT_EQ(back[i]->Text2.str(), "deviceindex=" + std::to_string(i % 2)) << i;
    }
    EXPECT_EQ(m->FileSafe.GlobalCounter, 6);
    EXPECT_EQ(m->FileSafe.waiting(), 0u);
    // The next batch fills the other list and carries the counter in its name.
    acquire(3, 2);
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"my_acquired_spectra_000.tqd", "my_acquired_spectra_006.tqd"}));
}

TEST_F(LiveSaving, MergedDevicesSaveEverySourceAndReprocessingSavesNothing)
{
    select(2);
    m->MergeMultichannel = true;
    m->FileSafe.batchsize = 1;
    acquire(1, 2);
    const SpekList back = readBack(dir.filePath("my_acquired_spectra_000.tqd").toStdString());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->Text2.str(), "deviceindex=0");
    EXPECT_EQ(back[1]->Text2.str(), "deviceindex=1");
    m->PlotUpdateLiveSpec(false);
    EXPECT_EQ(m->FileSafe.waiting(), 0u);
    EXPECT_EQ(filesIn(dir.path()).size(), 1u);
}

TEST_F(LiveSaving, HiddenSpectraAreSavedButNotShown)
{
    select(1);
    m->FileSafe.DisplaySpectra = false;
    m->FileSafe.batchsize = 2;
    m->AcquisitionMode = 2;
    acquire(3, 1);
    EXPECT_TRUE(live().empty());
    EXPECT_EQ(filesIn(dir.path()).size(), 1u);
    EXPECT_EQ(m->FileSafe.waiting(), 1u);
    EXPECT_EQ(panels[0], " 0 Spectra");
}

TEST_F(LiveSaving, EqualNamesTakeTheNextFreeNameAndPartsStayInTheFolder)
{
    select(1);
    TFileSaving& f = m->FileSafe;
    f.AutoIncrement = false;
    f.AppendID = true;
    f.batchsize = 1;
    m->SelectedDevices[0]->DeviceID = "LR1  s/n: 7315/../x";
    acquire(2, 1);
    EXPECT_EQ(filesIn(dir.path()).size(), 2u);
    for (const std::string& name : filesIn(dir.path()))
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_TRUE(QDir(dir.path()).exists(QString::fromStdString(f.CreateFilename("LR1  s/n: 7315/../x"))));
}

TEST_F(LiveSaving, AFailedBatchIsKeptNamedAndWrittenWithTheNext)
{
    select(1);
    TFileSaving& f = m->FileSafe;
    f.batchsize = 2;
    // A file where the folder should be: nothing can be created in it.
    const QString blocked = dir.filePath("blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    f.Filepath = blocked.toStdString();
    driver.scans = {std::vector<double>{1, 2}, std::vector<double>{3, 4}};
    m->PlotUpdateLiveSpec(true);
    try {
        m->PlotUpdateLiveSpec(true);
        FAIL() << "the failed batch was not reported";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(blocked.toStdString() + "/my_acquired_spectra_000.tqd"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(f.waiting(), 2u);
    EXPECT_EQ(f.GlobalCounter, 0);
    EXPECT_FALSE(m->PassRunning);
    // The folder back: the kept spectra go with the next one.
    f.Filepath = dir.path().toStdString();
    driver.scans = {std::vector<double>{5, 6}};
    m->PlotUpdateLiveSpec(true);
    EXPECT_EQ(readBack(dir.filePath("my_acquired_spectra_000.tqd").toStdString()).size(), 3u);
    EXPECT_EQ(f.waiting(), 0u);
}

TEST_F(LiveSaving, AnIncompleteBatchIsWrittenWhenThePageCloses)
{
    select(1);
    m->FileSafe.batchsize = 10;
    acquire(3, 1);
    EXPECT_TRUE(filesIn(dir.path()).empty());
    frame.Release();
    m = nullptr;
    ASSERT_EQ(filesIn(dir.path()).size(), 1u);
    EXPECT_EQ(readBack(dir.filePath(QString::fromStdString(filesIn(dir.path())[0])).toStdString()).size(), 3u);
}

TEST(LiveNames, FileAndSpectrumNames)
{
    initCoreSettings();
    test::ScopedSeparators point('.');
    numberSettings().DateTimeFormat = "dd.MM.yyyy hh:mm:ss";
    struct Case {
        const char* name;
        std::function<void(TFileSaving&)> set;
        const char* expected;
    };
    const Case files[] = {
        {"Defaults", [](TFileSaving&) {}, "my_acquired_spectra_20240307_090502.tqd"},
        {"EverythingWithDash",
         [](TFileSaving& f) {
             f.Separator = "-";
             f.AppendID = true;
             f.AutoIncrement = true;
             f.GlobalCounter = 12345;
             f.Filetype = 28;
         },
         "my_acquired_spectra-dev_1-20240307-090502-12345.dx"},
        {"NoDateNoTimeCsv",
         [](TFileSaving& f) {
             f.AppendDate = f.AppendTime = false;
             f.Filetype = 21;
         },
         "my_acquired_spectra.csv"},
        {"StemMadeValid",
         [](TFileSaving& f) {
             f.Filename_stem = "a/b";
             f.AppendDate = f.AppendTime = false;
             f.Filetype = 30;
         },
         "a_b.spc"},
    };
    for (const Case& c : files) {
        TFileSaving f;
        f.clock = fixedClock;
        c.set(f);
        EXPECT_EQ(f.CreateFilename("dev/1"), c.expected) << c.name;
    }

    struct NameCase {
        const char* name;
        int devices;
        std::function<void(TSpectrumNaming&)> set;
        const char* expected;
    };
    const NameCase names[] = {
        {"Defaults", 1, [](TSpectrumNaming&) {}, "Live Spectrum  2024.03.07 09:05:02.045"},
        {"StemOnly", 1, [](TSpectrumNaming& n) { n.AppendDate = n.AppendTime = false; }, "Live Spectrum "},
        {"OneDeviceCountsReads", 1,
         [](TSpectrumNaming& n) {
             n.AppendDate = n.AppendTime = false;
             n.AutoIncrement = n.AppendID = true;
             n.GlobalCounter = 7;
             n.AcquisitionCounter = 3;
         },
         "Live Spectrum  LR1 007"},
        {"SeveralByAcquisition", 2,
         [](TSpectrumNaming& n) {
             n.AppendDate = n.AppendTime = false;
             n.AutoIncrement = true;
             n.GlobalCounter = 7;
             n.AcquisitionCounter = 3;
         },
         "Live Spectrum  003"},
        {"SeveralByRead", 2,
         [](TSpectrumNaming& n) {
             n.AppendDate = n.AppendTime = false;
             n.AutoIncrement = true;
             n.Incr_mcNumbering = 1;
             n.GlobalCounter = 7;
         },
         "Live Spectrum  007"},
    };
    for (const NameCase& c : names) {
        TSpectrumNaming n;
        n.clock = fixedClock;
        c.set(n);
        EXPECT_EQ(n.CreateSpectrumName("LR1", c.devices), c.expected) << c.name;
    }
}

TEST_F(LiveSaving, CountersMoveOnlyInAcquiringPassesAndNameTheLiveSpectra)
{
    select(2);
    TSpectrumNaming& n = m->SpectrumNames;
    n.CustomNaming = true;
    n.AppendDate = n.AppendTime = false;
    n.AutoIncrement = true;
    n.Incr_mcNumbering = 1;
    m->LiveSaving = false;
    acquire(1, 2);
    EXPECT_EQ(n.AcquisitionCounter, 1);
    EXPECT_EQ(n.GlobalCounter, 2);
    // Every device is read before any is named: both carry the count after the reads.
    EXPECT_EQ(m->LiveSpecList[0]->Text1.str(), "Live Spectrum  002");
    EXPECT_EQ(m->LiveSpecList[1]->Text1.str(), "Live Spectrum  002");
    m->PlotUpdateLiveSpec(false);
    EXPECT_EQ(n.AcquisitionCounter, 1);
    EXPECT_EQ(n.GlobalCounter, 2);
}

// ---- parallel measurement ------------------------------------------------------------------------

namespace {

// Devices that measure at once: a started device answers through the ready notice.
class ParallelDriver : public ScriptedDriver {
public:
    std::vector<int> started;
    bool startMeasurement(int deviceIndex, const AcquisitionContext&) override
    {
        started.push_back(deviceIndex);
        postReadyNotice(0, 100 + deviceIndex);
        return true;
    }
    int deviceOfReadyNotice(int handle) const override { return handle - 100; }
    bool readFinished(Spek_Type& spek, int deviceIndex, const AcquisitionContext&) override
    {
        spek.Text4 = "avantes_acquired";
        spek.StartX = 400;
        spek.dX = 1;
        spek.OrdinatenWerte.assign(4, 10.0 * deviceIndex);
        return true;
    }
};

} // namespace

class Parallel : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    RecordingHost host;
    ParallelDriver driver;
    TFrameAcquisition frame;
    TMeasurement* m = nullptr;
    void SetUp() override
    {
        initCoreSettings();
        initOptions();
        setAcquisitionHost(&host);
        setDriver(devicetype::Avantes, &driver);
        statusFeedback().busyCursor = [](bool) {};
        statusFeedback().statusPanel = [](int, const std::string&) {};
        // The wait lets the ready notices in, as the program's event loop does.
        eventPump().delay = [](int ms) { QTest::qWait(ms); };
        setReadyNoticeHandler([this](int wparam, int lparam) {
            if (m)
                m->MeasurementReady(wparam, lparam);
        });
        frame.InitialConfigure(1);
        m = frame.Measurement.get();
        activeSpectrometerProvider() = [this] { return m ? m->Spectrometer : nullptr; };
        m->Spectrometer->DeviceType = devicetype::Avantes;
        m->Spectrometer->GetDeviceList();
        m->FillSelectedDevicesList({m->Spectrometer->DeviceList, {true, true}});
        for (auto& d : m->SelectedDevices) {
            d->Connected = true;
            d->Parameters.setFloatExposureTime(2);
        }
    }
    void TearDown() override
    {
        frame.Release();
        m = nullptr;
        activeSpectrometerProvider() = nullptr;
        setReadyNoticeHandler([](int, int) {});
        setDriver(devicetype::Avantes, nullptr);
        setAcquisitionHost(nullptr);
        statusFeedback() = {};
        eventPump() = {};
    }
};

TEST_F(Parallel, AllDevicesStartAndTheirReadyNoticesFillTheRawRecords)
{
    m->PlotUpdateLiveSpec(true);
    EXPECT_EQ(driver.started, (std::vector<int>{1, 0}));
    ASSERT_EQ(m->RawSpecList.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const Spek_Type& r = *m->RawSpecList[static_cast<std::size_t>(k)];
        EXPECT_EQ(r.Text4.str(), "avantes_acquired");
        ASSERT_EQ(r.OrdinatenWerte.size(), 4u);
        EXPECT_DOUBLE_EQ(r.OrdinatenWerte[0], 10.0 * k);
    }
    EXPECT_EQ(m->SpectrumNames.GlobalCounter, 2);
    EXPECT_EQ(m->AVS_MessagespecCounter, 0);
}
