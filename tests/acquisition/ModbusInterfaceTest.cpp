// The Modbus server interface of a measurement: its register and settings files, the
// answers of the server operations, the values of reads and the actions of writes, and the
// item and connection editors.

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "acquisition/ModBusInterface.h"
#include "acquisition/ModbusDialogs.h"
#include "acquisition/SerialLasers.h"
#include "core/CoreSettings.h"
#include "core/FileIO.h"
#include "core/MultiFit.h"
#include "core/Options.h"
#include "formats/TqdFile.h"
#include "platform/IniFile.h"
#include "platform/ModbusServer.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonControls.h"
#include "support/QuietAcquisitionHost.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace ardeno;
using platform::modbus::WriteStatus;

namespace {

// Records what the actions press and set.
class RecordingRibbon : public ModbusRibbon {
public:
    std::vector<std::string> calls;
    bool acquireDown = false;
    bool isDown(Button b) const override { return b == Button::Acquire && acquireDown; }
    void pressAndRun(Button b, bool down) override
    {
        calls.push_back("press " + std::to_string(static_cast<int>(b)) + (down ? " down" : " up"));
    }
    void releaseAcquire() override { calls.push_back("release acquire"); }
    void setAveraging(bool on) override { calls.push_back(std::string("averaging ") + (on ? "on" : "off")); }
    void setExposureTime(int ms) override { calls.push_back("exposure " + std::to_string(ms)); }
    void setAverageNumber(int n) override { calls.push_back("averages " + std::to_string(n)); }
    void setLoopTime(int s) override { calls.push_back("loop " + std::to_string(s)); }
    void setAcquisitionMode(int m) override { calls.push_back("mode " + std::to_string(m)); }
    void setLaserPower(int p) override { calls.push_back("power " + std::to_string(p)); }
};

class Modbus_ : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    QTemporaryDir dir;
    platform::modbus::TModbusConnection connection;
    platform::modbus::TModbusServer server;
    RecordingRibbon ribbon;
    std::string savedFolder = AcqSettingsFolder();
    std::string savedCalibrations = coreSettings().CalibrationFolder;

    void SetUp() override
    {
        AcqSettingsFolder() = dir.path().toStdString() + "/";
        QDir(dir.path()).mkpath("cal");
        coreSettings().CalibrationFolder = dir.path().toStdString() + "/cal/";
        connection.settings.Port = (dir.path() + "/no-such-port").toStdString();
        server.setConnection(&connection);
        setModbusComponents(&connection, &server);
        setModbusRibbon(&ribbon);
    }
    void TearDown() override
    {
        setModbusComponents(nullptr, nullptr);
        setModbusRibbon(nullptr);
        AcqSettingsFolder() = savedFolder;
        coreSettings().CalibrationFolder = savedCalibrations;
    }
    std::string file(const char* name) const { return dir.path().toStdString() + "/" + name; }
    static void writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        QFile f(QString::fromStdString(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    static TServerItem item(std::uint16_t addr, TItemKind kind, std::uint8_t function, std::uint16_t min = 0,
                            std::uint16_t max = 65535, bool writeable = true)
    {
        TServerItem i;
        i.Addr = addr;
        i.Kind = kind;
        i.MinValue = min;
        i.MaxValue = max;
        i.Writeable = writeable;
        i.SWFunction = function;
        return i;
    }
};

} // namespace

// The interface opens the connection at once; a port that cannot be opened is reported and
// leaves it inactive.
TEST_F(Modbus_, CreationReportsAPortThatCannotOpen)
{
    TModBusInterface i;
    EXPECT_FALSE(i.Active());
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find("no-such-port"), std::string::npos);
    EXPECT_TRUE(i.ServerItemsList().empty());
}

