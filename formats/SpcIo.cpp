#include "formats/SpcIo.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Text.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace ardeno {

namespace {

constexpr std::uint64_t NewHeaderSize = 512;
constexpr std::uint64_t OldHeaderSize = 256;
constexpr std::uint64_t SubHeaderSize = 32;
constexpr std::uint64_t DirectoryEntrySize = 12;
constexpr std::uint64_t LogHeaderSize = 64;

// A NUL-terminated text field of a fixed width.
std::string_view fieldText(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t width)
{
    const auto* p = reinterpret_cast<const char*>(bytes.data() + offset);
    const std::string_view all(p, width);
    return all.substr(0, all.find('\0'));
}

constexpr std::string_view XTypeNames[] = {
    "Arbitrary",      "Wavenumber (cm-1)", "Micrometers (um)",   "Nanometers (nm)",  "Seconds",
    "Minutes",        "Hertz (Hz)",        "Kilohertz (KHz)",    "Megahertz (MHz)",  "Mass (M/z)",
    "Parts per million (PPM)", "Days",     "Years",              "Raman Shift (cm-1)", "eV",
    "XYZ text labels", "Diode Number",     "Channel",            "Degrees",          "Temperature (F)",
    "Temperature (C)", "Temperature (K)",  "Data Points",        "Milliseconds (mSec)", "Microseconds (uSec)",
    "Nanoseconds (nSec)", "Gigahertz (GHz)", "Centimeters (cm)", "Meters (m)",       "Millimeters (mm)",
    "Hours"};

std::string_view techniqueName(int code)
{
    switch (code) {
    case spc::spcTechGen: return "General SPC";
    case spc::spcTechGC: return "Gas Chromatogram";
    case spc::spcTechCgm: return "General Chromatogram";
    case spc::spcTechHPLC: return "HPLC Chromatogram";
    case spc::spcTechFTIR: return "FT-IR, FT-NIR, FT-Raman Spectrum";
    case spc::spcTechNIR: return "NIR Spectrum";
    case spc::spcTechUV: return "UV-VIS Spectrum";
    case spc::spcTechXry: return "X-ray Diffraction Spectrum";
    case spc::spcTechMS: return "Mass Spectrum";
    case spc::spcTechNMR: return "NMR Spectrum";
    case spc::spcTechRmn: return "Raman Spectrum";
    case spc::spcTechFlr: return "Fluorescence Spectrum";
    case spc::spcTechAtm: return "Atomic Spectrum";
    case spc::spcTechDAD: return "Chromatography Diode Array Spectra";
    case spc::spcTechCD: return "Circular Dichroism Spectrum";
    default: return "";
    }
}

} // namespace

double spcDateValue(std::uint32_t packed)
{
    using namespace std::chrono;
    const unsigned minute = packed & 0x3F;
    const unsigned hour = (packed >> 6) & 0x1F;
    const unsigned day = (packed >> 11) & 0x1F;
    const unsigned month = (packed >> 16) & 0x0F;
    int yearValue = static_cast<int>(packed >> 20);
    if (yearValue != 0 && yearValue < 1900)
        yearValue += 1900; // some writers count the years from 1900
    const year_month_day ymd{year{yearValue}, std::chrono::month{month}, std::chrono::day{day}};
    if (yearValue == 0 || !ymd.ok() || hour > 23 || minute > 59)
        return 0;
    const auto days = (sys_days(ymd) - sys_days(year{1899} / December / 30)).count();
    return static_cast<double>(days) + (hour * 60.0 + minute) / 1440.0;
}

SpcIo::SpcIo() = default;
SpcIo::~SpcIo() = default;

void SpcIo::OpenFile(const std::string& fileName)
{
    auto file = std::make_unique<FileBytes>(fileName);
    openBytes(file->bytes(), fileName);
    file_ = std::move(file);
}

void SpcIo::openBytes(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    file_.reset();
    bytes_ = bytes;
    fileName_ = fileName;
    header_ = {};
    subfiles_.clear();
    sharedX_ = 0;
    index_ = 0;
    try {
        parse();
    } catch (...) {
        // A refused file leaves nothing that points into bytes about to go away.
        bytes_ = {};
        subfiles_.clear();
        throw;
    }
}

void SpcIo::reject(const std::string& what) const
{
    throw ReadError(fileName_ + ": " + what);
}

void SpcIo::parse()
{
    if (bytes_.size() < 2)
        reject("the file is too short for an SPC file");
    const std::uint8_t version = bytes_[1];
    if (version == spc::VersionLsb || version == spc::VersionMsb)
        parseNew();
    else if (version == spc::VersionOld)
        parseOld();
    else
        reject("not an SPC file this program can read: its header names an unknown format");
}

