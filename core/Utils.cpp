/*
 * Gathers the small helpers for arithmetic, number and file-name text, reading strings from binary
 * streams, dates, and a diagnostic byte dump. Strings read from files come out as UTF-8; the
 * stream readers differ in what ends a string and in how they interpret its bytes. The readers
 * with an offset seek first, while the others continue at the stream's present position. Dates are
 * doubles that count days from 1899-12-30 in local time, with the time of day as fraction. Float
 * checks, separator changes and date output follow numberSettings().
 */
#include "core/Utils.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fnmatch.h>

namespace fs = std::filesystem;

namespace ardeno {

double SafeDiv(double x, double y)
{
    // Any x over zero gives 0, 0/0 included, instead of infinity or NaN.
    return y == 0 ? 0.0 : x / y;
}

double Log10(double x)
{
    // Negated rather than x <= 0, so that NaN, for which every comparison is false, is refused as
    // well.
    if (!(x > 0))
        throw MathError("Invalid floating point operation");
    return std::log(x) / std::log(10.0);
}

double Log2(double x)
{
    if (!(x > 0))
        throw MathError("Invalid floating point operation");
    return std::log(x) / std::log(2.0);
}

double IntPower(double x, int n)
{
    // The reciprocal goes through SafeDiv, so IntPower(0, -2) is 0 and not infinity. IntPower(2,
    // -3) is 1 / 8 = 0.125.
    if (n < 0)
        return SafeDiv(1.0, IntPower(x, -n));
    double r = 1.0;
    for (int i = 0; i < n; ++i)
        r *= x;
    return r;
}

std::int32_t SwapEndian32(std::int32_t v)
{
    // Shifting the unsigned value keeps the sign bit from being copied into the upper bytes.
    // 0x01020304 becomes 0x04030201.
    const auto u = static_cast<std::uint32_t>(v);
    return static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0xFF00) | ((u << 8) & 0xFF0000) | (u << 24));
}

float ReverseSingleBytes(const std::uint8_t src[4])
{
    return ByteReader(src, 4).f32be();
}

double ReverseDoubleBytes(const std::uint8_t src[8])
{
    return ByteReader(src, 8).f64be();
}

void OrderPairDouble(double& a, double& b)
{
    if (a > b)
        std::swap(a, b);
}

void OrderPairInt(int& a, int& b)
{
    if (a > b)
        std::swap(a, b);
}

void SwapDoubles(double& a, double& b)
{
    std::swap(a, b);
}

std::int16_t BoolToSmallInt(bool b)
{
    return b ? 1 : 0;
}

// The values must hold no NaN, which has no place in the ordering std::sort relies on.
void SortDoubles(std::span<double> values)
{
    std::sort(values.begin(), values.end());
}

// Leaves the caller's values sorted. An even count gives the mean of the two middle ones: 1, 2, 3,
// 10 gives 2.5.
double MedianOfDoubles(std::span<double> values)
{
    if (values.empty())
        throw ListIndexError(0);
    SortDoubles(values);
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Takes six digits in the order red, green, blue and puts red in the lowest byte: "FF8000" gives
// 255 + 128 * 256 + 0 = 33023.
TColor HexToColor(std::string_view s)
{
    const auto hex = [&](std::size_t i) -> int {
        if (i >= s.size())
            throw ConvertError::notAnInteger("$" + std::string(s));
        const char c = s[i];
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw ConvertError::notAnInteger("$" + std::string(s));
    };
    if (s.size() != 6)
        throw ConvertError::notAnInteger("$" + std::string(s));
    const int r = hex(0) * 16 + hex(1), g = hex(2) * 16 + hex(3), b = hex(4) * 16 + hex(5);
    return static_cast<TColor>(r + g * 256 + b * 65536);
}

void NormalizeNumberStart(std::string& s)
{
    // Stops at the last character, so a text of blanks alone keeps one; IsIntegerText removes that
    // with TrimTrailingBlanks and then finds the text empty.
    while (s.size() > 1 && s[0] == ' ')
        s.erase(0, 1);
    // ".5" becomes "0.5". A sign in front hides the separator, so "-.5" stays as it is.
    if (s.size() > 1 && (s[0] == '.' || s[0] == ','))
        s.insert(0, 1, '0');
}

void TrimTrailingBlanks(std::string& s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
}

std::string DigitsOnly(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

// Works on a trimmed copy, so " 12 " passes. Tests the form only, not whether the value fits an
// integer type.
bool IsIntegerText(std::string_view text)
{
    std::string s(text);
    NormalizeNumberStart(s);
    TrimTrailingBlanks(s);
    if (s.empty())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9')
            continue;
        if (i == 0 && (c == '+' || c == '-'))
            continue;
        return false;
    }
    return true;
}

// Blanks are not trimmed here, so " 1" fails. The only separator accepted is the one now set in
// numberSettings(), and it may occur once.
bool IsFloatText(std::string_view s)
{
    if (s.empty())
        return false;
    const char sep = numberSettings().DecimalSeparator;
    const int separators = CountChar(sep, s);
    std::size_t lastE = std::string_view::npos;
    // Keeps the last exponent letter; an earlier one matches no rule below, so "1E2E3" fails. A
    // sign is accepted at the start or directly behind this letter, as in "1E-5".
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == 'E' || s[i] == 'e')
            lastE = i;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9')
            continue;
        if ((c == '+' || c == '-') && (i == 0 || (lastE != std::string_view::npos && i == lastE + 1)))
            continue;
        if (c == sep && separators == 1)
            continue;
        if (i == lastE)
            continue;
        return false;
    }
    return true;
}

