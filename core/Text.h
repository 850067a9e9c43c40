#pragma once
// Text handling shared by every layer below the widgets: UTF-8 in memory, Windows-1252
// ("ANSI") on disk, and the fixed-capacity short strings of the spectrum record.

#include <cstddef>
#include <string>
#include <string_view>

namespace ardeno {

// Windows-1252 bytes to UTF-8. The five undefined bytes map to U+FFFD.
std::string cp1252ToUtf8(std::string_view bytes);
// UTF-16 bytes (little- or big-endian, without byte order mark) to UTF-8. Unpaired surrogates
// become U+FFFD; an odd last byte is dropped.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);
// UTF-8 to Windows-1252: one byte per character; characters the code page cannot hold,
// and malformed UTF-8 sequences, become '?'.
std::string utf8ToCp1252(std::string_view utf8);
// The code page's byte for one code point, or -1 when it has none.
int cp1252FromCodePoint(char32_t cp);
bool isValidUtf8(std::string_view s);

// Number of characters (code points) of a UTF-8 text; malformed bytes count one each.
std::size_t utf8Length(std::string_view s);
// The first maxChars characters, cut at a character boundary.
std::string_view utf8Left(std::string_view s, std::size_t maxChars);
// At most maxBytes bytes, cut at a character boundary.
std::string_view utf8CutBytes(std::string_view s, std::size_t maxBytes);

// Outside input as a message may quote it: at most maxChars characters, then "...";
// tab, CR and LF as \t, \r, \n, other control characters and bytes that are not UTF-8 as
// \xNN. A damaged file's cell can be megabytes of anything; the message stays readable.
std::string quotableText(std::string_view s, std::size_t maxChars = 64);

// Keyword matching upper-cases ASCII letters only: 'ä' and 'µ' keep their case.
std::string asciiUpper(std::string_view s);
std::string asciiLower(std::string_view s);
std::string_view trimBlanks(std::string_view s); // spaces, tabs, CR, LF
// Every occurrence of `from` (not empty) replaced by `to`, left to right; a replacement is not
// searched again.
void replaceAll(std::string& text, std::string_view from, std::string_view to);

// A text field of fixed capacity in characters (the ANSI short strings of the record).
// Assignment cuts at the capacity, never inside a UTF-8 sequence.
template <std::size_t N>
class ShortString {
public:
    static constexpr std::size_t capacity = N;

    ShortString() = default;
    ShortString(std::string_view s) { assign(s); }
    ShortString(const std::string& s) { assign(s); }
    ShortString(const char* s) { assign(s); }

    ShortString& operator=(std::string_view s) { assign(s); return *this; }
    ShortString& operator=(const std::string& s) { assign(s); return *this; }
    ShortString& operator=(const char* s) { assign(s); return *this; }

    void assign(std::string_view s) { text_.assign(utf8Left(s, N)); }

    const std::string& str() const noexcept { return text_; }
    operator const std::string&() const noexcept { return text_; }
    operator std::string_view() const noexcept { return text_; }
    const char* c_str() const noexcept { return text_.c_str(); }
    bool empty() const noexcept { return text_.empty(); }
    std::size_t size() const noexcept { return text_.size(); }

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.text_ == b; }
    friend bool operator==(const ShortString& a, const std::string& b) { return a.text_ == b; }
    friend std::string operator+(const ShortString& a, std::string_view b) { return a.text_ + std::string(b); }
    friend std::string operator+(std::string_view a, const ShortString& b) { return std::string(a) + b.text_; }
    friend std::string operator+(const char* a, const ShortString& b) { return std::string(a) + b.text_; }
    friend std::string operator+(const ShortString& a, const char* b) { return a.text_ + b; }

private:
    std::string text_;
};

} // namespace ardeno
