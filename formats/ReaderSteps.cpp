/*
 * Holds the steps that the file readers share, from raw bytes to a finished record in the list.
 * Bytes become UTF-8 text, the text is cut into line views, and the number functions turn fields
 * into doubles, accepting a point or a comma as decimal sign. The label and keyword functions
 * write the unit codes xachse and yachse into the record, and the method choice, the storage
 * conversion and the axis orientation work from the record's fields afterwards, so the units must
 * be set first. Most line and text results are views, so the text they point into must outlive
 * them.
 */
#include "formats/ReaderSteps.h"

#include "formats/TitleKeywords.h"

#include <core/Errors.h>
#include <core/Parallel.h>
#include <core/FileIO.h>
#include <core/Prompts.h>
#include <core/Numbers.h>
#include <core/Prompts.h>
#include <core/Resample.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace ardeno {

// Removes up to the given number of endings, one per turn: "dir/a.b.sp" gives "a.b" for 1 and "a"
// for 2. A name that runs out of dots stays as it is.
std::string fileBaseName(std::string_view path, int extensions)
{
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    for (int k = 0; k < extensions; ++k)
        if (const auto dot = path.rfind('.'); dot != std::string_view::npos)
            path = path.substr(0, dot);
    return std::string(path);
}

std::string upperExtension(std::string_view path)
{
    // The folders go first, so that a dot in a folder name is not taken for the extension:
    // "run.1/data" has none.
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const auto dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : asciiUpper(path.substr(dot + 1));
}

// The value counts days from 30 December 1899, its fraction being the time of day: 1.25 is 31
// December 1899, 06:00. The text follows the system's locale, so it differs between machines.
std::string dateTimeText(double value)
{
    // Rounding down keeps the time part positive for negative values too: -0.25 is day -1 plus 18
    // hours. If the milliseconds round up to a full day, addMSecs carries into the next date.
    const double days = std::floor(value);
    const auto ms = static_cast<qint64>(std::llround((value - days) * 86400000.0));
    const QDateTime when(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0));
    return QLocale::system().toString(when.addMSecs(ms), QLocale::ShortFormat).toStdString();
}

std::string fileDateText(const std::string& path)
{
    const double t = GetFileDateTime(path);
    // 0 stands for no date; without this test the text would show 30 December 1899.
    return t == 0 ? std::string() : dateTimeText(t);
}

// Text1 is a first title that a reader may replace, as LoadCcdPrnBytes does.
SpekPtr newReaderRecord(const std::string& path, int typ, std::string_view tag)
{
    SpekPtr spek = NewSpek();
    spek->DateiName = path;
    spek->Text1 = fileBaseName(path);
    spek->Text4 = tag;
    spek->Typ = typ;
    spek->Datum = fileDateText(path);
    return spek;
}

std::uint64_t fileOffset(std::int64_t value)
{
    // Must come before the cast, which would turn -1 into 18446744073709551615.
    enforce(value >= 0);
    return static_cast<std::uint64_t>(value);
}

void showUnrecognizedFile(const std::string& path, std::string_view text)
{
    prompts().showError(path + "\n\n" + std::string(text));
}

// Looks beside the given file for one with the same stem and another extension, and returns its
// path, or an empty string when none of the spellings exists. The spellings matter on file systems
// that tell upper from lower case.
std::string companionFile(const std::string& path, std::string_view extension)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // The dot has to come after the last slash, otherwise it belongs to a folder name.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot + 1) : path + ".";
    const std::string_view own = hasExtension ? std::string_view(path).substr(dot + 1) : std::string_view();
    // Letter by letter in the case of the own extension's letter at that place (its last
    // letter's case past its end).
    std::string sameCase(extension);
    // With the file "a.Sp" and the extension "txt", 'S' makes 'T', 'p' leaves 'x', and the last
    // 'p' serves again for 't': "Txt". Where the model is not a letter, such as a digit, the
    // character stays as given.
    for (std::size_t i = 0; i < sameCase.size() && !own.empty(); ++i) {
        const char model = own[std::min(i, own.size() - 1)];
        const char c = sameCase[i];
        if (model >= 'A' && model <= 'Z' && c >= 'a' && c <= 'z')
            sameCase[i] = static_cast<char>(c - 'a' + 'A');
        else if (model >= 'a' && model <= 'z' && c >= 'A' && c <= 'Z')
            sameCase[i] = static_cast<char>(c - 'A' + 'a');
    }
    for (const std::string& ext : {sameCase, asciiLower(extension), asciiUpper(extension)})
        if (fileExists(stem + ext))
            return stem + ext;
    return {};
}

