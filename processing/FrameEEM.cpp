/*
 * Shows a series of emission spectra as one map of excitation against emission, with two side
 * charts that cut through it at a cross-hair. Loading a series copies it into SpectralData and
 * builds from it a grid that the main chart owns; grid_ merely points to it and is null while no
 * series is loaded. Commands change state members such as Plottype, ColorSteps and EEMLayout, pass
 * them on to the grid and then mirror them into the checked state of menus and buttons.
 * InitialConfigure has to run once after construction, since the constructor only builds and
 * connects the widgets.
 */
#include "processing/FrameEEM.h"

#include "core/Edition.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "platform/chart/Canvas.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartExport.h"
#include "platform/chart/ChartTools.h"
#include "platform/chart/GridSeries.h"
#include "platform/ribbon/StatusBar.h"
#include "view/SpectraFrame.h"
#include "view/ViewToolBar.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace ardeno {

using platform::chart::Chart;
using platform::chart::GridKind;
using platform::chart::GridSeries;

namespace {

constexpr QColor DarkBlue(0, 0, 139);

// The chart settings the three charts share.
void configureChart(Chart& c)
{
    c.backgroundColor = Qt::white;
    c.clipPoints = true;
    c.zoom.upLeftZooms = true;
    c.zoom.history = false;
    c.legend().visible = false;
    c.wheelScrolls = false;
    for (platform::chart::ChartAxis* a : {&c.bottomAxis(), &c.leftAxis()}) {
        a->lineWidth = 1;
        a->grid.visible = true;
    }
}

QString g(double v, int digits) { return QString::fromStdString(formatG(v, digits)); }

// Indices of positions in ascending order of position.
std::vector<int> ranks(const std::vector<double>& pos)
{
    // Entry r is the storage index of the r-th smallest position: {300, 280, 290} gives {1, 2, 0}.
    // The stable sort keeps equal positions in their input order.
    std::vector<int> order(pos.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return pos[static_cast<std::size_t>(a)] < pos[static_cast<std::size_t>(b)]; });
    return order;
}

} // namespace

