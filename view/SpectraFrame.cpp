/*
 * Keeps a chart in step with a list of spectra: records in Spektren are drawn as series, converted
 * into the display units held in Achsen. ChartAddSpectrum creates a series, and CalcPlotKurve or
 * ReCalcPlotSpectra then writes its values in display units. Series, spectra and AutomaticPeaks
 * entries are matched by index, shifted by FlipStart while flipping, so a removal has to take from
 * them together. Stacking gives curves vertical axes of their own, and Setachsen derives titles
 * and command states from the records. Requests to the surrounding application go through the
 * installed SpectraViewHost.
 */
#include "view/SpectraFrame.h"
#include "view/ViewToolBar.h"
#include "view/PeakLabels.h"

#include "view/Palettes.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Parallel.h"
#include "core/Prompts.h"
#include "core/Statistics.h"
#include "core/Undo.h"
#include "core/Utils.h"
#include "core/WavelengthColors.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"

#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace ardeno {

using platform::toQColor;
using platform::chart::Chart;
using platform::chart::ChartAxis;
using platform::chart::LineSeries;

namespace {

// Serves until setSpectraViewHost installs another host. Because this object exists, currentHost
// is never null and spectraViewHost needs no check.
SpectraViewHost defaultHost;
SpectraViewHost* currentHost = &defaultHost;

// Texts the user sees.
constexpr const char* StackingRefused = "Stacking available for 2 - 15 spectra";
constexpr const char* OrigPixelData = "orig. pixel data of: ";
constexpr const char* OrigWavelengthData = "orig. wavelength data of: ";
// Marker looked for in Text3. A number after the first blank names the custom axis to share, so
// "dontstack 0" draws the curve on the first one.
constexpr const char* DontStack = "dontstack";

// Commands whose states Setachsen and SetPlotGridType derive.
const char* const XActions[] = {"ActionAxistypeX_Wavel_nm", "ActionAxistypeX_Wavenumbers", "ActionAxistypeX_EVolt",
                                "ActionAxistypeX_Wavel_µm", "ActionAxistypeX_keV",         "ActionAxistypeX_THz",
                                "ActionAxistypeX_Pixels"};
// The order matters: Setachsen picks entries by index, 0 to 4 for an empty view or for
// transmittance records and 0 to 2 for reflectance records.
const char* const YActions[] = {"ActionAxistypeY_Trans_Refl", "ActionAxistypeY_Trans_Refl_Proz",
                                "ActionAxistypeY_Abs_Int",    "ActionAxistypeY_Epsilon",
                                "ActionAxistypeY_logeps",     "ActionAxistypeY_Counts_Sec",
                                "ActionAxistypeY_Counts_Sec_mW"};

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Alternate is drawn as dots, and an unknown value as a solid line, so a record with an unexpected
// style byte still shows its curve.
Qt::PenStyle qtPenStyle(std::uint8_t linienArt)
{
    switch (static_cast<PenStyle>(linienArt)) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
    case PenStyle::Alternate: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

bool hasDontStack(const Spek_Type& spek)
{
    return spek.Text3.str().find(DontStack) != std::string::npos;
}

// QFont takes a size of zero or less as a request for its default size, so such settings are
// raised to 1 point.
QFont fontOf(const std::string& name, int size)
{
    return QFont(qs(name), std::max(1, size));
}

} // namespace

namespace {

// The noreturn mark is what lets runCommand below end without returning a value.
[[noreturn]] void noMainWindow(const char* what)
{
    throw std::logic_error(std::string("a spectra view asked for ") + what + " without a main window");
}

} // namespace

// The command id goes into the exception text, which tells which command was asked for without a
// host.
bool SpectraViewHost::runCommand(const char* id) { noMainWindow(id); }
void SpectraViewHost::changeSpectrumSelection(int) { noMainWindow("the spectrum selection"); }
void SpectraViewHost::spectrumDraggedTo(TFrameSpectra&, QPoint) { noMainWindow("the pages to drag to"); }
void SpectraViewHost::ribbonsChanged() { noMainWindow("the ribbon states"); }
void SpectraViewHost::setMultiCursorText(const QString&) { noMainWindow("the multi-cursor label"); }
void SpectraViewHost::spectroscopeRangeChanged() { noMainWindow("the spectroscope strip"); }
void SpectraViewHost::labelTextPicked(const QString&) { noMainWindow("the label text field"); }
void SpectraViewHost::updateFlipping(TFrameSpectra&) { noMainWindow("the flip controls"); }

// Null goes back to the default host. The pointer is kept but not owned, so a host has to be
// uninstalled before it is destroyed.
void setSpectraViewHost(SpectraViewHost* host)
{
    currentHost = host ? host : &defaultHost;
}

SpectraViewHost& spectraViewHost()
{
    return *currentHost;
}

// ---------------------------------------------------------------- creation

TFrameSpectra::TFrameSpectra(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameSpectra"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const ViewToolBar tools = createViewToolBar(this, "AdvDockPanel1");
    AdvDockPanel1 = tools.dock;
    AdvToolBar1 = tools.bar;
    agbZoomBoth = tools.zoomBoth;
    agbZoomHoriz = tools.zoomHoriz;
    agbZoomVert = tools.zoomVert;
    agbZoomHistory = tools.zoomHistory;
    const auto button = [&tools](const char* name, const char* text, bool checkable) {
        return tools.addButton(name, text, checkable);
    };
    AdvGlowButton10 = button("AdvGlowButton10", "Zoom Info", false);
    AdvToolBar1->addSeparator();
    agbUndo = button("agbUndo", "Undo", false);
    agbRedo = button("agbRedo", "Redo", false);
    agbUndo->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    agbRedo->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    // Text and length are passed separately, so the hint needs no terminating zero.
    agbUndo->setToolTip(QString::fromUtf8(undotext::UndoCommandHint.data(), qsizetype(undotext::UndoCommandHint.size())));
    agbRedo->setToolTip(QString::fromUtf8(undotext::RedoCommandHint.data(), qsizetype(undotext::RedoCommandHint.size())));
    AdvToolBar1->addSeparator();
    // In Qt button texts a doubled ampersand stands for one visible ampersand; a single one would
    // mark a shortcut letter.
    agbSpectrumDragDrop = button("agbSpectrumDragDrop", "Spectrum drag&&drop", true);
    agbSpectrumDragDrop->setIcon(QIcon::fromTheme(QStringLiteral("transform-move")));
    agbSpectrumDragDrop->setToolTip(QStringLiteral("drag a spectrum onto another page's tab to copy it there"));
    agbUndo->setProperty("command", QStringLiteral("ActionUndoStep"));
    agbRedo->setProperty("command", QStringLiteral("ActionRedoStep"));
    agbSpectrumDragDrop->setProperty("command", QStringLiteral("ActionSpectrumDragDrop"));
    layout->addWidget(AdvDockPanel1);

    // The chart, and beside it the list of its series when that is shown.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch factor gives the chart row the spare height, while the tool bar above keeps its
    // own.
    layout->addLayout(row, 1);
    SpectraChart = new Chart(this);
    SpectraChart->setObjectName(QStringLiteral("SpectraChart"));
    // Only the chart stretches sideways; the list beside it has a fixed width, so showing the list
    // narrows the chart.
    row->addWidget(SpectraChart, 1);
    ChartListBox1 = new QListWidget(this);
    ChartListBox1->setObjectName(QStringLiteral("ChartListBox1"));
    ChartListBox1->setFixedWidth(200);
    ChartListBox1->hide();
    row->addWidget(ChartListBox1);

    // Command keys act while the mouse is over the chart or the chart has the focus.
    connect(SpectraChart, &Chart::mouseEntered, this, [] { coreSettings().ShortcutsEnabled = true; });
    connect(SpectraChart, &Chart::mouseLeft, this, [] { coreSettings().ShortcutsEnabled = false; });
    SpectraChart->installEventFilter(this);

    // The chart takes over the tool, and the member is a plain pointer to it that must not be
    // deleted here. The cast brings back the concrete type, whose fields InitialConfigure sets.
    DragMarksTool = static_cast<platform::chart::DragMarksTool*>(
        SpectraChart->addTool(std::make_unique<platform::chart::DragMarksTool>()));
    NearestTool = static_cast<platform::chart::NearestPointTool*>(
        SpectraChart->addTool(std::make_unique<platform::chart::NearestPointTool>()));
    wireMouse();
}

// Qt keeps override cursors on a stack, so one may be taken off only if this view's own is still
// there; an extra restore would remove a cursor set by someone else.
TFrameSpectra::~TFrameSpectra()
{
    // A view closed in removal mode gives the screen its cursor back.
    if (removalCursorOnScreen_)
        QGuiApplication::restoreOverrideCursor();
}

// Only watches the focus arriving at the chart and passes the event on through the base class, so
// the chart still handles it. The flag lives in the core settings and is therefore shared by all
// views.
bool TFrameSpectra::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SpectraChart && event->type() == QEvent::FocusIn)
        coreSettings().ShortcutsEnabled = true;
    return QWidget::eventFilter(watched, event);
}

