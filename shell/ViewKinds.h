#pragma once
// The kinds of view pages: the page's object name begins with its kind's prefix and "_",
// the tab caption with the caption word, and the frame inside is named after the kind.

#include <QString>

namespace ardeno {

namespace ViewKind {
inline constexpr int None = -1, Spectra = 0, Data = 1, EEM = 2, TimeSeries = 3, Report = 4, Automation = 5,
                     Identity = 6, Acquisition = 7;
inline constexpr int Count = 8;
} // namespace ViewKind

struct ViewKindInfo {
    const char* namePrefix;    // "Spectra": page Spectra_3
    const char* captionPrefix; // "Spectra": tab Spectra3
    const char* frameName;     // "FrameSpectra": frame FrameSpectra3 (null: no frame class)
    const char* nestedFrames[2]; // nested spectra views of the frame ("FrameLiveSpectra")
    int imageIndex;            // tab image, -1 none
    const char* ribbonTab;     // object name of the ribbon page shown on activation, or null
};

// The row of a kind (0..7); kinds outside give a row of empty texts.
const ViewKindInfo& viewKindInfo(int kind);

// The kind encoded in a page name: its text up to the first "_", compared without regard
// to case; -1 when it names no kind.
int viewKindOfPageName(const QString& pageName);
// The page number n of a page name ("Spectra_12": 12); -1 when there is none.
int pageNumberOfName(const QString& pageName);

} // namespace ardeno
