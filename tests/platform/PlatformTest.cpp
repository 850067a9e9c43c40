/*
 * Checks the platform layer by running it: event dispatch during waits, colour conversion, folder
 * paths and the clean-up at start-up. The Delay tests install the Qt services before they wait,
 * and the folder tests work on the folders named in the shared coreSettings().
 */
#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "platform/Colors.h"
#include "platform/Platform.h"
#include "platform/Shell.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <filesystem>

using namespace ardeno;

TEST(Delay, DispatchesEventsWhileItWaits)
{
    platform::installQtServices();
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    // The timer is due after 10 ms, well inside the 60 ms wait, so the flag is set only if the
    // wait dispatches events.
    Delay(60);
    EXPECT_TRUE(fired);
    EXPECT_GE(t.elapsed(), 55);
}

TEST(Delay, ZeroReturnsAtOnceWithoutDispatching)
{
    platform::installQtServices();
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    // The timer is already due here, so any dispatch would set the flag; Delay(5) then shows that
    // it was still pending.
    Delay(0);
    EXPECT_FALSE(fired);
    Delay(5);
    EXPECT_TRUE(fired);
}

TEST(Colors, StoredOrderIsBlueGreenRed)
{
    EXPECT_EQ(platform::toQColor(0x0000FF), QColor(255, 0, 0));
    // Blue 255 goes to the high byte as FF, green 128 to the middle as 80 and red 0 to the low
    // byte, giving 0xFF8000.
    EXPECT_EQ(platform::fromQColor(QColor(0, 128, 255)), 0xFF8000u);
}

TEST(Folders, DataFolderLiesUnderTheDocumentsFolder)
{
    EXPECT_TRUE(coreSettings().DataFolder.ends_with("/Ardeno/"));
    EXPECT_TRUE(coreSettings().SettingsFolder.ends_with("/Ardeno/Settings/"));
    EXPECT_TRUE(platform::resourcePath("x_labels.csv").startsWith(QString::fromStdString(coreSettings().ProgramFolder)));
}

TEST(Folders, StartUpClearsWhatKilledSavesLeftInTheProgramFolders)
{
    const std::string data = coreSettings().DataFolder;
    const std::string saved = data + "Data/list.tqd";
    test::saveKilledHalfWay(saved);
    test::saveKilledHalfWay(data + "Settings/Acquisition.ini");
    // The iterator does not descend, so a subfolder counts as one entry whatever it holds.
    const auto count = [](const std::string& folder) {
        return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    };
    ASSERT_EQ(count(data + "Data"), 2); // the temporary and the calibration folder
    ASSERT_EQ(count(data + "Settings"), 1);
    // DataFolder ends in a slash, which is cut off for this call.
    platform::initFolders(QString::fromStdString(data.substr(0, data.size() - 1)));
    EXPECT_EQ(count(data + "Data"), 1);
    EXPECT_EQ(count(data + "Settings"), 0);
}

TEST(Shell, ProcessMemoryIsReadAndAnchorPathsAreNotShellOpened)
{
    EXPECT_GT(platform::GetProcessMemoryUsage(), 1 << 20);
    EXPECT_FALSE(platform::ShellOpen("/tmp/help.html#topic"));
    EXPECT_TRUE(platform::RegisterSpcIoLibrary());
}
