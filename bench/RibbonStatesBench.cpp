// Deriving the ribbon states must stay well under 50 ms with 10,000 spectra in the current
// view: the spectrum selector is filled again on every call.

#include "shell/MainWin.h"
#include "shell/RibbonStates.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/ViewPager.h"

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
    std::vector<QString> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back("Spectrum " + QString::number(i + 1));
    SpectraViewStateHooks& h = spectraViewStateHooks();
    h = {};
    h.read = [n](QWidget*, SpectraViewState& s) {
        s.spectraCount = n;
        s.Frame_SpekNummer = n / 2;
        s.legendVisible = true;
        return true;
    };
    h.legendTexts = [&texts](QWidget*) { return texts; };
    pageFrameHooks(ViewKind::Spectra) = {};
    pageFrameHooks(ViewKind::Spectra).create = [](platform::ViewPage& p, const QString& frameName, int) {
        auto* w = new QWidget(&p);
        w->setObjectName(frameName);
        return w;
    };
    auto win = std::make_unique<TMainWin>();
    if (!win->CurrentSpectraFrame)
        state.SkipWithError("no spectra view");
    platform::RibbonGroup* g = win->ribbonPage("atpSpectra")->addGroup("atbBench", "Bench");
    if (!win->findChild<QComboBox*>("aocbSpectraList"))
        g->addDropDown("aocbSpectraList");
    for (auto _ : state)
        win->SetRibbons();
    auto* box = win->findChild<QComboBox*>("aocbSpectraList");
    state.counters["items"] = box ? box->count() : 0;
    win.reset();
    h = {};
    pageFrameHooks(ViewKind::Spectra) = {};
}
BENCHMARK(BM_SetRibbons10000Spectra)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