// The child widgets belong to their Qt parents. The main chart owns the cursor tool, so CursorTool
// is a plain pointer that must not be deleted here.
TFrameEEM::TFrameEEM(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const ViewToolBar tools = createViewToolBar(this, "AdvDockPanel2");
    AdvDockPanel2 = tools.dock;
    AdvToolBar1 = tools.bar;
    agbZoomBoth = tools.zoomBoth;
    agbZoomHoriz = tools.zoomHoriz;
    agbZoomVert = tools.zoomVert;
    agbZoomHistory = tools.zoomHistory;
    const auto button = [&tools](const char* name, const char* text, bool checkable) {
        return tools.addButton(name, text, checkable);
    };
    AdvToolBar1->addSeparator();
    agbEEMLayout = button("agbEEMLayout", "Layout", false);
    agbEEMPlotType = button("agbEEMPlotType", "plot type", false);
    agbEEMColors = button("agbEEMColors", "Colors", false);
    for (QToolButton* b : {agbEEMLayout, agbEEMPlotType, agbEEMColors}) {
        // The menus start empty; setCommandActions fills them.
        b->setMenu(new QMenu(b));
        b->setPopupMode(QToolButton::InstantPopup);
    }
    agb_EEMGridLines = button("agb_EEMGridLines", "Show grid && lines", true);
    AdvToolBar1->addSeparator();
    agbCopyPlot = button("agbCopyPlot", "Copy Plot", false);
    agbPrintPreview = button("agbPrintPreview", "Print Preview", false);
    AdvToolBar1->addSeparator();
    stepsLabel_ = new QLabel(QStringLiteral("steps"), AdvToolBar1);
    AdvToolBar1->addWidget(stepsLabel_);
    ase_EEMSteps = new QSpinBox(AdvToolBar1);
    ase_EEMSteps->setObjectName(QStringLiteral("ase_EEMSteps"));
    ase_EEMSteps->setToolTip(QStringLiteral("change steps of colour palette"));
    ase_EEMSteps->setRange(6, 100);
    // Set before the signal is connected further down, so construction does not trigger
    // EEMStepsChange. InitialConfigure gives ColorSteps the same 20.
    ase_EEMSteps->setValue(20);
    AdvToolBar1->addWidget(ase_EEMSteps);
    aocbEEMlogScale = new QCheckBox(QStringLiteral("logarithmic"), AdvToolBar1);
    aocbEEMlogScale->setObjectName(QStringLiteral("aocbEEMlogScale"));
    aocbEEMlogScale->setToolTip(QStringLiteral("intensity values in log scale"));
    AdvToolBar1->addWidget(aocbEEMlogScale);
    layout->addWidget(AdvDockPanel2);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("EEMBody"));
    body_ = new QBoxLayout(QBoxLayout::LeftToRight, body);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(2);
    apSpectraPanel = new QWidget(body);
    apSpectraPanel->setObjectName(QStringLiteral("apSpectraPanel"));
    panelLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, apSpectraPanel);
    panelLayout_->setContentsMargins(0, 0, 0, 0);
    panelLayout_->setSpacing(2);
    EEM_ExChart = new Chart(apSpectraPanel);
    EEM_ExChart->setObjectName(QStringLiteral("EEM_ExChart"));
    EEM_EmChart = new Chart(apSpectraPanel);
    EEM_EmChart->setObjectName(QStringLiteral("EEM_EmChart"));
    panelLayout_->addWidget(EEM_ExChart);
    // The stretch lets the emission chart take whatever the excitation chart leaves, as
    // SetEEMLayout fixes the size of the latter only.
    panelLayout_->addWidget(EEM_EmChart, 1);
    EEMChart = new Chart(body);
    EEMChart->setObjectName(QStringLiteral("EEMChart"));
    body_->addWidget(apSpectraPanel);
    body_->addWidget(EEMChart, 1);
    layout->addWidget(body, 1);

    auto cursor = std::make_unique<platform::chart::CursorTool>();
    cursor->style = platform::chart::CursorTool::Style::Both;
    // The cross-hair is not dragged; EEMChartMouseUp places it after a double click.
    cursor->draggable = false;
    cursor->active = false;
    cursor->onChange = [this] { CursorToolChange(); };
    CursorTool = static_cast<platform::chart::CursorTool*>(EEMChart->addTool(std::move(cursor)));

    connect(agbZoomBoth, &QToolButton::clicked, this, [this] { SetZoomDirection(0); });
    connect(agbZoomHoriz, &QToolButton::clicked, this, [this] { SetZoomDirection(1); });
    connect(agbZoomVert, &QToolButton::clicked, this, [this] { SetZoomDirection(2); });
    connect(agbZoomHistory, &QToolButton::clicked, this, [this](bool on) { EEMChart->zoom.history = on; });
    connect(ase_EEMSteps, &QSpinBox::valueChanged, this, &TFrameEEM::EEMStepsChange);
    // Connected to clicked and not to toggled, so setting the box from code does not recompute the
    // grid.
    connect(aocbEEMlogScale, &QCheckBox::clicked, this, [this] { aocbEEMlogScaleClick(); });
    connect(EEMChart, &Chart::mousePressed, this, [this](QPointF p, Qt::MouseButton b, Qt::KeyboardModifiers) { EEMMouseDown(p, b); });
    connect(EEMChart, &Chart::mouseMoved, this, &TFrameEEM::EEMChartMouseMove);
    connect(EEMChart, &Chart::mouseReleased, this, [this](QPointF p, Qt::MouseButton b, Qt::KeyboardModifiers) { EEMChartMouseUp(p, b); });
    // Only a flag is set here. Qt sends a double click before the second release, and that release
    // reads the flag and moves the cross-hair.
    connect(EEMChart, &Chart::doubleClicked, this, [this](QPointF) { DoubleClick = true; });
    connect(EEMChart, &Chart::zoomed, this, [this] { Zoomed = true; });
    // A right click on a side chart resets all three charts, not just the one under the mouse.
    for (Chart* c : {EEM_EmChart, EEM_ExChart})
        connect(c, &Chart::mouseReleased, this, [this](QPointF, Qt::MouseButton b, Qt::KeyboardModifiers) {
            if (b == Qt::RightButton)
                ZoomReset();
        });
}

