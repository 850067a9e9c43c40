// The Ocean Optics module's panel: corrections, dark-pixel masking, strobe lamp, external
// trigger and, for cooled detectors, the thermo-electric cooler and its fan.

#include "acquisition/DevicePanels.h"

#include "acquisition/OceanOpticsDriver.h"
#include "acquisition/Spectrometer.h"
#include "core/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace ardeno {

namespace {

// Moves settings between the controls and two places: fill and apply exchange them with the shared
// driver, save and load with the stored settings block. Loading changes the controls only; the
// driver sees the values once apply runs.
class OceanOpticsPanel : public DevicePanel {
public:
    explicit OceanOpticsPanel(QWidget* parent) : DevicePanel(parent)
    {
        setObjectName("apOceanOptics");
        QGridLayout* grid =
            captionedGrid("lOceanOpticsCaption", "Device-specific Settings: Ocean Optics modules", 3);
        nonlinearity_ = check("aocbCorrDetNonlinearity", "correct for detector nonlinearity");
        electricalDark_ = check("aocbCorrElectricalDark", "correct for electrical dark", true);
        maskDark_ = check("aocbMaskDarkPixels", "mask dark pixels", true);
        strobe_ = check("aocb_AutoToggleStrobeLamp", "trigger strobe lamp for acquisition");
        QCheckBox* left[] = {nonlinearity_, electricalDark_, maskDark_, strobe_};
        // The four boxes fill rows 1 to 4 of the first column, beside the trigger group and the
        // cooler's controls.
        for (int k = 0; k < 4; ++k)
            grid->addWidget(left[k], 1 + k, 0);
        // The position of a label is the mode number handed to the device, from 0 for normal to 4
        // for single-shot, so reordering the labels would change what is sent.
        trigger_ = new platform::RadioGroup("aorg_ExternalTriggerMode", "external trigger mode",
                                            {"normal", "software", "synchronization", "hardware", "single-shot"},
                                            1, this);
        trigger_->setItemIndex(0);
        grid->addWidget(trigger_, 1, 1, 5, 1);
        tecOn_ = check("aocb_TEC_CoolingOO", "enable TEC");
        tecValue_ = spin("aseTECValueOO", -30, 30, -30);
        tecValue_->setToolTip("possible values depend on RT and cooler!");
        fanAlways_ = check("aocbCoolingFanAlways", "always use cooling fan", true);
        grid->addWidget(tecOn_, 1, 2);
        grid->addWidget(tecValue_, 2, 2);
        grid->addWidget(new QLabel("°C  detector temperature", this), 3, 2);
        grid->addWidget(fanAlways_, 4, 2);
        // The empty row below the controls takes the spare height and keeps them together at the
        // top.
        grid->setRowStretch(6, 1);
    }

    void fill(const TSpectrometer&, const TMeasurement&) override
    {
        const OceanOpticsDriver& d = oceanOpticsDriver();
        nonlinearity_->setChecked(d.OceanOpticsCorrectNonlinearity == 1);
        electricalDark_->setChecked(d.OceanOpticsCorrectElectricalDark == 1);
        maskDark_->setChecked(d.OceanOpticsSkipDarkPixels == 1);
        strobe_->setChecked(d.OceanOpticsStrobe == 1);
        fanAlways_->setChecked(d.OceanOpticsFanEnabled);
        trigger_->setItemIndex(d.OceanOpticsTriggerMode);
        tecOn_->setChecked(d.OceanOpticsTECEnabled == 1);
        tecValue_->setValue(d.OceanOpticsTECSetPoint);
        // Support is known only after a connect has queried it; until then it is 0 and the
        // cooler's controls are greyed out.
        const bool cooler = d.OceanOpticsTECSupported == 1;
        tecOn_->setEnabled(cooler);
        tecValue_->setEnabled(cooler);
    }

