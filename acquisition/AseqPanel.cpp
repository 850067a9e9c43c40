// The ASEQ spectrometer's panel: its calibration source, data order, trigger and corrections.

#include "acquisition/DevicePanels.h"

#include "acquisition/AseqDriver.h"
#include "acquisition/Measurement.h"
#include "core/CoreSettings.h"
#include "platform/ribbon/RibbonControls.h"

#include <QCheckBox>
#include <QGridLayout>

namespace ardeno {

namespace {

// The widgets hold the panel's whole state: fill() copies the shared driver's values into them and
// apply() copies them back, while load() and save() do the same with the stored settings. A new
// setting has to go through all four.
class AseqPanel : public DevicePanel {
public:
    explicit AseqPanel(QWidget* parent) : DevicePanel(parent)
    {
        setObjectName("apASEQ");
        QGridLayout* grid = captionedGrid("lASEQCaption", "Device-specific Settings: ASEQ spectrometer", 3);
        calibration_ = new platform::RadioGroup("aorgASEQCalibration", "x axis calibration",
                                                {"use device- internal calibration",
                                                 "acquire pixel data, do own calibration"},
                                                1, this);
        grid->addWidget(calibration_, 1, 0);
        reverse_ = check("aocbASEQreverseY", "reversed data order");
        grid->addWidget(reverse_, 2, 0);
        trigger_ = new platform::RadioGroup("aorgExternalTrigger", "external trigger mode",
                                            {"disabled (software trigger)", "enabled", "one time mode"}, 1, this);
        grid->addWidget(trigger_, 1, 1, 2, 1);
        front_ = new platform::RadioGroup("aorgTriggerFront", "trigger front",
                                          {"disabled", "front rising", "front falling", "both rise & fall"}, 1, this);
        grid->addWidget(front_, 1, 2, 2, 1);
        dark_ = check("aocbDarkSubtraction", "dynamic dark subtraction", true);
        grid->addWidget(dark_, 3, 0);
        sensitivity_ = check("aocbSensitivityCorrection", "use sensitivity correction");
        grid->addWidget(sensitivity_, 3, 1);
        grid->setRowStretch(4, 1);

        // Edition 7 has no trigger input.
        const bool triggers = coreSettings().EditionVariant != edition::Brimwell;
        // Hidden groups keep their index, so apply() and save() still pass it on in an edition
        // without triggers.
        trigger_->setVisible(triggers);
        front_->setVisible(triggers);

        // This is the path for a user's click. setCalibration() repeats the same two steps when
        // code sets the index.
        connect(calibration_, &platform::RadioGroup::itemClicked, this, [this](int) {
            reverse_->setVisible(calibration_->itemIndex() == 1);
            emit calibrationChanged();
        });
        // Sensitivity correction works on dark-subtracted data.
        connect(dark_, &QCheckBox::clicked, this, [this](bool on) {
            if (!on)
                sensitivity_->setChecked(false);
        });
        // Qt emits clicked for user actions and not for setChecked(), so these two handlers cannot
        // set each other off. For the same reason fill() and load() show both values as stored,
        // without this coupling.
        connect(sensitivity_, &QCheckBox::clicked, this, [this](bool on) {
            if (on)
                dark_->setChecked(true);
        });
        calibration_->setItemIndex(0);
        reverse_->setVisible(false);
    }

    // Both arguments are ignored because the values live in the one shared driver, not in the
    // device or the measurement.
    void fill(const TSpectrometer&, const TMeasurement&) override
    {
        const AseqDriver& d = aseqDriver();
        setCalibration(d.AseqInternalCalibration ? 0 : 1);
        reverse_->setChecked(d.AseqReversed);
        trigger_->setItemIndex(d.AseqTriggerMode);
        front_->setItemIndex(d.AseqTriggerFront);
        dark_->setChecked(d.AseqDarkSubtraction);
        sensitivity_->setChecked(d.AseqSensitivityCorrection);
    }

    void apply(TSpectrometer& device, TMeasurement& m) override
    {
        AseqDriver& d = aseqDriver();
        // An index other than 1 counts as internal calibration, which makes this the exact
        // opposite of userCalibration().
        d.AseqInternalCalibration = calibration_->itemIndex() != 1;
        d.AseqReversed = reverse_->isChecked();
        // The value goes into an unsigned byte, where a negative index would turn into a large
        // number: -1 would become 255.
        d.AseqTriggerMode = static_cast<std::uint8_t>(trigger_->itemIndexOrFirst());
        d.AseqTriggerFront = static_cast<std::uint8_t>(front_->itemIndexOrFirst());
        d.AseqDarkSubtraction = dark_->isChecked();
        d.AseqSensitivityCorrection = sensitivity_->isChecked();
        // Without a connection the values just stay in the driver. With one, the parameters go
        // first and the buffer is cleared after them, so that frames taken under the old
        // parameters do not remain.
        if (device.Connected) {
            d.AseqSetParameters(device.DeviceIndex, m.context());
            d.AseqClearFrameBuffer();
        }
    }

    void save(AcqSettings& s) const override
    {
        s.aseq.calibration = calibration_->itemIndexOrFirst();
        s.aseq.reversed = reverse_->isChecked();
        s.aseq.externalTrigger = trigger_->itemIndexOrFirst();
        s.aseq.triggerFront = front_->itemIndexOrFirst();
        s.aseq.darkSubtraction = dark_->isChecked();
        s.aseq.sensitivityCorrection = sensitivity_->isChecked();
    }

    // Loading changes the widgets alone; the driver gets the values when apply() runs.
    void load(const AcqSettings& s) override
    {
        setCalibration(s.aseq.calibration);
        reverse_->setChecked(s.aseq.reversed);
        trigger_->setItemIndex(s.aseq.externalTrigger);
        front_->setItemIndex(s.aseq.triggerFront);
        dark_->setChecked(s.aseq.darkSubtraction);
        sensitivity_->setChecked(s.aseq.sensitivityCorrection);
    }

    // The optional is always filled here: true for the own calibration on pixel data, false
    // otherwise.
    std::optional<bool> userCalibration() const override { return calibration_->itemIndex() == 1; }

private:
    // fill() and load() must set the index through here, or the data order box and the listeners
    // of calibrationChanged() would miss the change. The signal goes out even when the index stays
    // the same.
    void setCalibration(int index)
    {
        calibration_->setItemIndex(index);
        // The data order matters only for the own calibration on pixel data.
        reverse_->setVisible(calibration_->itemIndex() == 1);
        emit calibrationChanged();
    }

    platform::RadioGroup* calibration_ = nullptr;
    QCheckBox* reverse_ = nullptr;
    platform::RadioGroup* trigger_ = nullptr;
    platform::RadioGroup* front_ = nullptr;
    QCheckBox* dark_ = nullptr;
    QCheckBox* sensitivity_ = nullptr;
};

} // namespace

std::unique_ptr<DevicePanel> makeAseqPanel(QWidget* parent)
{
    return std::make_unique<AseqPanel>(parent);
}

} // namespace ardeno
