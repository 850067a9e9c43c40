// The acquisition commands of the editions with their own connect, dark and start buttons,
// each driven through the main window created as the program creates it with that edition
// set at start, against the simulated devices.

#include "ShellFixture.h"

#include "platform/ribbon/StatusBar.h"

#include "acquisition/AcqSettingsFile.h"
#include "acquisition/SerialLasers.h"
#include "core/Edition.h"
#include "core/FileIO.h"
#include "database/ScreeningDia.h"
#include "platform/ribbon/RibbonControls.h"
#include "support/SerialPeer.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

using namespace ardeno;

namespace {

// Adds to the live shell fixture a way to create the window as a given edition and to find its
// widgets by object name.
class AcqEditions : public test::LiveShellFixture {
protected:
    TMainWin& createAs(int editionCode)
    {
        // The edition must be set before create, because the window is built from it and chooses
        // its commands and buttons then.
        coreSettings().EditionVariant = editionCode;
        return create();
    }
    // Finds a widget below the main window by object name and type. It returns null when there is
    // none, which the tests use to tell a button that was not made from one that is hidden.
    template <typename T>
    T* named(const char* name) const
    {
        return win->findChild<T*>(QString::fromLatin1(name));
    }
    QToolButton* button(const char* name) const { return named<QToolButton>(name); }
};

TEST_F(AcqEditions, EachEditionOffersOnlyItsOwnCommandsAndConnect)
{
    // Each row gives the commands an edition shows. Those of the other editions must be hidden, so
    // a row lists just the visible ones.
    const struct {
        int edition;
        std::vector<const char*> shown;
        const char* connect;   // the command the Connect button runs
        bool deviceListShown;  // device button, kind label and device check list
    } cases[] = {
        {edition::Brimwell, {"ActionAcqConnectBrimwell"}, "ActionAcqConnectBrimwell", false},
        {edition::Kwp, {"ActionAcqConnectVelquor", "ActionAcqSetUseDarkVelquor"}, "ActionAcqConnectVelquor", true},
        {edition::Marev,
         {"ActionAcqStartMarev", "ActionAcqSwitchMode", "ActionAcqSetUseDark", "ActionAcqScreeningSettingsMarev"},
         "ActionAcqConnect", true},
    };
    // The commands of all three editions together, so that each case also checks that the others'
    // commands are hidden.
    const char* editionCommands[] = {"ActionAcqConnectBrimwell", "ActionAcqConnectVelquor", "ActionAcqSetUseDarkVelquor",
                                     "ActionAcqStartMarev",      "ActionAcqSwitchMode",     "ActionAcqSetUseDark",
                                     "ActionAcqScreeningSettingsMarev"};
    const std::pair<const char*, const char*> buttons[] = {{"ActionAcqSetUseDarkVelquor", "agbDarkVelquor"},
                                                           {"ActionAcqStartMarev", "agbAcqAcquireMarev"},
                                                           {"ActionAcqSetUseDark", "agbDark"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        createAs(c.edition);
        for (const char* id : editionCommands) {
            // The string_view makes the search compare text. Two char pointers would be compared
            // by address.
            const bool shown = std::find(c.shown.begin(), c.shown.end(), std::string_view(id)) != c.shown.end();
            EXPECT_EQ(action(id)->isVisible(), shown) << id;
        }
        for (const auto& [id, name] : buttons) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), std::string_view(id)) != c.shown.end();
            QToolButton* b = button(name);
            // A button of another edition must not exist at all, unlike its command, which exists
            // but is hidden.
            EXPECT_EQ(b != nullptr, shown) << name;
            if (b) {
                // The button has to carry the command as its default action, so that a click
                // triggers it and its checked state follows the command.
                EXPECT_EQ(b->defaultAction(), action(id));
            }
        }
        EXPECT_EQ(button("agbAcqConnect")->defaultAction(), action(c.connect));
        // isHidden asks for the widget's own state. isVisible would also be false when a parent is
        // not on show, such as a ribbon page that is not in front.
        for (const char* name : {"agbAcqDeviceType", "lAcqSelectedDeviceType", "cleAcqDevices"})
            EXPECT_EQ(!named<QWidget>(name)->isHidden(), c.deviceListShown) << name;
        // The window goes before the next one is created, so no state of one edition is carried
        // into the next case.
        win.reset();
    }
}

