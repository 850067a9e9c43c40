#pragma once
// The device-specific panel of the acquisition settings dialog: one per device kind whose
// driver is in the program. The panel shows the driver's current settings, writes them back
// into the driver (and to the device where it takes them at once), and carries its part of
// the acquisition settings file.

#include "acquisition/AcqSettingsFile.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace ardeno {

class TMeasurement;
class TSpectrometer;

class DevicePanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The controls from the driver's settings for the device (activation, another device).
    virtual void fill(const TSpectrometer& device) = 0;
    // The controls into the driver of the device, sent where the device takes them at once.
    virtual void apply(TSpectrometer& device, const TMeasurement& m) = 0;
    // The controls into the file's record, and a record read from a file into the controls.
    virtual void save(AcqSettings& s) const = 0;
    virtual void load(const AcqSettings& s) = 0;
    // Whether the user's x calibration applies to this device as the panel is set now;
    // nullopt: the panel has no say.
    virtual std::optional<bool> userCalibration() const { return std::nullopt; }

signals:
    // The panel's choice of calibration changed (userCalibration()).
    void calibrationChanged();
};

// The panel of a device kind, or nullptr when the program has none for it.
std::unique_ptr<DevicePanel> makeDevicePanel(int deviceType, QWidget* parent = nullptr);
// The device kinds whose panel the program has.
std::vector<int> deviceKindsWithPanel();

} // namespace ardeno
