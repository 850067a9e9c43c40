/*
 * Exercises the spectrometer driver against a simulated vendor library, from listing and
 * connecting to reading spectra and failing in a controlled way. Scenario objects set environment
 * variables that steer the simulator, so they are created before the driver call they are meant to
 * influence. Listing fills the driver's device table, connecting loads the calibration kept in the
 * device, and a read turns the pixels into a record with an ascending axis. The failure tests put
 * known values into the record first and expect to find them again afterwards. The last test
 * covers the library loader itself, without a driver.
 */
#include "acquisition/AseqDriver.h"

#include "core/EventPump.h"
#include "core/Spectrum.h"
#include "platform/VendorLibrary.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdlib>

using namespace ardeno;

namespace {

// The simulator's failure switches (or another of its variables) for one test.
class SimulatorScenario : public test::ScopedEnvironmentVariable {
public:
    explicit SimulatorScenario(const char* value, const char* variable = "ARDENO_SIM_ASEQ")
        : ScopedEnvironmentVariable(variable, value)
    {
    }
};

// Lists before connecting because index 0 refers to an entry of that list. The result is that of
// the connect, and an exception from either call passes through to the test.
bool connectFirst(AseqDriver& d)
{
    std::vector<std::string> list;
    d.AseqGetDeviceList(list);
    return d.AseqConnect(0);
}

} // namespace

TEST(AseqDriver, ListsTheStoredModelAndSerialWithoutTheVendorPrefix)
{
    AseqDriver d;
    std::vector<std::string> list;
    d.AseqGetDeviceList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "SIM  s/n: 7315");
    // Listing alone already gives the one device found an exposure of 100, before any connect.
    EXPECT_EQ(d.AseqExposures, std::vector<int>{100});
}

TEST(AseqDriver, ReadsAWavelengthSpectrumWithAscendingAxis)
{
    AseqDriver d;
    ASSERT_TRUE(connectFirst(d));
    EXPECT_FALSE(d.AseqReversed);
    d.AseqSetExposure(0, 20);
    SpekPtr s = NewSpek();
    ASSERT_TRUE(d.AseqGetSpectrum(*s, 0, {}));
    EXPECT_EQ(s->AnzahlWerte, 3647);
    EXPECT_EQ(s->OrdinatenWerte.size(), 3647u);
    EXPECT_EQ(s->xachse, xunit::Nanometer);
    EXPECT_EQ(s->Text4, "ASEQ_acquired");
    EXPECT_EQ(s->BelichtungsZeit, 20);
    EXPECT_NEAR(s->StartX, 200.0, 1e-3);
    EXPECT_GT(s->dX, 0);
    // The 546.1 nm line stands well above the continuum after dark subtraction.
    const auto at = [&](double nm) { return s->OrdinatenWerte[static_cast<std::size_t>((nm - s->StartX) / s->dX)]; };
    // The lambda truncates the distance from StartX, divided by dX, to an index, so the line is
    // looked up 346.1 nm after the start at 200. It checks no bounds, so wavelengths have to lie
    // within the spectrum.
    EXPECT_GT(at(546.1), 3 * at(520.0));
    d.AseqDisconnect();
}

TEST(AseqDriver, FallingStoredWavelengthsGiveAnAscendingSpectrumFromTheSamePixels)
{
    AseqDriver d, plain;
    // The switch has to be in place before the connect, since the direction of the stored
    // wavelengths is already known to the driver right after it.
    SimulatorScenario reversed("reversed");
    ASSERT_TRUE(connectFirst(d));
    EXPECT_TRUE(d.AseqReversed);
    d.AseqSetExposure(0, 20);
    SpekPtr s = NewSpek();
    ASSERT_TRUE(d.AseqGetSpectrum(*s, 0, {}));
    EXPECT_GT(s->dX, 0);
    // The emission line must still sit at its wavelength.
    EXPECT_NEAR(test::peakAt(*s), 546.1, 1.0);
}

