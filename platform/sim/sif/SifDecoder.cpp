#include "SifDecoder.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <string_view>

namespace ardeno::sif {

namespace {

constexpr std::string_view Title = "Andor Technology Multi-Channel File";
constexpr int Version1 = 65536; // structure versions are 65536 + n

// A cursor over the file's header text. Every read checks the bytes that remain; a failed
// read leaves the cursor where it failed and returns false.
class Cursor {
public:
    Cursor(const std::uint8_t* data, std::size_t size, std::size_t pos = 0) : data_(data), size_(size), pos_(pos) {}

    std::size_t pos() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }
    std::size_t remaining() const { return size_ - pos_; }

    // An integer after optional white space, ended by `end` (consumed, with any blanks before
    // it). A '\n' also ends a number that `end` says ends with a blank, as the last of a line.
    bool integer(std::int64_t& value, char end = ' ')
    {
        skipWhite();
        bool negative = false;
        if (pos_ < size_ && data_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        std::int64_t v = 0;
        int digits = 0;
        while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
            if (++digits > 18)
                return false;
            v = v * 10 + (data_[pos_++] - '0');
        }
        if (digits == 0 || !terminator(end))
            return false;
        value = negative ? -v : v;
        return true;
    }

    // A decimal number (as written by C's %g) after optional white space, ended by `end`.
    bool number(double& value, char end = ' ')
    {
        skipWhite();
        const std::size_t start = pos_;
        while (pos_ < size_ && pos_ - start < 64 && isNumberChar(data_[pos_]))
            ++pos_;
        if (pos_ == start)
            return false;
        const char* first = reinterpret_cast<const char*>(data_ + start);
        const char* last = reinterpret_cast<const char*>(data_ + pos_);
        double v = 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last || !terminator(end))
            return false;
        value = v;
        return true;
    }

    // One raw byte after optional blanks, and the separator after it.
    bool byteField(int& value, char separator = ' ')
    {
        while (remaining() > 2 && data_[pos_] == ' ' && data_[pos_ + 1] != static_cast<std::uint8_t>(separator))
            ++pos_;
        if (remaining() < 2)
            return false;
        const std::size_t at = pos_++;
        if (!terminator(separator)) {
            pos_ = at;
            return false;
        }
        value = data_[at];
        return true;
    }

    // The bytes up to the next line feed, which is consumed.
    bool line(std::string& out)
    {
        if (remaining() == 0)
            return false;
        const void* lf = std::memchr(data_ + pos_, '\n', remaining());
        if (!lf)
            return false;
        const auto end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data_);
        out.assign(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
        pos_ = end + 1;
        return true;
    }
    bool skipLine()
    {
        std::string ignored;
        return line(ignored);
    }

