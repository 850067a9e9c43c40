// The Avantes module's panel: pixel range, corrections, laser and strobe control, defective
// pixels, cooling and triggering, kept in the device's configurations. Offered only where the
// program offers the module's settings.

#include "acquisition/DevicePanels.h"

#include "acquisition/AvantesDriver.h"
#include "acquisition/Measurement.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <cmath>
#include <optional>

namespace ardeno {

namespace {

// The laser's clock: one tick is 125/6 ns.
double nsOfTicks(int ticks)
{
    // The factor 125.0 makes the whole product floating point, so no fraction is cut off: 6 ticks
    // give 125 ns, 1 tick gives about 20.83 ns.
    return ticks * 125.0 / 6.0;
}

int ticksOfNs(double ns)
{
    return static_cast<int>(std::lround(ns * 6.0 / 125.0 + 0.5));
}

// Moves the values of its controls along two paths: fill and apply exchange them with the module
// through avantesDriver(), save and load with the AvantesBlock of a configuration. Laser times are
// nanoseconds in the controls and in the block and become clock ticks only towards the driver. A
// new setting has to be added to all four methods, or it is lost on one of the paths.
class AvantesPanel : public DevicePanel {
public:
    explicit AvantesPanel(QWidget* parent) : DevicePanel(parent)
    {
        setObjectName("apAvantes");
        QGridLayout* grid = captionedGrid("lAvantesCaption", "Device-specific Settings: Avantes modules", 4);
        name_ = new QLabel(this);
        name_->setObjectName("lAvantesName");
        grid->addWidget(name_, 1, 0, 1, 4);
        startPixel_ = spin("aeStartPixel", 0, 65534, 0);
        stopPixel_ = spin("aeStopPixel", 1, 65535, 1);
        grid->addWidget(new QLabel("start pixel:", this), 2, 0);
        grid->addWidget(startPixel_, 2, 1);
        grid->addWidget(new QLabel("stop pixel:", this), 3, 0);
        grid->addWidget(stopPixel_, 3, 1);
        nonlinearity_ = check("aocbCorrectNL", "nonlinearity correction");
        grid->addWidget(nonlinearity_, 4, 0, 1, 2);
        darkCorrection_ = check("aocbCorrectDD", "dynamic dark correction", true);
        grid->addWidget(darkCorrection_, 5, 0, 1, 2);
        sensitivity_ = check("aocbCorrectSens", "use intensity calibration", true);
        grid->addWidget(sensitivity_, 6, 0, 1, 2);

        auto* control = new QGroupBox("Control settings", this);
        auto* c = new QGridLayout(control);
        // Each entry holds the address of a member pointer, so the loop below both creates the
        // control and stores it in its member. The members are null until then, which is why the
        // float mode of laserWl_ is set after the loop.
        const struct {
            platform::SpinEdit** edit;
            const char* name;
            const char* caption;
            double max;
        } edits[] = {{&flashes_, "aeFlashesPerScan", "flashes per scan:", 65535},
                     {&laserDelay_, "aeLaserDelay", "laser delay (ns):", 1e9},
                     {&laserWidth_, "aeLaserWidth", "laser width (ns):", 1e9},
                     {&laserWl_, "aeLaserWl", "laser wavelength (nm):", 100000}};
        int row = 0;
        for (const auto& e : edits) {
            *e.edit = spin(e.name, 0, e.max, 0);
            c->addWidget(new QLabel(e.caption, control), row, 0);
            c->addWidget(*e.edit, row++, 1);
        }
        laserWl_->setFloatMode(true, 1);
        grid->addWidget(control, 2, 2, 5, 2);

        defects_ = new QPlainTextEdit(this);
        defects_->setObjectName("mDefectPixels");
        grid->addWidget(new QLabel("defective pixels:", this), 7, 0);
        grid->addWidget(defects_, 8, 0, 2, 1);
        cooling_ = check("aocbCoolingEnabled", "enable TEC");
        coolingTemp_ = spin("aseCoolingTemp", -100, 30, 5);
        grid->addWidget(cooling_, 7, 1);
        grid->addWidget(coolingTemp_, 8, 1);
        grid->addWidget(new QLabel("°C  detector temperature", this), 9, 1);

        auto* trigger = new QGroupBox("Trigger Settings", this);
        auto* t = new QGridLayout(trigger);
        // The order of the captions defines the stored value: the item index goes unchanged into
        // the driver settings and the configuration, so "hardware" is 1 and "single scan" is 2.
        // Reordering them would change the meaning of saved configurations. The same holds for the
        // two groups below.
        triggerMode_ = new platform::RadioGroup("aorgTriggerMode", {}, {"software", "hardware", "single scan"}, 1, trigger);
        triggerType_ = new platform::RadioGroup("aorgTriggerType", {}, {"edge", "level"}, 1, trigger);
        triggerSource_ = new platform::RadioGroup("aorgTriggerSource", {}, {"external", "synchronized"}, 1, trigger);
        for (platform::RadioGroup* g : {triggerMode_, triggerType_, triggerSource_})
            g->setItemIndex(0);
        t->addWidget(triggerMode_, 0, 0);
        t->addWidget(triggerType_, 0, 1);
        t->addWidget(triggerSource_, 0, 2);
        grid->addWidget(trigger, 7, 2, 3, 2);
    }