// Puts the view into its starting state from the program options: no modes active, no undo steps,
// and palette 0 when the stored palette is outside 0 to 15. It clears AutomaticPeaks but neither
// Spektren nor the chart's series, so it has to run before spectra are added; otherwise the series
// would lose their matching peak entries.
void TFrameSpectra::InitialConfigure()
{
    const ProgramOptions& o = options();
    const TPlotLayout& L = o.PlotLayout;
    const int editionCode = coreSettings().EditionVariant;

    // 1-3
    DefaultPalette = o.Plot_Layout_ColorPalette >= 0 && o.Plot_Layout_ColorPalette <= 15 ? o.Plot_Layout_ColorPalette : 0;
    agbZoomBoth->setChecked(true);
    // -1 stands for no current spectrum, as after RemoveAllSpectra.
    Frame_SpekNummer = -1;
    GlobalLineWidth = L.DefaultLineWidth;
    iDragged = -1;
    DragMarksTool->series = nullptr;
    DragMarksTool->active = false;
    NearestTool->drawLine = true;
    NearestTool->active = false;
    ColorizeByProperties = false;

    // 4. The chart.
    Chart& c = *SpectraChart;
    // With this policy the Tab key can give the chart the focus, but a click alone does not.
    c.setFocusPolicy(Qt::TabFocus);
    c.clipPoints = true;
    c.backgroundColor = toQColor(static_cast<TColor>(L.ChartColor));
    c.legend().visible = L.LegendShow;
    c.legend().transparent = L.LegendTransparent;
    c.zoom.enabled = true;
    c.zoom.button = Qt::LeftButton;
    c.zoom.upLeftZooms = true;
    c.zoom.history = false;
    c.wheelScrolls = false;
    c.legend().floating = L.LegendFloat;
    c.legend().checkBoxes = false;
    c.leftAxis().lineWidth = 1;
    c.bottomAxis().lineWidth = 1;
    c.leftAxis().grid.visible = L.ShowGrid;
    c.bottomAxis().grid.visible = L.ShowGrid;

    // 5. Grid style.
    PlotGridType = L.GridType;
    // Has to run before step 6, which overwrites grid width and dots for one edition; in the other
    // order the general grid type would win there.
    SetPlotGridType();

    // 6. The edition with code 6: dotted thin grids and its font colours.
    if (editionCode == edition::Marev) {
        for (ChartAxis* a : {&c.leftAxis(), &c.bottomAxis()}) {
            a->grid.width = 0;
            a->grid.smallDots = true;
            a->titleColor = a->labelColor = toQColor(static_cast<TColor>(L.AxesFontColor));
        }
        c.legend().textColor = toQColor(static_cast<TColor>(L.LegendeFontColor));
    }

    // 7. Labels, offsets and fonts.
    for (ChartAxis* a : {&c.leftAxis(), &c.bottomAxis(), &c.topAxis()}) {
        a->labelsVisible = true;
        a->maxDecimals = 7;
        a->titleFont = a->labelFont = fontOf(L.AxesFontName, L.AxesFontSize);
    }
    c.leftAxis().maximumOffset = 20;
    c.legend().font = fontOf(L.LegendeFontName, L.LegendeFontSize);
    // The lambda captures nothing and needs no view, so the chart may call it whenever it draws a
    // label.
    c.axisLabelText = [](const ChartAxis&, double, QString& text) { text = axisLabelText(text); };
    c.resetZoom();

    // 8.
    c.legend().scrollBar = true;
    InactiveSpectra = false;
    ChartListBox1->hide();

    // 9. Display axes.
    Achsen.XBeschriftungAn = L.ShowXTitle;
    Achsen.YBeschriftungAn = L.ShowYtitle;
    Achsen.XandereBeschriftung = Achsen.YandereBeschriftung = L.CustomAxesTitles;
    Achsen.XString = L.CustomXAxisText;
    Achsen.YString = L.CustomYAxisText;
    Achsen.XAchse_userinverted = false;
    Achsen.Locked = o.AllViewsX || o.AllViewsY;

    // 10-12
    SetPalette(DefaultPalette);
    DoubleClicked = false;
    // A new container drops earlier undo steps, and the callback below has to be set on it again.
    // The callback may hold this view because the view owns the container.
    UndoContainer = std::make_unique<TUndoContainer>();
    // The undo and redo buttons tell the step they would undo or redo.
    UndoContainer->hintsChanged = [this](const std::string& undo, const std::string& redo) {
        agbUndo->setToolTip(QString::fromStdString(undo));
        agbRedo->setToolTip(QString::fromStdString(redo));
    };
    AutomaticPeaks.clear();
    if (editionCode == edition::Marev)
        AdvDockPanel1->hide();
    PeakLabels_an = false;
    CursorTool_an = ManualLabels = SpectroscopeView_an = Stacked = Shifted = SpreadMode = false;
    AllowSpectrumDragging = SpectrumDragging = Flipping = false;
    agbSpectrumDragDrop->setChecked(false);
    ShiftMode = 2;
    SeriesClicked = -1;
    DraggedSpectrum = -1;
    // The flip range counts from 1, so 0 to 0 contains no spectrum.
    FlipStart = FlipEnd = 0;
    c.refresh();
}

