/*
 * Reads spectrum list files of four record layouts and writes the newest one. The decoder takes
 * the version and the count, then runs readRecord, readValues and repair for each spectrum in that
 * order, since the values need the count and type from the record and the repairs work on its
 * texts. The write side builds the complete file in memory before it touches the disk, in the
 * layout that the version 64 branch of readRecord expects. The installed palette is state kept
 * between calls: the file loading function looks it up, while the decoder gets its palette as a
 * parameter.
 */
#include "formats/Morlix32File.h"

#include "formats/SpectrumBlock.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace ardeno {

namespace {

// readRecord demands this many bytes before it reads a record and places the reader by the same
// size afterwards. Version 48 is 8 bytes shorter than version 64 because it lacks the two Int32
// axis units.
constexpr std::size_t Record64Size = 864, Record48Size = 856, Record32Size = 1528, RecordOldestSize = 1463;

enum class Version { V64, V48, V32, Oldest };

// Detector kinds whose spectra are intensities, and the Typ codes of intensity spectra.
constexpr std::string_view DetectorTypes = "ccdex ccdey ccdeg ccdfx ccdfy ccdfg polccdf polccde ccd_flasche ex ey fx fy ascii_fak";
constexpr std::array IntensityTypes = {2, 10, 11, 13, 14, 22, 24, 26};

SpvPaletteColour& installedPalette()
{
    // Created on first use, so it does not depend on the initialisation order of other static
    // objects.
    static SpvPaletteColour colour;
    return colour;
}

// A short string read at an offset of the record that starts at base.
template <std::size_t N>
ShortString<N> textAt(ByteReader& in, std::size_t base, std::size_t offset)
{
    in.seek(base + offset);
    return ShortString<N>(readShortStringField(in, N));
}

double doubleAt(ByteReader& in, std::size_t base, std::size_t offset)
{
    in.seek(base + offset);
    return in.f64le();
}

double real48At(ByteReader& in, std::size_t base, std::size_t offset)
{
    in.seek(base + offset);
    return in.real48();
}

std::int32_t int32At(ByteReader& in, std::size_t base, std::size_t offset)
{
    in.seek(base + offset);
    return in.i32le();
}

std::int32_t int16At(ByteReader& in, std::size_t base, std::size_t offset)
{
    in.seek(base + offset);
    return in.i16le();
}

std::uint8_t byteAt(ByteReader& in, std::size_t base, std::size_t offset)
{
    in.seek(base + offset);
    return in.u8();
}

// Fields the older versions do not store.
void olderDefaults(Spek_Type& s, const std::string& datum)
{
    s.Datum = datum;
    // -1 marks a value that is not stored; roomTemperatureRepair relies on it in Wellenlaenge.
    s.Wellenlaenge = -1.0;
    s.Temperatur = -1.0;
    s.BelichtungsZeit = -1.0;
    s.xachse = xunit::Nanometer;
    s.yachse = yunit::Absorbance;
    s.Liniendicke = 1;
}

// The record of the version at the reader's position; the reader is left after it.
void readRecord(ByteReader& in, Version v, Spek_Type& s, const std::string& datum)
{
    const std::size_t b = in.pos();
    switch (v) {
    case Version::V64:
    case Version::V48:
        in.need(v == Version::V64 ? Record64Size : Record48Size);
        s.DateiName = textAt<255>(in, b, 0);
        s.Text1 = textAt<255>(in, b, 256);
        s.Text2 = textAt<50>(in, b, 512);
        s.Text3 = textAt<50>(in, b, 563);
        s.Text4 = textAt<50>(in, b, 614);
        s.Datum = textAt<50>(in, b, 716);
        // Passes over the padding byte at 767; the eight doubles then fill bytes 768 to 831 in the
        // order listed.
        in.seek(b + 768);
        for (double* f : {&s.Konzentration, &s.Schichtdicke, &s.cd, &s.Wellenlaenge, &s.Temperatur,
                          &s.BelichtungsZeit, &s.StartX, &s.dX})
            *f = in.f64le();
        s.AnzahlWerte = in.i32le();
        s.Typ = in.i32le();
        if (v == Version::V64) {
            s.xachse = in.i32le();
            s.yachse = in.i32le();
        } else {
            s.xachse = xunit::Nanometer;
            s.yachse = yunit::Absorbance;
        }
        s.Farbe = static_cast<TColor>(in.u32le());
        s.LinienArt = in.u8();
        in.skip(3);
        s.Liniendicke = in.i32le();
        in.seek(b + (v == Version::V64 ? Record64Size : Record48Size));
        break;
    case Version::V32:
        in.need(Record32Size);
        olderDefaults(s, datum);
        s.Text1 = textAt<255>(in, b, 0);
        s.Text2 = textAt<50>(in, b, 256);
        s.Text3 = textAt<50>(in, b, 512);
        s.Konzentration = doubleAt(in, b, 768);
        s.Schichtdicke = doubleAt(in, b, 776);
        s.DateiName = textAt<255>(in, b, 784);
        s.StartX = doubleAt(in, b, 1064);
        s.dX = doubleAt(in, b, 1072);
        s.Typ = int32At(in, b, 1084);
        s.Text4 = textAt<50>(in, b, 1192);
        s.AnzahlWerte = int32At(in, b, 1464);
        s.Farbe = static_cast<TColor>(int32At(in, b, 1508));
        s.LinienArt = byteAt(in, b, 1512);
        s.cd = doubleAt(in, b, 1520);
        in.seek(b + Record32Size);
        break;
    case Version::Oldest:
        in.need(RecordOldestSize);
        olderDefaults(s, datum);
        s.Text1 = textAt<255>(in, b, 0);
        s.Text2 = textAt<50>(in, b, 256);
        s.Text3 = textAt<50>(in, b, 512);
        // Six-byte reals: Konzentration fills 768 to 773, Schichtdicke 774 to 779, and DateiName
        // starts at 780.
        s.Konzentration = real48At(in, b, 768);
        s.Schichtdicke = real48At(in, b, 774);
        s.DateiName = textAt<255>(in, b, 780);
        s.StartX = real48At(in, b, 1070);
        s.dX = real48At(in, b, 1076);
        s.Typ = int16At(in, b, 1084);
        s.Text4 = textAt<50>(in, b, 1158);
        s.AnzahlWerte = int16At(in, b, 1426);
        s.LinienArt = byteAt(in, b, 1456);
        s.cd = real48At(in, b, 1457);
        in.seek(b + RecordOldestSize);
        break;
    }
    s.Loesungsmittel = "";
}

// The values behind a record. Versions 32 and older store transmittance: each value becomes
// its absorbance (1 for values that are not above 0), except in polarisation spectra (Typ 7).
void readValues(ByteReader& in, Version v, Spek_Type& s)
{
    const std::size_t width = v == Version::Oldest ? 6 : 8;
    // The sign is tested before the cast and the product is formed in 64 bits, so a broken count
    // fails here, before resize allocates. 1000 values of version 64 need 8000 bytes left.
    enforce(s.AnzahlWerte >= 0 &&
            static_cast<std::uint64_t>(s.AnzahlWerte) * width <= in.remaining());
    const auto n = static_cast<std::size_t>(s.AnzahlWerte);
    s.OrdinatenWerte.resize(n);
    if (v == Version::Oldest) {
        for (double& y : s.OrdinatenWerte)
            y = in.real48();
    } else {
        const std::uint8_t* from = in.data() + in.pos();
        std::copy(LittleEndianDoubles<double>(from), LittleEndianDoubles<double>(from + n * 8),
                  s.OrdinatenWerte.begin());
        // The copy reads the bytes directly and leaves the reader in place, so it has to be moved
        // on to the next record.
        in.skip(n * 8);
    }
    // Absorbance is -log10 of the transmittance: 0.1 becomes 1, and 1 becomes 0.
    if ((v == Version::V32 || v == Version::Oldest) && s.Typ != 7)
        for (double& y : s.OrdinatenWerte)
            y = y > 0 ? -std::log10(y) : 1.0;
}

bool isIntensityType(int typ) { return std::find(IntensityTypes.begin(), IntensityTypes.end(), typ) != IntensityTypes.end(); }

void intensityRepair(Spek_Type& s)
{
    // The search accepts any piece of the list, so "ccd" matches as well as "ccdex"; an empty text
    // would match too and is excluded. A unit other than Absorbance is left alone.
    const std::string& kind = s.Text4;
    if (s.yachse == yunit::Absorbance &&
        ((!kind.empty() && DetectorTypes.find(kind) != std::string_view::npos) || isIntensityType(s.Typ)))
        s.yachse = yunit::Intensity;
}

// Cary 50 spectra without a laser wavelength carry their temperature at the end of the
// legend: "... RT" (room temperature) or "... 77K".
void roomTemperatureRepair(Spek_Type& s)
{
    // A wavelength already found ends the step, so for version 32 this has to run after the
    // wavelength was taken from the texts.
    if (s.Text4.str() != "cary50_csv" || s.Wellenlaenge != -1.0)
        return;
    std::string legend = s.Text1;
    const auto first = legend.find_first_not_of(' ');
    legend = first == std::string::npos ? std::string() : legend.substr(first, legend.find_last_not_of(' ') - first + 1);
    s.Text1 = legend;
    const std::string upper = asciiUpper(legend);
    if (upper.size() >= 2 && upper.compare(upper.size() - 2, 2, "RT") == 0) {
        s.Temperatur = 295.0;
    } else if (!upper.empty() && upper.back() == 'K') {
        // Tries the 2, 3 and 4 characters before the K, and a longer number replaces a shorter
        // one: "A300K" ends at 300, because "300" is tried after "00" and "A300" is no integer.
        for (std::size_t k = 2; k <= 4; ++k) {
            if (upper.size() < k + 1)
                break;
            const std::string digits = legend.substr(legend.size() - 1 - k, k);
            if (IsIntegerText(digits))
                s.Temperatur = StrToInt(digits);
        }
    }
}

bool isCcdWithoutWavelength(const Spek_Type& s)
{
    // Text3 is where the wavelength is kept, so an integer there means that nothing needs repair.
    return !IsIntegerText(s.Text3) && (s.Typ == 10 || s.Typ == 16 || s.Typ == 17);
}

void detectorRepair32(Spek_Type& s)
{
    if (!isCcdWithoutWavelength(s))
        return;
    if (IsIntegerText(s.Text2)) {
        // Text3 takes the old Text2 before Text2 is overwritten with the temperature.
        s.Text3 = s.Text2.str();
        s.Wellenlaenge = StrToInt(s.Text2);
    } else {
        s.Text3 = "400";
    }
    s.Text2 = "295";
    s.Temperatur = 295.0;
    s.Text4 = "ccd_flasche";
}

void detectorRepairOldest(Spek_Type& s)
{
    if (!isCcdWithoutWavelength(s))
        return;
    s.Text3 = s.Text2.str();
    s.Text2 = "295";
    s.Temperatur = 295.0;
    s.Text4 = "ccd_flasche";
}

void repair(Version v, Spek_Type& s)
{
    switch (v) {
    case Version::V64: return;
    case Version::V48:
        intensityRepair(s);
        roomTemperatureRepair(s);
        return;
    case Version::V32:
        // Judges Text4 as the file stores it, before detectorRepair32 may replace it.
        intensityRepair(s);
        if (IsIntegerText(s.Text2))
            s.Temperatur = StrToInt(s.Text2);
        if (IsIntegerText(s.Text3))
            s.Wellenlaenge = StrToInt(s.Text3);
        // Runs after the two number steps and corrects them. With Typ 10, Text2 "325" and Text3
        // "abc", Temperatur is first 325; then 325 becomes the wavelength, Text3 becomes "325",
        // and Text2 and Temperatur become 295.
        detectorRepair32(s);
        roomTemperatureRepair(s);
        return;
    case Version::Oldest:
        intensityRepair(s);
        detectorRepairOldest(s);
        return;
    }
}

// Writes in sequence without offsets, so each field and fill must match the version 64 branch of
// readRecord: 2 * 256 + 3 * 51 + 51 + 51 + 1 = 768 bytes up to Konzentration, 864 in all.
void writeRecord(ByteWriter& out, const Spek_Type& s)
{
    writeShortStringField(out, s.DateiName, 255);
    writeShortStringField(out, s.Text1, 255);
    writeShortStringField(out, s.Text2, 50);
    writeShortStringField(out, s.Text3, 50);
    writeShortStringField(out, s.Text4, 50);
    out.fill(51);
    writeShortStringField(out, s.Datum, 50);
    out.fill(1);
    for (double f : {s.Konzentration, s.Schichtdicke, s.cd, s.Wellenlaenge, s.Temperatur, s.BelichtungsZeit, s.StartX,
                     s.dX})
        out.f64le(f);
    // The count comes from the values themselves, since AnzahlWerte may differ and the reader
    // expects exactly this many values behind the record.
    out.i32le(static_cast<std::int32_t>(s.OrdinatenWerte.size()));
    out.i32le(s.Typ);
    out.i32le(s.xachse);
    out.i32le(s.yachse);
    out.u32le(s.Farbe);
    out.u8(s.LinienArt);
    out.fill(3);
    out.i32le(s.Liniendicke);
    out.fill(4);
}

} // namespace

