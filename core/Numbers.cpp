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
    if (s.size() >= sizeof buf)
        return std::nullopt;
    std::size_t n = 0;
    std::size_t i = 0;
    bool negative = false;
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
            point = true;
            buf[n++] = '.';
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            buf[n++] = 'e';
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-'))
                buf[n++] = s[++i];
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
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s[0] == '+')
        return std::nullopt;
    int value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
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
// the first digit (value = 0.d1d2d3... * 10^(exp+1)).
struct Digits {
    std::string digits; // no leading zeros, at least one digit
    int exp = 0;        // power of ten of the first digit
};

Digits roundedDigits(double value, int significant)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                 significant - 1);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    Digits d;
    const std::size_t e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.')
            d.digits += c;
    int exp = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
    d.exp = exp;
    return d;
}

// The digits written positionally: the integer digits and the fraction digits.
struct Positional {
    std::string intPart;
    std::string fracPart;
};

Positional positional(const Digits& d)
{
    Positional p;
    if (d.exp < 0) {
        p.intPart = "0";
        p.fracPart.assign(static_cast<std::size_t>(-d.exp - 1), '0');
        p.fracPart += d.digits;
        return p;
    }
    const auto intDigits = static_cast<std::size_t>(d.exp + 1);
    if (d.digits.size() <= intDigits) {
        p.intPart = d.digits + std::string(intDigits - d.digits.size(), '0');
    } else {
        p.intPart = d.digits.substr(0, intDigits);
        p.fracPart = d.digits.substr(intDigits);
    }
    return p;
}

std::string nonFiniteText(double value)
{
    return std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF";
}

std::string scientific(bool negative, std::string digits, int exp)
{
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) {
        out += numberSettings().DecimalSeparator;
        out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exp);
    return out;
}

} // namespace

std::string formatG(double value, int precision)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (precision < 1)
        precision = 1;
    if (precision > 17)
        precision = 17;
    if (value == 0)
        return "0";
    const bool negative = value < 0;
    Digits d = roundedDigits(value, precision);
    if (d.exp >= precision || d.exp < -5)
        return scientific(negative, d.digits, d.exp);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    const Positional p = positional(d);
    std::string out = negative ? "-" : "";
    out += p.intPart;
    if (!p.fracPart.empty()) {
        out += numberSettings().DecimalSeparator;
        out += p.fracPart;
    }
    return out;
}

std::string formatF(double value, int precision, int decimals)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    precision = std::clamp(precision, 1, 17);
    decimals = std::clamp(decimals, 0, 18);
    const bool negative = value < 0;
    Digits d = value == 0 ? Digits{"0", 0} : roundedDigits(value, precision);
    if (value != 0 && d.exp >= precision)
        return scientific(negative, d.digits, d.exp);
    // Round once more where fewer digits than p reach the last decimal.
    const int kept = std::min(precision, d.exp + 1 + decimals);
    if (value != 0 && kept < precision) {
        if (kept <= 0) {
            // Rounds to zero, or to one unit of the last decimal.
            const double unit = std::pow(10.0, -decimals);
            d = std::fabs(value) >= 0.5 * unit ? Digits{"1", -decimals} : Digits{"0", 0};
        } else {
            d = roundedDigits(value, kept);
        }
    }
    const bool zero = d.digits.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    Positional p = positional(d);
    p.fracPart.resize(static_cast<std::size_t>(decimals), '0');
    out += p.intPart;
    if (decimals > 0) {
        out += numberSettings().DecimalSeparator;
        out += p.fracPart;
    }
    return out;
}

std::string FloatToStr(double value)
{
    return formatG(value, 15);
}

} // namespace ardeno
