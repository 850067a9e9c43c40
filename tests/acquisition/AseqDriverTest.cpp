#include "acquisition/AseqDriver.h"

#include "core/Spectrum.h"
#include "platform/VendorLibrary.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdlib>

using namespace ardeno;

namespace {

// Sets the simulator's failure switches for one test.
class SimulatorScenario {
public:
    explicit SimulatorScenario(const char* flags) { ::setenv("ARDENO_SIM_ASEQ", flags, 1); }
    ~SimulatorScenario() { ::unsetenv("ARDENO_SIM_ASEQ"); }
};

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
    EXPECT_EQ(list[0], "LR1  s/n: 7315");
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
    EXPECT_GT(at(546.1), 3 * at(520.0));
    d.AseqDisconnect();
}

TEST(AseqDriver, FallingStoredWavelengthsGiveAnAscendingSpectrumFromTheSamePixels)
{
    AseqDriver d, plain;
    SimulatorScenario reversed("reversed");
    ASSERT_TRUE(connectFirst(d));
    EXPECT_TRUE(d.AseqReversed);
    d.AseqSetExposure(0, 20);
    SpekPtr s = NewSpek();
    ASSERT_TRUE(d.AseqGetSpectrum(*s, 0, {}));
    EXPECT_GT(s->dX, 0);
    // The emission line must still sit at its wavelength.
    std::size_t peak = 0;
    for (std::size_t i = 0; i < s->OrdinatenWerte.size(); ++i)
        if (s->OrdinatenWerte[i] > s->OrdinatenWerte[peak])
            peak = i;
    EXPECT_NEAR(s->StartX + static_cast<double>(peak) * s->dX, 546.1, 1.0);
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
    EXPECT_GE(t.elapsed(), 35); // 20 scans of 2 ms inside the device
}

TEST(AseqDriver, SensitivityCorrectionAndPixelAxis)
{
    AseqDriver d;
    ASSERT_TRUE(connectFirst(d));
    d.AseqSetExposure(0, 10);
    d.AseqInternalCalibration = false;
    SpekPtr raw = NewSpek();
    ASSERT_TRUE(d.AseqGetSpectrum(*raw, 0, {}));
    EXPECT_EQ(raw->xachse, xunit::Pixel);
    EXPECT_EQ(raw->StartX, 0);
    EXPECT_EQ(raw->dX, 1);
    d.AseqSensitivityCorrection = true;
    d.AseqCorrections[0][100] = 0; // a zero factor yields 0
    SpekPtr corrected = NewSpek();
    ASSERT_TRUE(d.AseqGetSpectrum(*corrected, 0, {}));
    EXPECT_EQ(corrected->OrdinatenWerte[100], 0);
    EXPECT_GT(corrected->OrdinatenWerte[1800], raw->OrdinatenWerte[1800] * 0.9);
}

struct FailureCase {
    const char* flags;
    bool connects;
    const char* message; // expected start of the message shown
};

TEST(AseqDriver, FailuresAreReportedAndLeaveTheSpectrumUnchanged)
{
    const FailureCase cases[] = {
        {"refuse-connect", false, nullptr},
        {"bad-format", false, "ASEQ: the device reports an unusable frame format"},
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
    platform::VendorLibrary aseq("spectrlib_shared.dll", {{9, "aseqDeviceCount"}, {99, "nothere"}});
    EXPECT_NO_THROW(aseq.ordinal(9));
    EXPECT_THROW(aseq.ordinal(99), platform::VendorLibraryError);
    EXPECT_THROW(aseq.ordinal(7), platform::VendorLibraryError);
    EXPECT_EQ(platform::VendorLibrary::linuxFileName("FTD2XX.DLL"), "libFTD2XX.so");
}