TEST(AseqDriver, AveragingAsksTheDeviceForAllScansInOneRead)
{
    AseqDriver d;
    ASSERT_TRUE(connectFirst(d));
    d.AseqSetExposure(0, 2);
    AcquisitionContext averaging;
    averaging.Averaging = true;
    averaging.AverageNumber = 20;
    SpekPtr s = NewSpek();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(d.AseqGetSpectrum(*s, 0, averaging));
    EXPECT_EQ(d.AseqScanMode, 3);
    EXPECT_EQ(d.AseqScans, 20);
    // The scans take 20 * 2 = 40 ms in total; the limit of 35 leaves some room for timer
    // granularity, yet a single 2 ms scan would miss it clearly.
    EXPECT_GE(t.elapsed(), 35); // 20 scans of 2 ms inside the device
}

TEST(AseqDriver, SensitivityCorrectionAndPixelAxis)
{
    AseqDriver d;
    ASSERT_TRUE(connectFirst(d));
    d.AseqSetExposure(0, 10);
    // Without the stored calibration the axis counts pixels, starting at 0 in steps of 1.
    d.AseqInternalCalibration = false;
    SpekPtr raw = NewSpek();
    ASSERT_TRUE(d.AseqGetSpectrum(*raw, 0, {}));
    EXPECT_EQ(raw->xachse, xunit::Pixel);
    EXPECT_EQ(raw->StartX, 0);
    EXPECT_EQ(raw->dX, 1);
    d.AseqSensitivityCorrection = true;
    // The factor is overwritten after the connect, when the table of device 0 exists, and only for
    // pixel 100, so pixel 1800 below still shows the effect of its own factor.
    d.AseqCorrections[0][100] = 0; // a zero factor yields 0
    SpekPtr corrected = NewSpek();
    ASSERT_TRUE(d.AseqGetSpectrum(*corrected, 0, {}));
    EXPECT_EQ(corrected->OrdinatenWerte[100], 0);
    // The two records come from separate reads and need not match exactly, so the corrected value
    // may fall up to 10 % below the raw one.
    EXPECT_GT(corrected->OrdinatenWerte[1800], raw->OrdinatenWerte[1800] * 0.9);
}

struct FailureCase {
    const char* flags;
    bool connects;
    const char* message; // expected start of the message shown
};

TEST(AseqDriver, FailuresAreReportedAndLeaveTheSpectrumUnchanged)
{
    // The first four cases already fail while connecting. The last two connect normally and fail
    // in the read, which is where the record must stay as it was.
    const FailureCase cases[] = {
        {"refuse-connect", false, nullptr},
        {"bad-format", false, "ASEQ: the device reports an unusable frame format"},
        {"silent-format", false, "ASEQ: the device reports an unusable frame format"},
        {"short-flash", false, "ASEQ: the calibration stored in the device is incomplete"},
        {"never-ready", true, AseqDriver::TimeoutText},
        {"status-error", true, AseqDriver::FatalText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        test::ScopedPrompts prompts;
        SimulatorScenario scenario(c.flags);
        AseqDriver d;
        const bool connected = connectFirst(d);
        ASSERT_EQ(connected, c.connects);
        if (connected) {
            d.AseqSetExposure(0, 1);
            SpekPtr s = NewSpek();
            s->OrdinatenWerte = {1, 2, 3};
            s->AnzahlWerte = 3;
            EXPECT_FALSE(d.AseqGetSpectrum(*s, 0, {}));
            EXPECT_EQ(s->OrdinatenWerte, (std::vector<double>{1, 2, 3}));
            EXPECT_EQ(s->AnzahlWerte, 3);
        }
        // A refused connect is expected to show nothing, so a null message checks for silence and
        // does not skip the check.
        if (c.message) {
            ASSERT_FALSE(prompts->shown.empty());
            EXPECT_TRUE(prompts->shown.back().starts_with(c.message)) << prompts->shown.back();
        } else {
            EXPECT_TRUE(prompts->shown.empty());
        }
    }
}

TEST(AseqDriver, ANonNumericStoredWavelengthStopsTheConnectWithTheConversionError)
{
    SimulatorScenario scenario("bad-number");
    AseqDriver d;
    EXPECT_THROW(connectFirst(d), ConvertError);
    // The device is released: the library answers the frame format call of a connected
    // device only.
    platform::VendorLibrary lib("spectrlib_shared.dll");
    std::uint16_t first = 0, last = 0, pixels = 0;
    std::uint8_t reduction = 0;
    using GetFormatFn = int (*)(std::uint16_t*, std::uint16_t*, std::uint8_t*, std::uint16_t*);
    // Loading the same library again within one process reaches the copy the driver uses, so the
    // call sees the driver's connection state. The result -1 therefore shows that the connect,
    // although left by an exception, did not keep the device open.
    EXPECT_EQ(lib.function<GetFormatFn>("aseqGetFrameFormat")(&first, &last, &reduction, &pixels), -1);
}

TEST(AseqDriver, ADeviceCountThatCannotBeOneIsAClearError)
{
    // The count appears in the error text as the library gave it, so 128 must end in "(128)". The
    // list and the driver's own count stay empty and 0, which leaves no index for a later connect
    // to use.
    for (const char* count : {"-1", "128", "2000000000"}) {
        SCOPED_TRACE(count);
        SimulatorScenario scenario(count, "ARDENO_SIM_ASEQ_DEVICES");
        AseqDriver d;
        std::vector<std::string> list;
        try {
            d.AseqGetDeviceList(list);
            // Reached only when the listing did not throw.
            FAIL();
        } catch (const platform::VendorLibraryError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("ASEQ: the library reports an unusable device count (") +
                                                 count + ")");
        }
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(d.AseqDeviceCount, 0);
    }
}