// The live post-processing switches, the laser items and the Gaussian deconvolution button
// each edition and build flag offers.
TEST_F(AcqEditions, EditionAndBuildFlagsChooseSwitchesLaserItemsAndAnalysisButtons)
{
    // The rules behind the rows: mixture wins when both it and screening are set, and the output
    // switch shows when neither is. The Brimwell edition shows the laser items just with the
    // Oxxius flag and none of the analysis buttons, while the other two editions show both without
    // a flag.
    const struct {
        const char* what;
        int edition;
        bool mixture, screening, oxxius; // the build's flags
        bool mixtureShown, screeningShown, outputShown, laserShown, analysisShown;
    } cases[] = {
        {"default", edition::Brimwell, false, false, false, false, false, true, false, false},
        {"mixture", edition::Brimwell, true, false, false, true, false, false, false, false},
        {"screening", edition::Brimwell, false, true, false, false, true, false, false, false},
        {"mixture over screening", edition::Brimwell, true, true, false, true, false, false, false, false},
        {"Oxxius laser", edition::Brimwell, false, false, true, false, false, true, true, false},
        {"no edition", edition::None, false, false, false, false, false, true, true, true},
        {"Velquor", edition::Kwp, false, false, false, false, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are written after initCoreSettings and before create, so the window is built
        // with the values of this row.
        initCoreSettings(c.edition);
        coreSettings().MixAnalysisAvailable = coreSettings().PendrixAvailable = c.mixture;
        coreSettings().ScreeningAvailable = c.screening;
        coreSettings().OxxiusLaserAvailable = c.oxxius;
        create();
        // Deriving the ribbon states again changes none of it.
        action("ActionCreateAcquisitionPage")->trigger();
        // Called once more after a page was opened, since deriving the states anew could bring
        // back an item that the build flags had hidden.
        win->SetRibbons();
        // Checks one group of commands and widgets against a single expected state.
        const auto expect = [&](std::initializer_list<const char*> actions, std::initializer_list<const char*> widgets,
                                bool shown) {
            for (const char* id : actions)
                EXPECT_EQ(action(id)->isVisible(), shown) << id;
            // These widgets are dereferenced without a test for null: they exist in each of these
            // cases and are merely hidden when not offered.
            for (const char* name : widgets)
                EXPECT_EQ(!named<QWidget>(name)->isHidden(), shown) << name;
        };
        expect({"ActionAcqPPMixAnalysis", "ActionAcqPPMixAnalysisSettings"}, {"agbAcqPPMixAnalysis"}, c.mixtureShown);
        expect({"ActionAcqPPScreening", "ActionAcqPPScreeningSettings"}, {"agbAcqPPScreen"}, c.screeningShown);
        // The output button is checked as a widget alone, so the list of commands is empty.
        expect({}, {"agbAcqPPOutput"}, c.outputShown);
        expect({"ActionAcqLaser", "ActionAcqShutter"}, {"atbAcqLaser", "agbAcqLaser", "agbAcqShutter", "acddLaserControl"},
               c.laserShown);
        expect({"ActionMixtureAnalysis", "ActionGaussianDeconv"}, {"btnActionMixtureAnalysis", "btnActionGaussianDeconv"},
               c.analysisShown);
        win.reset();
    }
}

// The Velquor system's camera is connected and released by the Connect button.
TEST_F(AcqEditions, VelquorConnectListsTheCameraAndConnectsIt)
{
    createAs(edition::Kwp);
    // The same button connects on the first click and releases on the second.
    QToolButton* connect = button("agbAcqConnect");
    connect->click();
    // No acquisition view was opened before the click, so the connect has to make one. The lines
    // below rely on it.
    ASSERT_NE(win->CurrentAcquisitionFrame, nullptr);
    TSpectrometer& s = *measurement().Spectrometer;
    EXPECT_TRUE(s.Connected);
    EXPECT_EQ(s.DeviceType, devicetype::Andor);
    EXPECT_TRUE(action("ActionAcqAndorCam")->isChecked());
    EXPECT_EQ(acquireControls(*win).lAcqSelectedDeviceType->text(), "Andor cam");
    // Three marks have to agree after a connect: the device's own command, the edition's connect
    // command and the button.
    EXPECT_TRUE(action("ActionAcqConnectVelquor")->isChecked());
    EXPECT_TRUE(connect->isChecked());
    EXPECT_TRUE(prompts->shown.empty());

    connect->click();
    // Releasing empties the list of selected devices and takes both marks away again.
    EXPECT_TRUE(measurement().SelectedDevices.empty());
    EXPECT_FALSE(action("ActionAcqConnectVelquor")->isChecked());
    EXPECT_FALSE(action("ActionAcqAndorCam")->isChecked());
}

// The Velquor dark spectrum is taken with the running laser's shutter closed, which opens
// again afterwards; a shutter that stays open is reported and the dark is taken all the same.
TEST_F(AcqEditions, VelquorDarkClosesTheLaserShutterWhileItIsTaken)
{
    // The first run has a shutter that obeys, the second one that stays open, to check that the
    // dark spectrum is taken in both.
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck);
        test::SerialPeer galvane("galvane"), laser("velquor", stuck ? std::vector<std::string>{"stuck-shutter"}
                                                                     : std::vector<std::string>{});
        ASSERT_TRUE(galvane.ready() && laser.ready());
        // Just the spectrometer's port is listed. The laser's port is handed over below through
        // the ComPort parameter. The list is in place before the window is created.
        test::ScopedSerialPorts ports({galvane.port()});
        createAs(edition::Kwp);
        action("ActionAcqGalvaneOptics")->trigger();
        TSpectrometer& chosen = *measurement().Spectrometer;
        // The laser settings belong to the chosen kind of device and must be set before the
        // connect, which makes the connected device from them.
        chosen.Use_Laser = true;
        chosen.Laser_Type = 1;
        chosen.Parameters.ComPort = laser.port();
        action("ActionAcqConnect")->trigger();
        // The connected device is the one the connect made from the chosen kind.
        TSpectrometer& s = *measurement().Spectrometer;
        ASSERT_TRUE(s.Connected && s.Velquor_Laser);
        acquireControls(*win).aseAcqExpTime->setValue(10);
        // Laser on first, then the shutter open: the state in which taking a dark spectrum has to
        // close the shutter.
        action("ActionAcqLaser")->trigger();
        action("ActionAcqShutter")->trigger();
        ASSERT_TRUE(s.Velquor_Laser->ShutterOpen());

        // Remembers how many commands the laser has had, so that the log below holds just those
        // sent for the dark spectrum.
        const std::size_t sent = laser.commands().size();
        prompts->shown.clear();
        button("agbDarkVelquor")->click();
        TMeasurement& m = measurement();
        EXPECT_TRUE(m.DarkSubtract);
        EXPECT_TRUE(hasSpectrum(m.DarkSpec));
        EXPECT_FALSE(m.Acquiring);
        EXPECT_TRUE(action("ActionAcqSetUseDarkVelquor")->isChecked());
        const std::vector<std::string> log = laser.commandsSince(sent);
        ASSERT_FALSE(log.empty());
        // The shutter is blocked before anything else is sent and opened as the last step, so the
        // laser is left as it was found.
        EXPECT_EQ(log.front(), "$ls:sh:block");
        EXPECT_EQ(log.back(), "$ls:sh:open");
        // Each "$gdata?" asks for the shutter's state. One answer is enough when it has closed,
        // while a stuck one is asked 15 times before the message comes.
        const auto polls = std::count(log.begin(), log.end(), "$gdata?");
        EXPECT_EQ(polls, stuck ? 15 : 1);
        EXPECT_EQ(prompts->shown,
                  stuck ? std::vector<std::string>{ShutterNotClosedText} : std::vector<std::string>{});

        // The second press stops subtracting without a new dark spectrum.
        button("agbDarkVelquor")->click();
        EXPECT_FALSE(m.DarkSubtract);
        // The log has not grown since the dark was taken, so switching the subtraction off left
        // the shutter alone.
        EXPECT_EQ(laser.commandsSince(sent).size(), log.size());
        win.reset();
    }
}

