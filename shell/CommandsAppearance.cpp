// Commands of the Plot/Views page that change how the current view looks, not its spectra:
// undo and redo, the axis units, zoom, legend, grid, lines, axis titles and fonts, the
// multi cursor, the spectroscope strip and the chart's list of series.

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Undo.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/StatusBar.h"
#include "processing/FrameEEM.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>

#include <tuple>

namespace ardeno {

using platform::chart::Chart;
using platform::chart::ChartAxis;
using platform::chart::LineSeries;

namespace {

// Words the condition tested in ActionSpectroscopeViewExecute; a change to the accepted axis units
// there has to be repeated here.
constexpr const char* SpectroscopeRefusedText =
    "  only possible for\r\n  x axis:   wavelength (nm)\r\n  y axis:   transmittance, absorbance, intensity, counts";
// Names the undo entry that ActionStandardLinesExecute adds.
constexpr const char* StandardLinesStep = "standard lines";

// The current spectra view when it is the frame in front (the commands' guards passed).
TFrameSpectra* spectraView(TMainWin& win)
{
    // CurrentSpectraFrame can still be set while another kind of view is in front, hence the test
    // of the frame type. Callers take null as "do nothing". Undo, the font dialogs and the series
    // list read CurrentSpectraFrame directly and so skip this test.
    return win.CurrentFrameType == ViewKind::Spectra ? win.CurrentSpectraFrame.data() : nullptr;
}

// Brings the shown state of an action, and of its ribbon button if one is named, in line with the
// real state. A null button is passed on as an empty name, and without the action module the call
// does nothing.
void mirror(const char* id, const char* button, bool state)
{
    if (TActionDataModule1* m = ActionDataModule1())
        m->mirrorToggle(QString::fromLatin1(id), button ? QString::fromLatin1(button) : QString(), state);
}

// Checks one action of a group and unchecks the others.
void checkOnly(const char* chosen, std::initializer_list<const char*> group)
{
    // The comparison is by text, not by pointer. The chosen id must be spelled exactly as in the
    // group, otherwise the whole group ends up unchecked.
    for (const char* id : group)
        mirror(id, nullptr, std::string_view(id) == chosen);
}

// Writes to panel 0, and skips a status bar that is missing or has no panels yet.
void writeSpectraCount(TMainWin& win)
{
    if (win.AdvOfficeStatusBar1 && win.AdvOfficeStatusBar1->panelCount() > 0)
        win.AdvOfficeStatusBar1->setPanelText(0, " " + QString::number(win.spectraCount()) + " Spectra");
}

// ---- undo and redo -------------------------------------------------------------------------

void stepThroughUndo(TMainWin& win, bool undo)
{
    // Taken without the front-frame test of spectraView; a view without an undo container has
    // nothing to step through.
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view || !view->UndoContainer)
        return;
    TUndoContainer& container = *view->UndoContainer;
    // The tooltip of the view's own button doubles as the end marker: if it shows the "no step"
    // text, there is nothing left in that direction. The text set on the button and the constant
    // compared here must therefore stay identical.
    const std::string_view none = undo ? undotext::NoUndoStep : undotext::NoRedoStep;
    const QToolButton* button = undo ? view->agbUndo : view->agbRedo;
    if (button->toolTip() == QString::fromUtf8(none.data(), qsizetype(none.size())) || container.Steps() == 0)
        return;
    // Before going back, the present state is written to the container so that a later redo can
    // return to it. A redo needs no such save.
    if (undo)
        container.UpdateCurrentState(view->Spektren, view->Achsen);
    // The snapshot's copies are made before the view lets go of its spectra.
    SpekList restored;
    Achsdata axes = view->Achsen;
    // The direction is 1 for undo and -1 for redo. The result goes into locals, so a failed
    // retrieval leaves the view's spectra and axes as they were.
    if (!container.RetrieveUndoItem(undo ? 1 : -1, restored, axes))
        return;
    // Chart changes are bracketed by BeginUpdate and EndUpdate. Within them the old series go
    // first, then the list is replaced, because the chart is filled from raw pointers to spectra
    // that the list owns.
    view->BeginUpdate();
    view->RemoveAllSpectra();
    view->Spektren = std::move(restored);
    view->Achsen = axes;
    const int n = static_cast<int>(view->Spektren.size());
    if (view->Flipping) {
        // The flip window stays, but never reaches past a shorter list.
        const int interval = std::max(1, view->FlipEnd - view->FlipStart + 1);
        if (view->FlipEnd > n) {
            view->FlipEnd = n;
            view->FlipStart = std::max(1, n - interval + 1);
        }
        // FlipStart and FlipEnd count from 1, the list from 0, hence the i - 1. After restoring an
        // empty list FlipEnd is 0 and FlipStart 1, so the loop does not run.
        for (int i = view->FlipStart; i >= 1 && i <= view->FlipEnd; ++i)
            view->ChartAddSpectrum(view->Spektren[static_cast<std::size_t>(i - 1)].get(), true);
        // The current spectrum is the last one in the window, as an index from 0; it becomes -1
        // when the restored list is empty. The branch below does the same for the whole list.
        view->Frame_SpekNummer = view->FlipEnd - 1;
    } else {
        for (const SpekPtr& s : view->Spektren)
            view->ChartAddSpectrum(s.get(), true);
        view->Frame_SpekNummer = n - 1;
    }
    view->ReCalcPlotSpectra();
    view->EndUpdate();
    view->Setachsen();
    view->SetMultiCursorValues();
    // Comes after the list has been replaced, because the count and the ribbon states depend on
    // the restored spectra.
    writeSpectraCount(win);
    win.SetRibbons();
}

// ---- zoom ------------------------------------------------------------------------------------

void zoomDirection(TMainWin& win, int direction)
{
    // Direction is 0 for both axes, 1 for horizontal and 2 for vertical, as registered below. The
    // spectra view is tried first, then the EEM view; with neither in front nothing happens.
    if (TFrameSpectra* view = spectraView(win))
        view->SetZoomDirection(direction);
    else if (TFrameEEM* eem = currentEEMView(win))
        eem->SetZoomDirection(direction);
}

void ActionZoomResetExecute(TMainWin& win)
{
    if (TFrameSpectra* view = spectraView(win))
        view->ZoomReset();
    else if (TFrameEEM* eem = currentEEMView(win))
        eem->ZoomReset();
}

void ActionZoomResetYExecute(TMainWin& win)
{
    // An EEM view gets the full reset here, so the y-only command resets both of its axes.
    if (TFrameSpectra* view = spectraView(win))
        view->ZoomResetY();
    else if (TFrameEEM* eem = currentEEMView(win))
        eem->ZoomReset();
}

// ---- legend ---------------------------------------------------------------------------------

void ActionShowLegendExecute(TMainWin& win)
{
    if (TFrameSpectra* view = spectraView(win)) {
        // The new state is read back from the legend and passed to mirror, so action and button
        // follow the chart and not their own last click.
        platform::chart::ChartLegend& legend = view->SpectraChart->legend();
        legend.visible = !legend.visible;
        view->SpectraChart->changed();
        mirror("ActionShowLegend", "agbShowLegend", legend.visible);
    }
}

void ActionMovableLegendExecute(TMainWin& win)
{
    if (TFrameSpectra* view = spectraView(win)) {
        platform::chart::ChartLegend& legend = view->SpectraChart->legend();
        legend.left = legend.top = -1; // the floating legend starts at the plot's corner again
        legend.floating = !legend.floating;
        view->SpectraChart->changed();
        mirror("ActionMovableLegend", "agbMovableLegend", legend.floating);
    }
}

void ActionTransparentLegendExecute(TMainWin& win)
{
    if (TFrameSpectra* view = spectraView(win)) {
        Chart& chart = *view->SpectraChart;
        // On a black chart the text turns light grey when the legend becomes transparent and black
        // when it gets its background back. This replaces a text colour picked in the font dialog;
        // on other backgrounds the colour is kept.
        chart.legend().transparent = !chart.legend().transparent;
        // Text on a black chart must stay readable without the legend's own background.
        if (platform::fromQColor(chart.backgroundColor) == 0x000000)
            chart.legend().textColor = chart.legend().transparent ? platform::toQColor(0xC0C0C0) : QColor(Qt::black);
        chart.changed();
        mirror("ActionTransparentLegend", "agbTransparentLegend", chart.legend().transparent);
    }
}

// A chart without series counts as having none hidden.
bool anySeriesHidden(const Chart& chart)
{
    for (int i = 0; i < chart.seriesCount(); ++i)
        if (!chart.series(i)->active)
            return true;
    return false;
}

void ActionLegendCheckBoxesExecute(TMainWin& win)
{
    TFrameSpectra* view = spectraView(win);
    if (!view)
        return;
    Chart& chart = *view->SpectraChart;
    // Hiding the check boxes does not bring unticked series back. InactiveSpectra is worked out
    // again at that moment from the series themselves, since the user may have ticked any mix of
    // them.
    chart.legend().checkBoxes = !chart.legend().checkBoxes;
    if (!chart.legend().checkBoxes)
        view->InactiveSpectra = anySeriesHidden(chart);
    chart.changed();
    mirror("ActionLegendCheckBoxes", "agbHideSelection", chart.legend().checkBoxes);
    // Neither "Show all" nor "Hide all" need describe the present mix of ticks, so both lose their
    // mark.
    mirror("ActionLegendCheckBoxesCheckAll", nullptr, false);
    mirror("ActionLegendCheckBoxesCheckNone", nullptr, false);
}

void showAllSeries(TMainWin& win, bool shown)
{
    TFrameSpectra* view = spectraView(win);
    if (!view)
        return;
    Chart& chart = *view->SpectraChart;
    // The check boxes are switched on as well, so that after hiding everything the user can tick
    // single spectra in the legend again.
    chart.legend().checkBoxes = true;
    for (int i = 0; i < chart.seriesCount(); ++i)
        chart.series(i)->active = shown;
    // Showing all clears the flag; hiding all sets it just if there is a series to hide.
    view->InactiveSpectra = !shown && chart.seriesCount() > 0;
    chart.changed();
    mirror("ActionLegendCheckBoxes", "agbHideSelection", true);
    checkOnly(shown ? "ActionLegendCheckBoxesCheckAll" : "ActionLegendCheckBoxesCheckNone",
              {"ActionLegendCheckBoxesCheckAll", "ActionLegendCheckBoxesCheckNone"});
}

// Turns a Qt font and colour into the toolkit-neutral form that the font prompt takes; qFont
// converts the font part back.
FontChoice fontChoice(const QFont& font, const QColor& colour)
{
    FontChoice f;
    f.name = font.family().toStdString();
    // Qt reports a point size of -1 for a font whose size was set in pixels; the dialog then
    // starts at 8.
    f.size = font.pointSize() > 0 ? font.pointSize() : 8;
    f.color = static_cast<int>(platform::fromQColor(colour));
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    return f;
}

// Counterpart of fontChoice. A point size must be positive, so anything smaller becomes 1. The
// weight survives just as bold or not bold.
QFont qFont(const FontChoice& f)
{
    QFont font(QString::fromStdString(f.name), std::max(1, f.size));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

void ActionLegendeFontExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    Chart& chart = *view->SpectraChart;
    // The dialog starts with the legend's present font and colour. An empty result means it was
    // cancelled, and the legend stays as it is.
    const std::optional<FontChoice> chosen = prompts().askFont(fontChoice(chart.legend().font, chart.legend().textColor));
    if (!chosen)
        return;
    chart.legend().font = qFont(*chosen);
    chart.legend().textColor = platform::toQColor(static_cast<TColor>(chosen->color));
    chart.changed();
    win.SetRibbons();
}

void ActionAxesFontExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    Chart& chart = *view->SpectraChart;
    // The dialog shows the left axis title's font (the bottom one is loaded first).
    const std::optional<FontChoice> chosen =
        prompts().askFont(fontChoice(chart.leftAxis().titleFont, chart.leftAxis().titleColor));
    if (!chosen)
        return;
    const QFont font = qFont(*chosen);
    const QColor colour = platform::toQColor(static_cast<TColor>(chosen->color));
    // Titles and labels of both axes get the one chosen font and colour, so earlier differences
    // between them are lost on confirming, even if nothing was altered in the dialog.
    for (ChartAxis* a : {&chart.bottomAxis(), &chart.leftAxis()}) {
        a->titleFont = a->labelFont = font;
        a->titleColor = a->labelColor = colour;
    }
    chart.changed();
    win.SetRibbons();
}