TFrameEEM::~TFrameEEM() = default;

void TFrameEEM::setTitleDrawer(Chart& chart, const QString* title)
{
    // Leaves room above the plot for the title line.
    chart.marginTop = 10;
    // The drawer keeps the pointer and reads the text at every draw, so changing the string and
    // refreshing is enough. The string must therefore live as long as the chart draws.
    chart.afterDraw = [&chart, title](platform::chart::Canvas& canvas) {
        const QRectF plot = chart.plotRect();
        QFont f(QStringLiteral("Verdana"), 8);
        canvas.setFont(f);
        canvas.setPen(QPen(Qt::black));
        const double h = canvas.textSize(*title).height();
        // The box starts h + 4 above the plot and is h + 2 high, so it ends 2 above the plot's top
        // edge.
        canvas.drawText(QRectF(plot.left(), plot.top() - h - 4, plot.width(), h + 2), Qt::AlignCenter, *title);
    };
}

void TFrameEEM::InitialConfigure()
{
    AdvDockPanel2->setFixedHeight(40);
    agbZoomBoth->setChecked(true);
    Grid_Lines = false;
    configureChart(*EEMChart);
    EEMChart->bottomAxis().title = QStringLiteral("Excitation");
    EEMChart->leftAxis().title = QStringLiteral("Emission");
    EEMChart->marginRight = 16; // room for the level legend
    for (Chart* c : {EEM_EmChart, EEM_ExChart}) {
        configureChart(*c);
        c->wheelScrolls = false;
    }
    setTitleDrawer(*EEM_EmChart, &emTitle_);
    setTitleDrawer(*EEM_ExChart, &exTitle_);
    EEM_EmChart->bottomAxis().title = QStringLiteral("Emission");
    EEM_ExChart->bottomAxis().title = QStringLiteral("Excitation");
    CursorTool->active = false;
    ColorSteps = 20;
    EEMLayout = 0;
    // With layout 0 this hides the side panel. No grid is needed for it, because chart3D() is
    // false without one.
    SetEEMLayout();
}

void TFrameEEM::setCommandActions(const EEMCommandActions& actions)
{
    actions_ = actions;
    auto fill = [](QToolButton* b, auto& list) {
        // Cleared first, so a second call replaces the entries instead of doubling them.
        b->menu()->clear();
        for (QAction* a : list)
            if (a)
                b->menu()->addAction(a);
    };
    fill(agbEEMLayout, actions_.layout);
    fill(agbEEMPlotType, actions_.plotType);
    fill(agbEEMColors, actions_.colors);
    if (actions_.gridLines)
        agb_EEMGridLines->setDefaultAction(actions_.gridLines);
    agb_EEMGridLines->setObjectName(QStringLiteral("agb_EEMGridLines"));
    if (actions_.copyPlot)
        agbCopyPlot->setDefaultAction(actions_.copyPlot);
    if (actions_.printPreview)
        agbPrintPreview->setDefaultAction(actions_.printPreview);
    // The actions just received do not know the current state yet, so their check marks are set at
    // once.
    MirrorCommandStates();
}

void TFrameEEM::setStatusBar(platform::PanelStatusBar* statusBar) { statusBar_ = statusBar; }

// Without a grid the answer is false even if Plottype names a 3-D type.
bool TFrameEEM::chart3D() const { return grid_ && grid_->view3D; }

void TFrameEEM::MirrorCommandStates() const
{
    // The position in each list is the value it stands for: entry 2 of the plot types is Plottype
    // 2. Null entries are skipped without shifting the others. QAction::setChecked does not emit
    // triggered, so commands bound to that signal are not run again.
    auto check = [](auto& list, int chosen) {
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k])
                list[k]->setChecked(static_cast<int>(k) == chosen);
    };
    check(actions_.layout, EEMLayout);
    check(actions_.plotType, Plottype);
    check(actions_.colors, colorType_);
    if (actions_.gridLines)
        actions_.gridLines->setChecked(Grid_Lines);
    agb_EEMGridLines->setChecked(Grid_Lines);
}

// ---------------------------------------------------------------- the grid