// ---------------------------------------------------------------- series

int TFrameSpectra::seriesOfSpectrum(int spectrum) const
{
    // FlipStart and FlipEnd count from 1, spectrum from 0. With a range of 3 to 5, spectrum 2
    // gives series 0 and spectrum 4 gives series 2, while spectra 1 and 5 give -1 because they are
    // not drawn.
    if (Flipping) {
        if (spectrum + 1 < FlipStart || spectrum + 1 > FlipEnd)
            return -1;
        return spectrum - FlipStart + 1;
    }
    return spectrum;
}

// The inverse of seriesOfSpectrum: with FlipStart 3, series 0 is spectrum 2. The result is not
// checked against Spektren, so SetStacked tests it before use.
int TFrameSpectra::spectrumOfSeries(int series) const
{
    return Flipping ? series + FlipStart - 1 : series;
}

// Callers test the result for null before using it.
LineSeries* TFrameSpectra::drawnSeries(int series) const
{
    // A chart holding one series for several spectra draws them all in series 0.
    if (SpectraChart->seriesCount() == 1 && Spektren.size() > 1)
        series = 0;
    return SpectraChart->series(series);
}

// A Liniendicke of 1 means the global width. With GlobalLineWidth 2, a Liniendicke of 3 gives 4; a
// negative sum becomes 0.
int TFrameSpectra::normalPenWidth(const Spek_Type& spek) const
{
    return std::max(0, GlobalLineWidth + spek.Liniendicke - 1);
}

// Appends a series and an empty AutomaticPeaks entry, and leaves Spektren to the caller. A given
// curve hands over its values; otherwise they are copied from the record. Without OwnProperties
// the record's own line style and colour are overwritten with those chosen here. A null Spek adds
// nothing.
void TFrameSpectra::ChartAddSpectrum(SpekPointer Spek, bool OwnProperties, LineSeries* curve)
{
    if (!Spek)
        return;
    Chart& c = *SpectraChart;
    auto series = std::make_unique<LineSeries>();
    // The reference stays usable after the unique_ptr has moved into the chart, because the series
    // object itself does not move.
    LineSeries& s = *series;
    s.drawAllPoints = false;
    s.marks.visible = false;
    s.clickTolerance = 2;
    s.penWidth = normalPenWidth(*Spek);
    s.roundEnds = true;

    if (curve) {
        s.takeCurve(*curve);
    } else {
        // The record's own units in one block; CalcPlotKurve, which callers run next, converts.
        const std::size_t n = static_cast<std::size_t>(std::max(0, Spek->AnzahlWerte));
        std::vector<double> x(n), y(n);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = Spek->xAt(i);
            // A record may hold fewer y values than AnzahlWerte says; the missing ones become 0 so
            // that x and y have the same length.
            y[i] = i < Spek->OrdinatenWerte.size() ? Spek->OrdinatenWerte[i] : 0.0;
        }
        s.setData(std::move(x), std::move(y));
    }
    s.title = qs(Spek->Text1.str());

    c.addSeries(std::move(series));
    // Keeps one peak entry for each series, since removeSeriesAt erases from both with the same
    // index.
    AutomaticPeaks.emplace_back();
    const int index = c.seriesCount() - 1;

    if (OwnProperties) {
        s.penStyle = qtPenStyle(Spek->LinienArt);
        s.color = toQColor(Spek->Farbe);
    } else {
        TColor colour = Farbskala(index);
        // In this edition live acquisition curves are white instead of taking a palette colour.
        if (coreSettings().EditionVariant == edition::Marev && (Spek->Typ == typ::AcqLive || Spek->Typ == typ::AcqPlot))
            colour = 0xFFFFFF;
        s.penStyle = Qt::SolidLine;
        s.color = toQColor(colour);
        // Style and colour go back into the record, so adding it again with OwnProperties gives
        // the same look.
        Spek->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
        Spek->Farbe = colour;
    }
    Frame_SpekNummer = index;

    // Comes after the colour is set, because addStackAxis copies the series colour to the labels
    // of the new axis.
    if (Stacked) {
        assignStackAxis(index, *Spek);
        ArrangeStackedCustomAxes();
    }
}

namespace {

// The curve of a record in the display units of achsen (with its shift when shifted) written
// into x and y; when it differs from the series' values in any bit, the series takes x and y
// and leaves its old values there (room for the next curve). True when the values changed.
bool writeCurve(const Spek_Type& spek, const Achsdata& achsen, bool shifted, LineSeries& s, std::vector<double>& x,
                std::vector<double>& y)
{
    // A negative count is treated as an empty curve; unclamped, the cast to size_t would ask for
    // an enormous buffer.
    const std::size_t n = static_cast<std::size_t>(std::max(0, spek.AnzahlWerte));
    x.resize(n);
    y.resize(n);
    const AxisConverter conv(spek, achsen);
    conv.xValues(x);
    conv.yValues(y);
    // The shift applies to converted values, so the offsets are in display units. y is moved first
    // and scaled afterwards: with yOffset 1 and yScalefactor 2, a y of 3 becomes 8.
    if (shifted) {
        const double dx = spek.xOffset, dy = spek.yOffset, k = spek.yScalefactor;
        for (double& v : x)
            v += dx;
        for (double& v : y)
            v = (v + dy) * k;
    }
    std::vector<double>& xs = s.xValuesMutable();
    std::vector<double>& ys = s.yValuesMutable();
    // Comparing bytes lets a NaN equal itself; with == a curve holding one would count as changed
    // each time. The test for n == 0 keeps memcmp away from the null pointers an empty vector may
    // return.
    const auto same = [n](const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == n && (n == 0 || std::memcmp(a.data(), b.data(), n * sizeof(double)) == 0);
    };
    if (same(xs, x) && same(ys, y))
        return false;
    // The swap bypasses the series' own bookkeeping, so finishCurve must follow and call
    // valuesChanged.
    xs.swap(x);
    ys.swap(y);
    return true;
}

} // namespace

