/*
 * Checks the writing of .xlsx files and the clean-up of scratch folders that an interrupted save
 * leaves behind. Written books are read back with a test reader and compared cell by cell. The
 * failure tests expect a FileCreateError that names the target, and an existing file that keeps
 * its content.
 */
#include "platform/Spreadsheet.h"

#include "core/Errors.h"
#include "core/FileIO.h"

#include "support/SpreadsheetRead.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

using namespace ardeno;

namespace {

TEST(Spreadsheet, AScratchFolderOfAKilledSaveIsSweptAtStart)
{
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    // A process id that no longer runs: a child that has ended.
    const pid_t gone = ::fork();
    // The child leaves through _exit(), so it runs no destructors; otherwise its copy of tmp would
    // delete the folder the parent is using.
    if (gone == 0)
        ::_exit(0);
    // A failed fork gives -1, with which waitpid() would wait for any child. The wait also reaps
    // the child; until then its process id would stay taken.
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = root + "/" + platform::SpreadsheetScratchPrefix + std::to_string(gone) + "-a1B2c3";
    const std::string live = root + "/" + platform::SpreadsheetScratchPrefix + std::to_string(::getpid()) + "-x9Y8z7";
    // No process id can be read from this name, so the sweep must leave the folder alone.
    const std::string other = root + "/" + platform::SpreadsheetScratchPrefix + "notapid-123456";
    for (const std::string& d : {stale, live, other}) {
        std::filesystem::create_directory(d);
        // A file inside makes the folders non-empty, so the sweep has to delete recursively.
        std::FILE* f = std::fopen((d + "/book.xlsx").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    platform::removeStaleSpreadsheetScratch(root);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live + "/book.xlsx")) << "a save that still runs keeps its folder";
    EXPECT_TRUE(std::filesystem::exists(other));
}

TEST(Spreadsheet, TextsComeBackInTheirCells)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("book.xlsx").toStdString();
    // Blank cells keep their neighbours in place; texts beyond ASCII, markup characters and
    // digits stay texts.
    const std::vector<std::vector<std::string>> rows = {
        {"Sample ID", "", "Name"},
        {},
        {"", "Wellenlänge µm", "<a & b>", "007"},
    };
    platform::WriteSpreadsheet(file, rows);
    const auto back = test::readSpreadsheet(file);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], rows[0]);
    EXPECT_TRUE(back[1].empty());
    EXPECT_EQ(back[2], rows[2]);
}

TEST(Spreadsheet, AFileThatCannotBeCreatedIsAnErrorNamingIt)
{
    QTemporaryDir dir;
    const std::string notAFolder = dir.filePath("plain").toStdString();
    // A plain file in the place of the parent folder blocks creation even for root, which ignores
    // permissions.
    writeFileAtomically(notAFolder, std::string_view("x"));
    try {
        platform::WriteSpreadsheet(notAFolder + "/book.xlsx", {{"new"}});
        ADD_FAILURE() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("plain/book.xlsx"), std::string::npos) << e.what();
    }
}

TEST(Spreadsheet, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("book.xlsx").toStdString();
    writeFileAtomically(file, std::string_view("old"));
    // Without write permission on the folder, no file can be created in it or renamed over the old
    // one.
    std::filesystem::permissions(dir.path().toStdString(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_exec);
    if (::access(dir.path().toLocal8Bit().constData(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    try {
        platform::WriteSpreadsheet(file, {{"new"}});
        ADD_FAILURE() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("book.xlsx"), std::string::npos) << e.what();
    }
    // Gives the rights back so that QTemporaryDir can delete its content at the end.
    std::filesystem::permissions(dir.path().toStdString(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(readWholeFile(file).data()), 3), "old");
}

} // namespace