void ActionChartListBoxExecute(TMainWin& win)
{
    TFrameSpectra* view = win.CurrentSpectraFrame;
    if (!view)
        return;
    QListWidget& list = *view->ChartListBox1;
    // isHidden tells whether the list itself was hidden. isVisible would also be false while a
    // parent is not shown, and the toggle would then go the wrong way.
    const bool show = list.isHidden();
    if (show) {
        // Every series with its title, colour and whether it is drawn.
        const QSignalBlocker block(&list);
        list.clear();
        // The list is rebuilt from the chart whenever it is opened, so it picks up series added,
        // removed or recoloured while it was hidden.
        const Chart& chart = *view->SpectraChart;
        for (int i = 0; i < chart.seriesCount(); ++i) {
            const LineSeries& s = *chart.series(i);
            QPixmap swatch(16, 16);
            swatch.fill(s.color);
            // Passing the list to the constructor appends the item and hands over its ownership.
            // Row numbers therefore equal series numbers.
            auto* item = new QListWidgetItem(QIcon(swatch), s.title, &list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(s.active ? Qt::Checked : Qt::Unchecked);
        }
    }
    list.setVisible(show);
    mirror("ActionChartListBox", nullptr, show);
}

// ---- grid and lines -------------------------------------------------------------------------

void ActionShowGridExecute(TMainWin& win)
{
    TFrameSpectra* view = spectraView(win);
    if (!view)
        return;
    Chart& chart = *view->SpectraChart;
    for (ChartAxis* a : {&chart.leftAxis(), &chart.bottomAxis()})
        a->grid.visible = !a->grid.visible;
    // A stacked plot has additional axes, which copy the left axis. This has to follow the toggle
    // above, or they would take over the old grid state.
    if (view->Stacked) {
        const ChartAxis& left = chart.leftAxis();
        for (int i = 0; i < chart.customAxisCount(); ++i) {
            ChartAxis& a = *chart.customAxis(i);
            a.lineColor = left.lineColor;
            a.grid.visible = left.grid.visible;
            a.grid.color = left.grid.color;
            a.titleColor = left.titleColor;
            a.labelColor = left.labelColor;
        }
    }
    chart.changed();
    win.SetRibbons();
}

// Type 0 is solid and 1 is dotted, as registered below. The value is stored first because
// SetPlotGridType gets no argument.
void gridType(TMainWin& win, int type)
{
    if (TFrameSpectra* view = spectraView(win)) {
        view->PlotGridType = type;
        view->SetPlotGridType();
        win.SetRibbons();
    }
}

void changeLineWidths(TMainWin& win, int step)
{
    TFrameSpectra* view = spectraView(win);
    if (!view)
        return;
    // Widths stay within 0..8.
    if ((step > 0 && view->GlobalLineWidth > 7) || (step < 0 && view->GlobalLineWidth <= 0))
        return;
    // The limit is checked on GlobalLineWidth alone: at 7 a step up still gives 8, at 8 it is
    // refused. Single series may have other widths and are just kept from falling below zero.
    Chart& chart = *view->SpectraChart;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        LineSeries& s = *chart.series(i);
        // The lower bounds can even out differences. With a global width of 1, a series at 0 stays
        // 0 on a step down and becomes 1 on the next step up. Point markers stop at size 1 so that
        // they remain visible.
        s.penWidth = std::max(0, s.penWidth + step);
        s.pointer.horizSize = std::max(1, s.pointer.horizSize + step);
        s.pointer.vertSize = std::max(1, s.pointer.vertSize + step);
    }
    // Moved once per call, not per series, so it keeps count of the steps whatever happened to
    // single series.
    view->GlobalLineWidth += step;
    chart.changed();
}

