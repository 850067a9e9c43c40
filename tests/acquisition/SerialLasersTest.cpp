// The serial lasers against simulated lasers on a pseudo-terminal pair: the connect
// conversations, the commands of the write accessors, the polled state and its display, the
// lock, and the replies that come late, split or not at all.

#include "acquisition/SerialLasers.h"
#include "acquisition/Spectrometer.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/StatusFeedback.h"

#include "support/QuietAcquisitionHost.h"
#include "support/SerialPeer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>

using namespace ardeno;

namespace {

// Keeps each status the lasers hand to the host, in order, so a test can count the displays and
// look at the latest one.
class LaserHost : public test::QuietAcquisitionHost {
public:
    std::vector<LaserStatus> shown;
    void showLaserStatus(const LaserStatus& s) override { shown.push_back(s); }
};

// Common ground of the laser tests. SetUp puts the test's host and spectrometer behind the global
// hooks, and a test then calls use() to point the laser port at its simulated peer before it
// connects a laser.
class Lasers : public ::testing::Test {
protected:
    test::ScopedPrompts prompts;
    // The commands and status texts are compared with a decimal point, such as "75.0" and "152.3
    // mA", so the separator is fixed for the test.
    test::ScopedSeparators point{'.'};
    LaserHost host;
    TSpectrometer spectrometer;

    void SetUp() override
    {
        setAcquisitionHost(&host);
        activeSpectrometerProvider() = [this] { return &spectrometer; };
        // Requests for a busy cursor do nothing during a test.
        statusFeedback().busyCursor = [](bool) {};
    }
    // The hooks refer to members of this fixture, which is destroyed after each test, so they are
    // cleared here while those members still exist.
    void TearDown() override
    {
        statusFeedback() = {};
        activeSpectrometerProvider() = nullptr;
        setAcquisitionHost(nullptr);
    }
    // The peer's port becomes the spectrometer's laser port; false when the peer did not start.
    bool use(const test::SerialPeer& peer)
    {
        spectrometer.Parameters.ComPort = peer.port();
        // The port is set even when the peer did not start, so the tests wrap the call in
        // ASSERT_TRUE and stop on false.
        return peer.ready();
    }
    // Compares whole texts: a prompt that carries more than the given text does not count. A
    // message with a quoted row therefore has to be checked by its beginning.
    bool shown(const char* text)
    {
        return std::find(prompts->shown.begin(), prompts->shown.end(), text) != prompts->shown.end();
    }
};

} // namespace

TEST_F(Lasers, VelquorConnectsSwitchesAndReportsItsState)
{
    test::SerialPeer peer("velquor");
    ASSERT_TRUE(use(peer));
    TVelquorLaser laser;
    ASSERT_TRUE(laser.Connect());
    EXPECT_TRUE(laser.Connected);
    laser.setLaserRunning(true);
    laser.setShutterOpen(true);
    laser.setLaserpower_proz(75);
    // Each accessor sends one command, in the order of the calls, and the percentage goes out with
    // one decimal: 75 becomes 75.0.
    EXPECT_EQ(peer.commandsSince(1), (std::vector<std::string>{"$ls:on", "$ls:sh:open", "$ls:pw:per: 75.0"}));

    // The field is cleared directly, past the accessor, so no command goes out and the laser stays
    // on. The true below can then come only from the reply to the poll.
    laser.FLaserRunning = false;
    laser.UpdateStatus();
    EXPECT_TRUE(laser.LaserRunning());
    EXPECT_TRUE(laser.ShutterOpen());
    EXPECT_EQ(laser.Laserpower_proz(), 75);
    // 75 percent of the 120 mW maximum in the display text gives 90 mW.
    EXPECT_DOUBLE_EQ(laser.laserpower_mW, 90);
    EXPECT_DOUBLE_EQ(laser.max_lasercurrent_mA, 300);
    EXPECT_EQ(laser.systemstatus, 0);
    // Neither Connect nor the three writes showed a status; the single entry comes from
    // UpdateStatus.
    ASSERT_EQ(host.shown.size(), 1u);
    const LaserStatus& s = host.shown[0];
    EXPECT_EQ(s.shutterOpen, std::optional<bool>(true));
    EXPECT_EQ(s.stateText, "laser conditions optimal");
    EXPECT_TRUE(s.stateGood);
    EXPECT_EQ(s.params, "optical power: \t90mW\r\ncurrent: \t152.3 mA\r\ntemperature: \t25.1 °C\r\n\r\n"
                        "max. power: \t120 mW\r\nmax. current: \t300 mA\r\nworking range: \t15 - 35 °C\r\n");

    laser.setLaserRunning(false);
    // Reads the state back without a poll; the display text is then built on demand by
    // statusDisplay(). With the laser off, systemstatus goes from 0 to 1 and the text changes with
    // it.
    laser.QueryParameters();
    EXPECT_FALSE(laser.LaserRunning());
    EXPECT_EQ(laser.systemstatus, 1);
    EXPECT_EQ(laser.statusDisplay().stateText, "laser not stabilized");
    EXPECT_TRUE(laser.DisConnect());
    EXPECT_FALSE(laser.SerialConnection.isOpen());
}

