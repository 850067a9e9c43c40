// The vendor spectrometers on the main window as the program creates it, each driven through
// its simulated library as a user does it: choose the kind, connect, acquire.

#include "ShellFixture.h"

#include "acquisition/AndorDriver.h"
#include "acquisition/AvantesDriver.h"
#include "core/Screening.h"
#include "view/ScreeningDisplay.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/StatusBar.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ardeno;

namespace {

// Common start of the driver tests. choose() builds the window, opens an acquisition page and
// triggers the command of one device kind, after which the device list is filled; connecting is
// left to the test, which can change the selection or the settings first. ActionAcqConnect is a
// toggle: one trigger connects, the next disconnects. Tests that go through several kinds reset
// win before the next choose().
class DeviceDrivers : public test::VendorShellFixture {
protected:
    // An acquisition page with the kind chosen.
    void choose(const char* kindCommand)
    {
        create();
        action("ActionCreateAcquisitionPage")->trigger();
        // Triggering a disabled action does nothing in Qt, so without these checks the failure
        // would only show later, as an empty device list.
        EXPECT_TRUE(action(kindCommand)->isVisible());
        EXPECT_TRUE(action(kindCommand)->isEnabled());
        action(kindCommand)->trigger();
    }
};

} // namespace

TEST_F(DeviceDrivers, AnAvantesSpectrometerGivesOneLiveCurveOnItsWavelengthAxis)
{
    choose("ActionAcqAvantes");
    // Read once and used to the end: connecting and disconnecting change the limits of these
    // fields in place, and the pointers stay valid.
    const AcquireControls c = controls();
    ASSERT_EQ(c.cleAcqDevices->itemCount(), 2);
    EXPECT_EQ(c.cleAcqDevices->itemText(0), "Avantes module #SIM-10001");
    // The first device is checked from the start and the second is not, so a plain connect uses
    // one device.
    EXPECT_TRUE(c.cleAcqDevices->isChecked(0));
    EXPECT_FALSE(c.cleAcqDevices->isChecked(1));
    // The field takes fractions as soon as the kind is chosen, before any connect; the 2.5 set
    // below needs that.
    EXPECT_TRUE(c.aseAcqExpTime->isFloatMode());

    action("ActionAcqConnect")->trigger();
    ASSERT_TRUE(measurement().Spectrometer->Connected);
    EXPECT_NEAR(c.aseAcqExpTime->minimum(), 1.05, 1e-6) << "the sensor's shortest exposure";
    c.aseAcqExpTime->setValue(2.5);
    // The value is in the driver right after the field is set, before any shot is taken.
    EXPECT_FLOAT_EQ(avantesDriver().integrationTime(0), 2.5f) << "the exposure reaches the device";
    singleShot();

    // Two devices are listed but only the checked one measures, hence one curve, and
    // ParallelAcquisition stays off.
    ASSERT_EQ(live().size(), 1u);
    const Spek_Type& curve = *live()[0];
    EXPECT_EQ(curve.AnzahlWerte, 2048);
    EXPECT_EQ(curve.Text4, "avantes_acquired");
    EXPECT_EQ(curve.xachse, xunit::Nanometer);
    EXPECT_NEAR(curve.StartX, 200.0, 1e-6);
    EXPECT_FALSE(measurement().ParallelAcquisition);
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(action("ActionAcqConnect")->isChecked());
    // The second trigger has to give the handle back as well as release the button.
    EXPECT_EQ(avantesDriver().AvantesDevices[0].Handle, AvantesDriver::NoHandle);
}