void ActionStandardLinesExecute(TMainWin& win)
{
    TFrameSpectra* view = spectraView(win);
    if (!view)
        return;
    // The undo entry must be stored before the loop overwrites the colours and line styles of the
    // spectra. The thicker and thinner commands store none.
    if (view->UndoContainer)
        view->UndoContainer->AddUndoItem(view->Spektren, view->Achsen, StandardLinesStep);
    const int width = options().PlotLayout.DefaultLineWidth;
    view->GlobalLineWidth = width;
    Chart& chart = *view->SpectraChart;
    for (int i = 0; i < static_cast<int>(view->Spektren.size()); ++i) {
        Spek_Type& spek = *view->Spektren[static_cast<std::size_t>(i)];
        // The colour depends on the position in the list, so a spectrum gets another default
        // colour if the order changes.
        const TColor colour = view->Farbskala(i);
        // Series and spectra are numbered separately, as the chart may hold just part of the list,
        // for example while flipping. A spectrum without a series skips this block but still has
        // its own record updated below.
        if (LineSeries* s = chart.series(view->seriesOfSpectrum(i))) {
            s->style = LineSeries::Style::Lines;
            s->drawAllPoints = false;
            s->penWidth = width;
            s->penStyle = Qt::SolidLine;
            s->color = platform::toQColor(colour);
        }
        // The look is also written to the spectrum, not just to its series, because series are
        // built anew from the spectra, for instance after an undo.
        spek.Farbe = colour;
        spek.Liniendicke = 1;
        spek.LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
    }
    chart.changed();
    win.SetRibbons();
}

