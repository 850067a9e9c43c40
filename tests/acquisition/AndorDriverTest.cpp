/*
 * Runs the camera driver against a simulated camera and compares the spectra, panel texts and
 * prompts it produces. The fixture routes the status panel into a map and collects the prompts, so
 * that a test can follow what the user would see. A test lists the devices, resets the settings
 * and connects before it sets an exposure and reads. Later changes to the read mode or the tracks
 * are written straight into the driver's fields and take effect through a cleared ParamsDone at
 * the next read. Environment variables select the simulated failures and have to be set before the
 * connect they should affect.
 */
#include "acquisition/AndorDriver.h"

#include "core/StatusFeedback.h"
#include "core/Spectrum.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <map>
#include <numeric>

using namespace ardeno;

namespace {

// Members are destroyed in reverse order, so the driver goes first, while the prompts and the
// panel map it may still report to exist. The panel callback captures this fixture and sits in an
// object that outlives it, which is why TearDown has to clear it.
class AndorCamera : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    std::map<int, std::string> panels;
    AndorDriver d;

    void SetUp() override
    {
        statusFeedback().statusPanel = [this](int panel, const std::string& text) { panels[panel] = text; };
    }
    void TearDown() override
    {
        // Disconnecting comes before the callback is cleared, so a status text sent on the way out
        // still finds a callback and a live map.
        d.AndorDisconnect();
        statusFeedback().statusPanel = nullptr;
    }
    bool connect()
    {
        std::vector<std::string> list;
        d.AndorGetDeviceList(list);
        d.AndorResetSettings();
        return d.AndorConnect();
    }
    SpekPtr read()
    {
        // A failed read gives a null pointer instead of a half-filled record, so callers assert on
        // the pointer before they use it.
        SpekPtr s = NewSpek();
        if (!d.AndorGetSpectrum(*s, {}))
            return nullptr;
        return s;
    }
    // Averages the half-open range from..to; to must be greater than from, because the difference
    // is the divisor, and must not exceed the number of values.
    static double mean(const Spek_Type& s, std::size_t from, std::size_t to)
    {
        return std::accumulate(s.OrdinatenWerte.begin() + static_cast<long>(from),
                               s.OrdinatenWerte.begin() + static_cast<long>(to), 0.0) /
               static_cast<double>(to - from);
    }
};

} // namespace

TEST_F(AndorCamera, ConnectsCoolsAndReadsAFullVerticalBinningSpectrum)
{
    std::vector<std::string> list;
    d.AndorGetDeviceList(list);
    EXPECT_EQ(list, std::vector<std::string>{"Andor cam #12734"});
    d.AndorResetSettings();
    ASSERT_TRUE(d.AndorConnect());
    EXPECT_EQ(d.AndorHeadModel, "DU401A-BVF simulated");
    EXPECT_EQ(d.AndorXPixels, 1024);
    EXPECT_EQ(d.AndorYPixels, 256);
    EXPECT_EQ(d.AndorMinTemperature, -75);
    EXPECT_EQ(d.AndorMaxTemperature, 20);
    EXPECT_EQ(d.AndorHSSpeedList, (std::vector<std::string>{"50.0 kHz", "100.0 kHz", "32.0 kHz"}));
    EXPECT_EQ(d.AndorPreAmpGainList, (std::vector<std::string>{"1.00 x", "2.00 x", "4.00 x"}));
    // The 100.0 kHz entry is second in the flat speed list but has index 0 below, so the speed
    // index counts within its channel and not along the list.
    EXPECT_EQ(d.AndorADChannel, 1) << "the fastest speed is on the second channel";
    EXPECT_EQ(d.AndorHSSpeedIndex, 0);
    EXPECT_TRUE(d.ParamsDone);

    // The cooler drifts to its target: not reached, reached, stable.
    EXPECT_EQ(panels[1], " CCD temp.: -5°C - target not reached");
    // Each update moves the simulated sensor by 25 degrees, from -5 to -30 to -55, and the last
    // step is cut short at -60. The same -60 has to be read a second time before the state turns
    // from reached to stable.
    const char* expected[] = {" CCD temp.: -30°C - target not reached", " CCD temp.: -55°C - target not reached",
                              " CCD temp.: -60°C - reached, not stable", " CCD temp.: -60°C - stable"};
    for (const char* text : expected) {
        d.AndorUpdateTemperature();
        EXPECT_EQ(panels[1], text);
    }
    EXPECT_TRUE(d.AndorTemperatureStable);

    d.AndorSetExposure(5);
    SpekPtr s = read();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->AnzahlWerte, 1024);
    EXPECT_EQ(s->Text4, "andor_acquired");
    EXPECT_EQ(s->xachse, xunit::Pixel);
    EXPECT_EQ(s->StartX, 0);
    EXPECT_EQ(s->dX, 1);
    EXPECT_EQ(s->BelichtungsZeit, 5);
    EXPECT_FALSE(d.AndorBusy);
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    // Two connects without a disconnect list every speed twice.
    ASSERT_TRUE(d.AndorConnect());
    EXPECT_EQ(d.AndorHSSpeedList.size(), 6u);
}

