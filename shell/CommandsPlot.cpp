// Commands of the Plot/Views ribbon page.

#include "shell/Commands.h"
#include "shell/MainWin.h"

namespace ardeno {

namespace {

CommandDef newPage(const char* id, const char* caption, int kind, bool enabled = true, bool visible = true)
{
    CommandDef d;
    d.id = id;
    d.caption = caption;
    d.guard = Guard::Free;
    d.enabled = enabled;
    d.visible = visible;
    d.run = [kind](TMainWin& win) { win.CreateViewPage(kind); };
    d.ribbonPage = "atpPlot";
    d.ribbonGroup = "atbViews";
    d.large = kind == ViewKind::Spectra;
    return d;
}

} // namespace

void registerPlotCommands(std::vector<CommandDef>& c)
{
    // New view pages; data and EEM pages are not offered yet, time series and report
    // pages have no view of their own.
    c.push_back(newPage("ActionCreateSpectraPage", "new Spectra View", ViewKind::Spectra));
    c.push_back(newPage("ActionCreateDataPage", "new Data View", ViewKind::Data, false, false));
    c.push_back(newPage("ActionCreateEEMPage", "new EEM View", ViewKind::EEM, false, false));
    c.push_back(newPage("ActionCreateTimeseriesPage", "new Time Series View", ViewKind::TimeSeries, false));
    c.push_back(newPage("ActionCreateReportPage", "new Evaluation View", ViewKind::Report, false));
    c.push_back(newPage("ActionCreateAutomationPage", "new Automation View", ViewKind::Automation));
    c.push_back(newPage("ActionCreateIdentityPage", "new Identification View", ViewKind::Identity));
    c.push_back(newPage("ActionCreateAcquisitionPage", "new Acquisition View", ViewKind::Acquisition));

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
}

} // namespace ardeno
