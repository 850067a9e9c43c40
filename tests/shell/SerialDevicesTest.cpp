// The serial spectrometers and lasers driven from the Acquire tab of the main window as the
// program creates it, against simulated devices on pseudo-terminal pairs.

#include "ShellFixture.h"

#include "acquisition/Blinker.h"
#include "acquisition/SerialLasers.h"
#include "acquisition/SerialSpectrometers.h"
#include "core/Errors.h"
#include "platform/SerialPort.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/StatusBar.h"
#include "support/SerialPeer.h"

#include "core/Screening.h"
#include "view/ScreeningDisplay.h"

#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

using namespace ardeno;

namespace {

QAction* action(const char* id)
{
    return ActionDataModule1()->action(id);
}

class SerialDevices : public test::ShellFixture {
protected:
    // Chooses the kind from the device menu and connects; the laser (laserType 1 Velquor,
    // 2 Coherent) on laserPort is configured for the device first when given.
    TFrameAcquisition* connect(const char* kindCommand, int laserType = 0, const std::string& laserPort = {})
    {
        action(kindCommand)->trigger();
        TFrameAcquisition* frame = win->CurrentAcquisitionFrame;
        if (!frame)
            return nullptr;
        TSpectrometer& s = *frame->Measurement->Spectrometer;
        s.Use_Laser = laserType != 0;
        s.Laser_Type = laserType;
        s.Parameters.ComPort = laserPort;
        action("ActionAcqConnect")->trigger();
        return frame->Measurement->Spectrometer->Connected ? frame : nullptr;
    }
};

} // namespace

TEST_F(SerialDevices, GalvaneWithVelquorLaser)
{
    coreSettings().EditionVariant = edition::Kwp;
    test::SerialPeer galvane("galvane"), laser("velquor");
    ASSERT_TRUE(galvane.ready() && laser.ready());
    test::ScopedSerialPorts ports({galvane.port()});
    coreSettings().GalvaneAvailable = true; // as the Galvane build sets it
    create();
    ASSERT_TRUE(action("ActionAcqGalvaneOptics")->isVisible());
    TFrameAcquisition* frame = connect("ActionAcqGalvaneOptics", 1, laser.port());
    ASSERT_NE(frame, nullptr);
    TSpectrometer& s = *frame->Measurement->Spectrometer;
    ASSERT_TRUE(s.Velquor_Laser && s.Velquor_Laser->Connected);
    auto* laserButton = win->findChild<QToolButton*>("agbAcqLaser");
    ASSERT_NE(laserButton, nullptr);
    EXPECT_TRUE(laserButton->isEnabled());

    std::size_t sent = laser.commands().size();
    action("ActionAcqLaser")->trigger();
    EXPECT_TRUE(action("ActionAcqLaser")->isChecked());
    action("ActionAcqShutter")->trigger();
    EXPECT_TRUE(action("ActionAcqShutter")->isChecked());
    win->findChild<QSlider*>("atbLaserPower")->setValue(40);
    EXPECT_EQ(win->findChild<QToolButton*>("acddLaserControl")->text(), "40% power");
    EXPECT_EQ(laser.commandsSince(sent), (std::vector<std::string>{"$ls:on", "$ls:sh:open", "$ls:pw:per: 40.0"}));

    // The status timer polls the laser into the laser panel.
    win->StatusTimerTimer();
    EXPECT_TRUE(win->findChild<QLabel*>("lLaserParams")->text().startsWith("optical power: \t48mW\r\n"));
    EXPECT_EQ(win->findChild<QLabel*>("lSystemState")->text(), "laser conditions optimal");

    // A new exposure gives the exposure field its caption and lowest value back (another
    // device may have changed them).
    platform::SpinEdit* exposure = acquireControls(*win).aseAcqExpTime;
    auto* exposureLabel = win->findChild<QLabel*>("lAcqExpTime");
    exposureLabel->setText("exposure (10^x sec)");
    exposure->setMinimum(5);
    exposure->setValue(10);
    EXPECT_EQ(exposureLabel->text(), "exposure (msec)");
    EXPECT_EQ(exposure->minimum(), 1);
    action("ActionAcqAcquire")->trigger();
    ASSERT_EQ(frame->acqu_frame->Spektren.size(), 1u);
    const Spek_Type& spectrum = *frame->acqu_frame->Spektren[0];
    EXPECT_EQ(spectrum.AnzahlWerte, 2048);
    EXPECT_EQ(spectrum.xachse, xunit::Pixel);
    EXPECT_TRUE(std::find(galvane.commands().begin(), galvane.commands().end(), "I 10") != galvane.commands().end());

    // The laser goes off and is released with the device.
    action("ActionAcqLaser")->trigger();
    EXPECT_FALSE(action("ActionAcqLaser")->isChecked());
    EXPECT_EQ(laser.commands().back(), "$ls:of");
    TVelquorLaser* velquor = s.Velquor_Laser.get();
    ASSERT_TRUE(velquor->DisConnect());
    EXPECT_FALSE(velquor->SerialConnection.isOpen());
    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(action("ActionAcqConnect")->isChecked());
}