void TFrameEEM::ChartAddEEMSet(const SpekList& Spektren, const Achsdata& Achsen)
{
    // Must come before the new grid is added, as grid_ can point to one grid only and the old one
    // would stay in the chart.
    RemoveEEMSeries();
    const std::size_t m = Spektren.size();
    const std::size_t n = m > 0 ? static_cast<std::size_t>(std::max(0, Spektren.front()->AnzahlWerte)) : 0;
    // Row 0 holds the emission positions and column 0 the excitation positions, so value i of
    // spectrum k sits at [k + 1][i + 1]. Three spectra of 100 points need 4 rows of 101. The
    // corner holds the number of spectra.
    SpectralData.assign(m + 1, std::vector<double>(n + 1, 0.0));
    SpectralData[0][0] = static_cast<double>(m);
    // Starts below 0, so a series without any positive value never gets a maximum above 0 and the
    // log scale can refuse it.
    MaxIntensity = -1.0;
    for (std::size_t k = 0; k < m; ++k) {
        const Spek_Type& s = *Spektren[k];
        // A spectrum without an excitation wavelength is placed at its number in the list, counted
        // from 1.
        SpectralData[k + 1][0] = s.Wellenlaenge > 0 ? s.Wellenlaenge : static_cast<double>(k + 1);
        // Points beyond the first spectrum's count are ignored; a shorter spectrum leaves zeros.
        const std::size_t own = std::min(n, static_cast<std::size_t>(std::max(0, s.AnzahlWerte)));
        std::vector<double> shown(own);
        AxisConverter(s, Achsen).yValues(shown);
        for (std::size_t i = 0; i < n; ++i) {
            // Emission positions come from the first spectrum alone; the others are matched to
            // them by index, not by wavelength.
            if (k == 0)
                SpectralData[0][i + 1] = s.xAt(i);
            if (i >= own)
                continue;
            const double v = shown[i];
            SpectralData[k + 1][i + 1] = v;
            if (v > MaxIntensity)
                MaxIntensity = v;
        }
    }
    std::vector<double> x(m), z(n), values(m * n);
    for (std::size_t i = 0; i < m; ++i)
        x[i] = SpectralData[i + 1][0];
    for (std::size_t j = 0; j < n; ++j)
        z[j] = SpectralData[0][j + 1];
    // Spectrum after spectrum in one flat array: with n = 100, point 5 of spectrum 2 lies at 2 *
    // 100 + 5 = 205.
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j)
            values[i * n + j] = SpectralData[i + 1][j + 1];
    // The ranks are taken before x and z are moved into the grid, which leaves both vectors
    // without usable contents.
    xRank_ = ranks(x);
    zRank_ = ranks(z);

    auto series = std::make_unique<GridSeries>();
    series->setGrid(std::move(x), std::move(z), std::move(values));
    series->steps = ColorSteps;
    series->depthPercent = 40;
    // The grid starts flat. Its kind, rotation and the visibility of the chart axes are set by
    // ChoosePlotType, which is a separate call.
    series->view3D = false;
    series->xTitle = QStringLiteral("Excitation");
    // Ownership passes to the chart here, and the pointer it returns is kept for later access.
    grid_ = static_cast<GridSeries*>(EEMChart->addTool(std::move(series)));
    // The new grid holds linear values, so flag and check box both go back to off.
    LogScale = false;
    {
        const QSignalBlocker block(aocbEEMlogScale);
        aocbEEMlogScale->setChecked(false);
    }
    setColorType(0);
    ZoomReset();
}

void TFrameEEM::RemoveEEMSeries()
{
    if (grid_)
        EEMChart->removeTool(grid_);
    // Reset along with the ranks, because grid_ being null is what the other methods test for.
    grid_ = nullptr;
    xRank_.clear();
    zRank_.clear();
    // Emptying the side charts makes fillCrossSection build new lines with the x values of the
    // next grid.
    EEM_ExChart->clearSeries();
    EEM_EmChart->clearSeries();
}

void TFrameEEM::ChoosePlotType(int type)
{
    // Types 0 and 1 are 3-D, 2 and 3 are flat. Other values change nothing.
    if (type < 0 || type > 3)
        return;
    // Set before SetPlotType, which decides on axes, zoom and cross-hair from chart3D().
    if (grid_)
        grid_->view3D = type <= 1;
    Plottype = type;
    SetPlotType();
}

