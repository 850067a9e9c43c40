// The Wasatch driver against its simulated server library: the EEPROM's bad pixels, the
// cooling range, the laser power the Raman bands follow, and what reaches the main window.

#include "acquisition/AcquisitionHost.h"
#include "acquisition/Spectrometer.h"
#include "acquisition/WasatchDriver.h"

#include "core/Axes.h"
#include "core/StatusFeedback.h"

#include "support/QuietAcquisitionHost.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace ardeno;

// A table checks the bad-pixel correction on plain vectors, and a fixture then takes the driver
// through one session: connect, set the cooling, read spectra at several laser powers, disconnect.
// The fixture hooks a recording host, a spectrometer and a status panel callback into global
// access points, and the driver reports through these. The session is one sequence in which each
// step builds on the device state left by the one before.
TEST(WasatchDriver, BadPixelsTakeTheirNeighboursInListOrder)
{
    const struct {
        const char* name;
        std::vector<double> values;
        std::vector<std::int16_t> bad;
        std::vector<double> expected;
    } cases[] = {
        {"inside: the mean of both neighbours", {1, 2, 9, 6, 5, 7}, {2}, {1, 2, 4, 6, 5, 7}},
        {"pixel 0 becomes 0, the last its left neighbour", {3, 2, 4, 6, 5, 9}, {0, 5}, {0, 2, 4, 6, 5, 5}},
        {"the last but one also takes its left neighbour", {1, 2, 3, 4, 9, 6}, {4}, {1, 2, 3, 4, 4, 6}},
        {"a later pixel sees the earlier correction", {1, 2, 9, 9, 5, 7}, {2, 3}, {1, 2, 5.5, 5.25, 5, 7}},
        {"indices beyond the last pixel or negative are no pixels", {1, 2, 3}, {3, 4000, -1}, {1, 2, 3}},
        {"a single value", {7}, {0, 1}, {0}},
    };
    for (const auto& c : cases) {
        // The correction works in place, so each case corrects a copy of its values.
        std::vector<double> v = c.values;
        WasatchDriver::correctBadPixels(v, c.bad);
        // Exact comparison works because the means are exact in binary. For bad pixels 2 and 3 the
        // first becomes (2 + 9) / 2 = 5.5, and the second (5.5 + 5) / 2 = 5.25.
        EXPECT_EQ(v, c.expected) << c.name;
    }
}

namespace {

class RecordingHost : public test::QuietAcquisitionHost {
public:
    // Holds just the latest limits, while layouts keeps the whole series and is read through
    // back().
    std::pair<int, int> limits{0, 0};
    std::vector<std::tuple<bool, bool, bool>> layouts;
    void setExposureLimits(int minimum, int maximum) override { limits = {minimum, maximum}; }
    void showWasatchLayout(bool connected, bool laserModel, bool laserOn) override
    {
        layouts.emplace_back(connected, laserModel, laserOn);
    }
};

class Wasatch : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    RecordingHost host;
    TSpectrometer spectrometer;
    // The last text shown, by panel number; a later text for the same panel replaces it.
    std::map<int, std::string> panels;
    // The fixture refers to the driver without owning it, so a connection left open would outlast
    // the test.
    WasatchDriver& d = wasatchDriver();

    void SetUp() override
    {
        setAcquisitionHost(&host);
        // The hooks capture this fixture, so TearDown has to remove them before it is destroyed.
        activeSpectrometerProvider() = [this] { return &spectrometer; };
        statusFeedback().statusPanel = [this](int panel, const std::string& text) { panels[panel] = text; };
        spectrometer.DeviceType = devicetype::Wasatch;
    }
    void TearDown() override
    {
        // Disconnecting comes first because it still reports limits and layout to the host. It
        // also covers a test that stopped early while connected.
        d.WasatchDisconnect();
        statusFeedback() = {};
        activeSpectrometerProvider() = nullptr;
        setAcquisitionHost(nullptr);
    }
    // The counts at a Raman shift of a spectrum read now.
    double countsAt(double shift)
    {
        SpekPtr s = NewSpek();
        EXPECT_TRUE(d.WasatchGetSpectrum(*s, 0, {}));
        // The index is the distance from the axis start in steps of dX, rounded to the nearest
        // point; this needs an evenly spaced axis. A shift before the start gives a negative
        // number, which turns into a huge index that at() rejects with an exception.
        const auto i = static_cast<std::size_t>(std::lround((shift - s->StartX) / s->dX));
        return s->OrdinatenWerte.at(i);
    }
};

} // namespace

TEST_F(Wasatch, TheRamanModelIsCooledWithinItsRangeAndItsBandsFollowTheLaserPower)
{
    std::vector<std::string> list;
    d.WasatchGetDeviceList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"WP-785 simulated  s/n: SIM-00517", "WP-VIS simulated  s/n: SIM-00312"}));
    ASSERT_TRUE(d.WasatchConnect(0));
    EXPECT_EQ(host.limits, std::make_pair(10, 20000)) << "the EEPROM's integration times";
    EXPECT_EQ(host.layouts.back(), std::make_tuple(true, true, false));
    EXPECT_TRUE(spectrometer.Wasatch_Laser);
    EXPECT_EQ(d.WasatchExcitation, 785);
    EXPECT_EQ(d.WasatchLaserPower, 30);
    EXPECT_TRUE(d.WasatchTecOn);
    EXPECT_EQ(d.WasatchTecTarget, -15) << "the EEPROM's lowest temperature";
    EXPECT_EQ(panels[1], "TEC temp.: 10.0°C") << "the detector cools from 20 °C";

    EXPECT_TRUE(d.WasatchSetTecTemperature(0));
    EXPECT_FALSE(d.WasatchSetTecTemperature(12.5));
    // One message in total means that the accepted target of 0 raised none. The refused 12.5
    // appears in the text as 12.
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0], "Temperature cannot be set: target temp. out of available temperature range\r\n"
                                 "( 12°C is not in -15 - 10  °C )");

    EXPECT_LT(countsAt(1001), 1000) << "laser off: dark level and noise";
    d.WasatchSetLaserOn(true);
    EXPECT_TRUE(d.WasatchGetLaserOn());
    d.WasatchSetLaserPower(0, 45);
    // Subtracting the counts at 1200 removes the level common to both shifts, leaving the part
    // that grows with laser power.
    const double at45 = countsAt(1001) - countsAt(1200);
    d.WasatchSetLaserPower(0, 90);
    const double at90 = countsAt(1001) - countsAt(1200);
    EXPECT_GT(at45, 3000);
    // Doubling the power from 45 to 90 should double the band; the tolerance of 0.1 leaves room
    // for noise.
    EXPECT_NEAR(at90 / at45, 2.0, 0.1) << "the device gets the fraction of full power";

    ASSERT_TRUE(d.WasatchDisconnect());
    EXPECT_EQ(host.limits, std::make_pair(1, 60000));
    EXPECT_EQ(host.layouts.back(), std::make_tuple(false, true, false));
    // The laser was still on before the disconnect, so disconnecting is what switches it off.
    EXPECT_FALSE(d.WasatchGetLaserOn());
}
