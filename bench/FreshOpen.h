#pragma once
// What a user waits for when a large file is opened for the first time: the reader working in
// memory the process has not used before, and the whole program started for it. In-process
// loops would otherwise reuse the heap pages the previous iteration freed, which the system
// has already provided, while a plain read into fresh memory (the peer) never does.

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace ardeno::bench {

// Minor page faults of the process so far: memory the system provided.
inline long pageFaultsSoFar()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Times body() once per iteration (manual time, so use ->UseManualTime()) with every page the
// previous iteration freed given back to the system first: each iteration works in fresh
// memory, as the first open in a running program does. Shows the pages the system provided
// per iteration, and the peer's figure of this run with the ratio of the times ("x_<peer>",
// below 1 is faster than the peer).
template <class Body>
void timeInFreshMemory(benchmark::State& state, const std::string& peer, Body&& body)
{
    double seconds = 0;
    long faults = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        const long before = pageFaultsSoFar();
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        faults += pageFaultsSoFar() - before;
        seconds += d.count();
        state.SetIterationTime(d.count());
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fresh_pages"] = static_cast<double>(faults) / iterations;
    const auto it = peerFigures().find(peer);
    if (it != peerFigures().end() && it->second > 0) {
        state.counters["peer_ms"] = it->second * 1e3;
        state.counters["x_peer"] = seconds / iterations / it->second;
    }
}

// The peer's side of timeInFreshMemory: body() timed per iteration and kept under name. The
// heap gives its free pages back first here too, or a plain read would land in the pages of
// an earlier benchmark's values.
template <class Body>
void timePeer(benchmark::State& state, const std::string& name, Body&& body)
{
    double seconds = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        seconds += d.count();
        state.SetIterationTime(d.count());
    }
    const double s = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    peerFigures()[name] = s;
    state.counters["peer_ms"] = s * 1e3;
}

// ---- the first open in a fresh process ----------------------------------------------------

// What a fresh process can be asked to do once with a file, by name (a reader, or the plain
// read of the peer), and what it sets up before it is timed (the program's settings, as
// start-up makes them). Benchmarks add theirs at start-up (FreshJob objects at namespace scope).
struct FreshJobBody {
    std::function<void(const std::string& path)> run;
    std::function<void()> setUp;
};
inline std::map<std::string, FreshJobBody>& freshJobs()
{
    static std::map<std::string, FreshJobBody> jobs;
    return jobs;
}
struct FreshJob {
    FreshJob(const std::string& name, std::function<void(const std::string&)> run, std::function<void()> setUp = {});
};

// The environment variable that makes this program the fresh process: "job|path|result file".
inline constexpr const char* FreshJobVariable = "ARDENO_BENCH_FRESH_JOB";

// In the fresh process: the one benchmark it runs, which does the job once and writes the
// seconds it took to the result file.
inline const bool freshProcessRegistered = [] {
    const char* job = std::getenv(FreshJobVariable);
    if (!job || !*job)
        return false;
    benchmark::RegisterBenchmark("FreshProcessJob", [](benchmark::State& state) {
        const std::string spec = std::getenv(FreshJobVariable);
        const auto a = spec.find('|'), b = spec.find('|', a + 1);
        const std::string name = spec.substr(0, a), path = spec.substr(a + 1, b - a - 1), out = spec.substr(b + 1);
        const auto it = freshJobs().find(name);
        if (a == std::string::npos || b == std::string::npos || it == freshJobs().end()) {
            state.SkipWithError("unknown job");
            return;
        }
        if (it->second.setUp)
            it->second.setUp();
        double seconds = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            it->second.run(path);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (std::FILE* f = std::fopen(out.c_str(), "w")) {
            std::fprintf(f, "%.9f\n", seconds);
            std::fclose(f);
        }
    })->Iterations(1);
    return true;
}();

inline FreshJob::FreshJob(const std::string& name, std::function<void(const std::string&)> run,
                          std::function<void()> setUp)
{
    freshJobs()[name] = {std::move(run), std::move(setUp)};
    static_cast<void>(&freshProcessRegistered); // so that the fresh process's benchmark is there
}

// Runs job on path in a fresh process of this program: the seconds the job took there and
// those of the whole process (start to exit); both negative when that failed.
inline std::pair<double, double> runFreshProcess(const std::string& job, const std::string& path)
{
    const std::string out = "/tmp/ardeno_bench_fresh_" + std::to_string(::getpid()) + ".txt";
    std::remove(out.c_str());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with(FreshJobVariable))
            env.emplace_back(*e);
    env.push_back(std::string(FreshJobVariable) + "=" + job + "|" + path + "|" + out);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filter = "--benchmark_filter=^FreshProcessJob/";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return {-1, -1};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double inside = -1;
    if (std::FILE* f = std::fopen(out.c_str(), "r")) {
        if (std::fscanf(f, "%lf", &inside) != 1)
            inside = -1;
        std::fclose(f);
    }
    std::remove(out.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || inside < 0)
        return {-1, -1};
    return {inside, whole};
}

// Times job on path in a fresh process per iteration (manual time: the job's own seconds
// there; the whole process as "process_ms"). With isPeer the figure is kept under peer, else
// shown beside that peer's figure of this run ("x_peer": the ratio of the times).
inline void timeFreshProcess(benchmark::State& state, const std::string& job, const std::string& path,
                             const std::string& peer, bool isPeer)
{
    double seconds = 0, process = 0;
    for (auto _ : state) {
        const auto [inside, whole] = runFreshProcess(job, path);
        if (inside < 0) {
            state.SkipWithError(("the fresh process could not run " + job).c_str());
            return;
        }
        seconds += inside;
        process += whole;
        state.SetIterationTime(inside);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["process_ms"] = process / n * 1e3;
    if (isPeer) {
        peerFigures()[peer] = seconds / n;
        state.counters["peer_ms"] = seconds / n * 1e3;
        return;
    }
    const auto it = peerFigures().find(peer);
    if (it != peerFigures().end() && it->second > 0) {
        state.counters["peer_ms"] = it->second * 1e3;
        state.counters["x_peer"] = seconds / n / it->second;
    }
}

} // namespace ardeno::bench
