// The serial spectrometers against simulated devices on a pseudo-terminal pair, and the
// decoding of their frames.

#include "acquisition/AseqDriver.h"
#include "acquisition/SerialSpectrometers.h"

#include "core/Spectrum.h"
#include "platform/SerialPort.h"

#include "support/QuietAcquisitionHost.h"
#include "support/SerialPeer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Builds a frame from ints, so values from 0x80 up need no cast where char is signed, and zero
// bytes are kept instead of ending the text as in a C string.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

// Position of the largest value, the first one if several are equal, and 0 for an empty vector.
std::size_t peakIndex(const std::vector<double>& y)
{
    return static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin());
}

// Looks for a prompt equal to the whole text; a longer message that merely contains it does not
// count.
bool contains(const std::vector<std::string>& shown, const char* text)
{
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

} // namespace

TEST(GalvaneFrame, DecodesAbsoluteAndDifferenceBytes)
{
    struct Case {
        const char* name;
        std::string frame;
        std::vector<double> pixels; // empty: the frame is too short
    };
    // Brings the frame without a start byte to 110 bytes, above the 101 it needs. The first of
    // these bytes is also the third pixel of that case, a difference of 1.
    const std::string pad(100, '\x01');
    // 0x80 announces an absolute value in the next two bytes, high byte first: 0x12 0x34 is 4660.
    // Any other byte is a signed difference from the pixel before: 0xFE is -2 and gives 4658.
    // Without a start byte, eight bytes are skipped and counting begins at 65535: 3 gives 65538,
    // 0xFF gives 65537 and the padding 65538.
    const Case cases[] = {
        {"absolute, difference, absolute", bytes({0x80, 0x12, 0x34, 0xFE, 0x80, 0x00, 0x10}), {4660, 4658, 16}},
        {"start at byte 5", bytes({1, 2, 3, 4, 5, 0x80, 0x00, 0x07, 0x02, 0x01}), {7, 9, 10}},
        {"no start byte: from byte 8, the first from 65535", std::string(8, '\x09') + bytes({3, 0xFF}) + pad,
         {65538, 65537, 65538}},
        {"frame ends inside a pixel", bytes({0x80, 0x12, 0x34, 0x80, 0x00}), {}},
        {"fewer than 101 bytes without a start", std::string(50, '\x01'), {}},
        {"empty", std::string(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three pixels are asked for. If the frame ends before the third is complete, the result
        // is empty as a whole: the pixel 0x12 0x34 decoded before the cut is not handed out.
        const auto y = decodeGalvaneFrame(c.frame, 3);
        if (c.pixels.empty())
            EXPECT_FALSE(y.has_value());
        else
            EXPECT_EQ(y, std::optional<std::vector<double>>(c.pixels));
    }
}

// Records what the drivers set on the main window's exposure field.
class ExposureFieldHost : public test::QuietAcquisitionHost {
public:
    // Both setters write to one list, so the tests also check the order in which caption and
    // minimum are set.
    std::vector<std::string> calls;
    void setExposureLabel(const std::string& text) override { calls.push_back("label " + text); }
    void setExposureMinimum(int minimum) override { calls.push_back("minimum " + std::to_string(minimum)); }
};

// Installs the recording host for each test and removes it afterwards, because the global pointer
// must not outlive the host in this fixture.
class SerialSpectrometers : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    ExposureFieldHost host;
    void SetUp() override { setAcquisitionHost(&host); }
    void TearDown() override { setAcquisitionHost(nullptr); }
};

TEST_F(SerialSpectrometers, GalvaneListsAcknowledgingPortsConnectsAndReads)
{
    test::SerialPeer device("galvane"), silent("galvane", {"silent"});
    ASSERT_TRUE(device.ready() && silent.ready());
    // One port that stays silent, one that acknowledges and one that cannot be opened; only the
    // second may be listed.
    test::ScopedSerialPorts ports({silent.port(), device.port(), "/nonexistent/ttyUSB9"});
    GalvaneDriver d;
    std::vector<std::string> list;
    d.getDeviceList(list);
    EXPECT_EQ(list, std::vector<std::string>{device.port()});

    // The index counts within the list just found, not within all ports of the system, where this
    // device comes second.
    ASSERT_TRUE(d.connect(0));
    d.setExposure(0, 20);
    // A new exposure gives the exposure field its caption and lowest value.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"label exposure (msec)", "minimum 1"}));
    SpekPtr s = NewSpek();
    ASSERT_TRUE(d.read(*s, 0, {}));
    EXPECT_EQ(s->AnzahlWerte, 2048);
    EXPECT_EQ(s->xachse, xunit::Pixel);
    EXPECT_EQ(s->Text4, "Galvaneoptics_acquired");
    EXPECT_EQ(s->BelichtungsZeit, 20);
    // The simulated spectrum peaks at pixel 700, so a decoding shifted by even one pixel fails
    // here.
    EXPECT_EQ(peakIndex(s->OrdinatenWerte), 700u);
    // The changed exposure went out before the scan.
    const std::vector<std::string> log = device.commands();
    // The last five commands are taken by iterator below, so the log must hold at least that many.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
              (std::vector<std::string>{"I 20", "A 1", "b", "K 0", "S"}));

    // Unchanged settings are not sent again.
    ASSERT_TRUE(d.read(*s, 0, {}));
    // The first read ended with five commands, two of them settings, I 20 and A 1. The second read
    // leaves these out and adds only the other three.
    EXPECT_EQ(device.commands().size(), log.size() + 3);
    // Drops the earlier calls, so the list below shows only what disconnecting sets: the minimum,
    // without a caption.
    host.calls.clear();
    EXPECT_TRUE(d.disconnect());
    EXPECT_EQ(host.calls, std::vector<std::string>{"minimum 1"});
}