// Gives the next line without its ending, which may be LF, CR or CR LF. A last line without an
// ending is still given, but an ending at the very end adds no empty line: "a\n" is one line.
bool TextLineCutter::next(std::string_view& line)
{
    if (pos_ >= text_.size())
        return false;
    const char* const data = text_.data();
    // The place of the next LF is kept between calls and looked up again only once pos_ has passed
    // it. A text with CR endings alone would otherwise be scanned to its end for every line.
    // text_.size() means that no LF is left.
    if (lf_ == static_cast<std::size_t>(-1) || lf_ < pos_) {
        const void* lf = std::memchr(data + pos_, '\n', text_.size() - pos_);
        lf_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : text_.size();
    }
    if (const void* cr = std::memchr(data + pos_, '\r', lf_ - pos_)) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
        line = text_.substr(pos_, at - pos_);
        // CR LF counts as one ending; stepping over CR alone would give an extra empty line.
        pos_ = at + 1 < text_.size() && data[at + 1] == '\n' ? at + 2 : at + 1;
    } else {
        line = text_.substr(pos_, lf_ - pos_);
        pos_ = lf_ + 1;
    }
    return true;
}

std::vector<std::string_view> textLineViews(std::string_view text)
{
    std::vector<std::string_view> lines;
    // The count of LF fits LF and CR LF texts; with CR endings alone the vector grows as needed.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    TextLineCutter cutter(text);
    for (std::string_view line; cutter.next(line);)
        lines.push_back(line);
    return lines;
}

// A byte order mark decides the encoding and is dropped from the result. Bytes without one are
// read as Windows-1252.
std::string decodeTextBytes(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return utf16ToUtf8(bytes.substr(2), true);
    return cp1252ToUtf8(bytes);
}

std::string_view FileLines::operator[](long long i) const
{
    if (i < 0 || i >= size())
        throw ListIndexError(i);
    return lines_[static_cast<std::size_t>(i)];
}

// For lines that may be absent: where operator[] throws, this gives an empty view.
std::string_view FileLines::lineOrEmpty(long long i) const
{
    return i >= 0 && i < size() ? lines_[static_cast<std::size_t>(i)] : std::string_view();
}

long long FileLines::find(std::string_view word, long long from) const
{
    for (long long i = std::max(from, 0LL); i < size(); ++i)
        if (lines_[static_cast<std::size_t>(i)].find(word) != std::string_view::npos)
            return i;
    return -1;
}


// Cuts the text only as far as line i and keeps the views, so looking at the first lines of a
// large file costs little.
bool TextLineIndex::has(std::size_t i)
{
    std::string_view line;
    while (kept_.size() <= i) {
        if (!cutter_.next(line))
            return false;
        kept_.push_back(line);
    }
    return true;
}

std::string_view TextLineIndex::operator[](std::size_t i)
{
    if (!has(i))
        throw ListIndexError(static_cast<long long>(i));
    return kept_[i];
}

// Cuts the whole rest of the text, as each successful has() adds one line. Ask has() instead when
// only one line matters.
std::size_t TextLineIndex::count()
{
    while (has(kept_.size()))
        ;
    return kept_.size();
}

namespace {

// No byte has its top bit set; eight bytes are looked at per step.
bool allAscii(std::string_view bytes)
{
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    std::uint64_t any = 0;
    for (; i + 32 <= n; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, sizeof w);
        // Bits are only ever added, so one test per 32-byte block is enough to notice a byte above
        // 127 in any of the four words.
        any |= w[0] | w[1] | w[2] | w[3];
        if (any & 0x8080808080808080ULL)
            return false;
    }
    // The remaining 0 to 31 bytes are gathered in the lowest byte, whose top bit the final mask
    // covers.
    for (; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    return (any & 0x8080808080808080ULL) == 0 && (any & 0x80) == 0;
}

// The same for large texts, spread over the cores: a part stops as soon as any part found a
// byte outside ASCII.
bool allAsciiInParts(std::string_view bytes)
{
    constexpr std::size_t piece = std::size_t{1} << 20;
    // Below 4 MiB, or with a single thread, one plain pass does the work.
    if (bytes.size() < 4 * piece || parallelThreads() < 2)
        return allAscii(bytes);
    std::atomic<bool> ascii = true;
    // Rounded up: 4.5 MiB make 5 pieces, and substr shortens the last one.
    const std::size_t pieces = (bytes.size() + piece - 1) / piece;
    parallelFor(pieces, 4, [&](std::size_t begin, std::size_t end) {
        // The flag only changes from true to false, so a thread that sees the change late merely
        // checks a piece too many.
        for (std::size_t k = begin; k < end && ascii.load(std::memory_order_relaxed); ++k)
            if (!allAscii(bytes.substr(k * piece, piece)))
                ascii.store(false, std::memory_order_relaxed);
    });
    return ascii.load();
}

} // namespace