TEST_F(AcqEditions, VelquorDarkIsRefusedWhileAcquiringAndOutsideAnAcquisitionView)
{
    createAs(edition::Kwp);
    // Outside an acquisition view the button springs back.
    button("agbDarkVelquor")->click();
    // Without an acquisition view there is no message, and the command must not stay checked after
    // the click.
    EXPECT_FALSE(action("ActionAcqSetUseDarkVelquor")->isChecked());
    EXPECT_TRUE(prompts->shown.empty());

    action("ActionCreateAcquisitionPage")->trigger();
    button("agbDarkVelquor")->click();
    // With a view but no device the press is answered by a message, and the command is unchecked
    // again.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{NotConnectedText});
    EXPECT_FALSE(action("ActionAcqSetUseDarkVelquor")->isChecked());

    // While acquiring a dark that is in use is switched off; none in use: refused.
    TMeasurement& m = measurement();
    // Puts the measurement into the acquiring state directly, so the click meets it without a
    // device or a running loop.
    test::startAcquiring(m, 1);
    prompts->shown.clear();
    button("agbDarkVelquor")->click();
    EXPECT_EQ(prompts->shown, std::vector<std::string>{DarkWhileAcquiringText});
    EXPECT_FALSE(m.DarkSubtract);
    EXPECT_FALSE(action("ActionAcqSetUseDarkVelquor")->isChecked());
    // Set by hand to reach the other case: switching off a dark that is in use is allowed while
    // acquiring and gives no message.
    m.DarkSubtract = true;
    prompts->shown.clear();
    button("agbDarkVelquor")->click();
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_FALSE(m.DarkSubtract);
    // Cleared by hand, so that the window does not close while the measurement still counts as
    // acquiring.
    m.Acquiring = false;
}

