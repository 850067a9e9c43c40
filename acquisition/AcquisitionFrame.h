#pragma once
// The acquisition view: a live spectra view of its own and the measurement of the page.

#include "acquisition/Measurement.h"

#include <QWidget>

#include <memory>

namespace ardeno {

class TFrameSpectra;
class TBlinker;

class TFrameAcquisition : public QWidget {
    Q_OBJECT
public:
    explicit TFrameAcquisition(QWidget* parent = nullptr);
    ~TFrameAcquisition() override;

    QWidget* apLiveSpectraPlot = nullptr;       // parent panel of the live view
    std::unique_ptr<TMeasurement> Measurement;  // the acquisition state of the page
    TFrameSpectra* acqu_frame = nullptr;        // the live view
    std::unique_ptr<TBlinker> BlinkStick;       // the status light while screening is on

    // Builds the live view ("FrameLiveSpectra" + page number) and the measurement.
    void InitialConfigure(int pageNumber);

    // The measurement mode (y code 5, 1, 2 or 6); the ratio modes need a reference spectrum
    // and say so otherwise. Takes effect with the next processing pass.
    void ChangeMeasMode(int ytype);

    // The device command's work on the measurement: the current spectrometer becomes a
    // template of the kind and lists its devices. Errors of the driver (a missing vendor
    // library) are shown; returns the devices found.
    std::vector<std::string> ChooseDeviceType(int deviceType);
    // Disconnects the devices and releases their records.
    bool DisconnectDevices();
    // Whether the page may close now: no live update runs, and no acquisition in a mode
    // that must not be interrupted.
    bool CanClose() const;
    // Disconnects, releases the devices, the measurement and the live view's spectra.
    void Release();
};

} // namespace ardeno
