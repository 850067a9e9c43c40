/*
 * Loads Andor .sif files through vendor library functions bound at run time and appends one
 * spectrum per frame to the caller's list. The load checks the maker's name, opens the file in the
 * library, reads counts and header texts, then builds one x grid that the frames share. No call
 * takes a file handle: the library itself holds the open file, so access mode, read, queries and
 * close must keep their order. Refusals show a message and return, while impossible counts or
 * unreadable data throw ReadError.
 */
#include "formats/AndorSifReader.h"

#include "formats/ReaderSteps.h"

#include <core/Errors.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <platform/VendorLibrary.h>

#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace ardeno {

namespace {

constexpr unsigned SifSuccess = 22002;
constexpr int SignalSource = 0x40000000;
constexpr int ReadAll = 0x40000000;
constexpr int CalibrationX = 0x40000000;

// The reader library's calls.
struct SifLibrary {
    platform::VendorLibrary library{std::string(SifLibraryName)};
    unsigned (*SetFileAccessMode)(int);
    unsigned (*ReadFromFile)(const char*);
    unsigned (*CloseFile)();
    unsigned (*IsDataSourcePresent)(int, int*);
    unsigned (*GetNumberFrames)(int, unsigned*);
    unsigned (*GetFrameSize)(int, unsigned*);
    unsigned (*GetPropertyValue)(int, const char*, char*, unsigned);
    unsigned (*GetPixelCalibration)(int, int, int, double*);
    unsigned (*GetFrame)(int, unsigned, float*, unsigned);

    SifLibrary()
    {
        SetFileAccessMode = library.function<decltype(SetFileAccessMode)>("ATSIF_SetFileAccessMode");
        ReadFromFile = library.function<decltype(ReadFromFile)>("ATSIF_ReadFromFile");
        CloseFile = library.function<decltype(CloseFile)>("ATSIF_CloseFile");
        IsDataSourcePresent = library.function<decltype(IsDataSourcePresent)>("ATSIF_IsDataSourcePresent");
        GetNumberFrames = library.function<decltype(GetNumberFrames)>("ATSIF_GetNumberFrames");
        GetFrameSize = library.function<decltype(GetFrameSize)>("ATSIF_GetFrameSize");
        GetPropertyValue = library.function<decltype(GetPropertyValue)>("ATSIF_GetPropertyValue");
        GetPixelCalibration = library.function<decltype(GetPixelCalibration)>("ATSIF_GetPixelCalibration");
        GetFrame = library.function<decltype(GetFrame)>("ATSIF_GetFrame");
    }
};

// A property text, read up to its first zero character within the buffer.
std::string property(SifLibrary& lib, const char* name, unsigned size)
{
    // One byte more than the library is told about keeps the text terminated even when it fills
    // all of size. The call's result is not checked: if nothing is written, the zeros give an
    // empty text.
    std::vector<char> buf(size + 1, '\0');
    lib.GetPropertyValue(SignalSource, name, buf.data(), size);
    buf[size] = '\0';
    return std::string(buf.data());
}

double propertyNumber(SifLibrary& lib, const char* name, unsigned size)
{
    return readNumber(trimBlanks(property(lib, name, size)));
}

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

// Closes the file however the read ends.
struct CloseAtEnd {
    // A reference, so the guard has to be declared after the SifLibrary it closes; it is then
    // destroyed first, while the function pointers still exist.
    SifLibrary& lib;
    ~CloseAtEnd() { lib.CloseFile(); }
};

} // namespace

