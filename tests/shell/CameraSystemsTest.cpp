// The RKV and Pyxo camera systems on the main window as the program creates it: the system's
// device command, Connect and Acquire, against the simulated camera, the simulated USB
// interface of the RKV laser and a simulated Pyxo accessory on a pseudo-terminal pair.

#include "ShellFixture.h"

#include "acquisition/AndorDriver.h"
#include "acquisition/ComPortDialog.h"
#include "platform/ribbon/RibbonControls.h"
#include "support/SerialPeer.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace ardeno;

namespace {

class CameraSystems : public test::LiveShellFixture {
protected:
    void TearDown() override
    {
        LiveShellFixture::TearDown();
        initCoreSettings();
        initOptions();
    }
    // The live curve of a single shot: the camera's pixels with the system's tag.
    void expectCameraCurve(const char* tag)
    {
        ASSERT_EQ(live().size(), 1u);
        const Spek_Type& curve = *live()[0];
        EXPECT_EQ(curve.AnzahlWerte, 1024);
        EXPECT_EQ(curve.Text4, tag);
        EXPECT_EQ(curve.xachse, xunit::Pixel);
        EXPECT_EQ(curve.StartX, 0);
        EXPECT_EQ(curve.dX, 1);
        EXPECT_EQ(curve.BelichtungsZeit, 5);
    }
};

} // namespace

// The RKV system: its laser goes to full power at connect and follows the laser-power field.
TEST_F(CameraSystems, RkvSystemWithItsLaser)
{
    initCoreSettings(edition::None);
    coreSettings().RkvSystem = true; // as the RKV system's build sets it
    const QString usbLog = tmp.filePath("usbm.log");
    test::ScopedEnvironmentVariable log("ARDENO_SIM_USBM_LOG", usbLog.toUtf8().constData());
    const auto spiBytes = [&] {
        std::vector<std::string> out;
        for (const std::string& call : test::fileLines(usbLog.toStdString()))
            if (call.rfind("USBm_SPIMaster", 0) == 0)
                out.push_back(call.substr(call.rfind(' ') + 1));
        QFile::remove(usbLog);
        return out;
    };
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    // The system's build offers its command and the laser-power field, and hides the
    // other cameras.
    ASSERT_TRUE(action("ActionAcqRKV")->isVisible());
    EXPECT_FALSE(action("ActionAcqAndorCam")->isVisible());
    EXPECT_FALSE(win->findChild<QWidget*>("aseAcqLaserPowerRow")->isHidden());
    action("ActionAcqRKV")->trigger();
    ASSERT_EQ(controls().cleAcqDevices->itemCount(), 2);
    EXPECT_EQ(controls().cleAcqDevices->itemText(0), "RKV system #12734");
    EXPECT_EQ(controls().cleAcqDevices->itemText(1), "RKV system #");

    action("ActionAcqConnect")->trigger();
    ASSERT_TRUE(measurement().Spectrometer->Connected);
    EXPECT_EQ(andorDriver().AndorHSSpeedIndex, 3) << "the system's camera reads at its own speed";
    platform::SpinEdit* power = controls().aseAcqLaserPower;
    EXPECT_EQ(power->maximum(), 288);
    EXPECT_EQ(power->value(), 288);
    EXPECT_EQ(spiBytes(), std::vector<std::string>{"255"});

    power->setValue(0);
    EXPECT_EQ(spiBytes(), std::vector<std::string>{"103"});
    EXPECT_EQ(measurement().Spectrometer->Parameters.LaserPower(), 0);

    // A slope that is no number is said, and the calibration stays.
    const auto refused = onDialog("AcqSettingsDia", [](QDialog& dia) {
        dia.findChild<QLineEdit*>("aeRKVlaserslope")->setText("2x");
        dia.findChild<QPushButton*>("ambApply")->click();
        dia.findChild<QPushButton*>("ambClose")->click();
    });
    action("ActionAcqSettings")->trigger();
    EXPECT_TRUE(*refused);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "'2x' is not a valid floating point value");
    EXPECT_EQ(power->maximum(), 288);
    prompts->shown.clear();

    // A calibration of the laser applied in the settings dialog: the field and the laser go to
    // its maximum.
    const auto calibrated = onDialog("AcqSettingsDia", [](QDialog& dia) {
        auto* slope = dia.findChild<QLineEdit*>("aeRKVlaserslope");
        auto* threshold = dia.findChild<QLineEdit*>("aeRKVlaserthreshold");
        ASSERT_TRUE(slope && threshold);
        EXPECT_EQ(slope->text(), "0.5281");
        EXPECT_EQ(threshold->text(), "102.66");
        slope->setText("2");
        threshold->setText("56");
        dia.findChild<QPushButton*>("ambApply")->click();
        dia.findChild<QPushButton*>("ambClose")->click();
    });
    action("ActionAcqSettings")->trigger();
    EXPECT_TRUE(*calibrated);
    EXPECT_EQ(power->maximum(), 98);
    EXPECT_EQ(power->value(), 98);
    EXPECT_EQ(spiBytes().back(), "252");

    controls().aseAcqExpTime->setValue(5);
    chooseMode(0);
    acquire();
    expectCameraCurve("RKV_acquired");
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(measurement().Spectrometer->Connected);
    EXPECT_TRUE(spiBytes().empty()) << "the laser keeps its power";
}

