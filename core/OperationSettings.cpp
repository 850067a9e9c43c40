/*
 * Holds one program-wide record of each operation's settings, built on the first call of its
 * accessor and returned by reference, so a write by one caller is what the next one reads. The
 * reset assigns into the same objects, so references already held stay valid.
 */
#include "core/OperationSettings.h"

#include "core/MultiFit.h"

namespace ardeno {

RemovePeakSettings& removePeakSettings()
{
    static RemovePeakSettings s;
    return s;
}

OffsetSettings& xOffsetSettings()
{
    static OffsetSettings s;
    return s;
}

OffsetSettings& yOffsetSettings()
{
    static OffsetSettings s;
    return s;
}

PeakFindSettings& peakFindSettings()
{
    static PeakFindSettings s;
    return s;
}

AverageSettings& averageSettings()
{
    static AverageSettings s;
    return s;
}

MergeSettings& mergeSettings()
{
    static MergeSettings s;
    return s;
}

ExcitationRange& ExcitationSpectraRange()
{
    static ExcitationRange s;
    return s;
}

TMultiSave& multiSaveSettings()
{
    static TMultiSave s;
    return s;
}

void resetOperationSettings()
{
    // Empty braces bring back the member initialisers and not zeros: PeakHalfWidth returns to 5.
    removePeakSettings() = {};
    xOffsetSettings() = {};
    yOffsetSettings() = {};
    peakFindSettings() = {};
    averageSettings() = {};
    mergeSettings() = {};
    ExcitationSpectraRange() = {};
    multiSaveSettings() = {};
    PureComponentSpectra().clear();
}

} // namespace ardeno
