// The Wasatch spectrometer's panel: bad-pixel interpolation, detector cooling and, for Raman
// models, the built-in laser.

#include "acquisition/DevicePanels.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "acquisition/WasatchDriver.h"
#include "core/EventPump.h"
#include "core/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSlider>

#include <cmath>
#include <exception>

namespace ardeno {

namespace {

// fill copies the driver's state into the controls and apply sends the controls back to the driver
// and device. save and load only exchange values with the stored settings, so loaded values reach
// the spectrometer no sooner than the next apply.
class WasatchPanel : public DevicePanel {
public:
    explicit WasatchPanel(QWidget* parent) : DevicePanel(parent)
    {
        setObjectName("apWasatch");
        QGridLayout* grid =
            captionedGrid("lWasatchCaption", "Device-specific Settings: Wasatch Photonics modules", 3);
        badPixels_ = check("aocbBadPixels", "interpolate bad  pixels", true);
        grid->addWidget(badPixels_, 1, 0);
        tec_ = check("aocb_TEC_Cooling_WP", "enable TEC (cooling)");
        grid->addWidget(tec_, 2, 0);
        // The same limits and target the driver starts with; fill replaces them with those of the
        // connected model.
        setPoint_ = spin("aseTECValueWP", 10, 20, 10);
        grid->addWidget(setPoint_, 2, 1);
        laser_ = check("aocb_LaserRunning", "run internal laser");
        grid->addWidget(laser_, 3, 0);
        power_ = new QSlider(Qt::Horizontal, this);
        power_->setObjectName("atbLaserPower");
        power_->setRange(0, 100);
        power_->setValue(30);
        grid->addWidget(power_, 3, 1);
        // The trigger input is shown; the spectrometers are triggered over USB.
        auto* trigger = new platform::RadioGroup("AdvOfficeRadioGroup1", "trigger source", {"USB", "external"}, 1, this);
        // No member is kept for this group, since neither apply nor save reads it.
        trigger->setItemIndex(0);
        grid->addWidget(trigger, 1, 2, 3, 1);
        grid->setRowStretch(4, 1);
    }

    void fill(const TSpectrometer&, const TMeasurement&) override
    {
        WasatchDriver& d = wasatchDriver();
        // The range goes in before the value, so the target is set against the limits the driver
        // holds now and not those from the constructor.
        setPoint_->setRange(d.WasatchTecMin, d.WasatchTecMax);
        badPixels_->setChecked(d.WasatchBadPixelCorrection);
        tec_->setEnabled(d.WasatchHasCooling);
        setPoint_->setEnabled(d.WasatchHasCooling);
        tec_->setChecked(d.WasatchTecOn);
        setPoint_->setValue(d.WasatchTecTarget);
        laser_->setEnabled(d.WasatchHasLaser);
        power_->setEnabled(d.WasatchHasLaser);
        // The one value here that is asked of the server and not taken from a driver field, so it
        // can throw. Wrapping just this line lets the power below be filled in even after an
        // error; without a connection the box is simply unchecked.
        reported([&] { laser_->setChecked(d.WasatchGetLaserOn()); });
        power_->setValue(d.WasatchLaserPower);
    }

    void apply(TSpectrometer& device, TMeasurement&) override
    {
        WasatchDriver& d = wasatchDriver();
        d.WasatchBadPixelCorrection = badPixels_->isChecked();
        // Cooling and laser share one guarded block: the first error is shown and skips the
        // remaining steps, so a failed cooling call also leaves the laser settings unsent.
        reported([&] {
            if (d.WasatchHasCooling) {
                // Switching comes first because WasatchSetTecTemperature sends nothing while
                // WasatchTecOn is false.
                d.WasatchSetTecOn(tec_->isChecked());
                d.WasatchTecTarget = setPoint_->value();
                // With cooling off the target is only remembered in the driver. A target outside
                // the range brings up the driver's own message and doesn't stop the laser steps.
                if (d.WasatchTecOn)
                    d.WasatchSetTecTemperature(d.WasatchTecTarget);
            }
            if (d.WasatchHasLaser) {
                device.Parameters.setLaserOn(laser_->isChecked());
                device.Parameters.setLaserPower(power_->value());
                // The ribbon's laser button and power follow.
                Delay(50);
                // The layout gets the laser state from the device parameters, not from the check
                // box.
                if (device.Connected)
                    acquisitionHost().showWasatchLayout(true, true, device.Parameters.LaserOn());
            }
        });
    }

    // Stores all controls, including those fill has disabled because the model has no cooling or
    // laser.
    void save(AcqSettings& s) const override
    {
        s.wasatch.badPixels = badPixels_->isChecked();
        s.wasatch.tecOn = tec_->isChecked();
        s.wasatch.tecValue = setPoint_->value();
        s.wasatch.laserRunning = laser_->isChecked();
        s.wasatch.laserPower = power_->value();
    }

    void load(const AcqSettings& s) override
    {
        badPixels_->setChecked(s.wasatch.badPixels);
        tec_->setChecked(s.wasatch.tecOn);
        setPoint_->setValue(s.wasatch.tecValue);
        laser_->setChecked(s.wasatch.laserRunning);
        power_->setValue(s.wasatch.laserPower);
    }

private:
    // A server error of the device's calls is shown; the dialog stays.
    template <class F>
    static void reported(F&& f)
    {
        // Catches every standard exception, not just WasatchError. Steps of f completed before the
        // throw stay in effect; nothing is rolled back.
        try {
            f();
        } catch (const std::exception& e) {
            prompts().showError(e.what());
        }
    }

    QCheckBox* badPixels_ = nullptr;
    QCheckBox* tec_ = nullptr;
    platform::SpinEdit* setPoint_ = nullptr;
    QCheckBox* laser_ = nullptr;
    QSlider* power_ = nullptr;
};

} // namespace

std::unique_ptr<DevicePanel> makeWasatchPanel(QWidget* parent)
{
    return std::make_unique<WasatchPanel>(parent);
}

} // namespace ardeno
