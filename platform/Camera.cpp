/*
 * Captures frames from a Qt Multimedia camera or a still picture behind one FrameSource interface.
 * TWCamera picks the source by device name in setActive, and Run then starts it. Frames come back
 * through the Deliver callback to takeFrame, which keeps the latest one and emits frameArrived.
 * Set name and format before activating, because the source is built from them at that moment.
 * Run, Stop and most property calls need an active source and throw CameraPropertyError without
 * one.
 */
#include "platform/Camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>
#include <functional>

namespace ardeno::platform {

namespace {

using Deliver = std::function<void(const QImage&)>;

// The picture the still-picture camera shows, when the environment names a readable one.
QImage stillPicture()
{
    // The variable and the file are read again on each call, so a change shows at the next listing
    // or activation. A file that is not a readable image gives a null picture, which the callers
    // test for.
    const QByteArray file = qgetenv("ARDENO_SIM_WEBCAM");
    if (file.isEmpty() || !QFileInfo(QString::fromLocal8Bit(file)).isFile())
        return {};
    return QImage(QString::fromLocal8Bit(file)).convertToFormat(QImage::Format_RGB32);
}

// Matches on the description, so of two cameras with the same description the first listed is
// used.
std::optional<QCameraDevice> cameraNamed(const std::string& name)
{
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        if (d.description().toStdString() == name)
            return d;
    return std::nullopt;
}

// Being noreturn, it can stand as the whole body of a function that returns a value.
[[noreturn]] void notOffered(const char* property)
{
    throw CameraPropertyError(std::string("The camera does not offer the property ") + property + ".");
}

} // namespace

// What delivers the frames of one activated camera.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual CameraRange exposureRange() const = 0;
    virtual void setExposure(int exponent) = 0;
    virtual void setExposureAuto(bool on) = 0;
    virtual CameraRange whiteBalanceRange() const = 0;
    virtual void setWhiteBalance(int kelvin) = 0;
    virtual void setWhiteBalanceAuto(bool on) = 0;
};