// Whole records only; records of an unknown kind or function are left out with a message
// naming the file, a function outside its kind's range is kept; saving writes them back.
TEST_F(Modbus_, RegisterFileRecords)
{
    TModBusInterface i;
    prompts->shown.clear();
    const TServerItem a = item(100, ikHoldingRegister, sfSetExposureTime, 10, 1000);
    const TServerItem b = item(7, ikCoil, sfExposureTime); // a register function on a coil
    std::vector<std::uint8_t> bytes;
    for (const TServerItem& x : {a, b}) {
        const auto r = WriteServerItem(x);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    bytes.insert(bytes.end(), {1, 2, 3}); // 25 bytes: two records
    writeBytes(file(ModBusServerRegistersFile), bytes);
    i.LoadServerItems();
    ASSERT_EQ(i.ServerItemsList().size(), 2u);
    EXPECT_EQ(*i.ServerItemsList()[0], a);
    EXPECT_EQ(*i.ServerItemsList()[1], b);
    EXPECT_TRUE(prompts->shown.empty());

    auto unknownKind = WriteServerItem(a);
    unknownKind[2] = 4;
    auto unknownFunction = WriteServerItem(a);
    unknownFunction[10] = 57;
    std::vector<std::uint8_t> damaged(unknownKind.begin(), unknownKind.end());
    damaged.insert(damaged.end(), unknownFunction.begin(), unknownFunction.end());
    const auto good = WriteServerItem(b);
    damaged.insert(damaged.end(), good.begin(), good.end());
    writeBytes(file(ModBusServerRegistersFile), damaged);
    i.LoadServerItems();
    ASSERT_EQ(i.ServerItemsList().size(), 1u);
    EXPECT_EQ(*i.ServerItemsList()[0], b);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find(file(ModBusServerRegistersFile)), std::string::npos);

    i.UpdateServerItemsList({a, b});
    i.SaveServerItems();
    EXPECT_EQ(QFileInfo(QString::fromStdString(file(ModBusServerRegistersFile))).size(), 22);
    QFile::remove(QString::fromStdString(file(ModBusServerRegistersFile)));
    i.LoadServerItems();
    EXPECT_TRUE(i.ServerItemsList().empty());
}

// A missing settings file gives the defaults; the custom baud rate is stored only with the
// custom choice; what is saved reads back.
TEST_F(Modbus_, SettingsFileKeysAndDefaults)
{
    TModBusInterface i;
    connection.settings.Port = "ttyX";
    connection.settings.ConnectionMode = 1;
    i.AccessComSettings(&TModBusInterface::LoadComSettings);
    EXPECT_EQ(connection.settings, platform::modbus::ConnectionSettings{});
    EXPECT_EQ(i.Address(), 1);

    connection.settings.BaudRate = 15;
    connection.settings.CustomBaudRate = 31250;
    connection.settings.TransmissionMode = 1;
    connection.settings.Port = "/dev/ttyUSB0";
    i.setAddress(17);
    i.fLogTransactionsToFile = true;
    i.AccessComSettings(&TModBusInterface::SaveComSettings);
    const platform::modbus::ConnectionSettings saved = connection.settings;
    connection.settings = {};
    i.setAddress(1);
    i.fLogTransactionsToFile = false;
    i.AccessComSettings(&TModBusInterface::LoadComSettings);
    EXPECT_EQ(connection.settings, saved);
    EXPECT_EQ(i.Address(), 17);
    EXPECT_TRUE(i.fLogTransactionsToFile);

    platform::IniFile ini(file(ModBusSettingsFile));
    EXPECT_EQ(ini.readString("ModbusConnection1", "Port", ""), "/dev/ttyUSB0");
    EXPECT_EQ(ini.readInteger("ModbusConnection1", "CustomBaudRate", -1), 31250);
    connection.settings.BaudRate = 8;
    i.AccessComSettings(&TModBusInterface::SaveComSettings);
    // An address outside 1..247 leaves the server's address as it was.
    platform::IniFile edited(file(ModBusSettingsFile));
    edited.writeInteger("ModbusServer1", "Address", 0);
    edited.save();
    i.AccessComSettings(&TModBusInterface::LoadComSettings);
    EXPECT_EQ(i.Address(), 17);
}

