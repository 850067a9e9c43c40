#pragma once
// Measurements of one spectrum over an x range in display units: area, centre of gravity,
// mean, standard deviation, minimum and maximum; the search for peaks and minima, the
// refinement of peak positions and the full width at half maximum; the strongest peak;
// the custom label of a position; and CalcOutputValue for the output channels.
//
// Everything reads through the value-access routines, so results are in the display units
// of the axes passed. X arguments are display x values; wherever a routine turns two of
// them into indices it uses IndexOfX for both and orders the pair. Records with Typ 7 are
// skipped: the searches add nothing, and area, centres of gravity and MeanYInPixelRange give 0.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <optional>
#include <string>
#include <vector>

namespace ardeno {

// A known peak label: position in display x and its text.
struct TCustomPeak {
    double position = 0;
    std::string plabel;
};

// The program-wide custom peak list (ascending by position), filled by the main window
// from the user's peak label file.
std::vector<TCustomPeak>& customPeakList();
// The program-wide element filter of the periodic-table dialog: absent until the dialog
// was first shown; when present and not empty, only custom labels whose first word is one
// of its symbols are used.
std::optional<std::vector<std::string>>& elementFilter();

// Range measures.
void IndexRangeMinMax(const Spek_Type& spek, int from, int to, const Achsdata& achsen, double& max, double& min);
void IndexRangeMaximum(const Spek_Type& spek, int from, int to, double& max, const Achsdata& achsen);
void RangeMinMax(const Spek_Type& spek, const Achsdata& achsen, double& min, double& max, double x1, double x2);
void RangeMinimum(const Spek_Type& spek, const Achsdata& achsen, double& value, double x1, double x2);
void RangeMaximum(const Spek_Type& spek, const Achsdata& achsen, double& value, double x1, double x2);
// Mean and sample standard deviation (n - 1); a range of one point gives its value and 0.
void RangeMeanStdDev(const Spek_Type& spek, const Achsdata& achsen, double& mean, double& stdDev, double x1, double x2);
// Mean of YWertAtX at the whole display x values from round(a) to round(b).
double MeanYInPixelRange(const Spek_Type& spek, const Achsdata& achsen, double a, double b);

// Rectangle sums of YWertAtX from the lower end: the step is |x2 - x1| / (steps - 1), or
// |dX| of the record (its own unit) when that is smaller and not 0.
double AreaUnderCurve(const Spek_Type& spek, int steps, const Achsdata& achsen, double x1, double x2);
// Σ x·y / Σ y with the same stepping; 0 when Σ y is 0.
double CenterOfGravity(const Spek_Type& spek, int steps, const Achsdata& achsen, double x1, double x2);
// The centre of gravity of spek - other; 0 when spek's values at the two ends add up to 0.
double CenterOfGravityOfDifference(const Spek_Type& spek, const Spek_Type& other, int steps, const Achsdata& achsen,
                                   double x1, double x2);

// The window half width FindPeaks uses: 8·r·(r - 2) + 12 for resolution r of 1 to 10
// (4, 12, 36, ... 652), else window, or 40 for a window of 0.
int PeakSearchWindow(int window, int resolution);

// Appends the indices of the peaks between x1 and x2, searched on the stored (absorbance-
// like) values whatever the display's y unit. A point at or above the level min + (max -
// min)·threshold% is a peak when no point within the window half width w on either side
// is higher, when (1 + w/1500)·m < y and (y - m)/(max - min) > w/15000 for the lowest
// point m of that window; the search then goes on w points further.
void FindPeaks(const Spek_Type& spek, int window, int resolution, double x1, double x2, double thresholdPercent,
               std::vector<int>& peaks, const Achsdata& achsen);
// Appends the indices of minima of the absorbance (maxima of the transmittance) between
// x1 and x2 above the threshold level, with a fixed window of 10 points.
void FindMinima(const Spek_Type& spek, std::vector<int>& minima, const Achsdata& achsen, double x1, double x2,
                double thresholdPercent);
// Appends one refined display x per peak: the maximum of a cubic fitted to the five points
// around it (the vertex of the parabola when the cubic term vanishes), kept when it lies
// within 3·|dX| of the peak point, else the peak point's x.
void RefinePeaks(const Spek_Type& spek, const std::vector<int>& peaks, std::vector<double>& positions,
                 const Achsdata& achsen);

// Full width at half maximum of the peak at point index, on absorbance values (transmittance
// values for the second form), in display x units.
double PeakFWHM(const Spek_Type& spek, int index, const Achsdata& achsen);
double PeakFWHMTransmittance(const Spek_Type& spek, int index, const Achsdata& achsen);

// Display x of the strongest peak (the lowest in the transmittance displays 1 and 12, the
// highest otherwise), -1 when there is none; thresholdPercent 3 unless said.
double StrongestPeakPosition(const Spek_Type& spek, const Achsdata& achsen, double x1, double x2,
                             double thresholdPercent = 3);
double StrongestMinimumPosition(const Spek_Type& spek, const Achsdata& achsen, double x1, double x2);
double StrongestPeakFWHM(const Spek_Type& spek, const Achsdata& achsen, double x1, double x2);

// The custom labels within x·tolerance of x, joined with "; " (element filter applied).
void PeakAssignmentText(std::string& text, double x, double tolerance);

// Replaces the points of target between the indices of xFrom and xTo by the straight line
// between source's display values there; the other points of target get source's display
// values. Writes only target's existing values; target may be source itself.
void BridgeRange(Spek_Type& target, const Spek_Type& source, const Achsdata& achsen, double xFrom, double xTo);

// One number of a spectrum for the output channels by kind: 9 Zeit, 10 Konzentration,
// 11 Wellenlaenge, 12 strongest peak position (threshold 10 %), 14 MeanYInPixelRange,
// 15 standard deviation, 16 minimum, 17 maximum, 19 y at x1, 20 area above the straight
// line between the range ends, 21 centre of gravity above that line; -1 for other kinds.
double CalcOutputValue(const Spek_Type& spek, int kind, const Achsdata& achsen, double x1, double x2);

} // namespace ardeno
