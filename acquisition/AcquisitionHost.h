#pragma once
// What the acquisition asks of the main window above it: re-deriving the ribbon states after
// a pass switched something off, and the progress display of status panel 3. The main window
// installs the host when it is created; acquiring without one is a wiring fault and throws
// std::logic_error.

namespace ardeno {

class AcquisitionHost {
public:
    virtual ~AcquisitionHost() = default;
    // Re-derives the ribbon states from the current view (TMainWin.SetRibbons).
    virtual void SetRibbons() = 0;
    // Status panel 3 as a progress bar (true) or as its plain text (false).
    virtual void setProgressStyle(bool bar) = 0;
    virtual void setProgress(int position) = 0;
    virtual int progress() const = 0;
    virtual int progressMaximum() const = 0;
    // Paints the main window now (the progress of a long average).
    virtual void repaint() = 0;
    // Whether the active page is an acquisition view.
    virtual bool acquisitionPageCurrent() const = 0;
    // The ribbon shows the measurement's exposure, loop time or burst count, acquisition
    // mode and averaging after settings were loaded.
    virtual void showLoadedSettings() = 0;
};

void setAcquisitionHost(AcquisitionHost* host);
AcquisitionHost& acquisitionHost();

} // namespace ardeno
