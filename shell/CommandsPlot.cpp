// Commands of the Plot/Views ribbon page.

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"
#include "platform/ribbon/ViewPager.h"
#include "view/AwSlider.h"
#include "view/FlipThrough.h"
#include "view/PeakLabels.h"
#include "view/SpectraFrame.h"

#include <QVBoxLayout>

namespace ardeno {

namespace {

// Kinds whose view this program can show; the others' commands are not offered until then.
bool viewKindBuilt(int kind)
{
    // Only the three page kinds looped over in registerPlotCommands pass through this test; the
    // pages pushed there one by one get their enabled and visible state as arguments instead.
    return kind == ViewKind::Spectra || kind == ViewKind::Acquisition || kind == ViewKind::Identity ||
           kind == ViewKind::Automation;
}

// Builds a command that opens a page of the given kind. The Spectra page alone gets a large
// button.
CommandDef newPage(const char* id, const char* caption, int kind, bool enabled = true, bool visible = true)
{
    CommandDef d;
    d.id = id;
    d.caption = caption;
    d.guard = Guard::Free;
    d.enabled = enabled;
    d.visible = visible;
    // The kind is captured by value because the command runs long after this function has
    // returned.
    d.run = [kind](TMainWin& win) { win.CreateViewPage(kind); };
    d.ribbonPage = "atpPlot";
    d.ribbonGroup = "atbViews";
    d.large = kind == ViewKind::Spectra;
    return d;
}

CommandDef toggle(const char* id, const char* caption, const char* button, Guard guard, int minSeries,
                  void (*run)(TMainWin&))
{
    return ribbonCommand(id, caption, guard, minSeries, run, "atpPlot", "atbTools", true, button, true);
}

} // namespace

// Toggles flipping only when the view holds more spectra than the interval. With an interval of
// 10, 11 spectra toggle it, 10 are refused with a message, and an empty view is switched off
// silently. ActionAverageSpectraExecute also calls this to end flipping.
void ActionFlipThroughSpectraExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    const int count = static_cast<int>(view->Spektren.size());
    const int interval = options().Plot_FlipThrough_Interval;
    bool refused = false;
    if (count == 0) {
        view->Flipping = false;
    } else if (count > interval) {
        view->Flipping = !view->Flipping;
    } else {
        // A refusal also ends flipping that is already running, so the flag never stays set with
        // too few spectra.
        view->Flipping = false;
        refused = true;
    }
    win.UpdateFlipping(*view);
    win.SetRibbons();
    // The message waits until the view and the ribbon have been brought in line with the new flag.
    if (refused)
        ShowMessage(FlippingNotPossibleText);
}

void ActionPeakLabelsExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    view->PeakLabels_an = !view->PeakLabels_an;
    if (view->PeakLabels_an) {
        win.FillPeaklabelStatusBar();
    } else {
        // The next Zoom Reset takes away the labels' headroom.
        view->Zoomed = true;
    }
    win.SetRibbons();
    win.UpdatePeakLabels();
}