// Applies one drawing style to the whole chart. The id must be one of the three listed at the end,
// as it decides which action is shown as checked.
void seriesStyle(TMainWin& win, LineSeries::Style style, const char* id)
{
    TFrameSpectra* view = spectraView(win);
    if (!view)
        return;
    using Shape = LineSeries::Pointer::Shape;
    static constexpr Shape shapes[] = {Shape::Rectangle, Shape::Circle, Shape::Triangle};
    Chart& chart = *view->SpectraChart;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        LineSeries& s = *chart.series(i);
        s.style = style;
        if (style == LineSeries::Style::Lines) {
            // Patterned pens need every point; solid lines are reduced per pixel column.
            s.drawAllPoints = s.penStyle != Qt::SolidLine;
        } else {
            s.pointer.outline = false;
            // Markers are one larger than the global line width, so they stand out from the line
            // and have at least size 1 at width 0.
            s.pointer.horizSize = s.pointer.vertSize = view->GlobalLineWidth + 1;
            // Shapes repeat after three series: series 0 is a rectangle, 1 a circle, 2 a triangle
            // and 3 a rectangle again.
            s.pointer.shape = shapes[i % 3];
        }
        // With peak labels on, the plotted curve is calculated again for the new style.
        // CalcPlotKurve is given a spectrum number, so the series number is translated first.
        if (view->PeakLabels_an)
            view->CalcPlotKurve(view->spectrumOfSeries(i));
    }
    chart.changed();
    checkOnly(id, {"ActionAllPoints", "ActionAllLines", "ActionAllPointLines"});
}

