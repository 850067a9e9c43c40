// Opening 1,000 delimited-text files of 2,000 points each into one spectra view, as File
// Open does for a multi-selection (records, series, display types, one update bracket), up to
// the spectra painted in the shown view at 1600 x 900.
// Goal: under 2 seconds. Reports the resident memory the opening adds at its peak
// (peak_rss_added_MB): the heap's free memory goes back to the system and the process's
// high-water mark is reset before it, and what the process held then is taken off, so what
// earlier benchmarks (or iterations) left does not count.

#include "BenchSupport.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/chart/Chart.h"
#include "shell/FileOpen.h"
#include "view/SpectraFrame.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

std::vector<OpenFileEntry> writeCsvFiles(const std::string& dir, int files, int points)
{
    std::vector<OpenFileEntry> entries;
    std::string text;
    for (int f = 0; f < files; ++f) {
        text.clear();
        char line[64];
        for (int i = 0; i < points; ++i) {
            const int n = std::snprintf(line, sizeof line, "%.2f,%.6f\n", 400.0 + 0.25 * i, 0.5 + 0.001 * ((i * 7 + f) % 997));
            text.append(line, static_cast<std::size_t>(n));
        }
        char fileName[32];
        std::snprintf(fileName, sizeof fileName, "s%04d.csv", f);
        std::ofstream(dir + fileName, std::ios::binary) << text;
        entries.push_back({dir + fileName, std::nullopt});
    }
    return entries;
}

void BM_FileOpenThousandCsv(benchmark::State& state)
{
    bench::application();
    initCoreSettings();
    initOptions();
    options().Plot_FlipThrough_Automatic = false; // every file gets its series
    QTemporaryDir tmp;
    const auto entries = writeCsvFiles(tmp.path().toStdString() + "/", 1000, 2000);
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<TFrameSpectra>();
        view->resize(1600, 900);
        view->InitialConfigure();
        view->show();
        QApplication::processEvents();
        malloc_trim(0);
        const double before = bench::residentMemoryMB("VmRSS");
        if (!bench::resetPeakMemory())
            state.SkipWithError("the peak memory cannot be reset here");
        state.ResumeTiming();
        const OpenIntoViewResult r = openFilesIntoView(*view, entries, nullptr);
        benchmark::DoNotOptimize(r.spectraAdded);
        // What the user waits for: the opened spectra painted.
        view->SpectraChart->repaint();
        state.PauseTiming();
        state.counters["chart_width"] = view->SpectraChart->width();
        if (r.spectraAdded != 1000)
            state.SkipWithError("not every file was read");
        state.counters["peak_rss_added_MB"] = bench::peakMemoryMB() - before;
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileOpenThousandCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