    bool bytes(std::int64_t n, std::string& out)
    {
        if (n < 0 || static_cast<std::uint64_t>(n) > remaining())
            return false;
        if (n == 0) {
            out.clear();
            return true;
        }
        out.assign(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return true;
    }

    // A text given by its length on a line of its own, then the text.
    bool countedText(std::string& out, std::int64_t maxLength)
    {
        std::int64_t n = 0;
        return integer(n, '\n') && n <= maxLength && bytes(n, out);
    }

    bool atLineStart() const { return pos_ == 0 || data_[pos_ - 1] == '\n'; }

private:
    static bool isNumberChar(std::uint8_t c)
    {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    }
    void skipWhite()
    {
        while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\n' || data_[pos_] == '\r'))
            ++pos_;
    }
    // The end of a field: a run of blanks (the writers put one or more between fields) or the
    // line end; where `end` asks for the line end, blanks before it are part of the run.
    bool terminator(char end)
    {
        std::size_t p = pos_;
        while (p < size_ && data_[p] == ' ')
            ++p;
        if (end == ' ' && p > pos_) {
            pos_ = p;
            return true;
        }
        if (p >= size_)
            return false;
        const auto c = static_cast<char>(data_[p]);
        if (c != end && !(end == ' ' && c == '\n'))
            return false;
        pos_ = p + 1;
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_;
};

bool fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}

// The acquisition header up to the shutter record.
bool readAcquisition(Cursor& in, SifSource& s, std::string* error)
{
    std::int64_t version = 0, i = 0;
    double f = 0;
    int b = 0;
    if (!in.integer(version) || version < Version1 || version >= Version1 + 256)
        return fail(error, "unknown acquisition header version");
    s.version = static_cast<int>(version);
    const int minor = s.version - Version1;
    if (minor < 5)
        return fail(error, "acquisition header too old");
    if (!in.integer(i) || !in.integer(i) || !in.integer(i) || !in.integer(s.timeDate) || !in.number(s.temperature))
        return fail(error, "bad acquisition header");
    for (int k = 0; k < 5; ++k) // head, store type, data type, mode, trigger source
        if (!in.byteField(b))
            return fail(error, "bad acquisition header");
    if (!in.number(f) || !in.number(s.exposureTime) || !in.number(f) || !in.number(s.accumulateCycleTime) ||
        !in.integer(s.accumulations) || !in.byteField(b) || !in.number(s.kineticCycleTime) || !in.number(f) ||
        !in.integer(i) || !in.integer(i) || !in.integer(i) || !in.number(f) || !in.number(f))
        return fail(error, "bad acquisition timing");
    if (minor >= 6 && !in.number(f)) // gate step
        return fail(error, "bad acquisition timing");
    if (!in.integer(i) || !in.integer(i) || !in.byteField(s.readPattern) || !in.byteField(b))
        return fail(error, "bad read pattern");
    // The rest of the line holds further numbers that nothing here needs.
    if (!in.skipLine() || !in.line(s.headModel))
        return fail(error, "bad detector record");
    std::int64_t width = 0, height = 0, nameLength = 0;
    if (!in.integer(width) || !in.integer(height) || !in.integer(nameLength, '\n') ||
        !in.bytes(nameLength, s.originalFileName) || !in.skipLine())
        return fail(error, "bad detector record");
    std::int64_t userVersion = 0, userLength = 0;
    if (!in.integer(userVersion) || !in.integer(userLength, '\n') || !in.bytes(userLength, s.userText))
        return fail(error, "bad user text");
    // The shutter: version, four byte fields, closing and opening time.
    if (!in.integer(i))
        return fail(error, "bad shutter record");
    for (int k = 0; k < 4; ++k)
        if (!in.byteField(b))
            return fail(error, "bad shutter record");
    if (!in.number(f) || !in.number(f, '\n'))
        return fail(error, "bad shutter record");
    return true;
}

// The calibration record at the cursor: version, six byte fields (types and units of x, y and
// z) and three lines of four coefficients each.
bool calibrationAt(Cursor& in, SifSource& s, int& version)
{
    std::int64_t v = 0;
    if (!in.integer(v) || v < Version1 || v >= Version1 + 256)
        return false;
    int* fields[6] = {&s.xType, &s.xUnit, &s.yType, &s.yUnit, &s.zType, &s.zUnit};
    for (int k = 0; k < 6; ++k)
        if (!in.byteField(*fields[k], k == 5 ? '\n' : ' '))
            return false;
    double ignored[4];
    for (int axis = 0; axis < 3; ++axis) {
        double* c = axis == 0 ? s.xCal : ignored;
        for (int k = 0; k < 4; ++k)
            if (!in.number(c[k], k == 3 ? '\n' : ' '))
                return false;
    }
    version = static_cast<int>(v);
    return true;
}

// Between the shutter and the calibration lie spectrograph records whose layout changes with
// every version: the calibration is found as the first line start where it reads whole.
bool readCalibration(Cursor& in, SifSource& s, std::string* error)
{
    constexpr std::size_t Window = 1 << 16;
    const std::size_t from = in.pos();
    int version = 0;
    for (std::size_t p = from; p < from + Window && p < from + in.remaining(); ++p) {
        in.seek(p);
        if (!in.atLineStart())
            continue;
        if (calibrationAt(in, s, version))
            break;
        version = 0;
    }
    if (version == 0)
        return fail(error, "no calibration record");
    const int minor = version - Version1;
    double f = 0;
    std::int64_t i = 0;
    if (minor >= 3 && (!in.number(s.rayleighWavelength, '\n') || !in.number(f, '\n') || !in.number(f, '\n')))
        return fail(error, "bad calibration record");
    if (minor >= 4 && !in.integer(i, '\n'))
        return fail(error, "bad calibration record");
    if (!in.countedText(s.xText, 4096) || !in.countedText(s.yText, 4096) || !in.countedText(s.zText, 4096))
        return fail(error, "bad axis texts");
    return true;
}

bool readImageStructure(Cursor& in, SifSource& s, std::size_t fileSize, std::string* error)
{
    std::int64_t version = 0, left = 0, top = 0, right = 0, bottom = 0, frames = 0, subimages = 0, total = 0,
                 frameSize = 0;
    if (!in.integer(version) || !in.integer(left) || !in.integer(top) || !in.integer(right) || !in.integer(bottom) ||
        !in.integer(frames) || !in.integer(subimages) || !in.integer(total) || !in.integer(frameSize, '\n'))
        return fail(error, "bad image structure");
    if (frames < 0 || frames > 0x7FFFFFFF || frameSize < 1 || frameSize > 0x7FFFFFFF || subimages < 1 ||
        subimages > 4096 || total != frames * frameSize)
        return fail(error, "impossible image structure");
    std::int64_t pixels = 0;
    for (std::int64_t k = 0; k < subimages; ++k) {
        std::int64_t v = 0, l = 0, t = 0, r = 0, b = 0, vbin = 0, hbin = 0, offset = 0;
        if (!in.integer(v) || !in.integer(l) || !in.integer(t) || !in.integer(r) || !in.integer(b) ||
            !in.integer(vbin) || !in.integer(hbin) || !in.integer(offset, '\n'))
            return fail(error, "bad sub-image");
        if (r < l || t < b || vbin < 1 || hbin < 1 || r - l >= 1 << 20 || t - b >= 1 << 20)
            return fail(error, "impossible sub-image");
        pixels += ((r - l + 1) / hbin) * ((t - b + 1) / vbin);
    }
    if (pixels != frameSize)
        return fail(error, "sub-images do not make up the frame");
    // A time stamp per frame, each on a line of its own.
    if (static_cast<std::uint64_t>(frames) > in.remaining() / 2)
        return fail(error, "truncated time stamps");
    std::int64_t stamp = 0;
    for (std::int64_t k = 0; k < frames; ++k)
        if (!in.integer(stamp, '\n'))
            return fail(error, "bad time stamp");
    // Newer files follow with a flag; "1" announces one more number per frame.
    if (s.version > Version1 + 23) {
        const std::size_t before = in.pos();
        std::int64_t flag = -1;
        if (in.integer(flag, '\n') && (flag == 0 || flag == 1)) {
            for (std::int64_t k = 0; flag == 1 && k < frames; ++k)
                if (!in.integer(stamp, '\n'))
                    return fail(error, "bad frame list");
        } else {
            in.seek(before);
        }
    }
    s.frames = static_cast<std::uint32_t>(frames);
    s.frameSize = static_cast<std::uint32_t>(frameSize);
    s.dataOffset = in.pos();
    if (static_cast<std::uint64_t>(total) > (fileSize - s.dataOffset) / 4)
        return fail(error, "the file ends inside the pixel data");
    in.seek(s.dataOffset + static_cast<std::size_t>(total) * 4);
    return true;
}

bool readSource(Cursor& in, SifSource& s, std::size_t fileSize, std::string* error)
{
    return readAcquisition(in, s, error) && readCalibration(in, s, error) && readImageStructure(in, s, fileSize, error);
}

} // namespace

