/*
 * Turns one spectrum into bytes and back, as a fixed-size record followed by its values and
 * counted lists. Writing is one call, writeSpekBlock, which checks the spectrum before it puts out
 * anything. Reading takes two: readSpekRecord or readLegacySpekRecord, then readSpekBlockTail,
 * which takes its value count from the AnzahlWerte that the record left in spek. No field carries
 * a tag, so the order of the statements is the format: a field added, dropped or moved on one side
 * must be matched on the other.
 */
#include "formats/SpectrumBlock.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <limits>
#include <string_view>

namespace ardeno {
namespace {

// Four bytes each, so 20 bytes lie between xtransformtype and Farbe.
constexpr std::size_t kListReferences = 5;

// N is the text capacity without the length byte: a field of N takes N + 1 bytes of the record.
template <std::size_t N>
void writeShortString(ByteWriter& out, std::string_view utf8)
{
    writeShortStringField(out, utf8, N);
}

template <std::size_t N>
ShortString<N> readShortString(ByteReader& in)
{
    return ShortString<N>(readShortStringField(in, N));
}

// The Doubles of the record image from Konzentration to zPosition, in record order.
template <class Record>
auto recordDoubles(Record& s)
{
    // Pointers let one list serve both directions: a const record yields const double* for
    // writing, a mutable one double* for reading. Twenty of 8 bytes fill offsets 768 to 927.
    return std::array<decltype(&s.Konzentration), 20>{&s.Konzentration, &s.Schichtdicke, &s.cd, &s.Wellenlaenge, &s.Bandbreite, &s.ExBandbreite,
                      &s.EmBandbreite, &s.Temperatur, &s.Zeit, &s.BelichtungsZeit, &s.StartX, &s.dX, &s.Wl_StartX,
                      &s.Wl_dX, &s.xOffset, &s.yOffset, &s.yScalefactor, &s.xPosition, &s.yPosition,
                      &s.zPosition};
}

void writeDoubles(ByteWriter& out, const std::vector<double>& values)
{
    // On a little-endian machine the values in memory already have the byte order of the file and
    // go out as one block.
    if constexpr (std::endian::native == std::endian::little) {
        out.bytes(values.data(), values.size() * sizeof(double));
    } else {
        for (double v : values)
            out.f64le(v);
    }
}

void readDoubles(ByteReader& in, std::vector<double>& values, std::uint64_t count)
{
    // Must come before the pointer is used, since assign reads the buffer directly and the reader
    // cannot check it.
    in.need(count * sizeof(double)); // count is below 2^31: no overflow
    const std::uint8_t* from = in.data() + in.pos();
    values.assign(LittleEndianDoubles<double>(from), LittleEndianDoubles<double>(from + count * sizeof(double)));
    // Reading through the pointer does not move the reader, so the position is advanced here.
    in.skip(count * sizeof(double));
}

// An Int16 count of entries that take at least minBytes each; 0 or less means none.
std::size_t readCount16(ByteReader& in, std::uint64_t minBytes)
{
    const std::int16_t count = in.i16le();
    if (count <= 0)
        return 0;
    // Bounds the later reserve by the input: 1000 peaks of at least 6 bytes need 6000 remaining
    // bytes.
    enforce(static_cast<std::uint64_t>(count) * minBytes <= in.remaining());
    return static_cast<std::size_t>(count);
}

std::int16_t count16(std::size_t n)
{
    // Without the limit the cast could turn negative, which readCount16 takes as no entries: 40000
    // would become -25536.
    return static_cast<std::int16_t>(std::min(n, SpekBlockMaxListEntries));
}

} // namespace

void writeShortStringField(ByteWriter& out, std::string_view utf8, std::size_t maxLength)
{
    // Converted before it is measured, because the limit counts Windows-1252 bytes; a character of
    // two UTF-8 bytes may need only one here.
    std::string bytes = utf8ToCp1252(utf8);
    if (bytes.size() > maxLength)
        bytes.resize(maxLength); // one byte per character: the cut falls between characters
    out.u8(static_cast<std::uint8_t>(bytes.size()));
    out.bytes(bytes);
    out.fill(maxLength - bytes.size());
}

std::string readShortStringField(ByteReader& in, std::size_t maxLength)
{
    // Takes the whole field whatever the length byte says, so the next field starts at its proper
    // offset.
    const std::string_view field = in.bytes(maxLength + 1);
    // A plain char may be signed; without the cast a length of 200 could read as -56.
    const auto length = static_cast<std::uint8_t>(field[0]);
    enforce(length <= maxLength);
    return cp1252ToUtf8(field.substr(1, length));
}

// The record readers store Typ as they find it; a caller that wants this mapping has to apply it.
int typReadBack(int typ)
{
    switch (typ) {
    case typ::AcqLive:
    case typ::AcqDark:
    case typ::AcqReference:
    case typ::AcqBlank:
    case typ::AcqPlot: return typ::AcqOrigin;
    default: return typ;
    }
}

void writeSpekRecord(ByteWriter& out, const Spek_Type& spek, const std::string* dateiName)
{
    writeShortString<255>(out, dateiName ? std::string_view(*dateiName) : std::string_view(spek.DateiName));
    writeShortString<255>(out, spek.Text1);
    writeShortString<50>(out, spek.Text2);
    writeShortString<50>(out, spek.Text3);
    writeShortString<50>(out, spek.Text4);
    writeShortString<50>(out, spek.Loesungsmittel);
    writeShortString<50>(out, spek.Datum);
    // The strings end at 2 * 256 + 5 * 51 = 767; this byte brings the Doubles to 768.
    out.fill(1);
    for (const double* v : recordDoubles(spek))
        out.f64le(*v);
    // The cast relies on the count fitting an Int32. writeSpekBlock makes sure of it; a direct
    // caller has to do so itself.
    out.i32le(static_cast<std::int32_t>(spek.OrdinatenWerte.size()));
    out.i32le(spek.Methode);
    out.i32le(spek.Typ);
    out.i32le(spek.xachse);
    out.i32le(spek.yachse);
    out.i32le(spek.xtransformtype);
    out.fill(4 * kListReferences);
    out.u32le(spek.Farbe);
    out.u8(spek.LinienArt);
    out.fill(3);
    out.i32le(spek.Liniendicke);
}

void readSpekRecord(ByteReader& in, Spek_Type& spek)
{
    // Asks for the full record at once, so short input stops before a field of spek changes. A bad
    // length byte further on can still leave spek partly filled.
    in.need(SpekRecordSize);
    spek.DateiName = readShortString<255>(in);
    spek.Text1 = readShortString<255>(in);
    spek.Text2 = readShortString<50>(in);
    spek.Text3 = readShortString<50>(in);
    spek.Text4 = readShortString<50>(in);
    spek.Loesungsmittel = readShortString<50>(in);
    spek.Datum = readShortString<50>(in);
    in.skip(1);
    for (double* v : recordDoubles(spek))
        *v = in.f64le();
    // Taken as stored, even if negative; it matches OrdinatenWerte only after readSpekBlockTail.
    spek.AnzahlWerte = in.i32le();
    spek.Methode = in.i32le();
    spek.Typ = in.i32le();
    spek.xachse = in.i32le();
    spek.yachse = in.i32le();
    spek.xtransformtype = in.i32le();
    in.skip(4 * kListReferences);
    spek.Farbe = in.u32le();
    spek.LinienArt = in.u8();
    in.skip(3);
    spek.Liniendicke = in.i32le();
}

void readLegacySpekRecord(ByteReader& in, Spek_Type& spek)
{
    in.need(SpekLegacyRecordSize);
    spek.DateiName = readShortString<255>(in);
    spek.Text1 = readShortString<255>(in);
    spek.Text2 = readShortString<50>(in);
    spek.Text3 = readShortString<50>(in);
    spek.Text4 = readShortString<50>(in);
    in.skip(51); // the solvent of this version is not taken over
    spek.Datum = readShortString<50>(in);
    in.skip(1);
    // Zeit is not among these, so recordDoubles cannot be used. Nine Doubles end at 768 + 72 =
    // 840, and the skip below puts StartX at 848.
    for (double* v : {&spek.Konzentration, &spek.Schichtdicke, &spek.cd, &spek.Wellenlaenge, &spek.Bandbreite,
                      &spek.ExBandbreite, &spek.EmBandbreite, &spek.Temperatur, &spek.BelichtungsZeit})
        *v = in.f64le();
    in.skip(8);
    spek.StartX = in.f64le();
    spek.dX = in.f64le();
    in.skip(24);
    spek.AnzahlWerte = in.i32le(); // offset 888
    in.skip(4);
    spek.Typ = in.i32le();         // 896
    spek.xachse = in.i32le();
    spek.yachse = in.i32le();
    in.skip(12);
    spek.Farbe = in.u32le();       // 920
    spek.LinienArt = in.u8();
    in.skip(3);
    spek.Liniendicke = in.i32le(); // 928
    in.skip(4);
}

void checkSpekBlockWritable(const Spek_Type& spek)
{
    // Log lines and peaks need no check here, because writeSpekBlock cuts them through count16.
    if (spek.OrdinatenWerte.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Error("The spectrum \"" + spek.Text1.str() + "\" has too many values to be stored.");
    if (spek.PixelWerte.size() > SpekBlockMaxListEntries || spek.WlWerte.size() > SpekBlockMaxListEntries)
        throw Error("The spectrum \"" + spek.Text1.str() +
                    "\" has more than 32767 pixel or wavelength values and cannot be stored in this format.");
}

void writeSpekBlock(ByteWriter& out, const Spek_Type& spek, const std::string* dateiName)
{
    checkSpekBlockWritable(spek);
    // Grow geometrically: callers write many blocks into one buffer.
    auto& buffer = out.buffer();
    // The 8 covers the four Int16 counts. Log and peak texts are left out, so the buffer may still
    // grow while they are written.
    const std::size_t needed = out.size() + SpekRecordSize + 8 +
                               8 * (spek.OrdinatenWerte.size() + spek.PixelWerte.size() + spek.WlWerte.size());
    if (needed > buffer.capacity())
        buffer.reserve(std::max(needed, 2 * buffer.capacity()));
    writeSpekRecord(out, spek, dateiName);
    writeDoubles(out, spek.OrdinatenWerte);

    const std::int16_t lines = count16(spek.LogText.size());
    out.i16le(lines);
    for (std::int16_t k = 0; k < lines; ++k)
        WriteUtf8String16(out, spek.LogText[static_cast<std::size_t>(k)]);

    const std::int16_t peaks = count16(spek.Peaks.size());
    out.i16le(peaks);
    for (std::int16_t k = 0; k < peaks; ++k) {
        const TPeak& p = spek.Peaks[static_cast<std::size_t>(k)];
        out.i32le(p.posindex);
        WriteUtf8String16(out, p.plabel);
    }

    out.i16le(count16(spek.PixelWerte.size()));
    writeDoubles(out, spek.PixelWerte);
    out.i16le(count16(spek.WlWerte.size()));
    writeDoubles(out, spek.WlWerte);
}

void readSpekBlockTail(ByteReader& in, Spek_Type& spek, SpekBlockTail tail)
{
    // Emptied first, so that a reused spek keeps no old lists when the tail ends early.
    spek.OrdinatenWerte.clear();
    spek.PixelWerte.clear();
    spek.WlWerte.clear();
    spek.Peaks.clear();
    spek.LogText.clear();

    // A negative count has to become 0 before the unsigned conversion, which would make it huge.
    const std::int32_t count = std::max<std::int32_t>(spek.AnzahlWerte, 0);
    readDoubles(in, spek.OrdinatenWerte, static_cast<std::uint64_t>(count));
    spek.AnzahlWerte = count;
    if (tail == SpekBlockTail::None)
        return;

    // An empty line still takes its 2-byte count; a peak takes 4 bytes more for posindex.
    const std::size_t lines = readCount16(in, 2);
    spek.LogText.reserve(lines);
    for (std::size_t k = 0; k < lines; ++k)
        spek.LogText.push_back(ReadUtf8String16(in));

    const std::size_t peaks = readCount16(in, 6);
    spek.Peaks.reserve(peaks);
    for (std::size_t k = 0; k < peaks; ++k) {
        TPeak p;
        p.posindex = in.i32le();
        p.plabel = ReadUtf8String16(in);
        spek.Peaks.push_back(std::move(p));
    }
    if (tail == SpekBlockTail::LogAndPeaks)
        return;

    readDoubles(in, spek.PixelWerte, readCount16(in, 8));
    readDoubles(in, spek.WlWerte, readCount16(in, 8));
}

} // namespace ardeno
