#include "formats/Hdf5Reader.h"

#include "formats/Hdf5Dll.h"
#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/Numbers.h>
#include <core/Prompts.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ardeno {

namespace {

using hid_t = THDF5Dll::hid_t;
using hsize_t = THDF5Dll::hsize_t;

// An identifier that is closed when it goes out of scope.
class Handle {
public:
    Handle(hid_t id, THDF5Dll::herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    ~Handle()
    {
        if (id_ >= 0)
            close_(id_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    hid_t get() const { return id_; }
    bool valid() const { return id_ >= 0; }

private:
    hid_t id_;
    THDF5Dll::herr_t (*close_)(hid_t);
};

class IrisFile {
public:
    IrisFile(THDF5Dll& h, const std::string& fileName) : h_(h), fileName_(fileName) {}

    [[noreturn]] void fail(const std::string& what) const { throw ReadError(fileName_ + "\r\n\r\n" + what); }

    // The dimensions of a data set's space (at most the library's largest rank).
    struct Dims {
        int rank = 0;
        hsize_t d[THDF5Dll::H5S_MAX_RANK] = {};

        // The number of elements, or more than `limit` when it exceeds it.
        hsize_t elements(hsize_t limit) const
        {
            hsize_t n = 1;
            for (int k = 0; k < rank; ++k) {
                if (d[k] != 0 && n > limit / d[k])
                    return limit + 1;
                n *= d[k];
            }
            return n;
        }
    };
    Dims dims(hid_t set) const
    {
        const Handle space(h_.FH5Dget_space(set), h_.FH5Sclose);
        Dims out;
        out.rank = space.valid() ? h_.FH5Sget_simple_extent_dims(space.get(), out.d, nullptr) : -1;
        if (out.rank < 0 || out.rank > THDF5Dll::H5S_MAX_RANK)
            fail("has a data set whose size cannot be read");
        return out;
    }

    bool exists(hid_t loc, const char* name) const { return loc >= 0 && h_.FH5Lexists(loc, name, 0) > 0; }

    // A scalar setting read whole into one value.
    template <class T>
    void readScalar(hid_t group, const char* name, hid_t type, T& value) const
    {
        const Handle set(h_.FH5Dopen2(group, name, 0), h_.FH5Dclose);
        if (!set.valid() || dims(set.get()).elements(1) != 1)
            fail(std::string("has a setting \"") + name + "\" that is not one value");
        if (h_.FH5Dread(set.get(), type, THDF5Dll::H5S_ALL, THDF5Dll::H5S_ALL, 0, &value) < 0)
            fail(std::string("has a setting \"") + name + "\" that cannot be read");
    }

    THDF5Dll& h_;
    const std::string& fileName_;
};

std::string fixed(double v)
{
    return formatF(v, 4, 2);
}

// What the library gave of one file; the parent process builds the records from it.
struct IrisData {
    bool noIntensity = false;
    double gain = 0, frameRate = 0, msmFrequency = 0;
    std::int32_t exposureTime = 0, isAveraged = 0, shotsPerAverage = 0;
    bool fixedRate = false, gated = false;
    std::uint64_t rows = 0, cols = 0;
    std::vector<float> wavelength;
    std::vector<double> values;
};

// Reads the file through the library. The sizes the library reports are checked against the
// program's limits and against the file's size before anything is allocated or read.
IrisData readIris(THDF5Dll& h, const std::string& fileName, std::uint64_t fileSize)
{
    IrisFile in(h, fileName);
    IrisData out;
    const Handle file(h.FH5Fopen(fileName.c_str(), THDF5Dll::H5F_ACC_RDONLY, 0), h.FH5Fclose);
    if (!file.valid())
        in.fail("cannot be opened as an HDF5 file");

    if (in.exists(file.get(), "settings")) {
        const Handle group(h.FH5Gopen2(file.get(), "settings", 0), h.FH5Gclose);
        const auto setting = [&](const char* name, hid_t type, auto& value) {
            if (!in.exists(group.get(), name))
                return false;
            value = -999;
            in.readScalar(group.get(), name, type, value);
            return true;
        };
        setting("gain", h.FH5T_NATIVE_DOUBLE, out.gain);
        out.fixedRate = setting("frameRate", h.FH5T_NATIVE_DOUBLE, out.frameRate);
        out.gated = setting("msmFrequency", h.FH5T_NATIVE_DOUBLE, out.msmFrequency);
        setting("exposureTime", h.FH5T_NATIVE_INT32, out.exposureTime);
        setting("isAveraged", h.FH5T_NATIVE_INT32, out.isAveraged);
        // Averaged spectra without a count of shots log the preset.
        if (out.isAveraged == 1) {
            out.shotsPerAverage = -999;
            setting("shotsPerAverage", h.FH5T_NATIVE_INT32, out.shotsPerAverage);
        }
    }

    if (!in.exists(file.get(), "intensity")) {
        out.noIntensity = true;
        return out;
    }
    const Handle intensity(h.FH5Dopen2(file.get(), "intensity", 0), h.FH5Dclose);
    if (!intensity.valid())
        in.fail("has an intensity data set that cannot be opened");
    const IrisFile::Dims size = in.dims(intensity.get());
    if (size.rank != 2)
        in.fail("has an intensity data set of " + std::to_string(size.rank) + " dimensions instead of 2");
    const hsize_t rows = size.d[0], cols = size.d[1];
    const hsize_t elements = size.elements(Hdf5MaxValues);
    // Compressed data sets hold more values than bytes, but not beyond what deflate packs.
    const std::uint64_t packed = fileSize > Hdf5MaxValues / Hdf5MaxPackingRatio ? Hdf5MaxValues
                                                                               : fileSize * Hdf5MaxPackingRatio;
    if (elements > Hdf5MaxValues || rows > Hdf5MaxRecords || elements > packed)
        in.fail("has more intensity values than can be read");
    // A row of one point has no axis: nothing is read.
    if (rows == 0 || cols < 2)
        return out;
    out.rows = rows;
    out.cols = cols;

    out.wavelength.resize(cols);
    {
        const Handle set(in.exists(file.get(), "wavelength") ? h.FH5Dopen2(file.get(), "wavelength", 0) : -1,
                         h.FH5Dclose);
        if (!set.valid() || in.dims(set.get()).elements(Hdf5MaxValues) != cols)
            in.fail("has no wavelength for each of its " + std::to_string(cols) + " columns");
        if (h.FH5Dread(set.get(), h.FH5T_NATIVE_FLOAT, THDF5Dll::H5S_ALL, THDF5Dll::H5S_ALL, 0,
                       out.wavelength.data()) < 0)
            in.fail("has wavelengths that cannot be read");
    }
    out.values.resize(rows * cols);
    {
        const hsize_t count[2] = {rows, cols}, start[2] = {0, 0}, one[2] = {1, 1};
        const Handle memory(h.FH5Screate_simple(2, count, nullptr), h.FH5Sclose);
        const Handle space(h.FH5Dget_space(intensity.get()), h.FH5Sclose);
        if (!memory.valid() || !space.valid() ||
            h.FH5Sselect_hyperslab(space.get(), THDF5Dll::H5S_SELECT_SET, start, one, count, one) < 0 ||
            h.FH5Dread(intensity.get(), h.FH5T_NATIVE_DOUBLE, memory.get(), space.get(), 0, out.values.data()) < 0)
            in.fail("has intensities that cannot be read");
    }
    return out;
}

// ---- the reading process -------------------------------------------------------------------
//
// libhdf5 trusts the structures of the files it reads: a damaged file can crash it, make it
// read beyond its buffers or allocate without bound. The library therefore reads each file in
// a child process of its own, with its memory limited and its time bounded; the child hands
// the values back through a pipe, and whatever becomes of it, the program goes on.

constexpr std::uint8_t ResultData = 0, ResultError = 1, ResultNoIntensity = 2;
constexpr std::size_t MaxMessage = 64 * 1024;

// Writes all of n bytes; false when the reader went away.
bool writeAll(int fd, const void* data, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// The child's side: read, hand over, end without running the parent's exit handlers.
[[noreturn]] void childReads(int fd, THDF5Dll& h, const std::string& fileName, std::uint64_t fileSize)
{
    std::signal(SIGPIPE, SIG_DFL);
    // What the library (or a sanitizer watching it) would print about a damaged file is of no
    // use to the user: the parent reports the failure.
    if (const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC); devNull >= 0)
        ::dup2(devNull, STDERR_FILENO);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARDENO_HDF5_NO_LIMIT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ARDENO_HDF5_NO_LIMIT 1
#endif
    // (The address sanitizer reserves terabytes of shadow memory: no limit fits under it.)
#if !defined(ARDENO_HDF5_NO_LIMIT)
    // The address space the process had, and room for the largest read the limits allow.
    if (std::ifstream statm("/proc/self/statm"); statm) {
        unsigned long long pages = 0;
        statm >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                             static_cast<rlim_t>(Hdf5ReaderMemory);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_AS, &r);
    }
#endif
    ByteWriter header;
    IrisData d;
    try {
        d = readIris(h, fileName, fileSize);
        header.u8(d.noIntensity ? ResultNoIntensity : ResultData);
    } catch (const Error& e) {
        std::string text = e.what();
        text.resize(std::min(text.size(), MaxMessage));
        header.u8(ResultError);
        header.u32le(static_cast<std::uint32_t>(text.size()));
        header.bytes(text);
    } catch (...) {
        ::_exit(2); // out of memory, say: the parent reports the library's failure
    }
    if (header.buffer()[0] == ResultData) {
        header.f64le(d.gain);
        header.f64le(d.frameRate);
        header.f64le(d.msmFrequency);
        header.i32le(d.exposureTime);
        header.i32le(d.isAveraged);
        header.i32le(d.shotsPerAverage);
        header.u8(d.fixedRate);
        header.u8(d.gated);
        header.u64le(d.rows);
        header.u64le(d.cols);
    }
    const bool sent = writeAll(fd, header.buffer().data(), header.size()) &&
                      writeAll(fd, d.wavelength.data(), d.wavelength.size() * sizeof(float)) &&
                      writeAll(fd, d.values.data(), d.values.size() * sizeof(double));
    ::close(fd);
    ::_exit(sent ? 0 : 1);
}

// The parent's side of the pipe: reads exactly n bytes before the deadline.
class ChildPipe {
public:
    ChildPipe(int fd, std::chrono::steady_clock::time_point deadline) : fd_(fd), deadline_(deadline) {}
    // False at the end of the data or when the deadline passed (timedOut() tells which).
    bool read(void* out, std::size_t n)
    {
        auto* p = static_cast<std::uint8_t*>(out);
        while (n > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut_ = true;
                return false;
            }
            pollfd pfd{fd_, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready <= 0)
                continue;
            const ssize_t k = ::read(fd_, p, n);
            if (k < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (k <= 0)
                return false;
            p += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }
    bool timedOut() const { return timedOut_; }

private:
    int fd_;
    std::chrono::steady_clock::time_point deadline_;
    bool timedOut_ = false;
};

// One file at a time: the fork must not copy a half-made binding or another reader's pipe.
std::mutex& forkMutex()
{
    static std::mutex m;
    return m;
}

IrisData readIrisInChild(const std::string& fileName)
{
    const auto fail = [&](const std::string& what) -> ReadError { return ReadError(fileName + "\r\n\r\n" + what); };
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(fileName, ec);
    if (ec)
        throw fail("cannot be opened as an HDF5 file");

    // The library looks for its signature at byte 0, 512, 1024, 2048, ...: a file without
    // one is refused here, without a process of its own.
    {
        std::ifstream in(fileName, std::ios::binary);
        constexpr char signature[8] = {'\x89', 'H', 'D', 'F', '\r', '\n', '\x1a', '\n'};
        bool found = false;
        for (std::uint64_t at = 0; in && !found && at + sizeof signature <= fileSize; at = at == 0 ? 512 : at * 2) {
            char head[sizeof signature] = {};
            in.seekg(static_cast<std::streamoff>(at));
            found = in.read(head, sizeof head) && std::equal(head, head + sizeof head, signature);
        }
        if (!found)
            throw fail("cannot be opened as an HDF5 file");
    }

    const std::lock_guard lock(forkMutex());
    THDF5Dll& h = hdf5Binding(); // made here: the child only calls into it
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw fail(std::string("cannot be read: ") + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw fail(std::string("cannot be read: ") + std::strerror(err));
    }
    if (pid == 0) {
        ::close(fds[0]);
        childReads(fds[1], h, fileName, fileSize);
    }
    ::close(fds[1]);

    // Whatever happens below, the child ends and is waited for.
    struct Child {
        pid_t pid;
        int fd;
        int status = 0;
        bool waited = false;
        int wait()
        {
            if (!waited) {
                ::close(fd);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                waited = true;
            }
            return status;
        }
        ~Child()
        {
            if (!waited) {
                ::kill(pid, SIGKILL);
                wait();
            }
        }
    } child{pid, fds[0]};

    ChildPipe in(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(Hdf5ReaderSeconds));
    const auto libraryFailed = [&]() -> ReadError {
        if (in.timedOut())
            return fail("cannot be read: the HDF5 library did not finish reading it");
        ::kill(pid, SIGKILL);
        const int status = child.wait();
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
            return fail("is damaged: the HDF5 library failed on it (signal " + std::to_string(WTERMSIG(status)) + ")");
        return fail("is damaged: the HDF5 library failed on it");
    };
    std::uint8_t kind = 0;
    if (!in.read(&kind, 1))
        throw libraryFailed();
    IrisData d;
    if (kind == ResultNoIntensity) {
        d.noIntensity = true;
    } else if (kind == ResultError) {
        std::uint8_t n[4];
        if (!in.read(n, 4))
            throw libraryFailed();
        const std::uint32_t length = ByteReader(std::span<const std::uint8_t>(n, 4)).u32le();
        if (length > MaxMessage)
            throw libraryFailed();
        std::string text(length, '\0');
        if (!in.read(text.data(), length))
            throw libraryFailed();
        child.wait();
        throw ReadError(text);
    } else if (kind == ResultData) {
        std::uint8_t fixedPart[3 * 8 + 3 * 4 + 2 + 2 * 8];
        if (!in.read(fixedPart, sizeof fixedPart))
            throw libraryFailed();
        ByteReader r{std::span<const std::uint8_t>(fixedPart, sizeof fixedPart)};
        d.gain = r.f64le();
        d.frameRate = r.f64le();
        d.msmFrequency = r.f64le();
        d.exposureTime = r.i32le();
        d.isAveraged = r.i32le();
        d.shotsPerAverage = r.i32le();
        d.fixedRate = r.u8() != 0;
        d.gated = r.u8() != 0;
        d.rows = r.u64le();
        d.cols = r.u64le();
        // The child checked the sizes; they are checked again before the parent allocates.
        if (d.rows > Hdf5MaxRecords || d.cols > Hdf5MaxValues || (d.cols != 0 && d.rows > Hdf5MaxValues / d.cols))
            throw libraryFailed();
        d.wavelength.resize(d.cols);
        d.values.resize(d.rows * d.cols);
        if (!in.read(d.wavelength.data(), d.wavelength.size() * sizeof(float)) ||
            !in.read(d.values.data(), d.values.size() * sizeof(double)))
            throw libraryFailed();
    } else {
        throw libraryFailed();
    }
    const int status = child.wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw libraryFailed();
    return d;
}

} // namespace

void LoadHdf5File(SpekList& list, const std::string& fileName)
{
    const IrisData d = readIrisInChild(fileName);
    if (d.noIntensity) {
        prompts().showError(fileName + "\r\n\r\n" + std::string(Hdf5NoSpectra));
        return;
    }
    if (d.rows == 0 || d.cols == 0)
        return;

    std::vector<std::string> log = {"Spectral Industries IrisCC exported HDF5 file",
                                    "acquisition gain: " + fixed(d.gain) + " dB",
                                    "acquisition averages = " + std::to_string(d.shotsPerAverage)};
    if (d.fixedRate)
        log.push_back("acquisition set to fixed rate in the expert mode at: " + fixed(d.frameRate) + " Hz");
    else if (d.gated)
        log.push_back("acquisition set to Gated LIBS mode at: " + fixed(d.msmFrequency) + " Hz");
    else
        log.push_back("acquisition set to free-run in the expert mode");

    // A row of one point, or rows whose end wavelengths coincide, have no axis: nothing is read.
    PairGrid grid;
    if (!grid.build(std::vector<double>(d.wavelength.begin(), d.wavelength.end())))
        return;
    const std::string datum = fileDateText(fileName);
    const std::size_t cols = static_cast<std::size_t>(d.cols);
    for (std::uint64_t i = 0; i < d.rows; ++i) {
        SpekPtr spek = newReaderRecord(fileName, 89, IrisTag);
        spek->Datum = datum;
        spek->xachse = xunit::Nanometer;
        spek->yachse = yunit::Intensity;
        spek->Methode = method::Libs;
        if (d.rows > 1)
            spek->Text1 = spek->Text1.str() + "; subfile #" + std::to_string(i + 1);
        spek->LogText = log;
        if (d.exposureTime != -999)
            spek->BelichtungsZeit = d.exposureTime / 1000.0;
        storeGridValues(*spek, grid, std::span<const double>(d.values).subspan(static_cast<std::size_t>(i) * cols, cols));
        applyAxisOrientation(*spek);
        spek->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
        list.push_back(std::move(spek));
    }
}

} // namespace ardeno
