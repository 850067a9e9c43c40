// Commands of the Fluorescence/EEM ribbon page: the fluorescence correction, excitation series
// and scatter removal dialogs, showing the spectra of a view as an EEM on a new EEM page, and
// the layout, plot type, colour scheme and grid-line toggles of the current EEM view.

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/Prompts.h"
#include "platform/ribbon/StatusBar.h"
#include "processing/CorrectionDialogs.h"
#include "processing/ExcitationSeriesDialogs.h"
#include "processing/RemoveScatterDialog.h"
#include "processing/SetExWlDialog.h"
#include "shell/ProcessCommands.h"
#include "processing/FrameEEM.h"
#include "view/SpectraFrame.h"

#include <QAction>

#include <array>
#include <stdexcept>

namespace ardeno {

namespace {

// Registration turns ids, captions and small functions into command entries, while createEEMFrame
// builds the views those commands act on. The id arrays join the two halves: registration walks
// them to create the toggles, and createEEMFrame walks them again to hand the matching actions to
// a new view. A toggle changes the current view first, then lets it mirror its state, and
// refreshes the ribbons last. showEEMOf takes the spectra from a source view, creates the EEM page
// and fills it in a fixed order.
constexpr std::array<const char*, 3> LayoutIds = {"ActionEEMonly", "ActionEEMatRight", "ActionEEMabove"};
// The position of an id is its plot type: index 2, ActionEEM_ContourPlot, gets the caption
// "Contour plot" and calls ChoosePlotType(2). Moving an entry here means moving its caption and
// its function too.
constexpr std::array<const char*, 4> PlotTypeIds = {"ActionEEM_SurfacePlot", "ActionEEMIsoSurface",
                                                    "ActionEEM_ContourPlot", "ActionEEM_ColorGrid"};
// The index is the number given to setColorType, so index 7 is the rainbow palette. The same index
// picks the slot in EEMCommandActions::colors.
constexpr std::array<const char*, 8> ColorIds = {"ActionEEMColor1",     "ActionEEMColor2",     "ActionEEMColor3",
                                                 "ActionEEMColorPale",  "ActionEEMColorStrong", "ActionEEMColorGray",
                                                 "ActionEEMColorGrayInversed", "ActionEEMColorRainbow"};

// Null when there is no EEM frame or when the frame is of another class, so callers have to test
// the result.
TFrameEEM* currentEEM(TMainWin& win) { return qobject_cast<TFrameEEM*>(win.CurrentEEMFrame.data()); }

// A toggle of the current EEM view; without one it only restores the checked states.
CommandDef eemToggle(const char* id, const char* caption, const char* group, void (*apply)(TFrameEEM&))
{
    CommandDef d;
    d.id = id;
    d.caption = caption;
    d.guard = Guard::Free;
    d.checkable = true;
    // The closure keeps the bare id pointer, not a copy of the text, so id must outlive the
    // command. The string literals passed in this file do.
    d.run = [apply, id](TMainWin& win) {
        if (TFrameEEM* eem = currentEEM(win)) {
            apply(*eem);
            // Runs after apply, so that the view mirrors the new setting and not the old one.
            eem->MirrorCommandStates();
        } else if (ActionDataModule1()) {
            // Qt flips a checkable action when it is triggered. With no view to apply the setting
            // to, the check mark is taken back here.
            if (QAction* a = ActionDataModule1()->action(QString::fromLatin1(id)))
                a->setChecked(false);
        }
        win.SetRibbons();
    };
    d.ribbonPage = "atpFluorescence";
    d.ribbonGroup = group;
    return d;
}

} // namespace

// Show EEM: a new EEM page with the spectra of a spectra view.
void showEEMOf(TMainWin& win, TFrameSpectra* view, int plotType)
{
    // An EEM is built only from a spectra, automation or acquisition page; on another page the
    // call ends without a message.
    if (win.CurrentPageType != ViewKind::Spectra && win.CurrentPageType != ViewKind::Automation &&
        win.CurrentPageType != ViewKind::Acquisition)
        return;
    // A missing view counts as zero spectra and ends silently below, whereas exactly one spectrum
    // gets an explanation. Two or more go on.
    const int n = view ? static_cast<int>(view->Spektren.size()) : 0;
    if (n == 1) {
        ShowMessage(NoEEMForSingleSpectrumText);
        return;
    }
    if (n == 0)
        return;
    // Creating a page may change or destroy views, so the source is held by a QPointer and tested
    // again before its spectra are read.
    QPointer<TFrameSpectra> source(view);
    if (!win.CreateViewPage(ViewKind::EEM) || !source)
        return;
    // Relies on CreateViewPage having made the new page's frame the current EEM frame.
    TFrameEEM* eem = currentEEM(win);
    if (!eem)
        return;
    // The spectra view stays the one the spectra commands address.
    win.CurrentSpectraFrame = source;
    // Layout 0 is the one captioned "only EEM". Layout is set first, then the data, then the plot
    // type the caller asked for.
    eem->EEMLayout = 0;
    eem->SetEEMLayout();
    eem->ChartAddEEMSet(source->Spektren, source->Achsen);
    eem->ChoosePlotType(plotType);
    win.SetRibbons();
}

// Null unless the current frame type is EEM, even if an EEM frame still exists elsewhere.
TFrameEEM* currentEEMView(const TMainWin& win)
{
    return win.CurrentFrameType == ViewKind::EEM ? qobject_cast<TFrameEEM*>(win.CurrentEEMFrame.data()) : nullptr;
}

platform::chart::Chart* currentEEMChart(const TMainWin& win)
{
    // The cast also covers a missing frame, since qobject_cast of null is null. The chart is
    // handed out only while an EEM page is current.
    const auto* eem = qobject_cast<const TFrameEEM*>(win.CurrentEEMFrame.data());
    return win.CurrentPageType == ViewKind::EEM && eem ? eem->EEMChart : nullptr;
}

QWidget* createEEMFrame(QWidget& page, const QString& name)
{
    // The page is the Qt parent and deletes the frame, also when the exception below leaves this
    // function early.
    auto* f = new TFrameEEM(&page);
    f->setObjectName(name);
    f->InitialConfigure();
    f->AdaptStyle();
    TMainWin* win = MainWin();
    if (!win)
        throw std::logic_error("an EEM view needs the main window");
    f->setStatusBar(win->AdvOfficeStatusBar1);
    // Without the action module the view is still returned, just with no actions connected to it.
    if (TActionDataModule1* m = ActionDataModule1()) {
        EEMCommandActions a;
        // Slot k receives the action of id k, which keeps the view's numbering equal to that of
        // the toggles registered below.
        for (std::size_t k = 0; k < LayoutIds.size(); ++k)
            a.layout[k] = m->action(QString::fromLatin1(LayoutIds[k]));
        for (std::size_t k = 0; k < PlotTypeIds.size(); ++k)
            a.plotType[k] = m->action(QString::fromLatin1(PlotTypeIds[k]));
        for (std::size_t k = 0; k < ColorIds.size(); ++k)
            a.colors[k] = m->action(QString::fromLatin1(ColorIds[k]));
        a.gridLines = m->action(QStringLiteral("ActionEEM_ShowGridLines"));
        a.copyPlot = m->action(QStringLiteral("ActionCopyPlotToClipboard"));
        a.printPreview = m->action(QStringLiteral("ActionPrintPreview"));
        f->setCommandActions(a);
    }
    return f;
}

// Appends to the list in the order of the calls: dialogs, system sensitivity, the two show
// commands, then the layout, plot, colour and grid toggles.
void registerFluorescenceCommands(std::vector<CommandDef>& c)
{
    // Dialogs on the spectra of the current spectra view.
    const auto launcher = [&c](const char* id, const char* caption, void (*run)(TMainWin&)) {
        CommandDef d;
        d.id = id;
        d.caption = caption;
        // Some of the functions below dereference CurrentSpectraFrame without a test. They depend
        // on this guard and on minSeries to be run only with a spectra view that holds a spectrum.
        d.guard = Guard::S;
        d.minSeries = 1;
        d.run = run;
        d.ribbonPage = "atpFluorescence";
        d.ribbonGroup = "atbSeries";
        c.push_back(std::move(d));
    };
    launcher("ActionEmSensCorrection", "Correct EM sensitivity...", [](TMainWin& win) {
        runModalDialog(win, new TEmKorrDia(win.CurrentSpectraFrame, operationHost(win), &win), 335, 245);
    });
    launcher("ActionExIntCorrection", "Correct EX intensity...", [](TMainWin& win) {
        runModalDialog(win, new TExCorrDia(win.CurrentSpectraFrame, operationHost(win), &win), 360, 395);
    });
    launcher("ActionExWlAssignment", "Assign EX wavelengths...", [](TMainWin& win) {
        runModalDialog(win, new TSetExWlDia(win.CurrentSpectraFrame, operationHost(win), &win), 320, 320);
    });
    launcher("ActionRemoveScatter", "Remove Rayleigh && Raman scatter...", [](TMainWin& win) {
        // A modal dialog runs its own event loop, in which the view could go away. The QPointer
        // turns null then, and the axes are not touched.
        QPointer<TFrameSpectra> view(win.CurrentSpectraFrame);
        runModalDialog(win, new TRemoveScatterDia(view, operationHost(win), &win), 344, 430);
        if (view)
            view->Setachsen();
    });
    launcher("ActionBlankEEMSubtract", "Subtract Blank EEM dataset...", [](TMainWin& win) {
        runModalDialog(win, new TSubtractEEMDia(*win.CurrentSpectraFrame, &win), 335, 325);
    });
    launcher("ActionCalcExSpectra", "Calculate Excitation Spectra...", [](TMainWin& win) {
        // One spectrum with an excitation wavelength of 0 or less is enough to stop: with 250, 260
        // and 0 the message appears and the dialog is not created.
        for (const SpekPtr& s : win.CurrentSpectraFrame->Spektren)
            if (s->Wellenlaenge <= 0) {
                ShowMessage(ExWavelengthsFirstText);
                return;
            }
        runModalDialog(win, new TCalcExDia(*win.CurrentSpectraFrame, &win), 322, 190);
    });

    // The same correction on the Process page, under the name of the system sensitivity.
    CommandDef sensitivity;
    sensitivity.id = "ActionCorrectSensitivity";
    sensitivity.caption = "Correct System Sensitivity";
    sensitivity.guard = Guard::S;
    sensitivity.minSeries = 1;
    sensitivity.run = [](TMainWin& win) {
        auto* dialog = new TEmKorrDia(win.CurrentSpectraFrame, operationHost(win), &win);
        // The same dialog class serves both commands; only the title differs, so it is set before
        // the dialog is shown.
        dialog->setWindowTitle(correctiontext::SystemCaption);
        runModalDialog(win, dialog, 335, 245);
    };
    sensitivity.ribbonPage = "atpProcess";
    sensitivity.ribbonGroup = "atbCorrections";
    c.push_back(std::move(sensitivity));

    const auto show = [&c](const char* id, const char* caption, int plotType) {
        CommandDef d;
        d.id = id;
        d.caption = caption;
        d.guard = Guard::P;
        // The plot type is fixed at registration, but the spectra view is looked up at each run,
        // so the command follows the current view.
        d.run = [plotType](TMainWin& win) { showEEMOf(win, win.CurrentSpectraFrame, plotType); };
        d.ribbonPage = "atpFluorescence";
        d.ribbonGroup = "atbEEM";
        d.large = true;
        c.push_back(std::move(d));
    };
    show("ActionShowEEM2D", "Show EEM as contour plot", 2);
    show("ActionShowEEM3D", "Show EEM as 3D landscape", 1);

    const char* layoutCaptions[] = {"only EEM", "EEM at right", "EEM above"};
    // The functions capture nothing and so convert to the plain pointers eemToggle expects. Entry
    // k sets layout k, in the order of LayoutIds.
    static constexpr void (*layouts[])(TFrameEEM&) = {
        [](TFrameEEM& f) { f.EEMLayout = 0; f.SetEEMLayout(); },
        [](TFrameEEM& f) { f.EEMLayout = 1; f.SetEEMLayout(); },
        [](TFrameEEM& f) { f.EEMLayout = 2; f.SetEEMLayout(); },
    };
    for (std::size_t k = 0; k < LayoutIds.size(); ++k)
        c.push_back(eemToggle(LayoutIds[k], layoutCaptions[k], "atbLayout", layouts[k]));

    const char* plotCaptions[] = {"Surface plot", "Iso-Surface", "Contour plot", "Colour grid"};
    static constexpr void (*plots[])(TFrameEEM&) = {
        [](TFrameEEM& f) { f.ChoosePlotType(0); },
        [](TFrameEEM& f) { f.ChoosePlotType(1); },
        [](TFrameEEM& f) { f.ChoosePlotType(2); },
        [](TFrameEEM& f) { f.ChoosePlotType(3); },
    };
    // The loop is bounded by the id array, so captions and functions need at least as many entries
    // as there are ids.
    for (std::size_t k = 0; k < PlotTypeIds.size(); ++k)
        c.push_back(eemToggle(PlotTypeIds[k], plotCaptions[k], "atbDisplay", plots[k]));

    const char* colorCaptions[] = {"one colour gradient", "two colours gradient", "three colours gradient",
                                   "pale colours palette", "strong colours palette", "gray only palette",
                                   "inversed gray palette", "rainbow palette"};
    static constexpr void (*colors[])(TFrameEEM&) = {
        [](TFrameEEM& f) { f.setColorType(0); }, [](TFrameEEM& f) { f.setColorType(1); },
        [](TFrameEEM& f) { f.setColorType(2); }, [](TFrameEEM& f) { f.setColorType(3); },
        [](TFrameEEM& f) { f.setColorType(4); }, [](TFrameEEM& f) { f.setColorType(5); },
        [](TFrameEEM& f) { f.setColorType(6); }, [](TFrameEEM& f) { f.setColorType(7); },
    };
    for (std::size_t k = 0; k < ColorIds.size(); ++k)
        c.push_back(eemToggle(ColorIds[k], colorCaptions[k], "atbColours", colors[k]));

    // Flips the view's own flag instead of reading the action's check mark, so the view stays the
    // source of the state and the mark is mirrored from it.
    c.push_back(eemToggle("ActionEEM_ShowGridLines", "Show grid && lines", "atbDisplay", [](TFrameEEM& f) {
        f.Grid_Lines = !f.Grid_Lines;
        f.SetGridVisibility();
    }));
}

} // namespace ardeno
