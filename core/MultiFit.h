#pragma once
// The multi-component fit of the mixture analysis: a spectrum explained as a linear
// combination of pure-component spectra, without a constant term.

#include "core/Spectrum.h"

#include <span>
#include <vector>

namespace ardeno {

// Fits sample ≈ Σ c_j · component_j (j = 0 .. n) over the x range common to the sample and
// the first component, in the sample's own units: one equation per point k of the first
// component's grid in that range, component j's y at point k (the components are taken to
// lie on one grid) against the sample's y interpolated at the x of point k.
// useSVD: least squares by singular value decomposition, singular values below 1e-4 of the
// largest counting as zero; otherwise the normal equations by Gauss-Jordan elimination.
// Both work on columns scaled to unit length (coefficients are scaled back), so the
// tolerance judges how alike the components are, not their units.
// coefficients gets n + 1 entries. An empty component list leaves it unchanged. A singular
// system (alike components, fewer points than components, an all-zero component) throws
// MathError (fittext::SvdSingular or polyfiterror::Singular); no common x range
// throws Error (arithtext::NoCommonRange); n + 1 beyond the list throws ListIndexError.
void MultiComponentFit(std::span<const SpekPointer> components, const Spek_Type& sample, bool useSVD, int n,
                       std::vector<double>& coefficients);
void MultiComponentFit(const SpekList& components, const Spek_Type& sample, bool useSVD, int n,
                       std::vector<double>& coefficients);

// The program-wide pure-component spectra of the mixture analysis (their legends name the
// components), loaded from TMixAnalysis::PureComponents; shared with the live analysis.
SpekList& PureComponentSpectra();

// The stored zero spectrum of the gas analysis, in the acquisition settings folder.
inline constexpr const char* ZeroSpectrumFile = "Zero_Spectrum.tqd";

// The gas-analyser data of a measurement that the mixture analysis reads.
struct TPendrix {
    bool AnalysisRunning = false;
    bool CalibrationValid = false;
    bool CorrectTemp = false;
    double FactorN2 = 1, FactorO2 = 1, FactorH2 = 1, FactorCO = 1, FactorCO2 = 1, FactorCH4 = 1, FactorH2O = 1;
    // The zero and span spectra of the gas calibration (empty until taken or loaded).
    SpekPtr ZeroSpec = NewSpek(), Span1Spec = NewSpek(), Span2Spec = NewSpek();
    double CellTemp = 0; // kelvin
    double ResultN2 = 0, ResultO2 = 0, ResultH2 = 0, ResultCO = 0, ResultCO2 = 0, ResultCH4 = 0, ResultH2O = 0;
    // Composition of the span-2 gas in percent.
    double Span2_N2Input = 18.801, Span2_H2Input = 10.12, Span2_COInput = 35.0, Span2_CO2Input = 35.05,
           Span2_CH4Input = 1.029;
};

// The gas corrections of fitted factors: with CalibrationValid, the factor of each component
// whose legend begins with a gas prefix ("N2 ", "O2 ", "H2 ", "CO ", co2Prefix, "CH4 ",
// "H2O ") is multiplied by that gas's factor; then, when the sample's Temperatur is not -1
// and CorrectTemp is set, the factor of each component with a gas prefix ("CO2 " here) is
// multiplied by SafeDiv(component Temperatur, sample Temperatur). factors[k] belongs to
// fitted[k].
void ApplyGasCorrections(std::vector<double>& factors, std::span<const SpekPointer> fitted, const Spek_Type& sample,
                         const TPendrix& pendrix, const char* co2Prefix);

// The gas results of a fit: for each component whose legend begins with a gas prefix
// ("N2 ", "O2 ", "H2 ", "CO ", "CO2 ", "CH4 ", "H2O "), that gas's result becomes
// 100 * factor / (sum of all factors), or 100 * factor when absolute. Gases without a
// component keep their result. factors[k] belongs to fitted[k].
void StoreGasResults(TPendrix& pendrix, std::span<const SpekPointer> fitted, const std::vector<double>& factors,
                     bool absolute);

} // namespace ardeno