// Null means there is nothing to draw into: the number is out of range, the record pointer is
// empty, the spectrum lies outside the flip range, or the chart lacks the series.
LineSeries* TFrameSpectra::curveSeries(int SpekNummer) const
{
    if (SpekNummer < 0 || SpekNummer >= static_cast<int>(Spektren.size()) || !Spektren[std::size_t(SpekNummer)])
        return nullptr;
    const int si = seriesOfSpectrum(SpekNummer);
    return si < 0 ? nullptr : drawnSeries(si);
}

// Recomputes one curve on the calling thread. The buffers curveX_ and curveY_ are members so that
// their memory is reused from call to call. Peak labels are not updated here; ReCalcPlotSpectra
// does that once for all curves.
void TFrameSpectra::CalcPlotKurve(int SpekNummer)
{
    LineSeries* s = curveSeries(SpekNummer);
    if (!s)
        return;
    const bool changed = writeCurve(*Spektren[std::size_t(SpekNummer)], Achsen, Shifted, *s, curveX_, curveY_);
    finishCurve(SpekNummer, *s, changed);
}

// The part of a recomputation that asks the host and notifies the series. It is separate from
// writeCurve so that ReCalcPlotSpectra can keep it on the calling thread while the values are
// worked out in parallel.
void TFrameSpectra::finishCurve(int SpekNummer, LineSeries& s, bool valuesChanged)
{
    const Spek_Type* spek = Spektren[static_cast<std::size_t>(SpekNummer)].get();
    // Unchanged values keep what the chart worked out from them (bounds, the pixels of the
    // last drawing); the chart is redrawn either way.
    if (valuesChanged)
        s.valuesChanged();
    else
        s.touch();

    // While the identification page is current the title stays as it is, unless the unit rule
    // below replaces it.
    if (!spectraViewHost().identificationPageIsCurrent())
        s.title = qs(spek->Text1.str());
    // Marks curves shown in a unit the record was converted from. A record with transform code 1
    // and legend "A", shown in pixels, is titled "orig. pixel data of: A"; shown in its own unit
    // it keeps the plain legend.
    if (spek->xtransformtype >= 0 && spek->xachse != Achsen.XTyp) {
        if (Achsen.XTyp == xunit::Pixel && spek->xtransformtype < 3)
            s.title = QString::fromLatin1(OrigPixelData) + qs(spek->Text1.str());
        else if (Achsen.XTyp == xunit::Nanometer &&
                 (spek->xtransformtype == xtransform::PixelToWavelengthToRaman ||
                  spek->xtransformtype == xtransform::WavelengthToRaman))
            s.title = QString::fromLatin1(OrigWavelengthData) + qs(spek->Text1.str());
    }
    s.calcVisiblePoints = true;
    s.marks.visible = false;
}

void TFrameSpectra::ReCalcPlotSpectra()
{
    int first = 0, last = static_cast<int>(Spektren.size()) - 1;
    if (Flipping) {
        // An empty flip range draws nothing, so there is nothing to recompute.
        if (FlipEnd < FlipStart)
            return;
        // Changes the range from counting from 1 to counting from 0: FlipStart 3 and FlipEnd 5
        // give first 2, last 4 and a count of 3.
        first = FlipStart - 1;
        last = FlipEnd - 1;
    }
    // Without spectra last is -1 and the count becomes 0.
    const int count = std::max(0, last - first + 1);
    // These curves all write into series 0, so they cannot run in parallel. Each overwrites the
    // one before, and the last in the list stays.
    if (SpectraChart->seriesCount() == 1 && Spektren.size() > 1) {
        // One series draws several spectra: each curve in turn.
        for (int i = first; i <= last; ++i)
            CalcPlotKurve(i);
    } else {
        // Every spectrum has a series of its own: the curves are worked out on the thread
        // pool, each into its own series, then finished in list order here. A record that
        // cannot be shown leaves its series as it was; the first such error is thrown once
        // the others are finished.
        std::vector<LineSeries*> series(static_cast<std::size_t>(count));
        // The series are looked up before the workers start, so the workers do not search the
        // chart. Entry k belongs to spectrum first + k, and null marks one without a series.
        for (int k = 0; k < count; ++k)
            series[std::size_t(k)] = curveSeries(first + k);
        // char instead of bool, because vector<bool> packs its elements into shared words and
        // threads writing neighbouring entries would race.
        std::vector<char> changed(series.size(), 0);
        std::vector<std::exception_ptr> errors(series.size());
        parallelFor(series.size(), 8, [&](std::size_t begin, std::size_t end) {
            // Each range gets its own buffers; the member buffers used by CalcPlotKurve would be
            // shared between threads. The results go to entries of index k only, so no lock is
            // needed.
            std::vector<double> x, y;
            for (std::size_t k = begin; k < end; ++k) {
                if (!series[k])
                    continue;
                // Caught for each curve, so a bad record does not keep the rest of its range from
                // being computed.
                try {
                    changed[k] = writeCurve(*Spektren[std::size_t(first) + k], Achsen, Shifted, *series[k], x, y);
                } catch (...) {
                    errors[k] = std::current_exception();
                }
            }
        });
        std::exception_ptr error;
        // Runs in index order, so the error kept is the one of the lowest spectrum number,
        // whichever worker failed first.
        for (std::size_t k = 0; k < series.size(); ++k) {
            if (errors[k]) {
                if (!error)
                    error = errors[k];
            } else if (series[k]) {
                finishCurve(first + static_cast<int>(k), *series[k], changed[k] != 0);
            }
        }
        // Thrown before the peak-label step, so after an error the labels are not updated.
        if (error)
            std::rethrow_exception(error);
    }
    // The peak-label step of the recomputed curves, once for all series.
    if (PeakLabels_an)
        UpdatePeakLabelMarks(*this);
}

// Takes a spectrum number and reads the title from the record. Numbers out of range and spectra
// outside the flip range are ignored.
void TFrameSpectra::UpdateChartLegende(int SpekNummer)
{
    if (SpekNummer < 0 || SpekNummer >= static_cast<int>(Spektren.size()))
        return;
    const int si = seriesOfSpectrum(SpekNummer);
    if (si < 0)
        return;
    if (LineSeries* s = drawnSeries(si)) {
        s->title = qs(Spektren[static_cast<std::size_t>(SpekNummer)]->Text1.str());
        SpectraChart->changed();
    }
}

// Takes a series index, not a spectrum number, and leaves the record's Text1 alone, so a later
// recomputation of the curve can put the old title back.
void TFrameSpectra::ChangeChartLegende(int Index, const std::string& newtext)
{
    if (LineSeries* s = drawnSeries(Index)) {
        s->title = qs(newtext);
        SpectraChart->changed();
    }
}

// Calls may be nested: updateDepth_ counts them, and the chart repaints by itself again only after
// the outermost EndUpdate.
void TFrameSpectra::BeginUpdate()
{
    ++updateDepth_;
    for (int i = 0; i < SpectraChart->seriesCount(); ++i)
        SpectraChart->series(i)->beginUpdate();
    SpectraChart->setAutoRepaint(false);
}