// Feeds rows straight to parseData, so no peer or open port is needed.
TEST_F(Lasers, VelquorDataRowEdgeCases)
{
    struct Case {
        const char* name;
        std::string row;
        bool running, shutterOpen;
        int percent;
    };
    // The eleven fields between the on/off field and the power percentage, with a tab at both
    // ends. A full row has sixteen fields: the percentage is the thirteenth and the shutter the
    // last. The letters stand in fields whose text must not stop the parse.
    const std::string mid = "\t1\t2\t3\ta\tb\tc\td\t4\te\t5\t6\t";
    // The on/off field is compared as a whole, so "10" is not on although it begins with 1. The
    // percentage is rounded to an int with a half going to the even neighbour: 49.6 gives 50, and
    // 50.5 gives 50 too. A line ending after the last field does no harm.
    const Case cases[] = {
        {"first field 10 reads as off", "10" + mid + "49.6\t7\tgreen\t1", false, false, 50},
        {"last field with both digits reads as closed", "1" + mid + "50.5\t7\tred\t01", true, false, 50},
        {"last field 0 reads as open", "1" + mid + "51\t7\tgreen\t0\r\n", true, true, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new laser for each row, so a value left from the row before cannot satisfy the checks.
        TVelquorLaser laser;
        laser.parseData(c.row);
        EXPECT_EQ(laser.LaserRunning(), c.running);
        EXPECT_EQ(laser.ShutterOpen(), c.shutterOpen);
        EXPECT_EQ(laser.Laserpower_proz(), c.percent);
    }
    // A row that ends early raises the conversion error; what was read stays.
    TVelquorLaser laser;
    // The row has only four fields. The first sets the running state and the fourth the
    // temperature, 25; the field of the maximum current is not reached, so that value stays at -1.
    // Fields are stored as they are read, without a rollback.
    EXPECT_THROW(laser.parseData("1\t12.5\t150\t25"), ConvertError);
    EXPECT_TRUE(laser.LaserRunning());
    EXPECT_DOUBLE_EQ(laser.laser_temp, 25);
    EXPECT_EQ(laser.max_lasercurrent_mA, -1);
}

TEST_F(Lasers, VelquorGarbledStatusRowIsToldOnceAndThePollGoesOn)
{
    test::SerialPeer peer("velquor", {"garbled"});
    ASSERT_TRUE(use(peer));
    TVelquorLaser laser;
    ASSERT_TRUE(laser.Connect());
    laser.setLaserRunning(true);
    // The bad row arrives at each poll, and no poll may let the conversion error out to its
    // caller.
    for (int poll = 0; poll < 3; ++poll)
        ASSERT_NO_THROW(laser.UpdateStatus());
    // One prompt for three polls: a laser that keeps sending bad rows must not raise a message
    // each time.
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_TRUE(prompts->shown[0].starts_with(BadStatusRowText)) << prompts->shown[0];
    // The prompt quotes the bad number, which has a letter O where a zero belongs.
    EXPECT_NE(prompts->shown[0].find("9O.0"), std::string::npos) << prompts->shown[0];
    // The display is refreshed at each poll, even when its row could not be read.
    EXPECT_EQ(host.shown.size(), 3u);
    EXPECT_TRUE(laser.LaserRunning());
    // The lock has to be free again after a failed parse; otherwise the next write would wait for
    // it and give up without sending.
    EXPECT_FALSE(laser.CommLocked);
    // The laser still answers commands.
    laser.setLaserpower_proz(30);
    EXPECT_EQ(peer.commands().back(), "$ls:pw:per: 30.0");

    // A power percentage beyond any int is refused like a garbled number.
    TVelquorLaser direct;
    const std::string mid = "\t1\t2\t3\ta\tb\tc\td\t4\te\t5\t6\t";
    // 1e300 is a valid double, but converting it to int is undefined behaviour in C++, so the
    // range has to be checked before the conversion.
    EXPECT_THROW(direct.parseData("1" + mid + "1e300\t7\tgreen\t1"), ConvertError);
}

TEST_F(Lasers, SilentOrAbsentLasersDoNotConnect)
{
    test::SerialPeer silent("velquor", {"silent"});
    ASSERT_TRUE(use(silent));
    TVelquorLaser velquor;
    EXPECT_FALSE(velquor.Connect());
    EXPECT_FALSE(velquor.Connected);
    // The same silent port serves for the second laser type, so both protocols are tried against a
    // device that never answers.
    TOxxiusLaser oxxius;
    EXPECT_FALSE(oxxius.Connect());

    // A peer that answers with bytes of no laser's protocol is no laser.
    test::SerialPeer noisy("oxxius", {"noise"});
    ASSERT_TRUE(use(noisy));
    TOxxiusLaser noise;
    EXPECT_FALSE(noise.Connect());
    EXPECT_FALSE(noise.Connected);

    // A port that cannot be opened makes Connect return false, the same result as a silent device.
    spectrometer.Parameters.ComPort = "/nonexistent/ttyLaser";
    TCoherentLaser coherent;
    EXPECT_FALSE(coherent.Connect());

    // Ethernet is not driven: neither connect nor disconnect touches the port.
    TVelquorLaser ethernet;
    ethernet.connectiontype = 1;
    EXPECT_FALSE(ethernet.Connect());
    EXPECT_FALSE(ethernet.DisConnect());
    EXPECT_FALSE(ethernet.SerialConnection.isOpen());
}

TEST_F(Lasers, AWriteWhileTheLockIsHeldChangesNothing)
{
    test::SerialPeer peer("velquor");
    ASSERT_TRUE(use(peer));
    TVelquorLaser laser;
    ASSERT_TRUE(laser.Connect());
    // The number of commands after connecting; it must be the same at the end of the test.
    const std::size_t sent = peer.commands().size();
    laser.CommLocked = true;
    QElapsedTimer t;
    t.start();
    laser.setLaserRunning(true);
    // The write waits for the lock before it gives up. 16 * 25 is 400 ms, and 5 ms of slack make
    // the bound 395 ms.
    EXPECT_GE(t.elapsed(), 16 * 25 - 5);
    // A generous bound that only catches a write that would wait forever.
    EXPECT_LT(t.elapsed(), 60000) << "the write gives up";
    // The state follows the refused write: nothing was sent, so the laser does not count as
    // running.
    EXPECT_FALSE(laser.LaserRunning());
    // A write that gives up must not release a lock it did not take.
    EXPECT_TRUE(laser.CommLocked);
    // Disconnecting respects the lock as well and reports failure while it is held.
    EXPECT_FALSE(laser.DisConnect());
    laser.CommLocked = false;
    EXPECT_EQ(peer.commands().size(), sent);
}

TEST_F(Lasers, CoherentConnectConversationAndSwitching)
{
    test::SerialPeer peer("coherent");
    ASSERT_TRUE(use(peer));
    TCoherentLaser laser;
    ASSERT_TRUE(laser.Connect());
    EXPECT_FALSE(laser.Connected); // the caller sets it
    laser.Connected = true;
    EXPECT_EQ(laser.PollingTime, 50); // the search stops at its lowest step
    EXPECT_EQ(laser.serialnr, "CS12345");
    EXPECT_EQ(laser.lasertype, "Sapphire 488-20");
    EXPECT_EQ(laser.operationtime, 1234);
    EXPECT_EQ(laser.wavelength, "488");
    // Nobody has called setLaserRunning yet: connecting sends L=1 and then asks ?L, as the log
    // below shows.
    EXPECT_TRUE(laser.LaserRunning());
    EXPECT_EQ(laser.status, "Laser ready");
    EXPECT_EQ(laser.Laserpower_proz(), 125); // set point 50 mW over output 40 mW
    const std::vector<std::string> log = peer.commands();
    // The comparison starts at the first ?HID; what connecting sends before it is left out.
    const auto lt = std::find(log.begin(), log.end(), "?HID");
    ASSERT_NE(lt, log.end());
    EXPECT_EQ(std::vector<std::string>(lt, lt + 8),
              (std::vector<std::string>{"?HID", "?LT", "?HH", "?WAVE", "L=1", "?L", "?K", "?FL"}));

    laser.setLaserRunning(false);
    EXPECT_FALSE(laser.LaserRunning());
    EXPECT_EQ(laser.status, "Standby");
    laser.setLaserpower_proz(20);
    EXPECT_EQ(peer.commands().back(), "P=20");
    laser.UpdateStatus();
    ASSERT_FALSE(host.shown.empty());
    // This laser reports no shutter, so the optional stays empty instead of holding false.
    EXPECT_FALSE(host.shown.back().shutterOpen.has_value());
    EXPECT_EQ(host.shown.back().stateText, "Standby");
    EXPECT_FALSE(host.shown.back().stateGood);
    EXPECT_EQ(host.shown.back().params, "max.optical power: \t40mW\r\nlaser temperature: \t25.5 °C\r\n"
                                        "board temperature: \t30.5 °C\r\nlaser power setpoint: \t20 mW\r\n");
    EXPECT_TRUE(laser.DisConnect());
}

TEST_F(Lasers, CoherentSplitRepliesKeyAndInterlock)
{
    test::SerialPeer peer("coherent", {"split", "keyoff", "interlock", "sta=7"});
    ASSERT_TRUE(use(peer));
    TCoherentLaser laser;
    // A text set beforehand shows whether the unknown state code replaces it.
    laser.status = "Warmup";
    ASSERT_TRUE(laser.Connect());
    // Answers split over the wait are read on to their line: the numbers come whole.
    EXPECT_EQ(laser.serialnr, "CS12345");
    EXPECT_DOUBLE_EQ(laser.boardtemp, 30.5);
    // The open interlock and the key switch do not fail the connect: it succeeds, tells the user
    // of both and leaves the laser off.
    EXPECT_FALSE(laser.LaserRunning());
    EXPECT_TRUE(shown(KeyOffText));
    EXPECT_TRUE(shown(InterlockOpenText));
    EXPECT_EQ(laser.status, "Warmup"); // "7" is no state
}

TEST_F(Lasers, CoherentPollingTimeIsTheLastWaitThatGotTheWholeReply)
{
    // 275 ms lies between two steps of the search, which are 50 ms apart, so a wait of 300 ms gets
    // the whole reply and one of 250 ms does not.
    test::SerialPeer peer("coherent", {"lt_delay=275"});
    ASSERT_TRUE(use(peer));
    TCoherentLaser laser;
    ASSERT_TRUE(laser.Connect());
    // Whole at 300 ms, cut at 250 ms: 300 ms (a late simulator may cost one more step).
    EXPECT_GE(laser.PollingTime, 300);
    EXPECT_LE(laser.PollingTime, 350);
    EXPECT_EQ(laser.lasertype, "Sapphire 488-20");
}

TEST_F(Lasers, CoherentFaultThatPersistsEndsTheConnect)
{
    test::SerialPeer peer("coherent", {"faults=5"});
    ASSERT_TRUE(use(peer));
    TCoherentLaser laser;
    // Limits how often the fault is asked for. With 2, the log holds exactly two ?F and nothing of
    // the later conversation, such as ?HID.
    laser.FaultPolls = 2;
    EXPECT_FALSE(laser.Connect());
    EXPECT_TRUE(shown(CoherentFaultText));
    EXPECT_EQ(peer.commands(), (std::vector<std::string>{"?F", "?F"}));
}

TEST_F(Lasers, OxxiusConnectConversationSwitchingAndWarnings)
{
    test::SerialPeer peer("oxxius");
    ASSERT_TRUE(use(peer));
    TOxxiusLaser laser;
    ASSERT_TRUE(laser.Connect());
    const std::vector<std::string> log = peer.commands();
    // The range of nine commands below needs at least nine entries in the log.
    ASSERT_GE(log.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 9),
              (std::vector<std::string>{"DL?", "T 1", "HID?", "INF?", "?HH", "SH?", "DL?", "KEY?", "INT?"}));
    EXPECT_EQ(laser.operationtime, 321);
    EXPECT_TRUE(laser.LaserRunning());
    EXPECT_FALSE(laser.ShutterOpen());
    EXPECT_EQ(laser.Laserpower_proz(), 100); // set point 40 over output 40
    EXPECT_DOUBLE_EQ(laser.laserheadvoltage, 1.95);
    // Unlike the Velquor laser, this one shows its status while connecting, before any poll.
    ASSERT_FALSE(host.shown.empty());
    EXPECT_TRUE(host.shown.back().stateGood);
    EXPECT_EQ(host.shown.back().stateText, "Laser on");
    // rfind with position 0 matches only at the very start, so this checks the first line and
    // leaves the rest open.
    EXPECT_EQ(host.shown.back().params.rfind("max. optical power: \t40mW\r\n", 0), 0u) << host.shown.back().params;

    laser.setShutterOpen(true);
    EXPECT_TRUE(laser.ShutterOpen());
    laser.setLaserpower_proz(100);
    laser.QueryParameters();
    EXPECT_EQ(laser.Laserpower_proz(), 125);
    laser.setLaserRunning(false);
    EXPECT_FALSE(laser.LaserRunning());
    // The counterpart of the next test: with key and interlock in order, no prompt appears in the
    // whole conversation.
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_TRUE(laser.DisConnect());
}

TEST_F(Lasers, OxxiusWarnsOfAnyKeyOrInterlockAnswerButZero)
{
    test::SerialPeer peer("oxxius", {"keyoff", "interlock"});
    ASSERT_TRUE(use(peer));
    TOxxiusLaser laser;
    // Key and interlock only warn; the connection itself still succeeds.
    ASSERT_TRUE(laser.Connect());
    EXPECT_FALSE(laser.LaserRunning());
    EXPECT_TRUE(shown(KeyOffText));
    EXPECT_TRUE(shown(InterlockOpenText));
    // No poll has run, so this is the status shown during Connect.
    EXPECT_FALSE(host.shown.back().stateGood);
}
