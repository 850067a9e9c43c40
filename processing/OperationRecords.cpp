/*
 * Keeps the values of each dialog's last application and the MSC reference in function-local
 * statics, built on first use and returned by reference, so callers all read and change the same
 * instance.
 */
#include "processing/OperationRecords.h"

#include "core/Corrections.h"
#include "core/OperationSettings.h"
#include "core/Smoothing.h"

namespace ardeno {

OperationRecords& operationRecords()
{
    static OperationRecords records;
    return records;
}

MSCReferenceState& mscReference()
{
    static MSCReferenceState state;
    return state;
}

void FreeMSCReference() { mscReference() = MSCReferenceState{}; }

void resetOperationRecords()
{
    operationRecords() = OperationRecords{};
    resetOperationSettings();
    correctionSettings() = CorrectionSettings{};
    // Only these two smoothing fields are assigned here; the rest of that record is left to its
    // owner.
    smoothingSettings().DetrendKeepLegend = false;
    smoothingSettings().DetrendOrder = 2;
    FreeMSCReference();
}

} // namespace ardeno