void LocalizeDecimalSeparator(std::string& s)
{
    // Only the first foreign separator is exchanged: with ',' set, "1.234.5" becomes "1,234.5".
    // With any other separator than ',' or '.' the text stays unchanged.
    const char sep = numberSettings().DecimalSeparator;
    if (sep == ',') {
        if (auto p = s.find('.'); p != std::string::npos)
            s[p] = ',';
    } else if (sep == '.') {
        if (auto p = s.find(','); p != std::string::npos)
            s[p] = '.';
    }
}

void CommaToPoint(std::string& s)
{
    if (auto p = s.find(','); p != std::string::npos)
        s[p] = '.';
}

int CountChar(char c, std::string_view s)
{
    return static_cast<int>(std::count(s.begin(), s.end(), c));
}

// Counts positions from 1: 'a' in "banana" gives 6. A missing character gives -1, not 0.
int LastCharPos(char c, std::string_view s)
{
    const auto p = s.rfind(c);
    return p == std::string_view::npos ? -1 : static_cast<int>(p) + 1;
}

int CountSubstring(std::string_view sub, std::string_view s)
{
    if (sub.empty())
        return 0;
    int n = 0;
    // Moves on by one character, not by the length of sub, so overlapping finds count: "aa" occurs
    // twice in "aaa".
    for (std::size_t p = s.find(sub); p != std::string_view::npos; p = s.find(sub, p + 1))
        ++n;
    return n;
}

std::string MakeValidFileName(std::string_view s)
{
    static constexpr std::string_view bad = "\"*/:<>?@[\\]|$";
    std::string out(s);
    // The cast matters where char is signed: the bytes of a UTF-8 character would be negative,
    // fall below 32 and be replaced.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || bad.find(c) != std::string_view::npos)
            c = '_';
    // A name must not walk out of its folder.
    if (out == "." || out == "..")
        out.assign(out.size(), '_');
    return out;
}

std::string ControlCharsToBlanks(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return out;
}

// CR LF, a lone CR and a lone LF each end one line: "a\r\n\nb" gives "a", "" and "b". A line end
// at the very end adds no empty line, and an empty buffer gives no lines.
std::vector<std::string> SplitTextLines(std::string_view buffer)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const char c = buffer[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cp1252ToUtf8(buffer.substr(start, i - start)));
            // Skips the LF of a pair, which would otherwise count as an empty line of its own.
            if (c == '\r' && i + 1 < buffer.size() && buffer[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < buffer.size())
        lines.push_back(cp1252ToUtf8(buffer.substr(start)));
    return lines;
}

std::vector<std::string> ReadStreamLines(ByteReader& stream)
{
    return SplitTextLines(stream.bytes(stream.remaining()));
}

