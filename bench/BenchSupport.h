#pragma once
// Inputs shared by the benchmarks.

#include "core/CoreSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Spectrum.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ardeno::bench {

// Wall time per iteration of a benchmark's loop, taken around the loop: start it just before
// `for (auto _ : state)`.
class LoopClock {
public:
    LoopClock() : start_(std::chrono::steady_clock::now()) {}
    double secondsPerIteration(const benchmark::State& state) const
    {
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start_;
        return state.iterations() > 0 ? d.count() / static_cast<double>(state.iterations()) : 0.0;
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// The processor time of all the process' threads so far, in seconds: beside the wall time
// of work spread over threads, which on a busy machine waits for the threads' turn on a core.
inline double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The figures of the peers (the references a benchmark is measured against) of this run, by
// name: seconds per iteration of their last run.
inline std::map<std::string, double>& peerFigures()
{
    static std::map<std::string, double> figures;
    return figures;
}

// Keeps a peer's figure of this run (and shows it as its own counter).
inline void notePeer(benchmark::State& state, const std::string& name, const LoopClock& clock)
{
    const double s = clock.secondsPerIteration(state);
    peerFigures()[name] = s;
    state.counters["peer_ms"] = s * 1e3;
}

// Shows the peer's figure of the same run beside a benchmark's own, and their ratio (own time
// over the peer's: below 1 is faster than the peer). The peer runs first (it is registered
// before the benchmark); a peer that did not run shows nothing.
inline void showPeer(benchmark::State& state, const std::string& name, const LoopClock& clock,
                     const std::string& counter = "peer")
{
    const auto it = peerFigures().find(name);
    if (it == peerFigures().end() || it->second <= 0)
        return;
    state.counters[counter + "_ms"] = it->second * 1e3;
    state.counters["x_" + counter] = clock.secondsPerIteration(state) / it->second;
}

// The peer's figure alone, for loops that pause their timing (the clock around the loop would
// count the pauses): compare it with the benchmark's own time.
inline void showPeer(benchmark::State& state, const std::string& name)
{
    const auto it = peerFigures().find(name);
    if (it != peerFigures().end() && it->second > 0)
        state.counters["peer_ms"] = it->second * 1e3;
}

// Default answers, and messages (a reader's "can not be read") that go nowhere while timing.
class SilentPrompts : public DefaultAnswerPrompts {
public:
    void showMessage(const std::string&) override {}
};

// The application object widgets and charts need, on the offscreen platform.
inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "ardeno_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: a static application torn down after main() returns would unload
    // the icon engines before Qt's own clean-up that still uses them.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The application object and fresh program settings, once per run: what a view needs.
inline void startViews()
{
    static const bool started = [] {
        application();
        initCoreSettings();
        initOptions();
        return true;
    }();
    (void)started;
}

// count absorbance records in nm on StartX + i * dX with y = value(s, i) for spectrum s.
template <class Value>
SpekList makeSpectra(int count, int points, double startX, double dX, Value&& value)
{
    SpekList list;
    list.reserve(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s) {
        SpekPtr p = NewSpek();
        p->xachse = xunit::Nanometer;
        p->yachse = yunit::Absorbance;
        p->StartX = startX;
        p->dX = dX;
        p->OrdinatenWerte.resize(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i)
            p->OrdinatenWerte[static_cast<std::size_t>(i)] = value(s, i);
        p->AnzahlWerte = points;
        list.push_back(std::move(p));
    }
    return list;
}

// Arrays of n values each, centred on their mean and scaled to unit length, one after the
// other: the reference operand of a correlation scan by one matrix product.
template <class Rows>
std::vector<double> centredUnitRows(std::size_t count, std::size_t n, Rows&& row)
{
    std::vector<double> out(count * n);
    for (std::size_t r = 0; r < count; ++r) {
        const std::vector<double>& y = row(r);
        double mean = 0, squares = 0;
        for (std::size_t i = 0; i < n; ++i)
            mean += y[i] / static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i)
            squares += (y[i] - mean) * (y[i] - mean);
        const double scale = 1 / std::sqrt(squares);
        for (std::size_t i = 0; i < n; ++i)
            out[r * n + i] = (y[i] - mean) * scale;
    }
    return out;
}

// An infrared absorbance record of points values from startX down in steps of 1.7 1/cm: a baseline and two
// bands whose places follow from seed, so that different seeds give different curves.
inline SpekPtr twoBandCurve(int seed, int points, double startX = 4000)
{
    SpekPtr p = NewSpek();
    p->xachse = xunit::Wavenumber;
    p->yachse = yunit::Absorbance;
    p->Methode = method::Ftir;
    p->StartX = startX;
    p->dX = -1.7;
    const double c1 = 1000 + (seed * 37) % 2000, c2 = 1200 + (seed * 91) % 2400;
    p->OrdinatenWerte.resize(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const double x = p->StartX + i * p->dX;
        p->OrdinatenWerte[static_cast<std::size_t>(i)] =
            0.02 + std::exp(-0.5 * std::pow((x - c1) / 25, 2)) + 0.6 * std::exp(-0.5 * std::pow((x - c2) / 40, 2));
    }
    p->AnzahlWerte = points;
    return p;
}

// Resets the process's peak resident memory to what it holds now (Linux 4.0 on); false where
// that cannot be done.
inline bool resetPeakMemory()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// The process's resident memory in MB: its peak since the last reset (VmHWM) or now (VmRSS).
inline double residentMemoryMB(const char* field = "VmHWM")
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256], name[32];
    double kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "%31[^:]: %lf kB", name, &kb) == 2 && std::string_view(name) == field)
            break;
        else
            kb = -1;
    std::fclose(f);
    return kb / 1024.0;
}
inline double peakMemoryMB() { return residentMemoryMB("VmHWM"); }

// The reference figures of file readers and writers: a file's size bytes read into fresh
// memory, and bytes written to a file and synced; false when that failed.
inline bool plainReadIntoFreshMemory(const std::string& path, std::size_t size)
{
    const std::unique_ptr<char[]> buffer(new char[size]);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (fd >= 0 && done < size) {
        const ssize_t n = ::read(fd, buffer.get() + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (fd >= 0)
        ::close(fd);
    return done == size;
}

inline bool plainWriteAndSync(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = fd >= 0 && done == bytes.size() && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace ardeno::bench
