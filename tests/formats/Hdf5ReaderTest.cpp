// IrisCC HDF5 exports through the run-time HDF5 binding. The files are written here with
// libhdf5 itself, including crafted ones whose sizes disagree with what the reader reads.

#include "formats/Hdf5Dll.h"
#include "formats/Hdf5Reader.h"
#include "formats/OpenPipeline.h"

#include "core/Errors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <hdf5.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using namespace ardeno;

// Fixtures name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Builds small IrisCC exports on disk, loads them through the program's own entry points and
// compares the resulting records, log lines, messages and errors. A test changes a few fields of
// the fixture, the test class writes it into a temporary folder, and the path goes to
// LoadSpectrumListFromFile or LoadSpectrumListInto. The fixture describes one file: an intensity
// matrix with one spectrum per row, a shared wavelength axis and a settings group. Expected values
// come from the same fields and the same value formula, so a changed default also changes what
// several tests expect.
struct IrisFixture {
    hsize_t rows = 5, cols = 8;
    std::vector<hsize_t> intensityDims; // empty: {rows, cols}
    std::optional<hsize_t> wavelengthCount; // empty: cols
    bool intensity = true, wavelength = true, settings = true;
    // An empty optional leaves its data set out of the settings group, which is how the tests tell
    // a missing setting from a zero one.
    std::optional<double> gain = 12.5, frameRate, msmFrequency;
    // The tests expect an exposureTime of 250000 to arrive as a BelichtungsZeit of 250, a factor
    // of 1000.
    std::optional<int> exposureTime = 250000, isAveraged = 1, shotsPerAverage = 16;
    int gainValues = 1; // elements of the gain data set
    float firstWavelength = 200, step = 0.5f;

    // Encodes the position in the number, so a swapped row and column shows up: row 4, point 7
    // gives 4007. Values stay distinct as long as a row has at most 1000 points.
    static double value(hsize_t row, hsize_t k) { return static_cast<double>(1000 * row + k); }

    // Creates one data set under loc, which may be the file or a group. Empty dims make a scalar,
    // not an array of length zero. With null data the set is created with its shape but nothing is
    // written to it.
    static void put(hid_t loc, const char* name, hid_t type, const std::vector<hsize_t>& dims, const void* data)
    {
        const hid_t space = dims.empty() ? H5Screate(H5S_SCALAR)
                                         : H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
        const hid_t set = H5Dcreate2(loc, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        if (data)
            H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
        H5Dclose(set);
        H5Sclose(space);
    }

    // Creates the file and replaces one of the same name. The return type must stay void, because
    // ASSERT_GE leaves the function with a plain return.
    void write(const std::string& path) const
    {
        const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        ASSERT_GE(file, 0);
        if (settings) {
            const hid_t group = H5Gcreate2(file, "settings", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
            if (gain) {
                // Repeats the gain gainValues times, so the buffer always matches the shape chosen
                // below: a scalar for 1, a one-dimensional array for any other count.
                const std::vector<double> g(static_cast<std::size_t>(gainValues), *gain);
                put(group, "gain", H5T_NATIVE_DOUBLE,
                    gainValues == 1 ? std::vector<hsize_t>{} : std::vector<hsize_t>{hsize_t(gainValues)}, g.data());
            }
            if (frameRate)
                put(group, "frameRate", H5T_NATIVE_DOUBLE, {}, &*frameRate);
            if (msmFrequency)
                put(group, "msmFrequency", H5T_NATIVE_DOUBLE, {}, &*msmFrequency);
            if (exposureTime)
                put(group, "exposureTime", H5T_NATIVE_INT32, {}, &*exposureTime);
            if (isAveraged)
                put(group, "isAveraged", H5T_NATIVE_INT32, {}, &*isAveraged);
            if (shotsPerAverage)
                put(group, "shotsPerAverage", H5T_NATIVE_INT32, {}, &*shotsPerAverage);
            // Groups and data sets are closed before the file, since by default libhdf5 keeps a
            // file open while ids of its objects remain open.
            H5Gclose(group);
        }
        if (wavelength) {
            // A count that differs from cols gives an axis that does not fit the rows; the default
            // gives 8 wavelengths from 200 to 203.5.
            const hsize_t n = wavelengthCount.value_or(cols);
            std::vector<float> w(n);
            for (hsize_t k = 0; k < n; ++k)
                w[k] = firstWavelength + step * static_cast<float>(k);
            put(file, "wavelength", H5T_NATIVE_FLOAT, {n}, w.data());
        }
        if (intensity) {
            const std::vector<hsize_t> dims = intensityDims.empty() ? std::vector<hsize_t>{rows, cols} : intensityDims;
            hsize_t n = 1;
            for (const hsize_t d : dims)
                n *= d;
            std::vector<double> v;
            // Above 1048576 values no buffer is made and the data set stays unwritten. A shape of
            // 8192 by 8192 would otherwise need 512 MiB here, and the file stays small because
            // libhdf5 by default reserves the space of such a set at the first write.
            if (n <= (1u << 20)) {
                v.resize(n);
                // Runs through the matrix row by row: with 8 columns, i = 15 is row 1, point 7,
                // and gets 1007.
                for (hsize_t i = 0; i < n; ++i)
                    v[i] = value(i / cols, i % cols);
            }
            put(file, "intensity", H5T_NATIVE_DOUBLE, dims, v.empty() ? nullptr : v.data());
        }
        H5Fclose(file);
    }
};

// GoogleTest constructs a new object for each test, so every test starts with an empty folder and
// its own record of the prompts shown.
class Hdf5Reader : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScopedPrompts prompts;

    // Files written under the same name replace each other, so a test that needs several at once
    // must pass different names.
    std::string write(const IrisFixture& f, const std::string& name = "iris.h5")
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        f.write(path);
        return path;
    }
};