void SpcIo::parseNew()
{
    if (bytes_.size() < NewHeaderSize)
        reject("the SPC header is cut short");
    bigEndian_ = bytes_[1] == spc::VersionMsb;
    ByteReader r(bytes_.data(), bytes_.size());
    const auto u32 = [&](std::uint64_t at) { return bigEndian_ ? r.at(at).u32be() : r.at(at).u32le(); };
    const auto f32 = [&](std::uint64_t at) { return bigEndian_ ? r.at(at).f32be() : r.at(at).f32le(); };
    const auto f64 = [&](std::uint64_t at) { return bigEndian_ ? r.at(at).f64be() : r.at(at).f64le(); };

    SpcHeader& h = header_;
    h.flags = bytes_[0];
    h.version = bytes_[1];
    h.technique = bytes_[2];
    h.exponent = static_cast<std::int8_t>(bytes_[3]);
    h.points = u32(4);
    h.first = f64(8);
    h.last = f64(16);
    h.subfiles = u32(24);
    h.xType = bytes_[28];
    h.yType = bytes_[29];
    h.zType = bytes_[30];
    h.date = u32(32);
    h.comment = std::string(fieldText(bytes_, 88, 130));
    if (h.flags & spc::TALABS) {
        std::string_view labels(reinterpret_cast<const char*>(bytes_.data() + 218), 30);
        for (std::string& label : h.labels) {
            const auto nul = labels.find('\0');
            label = std::string(labels.substr(0, nul));
            labels = nul == std::string_view::npos ? std::string_view() : labels.substr(nul + 1);
        }
    }
    h.logOffset = u32(248);
    h.zIncrement = f32(312);

    const std::uint64_t size = bytes_.size();
    std::uint64_t dataStart = NewHeaderSize;
    const bool xyxy = h.flags & spc::TXYXYS;
    if ((h.flags & spc::TXVALS) && !xyxy) {
        // One x array for every subfile.
        if (h.points > (size - dataStart) / 4)
            reject("the x values need more bytes than the file holds");
        sharedX_ = dataStart;
        dataStart += 4ull * h.points;
    }
    const std::uint64_t count = (h.flags & spc::TMULTI) ? h.subfiles : 1;
    if (count == 0)
        reject("the file holds no subfile");
    if (xyxy && h.points != 0) {
        // A directory of subfile positions.
        if (h.points > size || count > (size - h.points) / DirectoryEntrySize)
            reject("the subfile directory lies outside the file");
        if (count > (size - NewHeaderSize) / SubHeaderSize)
            reject("the file is too short for its subfiles");
        subfiles_.reserve(count);
        for (std::uint64_t k = 0; k < count; ++k)
            locateSubfiles(u32(h.points + k * DirectoryEntrySize), 0);
    } else {
        if (count > (size - dataStart) / SubHeaderSize)
            reject("the file is too short for its subfiles");
        subfiles_.reserve(count);
        std::uint64_t at = dataStart;
        for (std::uint64_t k = 0; k < count; ++k) {
            locateSubfiles(at, 0);
            const SpcSubfile& s = subfiles_.back();
            at = s.yOffset + std::uint64_t{s.points} * (s.sixteenBit ? 2 : 4);
        }
    }
    if (h.logOffset != 0) {
        if (h.logOffset > size || size - h.logOffset < LogHeaderSize)
            reject("the log block lies outside the file");
        const std::uint64_t textOffset = u32(h.logOffset + 8);
        if (textOffset > size - h.logOffset)
            reject("the log text lies outside the file");
    }
}

// Reads the subfile header at offset and checks that its values fit in the file. dataStart
// is the y position for the old format's first subfile (whose header lies in the file header).
void SpcIo::locateSubfiles(std::uint64_t offset, std::uint64_t dataStart)
{
    const std::uint64_t size = bytes_.size();
    if (offset > size || size - offset < SubHeaderSize)
        reject("subfile " + std::to_string(subfiles_.size() + 1) + " lies outside the file");
    ByteReader r(bytes_.data(), bytes_.size());
    SpcSubfile s;
    const bool multi = header_.flags & spc::TMULTI;
    s.exponent = multi ? static_cast<std::int8_t>(bytes_[offset + 1]) : header_.exponent;
    s.zStart = bigEndian_ ? r.at(offset + 4).f32be() : r.at(offset + 4).f32le();
    s.zNext = bigEndian_ ? r.at(offset + 8).f32be() : r.at(offset + 8).f32le();
    const bool xyxy = header_.flags & spc::TXYXYS;
    s.sixteenBit = (header_.flags & spc::TSPREC) && s.exponent != spc::FloatExponent;
    s.points = xyxy ? (bigEndian_ ? r.at(offset + 16).u32be() : r.at(offset + 16).u32le()) : header_.points;
    std::uint64_t at = dataStart != 0 ? dataStart : offset + SubHeaderSize;
    const std::uint64_t width = s.sixteenBit ? 2 : 4;
    const std::uint64_t perPoint = width + (xyxy ? 4 : 0);
    if (at > size || s.points > (size - at) / perPoint)
        reject("subfile " + std::to_string(subfiles_.size() + 1) + " needs more bytes than the file holds");
    if (xyxy) {
        s.xOffset = at;
        at += 4ull * s.points;
    }
    s.yOffset = at;
    subfiles_.push_back(s);
}

