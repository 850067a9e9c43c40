// The Acquire tab on the main window as the program creates it, driven like a user: choose
// the simulated ASEQ spectrometer, connect, type an exposure, pick modes and press Acquire.

#include "ShellFixture.h"

#include "acquisition/AseqDriver.h"
#include "core/EventPump.h"
#include "platform/SettingsStore.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/StatusBar.h"
#include "platform/ribbon/ViewPager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <cmath>

using namespace ardeno;

namespace {

// The simulator's scene in front of the slit, or one of its failure switches, for a scope.
class Scene : public test::ScopedEnvironmentVariable {
public:
    // Scenes and failure switches live in separate environment variables. The default argument
    // picks the scene; passing "ARDENO_SIM_ASEQ" as the second argument makes the same class
    // switch on a device failure. The base class takes the variable first, hence the swapped
    // order.
    explicit Scene(const char* value, const char* variable = "ARDENO_SIM_ASEQ_SCENE")
        : ScopedEnvironmentVariable(variable, value)
    {
    }
};

// The filter of the simulator's "sample" scene.
double filterTransmittance(double nm)
{
    // A smooth step from 0.25 at short wavelengths to 0.85 at long ones. At 600 nm the exponential
    // is 1, so the result is 0.25 + 0.6 / 2 = 0.55.
    return 0.25 + 0.6 / (1.0 + std::exp(-(nm - 600.0) / 30.0));
}

// Drives the window through its actions and ribbon controls and reads the outcome from the frame,
// its TMeasurement and the recorded prompts. The tests choose modes by index: 0 single shot, 1
// continuous, 2 additive, 3 burst, 4 loop. acquire() returns when the run has ended, so whatever
// must happen during a run has to be armed on a timer before it.
class AcquireTab : public test::LiveShellFixture {
protected:
    // The acquisition view connected to the simulator with the exposure typed in.
    TFrameAcquisition& connected(int exposureMs = 5)
    {
        // The window has to exist first, because connectAseq works on *win, and the page has to be
        // open before a device can be connected on it.
        create();
        EXPECT_TRUE(action("ActionCreateAcquisitionPage")->isEnabled());
        action("ActionCreateAcquisitionPage")->trigger();
        TFrameAcquisition* frame = test::connectAseq(*win, exposureMs);
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    // A reference to the frame's own list, so a later call after another acquire() sees the new
    // state without any refresh.
    SpekList& live(TFrameAcquisition& f) { return f.acqu_frame->Spektren; }
    // The mean of a spectrum's values from..to nm.
    static double meanOver(const Spek_Type& s, double from, double to)
    {
        // Both ends of the range count. The x of a point is not stored but computed from the start
        // and the constant step, as StartX + i * dX.
        double sum = 0;
        int n = 0;
        for (int i = 0; i < s.AnzahlWerte; ++i) {
            const double x = s.StartX + i * s.dX;
            if (x >= from && x <= to) {
                sum += s.OrdinatenWerte[static_cast<std::size_t>(i)];
                ++n;
            }
        }
        // With no point in the range the result is NAN, which fails any EXPECT_NEAR, so a curve
        // that misses the range cannot pass by accident.
        return n ? sum / n : NAN;
    }
};

TEST_F(AcquireTab, ASingleShotOfTheSimulatedSpectrometerGivesOneLiveCurveWithItsLog)
{
    // The steps of connected() are done by hand here, because the device list and the kind's
    // caption are checked before the connection is made.
    create();
    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqASEQ")->trigger();
    const AcquireControls c = controls();
    EXPECT_EQ(c.lAcqSelectedDeviceType->text(), "Brimwell");
    ASSERT_EQ(c.cleAcqDevices->itemCount(), 1);
    EXPECT_EQ(c.cleAcqDevices->itemText(0), "SIM  s/n: 7315");
    EXPECT_TRUE(c.cleAcqDevices->isChecked(0));
    EXPECT_TRUE(action("ActionAcqASEQ")->isChecked());

    // Connects the device that choosing the kind has listed and ticked; the test ticks nothing
    // itself.
    action("ActionAcqConnect")->trigger();
    TFrameAcquisition& frame = *win->CurrentAcquisitionFrame;
    TMeasurement& m = *frame.Measurement;
    ASSERT_TRUE(m.Spectrometer->Connected);
    EXPECT_TRUE(action("ActionAcqConnect")->isChecked());
    // Set after connecting and checked before any acquisition: the new exposure has to reach the
    // driver at once, not with the next run.
    c.aseAcqExpTime->setValue(50);
    EXPECT_EQ(aseqDriver().AseqExposures[0], 50) << "the exposure reaches the device";
    chooseMode(0);
    acquire();

    ASSERT_EQ(live(frame).size(), 1u);
    const Spek_Type& curve = *live(frame)[0];
    EXPECT_EQ(curve.Typ, typ::AcqLive);
    EXPECT_EQ(curve.AnzahlWerte, 3647) << "last pixel - first pixel of the device's frame";
    EXPECT_EQ(curve.Text4, "ASEQ_acquired");
    // rfind with position 0 can match at the start alone, so this tests the prefix and leaves the
    // rest of the title open.
    EXPECT_EQ(curve.Text1.str().rfind("Live Spectrum ", 0), 0u);
    // The date line is built from the curve's own Datum, so the check is that log and curve agree
    // and does not depend on the clock.
    const std::vector<std::string> expected = {
        "acquisition software = Ardeno   v1.2.15",
        "acquisition date = " + curve.Datum.str(),
        "spectrometer manufacturer = ASEQ",
        "device ID = SIM  s/n: 7315",
        "exposure time [msec] = 50",
        "averages = 1",
        "acquisition mode = single shot",
        "x axis calibration = no user interaction, device-internal coefficients",
        "laser status = off",
    };
    EXPECT_EQ(curve.LogText, expected);
    EXPECT_FALSE(m.Acquiring);
    EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());
    EXPECT_TRUE(win->StatusTimer->isActive());
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
    EXPECT_EQ(frame.acqu_frame->Achsen.XTyp, xunit::Nanometer);
}

TEST_F(AcquireTab, DarkAndReferenceGiveTheSamplesTransmittance)
{
    TFrameAcquisition& frame = connected(50);
    TMeasurement& m = *frame.Measurement;
    // One Scene serves the whole test and set() changes what the next acquire() sees. The order
    // matters: the dark spectrum is stored before its switch is pressed, and the reference before
    // the transmittance mode is chosen, since both are refused without their spectrum.
    Scene scene("dark");
    acquire();
    action("ActionAcqSetDark")->trigger();
    action("ActionAcqDarkspectrum")->trigger();
    EXPECT_TRUE(m.DarkSubtract);
    EXPECT_TRUE(action("ActionAcqViewDark")->isEnabled());

    scene.set("lamp");
    acquire();
    action("ActionAcqSetReference")->trigger();
    controls().aorgMeasurementMode->item(1)->click(); // transmittance
    // Button index and MeasMode are different numberings. Transmittance happens to be 1 in both,
    // but intensity is button 0 and MeasMode 5.
    EXPECT_EQ(m.MeasMode, 1);
    EXPECT_TRUE(action("ActionAcqMMTransmittance")->isChecked());
    EXPECT_TRUE(win->findChild<platform::GlowButton*>("agbAcqReference")->isDown());

    scene.set("sample");
    acquire();
    ASSERT_EQ(live(frame).size(), 1u);
    const Spek_Type& t = *live(frame)[0];
    // The axis is marked as transmittance although the values are kept as -log10. They run from
    // about 0.60 at 450 nm (T = 0.254) to 0.07 at 900 nm (T = 0.85). The tolerance of 0.02 allows
    // about 5 percent in transmittance.
    EXPECT_EQ(t.yachse, yunit::Transmittance);
    // Where the lamp is bright the stored values are -log10 of the filter's transmittance.
    for (double nm : {450.0, 550.0, 600.0, 650.0, 750.0, 900.0})
        EXPECT_NEAR(meanOver(t, nm - 5, nm + 5), -std::log10(filterTransmittance(nm)), 0.02) << nm << " nm";
    EXPECT_TRUE(prompts->shown.empty());

    // Without the reference the mode goes back to intensity.
    action("ActionAcqRemoveReference")->trigger();
    // Removing the reference has to reset the mode and its button together, or the tab would show
    // a ratio that can no longer be formed.
    EXPECT_EQ(m.MeasMode, 5);
    EXPECT_EQ(controls().aorgMeasurementMode->itemIndex(), 0);
    EXPECT_FALSE(action("ActionAcqViewReference")->isEnabled());
}

TEST_F(AcquireTab, ARatioModeWithoutReferenceStaysIntensity)
{
    TFrameAcquisition& frame = connected();
    controls().aorgMeasurementMode->item(3)->click(); // absorbance
    EXPECT_EQ(prompts->shown,
              std::vector<std::string>{"Measurement mode \"absorbance\" not possible:\r\nno reference spectrum present"});
    // The click has already moved the button group, so a refusal must put back the buttons and the
    // action as well as leave MeasMode alone.
    EXPECT_EQ(frame.Measurement->MeasMode, 5);
    EXPECT_EQ(controls().aorgMeasurementMode->itemIndex(), 0);
    EXPECT_TRUE(action("ActionAcqMMIntensity")->isChecked());
}

TEST_F(AcquireTab, AdditiveAndBurstModesCollectCopies)
{
    TFrameAcquisition& frame = connected();
    // Additive mode keeps the earlier curves, so three presses leave three, where single shot or
    // continuous would leave one.
    chooseMode(2);
    for (int i = 0; i < 3; ++i)
        acquire();
    ASSERT_EQ(live(frame).size(), 3u);
    for (const SpekPtr& s : live(frame))
        EXPECT_EQ(s->Typ, typ::AcqLive);

    // Changing the mode does not clear the list: the burst of 4 is added to the 3 additive curves,
    // which gives the 7 expected below.
    chooseMode(3);
    EXPECT_TRUE(controls().aseAcqLooptime->isEnabled());
    // One spin box serves two modes: a number of spectra in burst mode and seconds in loop mode.
    // The label beside it tells which.
    EXPECT_EQ(controls().lAcqLooptime->text(), "spectra");
    EXPECT_EQ(controls().aseAcqLooptime->value(), 50) << "the burst count";
    controls().aseAcqLooptime->setValue(4);
    EXPECT_EQ(frame.Measurement->BurstCount, 4);
    acquire();
    ASSERT_EQ(live(frame).size(), 7u);
    EXPECT_EQ(live(frame)[6]->Typ, typ::AcqOrigin);
    EXPECT_EQ(frame.acqu_frame->SpectraChart->seriesCount(), 7) << "the burst is drawn at its end";
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(0), "7 Spectra");
    EXPECT_FALSE(frame.Measurement->Acquiring);
}