void TFrameEEM::SetPlotType()
{
    const bool threeD = chart3D();
    // Flat plots use the chart's own axes; the 3-D box draws its own.
    EEMChart->bottomAxis().visible = !threeD;
    EEMChart->leftAxis().visible = !threeD;
    // Zooming works on the chart's own axes, which the 3-D box does not use.
    EEMChart->zoom.enabled = !threeD;
    if (grid_) {
        grid_->lines = Grid_Lines;
        grid_->lineColor = QColor(192, 192, 192);
        grid_->steps = ColorSteps;
        switch (Plottype) {
        case 0:
        case 1:
            grid_->kind = Plottype == 0 ? GridKind::Surface : GridKind::IsoSurface;
            grid_->depthAxisVisible = true;
            grid_->zTitle = QStringLiteral("Emission");
            grid_->yTitle = QStringLiteral("Intensity");
            grid_->rotatable = true;
            break;
        case 2:
            grid_->kind = GridKind::Contour;
            grid_->depthAxisVisible = false;
            grid_->rotatable = false;
            EEMChart->leftAxis().title = QStringLiteral("Emission");
            break;
        case 3:
            grid_->kind = GridKind::ColorGrid;
            grid_->depthAxisVisible = false;
            grid_->rotatable = false;
            EEMChart->leftAxis().title = QStringLiteral("Emission");
            break;
        default: break;
        }
    }
    if (Plottype == 1) {
        // The iso-surface shows its bands without cell lines.
        Grid_Lines = false;
        if (grid_)
            grid_->lines = false;
    }
    // The layout is applied again because whether the cross-hair may show depends on the plot
    // being flat.
    SetEEMLayout();
    EEMChart->refresh();
    MirrorCommandStates();
}

void TFrameEEM::setColorType(int type)
{
    const std::vector<QColor> stops = platform::chart::gridColorScheme(type);
    // A type without a colour scheme leaves both the colours and the remembered type as they were.
    if (stops.empty())
        return;
    colorType_ = type;
    if (grid_) {
        grid_->colorStops = stops;
        EEMChart->refresh();
    }
    MirrorCommandStates();
}

void TFrameEEM::SetGridVisibility()
{
    if (grid_) {
        grid_->lines = Grid_Lines;
        EEMChart->refresh();
    }
    MirrorCommandStates();
}

void TFrameEEM::SetEEMSteps(int steps)
{
    // Changes the grid alone. ColorSteps keeps its value, and the next SetPlotType applies that
    // again; EEMStepsChange sets both.
    if (steps >= 2 && grid_) {
        grid_->steps = steps;
        EEMChart->refresh();
    }
}

void TFrameEEM::EEMStepsChange(int value)
{
    ColorSteps = value;
    SetEEMSteps(value);
}

void TFrameEEM::SetZoomDirection(int direction)
{
    static constexpr platform::chart::ZoomDirection directions[] = {
        platform::chart::ZoomDirection::Both, platform::chart::ZoomDirection::Horizontal,
        platform::chart::ZoomDirection::Vertical};
    if (direction < 0 || direction > 2)
        return;
    EEMChart->zoom.direction = directions[direction];
    // All three buttons are set on each call, so they act as a group and a click on the active one
    // cannot leave it unchecked.
    agbZoomBoth->setChecked(direction == 0);
    agbZoomHoriz->setChecked(direction == 1);
    agbZoomVert->setChecked(direction == 2);
}

void TFrameEEM::ZoomReset()
{
    for (Chart* c : {EEMChart, EEM_ExChart, EEM_EmChart})
        c->resetZoom();
    Zoomed = false;
}

// ---------------------------------------------------------------- layout

