// Reading camera files: an SPE file of 1,000 frames of 2,048 UInt16 pixels on a wavelength
// calibration (4 MB), and an IrisCC HDF5 export of 1,000 rows of 2,048 Doubles (16 MB), each
// beside a plain read of the same file. Bytes per second of file; the readers are to reach
// 200 MB/s.

#include "core/Bytes.h"
#include "core/FileIO.h"
#include "formats/Hdf5Reader.h"
#include "formats/WinSpecSpeReader.h"

#include <benchmark/benchmark.h>

#include <hdf5.h>

#include <filesystem>
#include <unistd.h>

using namespace ardeno;
namespace fs = std::filesystem;

namespace {

// Builds two synthetic camera files in the temp directory and times the program's readers on them
// beside a plain read of the same bytes. Each file is written on the first call that asks for its
// path, which is before that benchmark's loop starts, so the writing is not measured. Later calls
// reuse the path, and a static object deletes both files when the program ends.
constexpr int Frames = 1000, Pixels = 2048;

std::string benchPath(const char* name)
{
    // The process id keeps runs at the same time apart, and stays constant within a run, so the
    // cleanup can form the same names again, such as ardeno_bench_1234.spe.
    return (fs::temp_directory_path() / (std::string("ardeno_bench_") + std::to_string(::getpid()) + name)).string();
}

const std::string& speFile()
{
    static const std::string path = [] {
        ByteWriter w;
        w.fill(4100);
        auto& b = w.buffer();
        // Overwrites header bytes in place and never grows the buffer, so a field must end within
        // the 4100 bytes filled above; the last one ends at 3263 + 24 = 3287.
        const auto at = [&](std::size_t offset, const ByteWriter& field) {
            std::copy(field.buffer().begin(), field.buffer().end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        };
        ByteWriter f;
        f.u16le(Pixels);
        at(42, f);
        // Emptied before each field, or the earlier fields would be copied again to the next
        // offset.
        f = {};
        f.i16le(3);
        at(108, f);
        f = {};
        f.u16le(1);
        at(656, f);
        f = {};
        f.u16le(Frames);
        at(1446, f);
        f = {};
        f.u16le(1); // first pixel of the region, then its binning
        f.u16le(0);
        f.u16le(0);
        f.u16le(1);
        at(1512, f);
        f = {};
        f.i32le(0x01234567);
        at(2996, f);
        f = {};
        f.bytes("Wavelength [nm]");
        at(3018, f);
        b[3101] = 2;
        f = {};
        for (const double c : {400.0, 0.2, -1e-5})
            f.f64le(c);
        at(3263, f);
        // Appended after the header, so the pixels start at byte 4100. The largest value is 2047 *
        // 7 + 999 = 15328.
        for (int s = 0; s < Frames; ++s)
            for (int i = 0; i < Pixels; ++i)
                w.u16le(static_cast<std::uint16_t>((i * 7 + s) % 60000));
        const std::string p = benchPath(".spe");
        writeFileAtomically(p, w.buffer());
        return p;
    }();
    return path;
}

const std::string& hdf5File()
{
    static const std::string path = [] {
        const std::string p = benchPath(".h5");
        const hid_t file = H5Fcreate(p.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        std::vector<float> wl(Pixels);
        for (int i = 0; i < Pixels; ++i)
            wl[static_cast<std::size_t>(i)] = 200.0f + 0.25f * static_cast<float>(i);
        std::vector<double> v(static_cast<std::size_t>(Frames) * Pixels);
        // 4096 is two rows, so even rows hold 0 to 2047 and odd rows 2048 to 4095.
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<double>(i % 4096);
        const hsize_t n[1] = {Pixels}, dims[2] = {Frames, Pixels};
        hid_t space = H5Screate_simple(1, n, nullptr);
        hid_t set = H5Dcreate2(file, "wavelength", H5T_NATIVE_FLOAT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, wl.data());
        H5Dclose(set);
        H5Sclose(space);
        space = H5Screate_simple(2, dims, nullptr);
        set = H5Dcreate2(file, "intensity", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data());
        H5Dclose(set);
        H5Sclose(space);
        // Closed before the path is returned, so that the reader opens a finished file.
        H5Fclose(file);
        return p;
    }();
    return path;
}

void read(benchmark::State& state, const std::string& path, void (*reader)(SpekList&, const std::string&))
{
    for (auto _ : state) {
        // A new list for each pass, so freeing the spectra is part of the measured time.
        SpekList list;
        reader(list, path);
        if (list.size() != Frames)
            state.SkipWithError("wrong number of spectra");
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// The reference: reading the same bytes into memory.
void plainRead(benchmark::State& state, const std::string& path)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readWholeFile(path).data());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void SpeRead(benchmark::State& state) { read(state, speFile(), LoadWinSpecSpeFile); }
void SpePlainRead(benchmark::State& state) { plainRead(state, speFile()); }
void Hdf5Read(benchmark::State& state) { read(state, hdf5File(), LoadHdf5File); }
void Hdf5PlainRead(benchmark::State& state) { plainRead(state, hdf5File()); }

struct RemoveFiles {
    // Uses benchPath, not speFile or hdf5File, which would write a file that a filtered run never
    // needed. The error code keeps a missing file from throwing.
    ~RemoveFiles()
    {
        std::error_code ec;
        fs::remove(benchPath(".spe"), ec);
        fs::remove(benchPath(".h5"), ec);
    }
} removeFiles;

} // namespace

// Wall time is the base of the rates, so work on other threads cannot distort them.
BENCHMARK(SpeRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SpePlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Hdf5Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Hdf5PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
