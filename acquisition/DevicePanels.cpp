#include "acquisition/DevicePanels.h"

#include "acquisition/DeviceDriver.h"

namespace ardeno {

// Each driver's panel, built with the driver.
std::unique_ptr<DevicePanel> makeAseqPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeWebcamPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeWasatchPanel(QWidget* parent);

namespace {

struct PanelMaker {
    int deviceType;
    std::unique_ptr<DevicePanel> (*make)(QWidget*);
};
constexpr PanelMaker Panels[] = {
    {devicetype::Aseq, makeAseqPanel},
    {devicetype::Webcam, makeWebcamPanel},
    {devicetype::Wasatch, makeWasatchPanel},
};

} // namespace

std::unique_ptr<DevicePanel> makeDevicePanel(int deviceType, QWidget* parent)
{
    for (const PanelMaker& p : Panels)
        if (p.deviceType == deviceType)
            return p.make(parent);
    return nullptr;
}

std::vector<int> deviceKindsWithPanel()
{
    std::vector<int> kinds;
    for (const PanelMaker& p : Panels)
        kinds.push_back(p.deviceType);
    return kinds;
}

} // namespace ardeno