// The last match wins, so the order of the tests is the rule. Matching ignores ASCII case and
// accepts parts of words: "Wavelength" gives Nanometer through WAVEL. Without a match the axes
// stay Nanometer and Absorbance.
SifAxes sifAxes(std::string_view xAxisType, std::string_view xAxisUnit, std::string_view yAxisType)
{
    const std::string xt = asciiUpper(xAxisType);
    const std::string xu = asciiUpper(xAxisUnit);
    const std::string yt = asciiUpper(yAxisType);
    SifAxes a{xunit::Nanometer, yunit::Absorbance, method::UvVis};
    const bool raman = contains(xt, "RAMAN");
    if (contains(xt, "PIXEL"))
        a.xachse = xunit::Pixel;
    if (contains(xt, "NM"))
        a.xachse = xunit::Nanometer;
    if (contains(xt, "WAVEL"))
        a.xachse = xunit::Nanometer;
    if (contains(xt, "CM-1"))
        a.xachse = xunit::Wavenumber;
    if (contains(xt, "WAVEN"))
        a.xachse = xunit::Wavenumber;
    if (raman)
        a.xachse = xunit::RamanShift;
    // The unit text outranks the axis type: a Raman axis given in nm becomes Nanometer, yet raman
    // stays true for the choice of method below.
    if (contains(xu, "NM"))
        a.xachse = xunit::Nanometer;

    // A first choice that the table below can replace: "Counts" is Intensity here and becomes
    // Counts there, while "Intensity" matches no later rule and stays.
    if (contains(yt, "INT") || contains(yt, "EGY") || contains(yt, "COUNT"))
        a.yachse = yunit::Intensity;
    const struct {
        std::string_view word;
        int code;
    } later[] = {{"COUNT", yunit::Counts},         {" A ", yunit::Absorbance},
                 {"ABS", yunit::Absorbance},       {" %T ", yunit::TransmittancePercent},
                 {"TRANS", yunit::Transmittance},  {" %R ", yunit::ReflectancePercent},
                 {"REFL", yunit::Reflectance},     {" %RC ", yunit::ReflectancePercent}};
    // There is no break, so a later row replaces an earlier one: a text with both " %T " and
    // "TRANS" ends as Transmittance. The short words carry blanks so that they do not match inside
    // longer words.
    for (const auto& rule : later)
        if (contains(yt, rule.word))
            a.yachse = rule.code;

    // The x text gives the starting method and the axis pair can replace it: Nanometer with Counts
    // gives Fluorescence, Wavenumber with Absorbance gives Ftir, and RamanShift, which no rule
    // below names, stays Raman.
    int m = raman ? method::Raman : method::UvVis;
    const int x = a.xachse, y = a.yachse;
    if (x == xunit::Nanometer && (y == yunit::Transmittance || y == yunit::Absorbance || y == yunit::Reflectance))
        m = method::UvVis;
    if (x == xunit::Nanometer && (y == yunit::Intensity || y == yunit::Counts || y == yunit::ArbitraryUnits))
        m = method::Fluorescence;
    if (x == xunit::Wavenumber && y == yunit::Intensity)
        m = method::Raman;
    if (x == xunit::Wavenumber && m != method::Raman)
        m = method::Ftir;
    a.methode = m;
    return a;
}

