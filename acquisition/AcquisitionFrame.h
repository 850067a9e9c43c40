#pragma once
// The acquisition view: a live spectra view of its own and the measurement of the page.

#include "acquisition/Measurement.h"

#include <QWidget>

#include <memory>

namespace ardeno {

class TFrameSpectra;

class TFrameAcquisition : public QWidget {
    Q_OBJECT
public:
    explicit TFrameAcquisition(QWidget* parent = nullptr);
    ~TFrameAcquisition() override;

    QWidget* apLiveSpectraPlot = nullptr;       // parent panel of the live view
    std::unique_ptr<TMeasurement> Measurement;  // the acquisition state of the page
    TFrameSpectra* acqu_frame = nullptr;        // the live view

    // Builds the live view ("FrameLiveSpectra" + page number) and the measurement.
    void InitialConfigure(int pageNumber);

    // The device check list of the acquisition ribbon.
    DeviceCheckList cleAcqDevices;

    // The device command: the current spectrometer becomes a template of the kind, its device
    // list is filled and copied into the check list with item 0 checked. Errors of the driver
    // (a missing vendor library) are shown; returns the number of devices found.
    int ChooseDeviceType(int deviceType);
    // Connects every checked device; true when all connected.
    bool ConnectDevices();
    // Reads the raw spectrum of each connected device and shows it as its live curve.
    bool AcquireOnce();
    // Disconnects the devices and releases their records.
    bool DisconnectDevices();
    // Whether the page may close now (no acquisition in a mode that must not be interrupted).
    bool CanClose() const;
    // Disconnects, releases the devices, the measurement and the live view's spectra.
    void Release();

private:
    void showLiveCurve(std::size_t device);
};

} // namespace ardeno