// The log that an unchanged fixture must give: gain 12.5 with two decimals, 16 averages, and
// free-run because neither frameRate nor msmFrequency is written.
const std::vector<std::string> DefaultLog = {
    "Spectral Industries IrisCC exported HDF5 file",
    "acquisition gain: 12.50 dB",
    "acquisition averages = 16",
    "acquisition set to free-run in the expert mode",
};

} // namespace

TEST(Hdf5Binding, BindsTheInstalledLibrary)
{
    THDF5Dll h;
    EXPECT_TRUE(h.IsValid());
    // libhdf5 hands out its type ids at run time, so the test can check only that an id is not
    // negative and that the ids differ, not their values.
    EXPECT_GE(h.FH5T_NATIVE_DOUBLE, 0);
    EXPECT_NE(h.FH5T_NATIVE_DOUBLE, h.FH5T_NATIVE_FLOAT);
    EXPECT_NE(h.FH5T_NATIVE_FLOAT, h.FH5T_NATIVE_INT32);
}

TEST_F(Hdf5Reader, EachRowIsASpectrum)
{
    const std::string path = write(IrisFixture{});
    const SpekList list = LoadSpectrumListFromFile(path);
    EXPECT_TRUE(prompts->shown.empty());
    ASSERT_EQ(list.size(), 5u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Spek_Type& s = *list[i];
        EXPECT_EQ(s.Typ, 89);
        EXPECT_EQ(s.Text4, "Spectral Industries IrisCC  *.h5 binary file");
        EXPECT_EQ(s.Text1, "iris; subfile #" + std::to_string(i + 1));
        EXPECT_EQ(s.xachse, 1);
        EXPECT_EQ(s.yachse, 5);
        EXPECT_EQ(s.Methode, 5);
        EXPECT_DOUBLE_EQ(s.BelichtungsZeit, 250);
        EXPECT_EQ(s.LogText, DefaultLog);
        EXPECT_EQ(s.AnzahlWerte, 8);
        EXPECT_DOUBLE_EQ(s.StartX, 200);
        EXPECT_DOUBLE_EQ(s.dX, 0.5);
        EXPECT_DOUBLE_EQ(s.OrdinatenWerte[7], IrisFixture::value(i, 7));
    }
    // With a single row the title is the bare file name, without the subfile number that the
    // five-row file gets.
    IrisFixture one;
    one.rows = 1;
    EXPECT_EQ(LoadSpectrumListFromFile(write(one, "one.h5")).at(0)->Text1, "one");
}

