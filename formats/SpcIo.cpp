/*
 * Decodes SPC spectrum files, taken either from a file read in pieces or from a byte span the
 * caller keeps alive. Opening parses the old or new header layout into header_ and records in
 * subfiles_ where the values of each subfile lie, checking offsets against the size on the way; no
 * x or y values are decoded yet. The accessors then describe the subfile chosen with
 * SetSubFileIndex, reached through current(), and fetch bytes with at() for small pieces or
 * inPieces() for value arrays. Both use mutable buffers behind const methods, so one file-backed
 * object must not be read from two threads at once. bigEndian_, set while parsing, decides how
 * later numbers are read.
 */
#include "formats/SpcIo.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Text.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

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
    // The caller must have checked that offset + width lies inside bytes. A field filled to its
    // last byte has no NUL; find then gives npos and the full width is returned.
    const auto* p = reinterpret_cast<const char*>(bytes.data() + offset);
    const std::string_view all(p, width);
    return all.substr(0, all.find('\0'));
}

// Indexed directly by the file's x type code, so the order must follow XTypeCode from 0 to 30.
// Code 255 lies outside the table and is handled in XLabel.
constexpr std::string_view XTypeNames[] = {
    "Arbitrary",      "Wavenumber (cm-1)", "Micrometers (um)",   "Nanometers (nm)",  "Seconds",
    "Minutes",        "Hertz (Hz)",        "Kilohertz (KHz)",    "Megahertz (MHz)",  "Mass (M/z)",
    "Parts per million (PPM)", "Days",     "Years",              "Raman Shift (cm-1)", "eV",
    "XYZ text labels", "Diode Number",     "Channel",            "Degrees",          "Temperature (F)",
    "Temperature (C)", "Temperature (K)",  "Data Points",        "Milliseconds (mSec)", "Microseconds (uSec)",
    "Nanoseconds (nSec)", "Gigahertz (GHz)", "Centimeters (cm)", "Meters (m)",       "Millimeters (mm)",
    "Hours"};

// Codes without a name, such as 6 and 15, give an empty text rather than an error.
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

// Unpacks the bit fields and counts days from 1899-12-30, with the time of day as a fraction. For
// example, 2000-01-01 12:30 gives 36526 + 750/1440, about 36526.52.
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
    // The masks let through values no calendar has, such as month 0, day 31 in a short month, hour
    // 31 or minute 63. They must be refused here, before sys_days turns the date into a day count.
    if (yearValue == 0 || !ymd.ok() || hour > 23 || minute > 59)
        return 0;
    const auto days = (sys_days(ymd) - sys_days(year{1899} / December / 30)).count();
    return static_cast<double>(days) + (hour * 60.0 + minute) / 1440.0;
}

// Constructor and destructor are defined here because the header only forward-declares FilePieces,
// and the unique_ptr member needs the complete type to delete it.
SpcIo::SpcIo() = default;
SpcIo::~SpcIo() = default;

void SpcIo::OpenFile(const std::string& fileName)
{
    openPieces(std::make_unique<FilePieces>(fileName), fileName);
}

void SpcIo::openBytes(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    open(nullptr, bytes, fileName);
}

void SpcIo::openPieces(std::unique_ptr<FilePieces> file, const std::string& fileName)
{
    open(std::move(file), {}, fileName);
}

// Common end of the three ways to open. A null file means the data is in bytes. State of an
// earlier file is reset before parsing, so one object can open several files in turn.
void SpcIo::open(std::unique_ptr<FilePieces> file, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    // The size must be taken before file is moved into file_, since the moved-from pointer is
    // null.
    size_ = file ? file->size() : bytes.size();
    file_ = std::move(file);
    bytes_ = bytes;
    fileName_ = fileName;
    header_ = {};
    subfiles_.clear();
    sharedX_ = 0;
    index_ = 0;
    // Emptying the read-ahead buffer keeps at() from serving bytes of the previously opened file.
    near_.clear();
    nearOffset_ = 0;
    try {
        parse();
    } catch (...) {
        // A refused file leaves nothing that points into bytes about to go away.
        file_.reset();
        bytes_ = {};
        // With size 0 and no subfiles, at() refuses any non-empty request and current() throws, so
        // values cannot be read after a failed open.
        size_ = 0;
        subfiles_.clear();
        throw;
    }
}