TEST_F(AcquireTab, ContinuousRunsUntilTheSecondPress)
{
    TFrameAcquisition& frame = connected();
    chooseMode(1);
    EXPECT_FALSE(controls().aseAcqLooptime->isEnabled());
    // Each pass stamps the live curve with its time since the run began.
    int passes = 0;
    // A start value no real time can equal, so the first curve counts as a pass. After that an
    // unchanged Zeit means that the watch has polled the same pass again.
    double lastTime = -1;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (live(frame).empty() || live(frame)[0]->Zeit == lastTime)
            return;
        lastTime = live(frame)[0]->Zeit;
        // The press comes at exactly the fifth pass. The action is a toggle, so with >= a further
        // tick could press it again and start a new run.
        if (++passes == 5)
            action("ActionAcqAcquire")->trigger(); // the second press
    });
    watch.start();
    acquire(); // returns when the run has ended
    watch.stop();
    // At least 5, not exactly 5, because a pass may still finish between the press and the end of
    // the run.
    EXPECT_GE(passes, 5);
    EXPECT_EQ(live(frame).size(), 1u) << "one curve, updated in place";
    EXPECT_FALSE(frame.Measurement->Acquiring);
    EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());
    EXPECT_FALSE(frame.Measurement->Spectrometer->RunTillAbort());
    EXPECT_TRUE(win->StatusTimer->isActive());
}

