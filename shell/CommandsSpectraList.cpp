// Commands of the Spectra ribbon page that change which spectra a view holds and in which
// order, how its lines are coloured, and that open the list editors.

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/Undo.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/StatusBar.h"
#include "view/ColorizeLinesDialog.h"
#include "view/ListDialogs.h"
#include "view/SpectraFrame.h"
#include "view/SpectraListEdits.h"
#include "view/SpectraPropertiesDialog.h"

#include <QApplication>
#include <QPointer>
#include <QToolButton>

#include <numeric>

namespace ardeno {

namespace {

constexpr int LegendWidth = 330, LegendHeight = 480;
constexpr int ColorizeWidth = 445, ColorizeHeight = 370;

// An open properties window of the view lists its spectra anew.
void tellPropertiesWindows(const TFrameSpectra* view)
{
    // Properties windows can be modal or the tool window, so all top-level widgets are searched
    // instead of one slot. The view is only compared by address here.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* properties = qobject_cast<TSpectraProperties*>(w); properties && properties->view() == view)
            properties->checkList();
}

// An in-place list change with its undo step, followed by the properties windows.
void listChange(TMainWin& win, const char* undoName, const std::function<void(TFrameSpectra&)>& change)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    // The change runs through runInPlace, and the view could be gone afterwards. The QPointer is
    // null in that case, and the properties windows are then left alone.
    QPointer<TFrameSpectra> guarded(view);
    // The lambda holds change by reference, so it must be run before listChange returns and must
    // not be stored.
    runInPlace(win, view, undoName, [view, &change] { change(*view); });
    if (guarded)
        tellPropertiesWindows(guarded);
}

void sortByLegend(TFrameSpectra& view, bool descending)
{
    // Legends are collected in list order, so a position from sortedPositions is also an index
    // into Spektren, as reorderSpectra needs it.
    QStringList legends;
    for (const SpekPtr& s : view.Spektren)
        legends.append(QString::fromStdString(s->Text1.str()));
    reorderSpectra(view, sortedPositions(legends, descending));
}

} // namespace

void ActionRemoveAllSpectraExecute(TMainWin& win)
{
    listChange(win, "remove all spectra", [](TFrameSpectra& v) { v.RemoveAllSpectra(); });
}

void ActionRemoveLastSpectrumExecute(TMainWin& win)
{
    listChange(win, "remove last spectrum", [](TFrameSpectra& v) { removeLastSpectrum(v); });
}

void ActionRemoveHiddenExecute(TMainWin& win)
{
    listChange(win, "remove hidden spectra", [](TFrameSpectra& v) { removeHiddenSpectra(v); });
    // Counted after the removal, so the panel shows what is left.
    if (win.AdvOfficeStatusBar1 && win.AdvOfficeStatusBar1->panelCount() > 0)
        win.AdvOfficeStatusBar1->setPanelText(0, QString::number(win.spectraCount()) + " Spectra");
}

void ActionRemoveSpectraSelectionExecute(TMainWin& win)
{
    // A QPointer, because the modal dialog runs its own event loop in which the view can be
    // destroyed.
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame.data();
    if (!view)
        return;
    // Has to be matched by one EndUpdate, which the guard object below sees to.
    view->BeginUpdate();
    // Pushed before the dialog shows, so a cancelled dialog still leaves the step.
    if (view->UndoContainer)
        view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, "remove selected spectra");
    auto* dialog = new TRemoveSelectedSpectra(*view, &win);
    // Read before the dialog is handed over, so the dialog keeps the size it gave itself.
    const QSize size = dialog->size();
    // Refers to the QPointer itself, not a copy of the raw pointer, so a view destroyed during the
    // dialog is seen as null and EndUpdate is not called on it.
    struct EndUpdate {
        QPointer<TFrameSpectra>& view;
        ~EndUpdate()
        {
            if (view)
                view->EndUpdate();
        }
    };
    {
        // The inner scope ends the update as soon as the dialog is done, also when an exception
        // leaves it. The ribbon and axis calls below thus run outside the update.
        EndUpdate end{view};
        runModalDialog(win, dialog, size.width(), size.height());
    }
    win.SetRibbons();
    if (view) {
        view->Setachsen();
        tellPropertiesWindows(view);
    }
}

void ActionSpectraListReverseExecute(TMainWin& win)
{
    listChange(win, "reverse list", [](TFrameSpectra& v) {
        std::vector<int> order(v.Spektren.size());
        // Filling from the back with 0, 1, 2... gives the reversed order: four spectra yield 3, 2,
        // 1, 0. An empty list stays empty.
        std::iota(order.rbegin(), order.rend(), 0);
        reorderSpectra(v, order);
    });
}

void ActionSpectraSortAZExecute(TMainWin& win)
{
    listChange(win, "sort A - Z", [](TFrameSpectra& v) { sortByLegend(v, false); });
}

void ActionSpectraSortZAExecute(TMainWin& win)
{
    listChange(win, "sort Z - A", [](TFrameSpectra& v) { sortByLegend(v, true); });
}

