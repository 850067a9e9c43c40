#pragma once
// The program-wide correction spectra: the emission-sensitivity correction spectrum that the
// sensitivity correction divides by (interactive, live and in sequences) and the excitation-
// lamp spectrum. Each is loaded when its mark in CoreSettings (EmissionCorrectionLoaded,
// ExcitationCorrectionLoaded) is set; the record may stay after the mark is cleared.

#include "core/Spectrum.h"

namespace ardeno {

SpekPtr& EmissionCorrectionSpectrum();
SpekPtr& ExcitationLampSpectrum();

// The emission-sensitivity correction spectrum when it is loaded, else null.
const Spek_Type* loadedEmissionCorrection();

// Frees both and clears their marks (shutdown).
void FreeCorrectionSpectra();

} // namespace ardeno
