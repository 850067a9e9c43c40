// Read time of every shared sample file whose extension the open pipeline routes to a reader
// (../shared/samples beside the repository, or the folder ARDENO_SAMPLES_DIR names), as File
// Open reads it: the whole file, the reader, the records. plain_read_ms is the time the same
// run takes to read the file's bytes alone. Goal: under 10 ms a file, 20 ms for a ProcSpec
// archive of 850 KB of XML.

#include <core/CoreSettings.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Prompts.h>
#include <formats/OpenPipeline.h>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

fs::path samplesFolder()
{
    if (const char* env = std::getenv("ARDENO_SAMPLES_DIR"); env && *env)
        return env;
    return fs::path(ARDENO_SOURCE_DIR) / ".." / "shared" / "samples";
}

void BM_ReadSample(benchmark::State& state, const std::string& path)
{
    initCoreSettings();
    initOptions();
    bench::SilentPrompts silent;
    setPrompts(&silent);

    constexpr int plainReads = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < plainReads; ++i)
        benchmark::DoNotOptimize(readWholeFile(path).data());
    const std::chrono::duration<double, std::milli> plain = std::chrono::steady_clock::now() - start;

    std::size_t records = 0;
    for (auto _ : state) {
        SpekList list;
        try {
            LoadSpectrumListInto(list, path);
        } catch (const Error&) {
        }
        records = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["plain_read_ms"] = plain.count() / plainReads;
    state.counters["records"] = static_cast<double>(records);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(path)));
    setPrompts(nullptr);
}

const bool registered = [] {
    std::error_code ec;
    const fs::path dir = samplesFolder();
    if (!fs::is_directory(dir, ec))
        return false;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
        if (entry.is_regular_file()) {
            const SpectrumFileType* type = spectrumFileType(SpectrumFileTypeCode(entry.path().string()));
            if (type && type->reader)
                files.push_back(entry.path());
        }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files)
        benchmark::RegisterBenchmark(("BM_ReadSample/" + fs::relative(f, dir).string()).c_str(), BM_ReadSample,
                                     f.string())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

} // namespace
