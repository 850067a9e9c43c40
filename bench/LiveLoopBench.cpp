// Continuous live acquisition from the simulated ASEQ spectrometer (3,648 pixels, 50 ms
// exposure, 20 spectra a second) with dark subtraction, transmittance, baseline and smoothing
// switched on and the offscreen live view redrawn after each pass. The budget is the work
// outside the device's wait: at most 10 ms a pass (a fifth of one core). The device wait of
// the same run is reported beside it as the reference figure.

#include "shell/Acquire.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "acquisition/AcquisitionFrame.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"
#include "view/SpectraFrame.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace ardeno;

namespace {

using Clock = std::chrono::steady_clock;

// The ASEQ driver with the time its reads take.
class TimedDriver : public DeviceDriver {
public:
    explicit TimedDriver(DeviceDriver& inner) : inner_(inner) {}
    double readSeconds = 0;

    void getDeviceList(std::vector<std::string>& list) override { inner_.getDeviceList(list); }
    bool connect(int index) override { return inner_.connect(index); }
    bool read(Spek_Type& s, int index, const AcquisitionContext& c) override
    {
        const auto t0 = Clock::now();
        const bool ok = inner_.read(s, index, c);
        readSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        return ok;
    }
    bool disconnect() override { return inner_.disconnect(); }
    void setExposure(int index, double ms) override { inner_.setExposure(index, ms); }
    void parametersChanged(int index) override { inner_.parametersChanged(index); }
    bool averagesInside() const override { return inner_.averagesInside(); }

private:
    DeviceDriver& inner_;
};

class QuietPrompts : public Prompts {
public:
    void showMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool askYesNo(const std::string&, bool answer) override { return answer; }
    int askChoice(const std::string&, const std::string&, const std::vector<std::string>&, int index) override
    {
        return index;
    }
    std::optional<std::string> askText(const std::string&, const std::string&, const std::string& text) override
    {
        return text;
    }
};

void BM_ContinuousLivePass(benchmark::State& state)
{
    ardeno::bench::application();
    QuietPrompts prompts;
    setPrompts(&prompts);
    // A private settings file and data folder: the window reads and writes both.
    QTemporaryDir home;
    platform::setSettingsRoot(home.path() + "/config");
    initCoreSettings();
    platform::initFolders(home.path() + "/Ardeno");
    initOptions();
    TimedDriver timed(*driverFor(devicetype::Aseq));
    setDriver(devicetype::Aseq, &timed);
    {
        auto win = std::make_unique<TMainWin>();
        win->show();
        TActionDataModule1& commands = *ActionDataModule1();
        const auto run = [&commands](const char* id) { commands.action(QString::fromLatin1(id))->trigger(); };
        run("ActionCreateAcquisitionPage");
        run("ActionAcqASEQ");
        run("ActionAcqConnect");
        TFrameAcquisition* frame = win->CurrentAcquisitionFrame;
        if (!frame || !frame->Measurement->Spectrometer->Connected) {
            state.SkipWithError("the simulated spectrometer did not connect");
            setDriver(devicetype::Aseq, nullptr);
            return;
        }
        acquireControls(*win).aseAcqExpTime->setValue(50);
        TMeasurement& m = *frame->Measurement;

        // Dark, reference, then the sample in transmittance with baseline and smoothing.
        ::setenv("ARDENO_SIM_ASEQ_SCENE", "dark", 1);
        run("ActionAcqAcquire");
        run("ActionAcqSetDark");
        run("ActionAcqDarkspectrum");
        ::setenv("ARDENO_SIM_ASEQ_SCENE", "lamp", 1);
        run("ActionAcqAcquire");
        run("ActionAcqSetReference");
        run("ActionAcqMMTransmittance");
        run("ActionAcqPPAdvBaseline");
        run("ActionAcqPPAdvSmooth");
        ::setenv("ARDENO_SIM_ASEQ_SCENE", "sample", 1);

        // The passes of a continuous run, each followed by the chart's redraw.
        m.AcquisitionMode = 1;
        m.Acquiring = true;
        platform::chart::Chart& chart = *frame->acqu_frame->SpectraChart;
        double outside = 0, device = 0;
        for (auto _ : state) {
            timed.readSeconds = 0;
            const auto t0 = Clock::now();
            m.PlotUpdateLiveSpec(true);
            chart.repaint();
            ProcessEvents();
            const double pass = std::chrono::duration<double>(Clock::now() - t0).count();
            device += timed.readSeconds;
            outside += pass - timed.readSeconds;
        }
        m.Acquiring = false;
        const auto n = static_cast<double>(state.iterations());
        state.counters["outside_wait_ms"] = 1e3 * outside / n;
        state.counters["device_wait_ms"] = 1e3 * device / n;
        state.counters["points"] = frame->acqu_frame->Spektren.empty() ? 0 : frame->acqu_frame->Spektren[0]->AnzahlWerte;
        ::unsetenv("ARDENO_SIM_ASEQ_SCENE");
        win.reset();
    }
    setDriver(devicetype::Aseq, nullptr);
}
BENCHMARK(BM_ContinuousLivePass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