// With the intensity calibration in use, the screening's noise test takes the raw count range
// of the last scan, which the driver leaves in the measurement, not the calibrated spectrum's.
TEST_F(DeviceDrivers, AvantesScreeningWithIntensityCalibrationTestsTheRawCountRange)
{
    // Set before choose(), which builds the window and the page. The screening values are shared
    // too, so they are reset both here and at the end.
    coreSettings().ScreeningAvailable = true;
    ResetScreeningValues();
    choose("ActionAcqAvantes");
    action("ActionAcqConnect")->trigger();
    TMeasurement& m = measurement();
    ASSERT_TRUE(m.Spectrometer->Connected);
    avantesDriver().AvantesIntensityCalibration = true;
    // Switches the calibration off again however the test ends. A failed ASSERT returns early and
    // would skip a plain assignment at the end, leaving the driver calibrated for the tests that
    // follow.
    struct Off {
        ~Off() { avantesDriver().AvantesIntensityCalibration = false; }
    } off;
    controls().aseAcqExpTime->setValue(20);
    action("ActionAcqPPScreening")->trigger();
    ASSERT_TRUE(m.pp_Screening);
    TScreeningPeak line;
    line.Position = 546.1;
    line.Tolerance = 3;
    line.FWHM_max = 50;
    screeningValues().ScreeningPeakList = {line};
    screeningValues().ScreeningNoiseFloor = 0;
    // No range can be negative, so the two checks after the shot hold only if the shot has written
    // a new value here.
    m.MinMax = -1;
    singleShot();
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(m.MinMax, avantesDriver().MinMax);
    ASSERT_GT(m.MinMax, 0);

    // A noise floor between the two ranges tells which one was tested.
    const auto [lo, hi] = std::minmax_element(live()[0]->OrdinatenWerte.begin(), live()[0]->OrdinatenWerte.end());
    const double spectrumRange = *hi - *lo;
    // The two ranges have to lie far enough apart for a whole number to fit between them;
    // otherwise the verdict could not tell which one was tested.
    ASSERT_GT(std::abs(spectrumRange - m.MinMax), 4) << "the calibration changes the range";
    auto* verdict = win->findChild<QLabel*>("lScreeningNoResult");
    ASSERT_NE(verdict, nullptr);
    // With a raw range of 100 and a spectrum range of 110 the floor is 105: above the raw range,
    // so noise is expected. With the two swapped it is below the raw range and none is expected.
    // The midpoint is more than 2 away from either range and the cast drops less than 1, so the
    // floor stays strictly between them.
    const int floor = static_cast<int>((spectrumRange + m.MinMax) / 2);
    screeningValues().ScreeningNoiseFloor = floor;
    // Called directly, so the verdict is there at once and does not depend on a running timer.
    win->ScreeningTimerTimer();
    // Both conditions are needed, since a hidden label can still hold a text. isVisibleTo asks
    // whether the label would show if the window did, so the window itself need not be on screen.
    // The constant has Windows line ends while the label holds plain ones.
    const bool noise = verdict->isVisibleTo(win.get()) && verdict->text() == QString(ScreeningNoiseText).replace("\r\n", "\n");
    EXPECT_EQ(noise, floor > m.MinMax) << "floor " << floor << ", raw range " << m.MinMax << ", spectrum range "
                                       << spectrumRange;
    ResetScreeningValues();
}

TEST_F(DeviceDrivers, TwoAvantesSpectrometersMeasureInParallel)
{
    choose("ActionAcqAvantes");
    // Device 0 is already checked, so this makes two selected devices.
    controls().cleAcqDevices->setChecked(1, true);
    action("ActionAcqConnect")->trigger();
    TMeasurement& m = measurement();
    ASSERT_EQ(m.SelectedDevices.size(), 2u);
    ASSERT_TRUE(m.SelectedDevices[0]->Connected && m.SelectedDevices[1]->Connected);
    controls().aseAcqExpTime->setValue(20);
    singleShot();

    EXPECT_TRUE(m.ParallelAcquisition);
    EXPECT_EQ(m.AVS_MessagespecCounter, 0) << "the pass counted its notices and started afresh";
    ASSERT_EQ(live().size(), 2u);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Spek_Type& curve = *live()[static_cast<std::size_t>(k)];
        EXPECT_EQ(curve.AnzahlWerte, 2048);
        EXPECT_EQ(curve.Text4, "avantes_acquired");
        // Curve k has to come from device k. A reading put in the wrong slot shows here and again
        // in the start of the axis, 200 nm for the first device and 350 nm for the second.
        EXPECT_EQ(curve.Text2.str(), "deviceindex=" + std::to_string(k));
    }
    EXPECT_NEAR(live()[0]->StartX, 200.0, 1e-6);
    EXPECT_NEAR(live()[1]->StartX, 350.0, 1e-6);
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    // Notices outside a pass: a failed one is ignored, one of no selected device only counted.
    const struct {
        // The counter expected after the notice. The first row has a valid handle but a wparam of
        // 1, which marks a failure, so the counter stays 0; the second has wparam 0 and a handle
        // of no selected device, so it goes to 1.
        int wparam, handle, counted;
    } notices[] = {{1, avantesDriver().AvantesDevices[0].Handle, 0}, {0, 999, 1}};
    for (const auto& n : notices) {
        // Cleared for each row, so that counted is the effect of this notice alone.
        m.AVS_MessagespecCounter = 0;
        // One sample of the first curve, compared exactly afterwards, because neither notice may
        // write into the spectra.
        const double before = live()[0]->OrdinatenWerte[100];
        win->WMMeasurementReady(n.wparam, n.handle);
        EXPECT_EQ(m.AVS_MessagespecCounter, n.counted);
        EXPECT_EQ(live()[0]->OrdinatenWerte[100], before);
    }
}

