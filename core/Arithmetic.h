#pragma once
// Spectrum arithmetic: a spectrum's x or y axis combined with a constant, and two spectra
// combined point by point over their common x range.
//
// Conventions every operation of the core follows (smoothing, baselines, normalisation and
// the rest keep to them too): an operation never touches a view, the chart or the undo
// container. It takes the view's display axes by value, reads the sources in those display
// units (GetXWert, GetYWert, YWertAtX) and stores through StoreYWert, so the same operation
// computes on transmittance when the view shows transmittance and on absorbance when it
// shows absorbance. The result replaces whatever the caller passed in `result` and starts as
// CopySpek of the first source without values (header, peaks and log lines); its legend
// (Text1, at most 255 characters) gets a suffix naming the operation unless the calling
// dialog's keep-legend option is set. The caller pushes the undo snapshot, appends the
// result to the view and redraws.

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/Spectrum.h"

#include <string_view>

namespace ardeno {

// Legend texts of the operations.
namespace arithtext {
inline constexpr std::string_view XAxis = "  x axis ";
inline constexpr std::string_view StupidOperation = " (stupid operation => unchanged!)";
inline constexpr std::string_view AddedTo = " added to: ";
inline constexpr std::string_view SubtractedFrom = " subtracted from: ";
inline constexpr std::string_view MultipliedBy = " multiplied by: ";
inline constexpr std::string_view DividedBy = " divided by: ";
// The error of a two-spectrum operation on spectra without a common x range.
inline constexpr std::string_view NoCommonRange = "The two spectra have no common x range.";
} // namespace arithtext

// The constant operations of SpekConstOperation.
namespace constop {
inline constexpr int Add = 0, Subtract = 1, Multiply = 2, Divide = 3;
}

// Combines one axis of source with a constant. axis "Y": every display y combined with the
// constant (division by 0 gives 0) and stored back; legend + " " + opText + " " + G(5) of
// the constant. Any other axis: the record's own x axis (StartX, and dX for multiply and
// divide) combined with the constant, values unchanged; legend + "  x axis " + opText + " "
// + the constant; multiplying or dividing the x axis by 0 leaves it unchanged and appends
// " (stupid operation => unchanged!)" (also to a kept legend). op: constop.
void SpekConstOperation(SpekPtr& result, const Spek_Type& source, std::string_view opText, Achsdata achsen,
                        std::string_view axis, bool keepLegend, int op, double constant);

// The x range, in display units, over which both spectra have values: each end that lies
// inside the other spectrum is snapped to the grid of the one with the larger dX and moved
// one point inwards. Without overlap the two ends cross (xLow > xHigh).
void CommonXRange(const Spek_Type& a, const Spek_Type& b, double& xLow, double& xHigh, Achsdata achsen);

// a combined with b point by point on a's grid over [xFrom, xTo] clamped to the common
// range (both in-out, ordered on return); values in the display units of achsen. The legend
// follows the option Process_Calc_KeepLegend. The result's pixel and wavelength lists and
// its peak marks are cut to its range like its values (a record whose lists do not match
// its values loses them, and its xtransformtype becomes -1).
// Spectra without a common range (or a range clamped to nothing) throw Error
// (arithtext::NoCommonRange) and leave result as it was.
//   AddSpektren: ya + yb, legend b + " added to: " + a
//   SubtractSpektren: ya - yb, legend b + " subtracted from: " + a
//   MultiplySpektren: ya * yb, legend a + " multiplied by: " + b
//   DivideSpektren: ya / yb, ya where yb is 0; legend a + " divided by: " + b
void AddSpektren(SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom, double& xTo,
                 Achsdata achsen);
void SubtractSpektren(SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom, double& xTo,
                      Achsdata achsen);
void MultiplySpektren(SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom, double& xTo,
                      Achsdata achsen);
void DivideSpektren(SpekPtr& result, const Spek_Type& a, const Spek_Type& b, double& xFrom, double& xTo,
                    Achsdata achsen);

// The record an operation that keeps source's grid starts from: CopySpek of source without
// values (header, peaks and log lines) but with its pixel and wavelength lists.
SpekPtr CopySpekWithLists(const Spek_Type& source);

// Cuts the lists that run parallel to a result's values (PixelWerte, WlWerte with its
// Wl_StartX, and the peak marks) to the source points first .. first + count - 1, as an
// operation that keeps only those points must. Lists that do not hold a value for every one
// of those points are dropped and xtransformtype becomes -1, so no display reads a list
// that does not match the values.
void CutParallelLists(Spek_Type& result, const Spek_Type& source, int first, int count);

} // namespace ardeno