TEST(AseqDriver, ADisconnectInsideTheWaitEndsTheReadAtOnce)
{
    test::ScopedPrompts prompts;
    AseqDriver d;
    ASSERT_TRUE(connectFirst(d));
    d.AseqSetExposure(0, 150); // long enough for the wait to let commands run
    const auto savedDelay = eventPump().delay;
    // The pump is shared by the whole program, so its delay function is saved first. The
    // replacement disconnects the device from inside the read's own wait, as a user command
    // handled there could.
    eventPump().delay = [&d](int) { d.AseqDisconnect(); };
    SpekPtr s = NewSpek();
    s->OrdinatenWerte = {1, 2, 3};
    QElapsedTimer t;
    t.start();
    const bool read = d.AseqGetSpectrum(*s, 0, {});
    // Restored before the first check, because a failed ASSERT leaves the test at once and the
    // replacement holds a reference to the local driver.
    eventPump().delay = savedDelay;
    EXPECT_FALSE(read);
    EXPECT_LT(t.elapsed(), 1000); // not the time-out of a device that never answers
    EXPECT_EQ(s->OrdinatenWerte, (std::vector<double>{1, 2, 3}));
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_EQ(prompts->shown.back(), AseqDriver::NotConnectedText);
}

TEST(VendorLibrary, AMissingLibraryOrSymbolIsAClearError)
{
    platform::VendorLibrary missing("nosuchvendor.dll");
    try {
        missing.load();
        FAIL();
    } catch (const platform::VendorLibraryError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("The driver library \"nosuchvendor.dll\" is not available"));
    }
    // The table maps ordinals to symbol names. 9 leads to a symbol the library has, 99 to a name
    // it lacks, and 7 is not in the table; both of the latter must throw.
    platform::VendorLibrary aseq("spectrlib_shared.dll", {{9, "aseqDeviceCount"}, {99, "nothere"}});
    EXPECT_NO_THROW(aseq.ordinal(9));
    EXPECT_THROW(aseq.ordinal(99), platform::VendorLibraryError);
    EXPECT_THROW(aseq.ordinal(7), platform::VendorLibraryError);
    // The extension is dropped regardless of its case, while the case of the name itself is kept.
    EXPECT_EQ(platform::VendorLibrary::linuxFileName("FTD2XX.DLL"), "libFTD2XX.so");
}