TEST_F(DeviceDrivers, AParallelPassWithASilentDeviceEndsWithItsMessage)
{
    // In force before the devices are listed and connected, and until the end of the test.
    test::ScopedEnvironmentVariable silent("ARDENO_SIM_AVANTES", "never-ready");
    choose("ActionAcqAvantes");
    controls().cleAcqDevices->setChecked(1, true);
    action("ActionAcqConnect")->trigger();
    controls().aseAcqExpTime->setValue(1);
    singleShot();
    ASSERT_FALSE(prompts->shown.empty());
    // The timeout has to be the last message; others may come before it.
    EXPECT_EQ(prompts->shown.back(), acqtext::ParallelTimeout);
    // The pass is given up whole: no curve stays in the live list, and the measurement does not
    // remain in its acquiring state.
    EXPECT_TRUE(live().empty());
    EXPECT_FALSE(measurement().Acquiring);
}

// The Ibsen bridge and the Broadcom driver kit: the device command lists the device, Connect
// reads its calibration, a single shot gives the resampled spectrum on its wavelength axis;
// the acquisition log and the settings dialog's panel identify the instrument.
TEST_F(DeviceDrivers, IbsenAndBroadcomSpectrometersDeliverOnTheirWavelengthAxis)
{
    const struct {
        const char* command;
        const char* device;
        // All messages expected from choosing the kind alone, compared as a complete list in
        // order. The list is then emptied, so the check at the end of the loop covers connect,
        // shot and settings dialog.
        std::vector<std::string> saidOnListing;
        int points;
        double startX;
        const char* source;
        std::vector<std::string> logLines;
        const char* panel;
        const char* label;
        const char* labelText;
        double exposureMin, exposureMax; // the ribbon's exposure field once connected
    } kinds[] = {
        {"ActionAcqIbsen", "FT4222 simulated A", {}, 1024, 380.0, "ibsen_acquired",
         {"spectrometer manufacturer = IBSEN Photonics", "spectrometer SN = 4711", "hardware version = 3",
          "firmware version = 105"},
         "apIBSEN", "lSerialNumber", "serial number: 4711", 1, std::numeric_limits<int>::max()},
        {"ActionAcqBroadcom", "Mini VIS simulated (SIM-BC23A0815)", {"hresult from CoCreateInstance:0"}, 2048, 350.0,
         "BroadCom_acquired",
         {"spectrometer manufacturer = Broadcom Inc.", "spectrometer model name = Mini VIS simulated",
          "spectrometer SN = SIM-BC23A0815"},
         "apBroadCom", "lSN", "serial number: SIM-BC23A0815", 2, 60000},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.command);
        choose(k.command);
        EXPECT_EQ(prompts->shown, k.saidOnListing);
        prompts->shown.clear();
        ASSERT_EQ(controls().cleAcqDevices->itemCount(), 1);
        EXPECT_EQ(controls().cleAcqDevices->itemText(0).toStdString(), k.device);
        action("ActionAcqConnect")->trigger();
        ASSERT_TRUE(measurement().Spectrometer->Connected);
        // Read only after Connect, which brings in the device's limits. They are whole numbers,
        // which a double holds exactly, so no tolerance is needed.
        EXPECT_EQ(controls().aseAcqExpTime->minimum(), k.exposureMin);
        EXPECT_EQ(controls().aseAcqExpTime->maximum(), k.exposureMax);
        controls().aseAcqExpTime->setValue(5);
        singleShot();
        ASSERT_EQ(live().size(), 1u);
        const Spek_Type& curve = *live()[0];
        EXPECT_EQ(curve.AnzahlWerte, k.points);
        EXPECT_EQ(curve.Text4, k.source);
        EXPECT_EQ(curve.xachse, xunit::Nanometer);
        EXPECT_NEAR(curve.StartX, k.startX, 1e-6);
        // The axis is given by its start and one constant step; a positive step makes it run
        // upwards from StartX.
        EXPECT_GT(curve.dX, 0);
        EXPECT_EQ(curve.BelichtungsZeit, 5);
        // Each line is searched with its line end, so that a serial number of 4711 is not found in
        // a longer one such as 47110.
        for (const std::string& line : k.logLines)
            EXPECT_NE(measurement().schtring.find(line + "\r\n"), std::string::npos) << line;

        // Registered before ActionAcqSettings is triggered, so that it is in place when the dialog
        // opens; it closes the dialog through the dialog's own button. opened is checked
        // afterwards because checks inside a callback that never runs cannot fail.
        const auto opened = onDialog("AcqSettingsDia", [&](QDialog& dia) {
            auto* panel = dia.findChild<QWidget*>(k.panel);
            EXPECT_TRUE(panel && panel->isVisibleTo(&dia));
            auto* label = dia.findChild<QLabel*>(k.label);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text().toStdString(), k.labelText);
            dia.findChild<QPushButton*>("ambClose")->click();
        });
        action("ActionAcqSettings")->trigger();
        EXPECT_TRUE(*opened);

        EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
        // Disconnects first and then drops the window, so the next kind starts with a new one and
        // no device held.
        action("ActionAcqConnect")->trigger();
        EXPECT_FALSE(measurement().Spectrometer->Connected);
        win.reset();
    }
}

