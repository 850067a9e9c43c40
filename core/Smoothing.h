#pragma once
// Smoothing, baselines, derivatives and detrending of spectra.
//
// The routines follow the operation conventions of core/Arithmetic.h, with these
// differences: SmoothSpectrum, AdaptiveSmooth and SmoothSpek write into a result the caller
// has prepared; BaselineSpek reuses the caller's record when its grid matches. Windows: an
// argument W means half = floor(W / 2) points on each side, 2 * half + 1 points in all; at
// both ends the value sequence is mirrored without repeating the end point (the x values,
// for the fitting kind, point-mirrored about the end point), and mirrored indices beyond the
// record read the display's neutral value (GetYWert).
//
// On an equidistant display grid the local polynomial fits of Savitzky-Golay smoothing are
// one convolution with fixed coefficients; that is how they are computed there. Elsewhere
// every point gets its own fit. Fits are computed about the point's own x (shifted and
// scaled), which gives the same polynomial value with far less rounding than powers of raw
// wavenumbers would.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <string_view>

namespace ardeno {

// Legend suffixes and prefixes.
namespace smoothtext {
inline constexpr std::string_view Smoothed = " - smoothed";
inline constexpr std::string_view BaselineFor = "Baseline for: ";
inline constexpr std::string_view Derivative = "derivative"; // Text4 of a derivative
inline constexpr std::string_view DerivativeSuffix[] = {" - 1st derivative", " - 2nd derivative",
                                                        " - 3rd derivative", " - 4th derivative"};
inline constexpr std::string_view DetrendSuffix[] = {" - 2nd order polynomial detrended",
                                                     " - 3rd order polynomial detrended",
                                                     " - 4th order polynomial detrended"};
} // namespace smoothtext

// Smoothing kinds of SmoothSpectrum and of the option Process_Smooth_SmoothType.
namespace smoothkind {
inline constexpr int MovingAverage = 0, SavitzkyGolay = 1, Percentile = 2, Adaptive = 3;
}
// Baseline kinds of the option Process_Baseline_BaselineType.
namespace baselinekind {
inline constexpr int Linear = 0, Adaptive = 1, Scattering = 2;
}

// Settings of the smoothing, baseline and detrending dialogs that are not stored; they keep
// their values while the program runs. The stored ones are Process_Smooth_...,
// Process_Baseline_BaselineType and Process_Derivative_... in core/Options.h.
struct SmoothingSettings {
    // Adaptive smoothing: how |y| maps to the window law's 0..100 scale.
    int AdaptiveMapping = 1;            // 0 fixed range, 1 relative to the spectrum's maximum
    double AdaptiveUpperPercent = 100;  // relative mapping: percent of the maximum that maps to 100 (20..500)
    double AdaptiveUpperLimit = 4.0;    // fixed range: the absolute y that maps to 100
    int AdaptiveGradient = 1;           // steepness k of the window law (2..16 in the dialog)

    // Baselines; the percentages run -100..100 unless said.
    double LinearSlope = 0;
    double LinearOffset = 0;
    double AdaptiveCoarseness = 15;     // 0..100: window = coarseness / 200 of the points
    double AdaptiveOffset = 0;
    double ScatteringSpread = -5;
    double ScatteringOffset = 0;
    int ScatteringPower = 2;            // 2, 3 or 4
    // In the edition with code 4: the display x range -W..W bridged before the adaptive
    // baseline takes its minimum, for spectra reaching below -20.
    int AdaptiveBridgeHalfWidth = 0;

    // Detrending.
    bool DetrendKeepLegend = false;
    int DetrendOrder = 2;               // 2, 3 or 4
};

SmoothingSettings& smoothingSettings();

// Writes the smoothed display values of source into result's existing values (stored
// through StoreYWert; only as many as both hold). kind 0 moving average (param 0
// rectangular, 1 triangular, else nothing changes), 1 Savitzky-Golay (param = polynomial
// order: param + 1 terms), 2 percentile (param = percent; 0 the running minimum).
// Savitzky-Golay raises the PolyFit errors for fewer than one term or two points and a
// singular system (more terms than window points).
void SmoothSpectrum(Spek_Type& result, const Spek_Type& source, int kind, int param, int w, Achsdata achsen);

// Smooths weak parts of the spectrum (small |y|, absorbance values) with wide windows and
// strong peaks with narrow ones or none, averaging only neighbours within a threshold.
void AdaptiveSmooth(Spek_Type& result, const Spek_Type& source, Achsdata achsen);

// The quadratic fit (LFIT, basis 1, x, x^2) over round(5 / |dX|) points on each side
// (3..15; 15 for a dX of 0), cut at the record's ends, evaluated at point i's display x.
double QuadraticFitValueAt(const Spek_Type& spek, int i, const Achsdata& achsen);
// The copy of source (with its pixel and wavelength lists, legend unchanged) whose every y
// is QuadraticFitValueAt in the display units of achsen: the simple smoothing.
SpekPtr QuadraticFitCopy(const Spek_Type& source, const Achsdata& achsen);

// One smoothed value at point i: kind 0 mean (param 0) or triangular weights (param 1),
// 1 LFIT with param terms, 2 percentile at param percent, over the window W about i
// shifted inside the record.
double LocalPolynomialFitValueAt(const Spek_Type& spek, int i, int kind, const Achsdata& achsen, int w, int param);

// Smooths source into result (a record the caller made, normally CopySpek of source with
// values) by the kind and parameters of the Process_Smooth_ options.
void SmoothSpek(Spek_Type& result, const Spek_Type& source, Achsdata achsen);

// The baseline of source by Process_Baseline_BaselineType, computed on absorbance values
// and written unconverted. result is reused when it matches source's grid, else replaced
// (also when empty).
void BaselineSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen);

// The order-th difference quotient (1..4) of source's display values; order k leaves
// n - k points, the difference of points i and i + 1 sitting at point i. smooth: a moving
// average over |ceil(10 / dX)| points first, and a quadratic fit before each further order.
// A dX of 0 throws MathError "Floating point division by zero"; result keeps what it held
// whenever an error is thrown.
void DerivativeSpek(SpekPtr& result, const Spek_Type& source, int order, Achsdata achsen, bool smooth);

// The quadratic-fit smoothed copy that the database search compares (legend unchanged).
void QuadraticSmoothSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen);

// Source minus a polynomial of degree order (2..4) fitted to all its absorbance values.
void DetrendSpek(SpekPtr& result, const Spek_Type& source, int order, Achsdata achsen);

} // namespace ardeno
