// The spectra list commands on a view of 5,000 spectra of 2,000 points (shown offscreen at
// 1600 x 900): removing the hidden half, sorting the legends A to Z and reversing the list,
// each with the undo snapshot the commands take first, the curves recomputed and one redraw.
// Goal: under 200 ms each. The reference is one copy of every y value of the view; its figure
// of the same run is shown beside each (x_peer). snapshot_ms is the undo snapshot's share,
// and BM_UndoSnapshot times the snapshot alone.

#include "view/SpectraFrame.h"
#include "view/SpectraListEdits.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Undo.h"
#include "platform/chart/Chart.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>

using namespace ardeno;

namespace {

constexpr int Spectra = 5000, Points = 2000;

std::unique_ptr<TFrameSpectra> openView()
{
    SpekList list = bench::makeSpectra(Spectra, Points, 300, 0.35, [](int s, int i) {
        return std::sin(0.01 * i + 0.001 * s);
    });
    auto view = std::make_unique<TFrameSpectra>();
    view->resize(1600, 900);
    view->show();
    QApplication::processEvents();
    view->InitialConfigure();
    view->GlobalLineWidth = 0;
    view->BeginUpdate();
    int s = 0;
    for (SpekPtr& p : list) {
        // Legends in a scrambled order, so that sorting moves most spectra.
        p->Text1 = "sample " + std::to_string((s++ * 7919) % Spectra);
        view->Spektren.push_back(std::move(p));
        view->ChartAddSpectrum(view->Spektren.back().get(), false);
    }
    view->ReCalcPlotSpectra();
    view->EndUpdate();
    view->SpectraChart->updateCache();
    return view;
}

// The time the snapshots of a benchmark took.
double& snapshotSeconds()
{
    static double seconds = 0;
    return seconds;
}

// What the commands do before they change the list: the undo snapshot of the view.
void snapshot(TFrameSpectra& view, const char* name)
{
    const auto start = std::chrono::steady_clock::now();
    if (view.UndoContainer)
        view.UndoContainer->AddUndoItem(view.Spektren, view.Achsen, name);
    snapshotSeconds() += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void showSnapshot(benchmark::State& state)
{
    state.counters["snapshot_ms"] = snapshotSeconds() * 1e3 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    snapshotSeconds() = 0;
}

// The chart's work after a list command: curves recomputed, one redraw.
void redraw(TFrameSpectra& view)
{
    view.ReCalcPlotSpectra();
    view.SpectraChart->updateCache();
}

void BM_RemoveHiddenHalf(benchmark::State& state)
{
    bench::startViews();
    for (auto _ : state) {
        state.PauseTiming();
        auto view = openView();
        for (int k = 0; k < view->SpectraChart->seriesCount(); k += 2)
            view->SpectraChart->series(k)->active = false;
        state.ResumeTiming();
        snapshot(*view, "remove hidden spectra");
        const int removed = removeHiddenSpectra(*view);
        redraw(*view);
        state.PauseTiming();
        if (removed != Spectra / 2)
            state.SkipWithError("not half of the spectra removed");
        view.reset();
        state.ResumeTiming();
    }
    bench::showPeer(state, "copy");
    showSnapshot(state);
}

void BM_SortAZ(benchmark::State& state)
{
    bench::startViews();
    auto view = openView();
    for (auto _ : state) {
        snapshot(*view, "sort A-Z");
        QStringList legends;
        for (const SpekPtr& s : view->Spektren)
            legends.append(QString::fromStdString(s->Text1.str()));
        reorderSpectra(*view, sortedPositions(legends, false));
        redraw(*view);
        state.PauseTiming();
        // Scrambled again for the next round.
        std::vector<int> scramble(view->Spektren.size());
        for (std::size_t k = 0; k < scramble.size(); ++k)
            scramble[k] = int((k * 7919) % scramble.size());
        reorderSpectra(*view, scramble);
        state.ResumeTiming();
    }
    bench::showPeer(state, "copy");
    showSnapshot(state);
}

void BM_Reverse(benchmark::State& state)
{
    bench::startViews();
    auto view = openView();
    std::vector<int> order(view->Spektren.size());
    std::iota(order.rbegin(), order.rend(), 0);
    const bench::LoopClock clock;
    for (auto _ : state) {
        snapshot(*view, "reverse order");
        reorderSpectra(*view, order);
        redraw(*view);
    }
    bench::showPeer(state, "copy", clock);
    showSnapshot(state);
}

// The undo snapshot alone, as the list commands take it (the stack full, so each snapshot
// also drops the oldest).
void BM_UndoSnapshot(benchmark::State& state)
{
    bench::startViews();
    auto view = openView();
    const bench::LoopClock clock;
    for (auto _ : state)
        snapshot(*view, "snapshot");
    bench::showPeer(state, "copy", clock);
    snapshotSeconds() = 0;
}

// Reference: one copy of every y value of such a view.
void BM_ReferenceCopyAllValues(benchmark::State& state)
{
    std::vector<double> from(std::size_t(Spectra) * Points, 1.0), to(from.size());
    const bench::LoopClock clock;
    for (auto _ : state) {
        std::copy(from.begin(), from.end(), to.begin());
        benchmark::DoNotOptimize(to.data());
    }
    bench::notePeer(state, "copy", clock);
}

} // namespace

BENCHMARK(BM_ReferenceCopyAllValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveHiddenHalf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SortAZ)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Reverse)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