TEST_F(SerialSpectrometers, GalvaneRefusesASilentPortAndKeepsTheSpectrumOfAShortFrame)
{
    test::SerialPeer silent("galvane", {"silent"}), shortFrame("galvane", {"short"}), noStart("galvane", {"nostart"});
    ASSERT_TRUE(silent.ready() && shortFrame.ready() && noStart.ready());
    test::ScopedSerialPorts ports({silent.port(), shortFrame.port(), noStart.port()});
    GalvaneDriver d;
    std::vector<std::string> list;
    d.getDeviceList(list);
    // The answering ports, in the order of their names (the peers' folders are random).
    ASSERT_EQ(list.size(), 2u);
    const int shortIndex = list[0] == shortFrame.port() ? 0 : 1;
    ASSERT_EQ(list[static_cast<std::size_t>(shortIndex)], shortFrame.port());
    ASSERT_EQ(list[static_cast<std::size_t>(1 - shortIndex)], noStart.port());

    d.setExposure(0, 5);
    // A device that does not acknowledge the probe is not connected.
    d.Ports = {silent.port()};
    EXPECT_FALSE(d.connect(0));
    d.Ports = list;

    ASSERT_TRUE(d.connect(shortIndex));
    SpekPtr spec = NewSpek();
    // Values set beforehand show that a failed read leaves the spectrum as it was; the read may
    // store its result only once the frame is complete.
    spec->OrdinatenWerte = {1, 2, 3};
    spec->AnzahlWerte = 3;
    EXPECT_FALSE(d.read(*spec, 0, {}));
    EXPECT_EQ(spec->OrdinatenWerte, (std::vector<double>{1, 2, 3}));
    // A frame that stops early is reported as a timeout, with the text of AseqDriver.
    EXPECT_TRUE(contains(prompts->shown, AseqDriver::TimeoutText));
    // The driver is disconnected before it is connected to the other port.
    d.disconnect();

    // A frame without start byte decodes from byte 8.
    ASSERT_TRUE(d.connect(1 - shortIndex));
    ASSERT_TRUE(d.read(*spec, 0, {}));
    EXPECT_EQ(spec->AnzahlWerte, 2048);
    // 65535 plus a first difference of 3, as in the frame test above.
    EXPECT_EQ(spec->OrdinatenWerte[0], 65538);
    d.disconnect();
}