TEST_F(AcquireTab, LoopModeNeedsALoopLongerThanTheExposureAndRunsOnTheTimer)
{
    // 950 ms is shorter than the 1 s loop and is still refused, so the loop must exceed the
    // exposure by a margin, not just be longer.
    TFrameAcquisition& frame = connected(950);
    chooseMode(4);
    EXPECT_EQ(controls().lAcqLooptime->text(), "sec");
    EXPECT_EQ(controls().aseAcqLooptime->value(), 1);
    acquire();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{LoopTooShortText});
    EXPECT_TRUE(live(frame).empty());
    EXPECT_FALSE(frame.Measurement->Acquiring);

    // With a short exposure the timer takes a spectrum each second until the press.
    controls().aseAcqExpTime->setValue(5);
    // Armed before acquire(), which does not return until the run is stopped. At 1400 ms the press
    // falls between the timer's ticks at 1000 and 2000 ms, so exactly two spectra are taken.
    QTimer::singleShot(1400, [] { ActionDataModule1()->action("ActionAcqAcquire")->trigger(); });
    acquire();
    EXPECT_EQ(live(frame).size(), 2u) << "one at once, one on the timer";
    EXPECT_EQ(live(frame).back()->Typ, typ::AcqOrigin);
    EXPECT_FALSE(win->AcquisitionTimer->isActive());
    // The loop time is entered in seconds and the timer runs in milliseconds: 1 becomes 1000.
    EXPECT_EQ(win->AcquisitionTimer->interval(), 1000);
}

