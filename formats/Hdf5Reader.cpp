#include "formats/Hdf5Reader.h"

#include "formats/Hdf5Dll.h"
#include "formats/ReaderSteps.h"

#include <core/Errors.h>
#include <core/Numbers.h>
#include <core/Prompts.h>

#include <vector>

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

} // namespace

void LoadHdf5File(SpekList& list, const std::string& fileName)
{
    THDF5Dll& h = hdf5Binding();
    IrisFile in(h, fileName);
    const Handle file(h.FH5Fopen(fileName.c_str(), THDF5Dll::H5F_ACC_RDONLY, 0), h.FH5Fclose);
    if (!file.valid())
        in.fail("cannot be opened as an HDF5 file");

    double gain = 0, frameRate = 0, msmFrequency = 0;
    std::int32_t exposureTime = 0, isAveraged = 0, shotsPerAverage = 0;
    bool fixedRate = false, gated = false;
    if (in.exists(file.get(), "settings")) {
        const Handle group(h.FH5Gopen2(file.get(), "settings", 0), h.FH5Gclose);
        const auto setting = [&](const char* name, hid_t type, auto& value) {
            if (!in.exists(group.get(), name))
                return false;
            value = -999;
            in.readScalar(group.get(), name, type, value);
            return true;
        };
        setting("gain", h.FH5T_NATIVE_DOUBLE, gain);
        fixedRate = setting("frameRate", h.FH5T_NATIVE_DOUBLE, frameRate);
        gated = setting("msmFrequency", h.FH5T_NATIVE_DOUBLE, msmFrequency);
        setting("exposureTime", h.FH5T_NATIVE_INT32, exposureTime);
        setting("isAveraged", h.FH5T_NATIVE_INT32, isAveraged);
        // Averaged spectra without a count of shots log the preset.
        if (isAveraged == 1) {
            shotsPerAverage = -999;
            setting("shotsPerAverage", h.FH5T_NATIVE_INT32, shotsPerAverage);
        }
    }

    if (!in.exists(file.get(), "intensity")) {
        prompts().showError(fileName + "\r\n\r\n" + std::string(Hdf5NoSpectra));
        return;
    }
    const Handle intensity(h.FH5Dopen2(file.get(), "intensity", 0), h.FH5Dclose);
    if (!intensity.valid())
        in.fail("has an intensity data set that cannot be opened");
    const IrisFile::Dims size = in.dims(intensity.get());
    if (size.rank != 2)
        in.fail("has an intensity data set of " + std::to_string(size.rank) + " dimensions instead of 2");
    const hsize_t rows = size.d[0], cols = size.d[1];
    if (size.elements(Hdf5MaxValues) > Hdf5MaxValues)
        in.fail("has more intensity values than can be read");
    if (rows == 0 || cols == 0)
        return;

    std::vector<float> wavelength(cols);
    {
        const Handle set(in.exists(file.get(), "wavelength") ? h.FH5Dopen2(file.get(), "wavelength", 0) : -1,
                         h.FH5Dclose);
        if (!set.valid() || in.dims(set.get()).elements(Hdf5MaxValues) != cols)
            in.fail("has no wavelength for each of its " + std::to_string(cols) + " columns");
        if (h.FH5Dread(set.get(), h.FH5T_NATIVE_FLOAT, THDF5Dll::H5S_ALL, THDF5Dll::H5S_ALL, 0, wavelength.data()) <
            0)
            in.fail("has wavelengths that cannot be read");
    }
    std::vector<double> values(rows * cols);
    {
        const hsize_t count[2] = {rows, cols}, start[2] = {0, 0}, one[2] = {1, 1};
        const Handle memory(h.FH5Screate_simple(2, count, nullptr), h.FH5Sclose);
        const Handle space(h.FH5Dget_space(intensity.get()), h.FH5Sclose);
        if (!memory.valid() || !space.valid() ||
            h.FH5Sselect_hyperslab(space.get(), THDF5Dll::H5S_SELECT_SET, start, one, count, one) < 0 ||
            h.FH5Dread(intensity.get(), h.FH5T_NATIVE_DOUBLE, memory.get(), space.get(), 0, values.data()) < 0)
            in.fail("has intensities that cannot be read");
    }

    std::vector<std::string> log = {"Spectral Industries IrisCC exported HDF5 file",
                                    "acquisition gain: " + fixed(gain) + " dB",
                                    "acquisition averages = " + std::to_string(shotsPerAverage)};
    if (fixedRate)
        log.push_back("acquisition set to fixed rate in the expert mode at: " + fixed(frameRate) + " Hz");
    else if (gated)
        log.push_back("acquisition set to Gated LIBS mode at: " + fixed(msmFrequency) + " Hz");
    else
        log.push_back("acquisition set to free-run in the expert mode");

    // A row of one point, or rows whose end wavelengths coincide, have no axis: nothing is read.
    PairGrid grid;
    if (!grid.build(std::vector<double>(wavelength.begin(), wavelength.end())))
        return;
    const std::string datum = fileDateText(fileName);
    for (hsize_t i = 0; i < rows; ++i) {
        SpekPtr spek = newReaderRecord(fileName, 89, IrisTag);
        spek->Datum = datum;
        spek->xachse = xunit::Nanometer;
        spek->yachse = yunit::Intensity;
        spek->Methode = method::Libs;
        if (rows > 1)
            spek->Text1 = spek->Text1.str() + "; subfile #" + std::to_string(i + 1);
        spek->LogText = log;
        if (exposureTime != -999)
            spek->BelichtungsZeit = exposureTime / 1000.0;
        storeGridValues(*spek, grid, std::span<const double>(values).subspan(i * cols, cols));
        applyAxisOrientation(*spek);
        spek->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
        list.push_back(std::move(spek));
    }
}

} // namespace ardeno
