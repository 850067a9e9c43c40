/*
 * Checks reading whole files, pieces and a moving window, and saving by way of a temporary file
 * that takes the target's place on commit. Each test works in its own temporary folder, mostly
 * writing a file first and then looking at its content and at the names left in the folder, since
 * a leftover temporary is an error as much as wrong content. The failure cases cover special
 * files, missing rights, link loops, killed saves and files cut short during reading.
 */
#include "core/Errors.h"
#include "core/FileIO.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

std::string contentOf(const std::string& path)
{
    const auto bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Hidden names are listed too, which the tests need to see temporaries. Sorting is needed because
// a directory is read in no fixed order.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(AtomicFileWriter, ReplacesTheFileOnlyOnCommit)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.bin";
    writeFileAtomically(path, std::string_view("old"));
    {
        // The inner block ends the writer's life without commit(). Its destructor has to drop the
        // temporary file and leave the target as it was.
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
        // After commit() the writer is finished: a late write has to fail, because the bytes could
        // no longer reach the file.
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
    // A different last byte shows a read that stops one byte short or fills up the end by
    // repetition.
    big[199'999] = 'y';
    writeFileAtomically(path, big);
    const auto bytes = readWholeFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);
    // A folder can be opened for reading on Linux, so it has to be refused explicitly.
    EXPECT_THROW(readWholeFile(dir.path().toStdString()), FileOpenError);
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string fifo = folder + "/pipe.tqd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linkToZero = folder + "/zero.tqd";
    // The type that counts is that of the link's target, so a link with an ordinary file name does
    // not hide the device.
    fs::create_symlink("/dev/zero", linkToZero);
    // A pipe without writer would block the open; a device would be read without end.
    for (const std::string& path : {fifo, linkToZero, std::string("/dev/zero"), std::string("/dev/null")}) {
        try {
            readWholeFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const FileOpenError& e) {
            EXPECT_EQ(e.what(), "Cannot open file \"" + path + "\". Not a regular file") << path;
        }
        // The other ways of opening a file have to refuse the same paths, each in its constructor
        // before any data is asked for.
        EXPECT_THROW(FilePieces{path}, FileOpenError) << path;
        EXPECT_THROW(FileBytes{path}, FileOpenError) << path;
        EXPECT_THROW(FileWindow{path}, FileOpenError) << path;
    }
    // A link to a regular file reads that file.
    writeFileAtomically(folder + "/real.txt", std::string_view("content"));
    fs::create_symlink("real.txt", folder + "/link.txt");
    EXPECT_EQ(contentOf(folder + "/link.txt"), "content");
}

TEST(FileBytes, ALargeFileReadInPartsHoldsEveryByteInOrder)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/large.bin";
    // Past the size read by several threads, and not a whole number of parts.
    std::string bytes((std::size_t{40} << 20) + 12345, '\0');
    // A fixed start value makes the bytes the same on each run. The unsigned product wraps by
    // definition.
    std::uint32_t v = 1;
    for (char& c : bytes) {
        v = v * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after few steps.
        // With varied bytes, parts that were swapped or read twice do not match by chance.
        c = static_cast<char>(v >> 24);
    }
    writeFileAtomically(path, bytes);
    const FileBytes read(path);
    ASSERT_EQ(read.size(), bytes.size());
    // std::equal gives a single yes or no; comparing two strings of 40 MiB with EXPECT_EQ could
    // print both on failure.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const char*>(read.data())));
}

TEST(AtomicFileWriter, NextSaveRemovesWhatAKilledSaveLeft)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/list.tqd";
    writeFileAtomically(path, std::string_view("old"));
    test::saveKilledHalfWay(path);
    test::saveKilledHalfWay(folder + "/other.tqd");
    // One finished file and one temporary for each of the two killed saves.
    ASSERT_EQ(entries(folder).size(), 3u) << "the killed saves left their temporary files";
    EXPECT_EQ(contentOf(path), "old");

    // A save clears the leftovers of its own target as well as writing it, so of the three entries
    // two remain.
    writeFileAtomically(path, std::string_view("new"));
    EXPECT_EQ(contentOf(path), "new");
    // The other file's temporary stays until that file is saved again, or the program starts.
    const auto left = entries(folder);
    ASSERT_EQ(left.size(), 2u);
    // The dot sorts before letters, so the hidden temporary comes first.
    EXPECT_TRUE(left[0].starts_with(".other.tqd.~")) << left[0];

    removeStaleSaveTemporaries(folder);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"list.tqd"});
}

