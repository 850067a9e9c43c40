/*
 * Runs the Ibsen and Broadcom spectrometer drivers against simulated devices, whose faults and
 * calibrations are chosen by environment variables. Both drivers are listed first, then connected,
 * given an exposure and read; each fixture disconnects in TearDown, even when a test stops early.
 * The reads are checked for point count, an ascending axis and the place of the brightest line.
 * The failure tests set a switch before or after connecting, depending on which stage is to fail,
 * and compare the recorded prompts. Two further tests cover the Ibsen calibration parser and
 * status texts without a device.
 */
#include "acquisition/BroadcomDriver.h"
#include "acquisition/IbsenDriver.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/Spectrum.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

using namespace ardeno;

namespace {

// The simulated board's calibration: 380 nm + 0.42 nm per pixel - 2e-5 nm per pixel².
double boardWavelength(double p)
{
    // Over pixels 0 to 1023 the slope falls from 0.42 to about 0.38 nm per pixel but stays
    // positive, so this axis ascends. Pixel 8, the first one of the windowed read, lies at
    // 383.35872 nm.
    return 380.0 + 0.42 * p - 2.0e-5 * p * p;
}

class Ibsen : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    IbsenDriver d;
    // Several tests have disconnected already when this runs, so a second disconnect must be
    // harmless.
    void TearDown() override { d.IbsenDisconnect(); }
    // Connecting takes no index, but tests still list first, some of them just for that effect and
    // ignoring the result.
    std::vector<std::string> list()
    {
        std::vector<std::string> l;
        d.IbsenGetDeviceList(l);
        return l;
    }
};

} // namespace

TEST(IbsenCalibration, FieldsOfFourteenCharactersUpToTheFirstZero)
{
    // The first text holds four fields: 400, 0.5, 0 and 7.0. The zero ends the list, so 7.0 is
    // dropped although it is a valid number. In the last text 1e-16 ends it as well, so the test
    // for zero has a tolerance.
    test::ScopedSeparators point('.');
    const struct {
        std::string text;
        std::vector<double> coefficients;
    } cases[] = {
        {"           400           0.5             0           7.0", {400, 0.5}},
        {"      400.5000 123456", {400.5}}, // 20 characters: one field, the rest ignored
        {" 3.8000000E+02-2.0000000E-0", {380}}, // the remainder is a character short of a field
        {"", {}},
        {"   1.0000E-16            12", {}}, // a zero field first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IbsenDriver::parseCalibration(c.text), c.coefficients);
    }
    // With a comma as the decimal separator the device's text still uses a point, and the parser
    // has to accept it.
    test::ScopedSeparators comma(',');
    EXPECT_EQ(IbsenDriver::parseCalibration("      400.5000"), std::vector<double>{400.5});
    // This text is exactly 14 characters long, so it counts as a full field and is converted. One
    // character fewer and it would be ignored like the short remainder above.
    EXPECT_THROW(IbsenDriver::parseCalibration("     0.42 nm/p"), ConvertError);
}