std::vector<std::string> LoadTextFileLines(const std::string& path)
{
    const auto data = readWholeFile(path);
    // The view borrows data, but the lines returned are converted copies, so the buffer may go
    // with this call.
    return SplitTextLines(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::string ReadCharsAt(ByteReader& stream, std::uint64_t offset, std::uint64_t n)
{
    stream.seek(offset);
    std::string_view b = stream.bytes(n);
    // Without a NUL, find gives npos and substr keeps all n bytes.
    b = b.substr(0, b.find('\0'));
    // Byte value = character code.
    std::string out;
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            // Two bytes suffice for 0x80..0xFF: 0xE4 becomes C3 A4. 0x80 becomes U+0080 here,
            // whereas ReadAnsiStringAt makes it the euro sign.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string ReadZStringAt(ByteReader& stream, std::uint64_t offset, std::uint64_t n)
{
    stream.seek(offset);
    std::string raw;
    // Goes byte by byte, so a string that ends early needs no n bytes behind offset;
    // ReadAnsiStringAt asks for all n at once.
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint8_t b = stream.u8();
        if (b == 0)
            break;
        raw += static_cast<char>(b);
    }
    return cp1252ToUtf8(raw);
}

// Ends at a NUL, at CR LF or after n bytes. A lone CR or LF stays in the text, and so does the CR
// when n ends between the two: "ab\r\n" with n = 3 gives "ab\r".
std::string ReadLineAt(ByteReader& stream, std::uint64_t offset, std::uint64_t n)
{
    stream.seek(offset);
    std::string raw;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint8_t b = stream.u8();
        if (b == 0)
            break;
        raw += static_cast<char>(b);
        if (raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\r\n") == 0) {
            raw.resize(raw.size() - 2);
            break;
        }
    }
    return cp1252ToUtf8(raw);
}

std::string ReadAnsiStringAt(ByteReader& stream, std::uint64_t offset, std::uint64_t n)
{
    stream.seek(offset);
    std::string_view b = stream.bytes(n);
    return cp1252ToUtf8(b.substr(0, b.find('\0')));
}

void WriteUtf8String16(ByteWriter& stream, std::string_view text)
{
    // The count is a signed 16-bit value: longer texts are cut so the file stays readable.
    const std::string_view cut = utf8CutBytes(text, 32767);
    // Counts bytes after the cut, not characters, as ReadUtf8String16 expects.
    stream.i16le(static_cast<std::int16_t>(cut.size()));
    stream.bytes(cut);
}

std::string ReadUtf8Bytes(ByteReader& stream, std::uint64_t n)
{
    const std::string_view b = stream.bytes(n);
    // Malformed UTF-8 (a file written by another program) is read as Windows-1252.
    return isValidUtf8(b) ? std::string(b) : cp1252ToUtf8(b);
}

std::string ReadUtf8String16(ByteReader& stream)
{
    const std::int16_t count = stream.i16le();
    // Refused before the cast, which would turn -1 into the largest 64-bit length.
    if (count < 0)
        throw ReadError();
    return ReadUtf8Bytes(stream, static_cast<std::uint64_t>(count));
}

std::string ReadUtf8String8(ByteReader& stream)
{
    return ReadUtf8Bytes(stream, stream.u8());
}

std::string ReadUtf8String32(ByteReader& stream)
{
    const std::int32_t count = stream.i32le();
    if (count < 0)
        throw ReadError();
    return ReadUtf8Bytes(stream, static_cast<std::uint64_t>(count));
}

std::string ReadWideChars(ByteReader& stream, std::uint64_t n)
{
    // Stands before the reserve so that memory is not set aside for an unchecked count.
    stream.need(2 * n);
    std::string narrowed;
    narrowed.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        const int b = cp1252FromCodePoint(stream.u16le());
        narrowed += b < 0 ? '?' : static_cast<char>(b);
    }
    // The narrowed bytes may themselves be UTF-8, stored one byte to a wide character. Units 00C3
    // 00A4 give C3 A4, which is valid and kept; a single 00E4 gives E4, which is not, and is
    // converted. Both end as the same letter.
    return isValidUtf8(narrowed) ? narrowed : cp1252ToUtf8(narrowed);
}