void LoadAndorSifFile(SpekList& list, const std::string& fileName)
{
    // The first five bytes name the maker.
    std::string start(5, '\0');
    std::size_t got = 0;
    if (std::FILE* f = std::fopen(fileName.c_str(), "rb")) {
        got = std::fread(start.data(), 1, start.size(), f);
        std::fclose(f);
    } else {
        throw FileOpenError(fileName, "the file cannot be opened");
    }
    // Cut to what was read, so a file of fewer than five bytes cannot match and is refused like
    // foreign content.
    start.resize(got);
    if (!contains(asciiUpper(start), "ANDOR")) {
        prompts().showError(fileName + "\r\n\r\n" + std::string(SifNotRecognized));
        return;
    }

    // Bound for each file: a library installed or replaced while the program runs is found.
    SifLibrary lib;
    const auto refuse = [&](const char* text) { prompts().showMessage(std::string(text) + "\r\n" + fileName); };
    if (lib.SetFileAccessMode(ReadAll) != SifSuccess)
        return refuse("Could not set file access mode:");
    if (lib.ReadFromFile(fileName.c_str()) != SifSuccess)
        return refuse("Could not open File:");
    // Created only after a successful read: the returns above skip CloseFile, while every return
    // or exception below goes through it.
    const CloseAtEnd closer{lib};
    int present = 0;
    if (lib.IsDataSourcePresent(SignalSource, &present) != SifSuccess || present != 1)
        return refuse("No data source contained:");
    unsigned frames = 0, frameSize = 0;
    if (lib.GetNumberFrames(SignalSource, &frames) != SifSuccess)
        return refuse("Could not get number of frames:");
    if (lib.GetFrameSize(SignalSource, &frameSize) != SifSuccess)
        return refuse("Could not get frame size :");
    if (property(lib, "ReadPattern", 5).starts_with('4'))
        return refuse("This type of Andor data file is not yet recognized :");

    const SifAxes axes =
        sifAxes(property(lib, "XAxisType", 25), property(lib, "XAxisUnit", 15), property(lib, "YAxisType", 25));
    property(lib, "YAxisUnit", 15); // asked for as the camera software does; nothing depends on it
    // Stored as a thousand times the property's number: 0.05 becomes 50.
    const double exposure = propertyNumber(lib, "ExposureTime", 10) * 1000.0;
    const double cycle = propertyNumber(lib, "KineticCycleTime", 10);
    const std::string formattedTime = property(lib, "FormattedTime", 30);

    // No frames: nothing to read. Frames that the file cannot hold are an error before
    // anything is allocated for them.
    if (frames == 0 || frameSize == 0)
        return;
    const auto fileSize = static_cast<std::uint64_t>(QFileInfo(QString::fromStdString(fileName)).size());
    // A float value takes four bytes, so 100 frames of 1024 pixels need a file of at least 409600
    // bytes. The product is formed in 64 bits because two 32-bit counts can overflow 32.
    if (static_cast<std::uint64_t>(frames) * frameSize > fileSize / 4)
        throw ReadError("The SIF file announces " + std::to_string(frames) + " frames of " +
                        std::to_string(frameSize) + " pixels, more than it holds");

    std::vector<double> pixelX(frameSize);
    // The library counts pixels from 1, the vector from 0. One pixel without calibration stops the
    // whole load before a record exists.
    for (unsigned p = 1; p <= frameSize; ++p)
        if (lib.GetPixelCalibration(SignalSource, CalibrationX, static_cast<int>(p), &pixelX[p - 1]) != SifSuccess)
            throw ReadError("The SIF library gives no calibration for pixel " + std::to_string(p));

    // A frame of one point, or frames whose end points coincide, have no axis: they are left out.
    PairGrid grid;
    if (!grid.build(pixelX))
        return;
    std::vector<float> values(frameSize);
    std::vector<double> y;
    for (unsigned r = 0; r < frames; ++r) {
        SpekPtr spek = newReaderRecord(fileName, 57, "ANDOR_bin");
        spek->Datum = formattedTime;
        spek->xachse = axes.xachse;
        spek->yachse = axes.yachse;
        spek->Methode = axes.methode;
        // The first frame has time 0; with a cycle of 0.5 the third gets 1.0.
        spek->Zeit = r * cycle;
        spek->BelichtungsZeit = exposure;
        if (lib.GetFrame(SignalSource, r, values.data(), frameSize) != SifSuccess)
            throw ReadError("The SIF library cannot read frame " + std::to_string(r + 1));
        y.assign(values.begin(), values.end());
        storeGridValues(*spek, grid, y);
        applyStorageConversion(*spek);
        applyAxisOrientation(*spek);
        spek->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
        if (frames >= 2)
            spek->Text1 = spek->Text1.str() + " - subfile " + std::to_string(r + 1);
        // Records join the list one by one, so when a later frame throws, the earlier ones are
        // already in it.
        list.push_back(std::move(spek));
    }
}

} // namespace ardeno