void ActionSpectraSortCustomExecute(TMainWin& win)
{
    QPointer<TFrameSpectra> view = win.CurrentSpectraFrame.data();
    if (!view)
        return;
    auto* dialog = new TSpectraSort(*view, &win);
    // Connected before the dialog runs, since acceptance happens inside that call. Cancelling
    // causes no recalculation, and with the view as context object Qt drops the connection when
    // the view is destroyed.
    QObject::connect(dialog, &QDialog::accepted, view, [view] { view->ReCalcPlotSpectra(); });
    const QSize size = dialog->size();
    runModalDialog(win, dialog, size.width(), size.height());
    if (view)
        tellPropertiesWindows(view);
}

void ActionEditLegendeExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    runModalDialog(win, new TEditLegendeDia(*view, &win), LegendWidth, LegendHeight);
}

void ActionColorizeLinesExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    // Each call flips the state. Switching on colours the curves at once; switching off only
    // clears the flag here and does not recolour them.
    view->ColorizeByProperties = !view->ColorizeByProperties;
    if (view->ColorizeByProperties)
        colorizeSpectra(*view);
    win.SetRibbons();
    if (win.AdvToolBarPager1)
        win.AdvToolBarPager1->update();
}

void ActionColorizeLinesOptionsExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    runModalDialog(win, new TColorizeLinesDia(*view, &win), ColorizeWidth, ColorizeHeight);
}

void ActionSpectrumDragDropExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    // The button's checked state is the source and the view's flag follows it, so the button must
    // have toggled before this runs.
    view->AllowSpectrumDragging = view->agbSpectrumDragDrop->isChecked();
    // The same state is passed on to the action module, if there is one, so that the action does
    // not disagree with the button.
    if (TActionDataModule1* module = ActionDataModule1())
        module->mirrorToggle("ActionSpectrumDragDrop", {}, view->AllowSpectrumDragging);
}

void registerSpectraListCommands(std::vector<CommandDef>& c)
{
    const auto remove = [&c](const char* id, const char* caption, Guard guard, int minSeries,
                             void (*run)(TMainWin&)) {
        // The removal commands all become items of one "Remove Spectra" menu button, joined by the
        // shared button name.
        c.push_back(asMenuItem(ribbonCommand(id, caption, guard, minSeries, run, "atpSpectra", "atbRemove"),
                               "agbRemoveSpectra", "Remove Spectra"));
    };
    remove("ActionRemoveLastSpectrum", "Last Spectrum", Guard::P, 1, &ActionRemoveLastSpectrumExecute);
    // The minimum of 0 lets this command run without any series, whereas its neighbours ask for at
    // least one.
    remove("ActionRemoveAllSpectra", "All Spectra", Guard::P, 0, &ActionRemoveAllSpectraExecute);
    remove("ActionRemoveSpectraSelection", "Select...", Guard::P, 1, &ActionRemoveSpectraSelectionExecute);
    remove("ActionRemoveHidden", "Remove hidden spectra", Guard::S, 1, &ActionRemoveHiddenExecute);

    // Fixes the guard, page and group for the sorting commands, so only the minimum series count
    // and the handler vary.
    const auto sort = [&c](const char* id, const char* caption, int minSeries, void (*run)(TMainWin&)) {
        c.push_back(ribbonCommand(id, caption, Guard::P, minSeries, run, "atpSpectra", "atbSorting"));
    };
    // "1 spectrum" and "1 series" are the same test here: flipping draws at least one.
    sort("ActionSpectraListReverse", "Reverse list", 1, &ActionSpectraListReverseExecute);
    sort("ActionSpectraSortAZ", "Sort A to Z", 1, &ActionSpectraSortAZExecute);
    sort("ActionSpectraSortZA", "Sort Z to A", 1, &ActionSpectraSortZAExecute);
    sort("ActionSpectraSortCustom", "Custom Sort...", 1, &ActionSpectraSortCustomExecute);

    c.push_back(ribbonCommand("ActionEditLegende", "Edit Legend texts...", Guard::N, 1, &ActionEditLegendeExecute,
                              "atpSpectra", "atbProperties"));
    // A minimum of 0 lets the colouring be switched before anything is drawn.
    c.push_back(ribbonCommand("ActionColorizeLines", "Colorize by property", Guard::S, 0, &ActionColorizeLinesExecute,
                              "atpSpectra", "atbColorize", true, "agbColorizeLines", true));
    c.push_back(ribbonCommand("ActionColorizeLinesOptions", "Colorizing options", Guard::N, 1,
                              &ActionColorizeLinesOptionsExecute, "atpSpectra", "atbColorize"));
    // The view's own tool-bar button is the way in.
    CommandDef drag = ribbonCommand("ActionSpectrumDragDrop", "Spectrum drag&&drop", Guard::N, 0,
                                    &ActionSpectrumDragDropExecute, nullptr, nullptr, true);
    // Built as a local so that the hint can be set before the entry is moved into c; the null page
    // and group give it no place on the ribbon.
    drag.hint = "drag a spectrum onto another page's tab to copy it there";
    c.push_back(std::move(drag));
}

} // namespace ardeno
