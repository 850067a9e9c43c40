#pragma once
// Gaussian band models: a spectrum modelled as a sum of bands Amp * exp(-((x - Pos) / width)^2),
// evaluated at one x, filled into a spectrum, or built from the peaks of a spectrum
// (Gaussian deconvolution).

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <span>
#include <vector>

namespace ardeno {

// One band; width is the distance from the centre at which the band falls to 1/e.
struct GaussTyp {
    double Amp = 0;
    double Pos = 0;   // display x
    double width = 0;
};

// A model: its bands and the x range it was made for.
struct GaussSpek {
    int Anzahl = 0;
    double Start = 0;
    double ende = 0;
    std::vector<GaussTyp> Kurve;
};

// Run-time settings of the deconvolution dialog (not stored); the sequence's panel starts from
// them and its step writes them.
struct GaussDeconvSettings {
    int Method = 1;             // 0 "percentage of max - min", 1 "baseline noise level"
    double Percentage = 5;
    double Multiplicator = 10;
    double NoiseStart = 1800;   // display x
    double NoiseEnd = 2000;
    double Prominence = 3.0;    // percentage method: prominence a peak needs
    bool KeepLegend = false;
    bool TreatAll = true;
    bool RemoveOriginal = true;
};
GaussDeconvSettings& gaussDeconvSettings();

// The model's value at x. A band further than sqrt(40) widths from x contributes nothing.
double GaussSumAt(const GaussSpek& model, double x);

// Appends the model's value at every point's display x (spek.AnzahlWerte points) and sets
// Typ 4 (Gaussian sum).
void FillGaussSpek(Spek_Type& spek, const GaussSpek& model, Achsdata achsen);

// One band per peak of source: position the refined peak x, height source's y there, width
// 0.598 * the peak's full width at half maximum. mode 0: threshold in percent of max - min;
// mode 1: threshold a multiple of the noise's standard deviation between noiseStart and
// noiseEnd. The result holds the model on source's grid; model, when given, receives it.
void GaussDeconvolution(SpekPtr& result, const Spek_Type& source, bool keepLegend, int mode, double threshold,
                        double noiseStart, double noiseEnd, Achsdata achsen, GaussSpek* model = nullptr);

} // namespace ardeno
