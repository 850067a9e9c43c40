#include "core/FileIO.h"

#include "core/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace ardeno {

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw FileOpenError(path, std::strerror(EISDIR));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw FileOpenError(path, std::strerror(errno));
    // Read straight into a buffer of the file's size; a file that grows meanwhile is read on.
    struct stat st {};
    const bool sized = ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    std::vector<std::uint8_t> data(sized ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t used = 0;
    for (;;) {
        if (used < data.size()) {
            const std::size_t n = std::fread(data.data() + used, 1, data.size() - used, f);
            used += n;
            if (n == 0)
                break;
        } else {
            std::uint8_t chunk[65536];
            const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
            if (n == 0)
                break;
            data.resize(used + std::max<std::size_t>(used, sizeof chunk));
            std::memcpy(data.data() + used, chunk, n);
            used += n;
        }
    }
    data.resize(used);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed)
        throw ReadError();
    return data;
}

FileBytes::FileBytes(const std::string& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw FileOpenError(path, std::strerror(EISDIR));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileOpenError(path, std::strerror(errno));
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    void* m = sized ? ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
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
    while (size_ < mapped_) {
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
    const bool grew = err == 0 && size_ == mapped_ && ::read(fd, &probe, 1) == 1;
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
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw FileOpenError(path, std::strerror(EISDIR));
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        const int err = errno;
        if (fd_ >= 0)
            ::close(fd_);
        throw FileOpenError(path, std::strerror(err));
    }
    size_ = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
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
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t got = ::pread(fd_, buffer_.data() + done, buffer_.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw ReadError(); // an error, or a file that shrank meanwhile
        done += static_cast<std::size_t>(got);
    }
    return buffer_;
}

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path))
{
    const fs::path target(path_);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        tmp_ = (dir / ("." + target.filename().string() + ".tmp" + std::to_string(rd() % 1000000))).string();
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
    if (::stat(path_.c_str(), &st) == 0)
        ::chmod(tmp_.c_str(), st.st_mode & 07777);
    if (std::rename(tmp_.c_str(), path_.c_str()) != 0)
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
