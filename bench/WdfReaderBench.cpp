// The WiRE reader on a map of 10,000 spectra of 1,015 points (about 41 MB), decoded from
// memory and loaded from a file, beside the least any reader of it must do: widening every
// Single into fresh memory (from memory) and reading the file (from disk). Bytes per second of
// file; peak_heap_per_value_bytes is the most heap held at once (records included, the input
// bytes not) over the bytes of the doubles stored.

#include "HeapCount.h"

#include <core/CoreSettings.h>
#include <core/FileIO.h>
#include <formats/LabSpecWireReaders.h>
#include <platform/Memory.h>

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

constexpr int Spectra = 10'000;
constexpr int Points = 1'015;

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Raman spectra on a slightly curved x list running downward (as a grating spectrometer's is),
// so that every point is interpolated.
const std::vector<std::uint8_t>& mapFile()
{
    static const std::vector<std::uint8_t> bytes = [] {
        const std::size_t values = static_cast<std::size_t>(Spectra) * Points;
        std::vector<std::uint8_t> b(580 + 4 * values + 4 * Points);
        std::memcpy(b.data(), "WDF1", 4);
        putU32(b, 60, Points);
        putU32(b, 64, Spectra);
        for (std::size_t s = 0; s < Spectra; ++s)
            for (std::size_t i = 0; i < Points; ++i) {
                const double peak = std::exp(-0.001 * std::pow(static_cast<double>(i) - 400.0 - (s % 50), 2));
                const auto y = static_cast<float>(200 + 1000 * peak + (s * 7 + i * 13) % 17);
                putU32(b, 528 + 4 * (s * Points + i), std::bit_cast<std::uint32_t>(y));
            }
        putU32(b, 576 + 4 * values, 1);
        for (std::size_t i = 0; i < Points; ++i) {
            const auto x = static_cast<float>(3200 - 1.6 * static_cast<double>(i) + 1e-4 * std::pow(i, 2.0));
            putU32(b, 580 + 4 * values + 4 * i, std::bit_cast<std::uint32_t>(x));
        }
        return b;
    }();
    return bytes;
}

constexpr double ValueBytes = 8.0 * Spectra * Points;

void setUp()
{
    static const bool ready = [] {
        platform::tuneHeapForLargeData();
        initCoreSettings();
        return true;
    }();
    (void)ready;
}

template <class Read>
void measure(benchmark::State& state, Read&& read)
{
    setUp();
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        read();
        peak = std::max(peak, bench::heapPeak() - before);
    }
    state.counters["peak_heap_per_value_bytes"] = static_cast<double>(peak) / ValueBytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(mapFile().size()));
}

void WdfDecodeMap(benchmark::State& state)
{
    const auto& bytes = mapFile();
    measure(state, [&] {
        SpekList list;
        decodeRenishawWdfFile(list, bytes, "/data/map.wdf");
        benchmark::DoNotOptimize(list.data());
    });
}

// The reference from memory: every Single of the file widened into a fresh list of doubles.
void WidenSinglesReference(benchmark::State& state)
{
    const auto& bytes = mapFile();
    measure(state, [&] {
        std::vector<double> values(static_cast<std::size_t>(Spectra) * Points);
        for (std::size_t i = 0; i < values.size(); ++i) {
            float f;
            std::memcpy(&f, bytes.data() + 528 + 4 * i, 4);
            values[i] = f;
        }
        benchmark::DoNotOptimize(values.data());
    });
}

std::string mapPath()
{
    static const std::string path = [] {
        const std::string p = (fs::temp_directory_path() / ("ardeno_bench_" + std::to_string(::getpid()) + "_map.wdf")).string();
        writeFileAtomically(p, mapFile());
        std::atexit([] { fs::remove(mapPath()); });
        return p;
    }();
    return path;
}

void WdfLoadMapFile(benchmark::State& state)
{
    const std::string path = mapPath();
    measure(state, [&] {
        SpekList list;
        LoadRenishawWdfFile(list, path);
        benchmark::DoNotOptimize(list.data());
    });
}

// The reference from disk: reading the file into memory.
void ReadFileReference(benchmark::State& state)
{
    const std::string path = mapPath();
    measure(state, [&] { benchmark::DoNotOptimize(readWholeFile(path).data()); });
}

} // namespace

BENCHMARK(WdfDecodeMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WidenSinglesReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WdfLoadMapFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFileReference)->Unit(benchmark::kMillisecond)->UseRealTime();
