/*
 * Keeps one constant row per page kind and takes page names apart. A name is split at its first
 * underscore: the part before is matched against the rows to find the kind, the part after is read
 * as the page number.
 */
#include "shell/ViewKinds.h"

namespace ardeno {

const ViewKindInfo& viewKindInfo(int kind)
{
    // The kind is the index, so the rows must stand in the order of the ViewKind constants.
    static const ViewKindInfo rows[ViewKind::Count] = {
        {"Spectra", "Spectra", "FrameSpectra", {nullptr, nullptr}, 34, nullptr},
        {"Data", "Data", "FrameData", {nullptr, nullptr}, 87, nullptr},
        {"EEM", "EEM", "FrameEEM", {nullptr, nullptr}, 39, nullptr},
        {"Time", "Time Series", "FrameTimeSeries", {nullptr, nullptr}, 40, nullptr},
        {"Report", "Report", "FrameReport", {nullptr, nullptr}, -1, nullptr},
        {"Automation", "Automation", "FrameAutomation", {"FrameSequenceSpectra", nullptr}, 132, "atpAutomate"},
        {"Identity", "Database", "FrameIdentity", {"FrameRefSpectra", "FrameSampleSpectra"}, 101, "atpIdentify"},
        {"Acquisition", "Acquisition", "FrameAcquisition", {"FrameLiveSpectra", nullptr}, 187, "atpAcquire"},
    };
    static const ViewKindInfo none = {"", "", nullptr, {nullptr, nullptr}, -1, nullptr};
    return kind >= 0 && kind < ViewKind::Count ? rows[kind] : none;
}

int viewKindOfPageName(const QString& pageName)
{
    const QString prefix = pageName.section('_', 0, 0);
    for (int k = 0; k < ViewKind::Count; ++k)
        if (prefix.compare(QLatin1String(viewKindInfo(k).namePrefix), Qt::CaseInsensitive) == 0)
            return k;
    return ViewKind::None;
}

int pageNumberOfName(const QString& pageName)
{
    const int underscore = pageName.indexOf('_');
    if (underscore < 0)
        return -1;
    // The whole rest must be a number: "Spectra_12_3" leaves "12_3", fails and gives -1.
    bool ok = false;
    const int n = pageName.mid(underscore + 1).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

} // namespace ardeno
