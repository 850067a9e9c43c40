#pragma once
// New x axes for a spectrum, with its values brought onto an equidistant grid on that axis:
// calibration through a polynomial of the pixel or wavelength position, the Raman shift of a
// wavelength spectrum for a laser wavelength, and resampling onto a grid given by start,
// end and step. All three resample through core/Resample.h and then turn the axis round
// where needed, so that wavelength, µm, THz and pixel axes run upwards and wavenumber and
// Raman-shift axes downwards with the point index.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <span>
#include <string_view>

namespace ardeno {

namespace transformtext {
inline constexpr std::string_view NoCoefficients = "calibration not done: no coefficients available!";
inline constexpr std::string_view NoValues = "calibration not done: spectrum has no values!";
inline constexpr std::string_view NotMonotonic =
    "calibration not done: the calibration polynomial is not monotonic over the spectrum!";
inline constexpr std::string_view JacobianNotApplicable =
    "Jacobian conversion not applicable to\r\ny axis type: absorbance, transmittance, reflectance";
inline constexpr std::string_view LaserOutOfRange = "Raman transformation not possible: laser wavelength out of range!";
inline constexpr std::string_view NothingAboveRamanStart =
    "Raman transformation not possible: no values above the Raman start shift!";
inline constexpr std::string_view RamanSuffix = " - x axis transformed to Raman shift";
inline constexpr std::string_view RamanText3 = "Raman Shift calculated from wavelength spectrum, laser wl = ";
inline constexpr std::string_view ResampledText3 = "spectrum resampled/ interpolated from original";
inline constexpr std::string_view ResampledSuffix = " - resampled";
inline constexpr std::string_view BadStep =
    "Resampling not possible: the step width must not be 0 and must lead from start to end!";
inline constexpr std::string_view StartIsEnd = "Resampling not possible: start and end are equal!";
inline constexpr std::string_view TooManyPoints = "Resampling not possible: the new grid has too many points!";
} // namespace transformtext

// The most points a resampled spectrum may have.
inline constexpr double MaxResamplePoints = 1e7;

// Maps the x axis through x_new = sum of c_j * x^j (2 to 5 coefficients) in place.
// targetAxis: 1 nm, 2 1/cm, 5 Raman shift (-1 means 1). With two coefficients the grid
// becomes StartX c0, dX c1 and the values stay; with more, the values are resampled onto an
// equidistant grid on the new axis. Refusals show their message and change nothing.
// The option Process_Calibrate_Jacobian corrects intensities by the polynomial's derivative.
void CalibrateXAxis(Spek_Type& spek, std::span<const double> coefficients, int targetAxis, Achsdata achsen);

// The Raman-shift spectrum of a wavelength spectrum; shifts up to ramanStart (1/cm) are
// dropped unless fullRange. A source without values or StartX -1 leaves result untouched;
// when the laser lies beyond the spectrum or no point lies above ramanStart the message is
// shown and the result holds no values. Options: Process_Raman_KeepLegend,
// Process_Raman_Jacobian.
void RamanShiftSpek(SpekPtr& result, const Spek_Type& source, int ramanStart, double laser, bool fullRange,
                    Achsdata achsen);

// source interpolated at start, start + step, ... up to end (display x units of newX, which
// the caller sets as achsen.XTyp). A zero step, a step leading away from end, start = end
// and grids of more than MaxResamplePoints are refused with their message; the result then
// holds no values. Option: Process_Resample_KeepLegend.
void ResampleSpek(SpekPtr& result, const Spek_Type& source, int newX, int newY, double start, double end, double step,
                  Achsdata achsen);

} // namespace ardeno