// The server operations: the first item of an address and kind answers; writes need a
// writeable item and a value within its range and its function's range.
TEST_F(Modbus_, ServerOperations)
{
    TModBusInterface i;
    i.UpdateServerItemsList({item(100, ikHoldingRegister, sfSetExposureTime, 10, 100),
                             item(100, ikHoldingRegister, sfSetLoopTime, 0, 5), item(5, ikCoil, sfUseDarkSpectrum, 0, 0, false),
                             item(6, ikHoldingRegister, sfSetAcquisitionMode, 0, 65535),
                             item(7, ikHoldingRegister, sfSetLaserPower, 0, 65535),
                             item(8, ikHoldingRegister, sfSetExposureTime, 0, 65535)});
    EXPECT_EQ(i.FindServerItemByAddress(100, ikHoldingRegister)->SWFunction, sfSetExposureTime);
    EXPECT_EQ(i.FindServerItemByAddress(100, ikInputRegister), nullptr);
    struct Case {
        std::uint16_t address, value;
        WriteStatus expected;
    };
    for (const Case& c : {Case{100, 5, WriteStatus::IllegalValue}, Case{100, 101, WriteStatus::IllegalValue},
                          Case{100, 10, WriteStatus::AllowWrite}, Case{101, 10, WriteStatus::IllegalAddress},
                          Case{6, 4, WriteStatus::AllowWrite}, Case{6, 7, WriteStatus::IllegalValue},
                          Case{7, 100, WriteStatus::AllowWrite}, Case{7, 101, WriteStatus::IllegalValue},
                          Case{8, 0, WriteStatus::IllegalValue}})
        EXPECT_EQ(i.CanWriteHoldingRegister(c.address, c.value), c.expected) << c.address << " " << c.value;
    EXPECT_TRUE(i.CanRead(ikCoil, 5));
    EXPECT_EQ(i.CanWriteCoil(5, 1), WriteStatus::IllegalAddress);
    EXPECT_EQ(i.SetHoldingRegisterValue(100, 50), i.FindServerItemByAddress(100, ikHoldingRegister));
    EXPECT_EQ(i.GetValue(ikHoldingRegister, 100), 50);
    EXPECT_EQ(i.SetCoilValue(9, 1), nullptr);
}

// Reads: Boolean states as 0 or 1, numbers rounded and cut to their low 16 bits.
TEST_F(Modbus_, ReadValues)
{
    TMeasurement m;
    m.Averaging = true;
    m.LoopTime = 2500;
    m.AverageNumber = 70000;
    m.PendrixData.ResultN2 = 21.004;
    m.PendrixData.ResultO2 = -60;
    m.PendrixData.ResultCO = 1e30;
    struct Case {
        std::uint8_t function;
        std::uint16_t expected;
    };
    for (const Case& c : {Case{sfAveragingStatus, 1}, Case{sfAcquisitionStatus, 0}, Case{sfLoopTime, 2},
                          Case{sfAverages, 70000 & 0xFFFF}, Case{sfResultN2, 2100}, Case{sfResultO2, 59536},
                          Case{sfResultCO, 0}, Case{sfSpectrometerStatus, 0}, Case{sfDetectorTemperature, 0}}) {
        TServerItem i = item(1, ikInputRegister, c.function);
        i.Value = 12345;
        m.UpdateModBusValue(&i);
        EXPECT_EQ(i.Value, c.expected) << int(c.function);
    }
    TServerItem stored = item(1, ikHoldingRegister, sfSetLoopTime);
    stored.Value = 77;
    m.UpdateModBusValue(&stored);
    EXPECT_EQ(stored.Value, 77);
}