// ---- axes -----------------------------------------------------------------------------------

void axisTitles(TMainWin& win, bool x, bool y, const char* id)
{
    TFrameSpectra* view = spectraView(win);
    if (!view)
        return;
    // The choice is kept in Achsen, which undo steps save and restore, and set on the chart's axes
    // too. Both are in place before Setachsen runs.
    view->Achsen.XBeschriftungAn = x;
    view->Achsen.YBeschriftungAn = y;
    view->SpectraChart->bottomAxis().titleVisible = x;
    view->SpectraChart->leftAxis().titleVisible = y;
    view->Setachsen();
    checkOnly(id, {"ActionAxesTitlesShowAll", "ActionAxestitlesShowX", "ActionAxisTitlesShowY", "ActionAxesTitlesNone"});
}

void ActionCustomAxisTitlesExecute(TMainWin& win)
{
    if (TFrameSpectra* view = spectraView(win)) {
        // The two flags are flipped together by one command; neither is set from the other.
        view->Achsen.XandereBeschriftung = !view->Achsen.XandereBeschriftung;
        view->Achsen.YandereBeschriftung = !view->Achsen.YandereBeschriftung;
        view->Setachsen();
        win.SetRibbons();
    }
}

void ActionCustomBoundariesExecute(TMainWin& win)
{
    if (TFrameSpectra* view = spectraView(win)) {
        // Flipped before the reset, so that ZoomReset already runs with the new lock state.
        view->Achsen.Locked = !view->Achsen.Locked;
        view->Zoomed = true; // the reset clears the label room first
        view->ZoomReset();
        win.SetRibbons();
    }
}

void ActionAxesXFlipExecute(TMainWin& win)
{
    if (TFrameSpectra* view = spectraView(win)) {
        ChartAxis& bottom = view->SpectraChart->bottomAxis();
        // The axis is flipped relative to its present direction and the user's wish is recorded
        // separately in Achsen, so the two flags need not be equal.
        bottom.inverted = !bottom.inverted;
        view->Achsen.XAchse_userinverted = !view->Achsen.XAchse_userinverted;
        view->SpectraChart->changed();
        win.SetRibbons();
    }
}

// ---- tools ----------------------------------------------------------------------------------

void ActionMultiCursorExecute(TMainWin& win)
{
    if (TFrameSpectra* view = spectraView(win)) {
        // Passes the wanted state, the opposite of the present one; CursorTool_an itself is not
        // written here.
        view->SetMultiCursor(!view->CursorTool_an);
        win.SetRibbons();
    }
}