TEST_F(AndorCamera, EachReadModeDeliversItsTracks)
{
    ASSERT_TRUE(connect());
    d.AndorSetExposure(5);
    SpekPtr fvb = read();
    ASSERT_TRUE(fvb);

    d.AndorReadMode = 3;
    d.AndorSingleTrackCentre = 128;
    d.AndorSingleTrackHeight = 20;
    // The track fields were written directly, so ParamsDone is cleared by hand to make the next
    // read apply them.
    d.ParamsDone = false;
    SpekPtr single = read();
    ASSERT_TRUE(single);
    EXPECT_EQ(single->AnzahlWerte, 1024);
    EXPECT_LT(mean(*single, 0, 1024), mean(*fvb, 0, 1024)) << "a track sees part of the light and fewer dark rows";

    d.AndorReadMode = 1;
    d.AndorMultiTrackNumber = 3;
    d.AndorTrackGap = 10;
    d.ParamsDone = false;
    SpekPtr multi = read();
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->AnzahlWerte, 3 * 1024);
    // Three tracks of 76 rows with two gaps of 10 between them take 3 * 76 + 2 * 10 = 248 of the
    // 256 rows.
    EXPECT_EQ(AndorDriver::multiTrackHeight(256, 3, 10), 76);

    d.AndorReadMode = 2;
    d.AndorMultiTrackNumber = 2;
    // The numbers are taken in pairs, one pair of rows per track: 100 to 110 and 120 to 140 make
    // the two tracks announced above.
    d.AndorRandomTracks = {100, 110, 120, 140};
    d.ParamsDone = false;
    SpekPtr random = read();
    ASSERT_TRUE(random);
    EXPECT_EQ(random->AnzahlWerte, 2 * 1024);
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();

    // Run till abort: refused without a message in a track mode, the newest frame in FVB.
    EXPECT_FALSE(d.AndorSetRunTillAbort(true));
    EXPECT_TRUE(prompts->shown.empty());
    d.AndorReadMode = 0;
    d.ParamsDone = false;
    // This read puts the camera back into full vertical binning before the continuous run is
    // requested.
    ASSERT_TRUE(read());
    ASSERT_TRUE(d.AndorSetRunTillAbort(true));
    // The driver stays busy from here until the run is switched off, whereas a single read leaves
    // it idle again.
    EXPECT_TRUE(d.AndorBusy);
    SpekPtr free = NewSpek();
    ASSERT_TRUE(d.AndorGetSpectrumRunTillAbort(*free, {}));
    EXPECT_EQ(free->AnzahlWerte, 1024);
    EXPECT_TRUE(d.AndorSetRunTillAbort(false));
    EXPECT_FALSE(d.AndorBusy);
}

