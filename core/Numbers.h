#pragma once
// Locale-independent number texts. The separators are program settings (started from
// the system locale by the platform layer); nothing here depends on the C library's locale.

#include <optional>
#include <string>
#include <string_view>

namespace ardeno {

struct NumberSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char ListSeparator = ',';
    // Date-time text of records made by operations and readers (DateTimeToStr).
    std::string DateTimeFormat = "dd.MM.yyyy hh:mm:ss";
};

// The program-wide separators.
NumberSettings& numberSettings();

// Parses a number written with the program's decimal separator (surrounding blanks allowed,
// optional sign, optional exponent). No thousands separators, no "inf"/"nan".
std::optional<double> tryStrToFloat(std::string_view text);
std::optional<double> tryStrToFloat(std::string_view text, char decimalSeparator);
// As above; a text that does not convert throws ConvertError with the user's text.
double StrToFloat(std::string_view text);
std::optional<int> tryStrToInt(std::string_view text);
int StrToInt(std::string_view text);

// G(p): at most p significant digits, trailing zeros removed; scientific ("1.235E4",
// "1E-6") below 1e-5 in magnitude or with more than p digits before the separator.
std::string formatG(double value, int precision);
// G(p) whose exponent, when there is one, has at least expDigits digits ("1.5E-06" for 3).
std::string formatG(double value, int precision, int expDigits);
// F(p, d): rounded to p significant digits and written with exactly d decimals;
// scientific as in G(p) when the value has more than p digits before the separator.
std::string formatF(double value, int precision, int decimals);
// The same forms appended to out, for tables of many numbers.
void appendG(std::string& out, double value, int precision);
void appendF(std::string& out, double value, int precision, int decimals);
// The platform's default float text: G(15).
std::string FloatToStr(double value);

} // namespace ardeno
