#pragma once
// Decoder of Andor's multi-channel camera files (".sif"), behind the simulated SIF reader
// library. Self-contained (standard library only), so that the library stays a plain shared
// object and the fuzzer can drive the decoder on its own.
//
// A file is a title line, a version, and up to five data sources (signal, reference,
// background, live, source), each announced by a presence flag "1" or "0". A present source
// is a text header (acquisition settings, user text, shutter and spectrograph records, the
// axis calibration, the image structure and one time stamp per frame) followed by the pixel
// values of all frames as little-endian 32-bit floats.
//
// Nothing read from the file is trusted: every count and length is checked against the bytes
// that remain before it is used, and the pixel data of every frame must lie inside the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ardeno::sif {

struct SifSource {
    int version = 0;            // of the acquisition header, 65536 + n
    std::int64_t timeDate = 0;  // seconds since 1970
    double temperature = 0;
    double exposureTime = 0;    // s
    double kineticCycleTime = 0; // s
    double accumulateCycleTime = 0;
    std::int64_t accumulations = 0;
    int readPattern = 0;        // 0 full vertical binning, 1 multi-track, 2 random track, 3 single track, 4 image
    std::string headModel;
    std::string originalFileName;
    std::string userText;
    int xType = 0, xUnit = 0, yType = 0, yUnit = 0, zType = 0, zUnit = 0;
    double xCal[4] = {0, 1, 0, 0}; // x of pixel p (from 1): xCal[0] + xCal[1] p + xCal[2] p² + xCal[3] p³
    double rayleighWavelength = 0;
    std::string xText, yText, zText;
    std::uint32_t frames = 0;
    std::uint32_t frameSize = 0; // values per frame
    std::size_t dataOffset = 0;  // of frame 0 in the file
};

struct SifFile {
    std::vector<std::uint8_t> bytes;
    // Signal, reference, background, live and source; absent ones are empty.
    std::optional<SifSource> sources[5];
};

// Decodes the file's bytes; nullopt when they are not a complete SIF file with a signal source.
// `error` (when given) receives a short reason.
std::optional<SifFile> decodeSif(std::vector<std::uint8_t> bytes, std::string* error = nullptr);

// The x calibration at a pixel (from 1).
double pixelCalibration(const SifSource& source, double pixel);
// The values of one frame (from 0); out holds frameSize values.
void frameValues(const SifFile& file, const SifSource& source, std::uint32_t frame, float* out);
// A property as the reader library reports it, or nullopt for an unknown name.
std::optional<std::string> propertyValue(const SifSource& source, const std::string& name);

} // namespace ardeno::sif