TEST_F(SerialDevices, GarbledLaserStatusAndAFailingHandlerDoNotEndTheProgram)
{
    coreSettings().EditionVariant = edition::Kwp;
    test::SerialPeer galvane("galvane"), laser("velquor", {"garbled"});
    ASSERT_TRUE(galvane.ready() && laser.ready());
    test::ScopedSerialPorts ports({galvane.port()});
    coreSettings().GalvaneAvailable = true;
    create();
    TFrameAcquisition* frame = connect("ActionAcqGalvaneOptics", 1, laser.port());
    ASSERT_NE(frame, nullptr);
    prompts->shown.clear();
    const std::size_t sent = laser.commands().size();

    // The status timer's ticks, through the event loop as the timer delivers them.
    win->StatusTimer->setInterval(0);
    win->StatusTimer->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return laser.commandsSince(sent).size() >= 3; }, 60000));
    win->StatusTimer->stop();
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_TRUE(prompts->shown[0].starts_with(BadStatusRowText)) << prompts->shown[0];

    // Whatever else an event handler throws is shown at the event loop, and the loop goes on.
    prompts->shown.clear();
    bool after = false;
    QTimer::singleShot(0, win.get(), [] { throw ConvertError("'x' is not a valid floating point value"); });
    QTimer::singleShot(0, win.get(), [&after] { after = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return after; }, 60000));
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{"'x' is not a valid floating point value"}));
    action("ActionAcqConnect")->trigger();
}

TEST_F(SerialDevices, SpectryxWithCoherentLaser)
{
    coreSettings().EditionVariant = edition::Kwp;
    test::SerialPeer spectryx("spectryx"), laser("coherent");
    ASSERT_TRUE(spectryx.ready() && laser.ready());
    test::ScopedSerialPorts ports({spectryx.port()});
    create();
    TFrameAcquisition* frame = connect("ActionAcqSpectryx", 2, laser.port());
    ASSERT_NE(frame, nullptr);
    TSpectrometer& s = *frame->Measurement->Spectrometer;
    ASSERT_TRUE(s.Coherent_Laser->Connected);
    EXPECT_TRUE(win->findChild<QToolButton*>("agbAcqLaser")->isEnabled());

    action("ActionAcqLaser")->trigger(); // on since connect: off now
    EXPECT_FALSE(action("ActionAcqLaser")->isChecked());
    EXPECT_EQ(laser.commands().back(), "?L");
    EXPECT_FALSE(s.Coherent_Laser->LaserRunning());
    win->StatusTimerTimer();
    EXPECT_EQ(win->findChild<QLabel*>("lSystemState")->text(), "Standby");
    EXPECT_TRUE(win->AdvOfficeStatusBar1->panelText(3).startsWith("Upd.Stat."));

    action("ActionAcqAcquire")->trigger();
    ASSERT_EQ(frame->acqu_frame->Spektren.size(), 1u);
    const Spek_Type& spectrum = *frame->acqu_frame->Spektren[0];
    EXPECT_EQ(spectrum.AnzahlWerte, 1600);
    EXPECT_EQ(spectrum.xachse, xunit::Nanometer);
    EXPECT_NEAR(spectrum.StartX, 350.0, 1e-9);

    // Disconnected, the exposure field takes any exposure from 1 ms again.
    acquireControls(*win).aseAcqExpTime->setMinimum(5);
    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(s.Connected);
    EXPECT_EQ(acquireControls(*win).aseAcqExpTime->minimum(), 1);
}

