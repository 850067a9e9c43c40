#include "core/Errors.h"
#include "core/FileIO.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

using namespace ardeno;

TEST(AtomicFileWriter, ReplacesTheFileOnlyOnCommit)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.bin";
    writeFileAtomically(path, std::string_view("old"));
    {
        AtomicFileWriter w(path);
        w.write(std::string_view("new "));
        w.write(std::string_view("content"));
        // Abandoned, as when encoding throws half-way.
    }
    auto bytes = readWholeFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind
    {
        AtomicFileWriter w(path);
        w.write(std::string_view("new "));
        w.write(std::string_view("content"));
        w.commit();
        EXPECT_THROW(w.write(std::string_view("late")), FileCreateError);
    }
    bytes = readWholeFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new content");
}

TEST(ReadWholeFile, ReadsEmptyAndLargeFiles)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.bin";
    writeFileAtomically(path, std::string_view(""));
    EXPECT_TRUE(readWholeFile(path).empty());
    std::string big(200'000, 'x');
    big[199'999] = 'y';
    writeFileAtomically(path, big);
    const auto bytes = readWholeFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);
    EXPECT_THROW(readWholeFile(dir.path().toStdString()), FileOpenError);
}

TEST(FilePieces, GivesThePiecesAskedForAndRefusesAnythingBeyondTheEnd)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.bin";
    writeFileAtomically(path, std::string_view("0123456789"));
    FilePieces file(path);
    EXPECT_EQ(file.size(), 10u);
    const auto piece = file.bytes(3, 4);
    EXPECT_EQ(std::string(piece.begin(), piece.end()), "3456");
    EXPECT_TRUE(file.bytes(10, 0).empty());
    EXPECT_THROW(file.bytes(7, 4), ReadError);
    EXPECT_THROW(file.bytes(11, 0), ReadError);
    EXPECT_THROW(file.bytes(1, ~std::uint64_t(0)), ReadError);
    EXPECT_THROW(FilePieces(path + ".missing"), FileOpenError);
    EXPECT_THROW(FilePieces(dir.path().toStdString()), FileOpenError);
}