TEST_F(AcquireTab, ADeviceThatNeverDeliversTimesOutAndKeepsTheCurve)
{
    TFrameAcquisition& frame = connected();
    acquire();
    ASSERT_EQ(live(frame).size(), 1u);
    // Copies, not references, since a run may update the curve in place and the comparison would
    // then be of the curve with itself.
    const std::vector<double> before = live(frame)[0]->OrdinatenWerte;
    const std::string date = live(frame)[0]->Datum;
    Scene failing("never-ready", "ARDENO_SIM_ASEQ");
    acquire();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{AseqDriver::TimeoutText});
    ASSERT_EQ(live(frame).size(), 1u);
    EXPECT_EQ(live(frame)[0]->OrdinatenWerte, before);
    EXPECT_EQ(live(frame)[0]->Datum.str(), date) << "not re-dated as a new spectrum";
    EXPECT_FALSE(frame.Measurement->Acquiring);
}

TEST_F(AcquireTab, ADeviceFaultEndsARunningAcquisitionAndIsToldOnce)
{
    struct Case {
        const char* name;
        int mode;
        bool averaging;
    };
    const Case cases[] = {
        {"continuous", 1, false},
        {"continuous, averaged", 1, true},
        {"burst", 3, false},
        {"loop", 4, false},
    };
    TFrameAcquisition& frame = connected();
    // A batch of two live spectra saved before the fault.
    TMeasurement& m = *frame.Measurement;
    // Saving stays on through all the fault cases, so a file written or changed by a failed run
    // would show in the comparisons after the loop.
    m.LiveSaving = true;
    m.FileSafe.Filepath = tmp.path().toStdString();
    // Two single acquisitions in additive mode fill one batch, hence exactly one file.
    m.FileSafe.batchsize = 2;
    m.FileSafe.AutoIncrement = true;
    chooseMode(2);
    acquire();
    acquire();
    const QStringList saved = QDir(tmp.path()).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    QFile savedFile(tmp.filePath(saved[0]));
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    const QByteArray savedBytes = savedFile.readAll();
    savedFile.close();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts->shown.clear();
        chooseMode(c.mode);
        // click() toggles, so it is used only where the state differs. This also switches
        // averaging off again after the averaged case.
        if (controls().aocbAcqAveraging->isChecked() != c.averaging)
            controls().aocbAcqAveraging->click();
        // Created after the mode is set and destroyed at the end of each round, so the device
        // fails during the run and works again afterwards.
        Scene failing("status-error", "ARDENO_SIM_ASEQ");
        // Should the run go on regardless, the stop is pressed for it after a bound.
        bool pressedForIt = false;
        // acquire() would not return from a run that ignores the fault. After 60 s the watchdog
        // presses stop, so the test fails with a message instead of hanging.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            pressedForIt = true;
            action("ActionAcqAcquire")->trigger();
        });
        watchdog.start(60000);
        acquire(); // returns when the run has ended
        watchdog.stop();
        EXPECT_FALSE(pressedForIt) << "the fault did not end the run";
        // Exactly one message: a repeating mode that went on after the fault would collect
        // several.
        EXPECT_EQ(prompts->shown, std::vector<std::string>{AseqDriver::FatalText});
        EXPECT_FALSE(frame.Measurement->Acquiring);
        EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());
        EXPECT_FALSE(win->AcquisitionTimer->isActive());
        EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(0), DeviceFaultStopText);
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(savedFile.readAll(), savedBytes) << "the file saved before the fault stays as it was";
    savedFile.close();
    m.LiveSaving = false;

    // The device works again: the next run goes on until it is stopped.
    prompts->shown.clear();
    // A plain run with the device working must neither prompt nor carry over the fault flag of the
    // last case.
    chooseMode(0);
    acquire();
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_FALSE(frame.Measurement->DeviceFault);
}

