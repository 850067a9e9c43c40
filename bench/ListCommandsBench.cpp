// The spectra list commands as a user meets them: the main window shown (offscreen) at
// 1600 x 900, its current view holding 5,000 spectra of 2,000 points, and each command run as
// its ribbon button runs it (the undo snapshot first, the list changed, the curves recomputed,
// the ribbon and status bar brought up to date) until the window has painted the chart once
// more. The undo stack is full beforehand, so each snapshot also drops the oldest, as after a
// user's first few commands. Commands: removing the hidden half, removing the last spectrum,
// sorting the legends A to Z and Z to A, and reversing the list. Goal: under 200 ms each.
// The reference is one copy of every y value of the view; its figure of the same run is shown
// beside each (peer_ms, and x_peer where the loop is timed whole). BM_UndoSnapshot times the
// snapshot alone.

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Undo.h"
#include "platform/chart/Chart.h"
#include "view/SpectraFrame.h"
#include "view/SpectraListEdits.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

constexpr int Spectra = 5000, Points = 2000;

// The shown main window with the spectra in its current view, every chart redraw counted.
class ShownWindow {
public:
    ShownWindow()
    {
        bench::startViews();
        setPrompts(&prompts_);
        win_ = std::make_unique<TMainWin>();
        win_->resize(1600, 900);
        win_->show();
        QApplication::processEvents();
        auto& chart = *view().SpectraChart;
        auto draw = chart.afterDraw;
        chart.afterDraw = [this, draw](platform::chart::Canvas& canvas) {
            if (draw)
                draw(canvas);
            ++redraws_;
        };
        fill();
    }
    ~ShownWindow()
    {
        win_.reset();
        setPrompts(nullptr);
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    TFrameSpectra& view() const { return *win_->CurrentSpectraFrame; }

    // The view emptied and filled with the spectra, legends in a scrambled order (so that
    // sorting moves most spectra), painted; the undo stack full.
    void fill()
    {
        TFrameSpectra& v = view();
        v.BeginUpdate();
        v.RemoveAllSpectra();
        SpekList list = bench::makeSpectra(Spectra, Points, 300, 0.35, [](int s, int i) {
            return std::sin(0.01 * i + 0.001 * s);
        });
        int s = 0;
        for (SpekPtr& p : list) {
            p->Text1 = "sample " + std::to_string((s++ * 7919) % Spectra);
            v.Spektren.push_back(std::move(p));
            v.ChartAddSpectrum(v.Spektren.back().get(), false);
        }
        v.GlobalLineWidth = 0; // as when more than 100 spectra are opened
        v.ReCalcPlotSpectra();
        v.Setachsen();
        v.EndUpdate();
        if (v.UndoContainer)
            while (v.UndoContainer->Steps() < options().UndoSteps)
                v.UndoContainer->AddUndoItem(v.Spektren, v.Achsen, "opened");
        win_->SetRibbons();
        paint();
    }
    // Hides every second series, as its legend check box does.
    void hideHalf()
    {
        auto& chart = *view().SpectraChart;
        for (int k = 0; k < chart.seriesCount(); k += 2)
            chart.series(k)->active = false;
        chart.changed();
        paint();
    }
    // The window's pending paints.
    void paint() const { QApplication::processEvents(); }

    // Runs a command as its ribbon button does, then lets the window paint; false when the
    // command was refused or the chart was not drawn exactly once.
    bool run(const char* command)
    {
        const int before = redraws_;
        if (!ActionDataModule1()->execute(QString::fromLatin1(command)))
            return false;
        paint();
        return redraws_ == before + 1;
    }

    bool sized() const
    {
        const auto* chart = view().SpectraChart;
        return chart->isVisible() && chart->width() >= 1000 && chart->height() >= 500;
    }

private:
    bench::SilentPrompts prompts_;
    std::unique_ptr<TMainWin> win_;
    int redraws_ = 0;
};

// Each iteration: `prepare` (untimed), then the command and the paint.
void runCommand(benchmark::State& state, const char* command, const std::function<void(ShownWindow&)>& prepare,
                const std::function<bool(const TFrameSpectra&)>& check)
{
    ShownWindow window;
    if (!window.sized()) {
        state.SkipWithError("the chart is not at the window's size");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (prepare)
            prepare(window);
        state.ResumeTiming();
        if (!window.run(command))
            state.SkipWithError("the command was refused or the chart not drawn once");
        state.PauseTiming();
        if (!check(window.view()))
            state.SkipWithError("the list is not as the command leaves it");
        state.ResumeTiming();
    }
    state.counters["plot_px"] = window.view().SpectraChart->plotRect().width();
    bench::showPeer(state, "copy");
}

// The legends in the order the sort commands give them (the list dialog's sort order).
std::vector<std::string> sortedLegends(const TFrameSpectra& v, bool descending)
{
    QStringList legends;
    for (const SpekPtr& s : v.Spektren)
        legends.append(QString::fromStdString(s->Text1.str()));
    std::vector<std::string> out;
    for (int k : sortedPositions(legends, descending))
        out.push_back(legends[k].toStdString());
    return out;
}

std::vector<std::string> legends(const TFrameSpectra& v)
{
    std::vector<std::string> out;
    for (const SpekPtr& s : v.Spektren)
        out.push_back(s->Text1.str());
    return out;
}

void sortBenchmark(benchmark::State& state, const char* command, bool descending)
{
    std::vector<std::string> expected;
    runCommand(
        state, command,
        [&expected, descending](ShownWindow& w) {
            w.fill();
            expected = sortedLegends(w.view(), descending);
        },
        [&expected](const TFrameSpectra& v) { return legends(v) == expected; });
}

void BM_RemoveHiddenHalf(benchmark::State& state)
{
    runCommand(
        state, "ActionRemoveHidden",
        [](ShownWindow& w) {
            w.fill();
            w.hideHalf();
        },
        [](const TFrameSpectra& v) { return v.Spektren.size() == Spectra / 2; });
}

void BM_RemoveLastSpectrum(benchmark::State& state)
{
    int expected = Spectra;
    runCommand(
        state, "ActionRemoveLastSpectrum", nullptr,
        [&expected](const TFrameSpectra& v) { return int(v.Spektren.size()) == --expected; });
}

void BM_SortAZ(benchmark::State& state) { sortBenchmark(state, "ActionSpectraSortAZ", false); }
void BM_SortZA(benchmark::State& state) { sortBenchmark(state, "ActionSpectraSortZA", true); }

void BM_Reverse(benchmark::State& state)
{
    std::string first;
    runCommand(
        state, "ActionSpectraListReverse",
        [&first](ShownWindow& w) { first = w.view().Spektren.front()->Text1.str(); },
        [&first](const TFrameSpectra& v) { return v.Spektren.back()->Text1.str() == first; });
}

// The undo snapshot alone, as the list commands take it (the stack full, so each snapshot
// also drops the oldest).
void BM_UndoSnapshot(benchmark::State& state)
{
    ShownWindow window;
    TFrameSpectra& v = window.view();
    const bench::LoopClock clock;
    for (auto _ : state)
        v.UndoContainer->AddUndoItem(v.Spektren, v.Achsen, "snapshot");
    bench::showPeer(state, "copy", clock);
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
BENCHMARK(BM_RemoveLastSpectrum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SortAZ)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SortZA)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Reverse)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