std::span<const std::uint8_t> SpcIo::at(std::uint64_t offset, std::uint64_t n) const
{
    // The first test makes the subtraction in the second safe: size_ - offset cannot wrap once
    // offset is known to be at most size_.
    if (offset > size_ || n > size_ - offset)
        throw ReadError();
    if (!file_)
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
    // Small pieces lie close together (subfile headers, directory entries): one read serves
    // several of them.
    if (offset < nearOffset_ || offset + n > nearOffset_ + near_.size()) {
        constexpr std::uint64_t ReadAhead = 4096;
        // The read-ahead is cut at the end of the file, but a request larger than 4096 bytes is
        // still loaded whole.
        near_.resize(static_cast<std::size_t>(std::max(n, std::min(ReadAhead, size_ - offset))));
        nearOffset_ = offset;
        file_->read(offset, near_);
    }
    return std::span<const std::uint8_t>(near_).subspan(static_cast<std::size_t>(offset - nearOffset_),
                                                        static_cast<std::size_t>(n));
}

template <class Take>
void SpcIo::inPieces(std::uint64_t offset, std::uint64_t n, std::uint64_t width, Take&& take) const
{
    // Bytes in memory need no buffer, so take gets them all in a single call, also when n is 0.
    // For a file with n equal to 0 take is not called at all.
    if (!file_) {
        take(at(offset, n), std::size_t{0});
        return;
    }
    if (offset > size_ || n > size_ - offset)
        throw ReadError();
    constexpr std::uint64_t PieceBytes = std::uint64_t{256} << 10;
    // The step is rounded down to a multiple of width so that no value is split between two
    // pieces. With 4-byte values a piece is 262144 bytes, and the second call to take gets 65536
    // as its first index.
    const std::uint64_t step = std::max(width, PieceBytes / width * width);
    // The buffer only grows, so reading many subfiles in turn does not allocate again for each
    // one. It may be longer than the current piece, which is why the spans below are limited to m
    // bytes.
    if (piece_.size() < std::min(step, n))
        piece_.resize(static_cast<std::size_t>(std::min(step, n)));
    for (std::uint64_t done = 0; done < n; done += step) {
        const auto m = static_cast<std::size_t>(std::min(step, n - done));
        file_->read(offset + done, std::span<std::uint8_t>(piece_.data(), m));
        take(std::span<const std::uint8_t>(piece_.data(), m), static_cast<std::size_t>(done / width));
    }
}

void SpcIo::reject(const std::string& what) const
{
    throw ReadError(fileName_ + ": " + what);
}

void SpcIo::parse()
{
    // Checked here rather than left to at(), so that the error names the file.
    if (size_ < 2)
        reject("the file is too short for an SPC file");
    const std::uint8_t version = at(1, 1)[0];
    if (version == spc::VersionLsb || version == spc::VersionMsb)
        parseNew();
    else if (version == spc::VersionOld)
        parseOld();
    else
        reject("not an SPC file this program can read: its header names an unknown format");
}

