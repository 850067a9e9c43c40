// Panels of the device kinds that take no settings: they show what identifies the connected
// device.

#include "acquisition/DevicePanels.h"

#include "acquisition/BroadcomDriver.h"
#include "acquisition/IbsenDriver.h"

#include <QLabel>
#include <QGridLayout>

#include <functional>
#include <utility>

namespace ardeno {

namespace {

// A bold caption over label lines whose texts come from the driver at each fill.
class InfoPanel : public DevicePanel {
public:
    using Line = std::pair<const char*, std::function<QString()>>; // object name, text
    // A null note adds no label. The line texts stay empty until the first fill().
    InfoPanel(QWidget* parent, const char* name, const char* captionName, const char* caption, std::vector<Line> lines,
              const char* note)
        : DevicePanel(parent), lines_(std::move(lines))
    {
        setObjectName(name);
        QGridLayout* grid = captionedGrid(captionName, caption, 1);
        // Runs over the member because the parameter has been moved from. The caption holds row 0,
        // so rowCount() puts the first line in row 1 and the next in row 2.
        for (const Line& line : lines_) {
            auto* label = new QLabel(this);
            label->setObjectName(line.first);
            grid->addWidget(label, grid->rowCount(), 0);
            labels_.push_back(label);
        }
        if (note)
            grid->addWidget(new QLabel(note, this), grid->rowCount(), 0);
        // The stretch goes to the empty row after the last, row 4 for two lines and a note, so
        // spare height collects there and the labels stay at the top.
        grid->setRowStretch(grid->rowCount(), 1);
    }

    // Both arguments go unused: the line functions ask the driver object itself.
    void fill(const TSpectrometer&, const TMeasurement&) override
    {
        for (std::size_t k = 0; k < lines_.size(); ++k)
            labels_[k]->setText(lines_[k].second());
    }
    // Nothing here can be edited, so a settings record passes through save() and load() unchanged.
    void apply(TSpectrometer&, TMeasurement&) override {}
    void save(AcqSettings&) const override {}
    void load(const AcqSettings&) override {}

private:
    // labels_[k] shows lines_[k]: fill() relies on the constructor adding them in the same order.
    std::vector<Line> lines_;
    std::vector<QLabel*> labels_;
};

} // namespace

// The lambda captures nothing and reads the serial number when fill() runs, not when the panel is
// built.
std::unique_ptr<DevicePanel> makeIbsenPanel(QWidget* parent)
{
    return std::make_unique<InfoPanel>(
        parent, "apIBSEN", "lIBSENCaption", "Device-specific Settings: IBSEN Freedom spectrometers",
        std::vector<InfoPanel::Line>{
            {"lSerialNumber", [] { return "serial number: " + QString::number(ibsenDriver().IbsenSerialNumber); }}},
        nullptr);
}

std::unique_ptr<DevicePanel> makeBroadcomPanel(QWidget* parent)
{
    return std::make_unique<InfoPanel>(
        parent, "apBroadCom", "lBroadComCaption", "Device-specific Settings: Broadcom/ rgb photonics spectrometers",
        std::vector<InfoPanel::Line>{
            {"lModel", [] { return "model: " + QString::fromStdString(broadcomDriver().BroadcomModel); }},
            {"lSN", [] { return "serial number: " + QString::fromStdString(broadcomDriver().BroadcomSerial); }}},
        "no device-specific settings available currently!");
}

} // namespace ardeno
