#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "platform/Colors.h"
#include "platform/Platform.h"
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

using namespace ardeno;

TEST(Delay, DispatchesEventsWhileItWaits)
{
    platform::installQtServices();
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    Delay(60);
    EXPECT_TRUE(fired);
    EXPECT_GE(t.elapsed(), 55);
}

TEST(Delay, ZeroReturnsAtOnceWithoutDispatching)
{
    platform::installQtServices();
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    Delay(0);
    EXPECT_FALSE(fired);
    Delay(5);
    EXPECT_TRUE(fired);
}

TEST(Colors, StoredOrderIsBlueGreenRed)
{
    EXPECT_EQ(platform::toQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(platform::fromQColor(QColor(0, 128, 255)), 0xFF8000u);
}

TEST(Folders, DataFolderLiesUnderTheDocumentsFolder)
{
    EXPECT_TRUE(coreSettings().DataFolder.ends_with("/Ardeno/"));
    EXPECT_TRUE(coreSettings().SettingsFolder.ends_with("/Ardeno/Settings/"));
    EXPECT_TRUE(platform::resourcePath("x_labels.csv").startsWith(QString::fromStdString(coreSettings().ProgramFolder)));
}

TEST(Shell, ProcessMemoryIsReadAndAnchorPathsAreNotShellOpened)
{
    EXPECT_GT(platform::GetProcessMemoryUsage(), 1 << 20);
    EXPECT_FALSE(platform::ShellOpen("/tmp/help.html#topic"));
    EXPECT_TRUE(platform::RegisterSpcIoLibrary());
}