// ASCII bytes are already valid UTF-8 and come back uncopied, with store untouched; other bytes
// are converted into store. The result therefore points into either bytes or store, and both must
// outlive it.
std::string_view utf8TextOf(std::string_view bytes, std::string& store)
{
    if (allAsciiInParts(bytes))
        return bytes;
    store = decodeTextBytes(bytes);
    return store;
}

TextFile::TextFile(const std::string& path) : bytes_(path)
{
    text_ = utf8TextOf({reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}, converted_);
    // Once converted text exists, text_ points into converted_ and the file's bytes are no longer
    // needed. Otherwise text_ may still point into bytes_, which must stay.
    if (!converted_.empty())
        bytes_.release();
}

// Takes pointers into the text and gives up the matching part of the file's bytes. Nothing happens
// for converted text or for a range that is reversed or not inside the bytes.
void TextFile::releaseRange(const char* from, const char* to)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(from);
    const auto* end = reinterpret_cast<const std::uint8_t*>(to);
    // std::less_equal orders pointers of unrelated objects too, which the plain operator does not
    // guarantee.
    const std::less_equal<const std::uint8_t*> notAfter;
    if (converted_.empty() && notAfter(bytes_.data(), begin) && notAfter(begin, end) &&
        notAfter(end, bytes_.data() + bytes_.size()))
        bytes_.releaseRange(static_cast<std::size_t>(begin - bytes_.data()), static_cast<std::size_t>(end - bytes_.data()));
}

// Tabs stay, because a tab can be the column separator.
std::string_view withoutLeadingBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

// Only s is converted, and only its ASCII letters, so a word with lower-case letters is never
// found.
bool containsUpperCased(std::string_view s, std::string_view upperWord)
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return std::search(s.begin(), s.end(), upperWord.begin(), upperWord.end(),
                       [&](char a, char b) { return upper(a) == b; }) != s.end();
}

// The order of the tests decides: "400.5,0.1" is cut at ',', as the point must be the decimal
// sign, while "400,5;0,1" is cut at ';'. A comma alone, as in "400,5", proves nothing and gives
// the fallback.
char detectColumnSeparator(std::string_view line, char fallback)
{
    const auto has = [&](char c) { return line.find(c) != std::string_view::npos; };
    if (has('.') && has(','))
        return ',';
    if (has(';') && has(','))
        return ';';
    if (has(';'))
        return ';';
    if (has('\t'))
        return '\t';
    if (has(' '))
        return ' ';
    return fallback;
}

char separatorOfSampleLine(TextLineIndex& lines, std::size_t wanted, std::string_view endMark, char fallback)
{
    // Tested first, so that a long file is not cut to its end by count() below.
    if (lines.has(wanted))
        return detectColumnSeparator(withoutLeadingBlanks(lines[wanted]), fallback);
    std::size_t end = 0;
    while (end < lines.count() && (endMark.empty() || !containsUpperCased(lines[end], endMark)))
        ++end;
    while (end-- > 0)
        if (!trimBlanks(lines[end]).empty())
            return detectColumnSeparator(withoutLeadingBlanks(lines[end]), fallback);
    return fallback;
}

// Tells a data line from a heading by the digits before the decimal sign: "400.5;1" is tested as
// "400" and "nm;A" as "nm". A line without the separator is no data line.
bool firstFieldIsWholeNumber(std::string_view line, char separator)
{
    line = withoutLeadingBlanks(line);
    const auto p = line.find(separator);
    if (p == std::string_view::npos)
        return false;
    std::string_view first = line.substr(0, p);
    if (!first.empty() && (first.front() == '.' || first.front() == ','))
        return true; // read as "0." and cut there: 0
    if (const auto d = first.find_first_of(".,"); d != std::string_view::npos)
        first = first.substr(0, d);
    return IsIntegerText(first);
}

