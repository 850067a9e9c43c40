#pragma once
// Spike removal: narrow spikes (cosmic-ray hits on detector spectra) are found from the
// statistics of the first derivative and replaced by a straight line with noise of the local
// noise level. Scatter-band removal: the first-order Rayleigh, Raman and second-order Rayleigh
// bands of a fluorescence emission spectrum are replaced by zeros, a straight line or a
// fitted curve with noise.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <span>
#include <vector>

namespace ardeno {

struct TRemoveScatter;

// Run-time settings of the spike dialog that are not stored.
struct SpikeSettings {
    double ThresholdFactor = 5.6; // a derivative beyond |mean| + factor * sd of its window is flagged
    bool Backward = false;        // the dialog calls RemoveSpikesBackward
};
SpikeSettings& spikeSettings();

// Replaces spikes of at most maxWidth points. The result's legend gets " - Spikes removed"
// unless keepLegend. Values are read and stored in the display units of achsen.
void RemoveSpikes(SpekPtr& result, const Spek_Type& source, int maxWidth, bool keepLegend, Achsdata achsen);
// The same, detecting and replacing from the last point towards the first.
void RemoveSpikesBackward(SpekPtr& result, const Spek_Type& source, int maxWidth, bool keepLegend,
                          Achsdata achsen);

// Replaces the scatter bands switched on in settings (centres from the source's excitation
// wavelength Wellenlaenge, half-widths Bandwidth nm). points: fit points on each side of a
// band; terms: polynomial coefficients of the fit. The legend is not changed.
// The bands' centres and widths are wavelengths: they are found on the nm scale whatever x
// unit the view shows. A band outside the spectrum is left alone; a band at an end is fitted
// to the points that exist. The overload without settings reads options().RemoveScatterSettings.
void RemoveScatter(SpekPtr& result, const Spek_Type& source, int points, int terms, Achsdata achsen,
                   const TRemoveScatter& settings);
void RemoveScatter(SpekPtr& result, const Spek_Type& source, int points, int terms, Achsdata achsen);

// The steps of the spike removal on plain values, for the routines above and their tests.
namespace spike {
constexpr int DetectionWindow = 10;
constexpr int NoiseWindow = 5;
// Derivative indices whose value leaves the statistics of the 10 values before (forward)
// or after (backward) them; ascending.
std::vector<int> detect(std::span<const double> derivative, double factor, bool backward);
// The point indices to replace for the flagged derivative indices, ascending, each once.
std::vector<int> pointsToReplace(std::span<const int> flagged, int maxWidth);
// The values with the points replaced (display units).
std::vector<double> replace(std::span<const double> y, std::span<const int> points, bool backward);
// Sample standard deviation (divisor count - 1; 0 for fewer than two values).
double sampleStdDev(std::span<const double> v);
// Sample standard deviation of five values after removing the line through the first and last.
double detrendedStdDev(std::span<const double> v);
} // namespace spike

// Centres of the three scatter bands in nm for an excitation wavelength and a solvent Raman
// shift in 1/cm: first-order Rayleigh, Raman, second-order Rayleigh.
struct ScatterCentres {
    double rayleigh1, raman, rayleigh2;
};
ScatterCentres scatterCentres(double excitation, double ramanShift);

} // namespace ardeno