// A temporary's name holds the target, the computer, the process number and a counter. It may be
// removed when it has that hidden form, names this computer and its process is gone; each kept
// name below fails one of these conditions.
TEST(AtomicFileWriter, KeepsTemporariesOfSavesThatMayStillRun)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Zeroed and filled to one byte less than its size, so the name is terminated even if it had
    // to be cut.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // The number of a process that has already ended, used below as the owner of abandoned files.
    const std::string dead = std::to_string(test::saveKilledHalfWay({}));
    const std::string kept[] = {
        ".a.tqd.~" + std::string(host) + "-" + std::to_string(::getppid()) + "-1.tmp", // a running process
        ".a.tqd.~" + std::string(host) + "-" + std::to_string(::getpid()) + "-2.tmp",  // this one
        ".a.tqd.~another-host-" + dead + "-3.tmp",                                      // another computer's
        ".a.tqd.tmp" + dead,                                                             // not ours
        "a.tqd.~" + std::string(host) + "-" + dead + "-4.tmp",                           // not hidden
    };
    for (const std::string& name : kept)
        writeFileAtomically(folder + "/" + name, std::string_view("x"));
    // The one name that meets all conditions: hidden, from this computer and of an ended process.
    // It must be missing from the list afterwards.
    writeFileAtomically(folder + "/.a.tqd.~" + std::string(host) + "-" + dead + "-5.tmp", std::string_view("x"));
    removeStaleSaveTemporaries(folder);
    auto expected = std::vector<std::string>(std::begin(kept), std::end(kept));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(folder), expected);
}

// On POSIX systems, renaming over a file needs write access to the folder and not to the file, so
// write protection has to be checked separately or a save would replace the file all the same.
TEST(AtomicFileWriter, RefusesAWriteProtectedFile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/protected.tqd";
    writeFileAtomically(path, std::string_view("old"));
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        writeFileAtomically(path, std::string_view("new"));
        ADD_FAILURE() << "the write-protected file was replaced";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(e.what(), "Cannot create file \"" + path + "\". Permission denied");
    }
    EXPECT_EQ(contentOf(path), "old");
    // The refusal must not leave a temporary behind either.
    EXPECT_EQ(entries(dir.path().toStdString()), std::vector<std::string>{"protected.tqd"});
}

TEST(AtomicFileWriter, AReadOnlyFileSystemSaysSo)
{
    // A read-only file system of our own: a small memory file system mounted read-only (where
    // the test may mount one).
    QTemporaryDir dir;
    const std::string mount = dir.path().toStdString();
    // Mounting usually needs administrator rights; without them the test is skipped and does not
    // fail.
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no rights to mount a file system";
    // Written while the file system still takes writes, so that both replacing a file and creating
    // one can be tried after the remount.
    writeFileAtomically(mount + "/existing.tqd", std::string_view("old"));
    const bool readOnly = ::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (readOnly) {
        for (const char* name : {"/existing.tqd", "/new.tqd"}) {
            SCOPED_TRACE(name);
            try {
                writeFileAtomically(mount + name, std::string_view("new"));
                ADD_FAILURE() << "written";
            } catch (const FileCreateError& e) {
                EXPECT_EQ(e.what(), "Cannot create file \"" + mount + name + "\". Read-only file system");
            }
        }
        EXPECT_EQ(contentOf(mount + "/existing.tqd"), "old");
    }
    ::umount2(mount.c_str(), MNT_DETACH);
    // GTEST_SKIP leaves the function, so it has to follow the unmount; otherwise the mount would
    // stay and the temporary folder could not be deleted.
    if (!readOnly)
        GTEST_SKIP() << "the file system could not be made read-only";
}