std::optional<SifFile> decodeSif(std::vector<std::uint8_t> bytes, std::string* error)
{
    SifFile file;
    file.bytes = std::move(bytes);
    Cursor in(file.bytes.data(), file.bytes.size());
    std::string title;
    std::int64_t version = 0, present = 0;
    if (!in.line(title) || std::string_view(title).substr(0, Title.size()) != Title) {
        fail(error, "not a SIF file");
        return std::nullopt;
    }
    if (!in.integer(version) || !in.integer(present, '\n') || present != 1) {
        fail(error, "no signal in the file");
        return std::nullopt;
    }
    SifSource signal;
    if (!readSource(in, signal, file.bytes.size(), error))
        return std::nullopt;
    file.sources[0] = std::move(signal);
    // The further sources are read as far as they are whole; the signal does not depend on them.
    for (int k = 1; k < 5; ++k) {
        if (!in.integer(present, '\n') || present != 1)
            break;
        SifSource s;
        if (!readSource(in, s, file.bytes.size(), nullptr))
            break;
        file.sources[k] = std::move(s);
    }
    return file;
}

double pixelCalibration(const SifSource& s, double p)
{
    return s.xCal[0] + p * (s.xCal[1] + p * (s.xCal[2] + p * s.xCal[3]));
}

void frameValues(const SifFile& file, const SifSource& s, std::uint32_t frame, float* out)
{
    const std::uint8_t* p = file.bytes.data() + s.dataOffset + static_cast<std::size_t>(frame) * s.frameSize * 4;
    for (std::uint32_t k = 0; k < s.frameSize; ++k, p += 4) {
        const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        std::memcpy(out + k, &bits, 4);
    }
}

namespace {

std::string numberText(double v)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// The time as C's ctime writes it, in local time, without the line feed.
std::string formattedTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &local);
    return std::string(buf, n);
}

std::string xUnitText(const SifSource& s)
{
    switch (s.xType) {
    case 2:
        return "nm";
    case 3:
        return "cm-1";
    default:
        return "";
    }
}

} // namespace

std::optional<std::string> propertyValue(const SifSource& s, const std::string& name)
{
    if (name == "ReadPattern")
        return std::to_string(s.readPattern);
    if (name == "XAxisType")
        return s.xText;
    if (name == "XAxisUnit")
        return xUnitText(s);
    if (name == "YAxisType")
        return s.yText;
    if (name == "YAxisUnit")
        return std::string();
    if (name == "ZAxisType")
        return s.zText;
    if (name == "ExposureTime")
        return numberText(s.exposureTime);
    if (name == "KineticCycleTime")
        return numberText(s.kineticCycleTime);
    if (name == "AccumulatedCycleTime")
        return numberText(s.accumulateCycleTime);
    if (name == "NumberOfAccumulations")
        return std::to_string(s.accumulations);
    if (name == "FormattedTime")
        return formattedTime(s.timeDate);
    if (name == "Time")
        return std::to_string(s.timeDate);
    if (name == "Temperature")
        return numberText(s.temperature);
    if (name == "HeadModel")
        return s.headModel;
    if (name == "RamanExWavelength")
        return numberText(s.rayleighWavelength);
    return std::nullopt;
}

} // namespace ardeno::sif