bool isSeparatorsOnly(std::string_view line, char separator)
{
    return line.empty() || (line.size() == 1 && line[0] == separator) ||
           (line.size() == 2 && line[0] == separator && line[1] == separator);
}

namespace {

// Plain decimal texts ("-12.5", "1.2E-3") convert directly; anything else takes the full path.
// Up to 15 digits with a power of ten up to 22 either way, the digits and the power are both
// exact doubles and one multiplication or division rounds correctly: the result is the one
// from_chars gives, found without its general machinery. Longer texts go to from_chars.
bool tryPlainNumber(std::string_view t, double& value)
{
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (t.empty())
        return false;
    const char* p = t.data();
    const char* const end = p + t.size();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // A leading digit rules out "inf" and "nan".
    if (p == end || *p < '0' || *p > '9')
        return false;
    const char* const digitsStart = p;
    // More than 19 digits can wrap this value, but it is used only up to 15 digits; longer numbers
    // are read again by from_chars.
    std::uint64_t mantissa = 0;
    int digits = 0, exponent = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && *p == '.') {
        // Each decimal lowers the exponent by one: "12.5" becomes 125 with exponent -1, then 125 /
        // 10.
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, --exponent)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    bool plain = digits <= 15;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool minus = false;
        if (p < end && (*p == '+' || *p == '-'))
            minus = *p++ == '-';
        int e = 0, eDigits = 0;
        // Digits after the sixth are counted but not added, which keeps e from overflowing; more
        // than five send the text to from_chars.
        for (; p < end && *p >= '0' && *p <= '9'; ++p, ++eDigits)
            if (eDigits < 6)
                e = e * 10 + (*p - '0');
        if (eDigits == 0 || eDigits > 5)
            plain = false;
        // "1.2E-3" has mantissa 12 and exponent -1, here -1 - 3 = -4, so the result is 12 / 10000
        // = 0.0012.
        exponent += minus ? -e : e;
    }
    if (p != end)
        return false;
    if (plain && exponent >= -22 && exponent <= 22) {
        double v = static_cast<double>(mantissa);
        // Divides for negative powers, because 1e-4 and its like are not exact doubles while 1e4
        // is.
        v = exponent < 0 ? v / Powers[-exponent] : v * Powers[exponent];
        value = negative ? -v : v;
        return true;
    }
    double v;
    const auto r = std::from_chars(digitsStart - (negative ? 1 : 0), end, v);
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    value = v;
    return true;
}

} // namespace

// Tries the fast conversion first, then one that also takes leading blanks, a decimal comma and a
// missing leading zero. value is left unchanged when the result is false.
bool tryReadNumber(std::string_view text, double& value)
{
    if (tryPlainNumber(text, value))
        return true;
    while (text.size() > 1 && text.front() == ' ')
        text.remove_prefix(1);
    // Only the first '.' or ',' is the decimal separator; a second one makes the text invalid.
    char buf[128];
    // At most 126 characters pass, which leaves room in buf for the added '0'.
    if (text.size() + 1 >= sizeof buf)
        return false;
    std::size_t n = 0;
    // ".5" and ",5" become "0.5"; a lone "." gets no zero.
    if (!text.empty() && (text.front() == '.' || text.front() == ',') && text.size() > 1)
        buf[n++] = '0';
    bool localised = false;
    for (char c : text) {
        if (!localised && (c == '.' || c == ',')) {
            c = '.';
            localised = true;
        } else if (c == '.') {
            c = ','; // a second separator: invalid in either case
        }
        buf[n++] = c;
    }
    const auto v = tryStrToFloat(std::string_view(buf, n), '.');
    if (!v)
        return false;
    value = *v;
    return true;
}

std::string cleanedNumberText(std::string_view text)
{
    std::string s(text);
    TrimTrailingBlanks(s);
    NormalizeNumberStart(s);
    return s;
}

// The throwing form of tryReadNumber. The text is tidied and given the local decimal sign only for
// the error message.
double readNumber(std::string_view text)
{
    double v;
    if (!tryReadNumber(text, v)) {
        std::string s(text);
        NormalizeNumberStart(s);
        LocalizeDecimalSeparator(s);
        throw ConvertError::notAFloat(s);
    }
    return v;
}