void TFrameSpectra::EndUpdate()
{
    // A call without a matching BeginUpdate leaves the depth at 0 instead of making it negative,
    // which would upset the next pair.
    if (updateDepth_ > 0)
        --updateDepth_;
    // A series added since BeginUpdate is not in an update, so it is asked before its update is
    // ended.
    for (int i = 0; i < SpectraChart->seriesCount(); ++i)
        if (SpectraChart->series(i)->updating())
            SpectraChart->series(i)->endUpdate();
    if (updateDepth_ == 0)
        SpectraChart->setAutoRepaint(true);
}

// ---------------------------------------------------------------- removal

void TFrameSpectra::DeleteSpectrum(int Number)
{
    if (Number < 0 || Number >= static_cast<int>(Spektren.size()))
        throw ListIndexError(Number);
    // Only the record goes here. The series and its peak entry stay until removeSeriesAt is
    // called, as RemoveSpectrum does.
    FreeSpek(Spektren[static_cast<std::size_t>(Number)]);
    Spektren.erase(Spektren.begin() + Number);
    Frame_SpekNummer = static_cast<int>(Spektren.size()) - 1;
}

void TFrameSpectra::RemovePlotPeaksList(int Kurvenummer)
{
    if (Kurvenummer < 0 || Kurvenummer >= static_cast<int>(AutomaticPeaks.size()))
        throw ListIndexError(Kurvenummer);
    AutomaticPeaks.erase(AutomaticPeaks.begin() + Kurvenummer);
}

// Removes a series together with its AutomaticPeaks entry, which keeps later indices matched. An
// index out of range is ignored. The peak index is tested as well, because RemovePlotPeaksList
// throws on a bad one.
void TFrameSpectra::removeSeriesAt(int seriesIndex)
{
    if (seriesIndex < 0 || seriesIndex >= SpectraChart->seriesCount())
        return;
    SpectraChart->removeSeries(seriesIndex);
    if (seriesIndex < static_cast<int>(AutomaticPeaks.size()))
        RemovePlotPeaksList(seriesIndex);
}

// Takes a spectrum off the chart but keeps its record, whereas RemoveSpectrum drops both. Until
// the record goes too, the series after it have indices one lower than their spectra would
// suggest. A negative number is ignored; one past the end throws.
void TFrameSpectra::RemovePlotSpectrum(int Number)
{
    if (Number < 0)
        return;
    if (Number >= static_cast<int>(Spektren.size()))
        throw ListIndexError(Number);
    const int si = Flipping ? Number - FlipStart + 1 : Number;
    // A curve marked dontstack draws on the axis of another spectrum, so no axis may be removed
    // with it.
    if (Stacked && !hasDontStack(*Spektren[static_cast<std::size_t>(Number)]))
        SpectraChart->removeCustomAxis(si);
    removeSeriesAt(si);
    Frame_SpekNummer = Flipping ? Number - 1 : SpectraChart->seriesCount() - 1;
    // An emptied chart is not arranged, as that would end stacking. While flipping, series added
    // next therefore still get stack axes.
    if (SpectraChart->seriesCount() > 0)
        ArrangeStackedCustomAxes();
}

void TFrameSpectra::RemoveSpectrum(int Index)
{
    if (Index < 0)
        return;
    if (Index >= static_cast<int>(Spektren.size()))
        throw ListIndexError(Index);
    // The marker is read from the record, so this has to happen before DeleteSpectrum frees it.
    if (Stacked && !hasDontStack(*Spektren[static_cast<std::size_t>(Index)]))
        SpectraChart->removeCustomAxis(Index);
    DeleteSpectrum(Index);
    if (Flipping) {
        // Index is still the position before the deletion. With a flip range of 3 to 5, Index 3
        // removes series 1; a spectrum outside the range has no series to remove. The range itself
        // is not changed here.
        if (FlipStart <= Index + 1 && Index + 1 <= FlipEnd)
            removeSeriesAt(Index - FlipStart + 1);
        Frame_SpekNummer = Index > 0 ? Index - 1 : 0;
    } else {
        removeSeriesAt(Index);
        Frame_SpekNummer = static_cast<int>(Spektren.size()) - 1;
    }
    ArrangeStackedCustomAxes();
}

// Peak entries and series are cleared as a whole before the records are freed, so no index
// matching is needed. The host hears of a stacking change only if the view was stacked.
void TFrameSpectra::RemoveAllSpectra()
{
    AutomaticPeaks.clear();
    SpectraChart->clearSeries();
    while (!Spektren.empty()) {
        FreeSpek(Spektren.back());
        Spektren.pop_back();
    }
    if (Stacked) {
        leaveStacked();
        spectraViewHost().stackedChanged(*this);
    }
    Frame_SpekNummer = -1;
}

// ---------------------------------------------------------------- stacking

ChartAxis* TFrameSpectra::addStackAxis(int seriesIndex)
{
    // The new axis stands in for the left axis, which is hidden while stacked, so it copies that
    // axis's look.
    Chart& c = *SpectraChart;
    const ChartAxis& left = c.leftAxis();
    ChartAxis* a = c.addCustomAxis();
    a->lineColor = left.lineColor;
    a->lineWidth = left.lineWidth;
    a->labelFont = left.labelFont;
    a->titleFont = left.titleFont;
    a->titleColor = left.titleColor;
    a->maxDecimals = left.maxDecimals;
    a->maximumOffset = left.maximumOffset;
    a->grid = left.grid;
    a->titleVisible = left.titleVisible;
    // Labels in the colour of the curve show which axis belongs to it.
    if (const LineSeries* s = c.series(seriesIndex))
        a->labelColor = s->color;
    // In a zoomed view with fixed bounds the new axis takes over the same y range, so the curve
    // appears at the zoom the user has chosen.
    if (Zoomed && !left.automatic())
        a->setMinMax(left.minimum(), left.maximum());
    return a;
}

void TFrameSpectra::assignStackAxis(int seriesIndex, const Spek_Type& spek)
{
    LineSeries* s = SpectraChart->series(seriesIndex);
    if (!s)
        return;
    if (hasDontStack(spek)) {
        // An auxiliary curve shares the axis of the spectrum it belongs to. A marker whose
        // number does not convert or names no axis gives the curve an axis of its own
        // rather than leaving the view half changed.
        const std::string t = spek.Text3.str();
        // With "dontstack 1" and two axes present, n is 1 and the curve shares the second axis.
        // "dontstack 2" or a marker without a blank falls through to an axis of its own.
        const auto blank = t.find(' ');
        const auto n = blank == std::string::npos ? std::nullopt : tryStrToInt(std::string_view(t).substr(blank + 1));
        if (n && *n >= 0 && *n < SpectraChart->customAxisCount()) {
            s->verticalAxis = SpectraChart->customAxis(*n);
            return;
        }
    }
    s->verticalAxis = addStackAxis(seriesIndex);
}

