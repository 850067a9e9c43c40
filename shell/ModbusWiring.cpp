/*
 * Turns Modbus requests into presses of ribbon buttons and changes of the acquisition controls. A
 * factory builds one object when Modbus is available; that object creates the connection and the
 * server, links them to each other and to the event handler, and then registers them and the
 * ribbon adapter through setModbusComponents and setModbusRibbon. A ribbon call then either works
 * on a QAction or sets a control silently and calls its handler function. The registrations are
 * bare pointers, one of them into this object, so its destructor takes them back before its
 * members go.
 */
#include "shell/ModbusWiring.h"

#include "shell/Acquire.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "acquisition/ModBusInterface.h"
#include "core/CoreSettings.h"
#include "platform/ModbusServer.h"
#include "platform/ribbon/Ribbon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

namespace ardeno {

namespace {

class Ribbon : public ModbusRibbon {
public:
    explicit Ribbon(TMainWin& win) : win_(win) {}

    bool isDown(Button b) const override
    {
        const QAction* a = action(b);
        return a && a->isChecked();
    }
    // QAction::trigger flips a checkable action before it emits triggered, so the button is first
    // put into the opposite state. With down = true it is set to false, trigger turns it to true,
    // and the command reads true. A button without an action is ignored.
    void pressAndRun(Button b, bool down) override
    {
        QAction* a = action(b);
        if (!a)
            return;
        // The command reads the new state of its button.
        if (a->isCheckable())
            a->setChecked(!down);
        a->trigger();
    }
    void releaseAcquire() override
    {
        if (QAction* a = action(Button::Acquire))
            a->setChecked(false);
    }
    void setAveraging(bool on) override
    {
        const AcquireControls c = acquireControls(win_);
        {
            // The signals stay blocked just while the box is set; the handler is then called by
            // hand, once, even if the state did not change.
            const QSignalBlocker block(c.aocbAcqAveraging);
            c.aocbAcqAveraging->setChecked(on);
        }
        aocbAcqAveragingClick(win_, on);
    }
    void setExposureTime(int ms) override
    {
        const AcquireControls c = acquireControls(win_);
        setSpin(c.aseAcqExpTime, ms);
        // The value is read back from the control, so the handler gets what the field holds after
        // setting.
        aseAcqExpTimeChange(win_, c.aseAcqExpTime->value());
        mirrorMarevExposure(c);
    }
    void setAverageNumber(int n) override
    {
        const AcquireControls c = acquireControls(win_);
        setSpin(c.aseAcqAveragingNumber, n);
        aocbAcqAveragingClick(win_, c.aocbAcqAveraging->isChecked());
    }
    void setLoopTime(int seconds) override
    {
        const AcquireControls c = acquireControls(win_);
        setSpin(c.aseAcqLooptime, seconds);
        aseAcqLooptimeChange(win_, c.aseAcqLooptime->value());
    }
    void setAcquisitionMode(int mode) override
    {
        const AcquireControls c = acquireControls(win_);
        {
            const QSignalBlocker block(c.aocbAcquisitionmode);
            c.aocbAcquisitionmode->setCurrentIndex(mode);
        }
        aocbAcquisitionmodeChange(win_, c.aocbAcquisitionmode->currentIndex());
    }
    void setLaserPower(int percent) override
    {
        const AcquireControls c = acquireControls(win_);
        if (!c.aseAcqLaserPower)
            return;
        setSpin(c.aseAcqLaserPower, percent);
        aseAcqLaserPowerChange(win_, c.aseAcqLaserPower->value());
    }

private:
    static QAction* action(Button b)
    {
        // Indexed by the number of the Button value, so the order must match the enumeration.
        static constexpr const char* Ids[] = {"ActionAcqConnect", "ActionAcqLaser", "ActionAcqShutter",
                                              "ActionAcqAcquire", "ActionAcqPPMixAnalysis"};
        TActionDataModule1* module = ActionDataModule1();
        return module ? module->action(Ids[static_cast<int>(b)]) : nullptr;
    }
    static void setSpin(platform::SpinEdit* spin, int value)
    {
        const QSignalBlocker block(spin);
        spin->setValue(value);
    }
    TMainWin& win_;
};

class Components : public MainWinModbus {
public:
    Components(TMainWin& win, AcquisitionHost& host) : ribbon(win), events(host)
    {
        connection = new platform::modbus::TModbusConnection(&win);
        connection->setObjectName("ModbusConnection1");
        connection->settings.ConnectionMode = 1;
        server = new platform::modbus::TModbusServer(&win);
        server->setObjectName("ModbusServer1");
        server->setConnection(connection);
        server->setHandler(&events);
        setModbusComponents(connection, server);
        setModbusRibbon(&ribbon);
    }
    // The window may have deleted the server already, in which case the QPointer is null.
    // Otherwise the server must let go of events, a member of this object, before that member is
    // destroyed.
    ~Components() override
    {
        if (server)
            server->setHandler(nullptr);
        setModbusComponents(nullptr, nullptr);
        setModbusRibbon(nullptr);
    }

    Ribbon ribbon;
    ModbusServerEvents events;
    QPointer<platform::modbus::TModbusConnection> connection;
    QPointer<platform::modbus::TModbusServer> server;
};

} // namespace

std::unique_ptr<MainWinModbus> makeMainWinModbus(TMainWin& win, AcquisitionHost& host)
{
    if (!coreSettings().ModbusAvailable)
        return nullptr;
    return std::make_unique<Components>(win, host);
}

} // namespace ardeno
