/*
 * Checks how a shared library is found from a list of names and how the folder for driver files is
 * chosen. A library object tries its names in turn; when none loads, the constructor throws an
 * Error that lists them, and asking for a missing function throws as well. The folder test builds
 * small directory trees and compares the resulting paths.
 */
#include "platform/SystemLibrary.h"
#include "platform/VendorLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace ardeno;

TEST(SystemLibrary, BindsBySonameAndNamesWhatIsMissing)
{
    try {
        platform::SystemLibrary none({"libardeno_absent.so.1", "libardeno_absent.so.2"}, "test library");
        // Reached when the constructor returns instead of throwing, so a missing exception does
        // not pass unnoticed.
        ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The test library is not installed (libardeno_absent.so.1, libardeno_absent.so.2)");
    }
    // The second name is taken when the first is not there.
    const platform::SystemLibrary c({"libardeno_absent.so.1", "libc.so.6"}, "C library");
    EXPECT_NE(c.symbol("strlen"), nullptr);
    try {
        c.symbol("ardeno_no_such_function");
        ADD_FAILURE() << "found";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "ardeno_no_such_function not found in the C library");
    }
}

TEST(VendorLibrary, TheDriverFolderIsTheOneBesideTheProgramOnly)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath("installed/drivers") && QDir(root).mkpath("build/drivers") &&
                QDir(root).mkpath("build/app") && QDir(root).mkpath("copy"));
    EXPECT_EQ(platform::driverFolderBeside(root + "/installed"), (root + "/installed/drivers").toStdString());
    // From build/app the folder is found one level up, since app itself holds no drivers folder.
    EXPECT_EQ(platform::driverFolderBeside(root + "/build/app"), (root + "/build/drivers").toStdString());
    // A copy of the program without its folder gets the folder it lacks, nothing else.
    EXPECT_EQ(platform::driverFolderBeside(root + "/copy"), (root + "/copy/drivers").toStdString());
}
