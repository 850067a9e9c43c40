#pragma once
// The stored form of one spectrum in the program's own binary files: the 984-byte record
// image of Spek_Type followed by its values, log lines, peaks and the pixel and wavelength
// lists of transformed spectra. The own list file (.tqd) and the spectral database's
// reference and result files both store spectra this way.
//
// Record image, little-endian, field by field (offsets in bytes):
//     0 DateiName   short string, 256     256 Text1 short string, 256
//   512 Text2, 563 Text3, 614 Text4, 665 Loesungsmittel, 716 Datum: short strings of 51
//   767 padding; 768..927 twenty Doubles from Konzentration to zPosition in record order
//   928 AnzahlWerte, Methode, Typ, xachse, yachse, xtransformtype: Int32 each
//   952 five list references of the writing program (zero here, ignored on reading)
//   972 Farbe Int32, 976 LinienArt byte, 977 padding, 980 Liniendicke Int32
// A short string is a length byte and that many Windows-1252 bytes; the rest of its field
// carries no meaning and is written as zeros.
//
// Block tail after the record: AnzahlWerte Doubles; Int16 log line count and the lines as
// counted UTF-8 strings; Int16 peak count and per peak Int32 posindex + counted label; Int16
// pixel count and Doubles; Int16 wavelength count and Doubles. A count of 0 or less is
// followed by nothing.

#include "core/Spectrum.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ardeno {

class ByteReader;
class ByteWriter;

inline constexpr std::size_t SpekRecordSize = 984;

// A short string field of a record: a length byte and maxLength bytes of Windows-1252, of
// which the length byte's count are the text ('?' for characters Windows-1252 lacks). A
// longer text is cut to maxLength characters. Reading a length byte above maxLength throws
// ReadError.
void writeShortStringField(ByteWriter& out, std::string_view utf8, std::size_t maxLength);
std::string readShortStringField(ByteReader& in, std::size_t maxLength);
inline constexpr std::size_t SpekLegacyRecordSize = 936; // list file version 80

// The most entries one Int16 count of the block can describe.
inline constexpr std::size_t SpekBlockMaxListEntries = 32767;

// Writes the record image. The text fields are written in Windows-1252 ('?' for characters
// it lacks); dateiName, when given, is written in place of spek.DateiName and AnzahlWerte is
// always the count of OrdinatenWerte (what the block's values hold).
void writeSpekRecord(ByteWriter& out, const Spek_Type& spek, const std::string* dateiName = nullptr);
// Reads a record image into the header fields of spek; its value lists, peaks and log lines
// are left alone. A short string whose length byte exceeds its field throws ReadError.
void readSpekRecord(ByteReader& in, Spek_Type& spek);
// Reads the 936-byte record of list file version 80 into the fields it holds: the file name,
// the four texts, the date, the nine measurement Doubles from Konzentration to
// BelichtungsZeit, StartX, dX, AnzahlWerte, Typ, xachse, yachse, Farbe, LinienArt and
// Liniendicke. Every other field keeps its value.
void readLegacySpekRecord(ByteReader& in, Spek_Type& spek);

// Writes the whole block: record image, values, log lines, peaks, pixel and wavelength
// values. Throws Error, before writing anything, when a list cannot be stored: more than
// 32767 pixel or wavelength values, or more values than an Int32 counts. Log lines and
// peaks beyond the 32767th are not stored.
void writeSpekBlock(ByteWriter& out, const Spek_Type& spek, const std::string* dateiName = nullptr);
// Throws unless writeSpekBlock can store the record.
void checkSpekBlockWritable(const Spek_Type& spek);

// Parts of the block that follow the values, by file version.
enum class SpekBlockTail { None, LogAndPeaks, Full };
// Reads the values and the tail parts that follow a record into spek, whose AnzahlWerte
// was read with the record; a negative count reads no values. Afterwards AnzahlWerte equals
// the count of OrdinatenWerte. Every count is checked against the bytes that remain before
// anything is allocated.
void readSpekBlockTail(ByteReader& in, Spek_Type& spek, SpekBlockTail tail);

// A record read back from a file takes acquisition spectra (live, dark, reference, blank,
// plot) into another role: their Typ becomes 69.
int typReadBack(int typ);

} // namespace ardeno