// Switches stacking on or off. False means the request was refused with a message and the view is
// unchanged. Switching off always succeeds, and tells the host only if the view was stacked.
bool TFrameSpectra::SetStacked(bool on)
{
    Chart& c = *SpectraChart;
    if (!on) {
        if (Stacked) {
            leaveStacked();
            spectraViewHost().stackedChanged(*this);
        }
        return true;
    }
    const int n = c.seriesCount();
    // At most 15 series can be stacked. Normally at least 2 are needed, but while flipping 1 is
    // enough. ArrangeStackedCustomAxes repeats this test, and the two have to agree, or it would
    // undo at once what is allowed here.
    const bool allowed = n <= 15 && (Flipping ? n >= 1 : n >= 2);
    if (!allowed) {
        ShowMessage(StackingRefused);
        return false;
    }
    // Dropping old axes first means that a call on a stacked view rebuilds the stack instead of
    // adding a second set of axes.
    c.clearCustomAxes();
    Stacked = true;
    c.leftAxis().visible = false;
    // Goes upward, so the axes of earlier series already exist when a dontstack curve refers to
    // one of them by number.
    for (int i = 0; i < n; ++i) {
        const int k = spectrumOfSeries(i);
        if (k >= 0 && k < static_cast<int>(Spektren.size()))
            assignStackAxis(i, *Spektren[static_cast<std::size_t>(k)]);
    }
    c.marginLeft = 6;
    ArrangeStackedCustomAxes();
    // Has to follow the axis assignment, because it writes the y title to the middle stack axis.
    Setachsen();
    spectraViewHost().stackedChanged(*this);
    c.changed();
    return true;
}

// Undoes what SetStacked did to the left axis and margin and drops the custom axes. It does not
// tell the host; the callers call stackedChanged afterwards.
void TFrameSpectra::leaveStacked()
{
    Chart& c = *SpectraChart;
    Stacked = false;
    c.marginLeft = 2;
    c.leftAxis().startPercent = 0;
    c.leftAxis().endPercent = 100;
    c.leftAxis().visible = true;
    c.clearCustomAxes();
    c.changed();
}

void TFrameSpectra::ArrangeStackedCustomAxes()
{
    if (!Stacked)
        return;
    Chart& c = *SpectraChart;
    const int count = c.seriesCount();
    const bool allowed = count <= 15 && (Flipping ? count >= 1 : count >= 2);
    // Adding or removing spectra can lead to a count that cannot be stacked. The view then returns
    // to the single left axis, without the message SetStacked shows.
    if (!allowed) {
        leaveStacked();
        if (PeakLabels_an)
            spectraViewHost().updatePeakLabels(*this);
        spectraViewHost().stackedChanged(*this);
        return;
    }
    const int n = c.customAxisCount();
    // Divides the height evenly. With 4 axes, axis 1 runs from 25 to 50 percent, and the only
    // title goes to axis 2. Titles are cleared first because the middle moves when the number of
    // axes changes.
    for (int i = 0; i < n; ++i) {
        ChartAxis* a = c.customAxis(i);
        a->startPercent = i * (100.0 / n);
        a->endPercent = (i + 1) * (100.0 / n);
        a->title.clear();
    }
    if (n > 0)
        c.customAxis(n / 2)->title = c.leftAxis().title;
    c.changed();
}

// ---------------------------------------------------------------- axes

QString TFrameSpectra::axisLabelText(const QString& text)
{
    std::string t = text.toStdString();
    // The chart's text may group thousands; without the separators it can be read as a number.
    // Text that still is no number is returned unchanged.
    std::erase(t, numberSettings().ThousandSeparator);
    const auto v = tryStrToFloat(t);
    if (!v)
        return text;
    // Computing tick positions leaves rounding residues: 0.1 + 0.2 - 0.3 is about 5.55e-17 and
    // should read as 0.
    if (std::fabs(*v) <= 1e-15)
        return QStringLiteral("0");
    return qs(formatG(*v, 5));
}

