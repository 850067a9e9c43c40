#pragma once
// Whole-file reading and safe writing. Readers decode from memory; writers build the file in
// memory and replace the target only when the new file is complete.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

// The reason given when a name is not a regular file (a device, a pipe, a socket).
inline constexpr std::string_view NotARegularFileText = "Not a regular file";

// The whole file; a missing or unreadable file, a folder and anything else that is not a
// regular file throw FileOpenError.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// The same for large files: the bytes are read into memory that is neither zero-filled first
// nor faulted in page by page (a regular file's size is taken before it is read, and a file
// that grows meanwhile is read on). A large file is read in parts by several threads. Errors
// as readWholeFile.
class FileBytes {
public:
    explicit FileBytes(const std::string& path);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const std::uint8_t* data() const { return data_ ? data_ : other_.data(); }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {data(), size_}; }
    // Gives the memory back at once (the bytes are gone).
    void release();
    // Gives back the memory of the whole pages within bytes [from, to): they read as zeros
    // afterwards, so nothing may read them again. Safe from several threads for ranges apart.
    void releaseRange(std::size_t from, std::size_t to);

private:
    std::uint8_t* data_ = nullptr; // our own mapping, or nullptr when other_ holds the bytes
    std::size_t mapped_ = 0;
    std::size_t size_ = 0;
    std::vector<std::uint8_t> other_; // files of unknown size
};

// A file read piece by piece at given offsets, for readers that need only part of a large file
// in memory at once. A missing or unreadable file, and anything that is not a regular file,
// throw FileOpenError.
class FilePieces {
public:
    explicit FilePieces(const std::string& path);
    ~FilePieces();
    FilePieces(const FilePieces&) = delete;
    FilePieces& operator=(const FilePieces&) = delete;

    std::uint64_t size() const noexcept { return size_; }
    // The n bytes from offset, valid until the next call; ReadError when the file holds fewer.
    std::span<const std::uint8_t> bytes(std::uint64_t offset, std::uint64_t n);
    // The into.size() bytes from offset into the caller's memory, errors as bytes(); safe
    // from several threads at once.
    void read(std::uint64_t offset, std::span<std::uint8_t> into) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// A file read front to back through one buffer that is used again and again, for readers
// that decode as they go: a large file never lands in fresh memory as a whole, and a file cut
// short while it is read simply ends early (the reader's own error follows), never faults.
// A missing or unreadable file, and anything that is not a regular file, throw FileOpenError;
// a failing read throws ReadError.
class FileWindow {
public:
    explicit FileWindow(const std::string& path, std::size_t firstRead = std::size_t{1} << 20);
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    // The file's size when it was opened.
    std::uint64_t size() const noexcept { return size_; }
    // The bytes read and not consumed yet.
    std::span<const std::uint8_t> bytes() const noexcept { return {buffer_.data() + begin_, end_ - begin_}; }
    // Drops the first n of bytes() (n <= bytes().size()).
    void consume(std::size_t n) noexcept { begin_ += n; }
    // Reads on, so that bytes() holds at least twice what it did (or the rest of the file);
    // false when the file had nothing more.
    bool more();

private:
    void fill();

    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool atEnd_ = false;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0, end_ = 0;
};

// Writes bytes to a temporary file beside path and renames it over path when complete;
// a failure throws FileCreateError and leaves any old file untouched. A symbolic link is
// written through (the file it names is replaced, the link stays); an existing file without
// write permission is refused ("Permission denied"), never replaced.
void writeFileAtomically(const std::string& path, std::string_view bytes);
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The same for files written piece by piece: a temporary file beside path, renamed over it
// by commit(). Destroyed without commit (an error while encoding, say), it removes the
// temporary file and leaves any old file untouched. Failures throw FileCreateError. The
// temporary file's name tells which computer and process wrote it; each save first removes
// those of the same file that a process no longer running left behind (killed mid-save).
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view bytes);
    void write(const std::vector<std::uint8_t>& bytes);
    void commit();

private:
    [[noreturn]] void fail(int err);

    std::string path_;   // as the caller named it (for messages)
    std::string target_; // the file replaced: path_ with its symbolic links followed
    std::string tmp_;
    int fd_ = -1;
};

// Removes from folder the temporary files of saves (of the file `name`, or of any file when
// it is empty) whose process no longer runs. Start-up sweeps the program's own folders.
void removeStaleSaveTemporaries(const std::string& folder, const std::string& name = {});

bool fileExists(const std::string& path);
// Text lines joined with CR LF, the last line included (the program's text files).
std::string joinCrLf(const std::vector<std::string>& lines);

// "name.ext" → "name(1).ext", "name(2).ext", ... the first that does not exist.
std::string nextFreeFileName(const std::string& path);

} // namespace ardeno
