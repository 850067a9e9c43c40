/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and measures, cuts and quotes UTF-8. One
 * encoder and one strict decoder work on single code points, and the conversions and scans are
 * loops around them; the code page table serves both directions. A malformed sequence moves most
 * scans on by one byte, so they cannot stall, while the validity check stops at it. Nothing is
 * kept between calls.
 */
#include "core/Text.h"

#include <array>

namespace ardeno {
namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Does not check cp, so callers replace surrogates and undefined bytes by U+FFFD first. U+20AC
// takes the three-byte branch: 0xE0|2, 0x80|2, 0x80|0x2C, giving E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when malformed.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp)
{
    // Reads s[i] unchecked: i must be below s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    // The smallest code point that needs len bytes, kept to recognise overlong forms after
    // decoding.
    char32_t min;
    if (b0 < 0x80) { cp = b0; return 1; }
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    if (s.size() - i < len)
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The bit pattern alone is not enough: C1 81 decodes to 0x41, below min 0x80, and is refused
    // as overlong. Surrogates and values past 0x10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        // A pair is joined only when a complete second unit follows. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A surrogate still in cp here found no partner. The unit after it was not consumed and is
        // decoded by itself in the next round.
        appendUtf8(out, cp >= 0xD800 && cp < 0xE000 ? char32_t(0xFFFD) : cp);
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        // Unsigned, because a plain char may be negative and would then pass the b < 0x80 test.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            appendUtf8(out, kHigh[b - 0x80] ? kHigh[b - 0x80] : char32_t(0xFFFD));
        else
            appendUtf8(out, b);
    }
    return out;
}

int cp1252FromCodePoint(char32_t cp)
{
    // These ranges have equal values in both codes. Code points 0x80..0x9F are not in kHigh and
    // end at -1, while U+20AC is found at index 0 and gives 0x80.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] != 0 && kHigh[k] == cp)
            return static_cast<int>(0x80 + k);
    return -1;
}

std::string utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        const int b = cp1252FromCodePoint(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

std::string quotableText(std::string_view s, std::size_t maxChars)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t i = 0;
    // n counts characters of the input, not of the output: an escape such as \x00 is four
    // characters long but uses up one of maxChars.
    for (std::size_t n = 0; i < s.size() && n < maxChars; ++n) {
        const auto byte = static_cast<unsigned char>(s[i]);
        char32_t cp;
        const std::size_t len = byte < 0x80 ? 1 : decodeUtf8(s, i, cp);
        if (byte == '\t' || byte == '\r' || byte == '\n') {
            out += '\\';
            out += byte == '\t' ? 't' : byte == '\r' ? 'r' : 'n';
        } else if (len == 0 || byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out.append(s, i, len);
        }
        i += len ? len : 1;
    }
    // Input that ends exactly at maxChars gets no dots.
    if (i < s.size())
        out += "...";
    return out;
}

bool isValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        const std::size_t len = decodeUtf8(s, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::size_t utf8Length(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        char32_t cp;
        const std::size_t len = decodeUtf8(s, i, cp);
        i += len ? len : 1;
    }
    return n;
}

// The result points into the caller's text and must not outlive it; the same holds for
// utf8CutBytes and trimBlanks.
std::string_view utf8Left(std::string_view s, std::size_t maxChars)
{
    std::size_t i = 0;
    for (std::size_t n = 0; i < s.size() && n < maxChars; ++n) {
        char32_t cp;
        const std::size_t len = decodeUtf8(s, i, cp);
        i += len ? len : 1;
    }
    return s.substr(0, i);
}

std::string_view utf8CutBytes(std::string_view s, std::size_t maxBytes)
{
    if (s.size() <= maxBytes)
        return s;
    // s[end] is the first byte left out, and it exists because s is longer than maxBytes. For 61
    // C3 A4 cut to 2 bytes it is A4, a continuation, so end steps back to 1 and the split
    // character goes entirely.
    std::size_t end = maxBytes;
    // Step back over continuation bytes so no sequence is split.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

std::string asciiUpper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string asciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // An empty text is found at every position, so the loop below would not end.
    if (from.empty())
        return;
    // The search resumes behind the inserted text, so replacing "a" by "aa" ends too.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string_view trimBlanks(std::string_view s)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace ardeno