void TFrameEEM::SetEEMLayout()
{
    // Layout 1 puts the side panel on the left, 2 puts it below the map, and other values hide it.
    switch (EEMLayout) {
    case 1:
        apSpectraPanel->setVisible(true);
        body_->setDirection(QBoxLayout::LeftToRight);
        // Fixed sizes are minimum and maximum at once. Those of the previous layout must be lifted
        // first, or a height fixed for layout 2 would still hold in layout 1.
        apSpectraPanel->setMinimumSize(0, 0);
        apSpectraPanel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // 30 percent of the frame: at a width of 1000 the panel gets 300.
        apSpectraPanel->setFixedWidth(static_cast<int>(std::nearbyint(0.3 * width())));
        panelLayout_->setDirection(QBoxLayout::TopToBottom);
        EEM_ExChart->setMinimumSize(0, 0);
        EEM_ExChart->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        EEM_ExChart->setFixedHeight(static_cast<int>(std::nearbyint(0.5 * apSpectraPanel->height())));
        break;
    case 2: {
        apSpectraPanel->setVisible(true);
        // The panel was added first, and BottomToTop places the first widget at the bottom.
        body_->setDirection(QBoxLayout::BottomToTop);
        apSpectraPanel->setMinimumSize(0, 0);
        apSpectraPanel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        apSpectraPanel->setFixedHeight(static_cast<int>(std::nearbyint(0.25 * height())));
        panelLayout_->setDirection(QBoxLayout::LeftToRight);
        EEM_ExChart->setMinimumSize(0, 0);
        EEM_ExChart->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        EEM_ExChart->setFixedWidth(static_cast<int>(std::nearbyint(0.5 * width())));
        break;
    }
    default:
        apSpectraPanel->setVisible(false);
        break;
    }
    const bool cursorOn = EEMLayout == 1 || EEMLayout == 2;
    // The cross-hair belongs to the flat plots' axes.
    CursorTool->active = cursorOn && !chart3D();
    EEMChart->refresh();
    // The side charts may have been hidden while the data changed, so their curves are computed
    // anew when they show.
    if (cursorOn)
        CursorToolChange();
    MirrorCommandStates();
}

void TFrameEEM::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel sizes are fixed pixel counts derived from the frame, so they have to be worked out
    // again for each new size. Layout 0 has no such sizes.
    if (EEMLayout != 0)
        SetEEMLayout();
}

// ---------------------------------------------------------------- cross sections

double TFrameEEM::xPositionOfRank(int b) const
{
    // Ranks are spread evenly between the smallest and largest position, whatever the real
    // distances: five ranks from 250 to 450 put rank 2 at 350. A single position is returned
    // directly, which avoids a division by 0. The caller must make sure that grid_ is set.
    const int nx = grid_->xCount();
    return nx > 1 ? grid_->minX() + b * (grid_->maxX() - grid_->minX()) / (nx - 1) : grid_->minX();
}

double TFrameEEM::zPositionOfRank(int c) const
{
    const int nz = grid_->zCount();
    return nz > 1 ? grid_->minZ() + c * (grid_->maxZ() - grid_->minZ()) / (nz - 1) : grid_->minZ();
}

double TFrameEEM::valueAtRanks(int b, int c) const
{
    // Translates sorted ranks into storage indices, so spectra loaded out of order are still read
    // at the right place.
    return grid_->value(xRank_[static_cast<std::size_t>(b)], zRank_[static_cast<std::size_t>(c)]);
}

void TFrameEEM::CursorToolChange()
{
    if (EEMLayout == 0)
        return;
    // The cross-hair's x picks an excitation position and so yields an emission spectrum; its y
    // does the reverse.
    UpdateEmissionCrossSection(CursorTool->x);
    UpdateExcitationCrossSection(CursorTool->y);
}

namespace {
// The first index whose position is at or above v; the last when none is.
int firstAtOrAbove(int count, double v, const std::function<double(int)>& position)
{
    // Expects ascending positions. For 250, 300 and 350, a value of 310 gives index 2, and so does
    // 400, since the search stops at the last index.
    int k = 0;
    while (k < count - 1 && position(k) < v)
        ++k;
    return k;
}

// Fills a cross-section chart: a new line series the first time, new y values afterwards.
void fillCrossSection(Chart& chart, std::vector<double> x, std::vector<double> y)
{
    platform::chart::LineSeries* s = chart.series(0);
    // When the number of points is unchanged only y is replaced and the old x values stay. That is
    // right as long as the grid is the same; a new grid begins with cleared charts.
    if (!s || s->count() != x.size()) {
        chart.clearSeries();
        s = chart.addSeries();
        s->color = DarkBlue;
        s->penWidth = 1;
        s->drawAllPoints = false;
        s->setData(std::move(x), std::move(y));
        return;
    }
    s->yValuesMutable() = std::move(y);
    s->valuesChanged();
}
} // namespace

