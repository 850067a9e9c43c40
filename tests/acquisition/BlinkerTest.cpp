// The status light over the simulated hidapi: set-up, colours by verdict, and the light that
// is missing, out of reach or refusing.

#include "acquisition/Blinker.h"

#include "core/Screening.h"

#include "support/SerialPeer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace ardeno;

namespace {

class StatusLight : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The order of these members matters: the log path is built from dir, and logVariable takes
    // its value from log, so each must be constructed before the next. Every test therefore gets a
    // log file of its own in a fresh directory.
    std::string log = dir.filePath("hid.log").toStdString();
    test::ScopedEnvironmentVariable logVariable{"ARDENO_SIM_HIDAPI_LOG", log.c_str()};
    test::ScopedEnvironmentVariable switches{"ARDENO_SIM_HIDAPI", ""};

    std::vector<std::string> reports() const { return test::fileLines(log); }
};

} // namespace

TEST_F(StatusLight, ShowsTheVerdictsAndGoesOutWhenReleased)
{
    {
        // The light lives in an inner block so that its destructor has run before the log is
        // compared; the final "close" entry comes from that release.
        TBlinker light;
        ASSERT_TRUE(light.hasDevice());
        EXPECT_EQ(light.Mode, 2);
        EXPECT_EQ(light.FirstTiming, 300);
        EXPECT_EQ(light.SecondTiming, 200);
        EXPECT_TRUE(reports().empty()); // the set-up sends nothing
        // Green stands for Desired, red for Undesired and yellow for Both. With drive false the
        // same Desired verdict gives 0 0 0, as do NoResult and Noise, the latter even with drive
        // true. The six steps make six reports, so SetWavelength adds no entry of its own.
        struct {
            int result;
            bool drive;
        } steps[] = {{screeningresult::Desired, true}, {screeningresult::Undesired, true},
                     {screeningresult::Both, true},    {screeningresult::Desired, false},
                     {screeningresult::NoResult, false}, {screeningresult::Noise, true}};
        for (const auto& s : steps)
            light.showVerdict(s.result, s.drive);
        light.SetWavelength(532);
    }
    EXPECT_EQ(reports(), (std::vector<std::string>{"report 1 0 255 0", "report 1 255 0 0", "report 1 255 255 0",
                                                   "report 1 0 0 0", "report 1 0 0 0", "report 1 0 0 0", "close"}));
}

TEST_F(StatusLight, MissingUnreachableOrRefusingLights)
{
    switches.set("no-device");
    {
        TBlinker light;
        EXPECT_FALSE(light.hasDevice());
        light.showVerdict(screeningresult::Desired, true);
        light.TurnOut();
    }
    EXPECT_TRUE(reports().empty());

    switches.set("no-access");
    try {
        // The constructor itself throws here, whereas a missing device above yields a usable
        // object whose calls do nothing.
        TBlinker light;
        FAIL() << "opened without access";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), StatusLightNoAccessText);
    }

    switches.set("refuse");
    // Opening succeeds under this switch; the error appears when a colour is sent.
    TBlinker light;
    EXPECT_THROW(light.SetRGB(1, 2, 3), Error);
}