// The laser items read the Oxxius laser's last known state: its status text decides "laser
// ready" and the detailed state (the later match wins, no match keeps the value); numbers in
// hundredths or thousandths. Without a connected laser they read 0.
TEST_F(Modbus_, LaserReadValues)
{
    coreSettings().OxxiusLaserAvailable = true;
    struct Restore {
        ~Restore() { coreSettings().OxxiusLaserAvailable = false; }
    } restore;
    TMeasurement m;
    m.SelectedDevices.push_back(std::make_unique<TSpectrometer>());
    m.Spectrometer = m.SelectedDevices.back().get();
    ASSERT_NE(m.Spectrometer->Oxxius_Laser, nullptr);
    TOxxiusLaser& laser = *m.Spectrometer->Oxxius_Laser;
    const auto read = [&](std::uint8_t function, std::uint16_t before = 12345) {
        TServerItem i = item(1, ikInputRegister, function);
        i.Value = before;
        m.UpdateModBusValue(&i);
        return i.Value;
    };
    EXPECT_EQ(read(sfLaserConnectionStatus), 0);
    EXPECT_EQ(read(sfLaserStatus), 0);
    EXPECT_EQ(read(sfLaserHours), 0);
    EXPECT_EQ(read(sfLaserDetailedStatus), 12345);

    laser.Connected = true;
    laser.FLaserRunning = true;
    laser.FShutterOpen = true;
    laser.operationtime = 1234;
    laser.FLaserpower_proz = 80;
    laser.laseroutputpower = 99.996;
    laser.baseplatetemp = 25.125;
    laser.boardtemp = -1.5;
    laser.laserheadvoltage = 1.8764;
    const struct {
        std::uint8_t function;
        std::uint16_t expected;
    } numbers[] = {{sfLaserConnectionStatus, 1}, {sfLaserStatus, 1},     {sfLaserShutterStatus, 1},
                   {sfLaserHours, 1234},         {sfLaserPowerSetPoint, 80}, {sfLaserOutputPower, 10000},
                   {sfLaserBaseTemp, 2512},      {sfLaserBoardTemp, 65386},  {sfLaserHeadVoltage, 1876}};
    for (const auto& c : numbers)
        EXPECT_EQ(read(c.function), c.expected) << int(c.function);

    const struct {
        const char* status;
        std::uint16_t ready;
        std::uint16_t detailed; // 12345: left as stored
    } states[] = {{"Laser On", 1, 1},      {"STARTING UP", 0, 3}, {"Laser off", 0, 0},
                  {"waiting", 0, 2},       {"Setting power", 0, 2}, {"Laser on, waiting", 1, 2},
                  {"fault", 0, 12345}};
    for (const auto& c : states) {
        laser.status = c.status;
        EXPECT_EQ(read(sfLaserReadinessStatus), c.ready) << c.status;
        EXPECT_EQ(read(sfLaserDetailedStatus), c.detailed) << c.status;
    }
    // A running laser that is no longer connected is not reported running.
    laser.Connected = false;
    EXPECT_EQ(read(sfLaserStatus), 0);
    // Without a connected device the detector reads nothing.
    EXPECT_EQ(read(sfDetectorTECStatus), 0);
    EXPECT_EQ(read(sfDetectorTemperature), 0);
}