// A camera whose shortest exposure is above 1 ms raises the exposure field's minimum to it.
TEST_F(DeviceDrivers, TheCamerasShortestExposureBoundsTheExposureField)
{
    test::ScopedEnvironmentVariable slow("ARDENO_SIM_ANDOR", "slow-readout");
    choose("ActionAcqAndorCam");
    action("ActionAcqConnect")->trigger();
    ASSERT_TRUE(measurement().Spectrometer->Connected);
    EXPECT_EQ(controls().aseAcqExpTime->minimum(), 20);
    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(measurement().Spectrometer->Connected);
    // Disconnecting brings the minimum back from 20 to 1, so one camera's limit does not stay in
    // the field for the next device.
    EXPECT_EQ(controls().aseAcqExpTime->minimum(), 1);
}

TEST_F(DeviceDrivers, EachVendorKindConnectsAndDeliversItsSpectrum)
{
    const struct {
        const char* command;
        const char* device;
        int points;
        const char* source;
        // Null and an empty text mean different things: for null the tick is not run at all, for
        // an empty text it is run and the panel has to stay empty.
        const char* statusAfterStatusTick; // panel 1 after the status timer's tick, empty when none
    } kinds[] = {
        {"ActionAcqAndorCam", "Andor cam #12734", 1024, "andor_acquired", " CCD temp.: -60°C - reached, not stable"},
        {"ActionAcqOceanOptics", "QE65000 simulated  s/n: SIM-QEB1187", 2048, "oceanoptics_acquired", ""},
        {"ActionAcqBrennix", "BRX1024 simulated#SIM-41", 1011, "brennix_acquired", nullptr},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.command);
        choose(k.command);
        ASSERT_EQ(controls().cleAcqDevices->itemCount(), 1);
        EXPECT_EQ(controls().cleAcqDevices->itemText(0).toStdString(), k.device);
        action("ActionAcqConnect")->trigger();
        ASSERT_TRUE(measurement().Spectrometer->Connected);
        // The 5 is followed from the field into the device's parameters before the shot, and into
        // the finished curve after it.
        controls().aseAcqExpTime->setValue(5);
        EXPECT_EQ(measurement().Spectrometer->Parameters.ExposureTime(), 5);
        singleShot();
        ASSERT_EQ(live().size(), 1u);
        EXPECT_EQ(live()[0]->AnzahlWerte, k.points);
        EXPECT_EQ(live()[0]->Text4, k.source);
        EXPECT_EQ(live()[0]->BelichtungsZeit, 5);
        if (k.statusAfterStatusTick) {
            // Called directly, so the panel can be read without waiting for the timer.
            win->StatusTimerTimer();
            EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(1).toStdString(), k.statusAfterStatusTick);
        }
        EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
        action("ActionAcqConnect")->trigger();
        EXPECT_FALSE(measurement().Spectrometer->Connected);
        // The device status panel goes with the device.
        EXPECT_EQ(win->AdvOfficeStatusBar1->panelText(1), "");
        win.reset();
    }
}