TEST_F(AndorCamera, RefusedTracksFallBackAndTheBufferFollowsTheModeActuallySet)
{
    const struct {
        int mode, tracks;
        std::vector<int> random;
        int centre;
        std::vector<std::string> messages;
        // The whole list is compared, so number and order of the prompts count. Two random tracks
        // need four numbers, so {100, 110} is treated as no tracks at all, while {250, 300} is
        // complete but reaches past the 256 rows and is reported as invalid.
        int values;
    } cases[] = {
        {1, 1, {}, -1, {"\"Multi track\" read mode cannot be applied: track number = 1 !"}, 1024},
        {1, -1, {}, -1, {"\"Multi track\" read mode cannot be applied: track number = 1 !"}, 1024},
        {2, 2, {100, 110}, -1, {"\"Random track\" read mode cannot be applied: no tracks defined!"}, 1024},
        {2, 1, {250, 300}, -1,
         {"Set random tracks failed: Track positions invalid.", "Reverting read mode to full vertical binning (FVB)"},
         1024},
        {3, 0, {}, -1,
         {"\"Single track\" read mode cannot be applied: no dimensions available!",
          "Set single track dimensions failed: Center row invalid.",
          "Reverting read mode to full vertical binning (FVB)"},
         1024},
        {1, 300, {}, -1,
         {"Set multi track dimensions failed: Number of tracks invalid.",
          "Reverting read mode to full vertical binning (FVB)"},
         1024},
    };
    ASSERT_TRUE(connect());
    d.AndorSetExposure(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.tracks);
        // The fixture's prompts are shared by the loop, and the exact comparison below would fail
        // on texts left from the case before.
        prompts->shown.clear();
        d.AndorReadMode = c.mode;
        d.AndorMultiTrackNumber = c.tracks;
        d.AndorRandomTracks = c.random;
        d.AndorSingleTrackCentre = c.centre;
        d.AndorTrackGap = 0;
        d.ParamsDone = false;
        SpekPtr s = read();
        ASSERT_TRUE(s);
        // After the fallback the record holds one row of 1024 values and not tracks times 1024,
        // which for the 300 tracks asked for would be 307200.
        EXPECT_EQ(s->AnzahlWerte, c.values);
        EXPECT_EQ(prompts->shown, c.messages);
    }
}

TEST_F(AndorCamera, FailuresShowTheirMessagesAndEveryWaitEnds)
{
    const struct {
        const char* switches;
        bool connects;
        bool reads;
        // A null message means that the failure must stay silent; otherwise the text is compared
        // with the last prompt.
        const char* message;
    } cases[] = {
        {"no-shutter", false, false, "Set shutter failed: Camera does not support shutter control."},
        {"never-idle", true, false, nullptr},
        {"acquiring-forever", true, false, AndorDriver::TimeoutText},
        {"error-20019", true, false,
         "Acquisition failed: Computer unable to read data fast enough to stop camera memory going full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        prompts->shown.clear();
        test::ScopedEnvironmentVariable sim("ARDENO_SIM_ANDOR", c.switches);
        // The shortened margin keeps the waits for a camera that never finishes well below the
        // 2000 ms checked further down.
        d.WaitMarginMs = 100;
        EXPECT_EQ(connect(), c.connects);
        if (c.connects) {
            d.AndorSetExposure(1);
            SpekPtr s = NewSpek();
            // A recognisable single value shows whether a failed read has touched the record.
            s->OrdinatenWerte = {7};
            s->AnzahlWerte = 1;
            QElapsedTimer t;
            t.start();
            EXPECT_EQ(d.AndorGetSpectrum(*s, {}), c.reads);
            EXPECT_LT(t.elapsed(), 2000);
            EXPECT_EQ(s->OrdinatenWerte, std::vector<double>{7}) << "the record stays as it was";
            EXPECT_FALSE(d.AndorBusy);
        }
        if (c.message) {
            ASSERT_FALSE(prompts->shown.empty());
            EXPECT_EQ(prompts->shown.back(), c.message);
        } else {
            EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
        }
        d.AndorDisconnect();
    }

    prompts->shown.clear();
    {
        test::ScopedEnvironmentVariable none("ARDENO_SIM_ANDOR", "no-camera");
        std::vector<std::string> list;
        d.AndorGetDeviceList(list);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(prompts->shown, std::vector<std::string>{"Initialization failed: No camera found"});
    }
    {
        test::ScopedEnvironmentVariable init("ARDENO_SIM_ANDOR_INIT", "20089");
        EXPECT_FALSE(d.AndorConnect());
        EXPECT_EQ(prompts->shown.back(), "Initialization failed: Unable to detect USB device or not USB2.0.");
    }
    ASSERT_TRUE(connect());
    // -80 lies just below the camera's minimum of -75, so the request is refused and the message
    // names the permitted range.
    EXPECT_FALSE(d.AndorSetCooling(-80));
    EXPECT_EQ(prompts->shown.back(),
              "Temperature cannot be set: target temp. out of available temperature range\r\n( -75 - 20  °C )");
}
