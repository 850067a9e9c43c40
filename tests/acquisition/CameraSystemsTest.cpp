// The two camera systems built on the camera driver: the RKV system with its laser behind the
// simulated USB interface library, and the Pyxo system with its accessory on a simulated
// serial device. Their edge cases; the way a user drives them is in the shell's tests.

#include "acquisition/AcquisitionHost.h"
#include "acquisition/AndorDriver.h"
#include "acquisition/ComPortDialog.h"
#include "acquisition/Measurement.h"
#include "acquisition/PyxoDriver.h"
#include "acquisition/RkvDriver.h"
#include "acquisition/Spectrometer.h"

#include "core/EventPump.h"
#include "core/StatusFeedback.h"
#include "platform/SerialPort.h"
#include "support/QuietAcquisitionHost.h"
#include "support/SerialPeer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <limits>
#include <memory>

using namespace ardeno;

namespace {

// The main window's side: the measurement whose port the chooser sets, and the laser-power
// field.
class SystemHost : public test::QuietAcquisitionHost {
public:
    SystemHost() { QuietAcquisitionHost::measurement = &measurement; }
    TMeasurement measurement;
    int fieldMaximum = -1, fieldValue = -1;
    void setLaserPowerField(int maximum, std::optional<int> value) override
    {
        fieldMaximum = maximum;
        if (value)
            fieldValue = *value;
    }
};

class CameraSystems : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    SystemHost host;
    QTemporaryDir dir;
    std::string usbLog = dir.filePath("usbm.log").toStdString();
    test::ScopedEnvironmentVariable usbLogVariable{"ARDENO_SIM_USBM_LOG", usbLog.c_str()};

    void SetUp() override
    {
        setAcquisitionHost(&host);
        eventPump().delay = [](int ms) { QTest::qWait(ms); };
        eventPump().processEvents = [] { QCoreApplication::processEvents(); };
        statusFeedback().statusPanel = [](int, const std::string&) {};
    }
    void TearDown() override
    {
        pyxoDriver().PyxoDisconnect();
        setAcquisitionHost(nullptr);
        eventPump() = {};
        statusFeedback().statusPanel = nullptr;
    }
    // The calls the USB interface library received since the last look.
    std::vector<std::string> usbCalls()
    {
        std::vector<std::string> calls = test::fileLines(usbLog);
        QFile::remove(QString::fromStdString(usbLog));
        return calls;
    }
    // Connects the Pyxo system, choosing entry `port` of the serial-port chooser.
    bool connectPyxo(int port)
    {
        QObject scope;
        QTimer::singleShot(0, &scope, [port] {
            if (auto* d = qobject_cast<TComPortDia*>(QApplication::activeModalWidget())) {
                d->acbComPort->setCurrentIndex(port);
                d->accept();
            }
        });
        return pyxoDriver().PyxoConnect(0);
    }
};

} // namespace

// The laser's power byte and the power field's maximum from slope and threshold.
TEST_F(CameraSystems, RkvPowerBytesStayWithinOneByte)
{
    const struct {
        double slope, threshold;
        int power, byte, maximum;
    } cases[] = {
        {0.5281, 102.66, 288, 255, 288}, // the maximum gives the full byte
        {0.5281, 102.66, 0, 103, 288},
        {0.5281, 102.66, 300, 255, 288},  // above the maximum: held at 255, not wrapped round to 5
        {0.5281, 102.66, -200, 0, 288},   // below 0 mW: held at 0, not 253 (near full power)
        {2.0, 56, 98, 252, 98},           // a calibration from the settings
        {2.0, 56.5, 0, 56, 97},           // halves round to even
        {2.0, 57.5, 0, 58, 97},
        {1e-12, 102.66, 0, 103, std::numeric_limits<int>::max()}, // a tiny slope does not overflow
        {2.0, 1e300, 0, 255, std::numeric_limits<int>::min()},   // nor does a huge threshold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slope) + " " + std::to_string(c.threshold) + " " + std::to_string(c.power));
        EXPECT_EQ(RkvDriver::powerByte(c.power, c.slope, c.threshold), c.byte);
        EXPECT_EQ(RkvDriver::laserPowerMaximum(c.slope, c.threshold), c.maximum);
    }
}