TEST_F(SerialDevices, GalvaneWithoutAnsweringPortAndLaserWithoutConnection)
{
    test::SerialPeer silent("galvane", {"silent"});
    ASSERT_TRUE(silent.ready());
    test::ScopedSerialPorts ports({silent.port()});
    create();
    action("ActionAcqGalvaneOptics")->trigger();
    EXPECT_EQ(prompts->shown.back(), "No active Galvane Optics device found.\r\n Please unplug/ plug-in your power "
                                      "cord and Serial-to-USB connector.");
    // Not connected: the laser command refuses.
    action("ActionAcqLaser")->trigger();
    EXPECT_EQ(prompts->shown.back(), ConnectFirstText);
    EXPECT_FALSE(action("ActionAcqLaser")->isChecked());
}

TEST_F(SerialDevices, ScreeningTakesTheStatusLightAndTurnsItOut)
{
    const std::string log = path("hid.log");
    test::ScopedEnvironmentVariable logVariable("ARDENO_SIM_HIDAPI_LOG", log.c_str());
    test::ScopedEnvironmentVariable switches("ARDENO_SIM_HIDAPI", "");
    create();
    win->CreateViewPage(ViewKind::Acquisition);
    TFrameAcquisition* frame = win->CurrentAcquisitionFrame;
    ASSERT_NE(frame, nullptr);
    action("ActionAcqPPScreening")->trigger();
    ASSERT_TRUE(frame->BlinkStick && frame->BlinkStick->hasDevice());
    // A verdict on the panel lights it, with the status-light switch on.
    screeningValues().DriveStatusLight = true;
    TScreeningResult verdict;
    verdict.Result = screeningresult::Desired;
    screeningDisplay().showScreeningResult(verdict, "sample");
    screeningValues().DriveStatusLight = false;
    action("ActionAcqPPScreening")->trigger();
    EXPECT_EQ(frame->BlinkStick, nullptr);
    QFile f(QString::fromStdString(log));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "report 1 0 255 0\nreport 1 0 0 0\nclose\n");

    // A light out of reach: screening runs without it, and the user is told why.
    switches.set("no-access");
    action("ActionAcqPPScreening")->trigger();
    EXPECT_TRUE(frame->Measurement->pp_Screening);
    EXPECT_EQ(frame->BlinkStick, nullptr);
    EXPECT_EQ(prompts->shown.back(), StatusLightNoAccessText);
}

// The verdict on each live spectrum lights the status light in its colour.
TEST_F(SerialDevices, LiveScreeningVerdictsLightTheStatusLight)
{
    const std::string log = path("hid.log");
    test::ScopedEnvironmentVariable logVariable("ARDENO_SIM_HIDAPI_LOG", log.c_str());
    test::ScopedEnvironmentVariable switches("ARDENO_SIM_HIDAPI", "");
    coreSettings().ScreeningAvailable = true;
    ResetScreeningValues();
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    TFrameAcquisition* frame = test::connectAseq(*win, 5);
    ASSERT_NE(frame, nullptr);
    action("ActionAcqPPScreening")->trigger();
    ASSERT_TRUE(frame->BlinkStick && frame->BlinkStick->hasDevice());
    ScreeningValues& values = screeningValues();
    values.DriveStatusLight = true;
    values.ScreeningNoiseFloor = 0;
    // A criterion on the lamp's 546 nm line, first on the desired side, then on the other.
    TScreeningPeak line;
    line.Position = 546.1;
    line.Tolerance = 3;
    line.FWHM_max = 50;
    line.Text = "mercury";
    for (const bool desired : {true, false}) {
        line.Desired = desired;
        values.ScreeningPeakList = {line};
        action("ActionAcqAcquire")->trigger();
    }
    action("ActionAcqPPScreening")->trigger();
    ResetScreeningValues();
    QFile f(QString::fromStdString(log));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "report 1 0 255 0\nreport 1 255 0 0\nreport 1 0 0 0\nclose\n");
}