void setSpvPaletteColour(SpvPaletteColour colour) { installedPalette() = std::move(colour); }

void decodeMorlix32File(SpekList& list, std::span<const std::uint8_t> bytes, double fileDateTime, const SpvPaletteColour& palette)
{
    ByteReader in(bytes);
    const double number = in.real48();
    // The three numbers are exact in a 6-byte real, so comparing with == is enough.
    const Version v = number == 64.0 ? Version::V64
                      : number == 48.0 ? Version::V48
                      : number == 32.0 ? Version::V32
                                       : Version::Oldest;
    // A count of 0 or below leaves the list unchanged.
    const std::int32_t count = v == Version::Oldest ? in.i16le() : in.i32le();
    const std::string datum = v == Version::V32 || v == Version::Oldest
                                  ? ShortString<50>(DateTimeToStr(fileDateTime)).str()
                                  : std::string();
    for (std::int32_t k = 0; k < count; ++k) {
        // A record joins the list only when it and its values are whole.
        SpekPtr s = NewSpek();
        if (v == Version::V64) {
            // The version 64 record has no place for these fields, so they are set here.
            s->Bandbreite = s->ExBandbreite = s->EmBandbreite = s->Zeit = -1.0;
            s->Peaks.clear();
        }
        readRecord(in, v, *s, datum);
        readValues(in, v, *s);
        repair(v, *s);
        // The record is not yet appended, hence the + 1: with 3 spectra in list the palette is
        // asked for position 4. The oldest layout gives no colour of its own.
        if (v == Version::Oldest && palette)
            if (const std::optional<TColor> c = palette(static_cast<int>(list.size()) + 1))
                s->Farbe = *c;
        list.push_back(std::move(s));
    }
}