void SpcIo::parseNew()
{
    if (size_ < NewHeaderSize)
        reject("the SPC header is cut short");
    // The header is copied because a span from at() is valid only until the next call, and the
    // calls below to fileU32 and locateSubfiles use at() again.
    const std::span<const std::uint8_t> headBytes = at(0, NewHeaderSize);
    const std::vector<std::uint8_t> head(headBytes.begin(), headBytes.end());
    bigEndian_ = head[1] == spc::VersionMsb;
    ByteReader r(head.data(), head.size());
    const auto u32 = [&](std::uint64_t o) { return bigEndian_ ? r.at(o).u32be() : r.at(o).u32le(); };
    const auto f32 = [&](std::uint64_t o) { return bigEndian_ ? r.at(o).f32be() : r.at(o).f32le(); };
    const auto f64 = [&](std::uint64_t o) { return bigEndian_ ? r.at(o).f64be() : r.at(o).f64le(); };
    // The readers above work inside the header copy; this one fetches a number from anywhere in
    // the file, such as a directory entry or the log block.
    const auto fileU32 = [&](std::uint64_t o) {
        ByteReader w(at(o, 4));
        return bigEndian_ ? w.u32be() : w.u32le();
    };

    SpcHeader& h = header_;
    h.flags = head[0];
    h.version = head[1];
    h.technique = head[2];
    // The cast to a signed byte turns 0x80 into -128, which is FloatExponent.
    h.exponent = static_cast<std::int8_t>(head[3]);
    h.points = u32(4);
    h.first = f64(8);
    h.last = f64(16);
    h.subfiles = u32(24);
    h.xType = head[28];
    h.yType = head[29];
    h.zType = head[30];
    h.date = u32(32);
    h.comment = std::string(fieldText(head, 88, 130));
    if (h.flags & spc::TALABS) {
        // The labels share 30 bytes, one after another, each ended by a NUL. "nm", NUL, "Abs", NUL
        // and zeros give "nm", "Abs" and an empty third label; without a NUL the first label takes
        // all the text and the rest stay empty.
        std::string_view labels(reinterpret_cast<const char*>(head.data() + 218), 30);
        for (std::string& label : h.labels) {
            const auto nul = labels.find('\0');
            label = std::string(labels.substr(0, nul));
            labels = nul == std::string_view::npos ? std::string_view() : labels.substr(nul + 1);
        }
    }
    h.logOffset = u32(248);
    h.zIncrement = f32(312);

    const std::uint64_t size = size_;
    std::uint64_t dataStart = NewHeaderSize;
    const bool xyxy = h.flags & spc::TXYXYS;
    // Subfiles of an XYXY file carry their own x values, so the shared array is looked for only
    // when that flag is clear. With 100 points it fills bytes 512 to 911 and the first subfile
    // header starts at 912.
    if ((h.flags & spc::TXVALS) && !xyxy) {
        // One x array for every subfile.
        if (h.points > (size - dataStart) / 4)
            reject("the x values need more bytes than the file holds");
        sharedX_ = dataStart;
        dataStart += 4ull * h.points;
    }
    // Without TMULTI the count in the header is ignored and one subfile is read.
    const std::uint64_t count = (h.flags & spc::TMULTI) ? h.subfiles : 1;
    if (count == 0)
        reject("the file holds no subfile");
    // In an XYXY file the points field is the directory's offset instead of a count; 0 means there
    // is no directory and the subfiles follow one another, as in the branch below.
    if (xyxy && h.points != 0) {
        // A directory of subfile positions.
        if (h.points > size || count > (size - h.points) / DirectoryEntrySize)
            reject("the subfile directory lies outside the file");
        // The count is bounded by what the file could hold before reserve, so a damaged count
        // gives a clear error and not a huge allocation.
        if (count > (size - NewHeaderSize) / SubHeaderSize)
            reject("the file is too short for its subfiles");
        subfiles_.reserve(count);
        // The first four bytes of a directory entry give the position of the subfile's header. The
        // values follow that header directly, hence the 0 for dataStart.
        for (std::uint64_t k = 0; k < count; ++k)
            locateSubfiles(fileU32(h.points + k * DirectoryEntrySize), 0);
    } else {
        if (count > (size - dataStart) / SubHeaderSize)
            reject("the file is too short for its subfiles");
        subfiles_.reserve(count);
        std::uint64_t at = dataStart;
        for (std::uint64_t k = 0; k < count; ++k) {
            locateSubfiles(at, 0);
            const SpcSubfile& s = subfiles_.back();
            // The next header starts where this subfile's y values end. A 16-bit subfile of 100
            // points with its header at 512 has its values at 544, so the next header is at 744.
            // Own x values are accounted for, because yOffset already lies behind them.
            at = s.yOffset + std::uint64_t{s.points} * (s.sixteenBit ? 2 : 4);
        }
    }
    if (h.logOffset != 0) {
        if (h.logOffset > size || size - h.logOffset < LogHeaderSize)
            reject("the log block lies outside the file");
        // The block has at least 64 bytes at this point, so the field at 8 can be read. LogText
        // relies on these two checks when it computes where the text starts.
        const std::uint64_t textOffset = fileU32(h.logOffset + 8);
        if (textOffset > size - h.logOffset)
            reject("the log text lies outside the file");
    }
}