// Cuts at the first separator, so y keeps any further columns. NoPair marks a line to skip, and
// NoSeparator one that ends the table; an empty line has no separator and so counts as the latter.
PairLine splitPairLine(std::string_view line, char separator, std::string_view& x, std::string_view& y)
{
    // With a blank as separator, leading blanks would otherwise make x empty.
    line = withoutLeadingBlanks(line);
    const auto p = line.find(separator);
    if (p == std::string_view::npos)
        return PairLine::NoSeparator;
    if (isSeparatorsOnly(line, separator))
        return PairLine::NoPair;
    x = line.substr(0, p);
    y = line.substr(p + 1);
    return x.empty() || y.empty() ? PairLine::NoPair : PairLine::Pair;
}

// Appends to x and y until the end mark or a line without the separator. A field that is not a
// number throws, with the pairs before it already appended.
void readPairLines(TextLineIndex& lines, std::size_t first, char separator, std::string_view endMark,
                   std::vector<double>& x, std::vector<double>& y)
{
    lines.forEachFrom(first, [&](std::string_view line, std::size_t) {
        if (!endMark.empty() && line.find(endMark) != std::string_view::npos)
            return false;
        std::string_view xText, yText;
        const PairLine kind = splitPairLine(line, separator, xText, yText);
        if (kind == PairLine::Pair) {
            x.push_back(readNumber(xText));
            y.push_back(readNumber(yText));
        }
        return kind != PairLine::NoSeparator;
    });
}

// The result points into s when nothing was removed and into buf otherwise, so buf must live as
// long as the result. Texts over 128 characters come back with their tabs.
std::string_view withoutTabs(std::string_view s, char (&buf)[128])
{
    if (s.find('\t') == std::string_view::npos || s.size() > sizeof buf)
        return s;
    std::size_t n = 0;
    for (const char c : s)
        if (c != '\t')
            buf[n++] = c;
    return {buf, n};
}

// Throws where plain double division would give infinity or NaN: 1 / 0 is a division by zero, 0 /
// 0 an invalid operation.
double floatDivide(double a, double b)
{
    if (b == 0)
        throw MathError(a == 0 || std::isnan(a) ? "Invalid floating point operation" : "Floating point division by zero");
    return a / b;
}

// Stores -log10 of the fraction: 0.1 and 10 percent both become 1. Values at or below 1e-10,
// including zero and negative ones, become 10, as they have no usable logarithm. yachse is not
// changed, so a second call would convert again.
void storeTransmittanceForm(Spek_Type& spek)
{
    auto& v = spek.OrdinatenWerte;
    switch (spek.yachse) {
    case yunit::Transmittance:
    case yunit::Reflectance:
        for (double& y : v)
            y = y <= 1e-10 ? 10.0 : -std::log10(y);
        break;
    case yunit::TransmittancePercent:
    case yunit::ReflectancePercent:
        for (double& y : v)
            y = y <= 1e-10 ? 10.0 : -std::log10(y / 100.0);
        break;
    default:
        break;
    }
}

// Call once, after yachse, Schichtdicke and BelichtungsZeit are set: the values change but the
// unit code does not.
void applyStorageConversion(Spek_Type& spek, bool countsPerSecond)
{
    auto& v = spek.OrdinatenWerte;
    switch (spek.yachse) {
    case yunit::Transmittance:
    case yunit::Reflectance:
    case yunit::TransmittancePercent:
    case yunit::ReflectancePercent:
        storeTransmittanceForm(spek);
        break;
    case yunit::Epsilon:
        // With Schichtdicke 1, cd is 1e-5 and an epsilon of 20000 is stored as 0.2.
        spek.Konzentration = 1e-5;
        spek.cd = spek.Schichtdicke * spek.Konzentration;
        for (double& y : v)
            y *= spek.cd;
        break;
    case yunit::LogEpsilon:
        spek.Konzentration = 1e-5;
        spek.cd = spek.Schichtdicke * spek.Konzentration;
        // With Schichtdicke 1, a stored logarithm of 4 gives 10000 * 1e-5 = 0.1.
        for (double& y : v)
            y = std::pow(10.0, y) * spek.cd;
        break;
    case yunit::CountsPerSecond:
        // A BelichtungsZeit of 500 halves the values. 1000 gives the factor 1 and is skipped, and
        // so is a time of about zero, which would wipe them out.
        if (countsPerSecond && spek.BelichtungsZeit > 1e-6 && std::abs(spek.BelichtungsZeit / 1000.0 - 1.0) > 1e-6)
            for (double& y : v)
                y *= spek.BelichtungsZeit / 1000.0;
        break;
    default:
        break;
    }
}

