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

} // namespace ardeno
