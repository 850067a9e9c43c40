/*
 * Runs two spectrometer drivers against simulated devices whose behaviour is switched through
 * environment variables. A driver is used in a set order: list the devices, connect by list index,
 * set the exposure, read a spectrum, disconnect. The tests check the pixel count, the wavelength
 * axis and the peak position of what is read, and that failures end in a recorded prompt or an
 * exception with the spectrum left empty. The Brennix tests build their driver locally, while the
 * OceanOptics tests share one through a fixture that also records the status panel texts.
 */
#include "acquisition/BrennixDriver.h"
#include "acquisition/OceanOpticsDriver.h"

#include "core/Errors.h"
#include "core/Spectrum.h"
#include "core/StatusFeedback.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <map>

using namespace ardeno;

TEST(BrennixDriver, PixelCountAndWavelengthOfAPixel)
{
    // The count is the number directly before the '#': "BRX512-1024#7" gives 1024, not 512.
    // Without a '#' the digits are not used, so "BRX512 7" falls back to 2048, as does an empty
    // name.
    const struct {
        const char* id;
        int pixels;
    } cases[] = {{"BRX512#7", 512}, {"BRX512-1024#7", 1024}, {"BRX512 7", 2048}, {"BRX2048#512", 2048}, {"", 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(BrennixDriver::pixelCountOf(c.id), c.pixels) << c.id;
    // The third coefficient is the base of the axis: pixel 13 lies 6.5 above its 300.
    EXPECT_DOUBLE_EQ(BrennixDriver::wavelength({1, 0, 300, 0}, 13), 306.5);
}

TEST(BrennixDriver, ReadsTheDevicesPixelsOnAWavelengthAxis)
{
    test::ScopedPrompts prompts;
    BrennixDriver d;
    std::vector<std::string> list;
    d.BrennixGetDeviceList(list);
    ASSERT_EQ(list, std::vector<std::string>{"BRX1024 simulated#SIM-41"});
    EXPECT_EQ(d.BrennixExposures, std::vector<int>{100});
    ASSERT_TRUE(d.BrennixConnect(0, list[0]));
    EXPECT_DOUBLE_EQ(d.BrennixCoefficientLists[0][2], 350.0);
    EXPECT_EQ(d.BrennixPixelCounts[0], 1024);
    d.BrennixSetExposure(0, 5);
    SpekPtr s = NewSpek();
    ASSERT_TRUE(d.BrennixGetSpectrum(*s, 0, {}));
    // Dropping the 13 black pixels leaves 1011 values, and the axis has to begin at the wavelength
    // of pixel 13. If it still began at pixel 0, every line would be shifted by 13 pixels, which
    // the peak check below would show.
    EXPECT_EQ(s->AnzahlWerte, 1024 - 13) << "without the black pixels";
    EXPECT_EQ(s->Text4, "brennix_acquired");
    EXPECT_EQ(s->xachse, xunit::Nanometer);
    EXPECT_NEAR(s->StartX, BrennixDriver::wavelength(d.BrennixCoefficientLists[0], 13), 1e-9);
    EXPECT_NEAR(test::peakAt(*s), 546.1, 1.0);
    // The flag takes effect at the next read, without a new connect.
    d.BrennixShowBlackPixels = true;
    ASSERT_TRUE(d.BrennixGetSpectrum(*s, 0, {}));
    EXPECT_EQ(s->AnzahlWerte, 1024);
    EXPECT_FALSE(d.BrennixConnect(1, "BRX1024 simulated#SIM-42")) << "an index the list does not hold";
    // The refused index accounts for the single prompt of the whole test; the successful steps
    // before it were silent.
    EXPECT_TRUE(prompts->shown.size() == 1);
    d.BrennixDisconnect();
}

TEST(BrennixDriver, FailuresAreReportedAndEveryScanWaitEnds)
{
    const struct {
        const char* switches;
        bool connects;
        const char* message;
    } cases[] = {
        {"unprintable", false, "No calibration coefficients retrieved: invalid data"},
        {"answer-2", true, BrennixDriver::TimeoutText},
        {"answer-3", true, BrennixDriver::FatalText},
        {"always-1", true, BrennixDriver::TimeoutText},
        {"answer-7", true, BrennixDriver::TimeoutText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        test::ScopedPrompts prompts;
        BrennixDriver d;
        // A short margin lets the timeout cases finish well within the 2000 ms bound below.
        d.WaitMarginMs = 100;
        std::vector<std::string> list;
        d.BrennixGetDeviceList(list);
        // The switch is set after listing, so the fault strikes the connect or the read and
        // list.at(0) still finds a device.
        test::ScopedEnvironmentVariable sim("ARDENO_SIM_BRENNIX", c.switches);
        EXPECT_EQ(d.BrennixConnect(0, list.at(0)), c.connects);
        if (c.connects) {
            d.BrennixSetExposure(0, 1);
            SpekPtr s = NewSpek();
            QElapsedTimer t;
            t.start();
            EXPECT_FALSE(d.BrennixGetSpectrum(*s, 0, {}));
            EXPECT_LT(t.elapsed(), 2000);
            EXPECT_EQ(s->AnzahlWerte, 0);
        }
        ASSERT_FALSE(prompts->shown.empty());
        // The last prompt is compared, so a case may show other messages before it.
        EXPECT_EQ(prompts->shown.back(), c.message);
    }
    test::ScopedPrompts prompts;
    BrennixDriver d;
    std::vector<std::string> list;
    d.BrennixGetDeviceList(list);
    test::ScopedEnvironmentVariable sim("ARDENO_SIM_BRENNIX", "non-numeric");
    // Coefficients that are no numbers throw out of the connect, unlike the unprintable ones
    // above, which make it return false with a prompt.
    EXPECT_THROW(d.BrennixConnect(0, list.at(0)), Error);
}

namespace {

class OceanOptics : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    std::map<int, std::string> panels;
    OceanOpticsDriver d;
    void SetUp() override
    {
        // The hook captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed; otherwise a later status text would be written into a dead map.
        statusFeedback().statusPanel = [this](int panel, const std::string& text) { panels[panel] = text; };
    }
    void TearDown() override
    {
        d.OceanOpticsDisconnect();
        statusFeedback().statusPanel = nullptr;
    }
    // A failed ASSERT leaves this helper but not the calling test, which then continues with its
    // next statement.
    void connect()
    {
        std::vector<std::string> list;
        d.OceanOpticsGetDeviceList(list);
        ASSERT_EQ(list, std::vector<std::string>{"QE65000 simulated  s/n: SIM-QEB1187"});
        ASSERT_TRUE(d.OceanOpticsConnect(0));
    }
};

} // namespace

TEST_F(OceanOptics, DarkPixelsAreLeftOutAndTheAxisAscends)
{
    // With the falling table the step must still be positive and the peak still near 546.1.
    // Reversing the axis without the values, or the values without the axis, would move the peak.
    for (const char* sim : {"", "falling"}) {
        SCOPED_TRACE(sim);
        test::ScopedEnvironmentVariable switches("ARDENO_SIM_OCEANOPTICS", sim);
        connect();
        EXPECT_EQ(d.OceanOpticsDarkPixels, 20);
        EXPECT_EQ(panels[1], "") << "no cooler";
        d.OceanOpticsSetExposure(0, 5);
        SpekPtr s = NewSpek();
        ASSERT_TRUE(d.OceanOpticsGetSpectrum(*s, 0, {}));
        EXPECT_EQ(s->AnzahlWerte, 2048);
        EXPECT_EQ(s->Text4, "oceanoptics_acquired");
        EXPECT_EQ(s->BelichtungsZeit, 5);
        EXPECT_GT(s->dX, 0);
        EXPECT_NEAR(test::peakAt(*s), 546.1, 1.0);
        // With nothing skipped, the 20 dark pixels join the 2048 others, giving 2068. The same
        // driver serves the second pass, which expects 2048 again, so this zero must not outlast
        // the disconnect, listing and connect in between.
        d.OceanOpticsSkipDarkPixels = 0;
        ASSERT_TRUE(d.OceanOpticsGetSpectrum(*s, 0, {}));
        EXPECT_EQ(s->AnzahlWerte, 2068);
        d.OceanOpticsDisconnect();
    }
}

TEST_F(OceanOptics, TheCoolerShowsItsTemperatureAndFailuresAreReported)
{
    test::ScopedEnvironmentVariable switches("ARDENO_SIM_OCEANOPTICS", "cooler");
    connect();
    EXPECT_EQ(panels[1], "TEC temp.: uncooled");
    // The flag alone does not change the panel; the text is renewed by the status update that
    // follows.
    d.OceanOpticsTECEnabled = 1;
    d.OceanOpticsUpdateStatus();
    EXPECT_EQ(panels[1], "TEC temp.: 12°C");

    // An invalid spectrum is reported by a prompt and a false result, whereas a failing library
    // call throws. Both leave the spectrum empty.
    switches.set("invalid");
    SpekPtr s = NewSpek();
    EXPECT_FALSE(d.OceanOpticsGetSpectrum(*s, 0, {}));
    EXPECT_EQ(prompts->shown, std::vector<std::string>{OceanOpticsDriver::InvalidSpectrumText});
    switches.set("failing-call");
    EXPECT_THROW(d.OceanOpticsGetSpectrum(*s, 0, {}), OceanOpticsError);
    EXPECT_EQ(s->AnzahlWerte, 0);
}