void ActionSpectroscopeViewExecute(TMainWin& win)
{
    TFrameSpectra* view = spectraView(win);
    if (!view)
        return;
    const int y = view->Achsen.YTyp;
    // Both axes must fit. Nanometres with y code 2 pass, for example, while nanometres with y code
    // 3 are refused, as is another x unit with any y code.
    const bool possible = view->Achsen.XTyp == xunit::Nanometer &&
                          (y == 1 || y == 2 || y == 5 || y == 9 || y == 12);
    if (!possible) {
        // A click has already toggled the checkable action, so on refusal its mark is put back to
        // the view's unchanged state.
        mirror("ActionSpectroscopeView", nullptr, view->SpectroscopeView_an);
        ShowMessage(SpectroscopeRefusedText);
        return;
    }
    view->SpectroscopeView_an = !view->SpectroscopeView_an;
    const bool on = view->SpectroscopeView_an;
    // In this edition a check box, if the window has one by that name, takes over the display of
    // the state, and SpectroscopeBar stays hidden whether the view goes on or off. The image bar
    // further down is switched in both cases.
    if (coreSettings().EditionVariant == edition::Marev) {
        if (auto* visual = win.findChild<QCheckBox*>("aocbVisualSpectrumMarev"))
            visual->setChecked(on);
        win.SpectroscopeBar->hide();
        win.acb_Alignment->setCurrentIndex(1);
    } else {
        win.SpectroscopeBar->setVisible(on);
    }
    win.SpectroscopeImageBar->setVisible(on);
    // The strip is filled just when it is switched on, after its bars have been shown.
    if (on) {
        win.FillSpectroscopeStatusBar();
        win.SpectroscopeViewChange();
    }
    mirror("ActionSpectroscopeView", "agbSpectroscopeView", on);
    win.SetRibbons();
}

// ---- registration ---------------------------------------------------------------------------

CommandDef command(const char* id, const char* caption, Guard guard, int minSeries, std::function<void(TMainWin&)> run,
                   const char* group, bool checkable = false, const char* button = nullptr, bool large = false)
{
    // Binds the commands of this file to the page "atpPlot". A null group, as used for undo, redo
    // and the y zoom reset, names no ribbon group.
    return ribbonCommand(id, caption, guard, minSeries, std::move(run), "atpPlot", group, checkable, button, large);
}

// Entries of one drop-down menu pass the same menu name and caption here, as the four
// "agbHideSelection" entries do.
CommandDef menuItem(CommandDef d, const char* menu, const char* caption)
{
    return asMenuItem(std::move(d), menu, caption);
}

} // namespace

