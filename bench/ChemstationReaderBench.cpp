// Reading a ChemStation kinetics file (.kd, tagged layout) from memory: 500, 1,000 and 2,000
// spectra of 911 points (2,000 make about 17 MB, a long kinetics run), in bytes per second, so
// that the three sizes show whether the time grows with the size only. The reference is
// copying the same bytes (memcpy), the least any reader does.

#include "core/Bytes.h"
#include "formats/UvVisInstrumentReaders.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

void putWide(ByteWriter& w, std::string_view text)
{
    w.u16le(static_cast<std::uint16_t>(text.size()));
    for (const char c : text) {
        w.u8(static_cast<std::uint8_t>(c));
        w.u8(0);
    }
}

void putTextItem(ByteWriter& w, std::string_view name, std::string_view value)
{
    w.u16le(0x800B);
    putWide(w, name);
    w.fill(6);
    putWide(w, value);
}

// A section of tagged items as the instrument writes them between spectra: the ones read, a
// run of others and binary settings (about 1.4 KB), then the end word.
void putSection(ByteWriter& w, int spectrum)
{
    putTextItem(w, "TimeOfDay", "17:07:34");
    putTextItem(w, "Date", "3/31/23");
    putTextItem(w, "SampleName", "Kinetics " + std::to_string(spectrum % 7));
    for (int k = 0; k < 12; ++k)
        putTextItem(w, "Setting" + std::to_string(k), "value of setting " + std::to_string(k));
    w.u16le(0x8009);
    putWide(w, "RelTime");
    w.fill(6);
    w.f64le(1.2 * spectrum);
    for (int k = 0; k < 700; ++k)
        w.u8(static_cast<std::uint8_t>((k * 37 + spectrum) & 0x7F));
    w.u16le(0x0FFF);
}

// GCC 12 at -O3 follows the byte writer's growing buffer wrongly and takes its inserts for
// overflows (a known false warning of its vector); nothing here writes out of bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
const std::vector<std::uint8_t>& kineticsFile(int spectra)
{
    static std::map<int, std::vector<std::uint8_t>> files;
    auto& file = files[spectra];
    if (!file.empty())
        return file;
    ByteWriter w;
    w.fill(5);
    w.bytes("REGISTER FILE");
    w.fill(25 - 18);
    w.bytes("notused");
    w.fill(38 - 32);
    w.u16le(static_cast<std::uint16_t>(spectra + 7));
    w.fill(174 - 40);
    for (int s = 0; s < spectra; ++s) {
        putSection(w, s);
        w.fill(3);
        for (const char c : std::string_view("(AU)")) {
            w.u8(static_cast<std::uint8_t>(c));
            w.u8(0);
        }
        w.fill(4);
        w.u16le(911);
        w.fill(3);
        for (int i = 0; i < 911; ++i)
            w.f64le(0.2 + 0.001 * ((i * 13 + s) % 900));
        w.fill(4);
        w.u16le(0x0FFF);
    }
    w.fill(64);
    file = w.take();
    return file;
}
#pragma GCC diagnostic pop

void ChemstationKdRead(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = kineticsFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SpekList list;
        decodeAgilentChemstationFile(list, file, "/data/kinetics.kd");
        if (list.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("wrong spectrum count");
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}

// The reference: copying the same bytes.
void ChemstationKdCopy(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = kineticsFile(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

} // namespace

BENCHMARK(ChemstationKdRead)->Arg(500)->Arg(1000)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ChemstationKdCopy)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);
