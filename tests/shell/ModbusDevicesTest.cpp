// The Modbus read items of the detector and the laser, end to end: real masters on a socat
// line read the simulated Andor camera and a simulated Oxxius laser through their drivers,
// and connect and release the laser.

#include "ShellFixture.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AndorDriver.h"
#include "acquisition/ModBusInterface.h"
#include "acquisition/SerialLasers.h"
#include "platform/ModbusServer.h"
#include "support/SerialPeer.h"
#include "support/SerialPeers.h"

using namespace ardeno;

namespace {

class ModbusDevices : public test::VendorShellFixture {
protected:
    std::string savedFolder = AcqSettingsFolder();

    void SetUp() override
    {
        VendorShellFixture::SetUp(); // the vendor cameras
        coreSettings().ModbusAvailable = true;
        coreSettings().OxxiusLaserAvailable = true;
        AcqSettingsFolder() = tmp.path().toStdString() + "/";
    }
    void TearDown() override
    {
        VendorShellFixture::TearDown();
        AcqSettingsFolder() = savedFolder;
    }
};

} // namespace

// The detector and laser items read the connected devices through their drivers: the
// simulated Andor camera cooled to -30 °C reads its cooler on, its stable temperature and
// -3000; the "connect laser" coil connects and releases the Oxxius laser on its port, whose
// state the laser items then read.
TEST_F(ModbusDevices, MastersReadTheDetectorAndTheLaser)
{
    if (!test::modbusMastersAvailable())
        GTEST_SKIP() << "socat, mbpoll or python3 missing";
    test::PtyPair line;
    ASSERT_TRUE(line.ready());
    test::SerialPeer laserPeer("oxxius");
    ASSERT_TRUE(laserPeer.ready());

    create();
    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqAndorCam")->trigger();
    action("ActionAcqConnect")->trigger();
    TMeasurement& m = measurement();
    ASSERT_TRUE(m.Spectrometer->Connected);
    ASSERT_TRUE(andorDriver().AndorSetCooling(-30));
    ASSERT_NE(m.Spectrometer->Oxxius_Laser, nullptr);
    m.Spectrometer->Parameters.ComPort = laserPeer.port();
    for (int tick = 0; tick < 10 && !andorDriver().AndorTemperatureStable; ++tick)
        win->StatusTimerTimer();
    ASSERT_TRUE(andorDriver().AndorTemperatureStable);

    // The items and the line as the ModBus page would leave them.
    auto* connection = win->findChild<platform::modbus::TModbusConnection*>("ModbusConnection1");
    ASSERT_NE(connection, nullptr);
    connection->settings.Port = line.nearEnd().toStdString();
    connection->settings.Parity = 0; // pseudo-terminals refuse parity
    const auto entry = [](std::uint16_t addr, TItemKind kind, std::uint8_t function) {
        TServerItem i;
        i.Addr = addr;
        i.Kind = kind;
        i.MaxValue = isBitKind(kind) ? 1 : 65535;
        i.Writeable = kind == ikCoil || kind == ikHoldingRegister;
        i.SWFunction = function;
        return i;
    };
    m.ModBusInterface->UpdateServerItemsList({
        entry(1, ikCoil, sfLaserConnect),
        entry(0, ikDiscreteInput, sfLaserConnectionStatus),
        entry(1, ikDiscreteInput, sfDetectorTECStatus),
        entry(2, ikDiscreteInput, sfDetectorTempstatus),
        entry(3, ikDiscreteInput, sfLaserReadinessStatus),
        entry(10, ikInputRegister, sfDetectorTemperature),
        entry(11, ikInputRegister, sfLaserDetailedStatus),
        entry(12, ikInputRegister, sfLaserHours),
    });
    m.ModBusInterface->setActive(true);
    ASSERT_TRUE(m.ModBusInterface->Active());
    prompts->shown.clear(); // the default line "COM9" did not open
    const QString port = line.farEnd();

    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-discrete", "1", "2"}), "ok 1 1");
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-input", "10", "1"}), "ok 62536"); // -3000
    const std::string polled = test::runPeer("mbpoll", {"-m", "rtu", "-a", "1", "-P", "none", "-t", "3", "-0", "-r", "10",
                                                         "-1", "-o", "2", port});
    EXPECT_NE(polled.find("[10]: \t62536 (-3000)"), std::string::npos) << polled;

    // The laser: not connected, then connected by the coil, then released.
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-discrete", "0", "1"}), "ok 0");
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"write-coil", "1", "1"}), "ok");
    TOxxiusLaser& laser = *m.Spectrometer->Oxxius_Laser;
    EXPECT_TRUE(QTest::qWaitFor([&] { return laser.Connected; }, 60000)); // the action runs after the reply
    ASSERT_TRUE(laser.Connected);
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-discrete", "0", "4"}), "ok 1 1 1 1");
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-input", "11", "2"}),
              "ok 1 " + std::to_string(laser.operationtime));
    // A release that arrives while a status poll holds the port waits for the poll's end
    // rather than being lost.
    laser.CommLocked = true;
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"write-coil", "1", "0"}), "ok");
    QTest::qWait(800);
    EXPECT_TRUE(laser.SerialConnection.isOpen());
    laser.CommLocked = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !laser.SerialConnection.isOpen(); }, 60000));
    EXPECT_FALSE(laser.Connected);
    EXPECT_EQ(test::modbusMaster(port, "rtu", 1, {"read-discrete", "0", "1"}), "ok 0");
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(m.Spectrometer->Connected);
}