// Where the measurement's "show messages" is on, the camera and the Avantes driver trace the
// steps of their connect and of a read in message boxes; off, they stay silent (above).
TEST_F(DeviceDrivers, ShowMessagesTracesTheDriversSteps)
{
    // Looks for a message with exactly this text, wherever it stands in the list.
    const auto contains = [this](const std::string& text) {
        const std::vector<std::string>& shown = prompts->shown;
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    };
    // The lines of the shown messages that start with prefix, in order.
    const auto lines = [this](const std::string& prefix) {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // the prefix without scanning the rest of the text.
        for (const std::string& s : prompts->shown)
            if (s.rfind(prefix, 0) == 0)
                out.push_back(s);
        return out;
    };

    choose("ActionAcqAndorCam");
    // Turned on after the kind is chosen and before Connect, so that the connect is traced as
    // well.
    measurement().ShowMessages = true;
    action("ActionAcqConnect")->trigger();
    ASSERT_TRUE(measurement().Spectrometer->Connected);
    // Drops the connect's messages; what lines() finds below comes from the shot alone.
    prompts->shown.clear();
    singleShot();
    ASSERT_EQ(live().size(), 1u);
    const AndorDriver& andor = andorDriver();
    // The lists have to be equal, so an extra, a missing or a swapped step fails. The numbers have
    // gaps: no blobb7 is expected between 6 and 8. The array size is taken from the curve
    // delivered, which ties the trace to the result.
    EXPECT_EQ(lines("blobb"),
              (std::vector<std::string>{
                  "blobb2 before GetRawSpec\r\nSelectedDevices.Count: 1", "blobb3", "blobb4",
                  "blobb5, AndorMultiTrackNumber: " + std::to_string(andor.AndorMultiTrackNumber) +
                      "\r\narray size: " + std::to_string(live()[0]->AnzahlWerte),
                  "blobb6", "blobb8", "blobb9"}));
    action("ActionAcqConnect")->trigger();
    win.reset();

    choose("ActionAcqAvantes");
    measurement().ShowMessages = true;
    prompts->shown.clear();
    action("ActionAcqConnect")->trigger();
    ASSERT_TRUE(measurement().Spectrometer->Connected);
    const std::string serial = avantesDriver().AvantesDevices[0].SerialNumber;
    // Only the presence of these steps is checked, not their order or that there are no others.
    // The two fixed texts are wrapped in std::string because a loop over a braced list needs items
    // of one type.
    for (const std::string& step :
         {"connect to: " + serial, "device " + serial + " activated", std::string(" SyncMode set"),
          std::string(" AVS_GetParameter finished"), "SAvantesHW, SetParams, l_Res value: 0 device: " + serial,
          "creating AVS_Spekliste for device " + serial + " with 2048 pixels"})
        EXPECT_TRUE(contains(step)) << step;
    // The whole device list comes in a single message. The prefix finds it by its first entry,
    // number 0, and the search below checks its last one, number 15 of the 16 members.
    const std::vector<std::string> handles = lines("Devicelist on Connect: 16 members\r\nhandle for no. 0: ");
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_NE(handles[0].find("\r\nhandle for no. 15: 1000"), std::string::npos) << handles[0];

    prompts->shown.clear();
    singleShot();
    ASSERT_EQ(live().size(), 1u);
    std::vector<std::string> marks;
    for (const char* p : {"p 01 ", "p 02 ", "p 03 ", "p 04 ", "p 05 ", "p 06 ", "p 07 "})
        marks.push_back(std::string("SAvantesHW: ") + p + serial);
    // The prefix ends in a space after the p, which keeps the other SAvantesHW messages, such as
    // GetScan, out of the list. The seven marks have to appear once each and in order.
    EXPECT_EQ(lines("SAvantesHW: p "), marks);
    const std::vector<std::string> scan = lines("SAvantesHW: GetScan from device " + serial);
    // One shot with one device reads one scan, so a second message would mean a repeated read.
    ASSERT_EQ(scan.size(), 1u);
    EXPECT_NE(scan[0].find("\r\nnumber of values: "), std::string::npos) << scan[0];
    action("ActionAcqConnect")->trigger();
}

