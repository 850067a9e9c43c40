#pragma once
// The choice of one spectrum for the single-spectrum file formats.

#include "core/Spectrum.h"

namespace ardeno {

// The index of the spectrum to write: 0 for a list of one; otherwise the user picks a legend
// of list (the entries are list's own, so the index always names one of its spectra).
// -1 when the choice is cancelled or the list is empty.
int ChooseSpectrum(const SpekList& list);

} // namespace ardeno
