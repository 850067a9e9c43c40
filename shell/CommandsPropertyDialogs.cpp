// The dialogs that edit how the current view's spectra are drawn and described: the spectrum
// properties (modal, or the one tool window that follows clicks on curves) and the colour
// palettes.

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "view/ColorPaletteDialog.h"
#include "view/SpectraFrame.h"
#include "view/SpectraPropertiesDialog.h"

#include "platform/chart/Chart.h"

namespace ardeno {

namespace {

constexpr int PropertiesWidth = 370, PropertiesHeight = 440;
constexpr int PaletteWidth = 350, PaletteHeight = 540;

// A QPointer clears itself when its widget is destroyed, so the slot never holds a dangling
// window. It is returned by reference because showToolWindow must work on this one shared slot at
// each call.
QPointer<QWidget>& propertiesWindowSlot()
{
    static QPointer<QWidget> slot;
    return slot;
}

} // namespace

void ActionSpectraPropertiesExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    // There is no separate null test before the view is dereferenced below, so the count must come
    // out below 1 when there is no view.
    if (seriesCount(view) < 1)
        return;
    runModalDialog(win, new TSpectraProperties(*view, &win), PropertiesWidth, PropertiesHeight);
}

void ActionShowSpectraPropertiesExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (seriesCount(view) < 1)
        return;
    showToolWindow(
        propertiesWindowSlot(),
        [&win, view]() -> QWidget* {
            auto* dia = new TSpectraProperties(*view, &win);
            // Non-modal, so the main window keeps taking clicks on curves while the properties
            // stay open.
            dia->setModal(false);
            dia->makeNonModalInstance();
            return dia;
        },
        PropertiesWidth, PropertiesHeight);
}

void ActionColorPaletteExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    // Only a view is required here; the demand for at least one series is made in the
    // registration.
    if (!view)
        return;
    runModalDialog(win, new TColorPaletteDia(*view, &win), PaletteWidth, PaletteHeight);
}

void registerPropertyDialogCommands(std::vector<CommandDef>& c)
{
    // The 1 is the minimum series count, the same limit both properties handlers test again.
    c.push_back(ribbonCommand("ActionSpectraProperties", "Properties...", Guard::N, 1, &ActionSpectraPropertiesExecute,
                              "atpSpectra", "atbProperties"));
    c.push_back(ribbonCommand("ActionShowSpectraProperties", "Show spectra properties", Guard::N, 1,
                              &ActionShowSpectraPropertiesExecute, "atpSpectra", "atbProperties"));
    c.push_back(ribbonCommand("ActionColorPalette", "Color Palette", Guard::S, 1, &ActionColorPaletteExecute, "atpPlot",
                              "atbLines"));
}

} // namespace ardeno