// The Marev edition's second exposure field repeats the exposure field: it takes the Avantes
// sensor's limits at connect, shows the exposure however it was set, and editing it sets the
// exposure as the main field does. The other editions have no such field.
TEST_F(DeviceDrivers, TheMarevSecondExposureFieldMirrorsTheExposure)
{
    choose("ActionAcqAvantes");
    EXPECT_EQ(controls().aseExpTimeMarev, nullptr);
    win.reset();

    // Set between the two windows, because whether the page has the second field is settled by the
    // time choose() returns.
    coreSettings().EditionVariant = edition::Marev;
    choose("ActionAcqAvantes");
    const AcquireControls c = controls();
    ASSERT_NE(c.aseExpTimeMarev, nullptr);
    action("ActionAcqConnect")->trigger();
    ASSERT_TRUE(measurement().Spectrometer->Connected);
    EXPECT_TRUE(c.aseExpTimeMarev->isFloatMode());
    EXPECT_NEAR(c.aseExpTimeMarev->minimum(), 1.05, 1e-6) << "the sensor's shortest exposure";
    EXPECT_EQ(c.aseExpTimeMarev->maximum(), 600000);
    // Holds right after connect, before either field has been edited.
    EXPECT_EQ(c.aseExpTimeMarev->value(), c.aseAcqExpTime->value());

    // Both directions are tried: 2.5 goes from the second field to the device and the main field,
    // then 7.25 from the main field to the second. Both are exact in binary, so the fields can be
    // compared without a tolerance.
    c.aseExpTimeMarev->setValue(2.5);
    EXPECT_FLOAT_EQ(avantesDriver().integrationTime(0), 2.5f) << "the exposure reaches the device";
    EXPECT_EQ(c.aseAcqExpTime->value(), 2.5);
    c.aseAcqExpTime->setValue(7.25);
    EXPECT_EQ(c.aseExpTimeMarev->value(), 7.25);
    // Below the sensor's limit of 1.05, so the exposure ends up at 1.05 and not at 0.5.
    c.aseExpTimeMarev->setValue(0.5);
    EXPECT_NEAR(measurement().Spectrometer->Parameters.FloatExposureTime(), 1.05, 1e-6) << "held to the limit";
    singleShot();
    ASSERT_EQ(live().size(), 1u);
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    action("ActionAcqConnect")->trigger();
    EXPECT_FALSE(measurement().Spectrometer->Connected);
    // At disconnect the second field goes back to whole numbers and takes the main field's minimum
    // again, so no limit of the sensor stays in it.
    EXPECT_FALSE(c.aseExpTimeMarev->isFloatMode());
    EXPECT_EQ(c.aseExpTimeMarev->minimum(), c.aseAcqExpTime->minimum());
}