TEST(IbsenCalibration, StatusTextsOfTheD2xxWrappers)
{
    // The texts are compared to the character, including the leading blank and the dash that
    // status 8 lacks. A status past 17 gives an empty text, just like success.
    const struct {
        std::uint32_t status;
        const char* text;
    } cases[] = {{0, ""}, {1, " - Invalid handle..."}, {4, " - General IO error..."},
                 {8, " Device not opened for erase..."}, {17, " - Other error ..."}, {18, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(IbsenDriver::statusText(c.status), c.text) << c.status;
}

TEST_F(Ibsen, ReadsTheWindowsPixelsOnAnAscendingWavelengthAxis)
{
    // The falling calibration starts at 800 - 429.66 + 20.93058 = 391.27058 nm. The window starts
    // at pixel 8 and holds 1008 points, so it ends at pixel 1015 and leaves out 8 pixels at either
    // end.
    const struct {
        const char* switches;
        int points;
        double startX;
    } cases[] = {
        {"", 1024, boardWavelength(0)},
        // Pixel 1023 of the falling calibration is the shortest wavelength.
        {"falling", 1024, 800.0 - 0.42 * 1023 + 2.0e-5 * 1023 * 1023},
        {"window", 1008, boardWavelength(8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        test::ScopedEnvironmentVariable sim("ARDENO_SIM_IBSEN", c.switches);
        ASSERT_EQ(list(), std::vector<std::string>{"FT4222 simulated A"});
        ASSERT_TRUE(d.IbsenConnect());
        EXPECT_EQ(d.IbsenSerialNumber, 4711);
        EXPECT_EQ(d.IbsenPixelCount, 1024);
        // 250 ms are 1,250,000 ticks, too many for 16 bits. If the upper word were lost, 4816
        // ticks or about 0.96 ms would remain, which the 5 ms exposure set next could not reveal
        // because it fits the lower word.
        d.IbsenSetExposure(0, 250);
        EXPECT_EQ(d.IbsenExposure, 250) << "19 x 65536 + 4816 ticks of 0.2 us";
        d.IbsenSetExposure(0, 5);
        EXPECT_EQ(d.IbsenExposure, 5);
        SpekPtr s = NewSpek();
        ASSERT_TRUE(d.IbsenGetSpectrum(*s, {}));
        EXPECT_EQ(s->AnzahlWerte, c.points);
        EXPECT_EQ(s->OrdinatenWerte.size(), static_cast<std::size_t>(c.points));
        EXPECT_EQ(s->xachse, xunit::Nanometer);
        EXPECT_EQ(s->Text4, "ibsen_acquired");
        EXPECT_EQ(s->BelichtungsZeit, 5);
        EXPECT_NEAR(s->StartX, c.startX, 1e-9);
        EXPECT_GT(s->dX, 0);
        // Each word sits at its own pixel's wavelength: the brightest line stays in place.
        EXPECT_NEAR(test::peakAt(*s), 546.1, 0.5);
        EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
        // Each pass ends disconnected, so the next one connects afresh under its own switch.
        EXPECT_TRUE(d.IbsenDisconnect());
    }
}

TEST_F(Ibsen, WithoutCalibrationTheSpectrumIsOnPixels)
{
    test::ScopedEnvironmentVariable sim("ARDENO_SIM_IBSEN", "no-calibration");
    list();
    ASSERT_TRUE(d.IbsenConnect());
    // A missing calibration is reported but does not fail the connect; the spectrum then falls
    // back to an axis that starts at 0 with a step of 1.
    EXPECT_EQ(prompts->shown, std::vector<std::string>{IbsenDriver::NoCalibrationText});
    d.IbsenSetExposure(0, 5);
    SpekPtr s = NewSpek();
    ASSERT_TRUE(d.IbsenGetSpectrum(*s, {}));
    EXPECT_EQ(s->xachse, xunit::Pixel);
    EXPECT_EQ(s->AnzahlWerte, 1024);
    EXPECT_DOUBLE_EQ(s->StartX, 0);
    EXPECT_DOUBLE_EQ(s->dX, 1);
}

// A connect that fails says why and leaves no interface open: the next one succeeds quietly.
TEST_F(Ibsen, AFailedConnectClosesWhatItOpened)
{
    test::ScopedSeparators point('.');
    const struct {
        const char* switches;
        const char* status;
        const char* message;
    } cases[] = {
        {"no-c", "0", "Ibsen: interface C of the USB bridge could not be opened"},
        {"", "4", "FT_SetLatencyTimer  - General IO error..."},
        {"", "99", "FT_SetLatencyTimer "},
        {"non-numeric", "0", "'  0.42 nm/px  ' is not a valid floating point value"},
        {"no-pixels", "0", "Ibsen: the board reports an unusable readout (0 pixels, window 0 to 1023)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        {
            test::ScopedEnvironmentVariable sim("ARDENO_SIM_IBSEN", c.switches);
            // The status text is appended to the name of the call and a blank. Status 4 therefore
            // shows two blanks before the dash, and 99, which has no text, leaves just the
            // trailing blank.
            test::ScopedEnvironmentVariable status("ARDENO_SIM_IBSEN_STATUS", c.status);
            list();
            // Cleared after listing, so that the first prompt checked below comes from the
            // connect.
            prompts->shown.clear();
            // Even the unreadable coefficient, which makes the parser throw, has to arrive here as
            // a prompt and a false result.
            EXPECT_FALSE(d.IbsenConnect());
            ASSERT_FALSE(prompts->shown.empty());
            EXPECT_EQ(prompts->shown.front(), c.message);
            EXPECT_FALSE(d.connected());
        }
        // Both switches have been restored at the end of the block above, so the retry meets a
        // healthy device, using the same driver object.
        prompts->shown.clear();
        list();
        EXPECT_TRUE(d.IbsenConnect());
        EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
        EXPECT_TRUE(d.IbsenDisconnect());
    }
}

TEST_F(Ibsen, ForeignInterfacesAreNeitherListedNorOpened)
{
    test::ScopedEnvironmentVariable sim("ARDENO_SIM_IBSEN", "foreign");
    EXPECT_TRUE(list().empty());
    // After an empty list the connect must fail by itself, with a message, rather than open
    // whatever interface is present.
    EXPECT_FALSE(d.IbsenConnect());
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"Ibsen: interface A of the USB bridge could not be opened"});
}

TEST_F(Ibsen, AnExposureThatNeverCompletesEndsWithTheTimeoutMessage)
{
    list();
    ASSERT_TRUE(d.IbsenConnect());
    d.IbsenSetExposure(0, 5);
    d.WaitMarginMs = 100;
    // Set after the connect, so that the board is set up normally and the fault shows in the read
    // alone.
    test::ScopedEnvironmentVariable sim("ARDENO_SIM_IBSEN", "never-complete");
    SpekPtr s = NewSpek();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(d.IbsenGetSpectrum(*s, {}));
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(s->AnzahlWerte, 0);
    EXPECT_EQ(prompts->shown, std::vector<std::string>{IbsenDriver::TimeoutText});
}

namespace {

class Broadcom : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    BroadcomDriver d;
    void TearDown() override { d.BroadcomDisconnect(); }
    void connect()
    {
        std::vector<std::string> list;
        d.BroadcomGetDeviceList(list);
        ASSERT_EQ(list, std::vector<std::string>{"Mini VIS simulated (SIM-BC23A0815)"});
        ASSERT_TRUE(d.BroadcomConnect(0));
        // Even a successful listing leaves a prompt with its creation result, so the list is
        // emptied here for tests that compare their own messages exactly.
        prompts->shown.clear();
    }
};

} // namespace

TEST_F(Broadcom, ListsConnectsAndAveragesInTheDevice)
{
    for (const char* sim : {"", "falling"}) {
        SCOPED_TRACE(sim);
        test::ScopedEnvironmentVariable switches("ARDENO_SIM_BROADCOM", sim);
        std::vector<std::string> list;
        d.BroadcomGetDeviceList(list);
        EXPECT_EQ(prompts->shown, std::vector<std::string>{"hresult from CoCreateInstance:0"});
        // Listing already gives the device an exposure entry of 0.1, before any connect.
        EXPECT_EQ(d.BroadcomExposures, std::vector<float>{0.1f});
        ASSERT_TRUE(d.BroadcomConnect(0));
        EXPECT_EQ(d.BroadcomManufacturer, "Broadcom Inc.");
        EXPECT_EQ(d.BroadcomSerial, "SIM-BC23A0815");
        EXPECT_EQ(d.BroadcomPixelCounts, std::vector<int>{2048});
        EXPECT_NEAR(d.BroadcomMinExposure, 2.0, 1e-6);
        // The driver holds its limits in milliseconds: 60000 here is the same limit as the 60 s in
        // the message about an unusable exposure time.
        EXPECT_NEAR(d.BroadcomMaxExposure, 60000.0, 1e-6);

        d.BroadcomSetExposure(0, 5);
        AcquisitionContext context;
        context.Averaging = true;
        context.AverageNumber = 4;
        SpekPtr s = NewSpek();
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(d.BroadcomGetSpectrum(*s, 0, context));
        // Four scans of 5 ms need at least 20 ms. A shorter time would mean that the device had
        // not averaged, while the exposure stored with the spectrum stays that of one scan, 5 and
        // not 20.
        EXPECT_GE(t.elapsed(), 20) << "four scans of 5 ms in the device";
        EXPECT_EQ(d.BroadcomAverages, 4);
        EXPECT_EQ(s->AnzahlWerte, 2048);
        EXPECT_EQ(s->Text4, "BroadCom_acquired");
        EXPECT_EQ(s->xachse, xunit::Nanometer);
        EXPECT_DOUBLE_EQ(s->BelichtungsZeit, 5);
        EXPECT_NEAR(s->StartX, 350.0, 1e-9);
        EXPECT_GT(s->dX, 0);
        // Each pixel's value at its own wavelength, also when the table falls.
        EXPECT_NEAR(test::peakAt(*s), 546.1, 0.5);
        EXPECT_TRUE(d.BroadcomDisconnect());
        // The next pass compares the prompts for equality right after listing, so nothing may be
        // left over from this one.
        prompts->shown.clear();
    }
}

TEST_F(Broadcom, FailuresEndInTheirMessageAndLeaveTheSpectrum)
{
    const struct {
        const char* switches;
        const char* message;
    } cases[] = {
        {"stuck", BroadcomDriver::TimeoutText},
        {"status-error", BroadcomDriver::FatalText},
        {"short", BroadcomDriver::InvalidSpectrumText},
    };
    // One connection serves all the cases, so a failed read must leave the driver able to start
    // the next one. The switches are set after connecting for the same reason: they must affect
    // the read alone.
    connect();
    d.WaitMarginMs = 100;
    d.BroadcomSetExposure(0, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        test::ScopedEnvironmentVariable sim("ARDENO_SIM_BROADCOM", c.switches);
        SpekPtr s = NewSpek();
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(d.BroadcomGetSpectrum(*s, 0, {}));
        EXPECT_LT(t.elapsed(), 2000);
        // A device that delivers too few values must not leave a partly filled spectrum behind.
        EXPECT_EQ(s->AnzahlWerte, 0);
        EXPECT_EQ(prompts->shown, std::vector<std::string>{c.message});
        prompts->shown.clear();
    }
}

TEST_F(Broadcom, AFailedOpenOrCreationStopsTheConnect)
{
    std::vector<std::string> list;
    d.BroadcomGetDeviceList(list);
    ASSERT_EQ(list.size(), 1u);
    prompts->shown.clear();
    {
        test::ScopedEnvironmentVariable sim("ARDENO_SIM_BROADCOM", "open-error");
        EXPECT_FALSE(d.BroadcomConnect(0)) << "no identity is read from a device that did not open";
        EXPECT_EQ(prompts->shown, std::vector<std::string>{"Cant connect to device. Error code: -3"});
    }
    prompts->shown.clear();
    test::ScopedEnvironmentVariable sim("ARDENO_SIM_BROADCOM", "create-fails");
    // Emptied first, because the entry from the earlier listing would otherwise hide whether the
    // failed creation added one.
    list.clear();
    d.BroadcomGetDeviceList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(d.BroadcomConnect(0));
    ASSERT_FALSE(prompts->shown.empty());
    // Compares the first prompt, which the failed listing produced; the connect after it may add
    // others.
    EXPECT_EQ(prompts->shown.front(), "hresult from CoCreateInstance:-2147221164");
}

TEST_F(Broadcom, AnExposureThatIsNoNumberStopsTheConnect)
{
    // A read would wait for it without end.
    std::vector<std::string> list;
    d.BroadcomGetDeviceList(list);
    ASSERT_EQ(list.size(), 1u);
    prompts->shown.clear();
    test::ScopedEnvironmentVariable sim("ARDENO_SIM_BROADCOM", "exposure-nan");
    // Every ordered comparison with NaN is false, so a wait that checks the elapsed time against
    // it would not end. The connect therefore has to refuse the value before a read can use it.
    EXPECT_FALSE(d.BroadcomConnect(0));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{"Broadcom: the device reports an unusable exposure time "
                                                       "(NAN s, at most 60 s)"});
    // The refused value is not stored: the entry keeps the 0.1 it had from listing.
    EXPECT_EQ(d.BroadcomExposures, std::vector<float>{0.1f});
    SpekPtr s = NewSpek();
    prompts->shown.clear();
    // After the refused connect a read has to return false at once and leave the spectrum empty.
    EXPECT_FALSE(d.BroadcomGetSpectrum(*s, 0, {}));
    EXPECT_EQ(s->AnzahlWerte, 0);
}
