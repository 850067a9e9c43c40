/*
 * Switches the units of a spectra view's axes and carries the visible range along. For the x axis,
 * ChangeAxis converts the range and an active cursor from the old unit to the new, then stores the
 * new code, and then has the view redo its axes and spectra. For the y axis only the code is
 * stored before that same recalculation. The conversion itself is a pure function of value and two
 * unit codes.
 */
#include "shell/AxisUnits.h"

#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "core/CoreSettings.h"
#include "core/Numbers.h"
#include "core/Utils.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartTools.h"
#include "view/SpectraFrame.h"

#include <utility>

namespace ardeno {

// By the formulas, code 1 is nm, 2 is 1/cm, 3 is eV, 4 is µm, 6 is keV and 7 is THz. 500 nm
// becomes 1e7 / 500 = 20000 1/cm, or about 1239.84 / 500 = 2.48 eV. Divisions by the value go
// through SafeDiv because it can be zero; those by constants need no such care.
double convertXUnitValue(double v, int oldTyp, int newTyp)
{
    constexpr double C = SpeedOfLight;   // nm * THz
    constexpr double E = 8065.5409;      // 1/cm per eV
    constexpr double hc = 1239.8424512359736;
    if (newTyp == 8)
        newTyp = 1; // pixels take the nm conversion
    if (oldTyp == newTyp)
        return v;
    switch (newTyp) {
    case 1:
        switch (oldTyp) {
        case 2: return SafeDiv(1e7, v);
        case 3: return SafeDiv(1e7, v * E);
        case 4: return v * 1000;
        case 6: return SafeDiv(1e4, v * E);
        case 7: return SafeDiv(C, v);
        default: return v;
        }
    case 2:
        switch (oldTyp) {
        case 1: return SafeDiv(1e7, v);
        case 3: return v * E;
        case 4: return SafeDiv(1e4, v);
        case 6: return v * E * 1000;
        case 7: return v * 1e7 / C;
        default: return v;
        }
    case 3:
        switch (oldTyp) {
        case 1: return SafeDiv(hc, v);
        case 2: return v / E;
        case 4: return SafeDiv(1.2398424512359736, v);
        case 6: return v * 1000;
        case 7: return v * 1e7 / (C * E);
        default: return v;
        }
    case 4:
        switch (oldTyp) {
        case 1: return v / 1000;
        case 2: return SafeDiv(1e4, v);
        case 3: return SafeDiv(1e4, v * E);
        case 6: return SafeDiv(10, v * E);
        case 7: return SafeDiv(C, v) / 1000;
        default: return v;
        }
    case 6:
        switch (oldTyp) {
        case 1: return SafeDiv(1.2398424512359736, v);
        case 2: return v / 8065540.9;
        case 3: return v / 1000;
        case 4: return SafeDiv(0.0012398424512359736, v);
        case 7: return v * 1e4 / (C * E);
        default: return v;
        }
    case 7:
        switch (oldTyp) {
        case 1: return SafeDiv(C, v);
        case 2: return v * C / 1e7;
        case 3: return v * C * E / 1e7;
        case 4: return SafeDiv(C, v * 1000);
        case 6: return v * C * E / 1e4;
        default: return v;
        }
    default:
        return v; // Raman shift and unknown targets keep the numbers
    }
}

void SetBottomAxisRange(platform::chart::ChartAxis& axis, double a, double b)
{
    // Going between wavelength and energy reverses the order: 400 to 800 nm becomes 25000 to 12500
    // 1/cm, which is swapped to keep the minimum first.
    if (a > b)
        std::swap(a, b);
    axis.setMinMax(a, b);
}

void TMainWin::ChangeAxis(int axis, int code)
{
    TFrameSpectra* view = CurrentSpectraFrame;
    // An empty view, or a page without a spectra view in front, keeps its units.
    if (CurrentFrameType != ViewKind::Spectra || !view || seriesCount(view) < 1)
        return;
    // The ribbon follows whatever happens, an error included.
    struct After {
        // Its destructor runs on a normal end and on an exception alike. It is created after the
        // early return, which therefore leaves the ribbon alone.
        TMainWin& win;
        ~After() { win.SetRibbons(); }
    } after{*this};
    platform::chart::Chart& chart = *view->SpectraChart;
    if (axis == 0) {
        // Read before XTyp is overwritten below, since the range and the cursor both need the old
        // unit.
        const int old = view->Achsen.XTyp;
        platform::chart::ChartAxis& bottom = chart.bottomAxis();
        SetBottomAxisRange(bottom, convertXUnitValue(bottom.minimum(), old, code),
                           convertXUnitValue(bottom.maximum(), old, code));
        if (view->CursorTool_an && view->MultiCursor) {
            view->MultiCursor->x = convertXUnitValue(view->MultiCursor->x, old, code);
            view->MultiCursor->annotation = QString::fromStdString(FloatToStr(view->MultiCursor->x));
        }
        view->Achsen.XTyp = static_cast<std::uint8_t>(code);
    } else {
        view->Achsen.YTyp = static_cast<std::uint8_t>(code);
    }
    view->Setachsen();
    view->ReCalcPlotSpectra();
    // The cursor's values are set after the spectra have been recalculated in the new unit.
    if (axis == 0 && view->CursorTool_an)
        view->SetMultiCursorValues();
    chart.changed();
}

} // namespace ardeno
