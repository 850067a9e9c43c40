#pragma once
// Video capture of one camera: the devices, their capture formats, start and stop, the
// latest frame as a copy, and the exposure and picture properties. Real cameras go through
// Qt Multimedia; a still picture named by ARDENO_SIM_WEBCAM is listed as one more camera
// that delivers that picture at a fixed rate through the same frame path (tests, demo).
// Frames reach the GUI thread as copies.

#include <QImage>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ardeno::platform {

struct CaptureDevice {
    std::string Name;
    std::string Path; // the system's id of the device
};

struct CameraFormat {
    int Width = 0, Height = 0;
    std::int64_t AvgTimePerFrame = 0; // 100-ns units
};

// The range of a camera property and whether it can be set automatically or by hand.
struct CameraRange {
    int Min = 0, Max = 0, Delta = 0, Default = 0;
    bool Auto = false, Manual = false;
};

// A property the camera does not offer.
class CameraPropertyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name of the still-picture camera in the device list.
inline constexpr const char* StillPictureCameraName = "Still picture camera (simulated)";

class FrameSource;

class TWCamera : public QObject {
    Q_OBJECT
public:
    explicit TWCamera(QObject* parent = nullptr);
    ~TWCamera() override;

    std::vector<CaptureDevice> Devices() const;
    // The camera used by the next activation (written while inactive).
    void setDeviceName(const std::string& name);
    const std::string& DeviceName() const { return deviceName_; }
    // The capture formats of the named camera (empty for an unknown one).
    std::vector<CameraFormat> SupportedFormats() const;
    void setFormat(const CameraFormat& format) { format_ = format; }
    const CameraFormat& Format() const { return format_; }

    // Builds (true) or releases (false) the capture of the named camera; Active reads back
    // whether one exists.
    void setActive(bool active);
    bool Active() const;
    // Starts and stops delivering frames.
    void Run();
    void Stop();
    // A copy of the latest frame since Run; none before the first one.
    std::optional<QImage> CurrentImageToBitmap() const;

    // Exposure as the camera's whole-number exponent (2^e seconds).
    int Exposure() const { return exposure_; }
    void setExposure(int exponent);
    void setExposureAuto(bool on);
    CameraRange ExposureRange() const;
    // Colour temperature in K.
    void setWhiteBalance(int kelvin);
    void setWhiteBalanceAuto(bool on);
    CameraRange WhiteBalanceRange() const;
    // Saturation and brightness are not offered by Qt Multimedia: every call throws.
    void setSaturation(int value);
    void setSaturationAuto(bool on);
    CameraRange SaturationRange() const;
    void setBrightness(int value);
    void setBrightnessAuto(bool on);
    CameraRange BrightnessRange() const;

signals:
    void frameArrived();

private:
    void takeFrame(const QImage& frame);
    FrameSource& source() const;
    std::string deviceName_;
    CameraFormat format_;
    std::unique_ptr<FrameSource> source_;
    std::optional<QImage> latest_;
    int exposure_ = 0;
};

} // namespace ardeno::platform
