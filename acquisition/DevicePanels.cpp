/*
 * Builds the settings panel of a device kind from a table pairing kinds with maker functions, and
 * provides helpers for a panel's caption, check boxes and spins. makeDevicePanel() and
 * deviceKindsWithPanel() read the same table, so a kind listed by one has a maker in the other.
 */
#include "acquisition/DevicePanels.h"

#include "acquisition/DeviceDriver.h"
#include "platform/ribbon/Ribbon.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace ardeno {

// Each driver's panel, built with the driver.
std::unique_ptr<DevicePanel> makeAndorPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeAseqPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeAvantesPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeBrennixPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeOceanOpticsPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeWebcamPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeIbsenPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeBroadcomPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeRkvPanel(QWidget* parent);
std::unique_ptr<DevicePanel> makeWasatchPanel(QWidget* parent);

namespace {

struct PanelMaker {
    int deviceType;
    std::unique_ptr<DevicePanel> (*make)(QWidget*);
};
// A kind without a row here, such as devicetype::Pyxo, gets nullptr from makeDevicePanel().
constexpr PanelMaker Panels[] = {
    {devicetype::Andor, makeAndorPanel},
    {devicetype::Aseq, makeAseqPanel},
    {devicetype::Avantes, makeAvantesPanel},
    {devicetype::Brennix, makeBrennixPanel},
    {devicetype::OceanOptics, makeOceanOpticsPanel},
    {devicetype::Webcam, makeWebcamPanel},
    {devicetype::Ibsen, makeIbsenPanel},
    {devicetype::Broadcom, makeBroadcomPanel},
    {devicetype::Rkv, makeRkvPanel},
    {devicetype::Wasatch, makeWasatchPanel},
};

} // namespace

// To be called once per panel: the grid installs itself as the widget's layout, and a widget holds
// only one.
QGridLayout* DevicePanel::captionedGrid(const char* captionName, const QString& caption, int columns)
{
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(caption, this);
    label->setObjectName(captionName);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    grid->addWidget(label, 0, 0, 1, columns);
    return grid;
}

QCheckBox* namedCheck(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

platform::SpinEdit* namedSpin(QWidget* parent, const char* name, double min, double max, double value)
{
    auto* s = new platform::SpinEdit(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// Rounds first, as the cast alone would turn 2.9999 into 2. In the default rounding mode ties go
// to the even number: 2.5 gives 2, 3.5 gives 4.
int wholeValue(const platform::SpinEdit* s)
{
    return static_cast<int>(std::nearbyint(s->value()));
}

// The caller owns the panel even when parent is given, so it must be destroyed, or released to Qt,
// before the parent deletes its children.
std::unique_ptr<DevicePanel> makeDevicePanel(int deviceType, QWidget* parent)
{
    for (const PanelMaker& p : Panels)
        if (p.deviceType == deviceType)
            return p.make(parent);
    return nullptr;
}

// The kinds come in table order, not numeric order: the list starts 4, 9, 2.
std::vector<int> deviceKindsWithPanel()
{
    std::vector<int> kinds;
    for (const PanelMaker& p : Panels)
        kinds.push_back(p.deviceType);
    return kinds;
}

} // namespace ardeno