// Reads the subfile header at offset and checks that its values fit in the file. dataStart
// is the y position for the old format's first subfile (whose header lies in the file header).
void SpcIo::locateSubfiles(std::uint64_t offset, std::uint64_t dataStart)
{
    const std::uint64_t size = size_;
    if (offset > size || size - offset < SubHeaderSize)
        reject("subfile " + std::to_string(subfiles_.size() + 1) + " lies outside the file");
    const std::span<const std::uint8_t> head = at(offset, SubHeaderSize);
    ByteReader r(head);
    SpcSubfile s;
    const bool multi = header_.flags & spc::TMULTI;
    // In a multifile each subfile header brings its own exponent; otherwise the one of the file
    // header applies.
    s.exponent = multi ? static_cast<std::int8_t>(head[1]) : header_.exponent;
    s.zStart = bigEndian_ ? r.at(4).f32be() : r.at(4).f32le();
    s.zNext = bigEndian_ ? r.at(8).f32be() : r.at(8).f32le();
    const bool xyxy = header_.flags & spc::TXYXYS;
    // The float exponent wins over TSPREC: float values take 4 bytes even when the flag for 16-bit
    // values is set. This must be settled before the width is used below.
    s.sixteenBit = (header_.flags & spc::TSPREC) && s.exponent != spc::FloatExponent;
    s.points = xyxy ? (bigEndian_ ? r.at(16).u32be() : r.at(16).u32le()) : header_.points;
    std::uint64_t at = dataStart != 0 ? dataStart : offset + SubHeaderSize;
    const std::uint64_t width = s.sixteenBit ? 2 : 4;
    // An XYXY point needs its y width plus a 4-byte x value. Dividing the remaining bytes by this
    // shows whether both arrays fit, so the offsets set below stay within the file.
    const std::uint64_t perPoint = width + (xyxy ? 4 : 0);
    if (at > size || s.points > (size - at) / perPoint)
        reject("subfile " + std::to_string(subfiles_.size() + 1) + " needs more bytes than the file holds");
    // The x array comes before the y array. For the other layouts xOffset stays 0, which XPoints
    // reads as having no array of its own.
    if (xyxy) {
        s.xOffset = at;
        at += 4ull * s.points;
    }
    s.yOffset = at;
    subfiles_.push_back(s);
}

void SpcIo::parseOld()
{
    if (size_ < OldHeaderSize)
        reject("the SPC header is cut short");
    bigEndian_ = false;
    const std::span<const std::uint8_t> headBytes = at(0, OldHeaderSize);
    const std::vector<std::uint8_t> head(headBytes.begin(), headBytes.end());
    ByteReader r(head.data(), head.size());
    SpcHeader& h = header_;
    h.flags = head[0] & ~(spc::TXVALS | spc::TXYXYS); // the old format knows no x arrays
    h.version = head[1];
    const std::int16_t exponent = r.at(2).i16le();
    // Both 128 and -128 mark float values, because the exponent is a 16-bit word here and 0x80 may
    // appear with or without its sign extended.
    if (exponent == 128 || exponent == -128)
        h.exponent = spc::FloatExponent;
    else if (exponent >= -127 && exponent <= 127)
        h.exponent = static_cast<std::int8_t>(exponent);
    else
        reject("the y exponent " + std::to_string(exponent) + " is out of range");
    const float points = r.at(4).f32le();
    // The number of points is stored as a float. The negated form also refuses NaN, for which both
    // comparisons are false, and the upper limit keeps the conversion to an integer defined.
    if (!(points >= 0 && points <= static_cast<float>(std::numeric_limits<std::int32_t>::max())))
        reject("the number of points is not a count");
    h.points = static_cast<std::uint32_t>(std::nearbyint(points));
    h.first = r.at(8).f32le();
    h.last = r.at(12).f32le();
    h.xType = head[16];
    h.yType = head[17];
    const std::uint16_t yearWord = r.at(18).u16le();
    // The upper 4 bits of the year word hold the z type, the lower 12 the year: 0x17CA gives z
    // type 1 and year 1994.
    h.zType = static_cast<std::uint8_t>(yearWord >> 12);
    const unsigned year = yearWord & 0x0FFF;
    if (year != 0)
        h.date = (year << 20) | (std::uint32_t{head[20]} << 16) | (std::uint32_t{head[21]} << 11) |
                 (std::uint32_t{head[22]} << 6) | head[23];
    h.comment = std::string(fieldText(head, 64, 130));
    h.subfiles = 1;

    // The first subfile's header lies inside the file header; further ones follow its values.
    locateSubfiles(224, OldHeaderSize);
    if (h.flags & spc::TMULTI) {
        for (;;) {
            // This reference is used only before locateSubfiles is called, since the push_back in
            // there may move the vector's elements.
            const SpcSubfile& s = subfiles_.back();
            const std::uint64_t next = s.yOffset + std::uint64_t{s.points} * (s.sixteenBit ? 2 : 4);
            // Another subfile is expected only if a header and at least one more byte remain; a
            // shorter rest is ignored. next cannot exceed size_, because locateSubfiles has
            // checked the values, and it grows by at least 32 bytes a round, so the loop ends.
            if (size_ - next < SubHeaderSize + 1)
                break;
            locateSubfiles(next, 0);
        }
        // The count is what the walk found, not a number read from the old header.
        h.subfiles = static_cast<std::uint32_t>(subfiles_.size());
    }
}