void SpcIo::parseOld()
{
    if (bytes_.size() < OldHeaderSize)
        reject("the SPC header is cut short");
    bigEndian_ = false;
    ByteReader r(bytes_.data(), bytes_.size());
    SpcHeader& h = header_;
    h.flags = bytes_[0] & ~(spc::TXVALS | spc::TXYXYS); // the old format knows no x arrays
    h.version = bytes_[1];
    const std::int16_t exponent = r.at(2).i16le();
    if (exponent == 128 || exponent == -128)
        h.exponent = spc::FloatExponent;
    else if (exponent >= -127 && exponent <= 127)
        h.exponent = static_cast<std::int8_t>(exponent);
    else
        reject("the y exponent " + std::to_string(exponent) + " is out of range");
    const float points = r.at(4).f32le();
    if (!(points >= 0 && points <= static_cast<float>(std::numeric_limits<std::int32_t>::max())))
        reject("the number of points is not a count");
    h.points = static_cast<std::uint32_t>(std::nearbyint(points));
    h.first = r.at(8).f32le();
    h.last = r.at(12).f32le();
    h.xType = bytes_[16];
    h.yType = bytes_[17];
    const std::uint16_t yearWord = r.at(18).u16le();
    h.zType = static_cast<std::uint8_t>(yearWord >> 12);
    const unsigned year = yearWord & 0x0FFF;
    if (year != 0)
        h.date = (year << 20) | (std::uint32_t{bytes_[20]} << 16) | (std::uint32_t{bytes_[21]} << 11) |
                 (std::uint32_t{bytes_[22]} << 6) | bytes_[23];
    h.comment = std::string(fieldText(bytes_, 64, 130));
    h.subfiles = 1;

    // The first subfile's header lies inside the file header; further ones follow its values.
    locateSubfiles(224, OldHeaderSize);
    if (h.flags & spc::TMULTI) {
        for (;;) {
            const SpcSubfile& s = subfiles_.back();
            const std::uint64_t next = s.yOffset + std::uint64_t{s.points} * (s.sixteenBit ? 2 : 4);
            if (bytes_.size() - next < SubHeaderSize + 1)
                break;
            locateSubfiles(next, 0);
        }
        h.subfiles = static_cast<std::uint32_t>(subfiles_.size());
    }
}

int SpcIo::FileType() const
{
    if (header_.flags & spc::TXYXYS)
        return spc::spcFileTypeXYXY;
    if (header_.flags & spc::TXVALS)
        return spc::spcFileTypeXYY;
    return spc::spcFileTypeEven;
}

int SpcIo::NumSubfiles() const
{
    return static_cast<int>(subfiles_.size());
}

void SpcIo::SetSubFileIndex(int index)
{
    if (index < 0 || index >= NumSubfiles())
        throw ListIndexError(index);
    index_ = index;
}

const SpcSubfile& SpcIo::current() const
{
    if (subfiles_.empty())
        throw ReadError("No SPC file is open");
    return subfiles_[static_cast<std::size_t>(index_)];
}

float SpcIo::ZStart() const
{
    return current().zStart;
}

int SpcIo::ZIncrementType() const
{
    if (header_.flags & spc::TRANDM)
        return 2;
    if (header_.flags & spc::TORDRD)
        return 1;
    return 0;
}

float SpcIo::ZIncrement() const
{
    if (header_.zIncrement != 0 || subfiles_.empty())
        return header_.zIncrement;
    return subfiles_.front().zNext - subfiles_.front().zStart;
}

std::string SpcIo::Comment() const
{
    return cp1252ToUtf8(header_.comment);
}

std::string SpcIo::TechniqueLabel() const
{
    return std::string(techniqueName(header_.technique));
}

double SpcIo::Date() const
{
    return spcDateValue(header_.date);
}

int SpcIo::NumPoints() const
{
    return static_cast<int>(std::min<std::uint32_t>(current().points, std::numeric_limits<std::int32_t>::max()));
}