// The list of either system: the camera's entry, then always the bare name.
TEST_F(CameraSystems, DeviceListsEndWithTheBareSystemName)
{
    const struct {
        const char* simulation;
        bool rkv;
        std::vector<std::string> entries;
        std::vector<std::string> messages;
    } cases[] = {
        {"", true, {"RKV system #12734", "RKV system #"}, {}},
        {"", false, {"Pyxo system #12734", "Pyxo system #"}, {}},
        {"no-camera", true, {"RKV system #"}, {"Initialization failed: No camera found"}},
        {"no-camera", false, {"Pyxo system #"}, {"Initialization failed: No camera found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.simulation) + (c.rkv ? " RKV" : " Pyxo"));
        test::ScopedEnvironmentVariable sim("ARDENO_SIM_ANDOR", c.simulation);
        prompts->shown.clear();
        std::vector<std::string> list;
        if (c.rkv)
            rkvDriver().RkvGetDeviceList(list);
        else
            pyxoDriver().PyxoGetDeviceList(list);
        EXPECT_EQ(list, c.entries);
        EXPECT_EQ(prompts->shown, c.messages);
    }
}

// Connect sets the interface up and the laser to its maximum, also without a camera; a
// calibration from the settings moves the field and the laser to its own maximum.
TEST_F(CameraSystems, RkvLaserControlFollowsConnectAndCalibration)
{
    {
        test::ScopedEnvironmentVariable sim("ARDENO_SIM_ANDOR", "no-camera");
        EXPECT_FALSE(rkvDriver().RkvConnect(0));
    }
    EXPECT_EQ(usbCalls(), (std::vector<std::string>{"USBm_FindDevices", "USBm_WriteA 0 0", "USBm_WriteB 0 0",
                                                     "USBm_DirectionA 0 255 255", "USBm_DirectionB 0 255 255",
                                                     "USBm_InitSPI 0 16", "USBm_SetBit 0 4", "USBm_ResetBit 0 4",
                                                     "USBm_SPIMaster 0 1 255", "USBm_SetBit 0 4"}));
    EXPECT_EQ(host.fieldMaximum, 288);
    EXPECT_EQ(host.fieldValue, 288);
    EXPECT_DOUBLE_EQ(rkvDriver().RkvLaserSlope, 0.5281);

    rkvDriver().applyLaserCalibration(2.0, 56);
    EXPECT_EQ(host.fieldMaximum, 98);
    EXPECT_EQ(host.fieldValue, 98);
    EXPECT_EQ(usbCalls(),
              (std::vector<std::string>{"USBm_ResetBit 0 4", "USBm_SPIMaster 0 1 252", "USBm_SetBit 0 4"}));
    // Only a positive value replaces one; with one of them not positive the field stays.
    rkvDriver().applyLaserCalibration(-1, 60);
    EXPECT_DOUBLE_EQ(rkvDriver().RkvLaserSlope, 2.0);
    EXPECT_DOUBLE_EQ(rkvDriver().RkvLaserThreshold, 60);
    EXPECT_EQ(host.fieldMaximum, 98);
    EXPECT_TRUE(usbCalls().empty());
    // Nor does a value that is no finite number (both infinite would give no maximum at all).
    const double infinite = std::numeric_limits<double>::infinity();
    rkvDriver().applyLaserCalibration(infinite, infinite);
    EXPECT_DOUBLE_EQ(rkvDriver().RkvLaserSlope, 2.0);
    EXPECT_DOUBLE_EQ(rkvDriver().RkvLaserThreshold, 60);
    EXPECT_EQ(host.fieldMaximum, 98);
    EXPECT_TRUE(usbCalls().empty());
}

// The accessory's port: a second connect takes it over, disconnect switches the accessory
// off whatever its state and frees the port, and without a port nothing is sent.
TEST_F(CameraSystems, PyxoAccessoryPort)
{
    test::SerialPeer accessory("pyxo");
    ASSERT_TRUE(accessory.ready());
    test::ScopedSerialPorts ports({"/dev/null-port", accessory.port()});
    const std::vector<std::string> setUp = {"<CR>", "SAPC", "SALS"};

    ASSERT_TRUE(connectPyxo(1));
    EXPECT_EQ(host.measurement.Spectrometer->Parameters.ComPort, accessory.port());
    ASSERT_TRUE(connectPyxo(1)) << "the port of the first connect is taken over";
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    EXPECT_FALSE(pyxoDriver().PyxoAccessoryActive);
    EXPECT_TRUE(pyxoDriver().PyxoDisconnect());
    EXPECT_EQ(pyxoDriver().PyxoComPort, nullptr);
    std::vector<std::string> expected = setUp;
    expected.insert(expected.end(), setUp.begin(), setUp.end());
    expected.push_back("SALS"); // the accessory was off already
    EXPECT_EQ(accessory.awaitCommandsSince(0, expected.size()), expected);

    // A port that does not open ends the connect with the serial layer's error; the
    // disconnect that follows has no port to send through.
    EXPECT_THROW(connectPyxo(0), platform::SerialPortError);
    EXPECT_FALSE(pyxoDriver().PyxoComPort && pyxoDriver().PyxoComPort->isOpen());
    EXPECT_NO_THROW(pyxoDriver().PyxoDisconnect());
    QTest::qWait(50);
    EXPECT_EQ(accessory.commands(), expected);

    // With no serial port to choose the chooser leaves the stored port as it was.
    test::ScopedSerialPorts none({});
    EXPECT_THROW(connectPyxo(0), platform::SerialPortError);
    EXPECT_EQ(host.measurement.Spectrometer->Parameters.ComPort, "/dev/null-port");
}

// An accessory whose port fails by the end of a run: the end of the run says so and goes on.
TEST_F(CameraSystems, PyxoRunEndsAlsoWhenTheAccessoryPortFails)
{
    auto accessory = std::make_unique<test::SerialPeer>("pyxo");
    ASSERT_TRUE(accessory->ready());
    test::ScopedSerialPorts ports({accessory->port()});
    ASSERT_TRUE(connectPyxo(0));
    TSpectrometer& s = *host.measurement.Spectrometer;
    s.DeviceType = devicetype::Pyxo;
    s.Connected = true;
    prompts->shown.clear();
    accessory.reset();
    EXPECT_NO_THROW(host.measurement.Terminate());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown.front().find("Serial port"), std::string::npos) << prompts->shown.front();
    s.Connected = false;
}