int SpcIo::FileType() const
{
    // TXYXYS is tested first so that a file with both flags counts as XYXY, in line with parseNew,
    // which then looks for no shared x array.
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
    // With no file open NumSubfiles() is 0, so any index is refused.
    if (index < 0 || index >= NumSubfiles())
        throw ListIndexError(index);
    index_ = index;
}

const SpcSubfile& SpcIo::current() const
{
    if (subfiles_.empty())
        throw ReadError("No SPC file is open");
    // index_ is in range here: opening sets it to 0 and SetSubFileIndex accepts only existing
    // subfiles.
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
    // When the header gives no increment, it is derived from the first subfile: a start of 1.5 and
    // a next value of 2 give 0.5.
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
    // The stored count is unsigned 32-bit, so it is capped to keep the int from turning negative.
    return static_cast<int>(std::min<std::uint32_t>(current().points, std::numeric_limits<std::int32_t>::max()));
}

// Each of the n values at p of the current subfile as the Single the interface hands out,
// stored as T.
template <class T>
void SpcIo::decodeY(const std::uint8_t* p, std::size_t n, T* out) const
{
    // p must point to the start of a value, with n whole values behind it. Going through float
    // even when T is double makes YPoints and YPointsInto deliver the same values.
    const SpcSubfile& s = current();
    if (s.exponent == spc::FloatExponent) {
        for (std::size_t k = 0; k < n; ++k, p += 4) {
            std::uint32_t u;
            std::memcpy(&u, p, 4);
            // True when the byte orders of file and machine differ: a big-endian file on a
            // little-endian machine, or the reverse.
            if (bigEndian_ == (std::endian::native == std::endian::little))
                u = __builtin_bswap32(u);
            out[k] = static_cast<T>(std::bit_cast<float>(u));
        }
        return;
    }
    if (s.sixteenBit) {
        // Fixed-point values are signed fractions of 2^exponent. With exponent 3 the scale is
        // 2^-13, so a stored 4096 becomes 0.5.
        const double scale = std::ldexp(1.0, s.exponent - 16);
        ByteReader r(p, n * 2);
        for (std::size_t k = 0; k < n; ++k)
            out[k] = static_cast<T>(static_cast<float>((bigEndian_ ? r.i16be() : r.i16le()) * scale));
        return;
    }
    // The same rule with 32 bits: exponent 1 gives a scale of 2^-31, so a stored 0x40000000
    // becomes 0.5.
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
        // The cast to a signed integer must come before scaling, or negative values would turn
        // into large positive ones.
        out[k] = static_cast<T>(static_cast<float>(static_cast<std::int32_t>(u) * scale));
    }
}

std::vector<float> SpcIo::YPoints() const
{
    const SpcSubfile& s = current();
    std::vector<float> out(s.points);
    const std::uint64_t width = s.sixteenBit ? 2 : 4;
    // width is 64-bit, so the product cannot overflow for any 32-bit count. first tells where in
    // out the piece's values belong.
    inPieces(s.yOffset, width * s.points, width, [&](std::span<const std::uint8_t> piece, std::size_t first) {
        decodeY(piece.data(), piece.size() / width, out.data() + first);
    });
    return out;
}

