#pragma once
// Switching the display unit of a view's x or y axis (TMainWin::ChangeAxis). The records
// keep their own units; only the view's display axes change, and an x switch keeps the
// user's zoom: the visible range and the multi cursor are converted into the new unit.

namespace ardeno {

namespace platform::chart {
class ChartAxis;
}

// A value of display x unit oldTyp in unit newTyp. Quotients whose divisor holds the value
// give 0 for a zero divisor; Raman shift and pixels, as source or target (pixels as target
// take the nm conversion), and unknown codes leave the value as it is.
double convertXUnitValue(double v, int oldTyp, int newTyp);

// Shows [a, b] on the axis (in either order), never passing through a minimum above the
// maximum.
void SetBottomAxisRange(platform::chart::ChartAxis& axis, double a, double b);

} // namespace ardeno
