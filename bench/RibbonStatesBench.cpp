// Deriving the ribbon states must stay well under 50 ms with 10,000 spectra in the current
// view: the spectrum selector is filled again on every call.

#include "shell/MainWin.h"
#include "shell/RibbonStates.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/ViewPager.h"
#include "view/SpectraFrame.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>

#include <memory>

using namespace ardeno;

namespace {

void BM_SetRibbons10000Spectra(benchmark::State& state)
{
    ardeno::bench::application();
    initCoreSettings();
    initOptions();
    const int n = 10000;
    auto win = std::make_unique<TMainWin>();
    TFrameSpectra* view = win->CurrentSpectraFrame;
    if (!view) {
        state.SkipWithError("no spectra view");
        return;
    }
    // The selector lists every spectrum; the chart's series do not matter here.
    for (int i = 0; i < n; ++i) {
        SpekPtr s = NewSpek();
        s->Text1 = ("Spectrum " + std::to_string(i + 1)).c_str();
        view->Spektren.push_back(std::move(s));
    }
    view->Frame_SpekNummer = n / 2;
    platform::RibbonGroup* g = win->ribbonPage("atpSpectra")->addGroup("atbBench", "Bench");
    if (!win->findChild<QComboBox*>("aocbSpectraList"))
        g->addDropDown("aocbSpectraList");
    for (auto _ : state)
        win->SetRibbons();
    auto* box = win->findChild<QComboBox*>("aocbSpectraList");
    state.counters["items"] = box ? box->count() : 0;
    view->Spektren.clear();
    win.reset();
}
BENCHMARK(BM_SetRibbons10000Spectra)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
