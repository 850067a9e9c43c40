#pragma once
// The program-wide correction spectra: the emission-sensitivity correction spectrum that the
// sensitivity correction divides by (interactive, live and in sequences) and the excitation-
// lamp spectrum. Each is loaded when its mark in CoreSettings (EmissionCorrectionLoaded,
// ExcitationCorrectionLoaded) is set; the record may stay after the mark is cleared.

#include "core/Spectrum.h"

namespace ardeno {

SpekPtr& EmissionCorrectionSpectrum();
SpekPtr& ExcitationLampSpectrum();
// The reference of the multiplicative scatter correction (MscReferenceLoaded marks it).
SpekPtr& MSCReference();

// The emission-sensitivity correction spectrum when it is loaded, else null.
const Spek_Type* loadedEmissionCorrection();
// The MSC reference when it is loaded, else null.
const Spek_Type* loadedMscReference();

// Frees them all and clears their marks (shutdown).
void FreeCorrectionSpectra();

} // namespace ardeno
