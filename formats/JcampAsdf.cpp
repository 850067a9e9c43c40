#include "formats/JcampAsdf.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace ardeno {

namespace {

enum class Kind { None, Absolute, Dif, Dup };

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The lead character of a compressed token: its kind and its first digit with sign.
Kind leadOf(char c, int& digit)
{
    if (c == '@') {
        digit = 0;
        return Kind::Absolute;
    }
    if (c >= 'A' && c <= 'I') {
        digit = c - 'A' + 1;
        return Kind::Absolute;
    }
    if (c >= 'a' && c <= 'i') {
        digit = -(c - 'a' + 1);
        return Kind::Absolute;
    }
    if (c == '%') {
        digit = 0;
        return Kind::Dif;
    }
    if (c >= 'J' && c <= 'R') {
        digit = c - 'J' + 1;
        return Kind::Dif;
    }
    if (c >= 'j' && c <= 'r') {
        digit = -(c - 'j' + 1);
        return Kind::Dif;
    }
    if (c >= 'S' && c <= 'Z') {
        digit = c - 'S' + 1;
        return Kind::Dup;
    }
    if (c == 's') {
        digit = 9;
        return Kind::Dup;
    }
    return Kind::None;
}

// The digits of a number after its start: more digits, a fraction and, where allowed, an
// exponent "E+n"/"E-n" (an E followed by a digit is the SQZ token +5, not an exponent).
// mantissa and digits arrive holding the lead digits already read.
struct Digits {
    std::uint64_t mantissa = 0;
    int digits = 0;   // significant digits taken into the mantissa
    int exponent = 0; // power of ten to apply
    bool exact = true;
};

const char* scanDigits(const char* p, const char* end, bool allowExponent, Digits& d, bool& any)
{
    // Leading zeros add nothing to the mantissa; up to 19 significant digits fit in it, the
    // integer digits beyond move the power of ten, the fraction digits beyond are dropped.
    // Locals, not d's fields, in the loops: the text's chars could alias them.
    std::uint64_t mantissa = d.mantissa;
    int digits = d.digits, exponent = d.exponent;
    bool exact = d.exact;
    const char* const start = p;
    if (mantissa == 0)
        while (p < end && *p == '0')
            ++p;
    for (; p < end && isDigit(*p); ++p) {
        if (digits < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            ++digits;
        } else {
            ++exponent;
            exact = false;
        }
    }
    bool some = p > start;
    if (p < end && *p == '.') {
        ++p;
        const char* const fraction = p;
        if (mantissa == 0)
            for (; p < end && *p == '0'; ++p)
                --exponent;
        for (; p < end && isDigit(*p); ++p) {
            if (digits < 19) {
                mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
                ++digits;
                --exponent;
            } else {
                exact = false;
            }
        }
        some = some || p > fraction;
    }
    if (allowExponent && end - p >= 3 && (*p == 'E' || *p == 'e') && (p[1] == '+' || p[1] == '-') &&
        isDigit(p[2])) {
        const bool minus = p[1] == '-';
        p += 2;
        int e = 0;
        for (; p < end && isDigit(*p); ++p)
            if (e < 100000)
                e = e * 10 + (*p - '0');
        exponent += minus ? -e : e;
    }
    d.mantissa = mantissa;
    d.digits = digits;
    d.exponent = exponent;
    d.exact = exact;
    any = any || some;
    return p;
}

double valueOf(const Digits& d, bool negative)
{
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v;
    if (d.exponent == 0 && d.digits <= 15) {
        v = static_cast<double>(d.mantissa);
    } else if (d.exact && d.digits <= 15 && d.exponent >= -22 && d.exponent <= 22) {
        v = static_cast<double>(d.mantissa);
        v = d.exponent < 0 ? v / Powers[-d.exponent] : v * Powers[d.exponent];
    } else {
        // Long mantissas: let the library round the digits correctly. Beyond the range of a
        // double (the library leaves v alone then) the value is infinite or zero.
        const std::string text = std::to_string(d.mantissa) + "e" + std::to_string(d.exponent);
        if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc())
            v = d.exponent > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -v : v;
}

// The value of eight digits, the first in the lowest byte, each byte holding its digit's
// value (0 to 9): four multiplications instead of eight steps.
std::uint64_t eightDigits(std::uint64_t digits)
{
    digits = digits * 10 + (digits >> 8);
    return ((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
            ((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
           32;
}

// The common plain number: up to 14 digits (after a compressed token's lead digit), no
// fraction and no exponent. Returns the end of its digits, or null when the number is of
// another kind. A plain number needs a digit; a compressed token has one in its lead.
[[gnu::always_inline]] inline const char* wholeNumber(const char* p, const char* end, double& v, int lead = -1)
{
    std::uint64_t m = lead < 0 ? 0 : static_cast<std::uint64_t>(lead);
    const char* q = p;
    if constexpr (std::endian::native == std::endian::little) {
        // The digits among the next eight characters at once, where the line holds eight more.
        if (end - q >= 8) {
            static constexpr std::uint64_t Scale[] = {1,      10,      100,      1000,     10000,
                                                      100000, 1000000, 10000000, 100000000};
            std::uint64_t chunk;
            std::memcpy(&chunk, q, 8);
            const std::uint64_t values = chunk ^ 0x3030303030303030; // a digit's byte becomes 0 to 9
            const std::uint64_t other =
                (((values & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | values) & 0x8080808080808080;
            const int count = other ? std::countr_zero(other) / 8 : 8;
            if (count > 0) {
                // The digits moved to the top bytes: the bytes below read as leading zeros.
                m = m * Scale[count] + eightDigits(values << (8 * (8 - count)));
                q += count;
            }
        }
    }
    for (; q < end && isDigit(*q); ++q) {
        if (q - p == 14)
            return nullptr;
        m = m * 10 + static_cast<unsigned>(*q - '0');
    }
    if (q == p && lead < 0)
        return nullptr;
    const bool exponent = q < end && (*q == 'E' || *q == 'e') && end - q >= 2 && (q[1] == '+' || q[1] == '-');
    if (q < end && (*q == '.' || exponent))
        return nullptr;
    v = static_cast<double>(m);
    return q;
}

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

// The common line of plain whole numbers (an abscissa, then ordinates between blanks or
// commas, with no check value due from the line before), decoded in one pass into a small
// buffer and appended at once. Any other line gives false with nothing changed, and the
// general decoder takes it from its start.
bool decodePlainLine(std::string_view line, double factor, AsdfState& state, std::vector<double>& out,
                     AsdfLine& result, std::size_t maxValues)
{
    if (state.difPending)
        return false;
    constexpr std::size_t Room = 64;
    double values[Room];
    std::size_t n = 0;
    double x = 0;
    bool haveX = false;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        const char c = *p;
        if (isSeparator(c)) {
            ++p;
            continue;
        }
        const bool negative = c == '-';
        double v;
        const char* const q = wholeNumber(c == '+' || c == '-' ? p + 1 : p, end, v);
        if (!q)
            return false; // not a plain whole number (a fraction, an exponent, a compressed token)
        p = q;
        if (negative)
            v = -v;
        if (!haveX) {
            x = v;
            haveX = true;
        } else if (n == Room) {
            return false;
        } else {
            values[n++] = v;
        }
    }
    if (!haveX || n > maxValues - std::min(maxValues, out.size()))
        return false;
    for (std::size_t k = 0; k < n; ++k)
        out.push_back(values[k] * factor);
    result = {};
    result.x = x;
    result.values = n;
    if (n > 0) {
        state.last = values[n - 1];
        state.haveLast = true;
        state.difPending = false;
    }
    return true;
}

} // namespace

AsdfStatus decodeAsdfLine(std::string_view line, double factor, AsdfState& state, std::vector<double>& out,
                          AsdfLine& result, std::size_t maxValues)
{
    if (decodePlainLine(line, factor, state, out, result, maxValues))
        return AsdfStatus::Ok;
    const char* p = line.data();
    const char* const end = p + line.size();
    const std::size_t start = out.size();
    result = {};

    double last = state.last;
    bool haveLast = state.haveLast;
    bool expectCheck = state.difPending;
    bool haveX = false;
    Kind previous = Kind::None; // the kind of the last value token, for DUP and the line's end
    double lastDif = 0;
    bool checkMismatch = false;

    const auto emit = [&](double y) -> AsdfStatus {
        if (expectCheck) {
            expectCheck = false;
            result.checked = 1;
            const double tolerance = 1e-9 * std::max(std::abs(y), std::abs(last)) + 1e-12;
            checkMismatch = !haveLast || std::abs(y - last) > tolerance;
            return AsdfStatus::Ok;
        }
        if (out.size() >= maxValues)
            return AsdfStatus::TooMany;
        out.push_back(y * factor);
        last = y;
        haveLast = true;
        return AsdfStatus::Ok;
    };

    while (p < end) {
        const char c = *p;
        if (isSeparator(c)) {
            ++p;
            continue;
        }
        Digits d;
        bool any = false;
        if (isDigit(c) || c == '.' || c == '+' || c == '-') {
            // AFFN or PAC: an optional sign, then the number.
            const bool negative = c == '-';
            if (c == '+' || c == '-')
                ++p;
            double v;
            if (const char* q = wholeNumber(p, end, v)) {
                p = q;
                if (negative)
                    v = -v;
            } else {
                p = scanDigits(p, end, true, d, any);
                if (!any)
                    return AsdfStatus::Unreadable;
                v = valueOf(d, negative);
            }
            if (!haveX) {
                result.x = v;
                haveX = true;
                continue;
            }
            if (const AsdfStatus s = emit(v); s != AsdfStatus::Ok)
                return s;
            previous = Kind::Absolute;
            continue;
        }
        int digit = 0;
        const Kind kind = leadOf(c, digit);
        if (kind == Kind::None)
            return AsdfStatus::Unreadable;
        ++p;
        double v;
        if (const char* q = wholeNumber(p, end, v, digit < 0 ? -digit : digit)) {
            p = q;
            if (digit < 0)
                v = -v;
        } else {
            d.mantissa = static_cast<std::uint64_t>(digit < 0 ? -digit : digit);
            d.digits = d.mantissa != 0 ? 1 : 0;
            p = scanDigits(p, end, false, d, any);
            v = valueOf(d, digit < 0);
        }
        if (kind == Kind::Absolute) {
            if (!haveX) {
                result.x = v;
                haveX = true;
                continue;
            }
            if (const AsdfStatus s = emit(v); s != AsdfStatus::Ok)
                return s;
            previous = Kind::Absolute;
        } else if (kind == Kind::Dif) {
            if (!haveX || !haveLast)
                return AsdfStatus::Unreadable;
            expectCheck = false; // a line that goes on in DIF form carries no check value
            if (const AsdfStatus s = emit(last + v); s != AsdfStatus::Ok)
                return s;
            previous = Kind::Dif;
            lastDif = v;
        } else {
            // DUP: the previous token once more for every count above one.
            if (previous == Kind::None || !(v >= 1) || v != std::floor(v))
                return AsdfStatus::Unreadable;
            if (v - 1 > static_cast<double>(maxValues - std::min(maxValues, out.size())))
                return AsdfStatus::TooMany;
            const auto repeats = static_cast<std::size_t>(v) - 1;
            for (std::size_t k = 0; k < repeats; ++k)
                if (const AsdfStatus s = emit(previous == Kind::Dif ? last + lastDif : last); s != AsdfStatus::Ok)
                    return s;
        }
    }
    if (!haveX)
        return AsdfStatus::Empty;
    result.values = out.size() - start;
    // Some writers close the table with a line holding a check value of their own; only a
    // check that values follow on its line must hold.
    if (checkMismatch && result.values > 0)
        return AsdfStatus::CheckFailed;
    state.last = last;
    state.haveLast = haveLast;
    if (previous != Kind::None) // a line of an abscissa alone leaves the form as it was
        state.difPending = previous == Kind::Dif;
    return AsdfStatus::Ok;
}

} // namespace ardeno