std::string ReadWideString16(ByteReader& stream)
{
    // When the text is refused below, the count has still been read. With n = 3, six bytes left
    // give an empty string and seven give the text.
    const std::uint16_t n = stream.u16le();
    // Only when the characters end strictly before the stream's end.
    if (2ull * n >= stream.remaining())
        return {};
    return ReadWideChars(stream, n);
}

namespace {
// Days from the civil date (Howard Hinnant's algorithm) and back.
int daysFromCivil(int y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Rounds down for negative years too, since plain division would round towards zero: -1 gives
    // era -1, not 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * k + 2) / 5 is the number of days before the k-th month after March: 0 for March, 31
    // for April.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    // For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306, so doe is 135080; with 4 * 146097
    // that makes 719468, and the result is 0.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468; // days since 1970-01-01
}

// The inverse of daysFromCivil; both must use the same shift of 719468 and the same March-based
// year.
void civilFromDays(int z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp 0 is March and mp 10 is January, whose year is raised by one again below.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe) + era * 400 + (m <= 2);
}

// Days since 1899-12-30 of the local calendar date of t, plus the fraction of the day.
double localDateTime(std::time_t t)
{
    std::tm local{};
    // Fills our own tm, while localtime would return a buffer shared by all threads.
    localtime_r(&t, &local);
    // 1899-12-30 is day -25569 of the 1970 count, so 1970-01-01 becomes 25569.
    const int d = daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                static_cast<unsigned>(local.tm_mday)) -
                  daysFromCivil(1899, 12, 30);
    // Taken from the local clock reading: 18:00 gives 64800 / 86400 = 0.75.
    const double fraction = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    return d + fraction;
}
} // namespace

// Returns 0 when no file matches or its time cannot be read, so callers must take 0 as "no date".
double GetFileDateTime(const std::string& path)
{
    const fs::path p(path);
    // A bare name has no parent path, and an empty path could not be listed.
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string pattern = p.filename().string();
    std::error_code ec;
    fs::path match;
    // A file that exists under the literal name is that file, wildcard characters or not
    // ("a[1].ttt"); only a name that matches no file is taken as a pattern.
    if (fs::exists(p, ec)) {
        match = p;
    } else if (pattern.find_first_of("*?[") != std::string::npos) {
        // The first match wins, in the unspecified order of the directory, so a pattern that fits
        // several files does not select the newest.
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0) {
                match = entry.path();
                break;
            }
        }
    }
    if (match.empty())
        return 0;
    const auto ftime = fs::last_write_time(match, ec);
    if (ec)
        return 0;
    // The file clock may count from another epoch than the system clock, so its value cannot be
    // used as a time_t directly.
    const auto sys = std::chrono::file_clock::to_sys(ftime);
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
    return localDateTime(t);
}

double NowDateTime()
{
    return localDateTime(std::time(nullptr));
}

std::string DateTimeToStr(double dateTime)
{
    // Whole seconds, rounded, so that 23:59:59.7 does not print as 23:59:60.
    const double secondsTotal = std::nearbyint(dateTime * 86400.0);
    // Rounds down so that the second of the day is not negative: -0.25 is -21600 seconds, which
    // gives day -1 and second 64800, 18:00 on 1899-12-29.
    const auto dayCount = static_cast<long long>(std::floor(secondsTotal / 86400.0));
    const auto secOfDay = static_cast<long long>(secondsTotal - static_cast<double>(dayCount) * 86400.0);
    int y = 0;
    unsigned mo = 0, d = 0;
    civilFromDays(static_cast<int>(dayCount) + daysFromCivil(1899, 12, 30), y, mo, d);
    const auto two = [](long long v) {
        std::string t = std::to_string(v);
        return t.size() < 2 ? "0" + t : t;
    };
    const std::string& f = numberSettings().DateTimeFormat;
    std::string out;
    // Tokens are case-sensitive, since MM is the month and mm the minute; what matches none is
    // copied. 1.5 in "dd.MM.yyyy hh:mm" gives "31.12.1899 12:00".
    for (std::size_t i = 0; i < f.size();) {
        const auto at = [&](std::string_view token) { return f.compare(i, token.size(), token) == 0; };
        if (at("yyyy")) {
            out += std::to_string(y);
            i += 4;
        } else if (at("dd")) {
            out += two(d);
            i += 2;
        } else if (at("MM")) {
            out += two(mo);
            i += 2;
        } else if (at("hh")) {
            out += two(secOfDay / 3600);
            i += 2;
        } else if (at("mm")) {
            out += two(secOfDay / 60 % 60);
            i += 2;
        } else if (at("ss")) {
            out += two(secOfDay % 60);
            i += 2;
        } else {
            out += f[i++];
        }
    }
    return out;
}

