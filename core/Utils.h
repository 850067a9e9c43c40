#pragma once
// Small free routines every subsystem uses: guarded arithmetic, number-text checks, byte
// order, texts at stream offsets, the counted UTF-8 string form of the program's own binary
// files, line splitting, file dates and file-name cleaning.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

class ByteReader;
class ByteWriter;

// Numbers and bytes.
double SafeDiv(double x, double y);   // 0 for y = 0
double Log10(double x);               // x <= 0 throws MathError
double Log2(double x);
double IntPower(double x, int n);     // n < 0: SafeDiv(1, x^-n)
std::int32_t SwapEndian32(std::int32_t v);
float ReverseSingleBytes(const std::uint8_t src[4]); // big-endian Single to native
double ReverseDoubleBytes(const std::uint8_t src[8]);
void OrderPairDouble(double& a, double& b);
void OrderPairInt(int& a, int& b);
void SwapDoubles(double& a, double& b);
std::int16_t BoolToSmallInt(bool b);
void SortDoubles(std::span<double> values);
// Sorts values in place, then returns the median; an empty array throws ListIndexError.
double MedianOfDoubles(std::span<double> values);
// "RRGGBB" → R + G*256 + B*65536; non-hex text throws ConvertError.
TColor HexToColor(std::string_view rrggbb);

// Texts (UTF-8; positions 1-based where a routine returns one).
void NormalizeNumberStart(std::string& s);
void TrimTrailingBlanks(std::string& s);
std::string DigitsOnly(std::string_view s);
bool IsIntegerText(std::string_view s);
bool IsFloatText(std::string_view s);
void LocalizeDecimalSeparator(std::string& s);
void CommaToPoint(std::string& s);
int CountChar(char c, std::string_view s);
int LastCharPos(char c, std::string_view s); // 1-based; -1 when absent
int CountSubstring(std::string_view sub, std::string_view s);
// Characters that cannot stand in a file name become '_'; "." and ".." are refused likewise.
std::string MakeValidFileName(std::string_view s);
std::string ControlCharsToBlanks(std::string_view s);

// Text files and streams. Byte texts are Windows-1252 and come back as UTF-8.
std::vector<std::string> SplitTextLines(std::string_view buffer);
std::vector<std::string> ReadStreamLines(ByteReader& stream);
std::vector<std::string> LoadTextFileLines(const std::string& path);
std::string ReadCharsAt(ByteReader& stream, std::uint64_t offset, std::uint64_t n);
std::string ReadZStringAt(ByteReader& stream, std::uint64_t offset, std::uint64_t n);
std::string ReadLineAt(ByteReader& stream, std::uint64_t offset, std::uint64_t n);
std::string ReadAnsiStringAt(ByteReader& stream, std::uint64_t offset, std::uint64_t n);
// 16-bit count + UTF-8 bytes; a text over 32767 bytes is cut at a character boundary.
void WriteUtf8String16(ByteWriter& stream, std::string_view text);
std::string ReadUtf8String16(ByteReader& stream);
std::string ReadUtf8String8(ByteReader& stream);
std::string ReadUtf8String32(ByteReader& stream);
std::string ReadUtf8Bytes(ByteReader& stream, std::uint64_t n);
std::string ReadWideString16(ByteReader& stream);
std::string ReadWideChars(ByteReader& stream, std::uint64_t n);

// Modification time of the first file matching path (wildcards in the file name part),
// as a date-time value (days since 1899-12-30, local time); 0 when nothing matches.
double GetFileDateTime(const std::string& path);
// The current local date and time as a date-time value (days since 1899-12-30).
double NowDateTime();
// A date-time value as text in the program's date-time form (numberSettings().DateTimeFormat:
// dd, MM, yyyy, hh, mm, ss are replaced; everything else is copied).
std::string DateTimeToStr(double dateTime);

// The developer dump of an unknown binary file as a tab-separated table (CR LF rows).
// recordSize must be at least 1; startOffset beyond the file gives the header rows only.
std::string BinaryFileDump(const std::string& fileName, std::span<const std::uint8_t> bytes,
                           std::int64_t startOffset, std::int64_t length, std::int64_t recordSize);

} // namespace ardeno
