#pragma once
// Normalisation, cuts and scatter corrections: standard normal variate (SNV), multiplicative
// scatter correction (MSC) against a reference, the Kubelka-Munk and log(1/R) transforms of
// reflectance spectra, normalisation to the maximum or the area of an x range, subtraction
// of a range mean, and cutting out a range as a new spectrum.
//
// The new-spectrum operations follow the conventions of core/Arithmetic.h. NormalizeToMax,
// NormalizeToArea and SubtractRangeMean change the record given to them. All x bounds are
// display x of achsen.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <span>
#include <string_view>

namespace ardeno {

// Keep-legend values of the SNV, MSC, Kubelka-Munk and log(1/R) dialogs (not stored).
struct CorrectionSettings {
    bool SnvKeepLegend = false;
    bool MscKeepLegend = false;
    bool KubelkaMunkKeepLegend = false;
    bool Log1RKeepLegend = false;
};
CorrectionSettings& correctionSettings();

// Texts of these operations.
namespace correctiontext {
inline constexpr std::string_view SnvSuffix = " - SNV corrected";
inline constexpr std::string_view MscSuffix = " - MCS corrected"; // as sequence results carry it; the MSC dialog sets its own legend
inline constexpr std::string_view KubelkaMunkSuffix = " - Kubelka-Munk transformed";
inline constexpr std::string_view Log1RSuffix = " - log(1/R) transformed";
inline constexpr std::string_view CutPrefix = "Part of: ";
inline constexpr std::string_view SnvConstant =
    "SNV correction not possible: the spectrum is constant (standard deviation 0)!";
inline constexpr std::string_view MscZeroSlope =
    "MSC correction not possible: the spectrum does not follow the reference (slope 0)!";
inline constexpr std::string_view MscConstantReference =
    "MSC correction not possible: the reference is constant!";
inline constexpr std::string_view MscNoOverlap =
    "MSC correction not possible: the reference does not cover the spectrum!";
inline constexpr std::string_view NormalizeAllZero =
    "Normalization not possible: the range holds no value other than 0!";
inline constexpr std::string_view NormalizeZeroArea = "Normalization not possible: the area of the range is 0!";
} // namespace correctiontext

// (y - mean) / sd over the whole spectrum, on absorbance values. A constant spectrum is
// refused: the message is shown and the result holds no values.
void SNVSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen);

// (y - a) / b with source ≈ a + b * reference fitted by least squares, on absorbance values.
// The reference is read at the source's x (interpolated); only source points inside the
// reference's x range take part in the fit. A zero slope, a constant reference, or a
// reference that does not cover at least two source points is refused: the message is shown
// and the result holds no values.
void MSCSpek(SpekPtr& result, const Spek_Type& source, const Spek_Type& reference, Achsdata achsen);

// (1 - R)^2 / (2R) and log10(1/R) of the reflectance R read as a fraction 0..1 whatever the
// stored y type; the result's yachse becomes 8 or 7. R <= 0 counts as 1e-10, the smallest
// fraction the stored form of reflectance holds.
void KubelkaMunkSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen);
void Log1RSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen);

// Divides every point by the largest y of the range (or, when the range holds no positive
// value, by the largest magnitude), so the range's maximum becomes 1 (or its minimum -1).
// Nothing happens for Typ 7 or when both bounds fall on one point. A range of zeros leaves
// the spectrum unchanged and shows the message. Returns whether the spectrum was changed.
bool NormalizeToMax(Spek_Type& spek, Achsdata achsen, double xFrom, double xTo);
// Divides every point by the area under the curve between xFrom and xTo (100 steps).
// Nothing happens for Typ 7 or an empty spectrum; a zero area leaves the spectrum
// unchanged and shows the message. Returns whether the spectrum was changed.
bool NormalizeToArea(Spek_Type& spek, Achsdata achsen, double xFrom, double xTo);
// Normalises every spectrum of list to its area between xFrom and xTo, then divides them
// all by the highest of their maxima within the range, so the highest peak of the range is 1
// afterwards. When no spectrum has a positive value in the range the areas are already
// equal and that last division is left out (it would wipe every spectrum).
void NormalizeAreasToHighestPeak(std::span<const SpekPtr> list, Achsdata achsen, double xFrom, double xTo);
// Subtracts the mean of the stored values of the range from every stored value.
void SubtractRangeMean(Spek_Type& spek, Achsdata achsen, double xFrom, double xTo);

// The stored values of source from xFrom to xTo as a new spectrum, legend "Part of: " +
// source legend unless Process_Cutoff_KeepLegend.
void CutSpek(SpekPtr& result, const Spek_Type& source, Achsdata achsen, double xFrom, double xTo);

// Kernels on plain values, shared with the tests.
double kubelkaMunk(double r);
double log1R(double r);

} // namespace ardeno