TEST_F(AcquireTab, AveragingHappensInTheDeviceAndFollowsTheNumber)
{
    TFrameAcquisition& frame = connected();
    controls().aocbAcqAveraging->click();
    controls().aseAcqAveragingNumber->setValue(20);
    acquire();
    EXPECT_EQ(aseqDriver().AseqScans, 20);
    EXPECT_EQ(aseqDriver().AseqScanMode, 3);
    controls().aseAcqAveragingNumber->setValue(5);
    acquire();
    EXPECT_EQ(aseqDriver().AseqScans, 5) << "a new number reaches the device";
    // Index 5 is the averages line, in the order of the log checked in the single shot test.
    EXPECT_EQ(live(frame)[0]->LogText[5], "averages = 5");
}

TEST_F(AcquireTab, TheSwitchesRedrawTheLiveSpectrum)
{
    TFrameAcquisition& frame = connected();
    acquire();
    const int points = live(frame)[0]->AnzahlWerte;
    action("ActionAcqPPDerivative")->trigger();
    EXPECT_TRUE(frame.Measurement->pp_Derivative);
    EXPECT_TRUE(action("ActionAcqPPDerivative")->isChecked());
    // The derivative is formed between neighbouring points, so n points give n - 1.
    EXPECT_EQ(live(frame)[0]->AnzahlWerte, points - 1) << "the last raw spectrum, derived";
    // Nothing is acquired in between, so the full point count can come back only if the raw
    // spectrum was kept apart from the processed curve.
    action("ActionAcqPPDerivative")->trigger();
    EXPECT_EQ(live(frame)[0]->AnzahlWerte, points);
}

TEST_F(AcquireTab, CommandsSayWhatTheyNeed)
{
    create();
    // Outside an acquisition view the toggles spring back; Acquire says that no spectrometer
    // is connected.
    action("ActionAcqAcquire")->trigger();
    EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());
    action("ActionAcqPPCutoff")->trigger();
    EXPECT_FALSE(action("ActionAcqPPCutoff")->isChecked());
    // Two commands but one message: the cutoff toggle springs back silently, while Acquire
    // explains itself.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{ConnectFirstText});
    prompts->shown.clear();

    action("ActionCreateAcquisitionPage")->trigger();
    action("ActionAcqConnect")->trigger();
    action("ActionAcqAcquire")->trigger();
    action("ActionAcqDarkspectrum")->trigger();
    action("ActionAcqSetDark")->trigger();
    // One message per command, in the order pressed: Connect finds no devices because no kind has
    // been chosen, Acquire asks for a connection, and the two dark commands report that nothing is
    // connected.
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{NoDevicesText, ConnectFirstText, NotConnectedText,
                                                         NotConnectedText}));
    EXPECT_FALSE(action("ActionAcqConnect")->isChecked());
    EXPECT_FALSE(action("ActionAcqDarkspectrum")->isChecked());

    // A kind whose library cannot serve says so and lists nothing.
    prompts->shown.clear();
    {
        // Kept in a block of its own so that the failure is lifted again before the later steps.
        test::ScopedEnvironmentVariable unregistered("ARDENO_SIM_BROADCOM", "create-fails");
        action("ActionAcqBroadcom")->trigger();
    }
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"hresult from CoCreateInstance:-2147221164"});
    EXPECT_EQ(controls().cleAcqDevices->itemCount(), 0);
    EXPECT_EQ(controls().lAcqSelectedDeviceType->text(), "Broadcom/rgb photonics");

    // Connected, the dark switch needs a dark spectrum; disconnecting is refused while a run waits.
    test::connectAseq(*win);
    prompts->shown.clear();
    action("ActionAcqDarkspectrum")->trigger();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"Dark subtraction cannot be activated: \r\nno dark spectrum present!"});
    EXPECT_FALSE(action("ActionAcqDarkspectrum")->isChecked());
    // Connected on its page, Acquire on another page only springs back.
    win->AdvOfficePager1->setActivePage(win->AdvOfficePager1->page(0));
    prompts->shown.clear();
    action("ActionAcqAcquire")->trigger();
    EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());
    EXPECT_TRUE(prompts->shown.empty());
    win->AdvOfficePager1->setActivePage(win->AdvOfficePager1->page(1));
    win->DetectCurrentview();
    action("ActionAcqUSB")->trigger();
    EXPECT_EQ(prompts->shown.back(), ChangeKindWhileConnectedText);
    // A refused change of kind has to leave the checked action and the DeviceType as they were, or
    // the tab would name another device than the connected one.
    EXPECT_TRUE(action("ActionAcqASEQ")->isChecked());
    EXPECT_EQ(win->CurrentAcquisitionFrame->Measurement->Spectrometer->DeviceType, devicetype::Aseq);

    // Connect is a toggle: pressed while connected it disconnects, empties the device selection
    // and releases the kind.
    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(win->CurrentAcquisitionFrame->Measurement->Spectrometer->Connected);
    EXPECT_TRUE(win->CurrentAcquisitionFrame->Measurement->SelectedDevices.empty());
    EXPECT_FALSE(action("ActionAcqASEQ")->isChecked());
}