    bool offered() const override { return avantesDriver().AvantesSettingsAvailable; }

    // Shows what AvantesReadSettings reports for the device, not what a configuration holds. An
    // index outside the driver's device table leaves the controls untouched.
    void fill(const TSpectrometer& device, const TMeasurement&) override
    {
        const AvantesDriver& d = avantesDriver();
        const int i = device.DeviceIndex;
        if (i < 0 || i >= AvantesDriver::MaxDevices)
            return;
        const AvantesDriver::AvantesDevice& dev = d.AvantesDevices[static_cast<std::size_t>(i)];
        name_->setText(QString::fromStdString("detector: " + dev.SensorName + "  SN: #" + dev.SerialNumber.substr(0, 10) +
                                              "  dll version: " + dev.DLLVersion + "   fw version: " + dev.FirmwareVersion));
        // The ranges come before the values, so that the values meet the limits of this detector.
        // With 2048 pixels the start runs from 0 to 2046 and the stop from 1 to 2047. Below two
        // pixels no valid pair exists and the ranges stay as they were.
        if (dev.PixelCount >= 2) {
            startPixel_->setRange(0, dev.PixelCount - 2);
            stopPixel_->setRange(1, dev.PixelCount - 1);
        }
        const AvantesDriver::AvantesSettings a = d.AvantesReadSettings(i);
        startPixel_->setValue(a.startPixel);
        stopPixel_->setValue(a.stopPixel);
        darkCorrection_->setChecked(a.darkCorrection);
        triggerMode_->setItemIndex(a.triggerMode);
        triggerSource_->setItemIndex(a.triggerSource);
        triggerType_->setItemIndex(a.triggerType);
        flashes_->setValue(a.flashesPerScan);
        laserDelay_->setValue(nsOfTicks(a.laserDelayTicks));
        laserWidth_->setValue(nsOfTicks(a.laserWidthTicks));
        laserWl_->setValue(a.laserWavelength);
        // This switch is one flag of the driver, not part of a device's settings, so all modules
        // share it.
        sensitivity_->setChecked(d.AvantesIntensityCalibration);
        nonlinearity_->setChecked(a.nonlinearity);
        cooling_->setChecked(a.tecEnabled);
        // The control is set to whole degrees: a set point of -4.6 shows as -5, and a later apply
        // sends -5.
        coolingTemp_->setValue(std::nearbyint(a.tecSetPoint));
        QStringList lines;
        // Zeros get their line too, so that a line's position equals the entry's index when apply
        // reads the memo back.
        for (int p : a.defectPixels)
            lines << QString::number(p);
        defects_->setPlainText(lines.join('\n'));
    }

    // Works as read, change, write: the module's settings are read into a copy, the panel's fields
    // are replaced there, and the copy goes back in one call. A field the panel does not set
    // therefore keeps the value that was read.
    void apply(TSpectrometer& device, TMeasurement& m) override
    {
        // A refused pixel range or defect line leaves everything as it was.
        AvantesDriver& d = avantesDriver();
        const int start = wholeValue(startPixel_), stop = wholeValue(stopPixel_);
        // Equal values are refused too. The test stands before the connection test, so it also
        // holds without a device.
        if (start >= stop) {
            ShowMessage(PixelRangeText);
            return;
        }
        if (!device.Connected) {
            d.AvantesIntensityCalibration = sensitivity_->isChecked();
            return;
        }
        const int i = device.DeviceIndex;
        AvantesDriver::AvantesSettings a = d.AvantesReadSettings(i);
        // The memo's first lines, one pixel number each; a missing or empty line is 0. A line
        // that is not a whole number is said, and nothing goes to the module.
        const QStringList lines = defects_->toPlainText().split('\n');
        // The size of the settings' array is the limit, and surplus lines are ignored. The lines
        // "12", "", "40" give 12, 0, 40 and then zeros. Only the local copy changes here, so the
        // return below leaves driver and module unchanged.
        for (std::size_t p = 0; p < a.defectPixels.size(); ++p) {
            const std::string line =
                p < static_cast<std::size_t>(lines.size()) ? lines[static_cast<int>(p)].trimmed().toStdString() : "";
            const std::optional<int> pixel = line.empty() ? 0 : tryStrToInt(line);
            if (!pixel) {
                ShowMessage(ConvertError::notAnInteger(line).what());
                return;
            }
            a.defectPixels[p] = *pixel;
        }
        // Set only after the last line has been parsed, because this assignment changes the driver
        // directly, without AvantesWriteSettings.
        d.AvantesIntensityCalibration = sensitivity_->isChecked();
        a.startPixel = start;
        a.stopPixel = stop;
        a.darkCorrection = darkCorrection_->isChecked();
        a.triggerMode = triggerMode_->itemIndexOrFirst();
        a.triggerSource = triggerSource_->itemIndexOrFirst();
        a.triggerType = triggerType_->itemIndexOrFirst();
        a.flashesPerScan = wholeValue(flashes_);
        a.laserDelayTicks = ticksOfNs(laserDelay_->value());
        a.laserWidthTicks = ticksOfNs(laserWidth_->value());
        a.laserWavelength = static_cast<float>(laserWl_->value());
        a.nonlinearity = nonlinearity_->isChecked();
        a.tecEnabled = cooling_->isChecked();
        a.tecSetPoint = static_cast<float>(wholeValue(coolingTemp_));
        if (m.ShowMessages && i >= 0 && i < AvantesDriver::MaxDevices)
            ShowMessage("Setting parameters for " + d.AvantesDevices[static_cast<std::size_t>(i)].SerialNumber +
                        "\r\ntrigger mode: " + std::to_string(a.triggerMode));
        d.AvantesWriteSettings(i, a);
    }