// Builds a new page with a second frame, then carries over flags, chart settings, spectra and
// cursor in that order. Each spectrum is copied into a record of its own, so later edits of one
// tab leave the other's records alone.
void ActionDuplicateTabExecute(TMainWin& win)
{
    win.DetectCurrentview();
    TFrameSpectra* source = win.CurrentSpectraFrame;
    if (!source)
        return;
    // An empty source is turned away before the page counter moves, so a refusal uses up no number
    // and creates no page.
    if (source->Spektren.empty()) {
        ShowMessage(NothingToDuplicateText);
        return;
    }
    const QString caption = "Copy of: " + (win.CurrentPage ? win.CurrentPage->caption() : QString());
    // One number names both page and frame: a counter of 4 gives Spectra_5 and FrameSpectra5.
    const int n = ++win.GlobalPageCount;
    auto* page = new platform::ViewPage("Spectra_" + QString::number(n), caption);
    page->setImageIndex(viewKindInfo(ViewKind::Spectra).imageIndex);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* copy = new TFrameSpectra(page);
    copy->setObjectName("FrameSpectra" + QString::number(n));
    // The copies are appended further down, so the list has to start empty. Otherwise the indices
    // would differ from the source's, and FlipStart and FlipEnd would point at other spectra.
    copy->Spektren.clear();
    copy->InitialConfigure(); // a fresh undo history
    copy->AdaptStyle();
    layout->addWidget(copy);
    win.AdvOfficePager1->addPage(page);

    // View flags (stacking is set below through its command's way).
    copy->Zoomed = source->Zoomed;
    copy->SpectroscopeView_an = source->SpectroscopeView_an;
    copy->PeakLabels_an = source->PeakLabels_an;
    copy->ManualLabels = source->ManualLabels;
    copy->GlobalLineWidth = source->GlobalLineWidth;
    copy->DefaultPalette = source->DefaultPalette;
    copy->PlotGridType = source->PlotGridType;
    // Chart settings: colours, axes with their current range, legend, zoom.
    platform::chart::Chart& from = *source->SpectraChart;
    // Both names are references to the live charts. The axis ranges read from the source near the
    // end are therefore its values at that moment, not a snapshot from here.
    platform::chart::Chart& to = *copy->SpectraChart;
    to.backgroundColor = from.backgroundColor;
    to.clipPoints = from.clipPoints;
    to.leftAxis() = from.leftAxis();
    to.bottomAxis() = from.bottomAxis();
    to.legend() = from.legend();
    to.zoom = from.zoom;
    to.wheelScrolls = from.wheelScrolls;
    // Spectra, display axes, scale and shift.
    for (const SpekPtr& s : source->Spektren)
        copy->Spektren.push_back(CopySpek(*s, true));
    copy->Achsen = source->Achsen;
    copy->Shifted = source->Shifted;
    copy->ShiftMode = source->ShiftMode;
    copy->BeginUpdate();
    if (source->Flipping) {
        copy->Flipping = true;
        copy->FlipStart = source->FlipStart;
        copy->FlipEnd = source->FlipEnd;
        // FlipStart and FlipEnd count from 1 and are both included. A window of 3 to 5 adds the
        // records at indices 2, 3 and 4, and Frame_SpekNummer becomes 4, the index of the last one
        // shown.
        for (int i = copy->FlipStart; i <= copy->FlipEnd; ++i)
            copy->ChartAddSpectrum(copy->Spektren[static_cast<std::size_t>(i - 1)].get(), true);
        copy->Frame_SpekNummer = copy->FlipEnd - 1;
    } else {
        for (const SpekPtr& s : copy->Spektren)
            copy->ChartAddSpectrum(s.get(), true);
        copy->Frame_SpekNummer = static_cast<int>(copy->Spektren.size()) - 1;
    }
    copy->ReCalcPlotSpectra();
    copy->EndUpdate();
    // The page becomes active before the current view is detected again, because SetRibbons and
    // UpdatePeakLabels below take no view as an argument.
    win.AdvOfficePager1->setActivePage(page);
    win.DetectCurrentview();
    copy->Setachsen();
    // One fixed axis is enough to fix both: with x zoomed to 400..700 and y automatic, y is pinned
    // to the source's present range too. This follows Setachsen so that the source's ranges have
    // the last word.
    if (!from.leftAxis().automatic() || !from.bottomAxis().automatic()) {
        to.leftAxis().setMinMax(from.leftAxis().minimum(), from.leftAxis().maximum());
        to.bottomAxis().setMinMax(from.bottomAxis().minimum(), from.bottomAxis().maximum());
    }
    // The multi cursor at the source's place; stacking goes through the view's own switch,
    // which refuses what the source could not have.
    if (source->CursorTool_an && source->MultiCursor) {
        // The cursor is switched on first, since the next lines write through copy->MultiCursor.
        copy->SetMultiCursor(true);
        copy->MultiCursor->x = source->MultiCursor->x;
        copy->MultiCursor->annotation = source->MultiCursor->annotation;
        copy->SetMultiCursorValues();
    }
    if (source->Stacked)
        copy->SetStacked(true);
    win.SetRibbons();
    if (copy->PeakLabels_an)
        win.UpdatePeakLabels();
}

void registerPlotCommands(std::vector<CommandDef>& c)
{
    // New view pages. Data, time-series and report pages are disabled: this program has no
    // view of its own for them. The EEM page is hidden (a hidden action is not
    // enabled either): the Show EEM commands open it. Automation and identification pages are offered with their views.
    c.push_back(newPage("ActionCreateSpectraPage", "new Spectra View", ViewKind::Spectra));
    c.push_back(newPage("ActionCreateDataPage", "new Data View", ViewKind::Data, false, false));
    c.push_back(newPage("ActionCreateEEMPage", "new EEM View", ViewKind::EEM, true, false));
    c.push_back(newPage("ActionCreateTimeseriesPage", "new Time Series View", ViewKind::TimeSeries, false));
    c.push_back(newPage("ActionCreateReportPage", "new Evaluation View", ViewKind::Report, false));
    // All three kinds are accepted by viewKindBuilt, so all three commands are added, in the order
    // listed here. Taking a kind out of that function drops its command without touching this
    // loop.
    for (auto [id, caption, kind] : {std::tuple{"ActionCreateAutomationPage", "new Automation View", ViewKind::Automation},
                                     std::tuple{"ActionCreateIdentityPage", "new Identification View", ViewKind::Identity},
                                     std::tuple{"ActionCreateAcquisitionPage", "new Acquisition View",
                                                ViewKind::Acquisition}})
        if (viewKindBuilt(kind))
            c.push_back(newPage(id, caption, kind));

    CommandDef close;
    close.id = "ActionCloseView";
    close.caption = "Close View";
    close.guard = Guard::Free;
    close.run = [](TMainWin& win) {
        win.CloseActivePage();
        win.SetRibbons();
    };
    close.ribbonPage = "atpPlot";
    close.ribbonGroup = "atbViews";
    c.push_back(std::move(close));

    CommandDef duplicate;
    duplicate.id = "ActionDuplicateTab";
    duplicate.caption = "Duplicate Tab";
    duplicate.guard = Guard::N;
    duplicate.run = [](TMainWin& win) { ActionDuplicateTabExecute(win); };
    duplicate.ribbonPage = "atpPlot";
    duplicate.ribbonGroup = "atbViews";
    c.push_back(std::move(duplicate));

    c.push_back(toggle("ActionPeakLabels", "Peak Labels", "agbPeakLabels", Guard::S, 1, &ActionPeakLabelsExecute));
    // The hint is set through the last element, so this has to stay directly behind its own
    // push_back.
    c.back().hint = "Show/Hide Peak Label tools";
    // The minimum is 0 series here, not 1 as for the peak labels; ActionFlipThroughSpectraExecute
    // deals with an empty view itself.
    c.push_back(
        toggle("ActionFlipThroughSpectra", "Flip through", "agbFlipping", Guard::S, 0, &ActionFlipThroughSpectraExecute));
    registerAppearanceCommands(c);
    registerDisplayModeCommands(c);
}

} // namespace ardeno