// Builds a tab-separated table in which each row reads the same offset as every listed number type
// and as text; the next row starts recordSize bytes further on.
std::string BinaryFileDump(const std::string& fileName, std::span<const std::uint8_t> bytes, std::int64_t startOffset,
                           std::int64_t length, std::int64_t recordSize)
{
    // Guards the division that gives the record count below.
    if (recordSize < 1)
        throw MathError("Division by zero");
    std::string out;
    const auto row = [&](std::initializer_list<std::string_view> cells) {
        for (auto c : cells) {
            out.append(c);
            out += '\t';
        }
        out += "\r\n";
    };
    row({"Filename: ", fileName});
    row({"Type: ", "SmallInt", "Word", "Word", "LongWord", "Integer", "Integer", "Single", "Single", "Double", "Double",
         "ANSI String"});
    const std::string rs = std::to_string(recordSize);
    row({"byte size ", "2", "2", "2", "4", "4", "4", "4", "4", "8", "8", rs});
    row({"OFFSET/ Endian", "little", "little", "big", "little", "little", "big", "little", "big", "little", "big",
         " -- "});
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Any negative length stands for the size of the whole data; rows that would run past the end
    // are stopped in the loop.
    if (length < 0)
        length = size;
    const std::int64_t n = length / recordSize;
    const auto floatText = [](double v) { return std::isnan(v) ? std::string("NAN") : FloatToStr(v); };
    for (std::int64_t k = 0; k + 2 <= n; ++k) {
        const std::int64_t offset = startOffset + k * recordSize;
        // The widest number needs 8 bytes. The sizes are signed, so for data of 5 bytes the limit
        // is -3 and the loop ends at once instead of wrapping to a huge value.
        if (offset < 0 || offset > size - 8)
            break;
        ByteReader r(bytes.data(), bytes.size());
        // Reading moves the position, so each cell seeks back to the row's offset first.
        const auto at = [&](std::int64_t off) -> ByteReader& {
            r.seek(static_cast<std::uint64_t>(off));
            return r;
        };
        std::string cells[12];
        cells[0] = std::to_string(offset);
        cells[1] = std::to_string(at(offset).i16le());
        cells[2] = std::to_string(at(offset).u16le());
        cells[3] = std::to_string(at(offset).u16be());
        cells[4] = std::to_string(at(offset).u32le());
        cells[5] = std::to_string(at(offset).i32le());
        cells[6] = std::to_string(at(offset).i32be());
        cells[7] = floatText(at(offset).f32le());
        cells[8] = floatText(at(offset).f32be());
        const double d = at(offset).f64le();
        // Values from 1e100 up or below 1e-99 leave the cell blank. Zero and infinity are tested
        // first because their logarithm is not finite; they are printed by FloatToStr.
        if (std::isnan(d))
            cells[9] = "NAN";
        else if (d != 0 && std::isfinite(d) && std::fabs(std::floor(std::log10(std::fabs(d)))) >= 100)
            cells[9] = "";
        else
            cells[9] = FloatToStr(d);
        cells[10] = floatText(at(offset).f64be());
        // The text of a record that runs past the end of the data is shortened to the bytes left.
        const std::int64_t take = std::min<std::int64_t>(recordSize, size - offset);
        // Tabs and line ends within the text would split the row into extra cells or lines, so
        // they become blanks, as do double quotes next.
        std::string text = ControlCharsToBlanks(ReadUtf8Bytes(at(offset), static_cast<std::uint64_t>(take)));
        std::replace(text.begin(), text.end(), '"', ' ');
        cells[11] = text;
        for (const auto& c : cells) {
            out += c;
            out += '\t';
        }
        out += "\r\n";
    }
    return out;
}

} // namespace ardeno