    // Stores the controls as they stand, without the checks of apply: a start above the stop or a
    // defect line that is no number is kept and is refused only when apply runs. Laser times stay
    // in nanoseconds, so no rounding to ticks enters the configuration.
    void save(AcqSettings& s) const override
    {
        AvantesBlock& a = s.avantes;
        a.startPixel = wholeValue(startPixel_);
        a.stopPixel = wholeValue(stopPixel_);
        a.correctDD = darkCorrection_->isChecked();
        a.triggerMode = triggerMode_->itemIndexOrFirst();
        a.triggerSource = triggerSource_->itemIndexOrFirst();
        a.triggerType = triggerType_->itemIndexOrFirst();
        a.flashesPerScan = wholeValue(flashes_);
        a.laserDelay = laserDelay_->value();
        a.laserWidth = laserWidth_->value();
        a.laserWl = laserWl_->value();
        a.correctNL = nonlinearity_->isChecked();
        a.coolingEnabled = cooling_->isChecked();
        a.coolingTemp = wholeValue(coolingTemp_);
        a.defectPixels.clear();
        // Empty lines are dropped before trimming, and the lines after them move up: "5", "", "9"
        // is stored as "5", "9". A line of blanks alone passes the split and is stored as an empty
        // string, which apply later reads as 0.
        for (const QString& line : defects_->toPlainText().split('\n', Qt::SkipEmptyParts))
            a.defectPixels.push_back(line.trimmed().toStdString());
        a.correctSens = sensitivity_->isChecked();
    }

    // Sets controls only and needs no connected device; the loaded values reach the module when
    // apply runs.
    void load(const AcqSettings& s) override
    {
        const AvantesBlock& a = s.avantes;
        startPixel_->setValue(a.startPixel);
        stopPixel_->setValue(a.stopPixel);
        darkCorrection_->setChecked(a.correctDD);
        triggerMode_->setItemIndex(a.triggerMode);
        triggerSource_->setItemIndex(a.triggerSource);
        triggerType_->setItemIndex(a.triggerType);
        flashes_->setValue(a.flashesPerScan);
        laserDelay_->setValue(a.laserDelay);
        laserWidth_->setValue(a.laserWidth);
        laserWl_->setValue(a.laserWl);
        nonlinearity_->setChecked(a.correctNL);
        cooling_->setChecked(a.coolingEnabled);
        coolingTemp_->setValue(a.coolingTemp);
        QStringList lines;
        for (const std::string& line : a.defectPixels)
            lines << QString::fromStdString(line);
        defects_->setPlainText(lines.join('\n'));
        sensitivity_->setChecked(a.correctSens);
    }

    // The module's calibration is read from it.
    std::optional<bool> userCalibration() const override { return false; }

    static constexpr const char* PixelRangeText = "Avantes: the start pixel must lie below the stop pixel";

private:
    // The widgets placed in the panel's layouts belong to Qt's parent tree, which deletes them
    // with the panel, so none of these pointers may be deleted here.
    QLabel* name_ = nullptr;
    platform::SpinEdit* startPixel_ = nullptr;
    platform::SpinEdit* stopPixel_ = nullptr;
    QCheckBox* nonlinearity_ = nullptr;
    QCheckBox* darkCorrection_ = nullptr;
    QCheckBox* sensitivity_ = nullptr;
    platform::SpinEdit* flashes_ = nullptr;
    platform::SpinEdit* laserDelay_ = nullptr;
    platform::SpinEdit* laserWidth_ = nullptr;
    platform::SpinEdit* laserWl_ = nullptr;
    QPlainTextEdit* defects_ = nullptr;
    QCheckBox* cooling_ = nullptr;
    platform::SpinEdit* coolingTemp_ = nullptr;
    platform::RadioGroup* triggerMode_ = nullptr;
    platform::RadioGroup* triggerType_ = nullptr;
    platform::RadioGroup* triggerSource_ = nullptr;
};

} // namespace

// The class is local to this file, so callers handle the panel only through the DevicePanel
// interface and own it through the returned pointer.
std::unique_ptr<DevicePanel> makeAvantesPanel(QWidget* parent)
{
    return std::make_unique<AvantesPanel>(parent);
}

} // namespace ardeno
