/*
 * Covers the sensor table, the intensity formula, the resampling of wavelength tables and the
 * driver that uses them, the latter against a simulated vendor library. A driver test lists the
 * devices, connects by list index, sets an exposure, prepares the measurement and then reads.
 * Setting an exposure invalidates the preparation, so the prepare call has to come between it and
 * the read. Scoped environment variables choose the simulator's behaviour and have to exist before
 * the listing. Failed calls are judged by the last prompt, by the time they take and by an
 * unchanged record.
 */
#include "acquisition/AvantesDriver.h"
#include "acquisition/WavelengthTable.h"

#include "core/Spectrum.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

using namespace ardeno;

namespace {

class Switches : public test::ScopedEnvironmentVariable {
public:
    explicit Switches(const char* value, const char* variable = "ARDENO_SIM_AVANTES")
        : ScopedEnvironmentVariable(variable, value)
    {
    }
};

// Besides returning the names, the call fills the driver's own device list, without which
// AvantesConnect has no valid index to work with.
std::vector<std::string> listed(AvantesDriver& d)
{
    std::vector<std::string> list;
    d.AvantesGetDeviceList(list);
    return list;
}

} // namespace

TEST(AvantesSensors, NamesAndMinimumExposures)
{
    // Codes 19 and 0 have no sensor name and get the default minimum exposure of 2.0.
    const struct {
        int code;
        const char* name;
        float min;
    } cases[] = {{1, "HAMS8378_256", 0.56f}, {5, "TCD1304", 0.01f}, {10, "ILX511", 1.05f},
                 {16, "HAMS11155", 0.002f},  {19, "", 2.0f},         {24, "HAMG9208_512", 0.01f},
                 {0, "", 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto [name, min] = avantesSensor(c.code);
        EXPECT_EQ(name, c.name);
        EXPECT_FLOAT_EQ(min, c.min);
    }
    // The first result is a quarter of 4000 / 2, that is 500, with equal times in the second and
    // third arguments. Halving the third doubles the result to 1000, and a factor of 0 gives 0
    // instead of a division by zero.
    EXPECT_DOUBLE_EQ(avantesCalibrated(4000, 100, 100, 2), 500);
    EXPECT_DOUBLE_EQ(avantesCalibrated(4000, 100, 50, 2), 1000);
    EXPECT_EQ(avantesCalibrated(4000, 100, 100, 0), 0);
}

TEST(WavelengthTable, ResamplesRisingFallingShortAndUnorderedTables)
{
    // Falling 1000 .. 200 nm: the spectrum starts at 200 nm with the values reversed.
    std::vector<double> xs, ys;
    // Each value equals its pixel number, so the order can be read off the result: pixel 2047 lies
    // at 200 nm and must come out first, pixel 0 at 1000 nm last.
    for (int p = 0; p < 2048; ++p) {
        xs.push_back(1000.0 - 800.0 * p / 2047.0);
        ys.push_back(p);
    }
    EquidistantSpectrum falling = ResampleWavelengthTable(xs, ys);
    EXPECT_NEAR(falling.StartX, 200.0, 1e-9);
    EXPECT_NEAR(falling.dX, 800.0 / 2047.0, 1e-12);
    ASSERT_EQ(falling.values.size(), 2048u);
    EXPECT_NEAR(falling.values.front(), 2047, 1e-6);
    EXPECT_NEAR(falling.values.back(), 0, 1e-6);

    // Uneven rising table: straight lines between the entries.
    EquidistantSpectrum rising = ResampleWavelengthTable({400, 401, 404}, {0, 10, 40});
    // Three points over 400 to 404 nm give a step of 2. The middle one, 402, lies a third of the
    // way from 401 to 404, so its value is 10 + 30 / 3 = 20.
    ASSERT_EQ(rising.values.size(), 3u);
    EXPECT_DOUBLE_EQ(rising.StartX, 400);
    EXPECT_DOUBLE_EQ(rising.dX, 2);
    EXPECT_NEAR(rising.values[1], 20, 1e-9);
    EXPECT_NEAR(rising.values[2], 40, 1e-9);

    // Too short: nothing; not monotonic: every point from inside the table.
    EXPECT_TRUE(ResampleWavelengthTable({500}, {1}).values.empty());
    EXPECT_TRUE(ResampleWavelengthTable({}, {}).values.empty());
    // The entry 505 after 520 breaks the rising order; there must still be one finite value per
    // entry.
    EquidistantSpectrum bumpy = ResampleWavelengthTable({500, 520, 505, 530}, {1, 2, 3, 4});
    ASSERT_EQ(bumpy.values.size(), 4u);
    for (double v : bumpy.values)
        EXPECT_TRUE(std::isfinite(v));
    // All wavelengths are equal, so the span is zero and an interpolation that divides by it would
    // give NaN or infinity. The loop accepts an empty result too.
    EquidistantSpectrum flat = ResampleWavelengthTable({500, 500, 500}, {1, 2, 3});
    for (double v : flat.values)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(AvantesDriver, ListsConnectsAndReadsEachDevice)
{
    test::ScopedPrompts prompts;
    AvantesDriver d;
    EXPECT_EQ(listed(d), (std::vector<std::string>{"SIM-10001", "SIM-10002"}));
    ASSERT_TRUE(d.AvantesConnect(0));
    EXPECT_EQ(d.AvantesDevices[0].SensorName, "ILX511");
    EXPECT_FLOAT_EQ(d.AvantesMinExposure, 1.05f);
    EXPECT_EQ(d.AvantesPixelCount, 2048);
    EXPECT_TRUE(d.AvantesDevices[0].ParamsDone);
    EXPECT_EQ(d.AvantesDevices[0].DeviceConfig[49427], 1) << "stand-alone flag set";
    ASSERT_TRUE(d.AvantesConnect(1));
    EXPECT_EQ(d.AvantesDevices[1].SensorName, "HAMS11071_2048x16");
    ASSERT_TRUE(d.AvantesConnect(1)) << "connecting again keeps one table per device";
    EXPECT_EQ(d.AvantesWavelengthLists[1].size(), 2048u);

    d.AvantesSetExposure(0, 5.5f);
    EXPECT_FALSE(d.AvantesDevices[0].ParamsDone);
    // The new exposure has just cleared ParamsDone, so the device is prepared again before it is
    // read.
    d.AvantesPrepareMeasure(0, {});
    SpekPtr s = NewSpek();
    ASSERT_TRUE(d.AvantesGetSpectrum(*s, 0, {}));
    EXPECT_EQ(s->AnzahlWerte, 2048);
    EXPECT_EQ(s->xachse, xunit::Nanometer);
    EXPECT_EQ(s->Text4, "avantes_acquired");
    EXPECT_FLOAT_EQ(static_cast<float>(s->BelichtungsZeit), 5.5f);
    EXPECT_NEAR(s->StartX, 200.0, 1e-6);
    EXPECT_GT(s->dX, 0);
    EXPECT_GT(d.MinMax, 0);

    // Intensity calibration: at the calibration's own integration time a quarter of raw / factor.
    d.AvantesSetExposure(1, 100);
    d.AvantesPrepareMeasure(1, {});
    SpekPtr raw = NewSpek(), calibrated = NewSpek();
    ASSERT_TRUE(d.AvantesGetSpectrum(*raw, 1, {}));
    d.AvantesIntensityCalibration = true;
    // Prepared again after the calibration was switched on, with the exposure unchanged, so that
    // the two records differ mainly by the calibration.
    d.AvantesPrepareMeasure(1, {});
    ASSERT_TRUE(d.AvantesGetSpectrum(*calibrated, 1, {}));
    const double ratio = calibrated->OrdinatenWerte[1000] / raw->OrdinatenWerte[1000];
    // With equal times the ratio is 0.25 / factor, so the two limits, about 0.096 and 0.179,
    // accept a factor between 1.4 and 2.6 at this pixel.
    EXPECT_GT(ratio, 0.25 / 2.6);
    EXPECT_LT(ratio, 0.25 / 1.4);
    EXPECT_TRUE(d.AvantesDisconnect());
    EXPECT_EQ(d.AvantesDevices[0].Handle, AvantesDriver::NoHandle);
    EXPECT_TRUE(prompts->shown.empty()) << prompts->shown.front();
}

TEST(AvantesDriver, FallingWavelengthsGiveAnAscendingSpectrumWithTheLinesInPlace)
{
    test::ScopedPrompts prompts;
    Switches falling("falling");
    AvantesDriver d;
    listed(d);
    ASSERT_TRUE(d.AvantesConnect(0));
    d.AvantesSetExposure(0, 2);
    d.AvantesPrepareMeasure(0, {});
    SpekPtr s = NewSpek();
    ASSERT_TRUE(d.AvantesGetSpectrum(*s, 0, {}));
    EXPECT_GT(s->dX, 0);
    // The stored table runs down from 1300 to 212 nm, and the record has to begin at the low end.
    EXPECT_NEAR(s->StartX, 1300.0 - 1088.0, 1e-6) << "the last pixel's wavelength";
    EXPECT_NEAR(test::peakAt(*s), 546.1, 1.0);
    d.AvantesDisconnect();
}

TEST(AvantesDriver, TheListNeverHoldsMoreThanSixteenNorMoreThanWritten)
{
    test::ScopedPrompts prompts;
    {
        Switches many("20", "ARDENO_SIM_AVANTES_DEVICES");
        AvantesDriver d;
        // The simulator announces 20 devices, and both the list and the stored count stop at 16.
        EXPECT_EQ(listed(d).size(), 16u);
        EXPECT_EQ(d.AvantesDeviceCount, 16);
    }
    {
        Switches overcount("overcount");
        AvantesDriver d;
        EXPECT_EQ(listed(d).size(), 2u);
        // Only indices 0 and 1 are valid here, whatever count the library announced, so index 2 is
        // refused without reaching for an entry that does not exist.
        EXPECT_FALSE(d.AvantesConnect(2)) << "an index the list does not hold";
    }
    {
        Switches none("no-device");
        AvantesDriver d;
        EXPECT_TRUE(listed(d).empty());
        ASSERT_FALSE(prompts->shown.empty());
        EXPECT_EQ(prompts->shown.back(), AvantesDriver::NoModuleText);
    }
}

TEST(AvantesDriver, FailuresShowTheirMessageAndLeaveTheSpectrumUnchanged)
{
    const struct {
        const char* switches;
        const char* fail;
        // True stands for a device that is connected and also prepared. A failed prepare therefore
        // has false here although AvantesConnect itself succeeds.
        bool connects;
        // Null means that no prompt may appear: the parameter call failing with -6 stops the
        // connect silently, whereas the same call failing with -9 is reported.
        const char* message;
    } cases[] = {
        {"activate", "", false, "Error opening device SIM-10001"},
        {"", "getparameter=-9", false,
         "Error in AVS_GetParameter, code -9\r\nError Message: Allocated Buffer Size too small"},
        {"", "getparameter=-6", false, nullptr},
        {"bad-range", "", false, "Avantes: device SIM-10001 reports an unusable pixel range (pixels 0 to 2048 of 2048)"},
        {"big-sensor", "", false,
         "Avantes: device SIM-10001 reports an unusable pixel range (pixels 0 to 19999 of 20000)"},
        {"", "prepare=-10", false, "Error in AVS_PrepareMeasData, code -10\r\nError Message: Invalid Pixel Range"},
        {"", "measure=-16", true, "Error in AVS_Measure, code -16\r\nError Message: Communication Error"},
        {"never-ready", "", true, "Avantes: no spectrum from device SIM-10001 within the expected time"},
        {"", "scope=-5", true, AvantesDriver::NoDataText},
        {"", "poll=-6", true, "Error in AVS_PollScan, code -6\r\nError Message: Timeout, no answer received from device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.switches) + c.fail);
        test::ScopedPrompts prompts;
        Switches switches(c.switches);
        Switches fail(c.fail, "ARDENO_SIM_AVANTES_FAIL");
        AvantesDriver d;
        // The short margin lets the case that never becomes ready give up well within the 2000 ms
        // allowed below.
        d.WaitMarginMs = 100;
        listed(d);
        const bool connected = d.AvantesConnect(0);
        // A failed preparation still connects, but leaves the device unprepared.
        const bool usable = connected && d.AvantesDevices[0].ParamsDone;
        EXPECT_EQ(usable, c.connects);
        if (connected) {
            d.AvantesSetExposure(0, 1);
            d.AvantesPrepareMeasure(0, {});
            SpekPtr s = NewSpek();
            s->AnzahlWerte = 3;
            s->OrdinatenWerte = {1, 2, 3};
            QElapsedTimer t;
            t.start();
            // This also runs for the device that connected without being prepared, so a read in
            // that state has to fail as well.
            EXPECT_FALSE(d.AvantesGetSpectrum(*s, 0, {}));
            EXPECT_LT(t.elapsed(), 2000) << "every wait is bounded";
            EXPECT_EQ(s->OrdinatenWerte, (std::vector<double>{1, 2, 3}));
        }
        if (c.message) {
            ASSERT_FALSE(prompts->shown.empty());
            // The last prompt is compared because an earlier step of the same case may have shown
            // one of its own.
            EXPECT_EQ(prompts->shown.back(), c.message);
        } else {
            EXPECT_TRUE(prompts->shown.empty());
        }
        d.AvantesDisconnect();
    }
}