void TFrameEEM::UpdateEmissionCrossSection(double x)
{
    if (!grid_ || grid_->xCount() == 0 || grid_->zCount() == 0)
        return;
    // The cut snaps to a grid position at or above the cross-hair and does not interpolate between
    // two spectra.
    const int b = firstAtOrAbove(grid_->xCount(), x, [this](int k) { return xPositionOfRank(k); });
    const int nz = grid_->zCount();
    std::vector<double> xs(static_cast<std::size_t>(nz)), ys(static_cast<std::size_t>(nz));
    for (int c = 0; c < nz; ++c) {
        xs[static_cast<std::size_t>(c)] = zPositionOfRank(c);
        ys[static_cast<std::size_t>(c)] = valueAtRanks(b, c);
    }
    fillCrossSection(*EEM_EmChart, std::move(xs), std::move(ys));
    // Names the snapped position, not the raw cursor value. It is set before the refresh because
    // the title drawer reads it while drawing.
    emTitle_ = "Emission spectrum, excited @ " + g(xPositionOfRank(b), 4) + " nm";
    EEM_EmChart->refresh();
}

void TFrameEEM::UpdateExcitationCrossSection(double y)
{
    if (!grid_ || grid_->xCount() == 0 || grid_->zCount() == 0)
        return;
    // Same method as the emission cut with the axes exchanged: one emission rank is held and the
    // excitation ranks are walked through.
    const int c = firstAtOrAbove(grid_->zCount(), y, [this](int k) { return zPositionOfRank(k); });
    const int nx = grid_->xCount();
    std::vector<double> xs(static_cast<std::size_t>(nx)), ys(static_cast<std::size_t>(nx));
    for (int b = 0; b < nx; ++b) {
        xs[static_cast<std::size_t>(b)] = xPositionOfRank(b);
        ys[static_cast<std::size_t>(b)] = valueAtRanks(b, c);
    }
    fillCrossSection(*EEM_ExChart, std::move(xs), std::move(ys));
    exTitle_ = "Excitation spectrum, detected @ " + g(zPositionOfRank(c), 4) + " nm";
    EEM_ExChart->refresh();
}

// ---------------------------------------------------------------- log scale

