/*
 * Turns the bytes of Thermo Nicolet spectrum, library and 5DX files into spectrum records appended
 * to the caller's list. Each loader reads its file or files whole and passes the bytes to its
 * decoder, which can therefore also work on bytes held in memory. A decoder maps the unit codes
 * through the two shared tables, fills values and x axis, and runs the storage and orientation
 * steps before it hands a record over. The library decoder holds its records back until values and
 * names have all been read.
 */
#include "formats/OmnicReaders.h"

#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Options.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

constexpr int OmnicTyp = 48;
constexpr int NicoletDrTyp = 82;

// The x and y axis codes of the OMNIC unit codes; 0 for a code the table does not hold.
int omnicXAxis(int code)
{
    switch (code) {
    case 1: return xunit::Wavenumber;
    case 32: return xunit::RamanShift;
    default: return 0;
    }
}

int omnicYAxis(int code)
{
    switch (code) {
    case 11: return yunit::ReflectancePercent;
    case 12: return yunit::Log1R;
    case 16: return yunit::TransmittancePercent;
    case 17: return yunit::Absorbance;
    case 31: return yunit::CountsPerSecond;
    default: return 0;
    }
}

// Counts per second without a known exposure are per one second.
void applyExposureDefault(Spek_Type& spek)
{
    // 1000.0 is one second, so BelichtungsZeit counts milliseconds; the threshold makes zero and
    // negative times count as unknown.
    if (spek.yachse == yunit::CountsPerSecond && spek.BelichtungsZeit < 1e-6)
        spek.BelichtungsZeit = 1000.0;
}

// On a wavenumber axis, intensity-like units mean Raman, anything else infrared.
void applyWavenumberMethod(Spek_Type& spek)
{
    if (spek.xachse != xunit::Wavenumber)
        return;
    const int y = spek.yachse;
    const bool raman = y == yunit::Intensity || y == yunit::Counts || y == yunit::CountsPerSecond ||
                       y == yunit::ArbitraryUnits;
    spek.Methode = raman ? method::Raman : method::Ftir;
}

// Whether the Singles at b+4, b+24, ..., b+144 all look like spectrum values: magnitudes
// between 1e-5 and 1e5, none of them zero or not a number.
bool looksLikeValues(const ByteReader& in, std::uint64_t b)
{
    ByteReader r = in.at(b);
    // Eight samples 20 bytes apart take every fifth Single, starting with the second; the last one
    // ends at b + 148.
    for (int j = 0; j < 8; ++j) {
        r.seek(b + 4 + 20 * static_cast<std::uint64_t>(j));
        double v = r.f32le();
        // Zero and NaN become 1e-12, whose logarithm of -12 fails the test below, so log10 never
        // gets a zero. A sample of 250 (about 2.4) passes, 2000000 (about 6.3) fails the whole
        // block.
        if (std::isnan(v) || std::abs(v) <= 1e-12)
            v = 1e-12;
        if (!(std::abs(std::log10(std::abs(v))) < 5.0))
            return false;
    }
    return true;
}

} // namespace

void decodeOmnicSpaFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    // The text is 18 characters long, so it must fill these bytes exactly. The minimum keeps the
    // request inside a shorter file, which then cannot match and ends in the message, with the
    // list unchanged.
    const std::string magic = ReadCharsAt(in, 0, std::min<std::uint64_t>(18, in.size()));
    if (asciiUpper(magic).find("SPECTRAL DATA FILE") == std::string::npos) {
        showUnrecognizedFile(fileName, "is no recognized OMNIC file!!");
        return;
    }
    SpekPtr spek = newReaderRecord(fileName, OmnicTyp, "nicolet_omnic");
    const std::string title = ReadCharsAt(in, 30, 64);
    if (!title.empty() && !options().File_FilenameAsLegendtext)
        spek->Text1 = title;

    // The first directory entry's block: point count, units and x range.
    ByteReader header = in.at(fileOffset(in.at(306).i32le()) + 4);
    // These five reads run on from block offset 4 and depend on their order: count at 4, unit
    // codes at 8 and 12, first and last x at 16 and 20.
    std::int64_t n = header.i32le();
    const int xCode = header.i32le();
    const int yCode = header.i32le();
    const double firstX = header.f32le();
    const double lastX = header.f32le();
    spek->xachse = xunit::Wavenumber;
    // An unlisted code gives 0 and leaves the axis as it was: wavenumbers for x, the new record's
    // own setting for y.
    if (const int x = omnicXAxis(xCode))
        spek->xachse = x;
    if (const int y = omnicYAxis(yCode))
        spek->yachse = y;
    if (xCode == 32)
        spek->Methode = method::Raman;
    if (yCode == 12)
        spek->Methode = method::Ftir;
    // This comes after the two code checks and overrides them on a wavenumber axis, where the y
    // unit decides. On a Raman shift axis it changes nothing, so the method set from the codes
    // stays.
    applyWavenumberMethod(*spek);
    applyExposureDefault(*spek);

    // The values are the first later block whose samples look like data; running out of
    // directory entries ends in the read error.
    std::uint64_t data = 0;
    // Entry 0 is the header block read above, so the search starts at entry 1, whose block offset
    // lies at 304 + 16 + 2 = 322.
    for (std::uint64_t k = 1;; ++k) {
        data = fileOffset(in.at(304 + 16 * k + 2).i32le());
        if (looksLikeValues(in, data))
            break;
    }
    // The count below is limited by the bytes remaining from here, so this seek has to come first.
    in.seek(data);
    // Only whole Singles: a file shorter than its point count gives the values it holds.
    n = std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(in.remaining() / 4));
    auto& values = spek->OrdinatenWerte;
    values.resize(static_cast<std::size_t>(n));
    in.f32le(values);
    double previous = 0.0;
    // A NaN takes the value before it, and a run of them repeats the last real value; NaNs at the
    // very start become 0.
    for (double& v : values) {
        if (std::isnan(v))
            v = previous;
        previous = v;
    }
    spek->AnzahlWerte = static_cast<std::int32_t>(n);
    spek->StartX = firstX;
    // From 4000 to 400 with 1801 points the step is -3600 / 1800 = -2. With a single value the
    // divisor is 0, hence SafeDiv.
    spek->dX = SafeDiv(lastX - firstX, static_cast<double>(n - 1));
    applyAxisOrientation(*spek);
    if (spek->Text1.empty())
        spek->Text1 = fileBaseName(fileName);
    applyStorageConversion(*spek);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadOmnicSpaFile(SpekList& list, const std::string& fileName)
{
    decodeOmnicSpaFile(list, readWholeFile(fileName), fileName);
}

void decodeOmnicLibraryFile(SpekList& list, std::span<const std::uint8_t> bytes,
                            std::optional<std::span<const std::uint8_t>> names, const std::string& fileName)
{
    // The header: the first seventeen text lines, the binary part after them untouched.
    constexpr std::size_t HeaderLines = 17;
    std::vector<std::string> lines;
    TextLineCutter cutter(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    for (std::string_view line; lines.size() < HeaderLines && cutter.next(line);)
        lines.push_back(cp1252ToUtf8(trimBlanks(line)));
    // A header that is too short is refused before any line is indexed; the error carries the
    // number of lines found.
    if (lines.size() < HeaderLines)
        throw ListIndexError(static_cast<long long>(lines.size()));
    const std::int64_t first = StrToInt(lines[0]);
    const std::int64_t count = StrToInt(lines[6]);
    const std::int64_t stride = StrToInt(lines[7]);
    const int xCode = StrToInt(lines[10]);
    const int yCode = StrToInt(lines[11]);
    const int width = StrToInt(lines[13]);
    const std::int64_t points = StrToInt(lines[14]);
    const double firstX = readNumber(lines[15]);
    const double lastX = readNumber(lines[16]);

    // Every entry's values must lie in the file, one entry after the other, before any record
    // is made: a count the file cannot hold is refused.
    enforce(first >= 0 && count >= 0 && stride >= 0);
    if (count == 0 || points < 2)
        return; // no entries, or entries without an x step
    // A width below 1 counts as one byte, so the size checks never work with a zero or negative
    // entry size.
    const std::int64_t entryBytes = std::max(width, 1) * points;
    // With a single entry the stride is never applied, so it may be anything from 0 up. With more,
    // a smaller stride would make entries overlap.
    enforce(count == 1 || stride >= entryBytes);
    // The last entry needs no full stride behind it. With first 2048, 3 entries, stride 4100 and
    // 4000 bytes each, the file needs 2048 + 8200 + 4000 = 14248 bytes.
    enforce(first + (count - 1) * stride + entryBytes <= static_cast<std::int64_t>(bytes.size()));

    ByteReader in(bytes);
    // Units, x axis and method hold for the whole library, so they are set once on this model and
    // copied for each entry.
    const SpekPtr model = newReaderRecord(fileName, OmnicTyp, "nicolet_omnic_database");
    model->xachse = omnicXAxis(xCode);
    model->yachse = omnicYAxis(yCode);
    model->StartX = firstX;
    model->dX = (lastX - firstX) / static_cast<double>(points - 1);
    applyWavenumberMethod(*model);
    applyExposureDefault(*model);

    // Records collect here and reach the caller's list at the end, so an error in the values or
    // the names leaves that list unchanged.
    SpekList read;
    read.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
        SpekPtr spek = CopySpek(*model, false);
        spek->Text1 = "Omnic DB spectrum #" + std::to_string(k + 1);
        in.seek(static_cast<std::uint64_t>(first + k * stride));
        auto& values = spek->OrdinatenWerte;
        if (width == 1 || width == 2 || width == 4)
            values.resize(static_cast<std::size_t>(points));
        if (width == 4) {
            in.f32le(values);
        } else {
            // Narrow values are unsigned fractions of full scale: byte 51 and word 13107 both give
            // 0.2. Width 4 is taken as it stands.
            for (double& v : values)
                v = width == 1 ? in.u8() / 255.0 : in.u16le() / 65535.0;
        }
        spek->AnzahlWerte = static_cast<std::int32_t>(values.size());
        applyStorageConversion(*spek);
        applyAxisOrientation(*spek);
        read.push_back(std::move(spek));
    }

    // Entry names: a length word, then the counted name; a length below 1 ends them.
    if (names) {
        ByteReader lbt(*names);
        if (trimBlanks(ReadCharsAt(lbt, 850, 150)).empty()) {
            std::uint64_t pos = 1024;
            for (auto& spek : read) {
                // The next position follows from the length word, not from what the name read
                // consumed: a length of 12 at 1024 leads to 1038. Entries after the end of the
                // names keep their numbered text.
                lbt.seek(pos);
                const std::int16_t length = lbt.i16le();
                if (length < 1)
                    break;
                spek->Text1 = trimBlanks(ReadUtf8String8(lbt));
                pos += 2 + static_cast<std::uint64_t>(length);
            }
        }
    }
    for (auto& spek : read)
        list.push_back(std::move(spek));
}

