#include "core/FileIO.h"

#include "core/Errors.h"
#include "core/Parallel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace ardeno {

namespace {

// Opens path for reading when it is a regular file, with its status in st. A device, pipe or
// socket (a name linked to /dev/zero, say) could be read without end or block the program:
// the name is looked at before opening, since opening a pipe waits for a writer, and the open
// file is checked again.
int openRegularFile(const std::string& path, struct stat& st)
{
    if (::stat(path.c_str(), &st) != 0)
        throw FileOpenError(path, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw FileOpenError(path, std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        throw FileOpenError(path, std::string(NotARegularFileText));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileOpenError(path, std::strerror(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileOpenError(path, std::string(NotARegularFileText));
    }
    return fd;
}

} // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    struct stat st {};
    const int fd = openRegularFile(path, st);
    // Read straight into a buffer of the file's size; a file that grows meanwhile is read on
    // (through a small buffer, so that the end of a file of the expected size costs no copy).
    std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
    std::size_t used = 0;
    bool failed = false;
    for (;;) {
        std::uint8_t chunk[65536];
        const bool intoData = used < data.size();
        const ssize_t n = intoData ? ::read(fd, data.data() + used, data.size() - used) : ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        if (!intoData) {
            data.resize(used + std::max<std::size_t>(used, sizeof chunk));
            std::memcpy(data.data() + used, chunk, static_cast<std::size_t>(n));
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failed)
        throw ReadError();
    data.resize(used);
    return data;
}

namespace {

constexpr std::string_view TemporaryMark = ".~";
constexpr std::string_view TemporaryEnd = ".tmp";

std::string hostName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return "localhost";
    return buf;
}

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The temporary file of a save of `name` by this process: "." + name + ".~" + host + "-" + pid
// + "-" + a random number + ".tmp". Host and process tell a later save whether the one that
// left it can still be running.
std::string temporaryName(const std::string& name, unsigned random)
{
    return "." + name + std::string(TemporaryMark) + hostName() + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(random) + std::string(TemporaryEnd);
}

// Whether `entry` is the temporary file of a save of `name` (of any name when empty) made on
// this computer by a process that no longer runs.
bool isStaleTemporary(std::string_view entry, std::string_view name)
{
    if (entry.size() <= TemporaryEnd.size() || !entry.ends_with(TemporaryEnd) || !entry.starts_with('.'))
        return false;
    std::string_view rest = entry.substr(0, entry.size() - TemporaryEnd.size());
    const std::size_t randomDash = rest.rfind('-');
    if (randomDash == std::string_view::npos || !allDigits(rest.substr(randomDash + 1)))
        return false;
    rest = rest.substr(0, randomDash);
    const std::size_t pidDash = rest.rfind('-');
    if (pidDash == std::string_view::npos || !allDigits(rest.substr(pidDash + 1)) || pidDash + 1 + 9 < rest.size())
        return false;
    const auto pid = static_cast<pid_t>(std::stol(std::string(rest.substr(pidDash + 1))));
    rest = rest.substr(0, pidDash);
    const std::string owner = std::string(TemporaryMark) + hostName();
    if (!rest.ends_with(owner) || rest.size() < 1 + owner.size() + 1)
        return false;
    const std::string_view saved = rest.substr(1, rest.size() - 1 - owner.size());
    if (!name.empty() && saved != name)
        return false;
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The file a save to path writes: path itself, or where its chain of symbolic links ends, so
// that saving through a link replaces the linked file and keeps the link.
fs::path followLinks(const std::string& path)
{
    fs::path p(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec)))
            return p;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec)
            throw FileCreateError(path, ec.message());
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    throw FileCreateError(path, std::strerror(ELOOP));
}

} // namespace

void removeStaleSaveTemporaries(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        if (isStaleTemporary(it->path().filename().string(), name))
            fs::remove(it->path(), ec);
    }
}

namespace {

// Large files are read by several threads at once, in parts of this size: each thread faults
// in the fresh pages of its part and copies it from the page cache.
constexpr std::size_t ParallelReadBytes = std::size_t{32} << 20;
constexpr std::size_t ReadPartBytes = std::size_t{8} << 20;

// Reads [0, want) of fd into data in parts on several threads. The bytes read in one run from
// the start: a file cut while read ends at the first part that comes short, and only a read
// failing within that run sets err.
std::size_t readInParts(int fd, std::uint8_t* data, std::size_t want, int& err)
{
    const std::size_t parts = (want + ReadPartBytes - 1) / ReadPartBytes;
    std::vector<std::size_t> got(parts, 0);
    std::vector<int> errors(parts, 0);
    parallelFor(parts, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t from = i * ReadPartBytes, length = std::min(ReadPartBytes, want - from);
            std::size_t done = 0;
            while (done < length) {
                const ssize_t n = ::pread(fd, data + from + done, length - done, static_cast<off_t>(from + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    errors[i] = n < 0 ? errno : 0;
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            got[i] = done;
        }
    });
    std::size_t size = 0;
    for (std::size_t i = 0; i < parts; ++i) {
        if (errors[i] != 0) {
            err = errors[i];
            return size;
        }
        size += got[i];
        if (got[i] < std::min(ReadPartBytes, want - i * ReadPartBytes))
            break;
    }
    return size;
}

} // namespace

FileBytes::FileBytes(const std::string& path)
{
    struct stat st {};
    const int fd = openRegularFile(path, st);
    const bool sized = st.st_size > 0;
    const bool inParts = static_cast<std::size_t>(st.st_size) >= ParallelReadBytes && parallelThreads() > 1;
    void* m = sized ? ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | (inParts ? 0 : MAP_POPULATE), -1, 0)
                    : MAP_FAILED;
    if (m == MAP_FAILED) {
        ::close(fd);
        other_ = readWholeFile(path);
        size_ = other_.size();
        return;
    }
    data_ = static_cast<std::uint8_t*>(m);
    mapped_ = static_cast<std::size_t>(st.st_size);
    int err = 0;
    if (inParts)
        size_ = readInParts(fd, data_, mapped_, err);
    while (!inParts && size_ < mapped_) {
        const ssize_t n = ::read(fd, data_ + size_, mapped_ - size_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        size_ += static_cast<std::size_t>(n);
    }
    std::uint8_t probe;
    const bool grew = err == 0 && size_ == mapped_ && ::pread(fd, &probe, 1, static_cast<off_t>(mapped_)) == 1;
    ::close(fd);
    if (err != 0) {
        release();
        throw ReadError();
    }
    if (grew) { // read on, as readWholeFile does
        release();
        other_ = readWholeFile(path);
        size_ = other_.size();
    }
}

FileBytes::~FileBytes()
{
    release();
}

void FileBytes::releaseRange(std::size_t from, std::size_t to)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t begin = (from + page - 1) / page * page, end = std::min(to, mapped_) / page * page;
    if (data_ && begin < end)
        ::madvise(data_ + begin, end - begin, MADV_DONTNEED);
}

