#pragma once
// What the acquisition asks of the main window above it: re-deriving the ribbon states after
// a pass switched something off, the progress display of status panel 3, the active
// measurement, the calibration switch for the settings dialog and the mixture result of
// live spectra. The main window installs the host when it is created; acquiring without one
// is a wiring fault and throws std::logic_error.

#include <optional>

#include <string>

class QWidget;

namespace ardeno {

class TMeasurement;
struct LaserStatus;
struct Spek_Type;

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
    // The measurement of the active acquisition view (null on other pages).
    virtual TMeasurement* currentMeasurement() const = 0;
    // The window the acquisition's dialogs belong to.
    virtual QWidget* dialogParent() const = 0;
    // Switches the user x calibration of the live spectra on or off as the ribbon's command
    // does (it refuses, with its message, without a connected device or coefficients).
    virtual void ActionAcqUseCalibrationExecute() = 0;
    // Shows a laser's polled state on the laser panel and its ribbon buttons. A host without
    // the panel throws std::logic_error.
    virtual void showLaserStatus(const LaserStatus& status);
    // The ribbon's laser-power field [mW] of the RKV system: its maximum, checked from now on,
    // and, when given, its value. A host without the field throws std::logic_error.
    virtual void setLaserPowerField(int maximum, std::optional<int> value);
    // The caption and the smallest value of the main window's exposure field (devices that
    // set them on a new exposure or on disconnect). A host without the field throws
    // std::logic_error.
    virtual void setExposureLabel(const std::string& text);
    virtual void setExposureMinimum(int minimum);
    // The main window's screening timer runs (it screens the live spectrum then).
    virtual bool screeningTimerActive() const { return false; }
    // Shows the mixture composition of a live spectrum in the main window's result panel;
    // false when the analysis cannot run (it has said why). A host without the panel throws
    // std::logic_error.
    virtual bool UpdateMixAnalysisResult(const Spek_Type& spectrum);
    // The exposure field's integer limits in ms (a connected device's integration-time range).
    // A host without the field throws std::logic_error, as do the other device-layout calls.
    virtual void setExposureLimits(int minimum, int maximum);
    // The Acquire tab while a Wasatch spectrometer is connected (connected true): laser models
    // get their laser controls (the laser button pressed when laserOn), and the measurement
    // modes and reference spectrum give way; false puts the tab back as it was.
    virtual void showWasatchLayout(bool connected, bool laserModel, bool laserOn);
};

void setAcquisitionHost(AcquisitionHost* host);
AcquisitionHost& acquisitionHost();

} // namespace ardeno