TEST_F(Hdf5Reader, SettingsGiveTheLogAndTheExposure)
{
    const struct {
        const char* name;
        IrisFixture file;
        std::vector<std::string> differs; // lines 1 .. 3 of the log
        double exposure;
    } cases[] = {
        {"notAveraged", {.isAveraged = 0}, {"acquisition gain: 12.50 dB", "acquisition averages = 0",
                                           "acquisition set to free-run in the expert mode"}, 250},
        {"averagedWithoutCount", {.shotsPerAverage = std::nullopt},
         {"acquisition gain: 12.50 dB", "acquisition averages = -999", "acquisition set to free-run in the expert mode"},
         250},
        {"noGainNoExposure", {.gain = std::nullopt, .exposureTime = std::nullopt},
         {"acquisition gain: 0.00 dB", "acquisition averages = 16", "acquisition set to free-run in the expert mode"},
         0},
        {"fixedRateWins", {.frameRate = 20, .msmFrequency = 5},
         {"acquisition gain: 12.50 dB", "acquisition averages = 16",
          "acquisition set to fixed rate in the expert mode at: 20.00 Hz"},
         250},
        {"gated", {.msmFrequency = 10.1},
         {"acquisition gain: 12.50 dB", "acquisition averages = 16", "acquisition set to Gated LIBS mode at: 10.10 Hz"},
         250},
        {"noSettings", {.settings = false},
         {"acquisition gain: 0.00 dB", "acquisition averages = 0", "acquisition set to free-run in the expert mode"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpekList list = LoadSpectrumListFromFile(write(c.file, std::string(c.name) + ".h5"));
        // Stops here on a wrong count, because list[4] is read below. The last record is used to
        // show that the settings reach more than the first row.
        ASSERT_EQ(list.size(), 5u);
        ASSERT_EQ(list[4]->LogText.size(), 4u);
        // Skips the first log line, the fixed heading, and compares the other three.
        EXPECT_EQ(std::vector<std::string>(list[4]->LogText.begin() + 1, list[4]->LogText.end()), c.differs);
        EXPECT_DOUBLE_EQ(list[4]->BelichtungsZeit, c.exposure);
    }
    // The program's decimal separator.
    test::ScopedSeparators comma(',');
    EXPECT_EQ(LoadSpectrumListFromFile(write(IrisFixture{}, "comma.h5")).at(0)->LogText.at(1),
              "acquisition gain: 12,50 dB");
}

TEST_F(Hdf5Reader, CraftedFiles)
{
    struct Case {
        const char* name;
        IrisFixture file;
        bool throws;
        std::size_t records;
    };
    const Case cases[] = {
        {"oneDimension", {.intensityDims = {40}}, true, 0},
        {"threeDimensions", {.intensityDims = {2, 2, 2}}, true, 0},
        {"tooManyValues", {.intensityDims = {16384, 16385}}, true, 0},
        // A small file whose data set claims a million rows (left unwritten, they read as the
        // fill value): a million records of nothing.
        {"manyRowsFewBytes", {.intensityDims = {1048576, 2}}, true, 0},
        {"moreValuesThanTheFileCanHold", {.intensityDims = {8192, 8192}}, true, 0},
        {"shortWavelength", {.wavelengthCount = 7}, true, 0},
        {"longWavelength", {.wavelengthCount = 9}, true, 0},
        {"noWavelength", {.wavelength = false}, true, 0},
        {"gainOfTwoValues", {.gainValues = 2}, true, 0},
        // A row of one point, or rows whose end wavelengths coincide, have no axis.
        {"onePoint", {.cols = 1}, false, 0},
        {"equalEnds", {.step = 0}, false, 0},
        {"noRows", {.rows = 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.file, std::string(c.name) + ".h5");
        // Declared outside the call so that its size can be checked after a throw too: a refused
        // file must leave no records behind.
        SpekList list;
        if (c.throws)
            EXPECT_THROW(LoadSpectrumListInto(list, path), ReadError);
        else
            EXPECT_NO_THROW(LoadSpectrumListInto(list, path));
        EXPECT_EQ(list.size(), c.records);
    }
    EXPECT_TRUE(prompts->shown.empty());

    // Not an HDF5 file at all.
    const std::string text = dir.path().toStdString() + "/text.h5";
    std::ofstream(text) << "not hdf5";
    EXPECT_THROW(LoadSpectrumListFromFile(text), ReadError);

    // Without spectra: the message, nothing appended.
    IrisFixture none;
    none.intensity = false;
    const std::string path = write(none, "none.h5");
    EXPECT_TRUE(LoadSpectrumListFromFile(path).empty());
    // Compares the whole list, so exactly one message may have been shown, and none by the cases
    // before.
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{path + "\r\n\r\ndoes not contain spectral data!"}));
}

TEST_F(Hdf5Reader, DamagedFilesEndAsReadErrors)
{
    // A good export with eight bytes overwritten at one place after the other: among them are
    // damaged B-trees, heaps and object headers on which libhdf5 reads through null pointers
    // or copies a negative size. Each file gives its records or the read error; the program
    // goes on.
    const std::string good = write(IrisFixture{});
    std::vector<char> bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 1024u);
    const std::string damaged = dir.path().toStdString() + "/damaged.h5";
    int refused = 0, libraryFailed = 0;
    // Tries at most 32 places, 64 bytes apart, each on a fresh copy of the good file so that
    // damage does not add up.
    for (std::size_t at = 0; at < std::min<std::size_t>(bytes.size(), 2048); at += 64) {
        std::vector<char> copy = bytes;
        // The length is cut at the end of the file, so the fill cannot run past the buffer.
        std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(at), std::min<std::size_t>(8, copy.size() - at), '\xFF');
        std::ofstream(damaged, std::ios::binary | std::ios::trunc).write(copy.data(), static_cast<std::streamsize>(copy.size()));
        SpekList list;
        try {
            LoadSpectrumListInto(list, damaged);
        } catch (const ReadError& e) {
            ++refused;
            // The message must begin with the path of the file that failed.
            EXPECT_TRUE(std::string(e.what()).starts_with(damaged)) << e.what();
            libraryFailed += std::string(e.what()).find("the HDF5 library failed on it") != std::string::npos;
        } catch (const std::exception& e) {
            // Any other exception type is a failure, but the loop goes on to the remaining places.
            ADD_FAILURE() << "byte " << at << ": " << e.what();
        }
        // Whatever was loaded, also before an error, must have as many values as it declares.
        for (const SpekPtr& s : list)
            EXPECT_EQ(static_cast<std::size_t>(s->AnzahlWerte), s->OrdinatenWerte.size());
    }
    // Without these two checks the test would also pass if no damage had been noticed.
    EXPECT_GT(refused, 0);
    EXPECT_GT(libraryFailed, 0) << "no damage that the library itself does not survive";
}

TEST_F(Hdf5Reader, AnotherLayoutHasNoSpectra)
{
    const std::string sample = test::samplesDir() + "/hdf5_generic/small_OK.hdf5";
    if (test::samplesDir().empty() || !std::filesystem::exists(sample))
        GTEST_SKIP() << "no samples";
    // The message is expected to name this copy, not the sample it was made from.
    const std::string path = dir.path().toStdString() + "/small_OK.h5";
    std::filesystem::copy_file(sample, path);
    EXPECT_TRUE(LoadSpectrumListFromFile(path).empty());
    EXPECT_EQ(prompts->shown, (std::vector<std::string>{path + "\r\n\r\ndoes not contain spectral data!"}));
}