namespace {

// The still picture, pushed at 25 frames per second on the GUI thread's timer.
class StillPictureSource : public FrameSource {
public:
    StillPictureSource(QImage picture, Deliver deliver) : picture_(std::move(picture)), deliver_(std::move(deliver))
    {
        timer_.setInterval(FrameIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { deliver_(picture_); });
    }
    static constexpr int FrameIntervalMs = 40;
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    CameraRange exposureRange() const override { return {-11, -1, 1, -5, true, true}; }
    void setExposure(int) override {}
    void setExposureAuto(bool) override {}
    CameraRange whiteBalanceRange() const override { return {2800, 6500, 10, 4600, true, true}; }
    void setWhiteBalance(int) override {}
    void setWhiteBalanceAuto(bool) override {}

private:
    QImage picture_;
    Deliver deliver_;
    QTimer timer_;
};

// A camera through Qt Multimedia; frames are converted on the capture thread and handed to
// the GUI thread as copies.
class QtCameraSource : public FrameSource {
public:
    QtCameraSource(const QCameraDevice& device, const CameraFormat& format, QObject* receiver, Deliver deliver)
        : camera_(device)
    {
        // The first format with the wanted size is taken, whatever its frame rate. Without a match
        // the camera keeps the format it has.
        for (const QCameraFormat& f : device.videoFormats())
            if (f.resolution() == QSize(format.Width, format.Height)) {
                camera_.setCameraFormat(f);
                break;
            }
        session_.setCamera(&camera_);
        session_.setVideoSink(&sink_);
        QPointer<QObject> target(receiver);
        // The direct connection runs the conversion on the thread that emits the frame, keeping
        // that work off the GUI thread. The queued call then runs deliver on the receiver's
        // thread.
        QObject::connect(
            &sink_, &QVideoSink::videoFrameChanged, &sink_,
            [target, deliver](const QVideoFrame& frame) {
                const QImage image = frame.toImage().convertToFormat(QImage::Format_RGB32);
                if (target)
                    QMetaObject::invokeMethod(target.data(), [deliver, image] { deliver(image); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }
    ~QtCameraSource() override
    {
        camera_.stop();
        // Cut the connection before the members are destroyed, so that no further frame enters the
        // lambda.
        QObject::disconnect(&sink_, nullptr, nullptr, nullptr);
    }
    void start() override { camera_.start(); }
    void stop() override { camera_.stop(); }
    CameraRange exposureRange() const override
    {
        const float lo = camera_.minimumExposureTime(), hi = camera_.maximumExposureTime();
        // The logarithms below need positive times, so a limit of zero or less counts as no
        // exposure control.
        if (lo <= 0 || hi <= 0)
            notOffered("exposure");
        CameraRange r;
        // Exponents are rounded outward to cover the whole range: 1/2000 s gives log2 of about
        // -10.97 and Min -11, while 1/30 s gives about -4.91 and Max -4.
        r.Min = static_cast<int>(std::floor(std::log2(lo)));
        r.Max = static_cast<int>(std::ceil(std::log2(hi)));
        r.Delta = 1;
        const float now = camera_.exposureTime();
        r.Default = now > 0 ? static_cast<int>(std::nearbyint(std::log2(now))) : r.Max;
        r.Auto = camera_.isExposureModeSupported(QCamera::ExposureAuto);
        r.Manual = camera_.supportedFeatures().testFlag(QCamera::Feature::ManualExposureTime);
        return r;
    }
    // The inverse of the logarithm in exposureRange: exponent -5 sets 2^-5 = 0.03125 s.
    void setExposure(int exponent) override { camera_.setManualExposureTime(std::ldexp(1.0f, exponent)); }
    void setExposureAuto(bool on) override
    {
        if (on)
            camera_.setAutoExposureTime();
        else
            camera_.setExposureMode(QCamera::ExposureManual);
    }
    CameraRange whiteBalanceRange() const override
    {
        if (!camera_.supportedFeatures().testFlag(QCamera::Feature::ColorTemperature))
            notOffered("white balance");
        // The limits and step are fixed numbers, not read from the camera. The default is its
        // present colour temperature, or 6500 if that is not positive.
        CameraRange r{1000, 10000, 10, camera_.colorTemperature() > 0 ? camera_.colorTemperature() : 6500, false, true};
        r.Auto = camera_.isWhiteBalanceModeSupported(QCamera::WhiteBalanceAuto);
        return r;
    }
    void setWhiteBalance(int kelvin) override { camera_.setColorTemperature(kelvin); }
    void setWhiteBalanceAuto(bool on) override
    {
        camera_.setWhiteBalanceMode(on ? QCamera::WhiteBalanceAuto : QCamera::WhiteBalanceManual);
    }

private:
    QCamera camera_;
    QMediaCaptureSession session_;
    QVideoSink sink_;
};

} // namespace

TWCamera::TWCamera(QObject* parent) : QObject(parent) {}

// Defined here because unique_ptr needs the complete FrameSource to delete it, and the header only
// declares that class.
TWCamera::~TWCamera() = default;

std::vector<CaptureDevice> TWCamera::Devices() const
{
    std::vector<CaptureDevice> devices;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        devices.push_back({d.description().toStdString(), d.id().toStdString()});
    if (!stillPicture().isNull())
        devices.push_back({StillPictureCameraName, qgetenv("ARDENO_SIM_WEBCAM").toStdString()});
    return devices;
}

void TWCamera::setDeviceName(const std::string& name)
{
    deviceName_ = name;
}

std::vector<CameraFormat> TWCamera::SupportedFormats() const
{
    std::vector<CameraFormat> formats;
    if (deviceName_ == StillPictureCameraName) {
        const QImage picture = stillPicture();
        // 10000 units of 100 ns make one millisecond, so the 40 ms interval is reported as 400000.
        if (!picture.isNull())
            formats.push_back({picture.width(), picture.height(), 10000 * StillPictureSource::FrameIntervalMs});
        return formats;
    }
    // The frame time is 1e7 divided by the highest rate, cut to a whole number: 30 frames per
    // second gives 333333. An unknown rate gives 0.
    if (const std::optional<QCameraDevice> d = cameraNamed(deviceName_))
        for (const QCameraFormat& f : d->videoFormats())
            formats.push_back({f.resolution().width(), f.resolution().height(),
                               f.maxFrameRate() > 0 ? static_cast<std::int64_t>(1e7 / f.maxFrameRate()) : 0});
    return formats;
}

void TWCamera::setActive(bool active)
{
    if (!active) {
        if (source_)
            source_->stop();
        source_.reset();
        return;
    }
    // A second activation changes nothing; a new name or format needs setActive(false) first.
    if (source_)
        return;
    const Deliver deliver = [this](const QImage& frame) { takeFrame(frame); };
    // If the picture cannot be read or the name is unknown, source_ stays empty without an
    // exception, so check Active() afterwards.
    if (deviceName_ == StillPictureCameraName) {
        QImage picture = stillPicture();
        if (!picture.isNull())
            source_ = std::make_unique<StillPictureSource>(std::move(picture), deliver);
    } else if (const std::optional<QCameraDevice> d = cameraNamed(deviceName_)) {
        source_ = std::make_unique<QtCameraSource>(*d, format_, this, deliver);
    }
}

bool TWCamera::Active() const
{
    return source_ != nullptr;
}

void TWCamera::Run()
{
    // Cleared before starting, so that a frame of an earlier run is not returned as one of this
    // run.
    latest_.reset();
    source().start();
}

void TWCamera::Stop()
{
    source().stop();
}

std::optional<QImage> TWCamera::CurrentImageToBitmap() const
{
    if (!latest_)
        return std::nullopt;
    return latest_->copy();
}

void TWCamera::takeFrame(const QImage& frame)
{
    // A frame queued before deactivation can still arrive afterwards; with no source it is
    // dropped.
    if (!source_ || frame.isNull())
        return;
    // Stored before the signal, so a directly connected slot already gets this frame from
    // CurrentImageToBitmap.
    latest_ = frame;
    emit frameArrived();
}

FrameSource& TWCamera::source() const
{
    if (!source_)
        throw CameraPropertyError("The camera is not active.");
    return *source_;
}

void TWCamera::setExposure(int exponent)
{
    // Remembered even while inactive, so unlike the other source-backed setters this one does not
    // throw without a source.
    exposure_ = exponent;
    if (source_)
        source_->setExposure(exponent);
}

void TWCamera::setExposureAuto(bool on)
{
    source().setExposureAuto(on);
}

CameraRange TWCamera::ExposureRange() const
{
    return source().exposureRange();
}

void TWCamera::setWhiteBalance(int kelvin)
{
    source().setWhiteBalance(kelvin);
}

void TWCamera::setWhiteBalanceAuto(bool on)
{
    source().setWhiteBalanceAuto(on);
}

CameraRange TWCamera::WhiteBalanceRange() const
{
    return source().whiteBalanceRange();
}

void TWCamera::setSaturation(int) { notOffered("saturation"); }
void TWCamera::setSaturationAuto(bool) { notOffered("saturation"); }
CameraRange TWCamera::SaturationRange() const { notOffered("saturation"); }
void TWCamera::setBrightness(int) { notOffered("brightness"); }
void TWCamera::setBrightnessAuto(bool) { notOffered("brightness"); }
CameraRange TWCamera::BrightnessRange() const { notOffered("brightness"); }

} // namespace ardeno::platform