// Writes: the ribbon's controls for the acquisition values, the gas data directly; a
// calibration spectrum is stored only when a new one was acquired, and the coil returns to 0.
TEST_F(Modbus_, WriteActions)
{
    TMeasurement m;
    struct Case {
        std::uint8_t function;
        std::uint16_t value;
        const char* call;
    };
    for (const Case& c : {Case{sfSetExposureTime, 250, "exposure 250"}, Case{sfSetLoopTime, 3, "loop 3"},
                          Case{sfSetAcquisitionMode, 4, "mode 4"}, Case{sfSetNumAverages, 8, "averages 8"},
                          Case{sfSpectraAveraging, 1, "averaging on"}, Case{sfAcquisitionStopStart, 1, "press 3 down"},
                          Case{sfSpectrometerConnect, 0, nullptr}}) {
        ribbon.calls.clear();
        TServerItem i = item(1, ikHoldingRegister, c.function);
        i.Value = c.value;
        m.TriggerModBusAction(&i);
        if (c.call)
            EXPECT_EQ(ribbon.calls, std::vector<std::string>{c.call}) << int(c.function);
        else
            EXPECT_TRUE(ribbon.calls.empty());
    }
    TServerItem t = item(1, ikHoldingRegister, sfTemperature);
    t.Value = 2350;
    m.TriggerModBusAction(&t);
    EXPECT_DOUBLE_EQ(m.PendrixData.CellTemp, 296.65);
    TServerItem n2 = item(2, ikHoldingRegister, sfSpan2N2Perc);
    n2.Value = 1880;
    m.TriggerModBusAction(&n2);
    EXPECT_DOUBLE_EQ(m.PendrixData.Span2_N2Input, 18.8);

    // Nothing connected: no spectrum is acquired, none is stored.
    ribbon.calls.clear();
    ribbon.acquireDown = true;
    TServerItem zero = item(3, ikCoil, sfTakeZeroSpectrum);
    zero.Value = 1;
    m.TriggerModBusAction(&zero);
    EXPECT_EQ(zero.Value, 0);
    EXPECT_FALSE(fileExists(file("Zero_Spectrum.tqd")));
    EXPECT_EQ(ribbon.calls, (std::vector<std::string>{"press 3 up", "release acquire"}));
    EXPECT_FALSE(m.Acquiring);
    EXPECT_EQ(m.AcquisitionMode, 0);
    m.TriggerModBusAction(nullptr);
}

namespace {

// Stands in for the main window's mixture analysis: the gas results of a spectrum come from
// a table by its legend, and what each analysis ran with is recorded.
class GasResultsHost : public test::QuietAcquisitionHost {
public:
    TMeasurement& m;
    std::map<std::string, std::array<double, 7>> results; // N2, O2, H2, CO, CO2, CH4, H2O
    std::vector<std::string> calls;
    explicit GasResultsHost(TMeasurement& measurement) : m(measurement) { this->measurement = &m; }
    bool UpdateMixAnalysisResult(const Spek_Type& s) override
    {
        TPendrix& p = m.PendrixData;
        calls.push_back(s.Text1.str() + (p.AnalysisRunning ? " running" : "") +
                        (mixAnalysis().PercentageType == 1 ? " absolute" : "") +
                        (p.CalibrationValid ? " calibrated" : ""));
        if (auto r = results.find(s.Text1.str()); r != results.end()) {
            const auto& v = r->second;
            p.ResultN2 = v[0], p.ResultO2 = v[1], p.ResultH2 = v[2], p.ResultCO = v[3];
            p.ResultCO2 = v[4], p.ResultCH4 = v[5], p.ResultH2O = v[6];
        }
        return true;
    }
};

} // namespace