// Derives axis titles, x direction and the states of the axis commands from Achsen and the records
// present. It has to be called again when either changes. Besides the chart it can change
// Achsen.XTyp, when a Raman view cannot fill the unit chosen.
void TFrameSpectra::Setachsen()
{
    Chart& c = *SpectraChart;
    ChartAxis& bottom = c.bottomAxis();
    ChartAxis& top = c.topAxis();
    ChartAxis& left = c.leftAxis();
    // States are rebuilt from scratch: x commands start visible, y commands hidden, none checked.
    // The steps below only switch things on, so nothing is left over from the last call.
    for (const char* a : XActions)
        actions_[a] = ActionState{true, false};
    for (const char* a : YActions)
        actions_[a] = ActionState{false, false};

    if (Spektren.empty()) {
        bottom.title.clear();
        top.title.clear();
        left.title.clear();
        // The first five y commands are offered without records. The two count-rate commands wait
        // for intensity or count records.
        for (int i = 0; i < 5; ++i)
            actions_[YActions[i]].visible = true;
        c.changed();
        return;
    }

    // 1. Classes of the records.
    bool TA = false, R = false, L1R = false, KM = false, I = false, C = false, CS = false, AU = false;
    // Indexed directly by the x unit codes 1 to 7, so entry 0 stays unused.
    bool xHas[9] = {};
    bool pixelData = false, wavelengthData = false;
    for (const SpekPtr& p : Spektren) {
        const Spek_Type& s = *p;
        // Sorts the y unit codes into the classes that decide titles and commands. A code not
        // listed adds to no class.
        switch (s.yachse) {
        case 1: case 2: case 3: case 4: case 12: TA = true; break;
        case 6: case 13: R = true; break;
        case 7: L1R = true; break;
        case 8: KM = true; break;
        case 5: I = true; break;
        case 9: C = true; break;
        case 10: CS = true; break;
        case 11: AU = true; break;
        default: break;
        }
        if (s.xachse >= 1 && s.xachse <= 7)
            xHas[s.xachse] = true;
        // Codes 0 and 1 count for both pixel and wavelength data, 2 for pixels only and 3 for
        // wavelengths only.
        if (s.xtransformtype >= 0 && s.xtransformtype <= 2)
            pixelData = true;
        if (s.xtransformtype == 0 || s.xtransformtype == 1 || s.xtransformtype == 3)
            wavelengthData = true;
    }
    bottom.title.clear();
    left.title.clear();

    // 2. A Raman view never shows a pixel or nm axis it cannot fill.
    const bool raman = xHas[5] && !xHas[1] && !xHas[2] && !xHas[3] && !xHas[4] && !xHas[6] && !xHas[7];
    // A single record in another known x unit is enough to make raman false. The fallback writes
    // to Achsen itself, so curves computed for the old unit have to be computed again.
    if (raman) {
        if (Achsen.XTyp == xunit::Pixel && !pixelData)
            Achsen.XTyp = xunit::Wavenumber;
        if (Achsen.XTyp == xunit::Nanometer && !wavelengthData)
            Achsen.XTyp = xunit::Wavenumber;
    }

    // 3-4. x titles and direction.
    bottom.titleVisible = Achsen.XBeschriftungAn;
    left.titleVisible = Achsen.YBeschriftungAn;
    QString bt, tt;
    bool inverted = false;
    switch (Achsen.XTyp) {
    case 1: bt = "Wavelength [nm]"; tt = "Wavenumbers [1000/cm]"; break;
    case 2:
        if (raman) {
            bt = "Raman Shift [1/cm]";
            tt = "Wavelength [nm]";
        } else {
            bt = "Wavenumbers [1/cm]";
            tt = "Wavelength [nm]";
            // Wavenumbers fall from left to right, as is usual for absorption spectra, while a
            // Raman shift rises.
            inverted = true;
        }
        break;
    case 3: bt = "Electron Volts [eV]"; tt = "Wavelength [nm]"; break;
    case 4: bt = QString::fromUtf8("Wavelength [µm]"); tt = "Wavenumbers [1000/cm]"; break;
    case 6: bt = "kilo-ElectronVolts [keV]"; tt = "Wavelength [nm]"; break;
    case 7: bt = "Frequency [THz]"; tt = "Wavelength [nm]"; break;
    case 8: bt = "Pixel"; tt = "inverse pixels"; break;
    default: break;
    }
    // The user's choice flips the usual direction instead of setting one: a wavenumber axis then
    // rises, and a nm axis falls.
    if (Achsen.XAchse_userinverted)
        inverted = !inverted;
    bottom.inverted = inverted;
    top.inverted = !inverted;
    bottom.title = bt;
    top.title = tt;

    // 5. y title from the classes present.
    QString yt;
    // Joins parts with a comma and leaves none in front of the first, so "log(1/R)" after
    // "Absorbance" gives "Absorbance, log(1/R)".
    auto append = [&yt](const QString& part) { yt = yt.isEmpty() ? part : yt + ", " + part; };
    // Picks the first text for transmission alone, the second when R or KM records join it, and
    // the third without transmission. L1R records beside transmission do not change the first
    // text. With intensity records only, the title stays empty.
    auto transRefl = [&](const QString& t, const QString& tr, const QString& r) {
        if (TA && !(R || KM))
            yt = t;
        else if (TA)
            yt = tr;
        else if (R || KM || L1R)
            yt = r;
    };
    // The suffix goes only to the intensity-like classes. Transmission, KM and count records
    // together, with "/sec", give "Absorbance, Kubelka-Munk units (K/S), Counts/sec". Absorbance
    // is assigned instead of appended, so it has to come first.
    auto absorbance = [&](const QString& suffix) {
        if (TA || R)
            yt = "Absorbance";
        if (L1R)
            append("log(1/R)");
        if (KM)
            append("Kubelka-Munk units (K/S)");
        if (I)
            append("Intensity" + suffix);
        if (C || CS)
            append("Counts" + suffix);
        if (AU)
            append("arbitr. units" + suffix);
    };
    switch (Achsen.YTyp) {
    case 1: transRefl("Transmittance", "Transmittance, Reflectance", "Reflectance"); break;
    case 12: transRefl("Transmittance [%]", "Transmittance [%], Reflectance [%]", "Reflectance [%]"); break;
    case 2: absorbance(""); break;
    case 10: absorbance("/sec"); break;
    case 14: absorbance("/(sec*mW)"); break;
    case 3: yt = "Molar Absorption Coefficient [l/(mol*cm)]"; break;
    case 4: yt = (I || C || CS || AU) ? "Log(Intensity)" : "Log(Epsilon)"; break;
    default: break;
    }
    left.title = yt;

    // 6-8. Custom titles, calibrated intensity, the stacked axis carrying the title.
    if (Achsen.XandereBeschriftung && !Achsen.XString.empty())
        bottom.title = qs(Achsen.XString);
    if (Achsen.YandereBeschriftung && !Achsen.YString.empty())
        left.title = qs(Achsen.YString);
    // Comes after the custom titles and therefore replaces a custom y title.
    if (spectraViewHost().intensityCalibrationActive())
        left.title = QStringLiteral("corrected Intensity/ Irradiance");
    // Has to be the last title step, so that the middle stack axis gets the final text; the left
    // axis that normally shows it is hidden.
    if (Stacked && c.customAxisCount() > 0) {
        ChartAxis* a = c.customAxis(c.customAxisCount() / 2);
        a->title = left.title;
        a->titleVisible = left.titleVisible;
    }

    // 9. x type commands.
    switch (Achsen.XTyp) {
    case 1: actions_["ActionAxistypeX_Wavel_nm"].checked = true; break;
    case 2: case 5: actions_["ActionAxistypeX_Wavenumbers"].checked = true; break;
    case 3: actions_["ActionAxistypeX_EVolt"].checked = true; break;
    case 4: actions_["ActionAxistypeX_Wavel_µm"].checked = true; break;
    case 6: actions_["ActionAxistypeX_keV"].checked = true; break;
    case 7: actions_["ActionAxistypeX_THz"].checked = true; break;
    case 8: actions_["ActionAxistypeX_Pixels"].checked = true; break;
    default: break;
    }

    // 10. y type commands.
    auto show = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            actions_[n].visible = true;
    };
    // The three tests add up, so a view with mixed records offers the commands of each class
    // present.
    if (TA)
        show({YActions[0], YActions[1], YActions[2], YActions[3], YActions[4]});
    if (R || KM || L1R)
        show({YActions[0], YActions[1], YActions[2]});
    if (I || C || CS || AU) {
        show({"ActionAxistypeY_Abs_Int", "ActionAxistypeY_Counts_Sec", "ActionAxistypeY_logeps"});
        if (coreSettings().EditionVariant == edition::Kwp)
            show({"ActionAxistypeY_Counts_Sec_mW"});
    }
    switch (Achsen.YTyp) {
    case 1: case 6: actions_["ActionAxistypeY_Trans_Refl"].checked = true; break;
    case 2: case 5: actions_["ActionAxistypeY_Abs_Int"].checked = true; break;
    case 3: actions_["ActionAxistypeY_Epsilon"].checked = true; break;
    case 4: actions_["ActionAxistypeY_logeps"].checked = true; break;
    case 10: actions_["ActionAxistypeY_Counts_Sec"].checked = true; break;
    case 12: case 13: actions_["ActionAxistypeY_Trans_Refl_Proz"].checked = true; break;
    case 14: actions_["ActionAxistypeY_Counts_Sec_mW"].checked = true; break;
    default: break;
    }
    c.changed();
}