void TFrameEEM::aocbEEMlogScaleClick()
{
    const bool wanted = aocbEEMlogScale->isChecked();
    // With nothing to convert, only the choice is recorded; loading a series sets it back to off.
    if (!grid_) {
        LogScale = wanted;
        return;
    }
    if (wanted && !(MaxIntensity > 0)) {
        // The floor of the scale is a ten-thousandth of the largest value: none without one.
        const QSignalBlocker block(aocbEEMlogScale);
        aocbEEMlogScale->setChecked(false);
        LogScale = false;
        ShowMessage(LogScaleNotPossibleText);
        return;
    }
    LogScale = wanted;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on leaving the method, also when an exception is thrown.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    // The scale covers four decades. A maximum of 5000 gives a floor of 0.5: the value 50 becomes
    // 1.699, while 0.2 is raised to the floor and becomes -0.301. Zero and negative values end
    // there as well, so no logarithm is taken of them.
    const double floor = MaxIntensity / 10000;
    const double logFloor = LogScale ? std::log10(floor) : 0;
    // Reads from SpectralData, which keeps the linear values, so switching the scale off brings
    // them back exactly. Counting starts at 1 to pass over the position row and column.
    for (int i = 1; i < static_cast<int>(SpectralData.size()); ++i)
        for (int j = 1; j < static_cast<int>(SpectralData[static_cast<std::size_t>(i)].size()); ++j) {
            const double v = SpectralData[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            grid_->setValue(i - 1, j - 1, !LogScale ? v : v > floor ? std::log10(v) : logFloor);
        }
    // Rebuilt through the plot types; a contour of logarithms is shown as a colour grid.
    switch (Plottype) {
    case 0: ChoosePlotType(3); ChoosePlotType(0); break;
    case 1: ChoosePlotType(3); ChoosePlotType(1); break;
    // With logarithms the plot type itself becomes 3, so switching the scale off later takes the
    // default branch and stays with the colour grid.
    case 2: ChoosePlotType(0); ChoosePlotType(LogScale ? 3 : 2); break;
    default: ChoosePlotType(0); ChoosePlotType(3); break;
    }
    // The side charts take their values from the grid and would otherwise still show the previous
    // scale.
    CursorToolChange();
}

// ---------------------------------------------------------------- mouse

void TFrameEEM::EEMMouseDown(QPointF pos, Qt::MouseButton button)
{
    // Any button turns the surface into a wire frame while it is held down; EEMChartMouseUp turns
    // it back.
    if (Plottype == 0 && grid_) {
        grid_->wireFrame = true;
        EEMChart->refresh();
    }
    if (button != Qt::LeftButton || !grid_)
        return;
    // iDragged is -1 when idle and 0 while the legend follows the mouse. One left press on the
    // legend picks it up and the next left press anywhere drops it; releasing the button does not
    // end the move.
    if (iDragged < 0) {
        const QRectF legend = grid_->legendRect();
        if (legend.contains(pos)) {
            iDragged = 0;
            // Keeps the distance between the mouse and the legend's corner, so the legend does not
            // jump when picked up.
            xDisp = static_cast<int>(pos.x() - legend.left());
            yDisp = static_cast<int>(pos.y() - legend.top());
        }
    } else {
        iDragged = -1;
    }
}

void TFrameEEM::EEMChartMouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (iDragged >= 0 && grid_) {
        grid_->legendPosition = QPointF(pos.x() - xDisp, pos.y() - yDisp);
        EEMChart->refresh();
    }
    // Coordinates are shown only for a plain move without buttons or modifier keys. Panel index 2
    // needs at least three panels.
    if (buttons == Qt::NoButton && modifiers == Qt::NoModifier && statusBar_ && statusBar_->panelCount() > 2)
        statusBar_->setPanelText(2, "EX: " + g(EEMChart->bottomAxis().valueAt(pos.x()), 5) + " EM: " +
                                        g(EEMChart->leftAxis().valueAt(pos.y()), 4));
}

void TFrameEEM::EEMChartMouseUp(QPointF pos, Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        ZoomReset();
    // A plain left release changes nothing here; only the one that follows a double click moves
    // the cross-hair.
    if (button == Qt::LeftButton && DoubleClick) {
        CursorTool->x = EEMChart->bottomAxis().valueAt(pos.x());
        CursorTool->y = EEMChart->leftAxis().valueAt(pos.y());
        // Cleared at once, otherwise the next single click would move the cross-hair too.
        DoubleClick = false;
        CursorToolChange();
    }
    if (Plottype == 0 && grid_) {
        grid_->wireFrame = false;
        grid_->lines = Grid_Lines;
    }
    EEMChart->refresh();
}

// ---------------------------------------------------------------- printing and style

void TFrameEEM::Print(QPrinter& printer, const QString& queue)
{
    // Set before the printer is handed on, so that the page layout is fixed when the print job
    // begins.
    printer.setPageOrientation(QPageLayout::Landscape);
    PrintChartJob(*EEMChart, printer, queue, editionConstants().ProductNameInFiles);
}

void TFrameEEM::AdaptStyle()
{
    const int style = options().AppStyle;
    QPalette pal = AdvToolBar1->palette();
    AdvDockPanel2->setAutoFillBackground(true);
    SetSpectraChartColors(*EEMChart, style);
    if (grid_) {
        // Taken after SetSpectraChartColors has coloured the axes, so the grid's own texts match
        // the labels of the current style.
        grid_->textColor = EEMChart->bottomAxis().labelColor;
    }
    QPalette label = stepsLabel_->palette();
    // Dark styles get a light grey label; the others use the frame's normal text colour.
    label.setColor(QPalette::WindowText, isDarkStyle(style) ? QColor(192, 192, 192) : palette().color(QPalette::WindowText));
    stepsLabel_->setPalette(label);
    AdvToolBar1->setPalette(pal);
}

} // namespace ardeno