void SpcIo::YPointsInto(std::vector<double>& out) const
{
    const SpcSubfile& s = current();
    // Little-endian floats need no scaling or swapping on the file's side, so they skip decodeY;
    // the other encodings take the general path below.
    if (s.exponent == spc::FloatExponent && !bigEndian_) {
        // Straight from the bytes into the list, without filling it with zeros first.
        out.clear();
        out.reserve(s.points);
        inPieces(s.yOffset, 4 * std::uint64_t{s.points}, 4, [&](std::span<const std::uint8_t> piece, std::size_t) {
            const std::uint8_t* p = piece.data();
            out.insert(out.end(), LittleEndianDoubles<float>(p), LittleEndianDoubles<float>(p + piece.size()));
        });
        return;
    }
    out.resize(s.points);
    const std::uint64_t width = s.sixteenBit ? 2 : 4;
    inPieces(s.yOffset, width * s.points, width, [&](std::span<const std::uint8_t> piece, std::size_t first) {
        decodeY(piece.data(), piece.size() / width, out.data() + first);
    });
}

std::vector<float> SpcIo::XPoints() const
{
    const SpcSubfile& s = current();
    // The subfile's own x array comes first, then the shared one. 0 can stand for "none" because
    // the file header occupies that offset.
    const std::uint64_t offset = s.xOffset != 0 ? s.xOffset : sharedX_;
    std::vector<float> out(s.points);
    if (offset != 0) {
        inPieces(offset, 4 * std::uint64_t{s.points}, 4, [&](std::span<const std::uint8_t> piece, std::size_t first) {
            ByteReader r(piece);
            for (std::size_t k = first, end = first + piece.size() / 4; k < end; ++k)
                out[k] = bigEndian_ ? r.f32be() : r.f32le();
        });
        return out;
    }
    // A single point would divide by zero, so its step is 0 and it lies at the header's first
    // value. From 400 to 800 with 5 points the step is 100.
    const double step = s.points > 1 ? (header_.last - header_.first) / (s.points - 1.0) : 0.0;
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<float>(header_.first + static_cast<double>(k) * step);
    return out;
}

double SpcIo::FirstPoint() const
{
    // Own x values take precedence over the header's limits. The test for points matters, because
    // front() on an empty list is undefined; LastPoint follows the same rule for back().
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
    const std::uint64_t block = header_.logOffset;
    // Both fields must be read before the loop below calls at() again, which may replace the bytes
    // r looks at.
    ByteReader r(at(block, 12));
    const std::uint64_t blockSize = bigEndian_ ? r.at(0).u32be() : r.at(0).u32le();
    const std::uint64_t textOffset = bigEndian_ ? r.at(8).u32be() : r.at(8).u32le();
    const std::uint64_t available = size_ - block;
    // A block size that does not reach past the text's start is unusable, so the text may then run
    // to the end of the file. For a block at 1000 in a 3000-byte file with text offset 64, size
    // 500 reads 1064 to 1499 and size 0 reads 1064 to 2999.
    const std::uint64_t end = std::min(blockSize > textOffset ? blockSize : available, available);
    // The text up to its first zero byte, read piece by piece until that byte.
    std::string text;
    for (std::uint64_t from = block + textOffset, stop = block + end; from < stop;) {
        const std::uint64_t n = std::min<std::uint64_t>(stop - from, 4096);
        const std::span<const std::uint8_t> piece = at(from, n);
        const std::string_view part(reinterpret_cast<const char*>(piece.data()), piece.size());
        const auto nul = part.find('\0');
        // Without a zero byte nul is npos and the whole piece is appended. The copy has to happen
        // before the next at() call.
        text.append(part.substr(0, nul));
        if (nul != std::string_view::npos)
            break;
        from += n;
    }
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
            // Only the opposite character is swallowed, so two LFs stay two line ends, and CR CR
            // LF becomes two as well.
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
    // A label flag with an empty first label falls through to the name of the unit code, and an
    // unknown code gives an empty text.
    if ((header_.flags & spc::TALABS) && !header_.labels[0].empty())
        return cp1252ToUtf8(header_.labels[0]);
    if (header_.xType < std::size(XTypeNames))
        return std::string(XTypeNames[header_.xType]);
    if (header_.xType == spc::spcXDblIgm)
        return "Double Interferogram";
    return {};
}

} // namespace ardeno