TEST_F(AcquireTab, TheEditionShowsItsDeviceKinds)
{
    const struct {
        int edition;
        const char* aseqCaption;
        bool usbVisible;
        bool zeltaVisible;
        bool modeGroupVisible;
    } cases[] = {
        {edition::Brimwell, "Brimwell", false, false, true},
        {edition::Strovane, "ASEQ", true, true, true},
        {edition::Kwp, "ASEQ", true, false, false},
    };
    for (const auto& c : cases) {
        // The edition is set before the window is created, and each round ends by destroying the
        // window, so every edition is checked on a fresh one.
        initCoreSettings(c.edition);
        initOptions();
        create();
        EXPECT_EQ(action("ActionAcqASEQ")->text(), c.aseqCaption) << c.edition;
        EXPECT_EQ(action("ActionAcqUSB")->isVisible(), c.usbVisible) << c.edition;
        EXPECT_EQ(action("ActionAcqBrennixZeltaMora")->isVisible(), c.zeltaVisible) << c.edition;
        // isHidden() asks whether the group itself was hidden. isVisible() would also be false
        // when merely a parent, such as a ribbon page not in front, is not shown.
        EXPECT_EQ(!win->findChild<QWidget*>("atbAcqMeasurementMode")->isHidden(), c.modeGroupVisible) << c.edition;
        win.reset();
    }
    // Back to the default edition, so that later tests in the same process do not inherit the last
    // one of the table.
    initCoreSettings();
}

TEST_F(AcquireTab, StartingWithAutoConnectAcquiresOnce)
{
    {
        // The option as the options page keeps it.
        platform::SettingsStore store(platform::SettingsStore::OptionsGroup);
        // Written before create(), because the option is acted on while the window starts.
        store.writeBool("Acquire_AutoConnect", true);
    }
    // No action is triggered after this: creating the window alone must open the page, choose the
    // kind, connect and take one spectrum.
    TMainWin& w = create();
    TFrameAcquisition* frame = w.CurrentAcquisitionFrame;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->Measurement->Spectrometer->Connected);
    EXPECT_EQ(frame->acqu_frame->Spektren.size(), 1u);
    EXPECT_FALSE(frame->Measurement->Acquiring);
    EXPECT_TRUE(action("ActionAcqASEQ")->isChecked());
    EXPECT_TRUE(action("ActionAcqConnect")->isChecked());
    EXPECT_EQ(w.AdvToolBarPager1->activePage(), w.ribbonPage("atpAcquire"));
    EXPECT_TRUE(prompts->shown.empty());
}

} // namespace