// The Marev start button runs the chosen mode as Acquire does, captioned "running" meanwhile.
TEST_F(AcqEditions, MarevStartRunsTheChosenModeUntilPressedAgain)
{
    createAs(edition::Marev);
    QToolButton* start = button("agbAcqAcquireMarev");
    action("ActionCreateAcquisitionPage")->trigger();
    start->click();
    // Without a device the start is refused, and button and caption must be back in their resting
    // state.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{ConnectFirstText});
    EXPECT_FALSE(start->isChecked());
    EXPECT_EQ(action("ActionAcqStartMarev")->text(), "Start");

    TFrameAcquisition& frame = *test::connectAseq(*win, 5);
    prompts->shown.clear();
    start->click();
    // In single shot mode the click returns after one spectrum, with the start button and the
    // Acquire command both up again.
    EXPECT_EQ(frame.acqu_frame->Spektren.size(), 1u);
    EXPECT_FALSE(start->isChecked());
    EXPECT_FALSE(action("ActionAcqAcquire")->isChecked());

    // "snapshot" switches between single shot and continuous.
    action("ActionAcqSwitchMode")->trigger();
    EXPECT_EQ(measurement().AcquisitionMode, 1);
    EXPECT_EQ(action("ActionAcqSwitchMode")->text(), "continuous");

    // Filled by the timer while the acquisition runs and checked after it has ended, when the
    // window itself no longer shows these states.
    QString caption;
    QString panel1;
    bool down = false;
    bool bar = false;
    // In continuous mode the click below returns only when the acquisition ends. The timer must
    // therefore be set first: it fires from the events handled during the run, reads the state and
    // presses the button again.
    QTimer::singleShot(300, [&] {
        caption = action("ActionAcqStartMarev")->text();
        down = start->isChecked();
        panel1 = win->AdvOfficeStatusBar1->panelText(1);
        bar = win->AdvOfficeStatusBar1->isPanelProgressStyle(3);
        // The second press that stops the run. Without it the outer click would go on acquiring.
        start->click();
    });
    start->click();
    EXPECT_EQ(caption, "running");
    EXPECT_TRUE(down);
    EXPECT_EQ(panel1, " Progress bar active");
    EXPECT_TRUE(bar);
    // After the stop the status bar has to drop both the text and the progress style.
    EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(1), "");
    EXPECT_FALSE(win->AdvOfficeStatusBar1->isPanelProgressStyle(3));
    EXPECT_FALSE(measurement().Acquiring);
    EXPECT_FALSE(start->isChecked());
    EXPECT_EQ(action("ActionAcqStartMarev")->text(), "Start");
    EXPECT_TRUE(prompts->shown.empty());

    // A second switch leads back to single shot and to the caption "snapshot", so the command
    // toggles between two modes.
    action("ActionAcqSwitchMode")->trigger();
    EXPECT_EQ(measurement().AcquisitionMode, 0);
    EXPECT_EQ(action("ActionAcqSwitchMode")->text(), "snapshot");
}