TEST_F(SerialSpectrometers, GalvaneRefusesAReplyOfRandomBytes)
{
    test::SerialPeer noisy("galvane", {"noise"});
    ASSERT_TRUE(noisy.ready());
    test::ScopedSerialPorts ports({noisy.port()});
    GalvaneDriver d;
    std::vector<std::string> list;
    d.getDeviceList(list);
    // Random bytes are enough to be listed and connected, so the refusal has to come from the
    // check of the decoded frame in read().
    ASSERT_EQ(list, std::vector<std::string>{noisy.port()});
    ASSERT_TRUE(d.connect(0));
    SpekPtr spec = NewSpek();
    spec->OrdinatenWerte = {1, 2, 3};
    spec->AnzahlWerte = 3;
    EXPECT_FALSE(d.read(*spec, 0, {}));
    EXPECT_EQ(spec->OrdinatenWerte, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(contains(prompts->shown, GalvaneDriver::NotAFrameText));
    d.disconnect();
    // The decoder's own range: a count from 0 to 65535, the first difference from 65535 above.
    EXPECT_TRUE(plausibleGalvaneFrame({0, 65535, 65538}));
    EXPECT_FALSE(plausibleGalvaneFrame({-1, 3}));
    // A signed difference byte adds at most 127, so a first pixel can reach 65662 but not 65663.
    EXPECT_FALSE(plausibleGalvaneFrame({65535 + 128}));
}

TEST_F(SerialSpectrometers, SpectryxReadsAWavelengthSpectrum)
{
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        std::size_t peak; // index of the strongest line
    };
    // Lines at pixel 500 (550.0 nm) of a table from 350.0 nm in steps of 0.4 nm.
    const Case cases[] = {{"rising wavelengths", {}, 500}, {"falling wavelengths", {"falling"}, 1099}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SerialPeer device("spectryx", c.switches);
        ASSERT_TRUE(device.ready());
        test::ScopedSerialPorts ports({device.port()});
        SpectryxDriver d;
        std::vector<std::string> list;
        d.getDeviceList(list);
        ASSERT_EQ(list, std::vector<std::string>{device.port()});
        ASSERT_TRUE(d.connect(0));
        SpekPtr s = NewSpek();
        ASSERT_TRUE(d.read(*s, 0, {}));
        EXPECT_EQ(s->AnzahlWerte, 1600);
        EXPECT_EQ(s->xachse, xunit::Nanometer);
        EXPECT_EQ(s->yachse, yunit::Intensity);
        EXPECT_EQ(s->BelichtungsZeit, 100);
        // The axis starts at the lowest wavelength with a positive step in both cases, whichever
        // way the device's table runs.
        EXPECT_NEAR(s->StartX, 350.0, 1e-9);
        EXPECT_NEAR(s->dX, 0.4, 1e-9);
        // The table itself keeps the order of the device. Its second entry is 350.0 + 0.4 = 350.4
        // when rising; when falling it starts at 350.0 + 1599 * 0.4 = 989.6, so the second is
        // 989.2.
        EXPECT_NEAR(d.SpectryxTable[1].first, c.switches.empty() ? 350.4 : 989.2, 1e-9);
        EXPECT_EQ(peakIndex(s->OrdinatenWerte), c.peak);
        // Listing, connecting and the first read together send just this one command.
        EXPECT_EQ(device.commands(), std::vector<std::string>{"v00000"});
        // The port closes after each read and opens again for the next.
        ASSERT_TRUE(d.read(*s, 0, {}));
        host.calls.clear();
        EXPECT_TRUE(d.disconnect());
        // The wavelengths belong to the connected device, so disconnecting empties the table.
        EXPECT_TRUE(d.SpectryxTable.empty());
        EXPECT_EQ(host.calls, std::vector<std::string>{"minimum 1"});
    }
}

TEST_F(SerialSpectrometers, SpectryxRefusesShortFramesAndAFlatTable)
{
    // Each case pairs a fault of the device with the message it must raise. Equal wavelengths give
    // a step of zero, from which no axis can be built.
    const struct {
        const char* name;
        const char* sw;
        const char* message;
    } cases[] = {{"short reply", "short", SpectryxDriver::IncompleteFrameText},
                 {"all wavelengths equal", "equal", SpectryxDriver::UnusableTableText},
                 {"random bytes", "noise", SpectryxDriver::NotATableText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SerialPeer device("spectryx", {c.sw});
        ASSERT_TRUE(device.ready());
        test::ScopedSerialPorts ports({device.port()});
        SpectryxDriver d;
        std::vector<std::string> list;
        d.getDeviceList(list);
        // The connect succeeds even with these devices; their replies are judged only in read().
        ASSERT_TRUE(d.connect(0));
        SpekPtr s = NewSpek();
        // A single value set beforehand must survive the refused read, just as with the Galvane
        // driver.
        s->OrdinatenWerte = {5};
        s->AnzahlWerte = 1;
        EXPECT_FALSE(d.read(*s, 0, {}));
        EXPECT_EQ(s->OrdinatenWerte, std::vector<double>{5});
        EXPECT_TRUE(contains(prompts->shown, c.message));
        d.disconnect();
    }
}