// The span calibration analyses the stored span spectra in absolute percent as the gas
// analysis does and turns the results into factors; without every spectrum, or without
// components, it stays invalid.
TEST_F(Modbus_, SpanCalibration)
{
    TMeasurement m;
    GasResultsHost host(m);
    setAcquisitionHost(&host);
    struct Cleanup {
        ~Cleanup()
        {
            setAcquisitionHost(nullptr);
            PureComponentSpectra().clear();
            mixAnalysis() = TMixAnalysis{};
        }
    } cleanup;
    const auto store = [&](const char* name, const char* legend) {
        SpekPtr s = NewSpek();
        s->StartX = 400;
        s->dX = 1;
        s->OrdinatenWerte = {1, 2, 3};
        s->AnzahlWerte = 3;
        s->Text1 = legend;
        SaveSingleTqdFile(*s, file(name));
    };
    TServerItem calibrate = item(4, ikCoil, sfCalibrate);
    calibrate.Value = 1;
    host.results["span1"] = {80, 20, 0, 0, 0, 0, 0};
    host.results["span2"] = {20, 0, 10, 35, 0, 1, 0};

    store("Zero_Spectrum.tqd", "zero");
    store("Span1_Spectrum.tqd", "span1");
    PureComponentSpectra().push_back(NewSpek());
    m.PendrixData.CalibrationValid = true;
    m.TriggerModBusAction(&calibrate);
    EXPECT_FALSE(m.PendrixData.CalibrationValid) << "no second span spectrum";
    store("Span2_Spectrum.tqd", "span2");
    PureComponentSpectra().clear();
    m.TriggerModBusAction(&calibrate);
    EXPECT_FALSE(m.PendrixData.CalibrationValid) << "no components";
    EXPECT_TRUE(host.calls.empty());

    PureComponentSpectra().push_back(NewSpek());
    m.PendrixData.FactorCO2 = 9;
    SpekPtr live = NewSpek();
    live->OrdinatenWerte = {1, 2};
    live->AnzahlWerte = 2;
    live->Text1 = "live";
    m.LiveSpec = live.get();
    m.TriggerModBusAction(&calibrate);
    const TPendrix& p = m.PendrixData;
    EXPECT_TRUE(p.CalibrationValid);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"span1 running absolute", "span2 running absolute", "live calibrated"}));
    EXPECT_DOUBLE_EQ(p.FactorN2, (78.084 / 80 + 18.801 / 20) * 0.5);
    EXPECT_DOUBLE_EQ(p.FactorO2, 20.946 / 20);
    EXPECT_DOUBLE_EQ(p.FactorH2, 10.12 / 10);
    EXPECT_DOUBLE_EQ(p.FactorCO, 1.0);
    EXPECT_EQ(p.FactorCO2, 0) << "no carbon dioxide found: SafeDiv";
    EXPECT_DOUBLE_EQ(p.FactorCH4, 1.029);
    EXPECT_EQ(p.FactorH2O, 1.0);
    EXPECT_FALSE(p.AnalysisRunning);
    EXPECT_EQ(mixAnalysis().PercentageType, 0);
    m.LiveSpec = nullptr;

    // Writing 0 to the item ends the calibration.
    calibrate.Value = 0;
    m.TriggerModBusAction(&calibrate);
    EXPECT_FALSE(p.CalibrationValid);
}

// The item editor: caption, visible fields and function list by kind; OK checks every edit
// before it writes anything.
TEST_F(Modbus_, ItemEditor)
{
    std::unique_ptr<TServerItem> fresh = NewServerItem(0, ikHoldingRegister, 0, 0, 65535, true);
    {
        TServerItemEditorForm form(*fresh, true);
        EXPECT_EQ(form.windowTitle(), "New Holding Register");
        EXPECT_FALSE(form.AddressEdit->isReadOnly());
        EXPECT_EQ(form.MaxValueEdit->text(), "65535");
        EXPECT_EQ(form.SWFunctionComboBox->currentText(), "set exposure time");
        EXPECT_EQ(form.SWFunctionComboBox->count(), 11);
        form.AddressEdit->setText("100");
        form.MinValueEdit->setText("100");
        form.MaxValueEdit->setText("50");
        EXPECT_FALSE(form.OKButtonClick());
        EXPECT_EQ(prompts->shown.back(), "Value must be between 100 and 65535");
        EXPECT_EQ(fresh->Addr, 0); // nothing written
        form.MaxValueEdit->setText("1000");
        form.ValueEdit->setText("abc");
        EXPECT_FALSE(form.OKButtonClick());
        EXPECT_EQ(prompts->shown.back(), "'abc' is not a valid integer value");
        form.ValueEdit->setText("100");
        form.SWFunctionComboBox->setCurrentIndex(2);
        EXPECT_TRUE(form.OKButtonClick());
    }
    TServerItem expected = item(100, ikHoldingRegister, sfSetLoopTime, 100, 1000);
    expected.Value = 100;
    EXPECT_EQ(*fresh, expected);

    TServerItem coil = item(3, ikCoil, sfUseDarkSpectrum, 0, 0, false);
    {
        TServerItemEditorForm form(coil, false);
        EXPECT_EQ(form.windowTitle(), "Edit Coil");
        EXPECT_TRUE(form.AddressEdit->isReadOnly());
        EXPECT_TRUE(form.ValueEdit->isHidden());
        EXPECT_FALSE(form.ValueCheckBox->isHidden());
        EXPECT_FALSE(form.WriteableCheckBox->isHidden());
        form.ValueCheckBox->setChecked(true);
        form.WriteableCheckBox->setChecked(true);
        // Typed text that names no function of the kind keeps the item's function.
        form.SWFunctionComboBox->setEditText("set exposure time");
        EXPECT_TRUE(form.OKButtonClick());
    }
    EXPECT_EQ(coil.Value, 1);
    EXPECT_TRUE(coil.Writeable);
    EXPECT_EQ(coil.SWFunction, sfUseDarkSpectrum);

    // A discrete input keeps its Writeable byte; a function outside the kind selects nothing.
    TServerItem input = item(4, ikDiscreteInput, sfSetLoopTime, 0, 0, true);
    TServerItemEditorForm form(input, false);
    EXPECT_TRUE(form.WriteableCheckBox->isHidden());
    EXPECT_EQ(form.SWFunctionComboBox->currentIndex(), -1);
    EXPECT_TRUE(form.OKButtonClick());
    EXPECT_TRUE(input.Writeable);
    EXPECT_EQ(input.SWFunction, sfSetLoopTime);
}