TEST_F(AcqEditions, MarevSetAndUseDarkTakesTheRawSpectrum)
{
    createAs(edition::Marev);
    action("ActionCreateAcquisitionPage")->trigger();
    test::connectAseq(*win, 5);
    action("ActionAcqAcquire")->trigger();
    TMeasurement& m = measurement();
    // The raw values are copied before the dark button is pressed, so the comparison does not
    // depend on what the press does to the measurement's own spectrum.
    const std::vector<double> raw(m.RawSpec->OrdinatenWerte.begin(), m.RawSpec->OrdinatenWerte.end());
    button("agbDark")->click();
    EXPECT_TRUE(m.DarkSubtract);
    ASSERT_TRUE(hasSpectrum(m.DarkSpec));
    // The dark has to equal the last raw spectrum value for value, so it was taken over and not
    // measured anew.
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), m.DarkSpec->OrdinatenWerte.begin()));
    EXPECT_TRUE(button("agbDark")->isChecked());
    // The live spectrum is drawn again with its own dark taken off.
    const auto& live = win->CurrentAcquisitionFrame->acqu_frame->Spektren.back()->OrdinatenWerte;
    // Each value less itself is exactly 0, so no tolerance is needed.
    EXPECT_TRUE(std::all_of(live.begin(), live.end(), [](double v) { return v == 0; }));
    button("agbDark")->click();
    EXPECT_FALSE(m.DarkSubtract);
    EXPECT_FALSE(button("agbDark")->isChecked());
    // The button shows the dark subtraction however it was switched.
    action("ActionAcqDarkspectrum")->trigger();
    // Here the general dark command switched the subtraction on, and the edition's button has to
    // follow.
    EXPECT_TRUE(m.DarkSubtract);
    EXPECT_TRUE(button("agbDark")->isChecked());

    // The screening parameters open on an acquisition view only.
    const auto reject = [](TScreeningDia& d) { d.reject(); };
    EXPECT_TRUE(runDialog<TScreeningDia>("ActionAcqScreeningSettingsMarev", reject));
    // Brings a spectra view to the front, where the same command must not open the dialog.
    action("ActionCreateSpectraPage")->trigger();
    EXPECT_FALSE(runDialog<TScreeningDia>("ActionAcqScreeningSettingsMarev", reject));
}

// Started with an acquisition settings file, the Velquor edition connects its camera with
// those settings and acquires once; the file is not opened as spectra, wherever it stands
// among the files given.
TEST_F(AcqEditions, VelquorStartWithASettingsFileConnectsAndAcquiresOnce)
{
    AcqSettings settings;
    // A value that can be recognised again: it is read back from the connected device below, which
    // shows that the settings travelled from the file to the device.
    settings.exposureTime = 37;
    AcqSettingsWriteOptions o;
    // The device kind is written through the options, apart from the settings themselves.
    o.deviceType = devicetype::Andor;
    const std::string file = path("camera.tqas");
    writeFileAtomically(file, encodeAcqSettings(settings, o));
    const std::string spectra = path("before.csv");
    // A plain two-column spectrum that stands before the settings file in the second start, so
    // that the settings file is not the first argument.
    writeFileAtomically(spectra, "400;1\r\n401;2\r\n");

    const std::vector<QStringList> starts = {
        {QString::fromStdString(file)},
        {QString::fromStdString(spectra), QString::fromStdString(file)},
    };
    for (const QStringList& args : starts) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // Edition first, then create with the files as start arguments, since the connect and the
        // acquisition happen while the window starts up.
        coreSettings().EditionVariant = edition::Kwp;
        create(args);
        EXPECT_EQ(SharedDeviceSettingsFile(), file);
        ASSERT_NE(win->CurrentAcquisitionFrame, nullptr);
        TMeasurement& m = measurement();
        ASSERT_TRUE(m.Spectrometer->Connected);
        EXPECT_EQ(m.Spectrometer->DeviceType, devicetype::Andor);
        EXPECT_EQ(m.Spectrometer->Parameters.ExposureTime(), 37);
        EXPECT_TRUE(action("ActionAcqConnectVelquor")->isChecked());
        // One spectrum in the view: the start acquired once and did not go on, as the cleared
        // Acquiring flag confirms.
        EXPECT_EQ(win->CurrentAcquisitionFrame->acqu_frame->Spektren.size(), 1u);
        EXPECT_FALSE(m.Acquiring);
        // Counts one message instead of asking for an empty list, so other prompts during the
        // start do not fail the test.
        EXPECT_EQ(std::count(prompts->shown.begin(), prompts->shown.end(), NoConnectionText), 0);
        // The file name is shared state that outlives the window. It is cleared so that the next
        // start has to set it from its own arguments.
        SharedDeviceSettingsFile().clear();
        win.reset();
        prompts->shown.clear();
    }
}

} // namespace