// Expects upper-case text. Later matches override earlier ones, so "RAMAN SHIFT CM-1" ends as
// RamanShift, not Wavenumber; without a match the unit stays.
void applyXUnitLabel(Spek_Type& spek, std::string_view upper, bool withTeraHertz)
{
    const auto has = [&](std::string_view w) { return upper.find(w) != std::string_view::npos; };
    if (has("NM"))
        spek.xachse = xunit::Nanometer;
    if (has("CM-1"))
        spek.xachse = xunit::Wavenumber;
    if (withTeraHertz && has("THZ"))
        spek.xachse = xunit::TeraHertz;
    if (has("RAMAN")) {
        spek.xachse = xunit::RamanShift;
        spek.Methode = method::Raman;
    }
}

void applyYUnitLabel(Spek_Type& spek, std::string_view upper)
{
    if (upper.find("INT") != std::string_view::npos || upper.find("EGY") != std::string_view::npos)
        spek.yachse = yunit::Intensity;
    const auto within = [&](std::string_view keyword) { return titlekeys::titleWithin(upper, keyword); };
    if (within(" A "))
        spek.yachse = yunit::Absorbance;
    if (within(" %T "))
        spek.yachse = yunit::TransmittancePercent;
    if (within(" %R ") || within(" %RC "))
        spek.yachse = yunit::ReflectancePercent;
}

// The last matching row wins, so a more specific word belongs after a general one.
void applyYKeywords(Spek_Type& spek, std::string_view text, std::initializer_list<YKeyword> rows)
{
    for (const YKeyword& row : rows)
        if (text.find(row.word) != std::string_view::npos)
            spek.yachse = row.yachse;
}

// Needs xachse and yachse to be set. On a nanometre axis the fluorescence list overrides the
// UV/Vis list when a code is in both.
void applyMethodFromUnits(Spek_Type& spek, std::initializer_list<int> uvVis, std::initializer_list<int> fluorescence,
                          std::initializer_list<int> raman)
{
    const auto in = [&](std::initializer_list<int> codes) {
        return std::find(codes.begin(), codes.end(), spek.yachse) != codes.end();
    };
    const int x = spek.xachse;
    if (x == xunit::TeraHertz)
        spek.Methode = method::Terahertz;
    if (x == xunit::Nanometer && in(uvVis))
        spek.Methode = method::UvVis;
    if (x == xunit::Nanometer && in(fluorescence))
        spek.Methode = method::Fluorescence;
    if (x == xunit::Wavenumber && in(raman))
        spek.Methode = method::Raman;
    // Runs after the Raman test: a wavenumber axis counts as FTIR unless that test or the reader
    // has already chosen Raman.
    if (x == xunit::Wavenumber && spek.Methode != method::Raman)
        spek.Methode = method::Ftir;
}

// Gives dX its sign from the direction of the axis: StartX 800 and lastX 400 turn a dX of 1 into
// -1. Equal ends leave the sign alone.
void orientByLastX(Spek_Type& spek, double lastX)
{
    if (lastX < spek.StartX)
        spek.dX = -std::abs(spek.dX);
    else if (lastX > spek.StartX)
        spek.dX = std::abs(spek.dX);
    applyAxisOrientation(spek);
}

// Takes over the record. With fewer than 4 values, or a null pointer, the list stays as it was and
// the result is false.
bool appendIfEnoughValues(SpekList& list, SpekPtr spek)
{
    if (!spek || spek->OrdinatenWerte.size() < 4)
        return false;
    list.push_back(std::move(spek));
    return true;
}

void storeGridValues(Spek_Type& spek, const PairGrid& grid, std::span<const double> y)
{
    // apply fills OrdinatenWerte, so it has to run before the count is taken below.
    spek.cd = SafeDiv(std::log10(20.0), grid.apply(y, spek.OrdinatenWerte));
    spek.StartX = grid.startX();
    spek.dX = grid.dX();
    spek.AnzahlWerte = static_cast<std::int32_t>(spek.OrdinatenWerte.size());
}

// Resamples in the file's own unit and converts afterwards, so logarithms are taken of the grid
// values. Returns false when resampling fails or fewer than 4 values result.
bool appendTableRecord(SpekList& list, SpekPtr spek, std::vector<double>& x, std::vector<double>& y,
                       bool countsPerSecond)
{
    if (!storeResampledPairs(*spek, x, y))
        return false;
    applyStorageConversion(*spek, countsPerSecond);
    applyAxisOrientation(*spek);
    return appendIfEnoughValues(list, std::move(spek));
}

} // namespace ardeno