// Each value as the Single the interface hands out, stored as T.
template <class T>
void SpcIo::decodeY(T* out) const
{
    const SpcSubfile& s = current();
    const std::uint8_t* p = bytes_.data() + s.yOffset;
    const std::size_t n = s.points;
    if (s.exponent == spc::FloatExponent) {
        for (std::size_t k = 0; k < n; ++k, p += 4) {
            std::uint32_t u;
            std::memcpy(&u, p, 4);
            if (bigEndian_ == (std::endian::native == std::endian::little))
                u = __builtin_bswap32(u);
            out[k] = static_cast<T>(std::bit_cast<float>(u));
        }
        return;
    }
    if (s.sixteenBit) {
        const double scale = std::ldexp(1.0, s.exponent - 16);
        ByteReader r(p, n * 2);
        for (std::size_t k = 0; k < n; ++k)
            out[k] = static_cast<T>(static_cast<float>((bigEndian_ ? r.i16be() : r.i16le()) * scale));
        return;
    }
    const double scale = std::ldexp(1.0, s.exponent - 32);
    const bool swappedWords = header_.version == spc::VersionOld;
    for (std::size_t k = 0; k < n; ++k, p += 4) {
        std::uint32_t u;
        if (bigEndian_)
            u = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        else if (swappedWords) // the old format stores the high word first
            u = (std::uint32_t{p[1]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[3]} << 8) | p[2];
        else
            u = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        out[k] = static_cast<T>(static_cast<float>(static_cast<std::int32_t>(u) * scale));
    }
}

std::vector<float> SpcIo::YPoints() const
{
    std::vector<float> out(current().points);
    decodeY(out.data());
    return out;
}

void SpcIo::YPointsInto(std::vector<double>& out) const
{
    const SpcSubfile& s = current();
    if (s.exponent == spc::FloatExponent && !bigEndian_) {
        const std::uint8_t* p = bytes_.data() + s.yOffset;
        out.assign(LittleEndianDoubles<float>(p), LittleEndianDoubles<float>(p + 4 * std::size_t{s.points}));
        return;
    }
    out.resize(s.points);
    decodeY(out.data());
}

std::vector<float> SpcIo::XPoints() const
{
    const SpcSubfile& s = current();
    const std::uint64_t offset = s.xOffset != 0 ? s.xOffset : sharedX_;
    std::vector<float> out(s.points);
    if (offset != 0) {
        ByteReader r(bytes_.data() + offset, std::size_t{s.points} * 4);
        for (float& v : out)
            v = bigEndian_ ? r.f32be() : r.f32le();
        return out;
    }
    const double step = s.points > 1 ? (header_.last - header_.first) / (s.points - 1.0) : 0.0;
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<float>(header_.first + static_cast<double>(k) * step);
    return out;
}

double SpcIo::FirstPoint() const
{
    const SpcSubfile& s = current();
    if (s.xOffset != 0 && s.points > 0)
        return XPoints().front();
    return header_.first;
}

double SpcIo::LastPoint() const
{
    const SpcSubfile& s = current();
    if (s.xOffset != 0 && s.points > 0)
        return XPoints().back();
    return header_.last;
}

std::string SpcIo::LogText(bool fixLineEnds) const
{
    if (header_.logOffset == 0)
        return {};
    ByteReader r(bytes_.data(), bytes_.size());
    const std::uint64_t block = header_.logOffset;
    const std::uint64_t blockSize = bigEndian_ ? r.at(block).u32be() : r.at(block).u32le();
    const std::uint64_t textOffset = bigEndian_ ? r.at(block + 8).u32be() : r.at(block + 8).u32le();
    const std::uint64_t available = bytes_.size() - block;
    const std::uint64_t end = std::min(blockSize > textOffset ? blockSize : available, available);
    std::string_view text(reinterpret_cast<const char*>(bytes_.data() + block + textOffset), end - textOffset);
    text = text.substr(0, text.find('\0'));
    const std::string utf8 = cp1252ToUtf8(text);
    if (!fixLineEnds)
        return utf8;
    // Every line end (CR LF, LF CR, a lone CR or LF) becomes CR LF.
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        const char c = utf8[k];
        if (c == '\r' || c == '\n') {
            const char other = c == '\r' ? '\n' : '\r';
            if (k + 1 < utf8.size() && utf8[k + 1] == other)
                ++k;
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string SpcIo::XLabel() const
{
    if ((header_.flags & spc::TALABS) && !header_.labels[0].empty())
        return cp1252ToUtf8(header_.labels[0]);
    if (header_.xType < std::size(XTypeNames))
        return std::string(XTypeNames[header_.xType]);
    if (header_.xType == spc::spcXDblIgm)
        return "Double Interferogram";
    return {};
}

} // namespace ardeno