// The Pyxo system: the port is chosen at connect, and the accessory is switched on for each
// single shot and once for a continuous run.
TEST_F(CameraSystems, PyxoSystemWithItsAccessory)
{
    initCoreSettings(edition::Pyxo);
    test::SerialPeer accessory("pyxo");
    ASSERT_TRUE(accessory.ready());
    test::ScopedSerialPorts ports({"/dev/ttyS-absent", accessory.port()});
    std::size_t seen = 0;
    const auto received = [&](std::size_t count) {
        std::vector<std::string> out = accessory.awaitCommandsSince(seen, count);
        seen += out.size();
        return out;
    };
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    ASSERT_TRUE(action("ActionAcqPyxo")->isVisible());
    action("ActionAcqPyxo")->trigger();
    ASSERT_EQ(controls().cleAcqDevices->itemCount(), 2);
    EXPECT_EQ(controls().cleAcqDevices->itemText(0), "Pyxo system #12734");

    const auto chosen = onDialog("ComPortDia", [&](QDialog& d) {
        auto& dia = static_cast<TComPortDia&>(d);
        EXPECT_EQ(dia.windowTitle(), ComPortDiaCaption);
        EXPECT_EQ(dia.size(), QSize(300, 150));
        ASSERT_EQ(dia.acbComPort->count(), 2);
        dia.acbComPort->setCurrentIndex(1);
        dia.accept();
    });
    action("ActionAcqConnect")->trigger();
    EXPECT_TRUE(*chosen);
    ASSERT_TRUE(measurement().Spectrometer->Connected);
    EXPECT_EQ(measurement().Spectrometer->Parameters.ComPort, accessory.port());
    EXPECT_EQ(received(3), (std::vector<std::string>{"<CR>", "SAPC", "SALS"}));

    controls().aseAcqExpTime->setValue(5);
    chooseMode(0);
    for (int shot = 0; shot < 2; ++shot) {
        acquire();
        // On and off around the read; the end of every run switches the accessory off once more.
        EXPECT_EQ(received(3), (std::vector<std::string>{"SALO", "SALS", "SALS"})) << shot;
    }
    expectCameraCurve("Pyxo_acquired");

    chooseMode(1);
    int passes = 0;
    double lastTime = -1;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (live()[0]->Zeit == lastTime)
            return;
        lastTime = live()[0]->Zeit;
        if (++passes == 3)
            acquire(); // the second press ends the run
    });
    watch.start();
    acquire();
    watch.stop();
    EXPECT_GE(passes, 3);
    EXPECT_EQ(received(2), (std::vector<std::string>{"SALO", "SALS"})) << "once for the whole run";
    EXPECT_EQ(live()[0]->Text4, "Pyxo_acquired");
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(measurement().Spectrometer->Connected);
    EXPECT_EQ(received(1), std::vector<std::string>{"SALS"});
}
