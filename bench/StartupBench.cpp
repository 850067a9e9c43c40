// Start-up to the first painted window: the main window created as main() creates it, shown
// and painted once (offscreen). Beside it the peer of the same run: the same, with the whole
// look applied to the finished window once more after it is shown (style, palette and style
// sheet), as start-up once did; x_peer is the start-up's time over the peer's. Goal: 0.5 s.

#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/ribbon/AppStyle.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

using namespace ardeno;

namespace {

void startUp(benchmark::State& state, bool styledAgain)
{
    bench::application();
    const bench::LoopClock clock;
    for (auto _ : state) {
        initCoreSettings();
        initOptions();
        platform::applyAppLook({});
        auto win = std::make_unique<TMainWin>();
        win->show();
        if (styledAgain) {
            // What showing the window did before: every widget styled anew, once (here with the
            // other look, as a look already applied is not applied again).
            const platform::AppLook look = platform::currentAppLook();
            platform::applyAppLook({!look.dark, look.accent});
        }
        win->repaint();
        benchmark::DoNotOptimize(win.get());
        state.PauseTiming();
        win.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (styledAgain)
        bench::notePeer(state, "styled again", clock);
    else
        bench::showPeer(state, "styled again");
}

void BM_StartUpStyledAgainOnceShown(benchmark::State& state) { startUp(state, true); }
void BM_StartUpToPaintedWindow(benchmark::State& state) { startUp(state, false); }

} // namespace

BENCHMARK(BM_StartUpStyledAgainOnceShown)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StartUpToPaintedWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