// Applies grid type 0 as solid and 1 as dotted; another value changes neither the chart nor the
// command states.
void TFrameSpectra::SetPlotGridType()
{
    if (PlotGridType != 0 && PlotGridType != 1)
        return;
    const bool dotted = PlotGridType == 1;
    actions_["ActionGridSolid"].checked = !dotted;
    actions_["ActionGridDotted"].checked = dotted;
    Chart& c = *SpectraChart;
    std::vector<ChartAxis*> axes{&c.leftAxis(), &c.bottomAxis()};
    // Stack axes hold their own copy of the grid settings, made by addStackAxis, so they have to
    // be changed along with the left axis.
    if (Stacked)
        for (int i = 0; i < c.customAxisCount(); ++i)
            axes.push_back(c.customAxis(i));
    for (ChartAxis* a : axes) {
        a->grid.width = dotted ? 0 : 1;
        a->grid.smallDots = dotted;
    }
    c.changed();
}

// ---------------------------------------------------------------- colours and style

TColor TFrameSpectra::Farbskala(int Index) const
{
    if (Index < 0)
        Index = 0;
    // An index without a record falls through to the palette. This happens when a series is added
    // before its record is in Spektren.
    if (ColorizeByProperties && Index < static_cast<int>(Spektren.size())) {
        const ColorizeSettings& cs = colorizeSettings();
        const bool atX = colorizeKindAtX(cs.ParamKind);
        // A property taken at one x gets Position for both bounds; one taken over a range gets
        // Range1 and Range2.
        const double a = atX ? cs.Position : cs.Range1, b = atX ? cs.Position : cs.Range2;
        return colorizeColour(cs, CalcOutputValue(*Spektren[static_cast<std::size_t>(Index)], cs.ParamKind, Achsen, a, b));
    }
    const std::size_t i = static_cast<std::size_t>(Index);
    // In this edition palette 15 stands for the paired palette, so the test has to come before the
    // built-in palettes.
    if (coreSettings().EditionVariant == edition::Kwp && DefaultPalette == 15)
        return pairedPalette()[i % pairedPalette().size()];
    // Colours repeat when there are more curves than colours: in a palette of 12, index 13 takes
    // colour 1.
    if (DefaultPalette >= 0 && DefaultPalette < BuiltInPaletteCount) {
        const auto p = builtInPalette(DefaultPalette);
        return p[i % p.size()];
    }
    // A user palette without colours, or one no longer listed, gives the first palette's colours.
    const auto& user = customPalettes();
    // User palettes are numbered after the built-in ones, so a DefaultPalette equal to
    // BuiltInPaletteCount is user palette 0. The clamp keeps a lower number from becoming a huge
    // unsigned value; the next test then sends it to the first palette.
    const auto k = static_cast<std::size_t>(std::max(0, DefaultPalette - BuiltInPaletteCount));
    // The size test stands before the access to user[k], and the test for no colours protects the
    // modulo below from a division by zero.
    if (DefaultPalette < BuiltInPaletteCount || k >= user.size() || user[k].colors.empty()) {
        const auto p = builtInPalette(0);
        return p[i % p.size()];
    }
    return user[k].colors[i % user[k].colors.size()];
}

void TFrameSpectra::SetPalette(int palette)
{
    // The chart gives series no colours of its own: every series is coloured by Farbskala.
    (void)palette;
}

bool isDarkStyle(int appStyle)
{
    return appStyle == 9 || appStyle == 12; // Office 2016 Black, Office 2019 Black
}

// Sets the background first, because ApplyChartColourTable picks the other colours by reading it.
// A style without a case keeps the present background, and the table is applied to that.
void SetSpectraChartColors(Chart& chart, int appStyle)
{
    switch (appStyle) {
    case 7: case 8: case 11: case 19: chart.backgroundColor = Qt::white; break;
    case 10: case 13: chart.backgroundColor = toQColor(0x808080); break;
    case 9: case 12: chart.backgroundColor = toQColor(0x333333); break;
    // This style follows the application's palette, so its background need not be one the colour
    // table knows.
    case 14: chart.backgroundColor = QApplication::palette().color(QPalette::Base); break;
    default: break;
    }
    ApplyChartColourTable(chart);
}

// Chooses axis and legend colours by the background alone, so it can also be used after the
// background was changed without a style. A background not in the table leaves these colours as
// they are.
void ApplyChartColourTable(Chart& chart)
{
    const TColor bg = platform::fromQColor(chart.backgroundColor);
    const bool transparentLegend = chart.legend().transparent;
    auto apply = [&](TColor grid, TColor lines, TColor texts, TColor legend) {
        // Stack axes are included, so grids and lines match across the whole chart.
        std::vector<ChartAxis*> axes{&chart.leftAxis(), &chart.bottomAxis(), &chart.topAxis()};
        for (int i = 0; i < chart.customAxisCount(); ++i)
            axes.push_back(chart.customAxis(i));
        for (ChartAxis* a : axes) {
            a->grid.color = toQColor(grid);
            a->lineColor = toQColor(lines);
            a->titleColor = toQColor(texts);
            a->labelColor = toQColor(texts);
        }
        chart.legend().textColor = toQColor(legend);
    };
    // A transparent legend lets the dark chart show through and needs light text; otherwise the
    // text is black.
    const TColor darkLegend = transparentLegend ? 0xC0C0C0 : 0x000000;
    switch (bg) {
    case 0x000000: apply(0x808080, 0xC0C0C0, 0xC0C0C0, darkLegend); break;
    case 0x333333: case 0x666666: apply(0xC0C0C0, 0xC0C0C0, 0xC0C0C0, darkLegend); break;
    case 0x808080: apply(0xC0C0C0, 0x666666, 0xC0C0C0, darkLegend); break;
    case 0x999999: case 0xFFFFFF: apply(0xC0C0C0, 0x666666, 0x000000, 0x000000); break;
    case 0xA4A0A0: case 0xC0C0C0: apply(0x808080, 0x666666, 0x000000, 0x000000); break;
    default: break;
    }
    chart.changed();
}

void TFrameSpectra::AdaptStyle()
{
    const int style = options().AppStyle;
    // A copy of the application palette: the changes reach only the dock panel and the tool bar.
    QPalette pal = QApplication::palette();
    if (isDarkStyle(style)) {
        pal.setColor(QPalette::Window, toQColor(0x222222));
        pal.setColor(QPalette::Button, toQColor(0x222222));
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            pal.setColor(role, toQColor(0xC0C0C0));
    }
    AdvDockPanel1->setPalette(pal);
    AdvToolBar1->setPalette(pal);
    // Without this Qt does not paint a child widget's own background, and the dark window colour
    // set above might not show.
    AdvDockPanel1->setAutoFillBackground(true);
    SetSpectraChartColors(*SpectraChart, style);
}

} // namespace ardeno
