// A processing sequence as a user runs it from the automation view: 1,000 own list files of
// 2,048 points from a folder in batches of 100, then Remove Spikes, Advanced Smoothing,
// Advanced Baseline, Normalize (Peak) and Save Data (Batch) as own list files, Live
// Processing off. Wall time of the whole run, reading and writing included; plain_read_ms is
// the time the same run takes to read the input files' bytes alone. Goal: under 10 s.

#include "automation/AutomationFrame.h"
#include "automation/StepCatalogue.h"
#include "automation/StepPanels.h"
#include "core/FileIO.h"
#include "core/Prompts.h"
#include "formats/TqdFile.h"
#include "platform/Platform.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

constexpr int Files = 1000, Points = 2048;

// The input folder, written once; removed with the output when the run ends.
struct Folders {
    fs::path root = fs::temp_directory_path() / ("ardeno_bench_seq_" + std::to_string(::getpid()));
    fs::path input = root / "in";
    fs::path output = root / "out";
    Folders()
    {
        fs::create_directories(input);
        const SpekList list = bench::makeSpectra(Files, Points, 400, 0.25, [](int s, int i) {
            return 0.1 + 0.0002 * i + std::exp(-std::pow((i - 900 - s % 50) / 30.0, 2)) + (i == 1500 ? 4.0 : 0.0);
        });
        for (int k = 0; k < Files; ++k) {
            SpekList one;
            one.push_back(CopySpek(*list[std::size_t(k)], true));
            one.back()->Text1 = "sample " + std::to_string(k + 1);
            char name[32];
            std::snprintf(name, sizeof name, "s%04d.tqd", k + 1);
            SaveTqdListFile(one, (input / name).string());
        }
    }
    ~Folders()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void addStep(TFrameAutomation& a, const char* method)
{
    ActionDataModule1()->execute("ActionAutomate_MethodAdd");
    a.atcbAutomationSteps->pick(stepNodeOfMethod(method)->node);
}

void BM_SequenceOfFiveStepsOver1000Files(benchmark::State& state)
{
    bench::startViews();
    platform::installEventPump();
    bench::SilentPrompts silent;
    setPrompts(&silent);
    static const Folders folders;
    auto win = std::make_unique<TMainWin>();
    ActionDataModule1()->execute("ActionCreateAutomationPage");
    TFrameAutomation* a = win->CurrentAutomationFrame;
    if (!a) {
        state.SkipWithError("no automation view");
        return;
    }
    a->LiveProcessing = false;
    addStep(*a, "From Files");
    a->setControlValue("aorgAut_Datain_FromFiles", std::int32_t(1));
    a->setControlValue("aebAut_DataIn_FromFiles", folders.input.string() + "/");
    a->setControlValue("aocbAut_DataIn_useChunks", true);
    a->setControlValue("aeAut_DataIn_Chunks", std::int32_t(100));
    for (const char* method : {"Remove Spikes", "Advanced Smoothing", "Advanced Baseline", "Normalize (Peak)"})
        addStep(*a, method);
    addStep(*a, "Save Data (Batch)");
    a->setControlValue("SaveType", std::int32_t(3));
    a->setControlValue("SaveOutput", std::int32_t(0));
    a->setControlValue("SaveLocation", std::int32_t(1));
    a->setControlValue("CheckBoxSpekName", true);
    a->setControlValue("ESpekname", std::string("out"));
    a->setControlValue("EFileLocation", folders.output.string());

    // The reference: the input files' bytes read alone.
    const auto start = std::chrono::steady_clock::now();
    for (const auto& entry : fs::directory_iterator(folders.input))
        benchmark::DoNotOptimize(readWholeFile(entry.path().string()).data());
    const std::chrono::duration<double, std::milli> plain = std::chrono::steady_clock::now() - start;

    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folders.output);
        fs::create_directories(folders.output);
        state.ResumeTiming();
        ActionDataModule1()->execute("ActionAutomate_RunSq");
    }
    long written = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folders.output))
        ++written;
    state.counters["files_written"] = static_cast<double>(written);
    state.counters["plain_read_ms"] = plain.count();
    win.reset();
    setPrompts(nullptr);
}
BENCHMARK(BM_SequenceOfFiveStepsOver1000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
