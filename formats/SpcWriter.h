#pragma once
// Thermo Galactic SPC files written in the new format, least significant byte first
// (version 0x4B), evenly spaced x and 32-bit float y, from the published layout (spc.h).
//
// SpcWriter is the creating side of the SPC document model of formats/SpcIo: the header
// (SpcHeader) is filled property by property, every AddPoints adds one subfile of y values
// (all subfiles share the header's x range and point count), the log takes "key=value"
// lines and free lines. bytes() gives the whole file; SaveFile writes it in one piece.

#include "formats/SpcIo.h"

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace ardeno {

struct Achsdata;

class SpcWriter {
public:
    // Starts an empty document; only the evenly spaced type is written.
    void CreateSpc(int fileType = spc::spcFileTypeEven);

    void setFirstPoint(double x) { header_.first = x; }
    void setLastPoint(double x) { header_.last = x; }
    void setXType(int code) { header_.xType = static_cast<std::uint8_t>(code); }
    void setYType(int code) { header_.yType = static_cast<std::uint8_t>(code); }
    void setTechniqueType(int code) { header_.technique = static_cast<std::uint8_t>(code); }
    // The packed collection date (see spcPackedDate).
    void setDate(std::uint32_t packed) { header_.date = packed; }
    // UTF-8; stored in Windows-1252, cut to what the field holds before its closing 0.
    void setComment(const std::string& utf8);

    void setZType(int code) { header_.zType = static_cast<std::uint8_t>(code); }
    // 0: evenly spaced z (the header's increment), 1: ordered z of each subfile's own.
    void setZIncrementType(int type) { zOrdered_ = type == 1; }
    void setZIncrement(float step) { header_.zIncrement = step; }
    void setZStart(float z) { zStart_ = z; }

    // One subfile of y values; every subfile must have as many points as the first. The first
    // starts at the z start; a further one takes its own z start and end.
    void AddPoints(std::span<const float> y);
    void AddSubFile(std::span<const float> y, float zStart, float zEnd);
    void AppendLogKey(const std::string& key, const std::string& value);
    void AppendLogLine(const std::string& line);

    const SpcHeader& header() const { return header_; }
    std::vector<std::uint8_t> bytes() const;
    void SaveFile(const std::string& fileName) const;

private:
    SpcHeader header_;
    std::vector<std::vector<float>> subfiles_;
    std::vector<std::pair<float, float>> z_; // subtime, subnext of each subfile
    float zStart_ = 0;
    bool zOrdered_ = false;
    std::string log_; // Windows-1252, CR LF line ends
};

// A date text packed into the file's date word (minute 6 bits, hour 5, day 5, month 4,
// year 12); 0 when the text is empty or no date form reads it.
std::uint32_t spcPackedDate(const std::string& datum);

// The SPC file of one spectrum: x range and unit, y unit and values in the record's own unit
// (achsen: the view's display axes, a copy is used), technique, date, legend as comment and
// the log. A spectrum without values throws an Error naming it; nothing is written.
SpcWriter spcOfSpectrum(const Spek_Type& s, const Achsdata& achsen);
void SaveSpcFile(const Spek_Type& s, const std::string& fileName, const Achsdata& achsen);

// One file of several spectra of equal grids, one subfile each, with z values from their
// times (a time series) or excitation wavelengths (an excitation series); the log names
// fileName's file part. Spectra of other grids are refused with SpcSameDimensionsText
// shown; false then, and nothing is written.
bool SaveSpcMultiFile(std::span<const Spek_Type* const> list, const std::string& fileName, const Achsdata& achsen);
inline constexpr std::string_view SpcSameDimensionsText = "Saving *.spc multi-file works only for spectra of same dimensions";

} // namespace ardeno
