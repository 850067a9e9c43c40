/*
 * Keeps three program-wide spectra as function-local statics, each created empty on first use and
 * paired with a flag in coreSettings(). The loaded... readers test that flag first, so a record
 * whose flag is cleared stays out of use even while still held.
 */
#include "core/CorrectionSpectra.h"

#include "core/CoreSettings.h"

namespace ardeno {

SpekPtr& EmissionCorrectionSpectrum()
{
    static SpekPtr spectrum;
    return spectrum;
}

SpekPtr& ExcitationLampSpectrum()
{
    static SpekPtr spectrum;
    return spectrum;
}

SpekPtr& MSCReference()
{
    static SpekPtr spectrum;
    return spectrum;
}

const Spek_Type* loadedMscReference()
{
    return coreSettings().MscReferenceLoaded ? MSCReference().get() : nullptr;
}

const Spek_Type* loadedEmissionCorrection()
{
    return coreSettings().EmissionCorrectionLoaded ? EmissionCorrectionSpectrum().get() : nullptr;
}

void FreeCorrectionSpectra()
{
    EmissionCorrectionSpectrum().reset();
    ExcitationLampSpectrum().reset();
    MSCReference().reset();
    coreSettings().MscReferenceLoaded = false;
    coreSettings().EmissionCorrectionLoaded = false;
    coreSettings().ExcitationCorrectionLoaded = false;
}

} // namespace ardeno
