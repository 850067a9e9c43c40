// The Brennix module's panel: temperature compensation, X timing resolution, black pixels.

#include "acquisition/DevicePanels.h"

#include "acquisition/BrennixDriver.h"
#include "platform/ribbon/RibbonControls.h"

#include <QCheckBox>
#include <QGridLayout>

#include <algorithm>

namespace ardeno {

namespace {

// Keeps no settings itself: fill and apply exchange the three controls with the driver object,
// save and load with a settings structure.
class BrennixPanel : public DevicePanel {
public:
    explicit BrennixPanel(QWidget* parent) : DevicePanel(parent)
    {
        setObjectName("apBrennix");
        QGridLayout* grid = captionedGrid("lBrennixCaption", "Device-specific Settings: Brennix modules", 2);
        tempComp_ = check("aocbTempComp", "temperature compensation", true);
        grid->addWidget(tempComp_, 1, 0);
        blackPixels_ = check("aocbShowBlackPixels", "show black pixels");
        grid->addWidget(blackPixels_, 2, 0);
        xTiming_ = new platform::RadioGroup("aorgXtiming", "X timing resolution control",
                                            {"1 - low => fastest", "2 - medium", "3 - high"}, 1, this);
        xTiming_->setItemIndex(2);
        // The group spans rows 1 to 3 beside the two check boxes, and row 3 takes the spare
        // height, so the boxes stay at the top.
        grid->addWidget(xTiming_, 1, 1, 3, 1);
        grid->setRowStretch(3, 1);
    }

    void fill(const TSpectrometer&, const TMeasurement&) override
    {
        const BrennixDriver& d = brennixDriver();
        // The driver counts the timings from 1 and the group from 0, so driver value 3 selects
        // index 2, "3 - high".
        xTiming_->setItemIndex(d.BrennixXTiming - 1);
        tempComp_->setChecked(d.BrennixTemperatureCompensation == 1);
        blackPixels_->setChecked(d.BrennixShowBlackPixels);
    }

    void apply(TSpectrometer&, TMeasurement&) override
    {
        BrennixDriver& d = brennixDriver();
        // The clamp keeps the driver's value within 1 to 3: index 2 gives 3, and an index of -1
        // would give 1.
        d.BrennixXTiming = std::clamp(xTiming_->itemIndex(), 0, 2) + 1;
        d.BrennixTemperatureCompensation = tempComp_->isChecked() ? 1 : 0;
        d.BrennixShowBlackPixels = blackPixels_->isChecked();
        // The call takes no arguments, so the three fields must hold their new values before it.
        d.BrennixSendSettings();
    }

    void save(AcqSettings& s) const override
    {
        s.brennix.tempComp = tempComp_->isChecked();
        s.brennix.showBlackPixels = blackPixels_->isChecked();
        // Stored counting from 0 like the group, not from 1 like the driver; load therefore puts
        // it back without a shift.
        s.brennix.xTiming = xTiming_->itemIndexOrFirst();
    }

    void load(const AcqSettings& s) override
    {
        tempComp_->setChecked(s.brennix.tempComp);
        blackPixels_->setChecked(s.brennix.showBlackPixels);
        xTiming_->setItemIndex(s.brennix.xTiming);
    }

    // The module's own calibration is read from it.
    std::optional<bool> userCalibration() const override { return false; }

private:
    QCheckBox* tempComp_ = nullptr;
    QCheckBox* blackPixels_ = nullptr;
    platform::RadioGroup* xTiming_ = nullptr;
};

} // namespace

std::unique_ptr<DevicePanel> makeBrennixPanel(QWidget* parent)
{
    return std::make_unique<BrennixPanel>(parent);
}

} // namespace ardeno