void LoadOmnicLibraryFile(SpekList& list, const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    const std::string namesFile = companionFile(fileName, "lbt");
    if (namesFile.empty()) {
        decodeOmnicLibraryFile(list, bytes, std::nullopt, fileName);
        return;
    }
    // The decoder gets views of both buffers, so they have to live until it returns.
    const std::vector<std::uint8_t> names = readWholeFile(namesFile);
    decodeOmnicLibraryFile(list, bytes, names, fileName);
}

void decodeNicoletDrFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    SpekPtr spek = newReaderRecord(fileName, NicoletDrTyp, "nicolet_dr");
    spek->xachse = xunit::Wavenumber;
    spek->yachse = yunit::Absorbance;
    spek->Methode = method::Ftir;

    in.seek(4);
    const std::uint64_t data = fileOffset(in.i32be());
    in.seek(20);
    const std::int64_t n = in.i32be();
    const int xCode = in.i32be();
    const int yCode = in.i32be();
    if (const int x = omnicXAxis(xCode))
        spek->xachse = x;
    // Code 11 is percent reflectance in the table, but here it leaves the absorbance preset in
    // place, as an unlisted code does.
    if (const int y = omnicYAxis(yCode); y && yCode != 11)
        spek->yachse = y;
    if (xCode == 32)
        spek->Methode = method::Raman;
    if (yCode == 12)
        spek->Methode = method::Ftir;
    in.seek(71);
    const std::uint16_t titleLength = in.u16be();
    spek->Text1 = ReadUtf8Bytes(in, titleLength);
    spek->StartX = 0.0;
    // The axis is fixed and not read from the file: 2000 points end at 1999 * 1.875 = 3748.125.
    spek->dX = 1.875;

    in.seek(200);
    // The shift is done unsigned so that a large word cannot overflow a signed one; its upper 16
    // bits drop out. A word of 3 gives 196608, and a raw value of 98304 then reads as 0.5.
    const auto divisor = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.i32be()) << 16);
    in.seek(data);
    // A count larger than the rest of the file is refused before memory is taken for it, where the
    // .spa decoder shortens it. A negative count passes and becomes 0 below.
    enforce(n <= static_cast<std::int64_t>(in.remaining() / 4));
    auto& values = spek->OrdinatenWerte;
    values.resize(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    // A scale word whose lower 16 bits are zero gives a divisor of 0, hence SafeDiv.
    for (double& v : values)
        v = SafeDiv(in.i32be(), divisor);
    spek->AnzahlWerte = static_cast<std::int32_t>(values.size());
    applyAxisOrientation(*spek);
    applyStorageConversion(*spek);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadNicoletDrFile(SpekList& list, const std::string& fileName)
{
    decodeNicoletDrFile(list, readWholeFile(fileName), fileName);
}

} // namespace ardeno
