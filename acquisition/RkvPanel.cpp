// The RKV system's panel: the calibration of its laser power (power byte per mW and the byte
// at 0 mW). The camera's own settings in the file's camera block are carried through as
// they were loaded.

#include "acquisition/DevicePanels.h"

#include "acquisition/RkvDriver.h"
#include "core/Numbers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace ardeno {

namespace {

class RkvPanel : public DevicePanel {
public:
    explicit RkvPanel(QWidget* parent) : DevicePanel(parent)
    {
        setObjectName("apAndorCam");
        auto* grid = new QGridLayout(this);
        auto* caption = new QLabel("Device-specific Settings: RKV Raman system", this);
        caption->setObjectName("lAndorCaption");
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        grid->addWidget(caption, 0, 0, 1, 5);
        auto* power = new QLabel("laser power calibration:", this);
        power->setObjectName("lLaserPower");
        grid->addWidget(power, 1, 0);
        slope_ = edit(*grid, "aeRKVlaserslope", "slope:", 1);
        threshold_ = edit(*grid, "aeRKVlaserthreshold", "threshold:", 3);
        grid->setRowStretch(2, 1);
    }

    void fill(const TSpectrometer&) override
    {
        const RkvDriver& d = rkvDriver();
        if (d.RkvLaserSlope > 0)
            slope_->setText(QString::fromStdString(FloatToStr(d.RkvLaserSlope)));
        if (d.RkvLaserThreshold > 0)
            threshold_->setText(QString::fromStdString(FloatToStr(d.RkvLaserThreshold)));
    }

    void apply(TSpectrometer&, const TMeasurement&) override
    {
        // Only positive numbers replace the driver's values.
        rkvDriver().applyLaserCalibration(value(slope_), value(threshold_));
    }

    void save(AcqSettings& s) const override
    {
        s.andor = camera_;
        s.andor.laserSlope = value(slope_);
        s.andor.laserThreshold = value(threshold_);
    }

    void load(const AcqSettings& s) override
    {
        camera_ = s.andor;
        slope_->setText(QString::fromStdString(FloatToStr(s.andor.laserSlope)));
        threshold_->setText(QString::fromStdString(FloatToStr(s.andor.laserThreshold)));
    }

private:
    QLineEdit* edit(QGridLayout& grid, const char* name, const char* caption, int column)
    {
        auto* label = new QLabel(caption, this);
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        label->setBuddy(e);
        grid.addWidget(label, 1, column);
        grid.addWidget(e, 1, column + 1);
        return e;
    }
    // The edit's number; 0 (not applied) when it holds none.
    static double value(const QLineEdit* e) { return tryStrToFloat(e->text().trimmed().toStdString()).value_or(0); }

    QLineEdit* slope_ = nullptr;
    QLineEdit* threshold_ = nullptr;
    AndorBlock camera_;
};

} // namespace

std::unique_ptr<DevicePanel> makeRkvPanel(QWidget* parent)
{
    return std::make_unique<RkvPanel>(parent);
}

} // namespace ardeno