// Appends to the list and leaves existing entries alone. Extra fields are set through c.back(), so
// such lines must directly follow the push_back of their command.
void registerAppearanceCommands(std::vector<CommandDef>& c)
{
    // Undo and redo: on the quick-access toolbar and each view's own buttons.
    c.push_back(command("ActionUndoStep", "Undo processing step", Guard::N, 0,
                        [](TMainWin& w) { stepThroughUndo(w, true); }, nullptr));
    // The hint is a string view, which need not end in a zero byte, so its length is passed along.
    c.back().hint = QString::fromUtf8(undotext::UndoCommandHint.data(), qsizetype(undotext::UndoCommandHint.size()));
    c.back().quickAccess = true;
    c.push_back(command("ActionRedoStep", "Redo processing step", Guard::N, 0,
                        [](TMainWin& w) { stepThroughUndo(w, false); }, nullptr));
    c.back().hint = QString::fromUtf8(undotext::RedoCommandHint.data(), qsizetype(undotext::RedoCommandHint.size()));
    c.back().quickAccess = true;

    // Zoom.
    c.push_back(command("ActionZoomReset", "Zoom Reset", Guard::SE, 0, &ActionZoomResetExecute, "atbZoom", false,
                        nullptr, true));
    c.back().mouseWay = "right click in the chart";
    c.push_back(command("ActionZoomResetY", "ActionZoomResetY", Guard::SE, 0, &ActionZoomResetYExecute, nullptr));
    c.back().mouseWay = "Shift + right click in the chart";
    // Each lambda copies its direction, since the tuples of the loop are gone by the time the
    // command runs.
    for (const auto& [id, caption, direction] : {std::tuple{"ActionZoomBoth", "Zoom both directions", 0},
                                                 std::tuple{"ActionZoomHoriz", "Zoom Horizontal", 1},
                                                 std::tuple{"ActionZoomVert", "Zoom Vertical", 2}})
        c.push_back(menuItem(command(id, caption, Guard::SE, 0, [d = direction](TMainWin& w) { zoomDirection(w, d); },
                                     "atbZoom"),
                             "agbZoomDirection", "Direction"));

    // Legend.
    c.push_back(command("ActionShowLegend", "Show", Guard::SE, 0, &ActionShowLegendExecute, "atbLegend", true,
                        "agbShowLegend", true));
    c.push_back(command("ActionMovableLegend", "Floating", Guard::SE, 0, &ActionMovableLegendExecute, "atbLegend", true,
                        "agbMovableLegend"));
    c.push_back(command("ActionTransparentLegend", "Transparent", Guard::SE, 0, &ActionTransparentLegendExecute,
                        "atbLegend", true, "agbTransparentLegend"));
    // Guard::N goes with a handler that reads CurrentSpectraFrame directly instead of asking
    // spectraView.
    c.push_back(command("ActionLegendeFont", "Set Legend Font...", Guard::N, 0, &ActionLegendeFontExecute, "atbLegend"));
    c.push_back(menuItem(command("ActionLegendCheckBoxes", "Hide spectra", Guard::S, 1, &ActionLegendCheckBoxesExecute,
                                 "atbLegend", true),
                         "agbHideSelection", "Hide spectra"));
    c.push_back(menuItem(command("ActionLegendCheckBoxesCheckAll", "Show all", Guard::S, 1,
                                 [](TMainWin& w) { showAllSeries(w, true); }, "atbLegend", true),
                         "agbHideSelection", "Hide spectra"));
    c.push_back(menuItem(command("ActionLegendCheckBoxesCheckNone", "Hide all", Guard::S, 1,
                                 [](TMainWin& w) { showAllSeries(w, false); }, "atbLegend", true),
                         "agbHideSelection", "Hide spectra"));
    c.push_back(menuItem(command("ActionChartListBox", "Show ChartListbox", Guard::N, 0, &ActionChartListBoxExecute,
                                 "atbLegend", true),
                         "agbHideSelection", "Hide spectra"));

    // Grid and lines.
    c.push_back(command("ActionShowGrid", "Show Grid", Guard::S, 0, &ActionShowGridExecute, "atbGrid", true,
                        "agbShowGrid", true));
    c.push_back(command("ActionGridSolid", "solid lines", Guard::S, 0, [](TMainWin& w) { gridType(w, 0); }, "atbGrid",
                        true));
    c.push_back(command("ActionGridDotted", "dotted lines", Guard::S, 0, [](TMainWin& w) { gridType(w, 1); }, "atbGrid",
                        true));
    c.push_back(command("ActionLinesThicker", "Lines thicker", Guard::S, 1, [](TMainWin& w) { changeLineWidths(w, 1); },
                        "atbLines"));
    c.push_back(command("ActionLinesThinner", "Lines thinner", Guard::S, 1,
                        [](TMainWin& w) { changeLineWidths(w, -1); }, "atbLines"));
    c.push_back(command("ActionStandardLines", "Default Lines && Colours ", Guard::S, 1, &ActionStandardLinesExecute,
                        "atbLines"));
    // The id is captured along with the style because seriesStyle needs it to check the chosen
    // action. Copying the pointer is enough, as it refers to a string literal.
    for (const auto& [id, caption, style] :
         {std::tuple{"ActionAllPoints", "Points", LineSeries::Style::Points},
          std::tuple{"ActionAllLines", "Lines", LineSeries::Style::Lines},
          std::tuple{"ActionAllPointLines", "Points && Lines", LineSeries::Style::LinesAndPoints}})
        c.push_back(menuItem(command(id, caption, Guard::S, 1, [id, style](TMainWin& w) { seriesStyle(w, style, id); },
                                     "atbLines", true),
                             "agbSeriesStyle", "Style"));

    // Axes: units in two menus, titles in a third.
    struct Unit {
        const char* id;
        const char* caption;
        // Axis 0 is x and 1 is y. The code is passed to ChangeAxis as it stands; the codes have
        // gaps, so they cannot be replaced by the position in the table.
        int axis, code;
    };
    static constexpr Unit units[] = {
        {"ActionAxistypeX_Wavel_nm", "Wavelength [nm]", 0, 1},
        {"ActionAxistypeX_Wavenumbers", "Wavenumbers", 0, 2},
        {"ActionAxistypeX_EVolt", "Electron Volts [eV]", 0, 3},
        {"ActionAxistypeX_Wavel_µm", "Wavelength [µm]", 0, 4},
        {"ActionAxistypeX_keV", "kilo-Electron Volts [keV]", 0, 6},
        {"ActionAxistypeX_THz", "Terahertz [THz]", 0, 7},
        {"ActionAxistypeX_Pixels", "Pixels", 0, 8},
        {"ActionAxistypeY_Trans_Refl", "Transmittance, Reflectance (0 - 1)", 1, 1},
        {"ActionAxistypeY_Abs_Int", "Absorbance, Intensity, Counts, a.u.", 1, 2},
        {"ActionAxistypeY_Epsilon", "Epsilon (molecular absorption coeff.)", 1, 3},
        {"ActionAxistypeY_logeps", "log(Epsilon), log(Intensity)", 1, 4},
        {"ActionAxistypeY_Counts_Sec", "Intensity/second, Counts/second", 1, 10},
        {"ActionAxistypeY_Trans_Refl_Proz", "Transmittance, Reflectance (0 - 100%)", 1, 12},
        {"ActionAxistypeY_Counts_Sec_mW", "Intensity/(second*mW), Counts/(second*mW)", 1, 14},
    };
    for (const Unit& u : units) {
        // The lambda holds its own copy of the table row. The caption starts empty and is then set
        // from UTF-8, because one of the texts contains a µ.
        CommandDef d = command(u.id, "", Guard::Free, 0, [u](TMainWin& w) { w.ChangeAxis(u.axis, u.code); }, "atbAxes",
                               true);
        d.caption = QString::fromUtf8(u.caption);
        c.push_back(menuItem(std::move(d), u.axis == 0 ? "agbXAxisUnits" : "agbYAxisUnits",
                             u.axis == 0 ? "x axis" : "y axis"));
    }
    // The id appears twice, for the command and for axisTitles, which uses it to mark the chosen
    // entry. Both must agree, here and in the three entries below.
    c.push_back(menuItem(command("ActionAxesTitlesShowAll", "Show Titles", Guard::S, 1,
                                 [](TMainWin& w) { axisTitles(w, true, true, "ActionAxesTitlesShowAll"); }, "atbAxes",
                                 true),
                         "agbAxesTitles", "Titles"));
    c.push_back(menuItem(command("ActionAxestitlesShowX", "Only x axis title", Guard::S, 1,
                                 [](TMainWin& w) { axisTitles(w, true, false, "ActionAxestitlesShowX"); }, "atbAxes",
                                 true),
                         "agbAxesTitles", "Titles"));
    c.push_back(menuItem(command("ActionAxisTitlesShowY", "Only y axis title", Guard::S, 1,
                                 [](TMainWin& w) { axisTitles(w, false, true, "ActionAxisTitlesShowY"); }, "atbAxes",
                                 true),
                         "agbAxesTitles", "Titles"));
    c.push_back(menuItem(command("ActionAxesTitlesNone", "No titles", Guard::S, 1,
                                 [](TMainWin& w) { axisTitles(w, false, false, "ActionAxesTitlesNone"); }, "atbAxes",
                                 true),
                         "agbAxesTitles", "Titles"));
    // This command and the custom boundaries ask for no series, so they can be set on an empty
    // spectra view, while flipping the x axis needs at least one.
    c.push_back(command("ActionCustomAxisTitles", "Custom Titles", Guard::S, 0, &ActionCustomAxisTitlesExecute,
                        "atbAxes", true, "agbCustomAxisTitles"));
    c.push_back(command("ActionCustomBoundaries", "Custom Boundaries", Guard::S, 0, &ActionCustomBoundariesExecute,
                        "atbAxes", true, "agbCustomBoundaries"));
    c.push_back(command("ActionAxesXFlip", "Flip x axis", Guard::S, 1, &ActionAxesXFlipExecute, "atbAxes", true,
                        "agbFlipAxis"));
    // Shares the "Titles" menu with the four title choices but is not checkable, as it opens a
    // dialog and has no state to show.
    c.push_back(menuItem(command("ActionAxesFont", "Set Axes Font...", Guard::N, 0, &ActionAxesFontExecute, "atbAxes"),
                         "agbAxesTitles", "Titles"));

    // Tools beside the peak labels and flipping.
    c.push_back(command("ActionMultiCursor", "Multi Cursor", Guard::S, 1, &ActionMultiCursorExecute, "atbTools", true,
                        "agbMultiCursor", true));
    // The axis units are tested in the handler, which explains a refusal to the user with a
    // message.
    c.push_back(command("ActionSpectroscopeView", "Spectroscope", Guard::S, 1, &ActionSpectroscopeViewExecute,
                        "atbTools", true, "agbSpectroscopeView", true));
}

} // namespace ardeno