TEST(AtomicFileWriter, WritesThroughSymbolicLinks)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    fs::create_directory(folder + "/data");
    writeFileAtomically(folder + "/data/real.tqd", std::string_view("old"));
    // Rights for the owner alone, so that a replacement created with wider default rights would be
    // noticed below.
    fs::permissions(folder + "/data/real.tqd", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("data/real.tqd", folder + "/link.tqd");   // relative to the link's folder
    fs::create_symlink(folder + "/link.tqd", folder + "/chain.tqd"); // a link to a link
    fs::create_symlink("data/new.tqd", folder + "/dangling.tqd");

    // The save follows chain.tqd to link.tqd to data/real.tqd and replaces the file there.
    // Replacing the path as given would turn the link into a file and leave the real one with its
    // old content.
    writeFileAtomically(folder + "/chain.tqd", std::string_view("new"));
    EXPECT_TRUE(fs::is_symlink(folder + "/chain.tqd"));
    EXPECT_TRUE(fs::is_symlink(folder + "/link.tqd"));
    EXPECT_EQ(contentOf(folder + "/data/real.tqd"), "new");
    EXPECT_EQ(fs::status(folder + "/data/real.tqd").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A link to a file not there yet creates that file.
    writeFileAtomically(folder + "/dangling.tqd", std::string_view("made"));
    EXPECT_TRUE(fs::is_symlink(folder + "/dangling.tqd"));
    EXPECT_EQ(contentOf(folder + "/data/new.tqd"), "made");
    // The new content was put together without leaving a temporary in the folder of the real
    // files.
    EXPECT_EQ(entries(folder + "/data"), (std::vector<std::string>{"new.tqd", "real.tqd"}));

    // A loop of links is an error, not a hang.
    fs::create_symlink("loop2", folder + "/loop1");
    fs::create_symlink("loop1", folder + "/loop2");
    EXPECT_THROW(writeFileAtomically(folder + "/loop1", std::string_view("x")), FileCreateError);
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
    // An empty piece at the end is allowed, but not one at offset 11, even though it asks for no
    // bytes.
    EXPECT_TRUE(file.bytes(10, 0).empty());
    EXPECT_THROW(file.bytes(7, 4), ReadError);
    EXPECT_THROW(file.bytes(11, 0), ReadError);
    // Offset plus count wraps round to 0 here, so a check of the plain sum against the size would
    // let it pass.
    EXPECT_THROW(file.bytes(1, ~std::uint64_t(0)), ReadError);
    EXPECT_THROW(FilePieces(path + ".missing"), FileOpenError);
    EXPECT_THROW(FilePieces(dir.path().toStdString()), FileOpenError);
    // Into the caller's memory, with the same bounds; a file cut meanwhile says so.
    std::vector<std::uint8_t> into(4);
    file.read(3, into);
    EXPECT_EQ(std::string(into.begin(), into.end()), "3456");
    EXPECT_THROW(file.read(7, into), ReadError);
    // The size was 10 on opening, so bytes 3 to 6 still pass the bounds; the file now ends at 5
    // and yields two of the four. The read must report that and not leave the rest of the buffer
    // unfilled.
    ASSERT_EQ(::truncate(path.c_str(), 5), 0);
    EXPECT_THROW(file.read(3, into), ReadError);
}

// The window reads on until the file's end; a file cut short while it is read ends early.
TEST(FileWindow, ReadsOnAndEndsWhereTheFileEndsEvenWhenCutMeanwhile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.bin";
    std::string content(300'000, 0);
    // The pattern repeats every 251 bytes, which does not divide the block sizes used here, so a
    // block that is lost or read twice shifts the content visibly.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 251);
    writeFileAtomically(path, content);
    // From a single byte, which makes the window read on many times, to 1 MiB, which is more than
    // the whole file.
    for (const std::size_t firstRead : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(firstRead);
        FileWindow window(path, firstRead);
        std::string seen;
        for (;;) {
            const auto held = window.bytes();
            // Take half of what is held, as a decoder that needs more would.
            const std::size_t take = std::max<std::size_t>(held.size() / 2, held.empty() ? 0 : 1);
            seen.append(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(take));
            window.consume(take);
            // more() is called here when the window is empty, because && stops at the first false.
            // The loop ends when there is neither a held byte nor another to read.
            if (window.bytes().empty() && !window.more())
                break;
        }
        EXPECT_EQ(seen, content);
        EXPECT_FALSE(window.more());
    }
    // Cut to 10,000 bytes after the first read: the rest reads as the end of the file.
    FileWindow window(path, 4096);
    ASSERT_EQ(::truncate(path.c_str(), 10'000), 0);
    // The call does the work: more() adds bytes to those held and returns false at the end of the
    // file. As nothing is consumed, the window finally holds all 10,000 bytes.
    while (window.more()) {
    }
    EXPECT_EQ(window.bytes().size(), 10'000u);
    EXPECT_EQ(std::string(window.bytes().begin(), window.bytes().end()), content.substr(0, 10'000));
    writeFileAtomically(path, std::string_view(""));
    // An empty file opens normally and gives an empty window, while a missing one is an error.
    EXPECT_TRUE(FileWindow(path).bytes().empty());
    EXPECT_THROW(FileWindow(path + ".missing"), FileOpenError);
}
