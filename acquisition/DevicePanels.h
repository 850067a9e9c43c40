#pragma once
// The device-specific panel of the acquisition settings dialog: one per device kind whose
// driver is in the program. The panel shows the driver's current settings, writes them back
// into the driver (and to the device where it takes them at once), and carries its part of
// the acquisition settings file.

#include "acquisition/AcqSettingsFile.h"

#include <QWidget>

class QCheckBox;
class QGridLayout;

#include <memory>
#include <optional>
#include <vector>

namespace ardeno {

class TMeasurement;
class TSpectrometer;

namespace platform {
class SpinEdit;
}

// The named controls of the settings dialog's pages and of the device panels.
QCheckBox* namedCheck(QWidget* parent, const char* name, const QString& caption, bool checked = false);
platform::SpinEdit* namedSpin(QWidget* parent, const char* name, double min, double max, double value);
// A spin's value as a whole number.
int wholeValue(const platform::SpinEdit* s);

class DevicePanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The controls from the driver's settings for the device (activation, another device).
    virtual void fill(const TSpectrometer& device, const TMeasurement& m) = 0;
    // The controls into the driver of the device, sent where the device takes them at once.
    virtual void apply(TSpectrometer& device, TMeasurement& m) = 0;
    // The controls into the file's record, and a record read from a file into the controls.
    virtual void save(AcqSettings& s) const = 0;
    virtual void load(const AcqSettings& s) = 0;
    // What a loaded file sets in the driver and the measurement at once, before any Apply.
    virtual void fileLoaded(const AcqSettings& /*s*/, TMeasurement& /*m*/) {}
    // Whether the panel is shown in this edition.
    virtual bool offered() const { return true; }
    // Whether the user's x calibration applies to this device as the panel is set now;
    // nullopt: the panel has no say.
    virtual std::optional<bool> userCalibration() const { return std::nullopt; }

signals:
    // The panel's choice of calibration changed (userCalibration()).
    void calibrationChanged();

protected:
    // The panel's grid with its bold caption across the first row.
    QGridLayout* captionedGrid(const char* captionName, const QString& caption, int columns);
    QCheckBox* check(const char* name, const QString& caption, bool checked = false)
    {
        return namedCheck(this, name, caption, checked);
    }
    platform::SpinEdit* spin(const char* name, double min, double max, double value)
    {
        return namedSpin(this, name, min, max, value);
    }
};

// The panel of a device kind, or nullptr when the program has none for it.
std::unique_ptr<DevicePanel> makeDevicePanel(int deviceType, QWidget* parent = nullptr);
// The device kinds whose panel the program has.
std::vector<int> deviceKindsWithPanel();

} // namespace ardeno