void FileBytes::release()
{
    if (data_)
        ::munmap(data_, mapped_);
    data_ = nullptr;
    mapped_ = 0;
    std::vector<std::uint8_t>().swap(other_);
    size_ = 0;
}

FilePieces::FilePieces(const std::string& path)
{
    struct stat st {};
    fd_ = openRegularFile(path, st);
    size_ = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
}

FilePieces::~FilePieces()
{
    ::close(fd_);
}

std::span<const std::uint8_t> FilePieces::bytes(std::uint64_t offset, std::uint64_t n)
{
    if (offset > size_ || n > size_ - offset)
        throw ReadError();
    buffer_.resize(static_cast<std::size_t>(n));
    read(offset, buffer_);
    return buffer_;
}

void FilePieces::read(std::uint64_t offset, std::span<std::uint8_t> into) const
{
    if (offset > size_ || into.size() > size_ - offset)
        throw ReadError();
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw ReadError(); // an error, or a file that shrank meanwhile
        done += static_cast<std::size_t>(got);
    }
}

FileWindow::FileWindow(const std::string& path, std::size_t firstRead)
{
    struct stat st {};
    fd_ = openRegularFile(path, st);
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    size_ = size;
    buffer_.resize(static_cast<std::size_t>(std::clamp<std::uint64_t>(size + 1, 1, std::max<std::size_t>(firstRead, 1))));
    try {
        fill();
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

FileWindow::~FileWindow()
{
    ::close(fd_);
}

void FileWindow::fill()
{
    while (end_ < buffer_.size() && !atEnd_) {
        const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ReadError();
        if (n == 0)
            atEnd_ = true;
        end_ += static_cast<std::size_t>(n);
    }
}

bool FileWindow::more()
{
    if (atEnd_)
        return false;
    const std::size_t held = end_ - begin_;
    std::memmove(buffer_.data(), buffer_.data() + begin_, held);
    begin_ = 0;
    end_ = held;
    if (held * 2 > buffer_.size() || buffer_.size() < 65536)
        buffer_.resize(std::max<std::size_t>(held * 2, 65536));
    fill();
    return end_ > held;
}

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path))
{
    const fs::path target = followLinks(path_);
    target_ = target.string();
    // A file nobody may write is not replaced behind the user's back (a rename would do so
    // whatever its permissions say).
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw FileCreateError(path_, std::strerror(EISDIR));
        if ((st.st_mode & 0222) == 0)
            throw FileCreateError(path_, std::strerror(EACCES));
        // The reason as the system gives it: a read-only file system says so.
        if (::access(target_.c_str(), W_OK) != 0)
            throw FileCreateError(path_, std::strerror(errno));
    }
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    // What an earlier save of this file left when its process was killed.
    removeStaleSaveTemporaries(dir.string(), name);
    std::random_device rd;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        tmp_ = (dir / temporaryName(name, rd() % 1000000)).string();
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        throw FileCreateError(path_, std::strerror(errno));
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(tmp_.c_str());
    }
}

void AtomicFileWriter::fail(int err)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ::unlink(tmp_.c_str());
    throw FileCreateError(path_, std::strerror(err));
}

void AtomicFileWriter::write(std::string_view bytes)
{
    if (fd_ < 0)
        throw FileCreateError(path_, std::strerror(EBADF));
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(fd_, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

void AtomicFileWriter::write(const std::vector<std::uint8_t>& bytes)
{
    write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void AtomicFileWriter::commit()
{
    if (fd_ < 0)
        throw FileCreateError(path_, std::strerror(EBADF));
    if (::fsync(fd_) != 0)
        fail(errno);
    if (::close(std::exchange(fd_, -1)) != 0)
        fail(errno);
    // Keep the permissions of a file being replaced.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0)
        ::chmod(tmp_.c_str(), st.st_mode & 07777);
    if (std::rename(tmp_.c_str(), target_.c_str()) != 0)
        fail(errno);
}

void writeFileAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFileWriter file(path);
    file.write(bytes);
    file.commit();
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string joinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::string nextFreeFileName(const std::string& path)
{
    if (!fs::exists(path))
        return path;
    const fs::path p(path);
    const std::string stem = (p.parent_path() / p.stem()).string();
    const std::string ext = p.extension().string();
    for (int i = 1;; ++i) {
        std::string candidate = stem + "(" + std::to_string(i) + ")" + ext;
        if (!fs::exists(candidate))
            return candidate;
    }
}

} // namespace ardeno
