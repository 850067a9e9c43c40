// The range tools of the Analyze page: Extract Data, Center of Gravity and the two
// integrations wait for an x range dragged on the chart (the integrations reuse the range of
// the last integration while the view shows the same x unit), give the chart its axis range
// back and open their tool window on the current view. The cut-off window of the Process
// page works on the view the same way.

#include "shell/Commands.h"
#include "shell/MainWin.h"
#include "shell/ProcessCommands.h"

#include "core/Prompts.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartParts.h"
#include "view/CutOffDialog.h"
#include "view/ExtractDataDialog.h"
#include "view/RangeDialogs.h"
#include "view/SpectraFrame.h"

#include <QCheckBox>

namespace ardeno {

namespace {

enum class RangeTool { ExtractData, CenterOfGravity, IntegrateArea, IntegrateBaseline };

// The tool windows, each created on first use; one bound to another view is replaced. The
// window gets its range and baseline kind before it is shown.
template <class W>
void toolWindow(QPointer<QWidget>& slot, TMainWin& win, TFrameSpectra& view, int width, bool baseline, double left,
                double right)
{
    auto* open = qobject_cast<W*>(slot.data());
    if (open && open->view() != &view) {
        open->close();
        slot = nullptr;
        open = nullptr;
    }
    W* w = open ? open : new W(view, &win);
    w->setWithBaseline(baseline);
    w->setRange(left, right);
    showToolWindow(slot, [w]() -> QWidget* { return w; }, width, 420);
}

QPointer<QWidget>& windowSlot(RangeTool tool)
{
    static QPointer<QWidget> extract, gravity, area;
    switch (tool) {
    case RangeTool::ExtractData: return extract;
    case RangeTool::CenterOfGravity: return gravity;
    default: return area;
    }
}

void runRangeTool(TMainWin& win, RangeTool tool, const char* caption)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame;
    if (!view)
        return;
    const bool integration = tool == RangeTool::IntegrateArea || tool == RangeTool::IntegrateBaseline;
    if (view->Flipping && tool != RangeTool::ExtractData) {
        ShowMessage(integration ? IntegrationFlippingText : GravityFlippingText);
        return;
    }
    platform::chart::ChartAxis& bottom = view->SpectraChart->bottomAxis();
    const bool automatic = bottom.automatic();
    const double min = bottom.minimum(), max = bottom.maximum();

    // An integration reuses the last integration's range, unless the view shows another x
    // unit than the one that range was taken in.
    const TIntegrationRange& last = IntegrationRange();
    if (integration && (last.start != -1 || last.end != -1) && last.xTyp == view->Achsen.XTyp) {
        view->MouseDone = true;
        view->MouseRect.Left = last.start;
        view->MouseRect.Right = last.end;
    } else {
        const RangeWait wait = waitForMouseRange(win, view, 1, rangePrompt(caption));
        if (wait == RangeWait::ViewGone || !view)
            return;
        if (wait == RangeWait::Cancelled) {
            win.SetRibbons();
            return;
        }
    }
    // The drag chose a range; it does not zoom.
    if (automatic)
        bottom.setAutomatic(true);
    else
        bottom.setMinMax(min, max);
    view->SpectraChart->changed();

    const double left = view->MouseRect.Left, right = view->MouseRect.Right;
    switch (tool) {
    case RangeTool::ExtractData:
        toolWindow<TExtractDataDia>(windowSlot(tool), win, *view, 535, true, left, right);
        break;
    case RangeTool::CenterOfGravity:
        toolWindow<TCenterofGravityDia>(windowSlot(tool), win, *view, 330, false, left, right);
        break;
    case RangeTool::IntegrateArea:
    case RangeTool::IntegrateBaseline:
        IntegrationRange() = {left, right, view->Achsen.XTyp};
        toolWindow<TAreaUnderCurveDia>(windowSlot(tool), win, *view, 340, tool == RangeTool::IntegrateBaseline, left,
                                       right);
        break;
    }
    win.SetRibbons();
}

// "Spectrum Part Cut off ...": the one cut-off window, on the current view, with all its
// boxes free (the live settings may have locked two).
void ActionCutOffSpectrumExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    if (TCutOffDia* dia = ShowCutOffWindow(win, *view))
        for (QCheckBox* box : {dia->aocb_AlleRechnen, dia->aocb_OrgLoeschen})
            box->setEnabled(true);
}

} // namespace

TCutOffDia* ShowCutOffWindow(TMainWin& win, TFrameSpectra& view)
{
    static QPointer<QWidget> slot;
    // A window closed a moment ago is on its way out; one on another view is closed.
    auto* open = qobject_cast<TCutOffDia*>(slot.data());
    if (open && (!open->isVisible() || open->view() != &view)) {
        open->close();
        slot = nullptr;
        open = nullptr;
    }
    showToolWindow(
        slot, [&]() -> QWidget* { return new TCutOffDia(view, &win); }, 330, 230);
    // Shown again: it takes the view's list anew.
    if (open)
        open->Activate();
    win.SetRibbons();
    auto* dia = qobject_cast<TCutOffDia*>(slot.data());
    if (dia)
        dia->Starting = false;
    return dia;
}

void registerRangeToolCommands(std::vector<CommandDef>& c)
{
    const auto command = [&c](const char* id, const char* caption, RangeTool tool) {
        c.push_back(ribbonCommand(
            id, caption, Guard::S, 1, [tool, caption](TMainWin& win) { runRangeTool(win, tool, caption); },
            "atpAnalyze", "atbRanges"));
    };
    command("ActionIntegrateArea", "Integration by Area", RangeTool::IntegrateArea);
    command("ActionIntegrateBaseline", "Integration with Baseline", RangeTool::IntegrateBaseline);
    command("ActionCenterOfGravity", "Center of Gravity...", RangeTool::CenterOfGravity);
    command("ActionExtractData", "Extract Data...", RangeTool::ExtractData);
    c.push_back(ribbonCommand("ActionCutOffSpectrum", "Spectrum Part Cut off ...", Guard::S, 1,
                              &ActionCutOffSpectrumExecute, "atpProcess", "atbCorrections"));
}

} // namespace ardeno