void LoadMorlix32SpvFile(SpekList& list, const std::string& fileName)
{
    const FileBytes file(fileName);
    const SpvPaletteColour& palette = installedPalette();
    // The program installs the palette when it creates its main window; tools without a
    // window install one that answers nothing.
    if (!palette)
        throw Error("no palette is installed for Morlix32 list files");
    decodeMorlix32File(list, file.bytes(), GetFileDateTime(fileName), palette);
}

std::vector<std::uint8_t> encodeMorlix32File(std::span<const Spek_Type* const> list)
{
    // 6 bytes of version number and 4 of count. One spectrum of 1000 values gives 10 + 864 + 8000
    // = 8874 bytes.
    std::size_t size = 10;
    for (const Spek_Type* s : list)
        size += Record64Size + s->OrdinatenWerte.size() * 8;
    ByteWriter out;
    out.buffer().reserve(size);
    out.real48(64.0);
    out.i32le(static_cast<std::int32_t>(list.size()));
    for (const Spek_Type* s : list) {
        writeRecord(out, *s);
        for (double y : s->OrdinatenWerte)
            out.f64le(y);
    }
    return out.take();
}

void SaveMorlix32SpvFile(const SpekList& list, const std::string& fileName)
{
    std::vector<const Spek_Type*> records;
    records.reserve(list.size());
    for (const SpekPtr& s : list) {
        // The stored count is an Int32. Each record is checked before anything is written, so one
        // that is too long leaves the file on disk as it was.
        if (s->OrdinatenWerte.size() > static_cast<std::size_t>(INT32_MAX))
            throw Error("\"" + s->Text1.str() + "\" holds more values than a Morlix32 list file can store");
        records.push_back(s.get());
    }
    const std::vector<std::uint8_t> bytes = encodeMorlix32File(records);
    writeFileAtomically(fileName, bytes);
    // Comes after the write, so a write that throws leaves the records unchanged.
    for (const SpekPtr& s : list)
        s->AnzahlWerte = static_cast<std::int32_t>(s->OrdinatenWerte.size());
}

} // namespace ardeno