// The connection editor: controls from the connection, dependent states, page checks, the
// default buttons, and Apply writing only valid edits (closing and reopening only for the
// settings that need it).
TEST_F(Modbus_, ConnectionEditor)
{
    connection.settings.BaudRate = 15;
    connection.settings.CustomBaudRate = 31250;
    connection.settings.Parity = 9;
    TModbusConnectionEditDia dia(connection);
    dia.show();
    EXPECT_EQ(dia.BaudRateComboBox->currentText(), "Custom");
    EXPECT_TRUE(dia.CustomBaudRateEdit->isVisible());
    EXPECT_EQ(dia.CustomBaudRateEdit->text(), "31250");
    EXPECT_EQ(dia.ParitySchemeRadioGroup->itemIndex(), 2);
    EXPECT_EQ(dia.Label3->text(), "Silent &Interval [character times]:");
    EXPECT_FALSE(dia.RTSHoldDelayEdit->isEnabled());

    dia.SilentIntervalEdit->setText("abc");
    dia.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(dia.PageControl1->currentIndex(), 0);
    EXPECT_EQ(prompts->shown.back(), "'abc' is not a valid integer value");
    dia.ASCIIDefaultsButtonClick();
    EXPECT_EQ(dia.Label3->text(), "Silent &Interval [ms]:");
    EXPECT_EQ(dia.SilentIntervalEdit->text(), "1000");
    EXPECT_EQ(dia.DataBitsRadioGroup->itemIndex(), 0);
    dia.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(dia.PageControl1->currentIndex(), 1);
    EXPECT_FALSE(dia.RTUDefaultsButton->isEnabled());

    // Client: the retries are checked; server: not checked, not written.
    dia.ConnectionModeRadioGroup->setItemIndex(0);
    dia.ConnectionModeRadioGroupClick();
    dia.MaxRetriesEdit->setText("0");
    EXPECT_FALSE(dia.ApplyButtonClick());
    EXPECT_EQ(prompts->shown.back(), "Value must be between 1 and 4294967295");
    EXPECT_EQ(connection.settings.TransmissionMode, 0); // nothing written
    dia.ConnectionModeRadioGroup->setItemIndex(1);
    dia.ConnectionModeRadioGroupClick();
    EXPECT_FALSE(dia.MaxRetriesEdit->isEnabled());
    dia.BaudRateComboBox->setCurrentIndex(12);
    EXPECT_FALSE(dia.CustomBaudRateEdit->isVisible());
    EXPECT_TRUE(dia.ApplyButtonClick());
    EXPECT_EQ(connection.settings.MaxRetries, 1u);
    EXPECT_EQ(connection.settings.BaudRate, 12);
    EXPECT_EQ(connection.settings.CustomBaudRate, 31250u);
    EXPECT_EQ(connection.settings.TransmissionMode, 1);
    EXPECT_EQ(connection.settings.SilentInterval, 1000u);
    EXPECT_EQ(connection.settings.ConnectionMode, 1);
}
