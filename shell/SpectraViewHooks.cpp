// What the command catalogue and the ribbon state derivation read of and do to a spectra view.

#include "shell/Commands.h"
#include "shell/RibbonStates.h"
#include "shell/ViewFrames.h"

#include "core/Undo.h"
#include "platform/chart/Chart.h"
#include "view/SpectraFrame.h"

namespace ardeno {

namespace {
// Fills two shared sets of callbacks, one for reading a spectra view's state and one for acting on
// it, so that callers need only a QWidget pointer. Each callback passes its widget through
// spectraView, which gives null for a null pointer or another kind of widget; the callback then
// does nothing or returns a neutral value. installSpectraViewHooks has to run before the callbacks
// are used, and running it again just assigns them anew.
TFrameSpectra* spectraView(QWidget* w)
{
    return qobject_cast<TFrameSpectra*>(w);
}
} // namespace

void installSpectraViewHooks()
{
    SpectraViewStateHooks& state = spectraViewStateHooks();
    // Returns false and leaves s untouched when the widget is not a spectra view, so s is to be
    // used only after true.
    state.read = [](QWidget* w, SpectraViewState& s) {
        const TFrameSpectra* f = spectraView(w);
        if (!f)
            return false;
        const platform::chart::Chart& chart = *f->SpectraChart;
        s.legendVisible = chart.legend().visible;
        // The two flags are opposites: a floating legend lies over the chart and takes no room
        // from it.
        s.legendResizesChart = !chart.legend().floating;
        s.legendTransparent = chart.legend().transparent;
        s.legendCheckBoxes = chart.legend().checkBoxes;
        s.leftGridVisible = chart.leftAxis().grid.visible;
        s.PlotGridType = f->PlotGridType;
        s.backgroundColor = chart.backgroundColor;
        s.legendFontName = chart.legend().font.family();
        s.legendFontSize = chart.legend().font.pointSize();
        s.XandereBeschriftung = f->Achsen.XandereBeschriftung;
        s.Locked = f->Achsen.Locked;
        s.XAchse_userinverted = f->Achsen.XAchse_userinverted;
        s.Stacked = f->Stacked;
        s.Shifted = f->Shifted;
        s.ShiftMode = f->ShiftMode;
        s.PeakLabels_an = f->PeakLabels_an;
        s.ManualLabels = f->ManualLabels;
        s.SpectroscopeView_an = f->SpectroscopeView_an;
        s.CursorTool_an = f->CursorTool_an;
        s.Flipping = f->Flipping;
        s.FlipStart = f->FlipStart;
        s.FlipEnd = f->FlipEnd;
        s.ColorizeByProperties = f->ColorizeByProperties;
        s.XTyp = f->Achsen.XTyp;
        s.YTyp = f->Achsen.YTyp;
        s.spectraCount = static_cast<int>(f->Spektren.size());
        s.GlobalLineWidth = f->GlobalLineWidth;
        s.Frame_SpekNummer = f->Frame_SpekNummer;
        const int n = f->Frame_SpekNummer;
        // Relies on spectraCount set above. Without a valid selection, such as -1 or a number
        // equal to the count, the width is 1.
        s.selectedLineWidth = n >= 0 && n < s.spectraCount ? f->Spektren[static_cast<std::size_t>(n)]->Liniendicke : 1;
        return true;
    };
    // One text per spectrum in the order of Spektren; the list is empty for any other widget.
    state.legendTexts = [](QWidget* w) {
        std::vector<QString> texts;
        if (const TFrameSpectra* f = spectraView(w))
            for (const auto& s : f->Spektren)
                texts.push_back(QString::fromStdString(s->Text1.str()));
        return texts;
    };
    state.emphasiseSeries = [](QWidget* w, int series, int width) {
        TFrameSpectra* f = spectraView(w);
        if (!f)
            return;
        // Only the pen of the chart's series changes, not the Liniendicke of the spectrum, so
        // read() still reports the spectrum's own width. An index without a series is ignored.
        if (platform::chart::LineSeries* s = f->SpectraChart->series(series)) {
            s->penWidth = width;
            f->SpectraChart->changed();
        }
    };

    SpectraViewCommandHooks& commands = spectraViewCommandHooks();
    // Counts the series in the chart, not the spectra in Spektren.
    commands.seriesCount = [](QWidget* w) {
        const TFrameSpectra* f = spectraView(w);
        return f ? f->SpectraChart->seriesCount() : 0;
    };
    // Hands over the spectra and axes as they stand at the moment of the call; a view without an
    // undo container records nothing.
    commands.addUndoItem = [](QWidget* w, const std::string& name) {
        TFrameSpectra* f = spectraView(w);
        if (f && f->UndoContainer)
            f->UndoContainer->AddUndoItem(f->Spektren, f->Achsen, name);
    };
    // beginUpdate and endUpdate are separate callbacks, so the caller has to pair them, also on
    // its error paths.
    commands.beginUpdate = [](QWidget* w) {
        if (TFrameSpectra* f = spectraView(w))
            f->BeginUpdate();
    };
    commands.endUpdate = [](QWidget* w) {
        if (TFrameSpectra* f = spectraView(w))
            f->EndUpdate();
    };
    // The plotted data is recalculated first and the axes are set after it.
    commands.redraw = [](QWidget* w) {
        if (TFrameSpectra* f = spectraView(w)) {
            f->ReCalcPlotSpectra();
            f->Setachsen();
        }
    };
    commands.clearMouseDone = [](QWidget* w) {
        if (TFrameSpectra* f = spectraView(w))
            f->MouseDone = false;
    };
    // Anything that is not a spectra view counts as done, so a caller waiting for true is not held
    // up when the view is gone. For a view, clearMouseDone resets the flag beforehand.
    commands.mouseDone = [](QWidget* w) {
        const TFrameSpectra* f = spectraView(w);
        return !f || f->MouseDone;
    };
}

} // namespace ardeno
