/*
 * Converts between text and numbers, with a decimal separator that can be set for the whole
 * program. Reading first rewrites the text into the plain form std::from_chars understands and
 * reports failure as an empty optional, which the StrTo functions turn into an exception. Writing
 * goes through three stages: roundedDigits reduces a value to decimal digits and an exponent,
 * writeG or writeF chooses the layout, and the result is assembled in a stack buffer that is
 * copied into the string once. Precision and decimals are clamped before digits are made, and the
 * fixed buffer sizes depend on that.
 */
#include "core/Numbers.h"

#include "core/Errors.h"
#include "core/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ardeno {

NumberSettings& numberSettings()
{
    static NumberSettings settings;
    return settings;
}

std::optional<double> tryStrToFloat(std::string_view text, char decimalSeparator)
{
    std::string_view s = trimBlanks(text);
    if (s.empty())
        return std::nullopt;
    char buf[128];
    // Each input character yields at most one character in buf, so this length check is what keeps
    // the writes below in bounds.
    if (s.size() >= sizeof buf)
        return std::nullopt;
    std::size_t n = 0;
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken off here and applied at the end, because from_chars does not accept a
    // leading plus. A second sign fails in the loop.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        ++i;
    }
    bool digits = false, point = false, exponent = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            buf[n++] = c;
        } else if (c == decimalSeparator && !point && !exponent) {
            // Only the given separator counts as the decimal point: with a comma set, "1.5" is
            // refused and "1,5" is passed on as "1.5".
            point = true;
            buf[n++] = '.';
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            buf[n++] = 'e';
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-'))
                buf[n++] = s[++i];
            // An exponent needs something after its letter and sign, so "1e" and "1e+" are
            // refused.
            if (i + 1 >= s.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(buf, buf + n, value);
    if (result.ptr != buf + n)
        return std::nullopt;
    // from_chars reports the same error for too large and too small and leaves value unchanged, so
    // the sign of the written exponent decides: "1e-400" reads as 0, "1e400" fails.
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow gives zero; overflow does not convert.
        const char* e = std::char_traits<char>::find(buf, n, 'e');
        if (e && n > std::size_t(e - buf) + 1 && e[1] == '-')
            value = 0;
        else
            return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> tryStrToFloat(std::string_view text)
{
    return tryStrToFloat(text, numberSettings().DecimalSeparator);
}

double StrToFloat(std::string_view text)
{
    if (auto v = tryStrToFloat(text))
        return *v;
    throw ConvertError::notAFloat(text);
}

std::optional<int> tryStrToInt(std::string_view text)
{
    std::string_view s = trimBlanks(text);
    // from_chars takes a minus but no plus, so one leading plus is removed.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s[0] == '+')
        return std::nullopt;
    int value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up and fit an int: "12x" fails as well as a number beyond the
    // range.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

int StrToInt(std::string_view text)
{
    if (auto v = tryStrToInt(text))
        return *v;
    throw ConvertError::notAnInteger(text);
}

namespace {

// Decimal digits of |value| rounded to `significant` digits, and the decimal exponent of
// the first digit. Kept in a fixed buffer: the text exports format millions of numbers.
struct Digits {
    char d[24];  // no leading zeros, at least one digit
    int n = 0;   // digits in d
    int exp = 0; // power of ten of the first digit

    void trimZeros()
    {
        // One digit stays even if it is zero, so the writers can rely on d[0].
        while (n > 1 && d[n - 1] == '0')
            --n;
    }
    bool zero() const
    {
        for (int i = 0; i < n; ++i)
            if (d[i] != '0')
                return false;
        return true;
    }
};

// Lets to_chars do the rounding and takes its text apart: 1234.5 to 3 digits is "1.23e+03", giving
// the digits 123 and exp 3. A carry is already in the exponent, as 9.996 becomes "1.00e+01". The
// sign is dropped, so callers write it themselves. value must be finite and significant between 1
// and 17 for the digits to fit.
Digits roundedDigits(double value, int significant)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                 significant - 1);
    Digits d;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d.d[d.n++] = *p;
    int exp = 0;
    if (p < r.ptr) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        for (; p < r.ptr; ++p)
            exp = exp * 10 + (*p - '0');
        if (negative)
            exp = -exp;
    }
    d.exp = exp;
    return d;
}

Digits singleDigit(char c, int exp)
{
    Digits d;
    d.d[0] = c;
    d.n = 1;
    d.exp = exp;
    return d;
}

// A number text is built in a fixed buffer and appended once: the text exports format
// millions of numbers.
struct Buf {
    char s[80];
    int n = 0;
    char separator = numberSettings().DecimalSeparator;

    // None of the put and fill functions checks the bounds. The clamps in writeG and writeF keep
    // the longest text, a sign, 17 integer digits, the separator and 18 decimals, well under 80.
    void put(char c) { s[n++] = c; }
    void put(const char* p) { while (*p) s[n++] = *p++; }
    void put(const char* p, int count)
    {
        std::copy(p, p + count, s + n);
        n += count;
    }
    void fill(int count, char c)
    {
        std::fill(s + n, s + n + count, c);
        n += count;
    }
};

// tryStrToFloat does not read these texts back.
void writeNonFinite(Buf& out, double value)
{
    out.put(std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF");
}

void writeScientific(Buf& out, bool negative, Digits d, int expDigits = 1)
{
    d.trimZeros();
    if (negative)
        out.put('-');
    out.put(d.d[0]);
    if (d.n > 1) {
        out.put(out.separator);
        out.put(d.d + 1, d.n - 1);
    }
    out.put('E');
    if (d.exp < 0)
        out.put('-');
    char buf[8];
    const auto r = std::to_chars(buf, buf + sizeof buf, d.exp < 0 ? -d.exp : d.exp);
    // Pads only the exponent's digits, its minus not counted: with expDigits 2, 2.5E-7 becomes
    // 2.5E-07. A positive exponent gets no plus.
    out.fill(std::max(0, std::clamp(expDigits, 1, 4) - static_cast<int>(r.ptr - buf)), '0');
    out.put(buf, static_cast<int>(r.ptr - buf));
}

// The digits written positionally; the fraction padded with zeros to `decimals` places
// (decimals < 0: as many as the digits need).
void writePositional(Buf& out, const Digits& d, int decimals)
{
    // Counts the decimals written so far, so the padding at the end knows what is missing. Digits
    // 125 with exp -2 give 0.0125 and fraction 4; with decimals 6 two zeros follow.
    int fraction = 0;
    if (d.exp < 0) {
        out.put('0');
        if (decimals != 0) {
            out.put(out.separator);
            out.fill(-d.exp - 1, '0');
            out.put(d.d, d.n);
            fraction = -d.exp - 1 + d.n;
        }
    } else {
        const int intDigits = d.exp + 1;
        if (d.n <= intDigits) {
            out.put(d.d, d.n);
            out.fill(intDigits - d.n, '0');
        } else {
            out.put(d.d, intDigits);
            out.put(out.separator);
            out.put(d.d + intDigits, d.n - intDigits);
            fraction = d.n - intDigits;
        }
        // Digits that end at or before the units place wrote no separator, so it has to come
        // before the padding zeros.
        if (decimals > 0 && fraction == 0)
            out.put(out.separator);
    }
    if (decimals > fraction)
        out.fill(decimals - fraction, '0');
}

void writeG(Buf& out, double value, int precision, int expDigits = 1)
{
    if (!std::isfinite(value))
        return writeNonFinite(out, value);
    precision = std::clamp(precision, 1, 17);
    if (value == 0) {
        out.put('0');
        return;
    }
    const bool negative = value < 0;
    Digits d = roundedDigits(value, precision);
    // The exponent is tested after rounding, so a carry counts: 9999.6 with precision 4 has exp 4
    // and is written 1E4. At the small end 0.00001 stays positional and 0.000001 becomes 1E-6.
    if (d.exp >= precision || d.exp < -5)
        return writeScientific(out, negative, d, expDigits);
    d.trimZeros();
    if (negative)
        out.put('-');
    writePositional(out, d, -1);
}

void writeF(Buf& out, double value, int precision, int decimals)
{
    if (!std::isfinite(value))
        return writeNonFinite(out, value);
    precision = std::clamp(precision, 1, 17);
    decimals = std::clamp(decimals, 0, 18);
    const bool negative = value < 0;
    Digits d = value == 0 ? singleDigit('0', 0) : roundedDigits(value, precision);
    if (value != 0 && d.exp >= precision)
        return writeScientific(out, negative, d);
    // Round once more where fewer digits than p reach the last decimal.
    const int kept = std::min(precision, d.exp + 1 + decimals);
    if (value != 0 && kept < precision) {
        if (kept <= 0) {
            // Rounds to zero, or to one unit of the last decimal.
            const double unit = std::pow(10.0, -decimals);
            // With 2 decimals the unit is 0.01: 0.007 becomes 0.01 and 0.003 becomes 0.00.
            d = std::fabs(value) >= 0.5 * unit ? singleDigit('1', -decimals) : singleDigit('0', 0);
        } else {
            // Rounds value again rather than the digits already rounded, which would round twice.
            // For 9.999 with 2 decimals kept is 3, the digits become 100 with exp 1, and the
            // padding completes 10.00.
            d = roundedDigits(value, kept);
        }
    }
    // The sign is decided after rounding, so -0.003 with 2 decimals is written 0.00 without a
    // minus.
    if (negative && !d.zero())
        out.put('-');
    writePositional(out, d, decimals);
}

} // namespace

void appendG(std::string& out, double value, int precision)
{
    Buf b;
    writeG(b, value, precision);
    out.append(b.s, static_cast<std::size_t>(b.n));
}

void appendF(std::string& out, double value, int precision, int decimals)
{
    Buf b;
    writeF(b, value, precision, decimals);
    out.append(b.s, static_cast<std::size_t>(b.n));
}

std::string formatG(double value, int precision)
{
    std::string out;
    appendG(out, value, precision);
    return out;
}

std::string formatG(double value, int precision, int expDigits)
{
    Buf b;
    writeG(b, value, precision, expDigits);
    return std::string(b.s, static_cast<std::size_t>(b.n));
}

std::string formatF(double value, int precision, int decimals)
{
    std::string out;
    appendF(out, value, precision, decimals);
    return out;
}

std::string FloatToStr(double value)
{
    // 15 significant digits hide binary rounding noise, so 0.1 + 0.2 gives 0.3; the text therefore
    // need not read back as the identical double.
    return formatG(value, 15);
}

} // namespace ardeno