    void apply(TSpectrometer& device, TMeasurement&) override
    {
        OceanOpticsDriver& d = oceanOpticsDriver();
        d.OceanOpticsCorrectNonlinearity = nonlinearity_->isChecked() ? 1 : 0;
        d.OceanOpticsCorrectElectricalDark = electricalDark_->isChecked() ? 1 : 0;
        d.OceanOpticsFanEnabled = fanAlways_->isChecked();
        d.OceanOpticsStrobe = strobe_->isChecked() ? 1 : 0;
        d.OceanOpticsTriggerMode = trigger_->itemIndexOrFirst();
        d.OceanOpticsSkipDarkPixels = maskDark_->isChecked() ? 1 : 0;
        const bool cooler = d.OceanOpticsTECSupported == 1;
        // Without a cooler the driver keeps its own cooler values, whatever the disabled controls
        // show. The set point is rounded to whole degrees, so -14.6 becomes -15.
        if (cooler) {
            d.OceanOpticsTECEnabled = tecOn_->isChecked() ? 1 : 0;
            d.OceanOpticsTECSetPoint = std::nearbyint(tecValue_->value());
        }
        // Everything below talks to the device; with none connected, the values are only stored in
        // the driver.
        if (!device.Connected)
            return;
        try {
            // Reading a spectrum with masking off sets the driver's count to 0, so switching
            // masking on has to fetch the count from the device again.
            if (maskDark_->isChecked())
                d.OceanOpticsDarkPixels = d.OceanOpticsQueryDarkPixels(device.DeviceIndex);
            // The fan runs whenever the cooler does, and the box can only add to that: cooler off
            // with the box ticked still gives a running fan. Switching comes before
            // OceanOpticsApplyParameters, which sends the set point to a cooler that is on.
            if (cooler)
                d.OceanOpticsSetCooling(tecOn_->isChecked(), tecOn_->isChecked() || fanAlways_->isChecked());
            // Success also sets ParamsDone, so the next spectrum does not send the same settings
            // again.
            d.OceanOpticsApplyParameters(device.DeviceIndex);
        } catch (const OceanOpticsError& e) {
            // A failing call skips the remaining ones and is reported here instead of leaving the
            // panel. The driver's fields already hold the new values by then.
            ShowMessage(e.what());
        }
    }

    void save(AcqSettings& s) const override
    {
        // The block takes the corrections, masking, strobe and trigger mode; the cooler and fan
        // controls are not written to it.
        OceanOpticsBlock& o = s.oceanOptics;
        o.corrDetNonlinearity = nonlinearity_->isChecked();
        o.corrElectricalDark = electricalDark_->isChecked();
        o.maskDarkPixels = maskDark_->isChecked();
        o.strobeLamp = strobe_->isChecked();
        o.externalTriggerMode = trigger_->itemIndexOrFirst();
    }

    void load(const AcqSettings& s) override
    {
        const OceanOpticsBlock& o = s.oceanOptics;
        nonlinearity_->setChecked(o.corrDetNonlinearity);
        electricalDark_->setChecked(o.corrElectricalDark);
        maskDark_->setChecked(o.maskDarkPixels);
        strobe_->setChecked(o.strobeLamp);
        trigger_->setItemIndex(o.externalTriggerMode);
    }

    // The module's calibration is read from it.
    std::optional<bool> userCalibration() const override { return false; }

private:
    // These pointers are never deleted here, since the controls are placed in a Qt layout and
    // belong to its parent widget.
    QCheckBox* nonlinearity_ = nullptr;
    QCheckBox* electricalDark_ = nullptr;
    QCheckBox* maskDark_ = nullptr;
    QCheckBox* strobe_ = nullptr;
    platform::RadioGroup* trigger_ = nullptr;
    QCheckBox* tecOn_ = nullptr;
    platform::SpinEdit* tecValue_ = nullptr;
    QCheckBox* fanAlways_ = nullptr;
};

} // namespace

std::unique_ptr<DevicePanel> makeOceanOpticsPanel(QWidget* parent)
{
    return std::make_unique<OceanOpticsPanel>(parent);
}

} // namespace ardeno
