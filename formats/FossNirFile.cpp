/*
 * Reads and writes FOSS NIR files: a header of 896 bytes, then one block per spectrum with 256
 * bytes of fields followed by little-endian 32-bit floats, and in written files a directory of
 * 16-byte entries behind the last block. decodeNir reads from memory and from disk alike through
 * two source classes. For writing, commonGrid first finds one x grid for all spectra, then
 * encodeFossNirFile fills a zeroed Image of the final size. Both directions step through the
 * blocks with nextBlock, and the log lines stored on reading are looked up again on writing, so
 * their wording must match.
 */
#include "formats/FossNirFile.h"

#include "formats/ExportValues.h"

#include "core/Axes.h"
#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Text.h"
#include "core/Utils.h"

#include "platform/Memory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace ardeno {

namespace {

// ValuesInBlock is an offset, not a count: the values start 256 bytes after the start of their
// block.
constexpr std::size_t FirstBlock = 896, ValuesInBlock = 256, DirectoryEntrySize = 16;
constexpr double UnixEpochDay = 25569.0; // 1 January 1970 as a date-time value
// Subtracted from a date-time value to get the 16-bit day numbers: 25570 is stored as 2113.
constexpr double DayNumberBase = 23457.0;

// Start of the block after one whose values start at valuesStart and take valueBytes.
std::uint64_t nextBlock(std::uint64_t valuesStart, std::uint64_t valueBytes)
{
    // The division drops the remainder, so 132 to 256 unused bytes follow the values. 700 points
    // take 2800 bytes, 2800 / 128 is 21, and the next block starts 23 * 128 = 2944 bytes after
    // valuesStart. Reader and writer must both use this rule, as the file holds no block offsets
    // that the reader looks at.
    return valuesStart + 128 * (valueBytes / 128 + 2);
}

// The record's date text: the program's date-time form, without the time at exact midnight.
std::string datumText(std::int32_t seconds)
{
    const double when = UnixEpochDay + static_cast<double>(seconds) / 86400.0;
    std::string text = DateTimeToStr(when);
    const std::string& form = numberSettings().DateTimeFormat;
    // Only when text and form have equal length does a position in the form point to the same
    // place in the text. With dd.MM.yyyy hh:mm, 86400 seconds give "02.01.1970 00:00", which is
    // cut at position 11 and trimmed to "02.01.1970".
    if (seconds % 86400 == 0 && text.size() == form.size()) {
        if (const auto hours = form.find("hh"); hours != std::string::npos) {
            text.resize(hours);
            TrimTrailingBlanks(text);
        }
    }
    return text;
}

// ---- writing ----------------------------------------------------------------------------

class Image {
public:
    // The image starts as zeros, so a field that is not set is written as 0. The setters take at
    // as it is; the image must be made large enough beforehand.
    explicit Image(std::size_t size) : b_(size, 0) {}
    void u8(std::size_t at, std::uint8_t v) { b_[at] = v; }
    void u16(std::size_t at, std::uint16_t v)
    {
        b_[at] = static_cast<std::uint8_t>(v);
        b_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void u32(std::size_t at, std::uint32_t v)
    {
        // The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04
        // 03 02 01.
        for (int k = 0; k < 4; ++k)
            b_[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    // The value is rounded to a 32-bit float, and the bits of that float are stored, not its
    // whole-number part.
    void f32(std::size_t at, double v) { u32(at, std::bit_cast<std::uint32_t>(static_cast<float>(v))); }
    // A text in Windows-1252, cut to its field and padded with zeros, so that no other field
    // is touched and nothing of an earlier, longer text stays behind it.
    void text(std::size_t at, std::string_view utf8, std::size_t width)
    {
        // The text is converted before it is cut, so width counts Windows-1252 bytes: "ä" takes
        // one of them, not the two it has in UTF-8.
        std::string bytes = utf8ToCp1252(utf8);
        bytes.resize(std::min(bytes.size(), width));
        std::fill_n(b_.begin() + static_cast<std::ptrdiff_t>(at), width, 0);
        std::memcpy(b_.data() + at, bytes.data(), bytes.size());
    }
    std::vector<std::uint8_t> take() { return std::move(b_); }

private:
    std::vector<std::uint8_t> b_;
};

// Field widths as written. The serial number keeps 9 bytes: the grid numbers follow at 160.
constexpr std::size_t SampleNoWidth = 12, IdWidth = 32, MasterWidth = 8, ModelWidth = 16, SerialWidth = 9;

// The text after the first "=" of the last log line that contains key; false when none does.
bool logValue(const Spek_Type& s, std::string_view key, std::string& value)
{
    bool found = false;
    for (const std::string& line : s.LogText) {
        if (line.find(key) == std::string::npos)
            continue;
        // The keys passed in this file all end in "=", so a matching line has one. The cut is at
        // the first: "sample no=A=1" gives "A=1".
        const auto eq = line.find('=');
        value = line.substr(eq + 1);
        found = true;
    }
    return found;
}

// A date text as a date-time value; empty or unparsable texts give nothing.
std::optional<double> datumValue(const std::string& datum)
{
    const std::optional<DatumParts> when = parseDatum(datum);
    return when ? std::optional<double>(dateTimeValue(*when)) : std::nullopt;
}

// Point k of the shared grid lies at start + k * step, for k from 0 to n - 1.
struct Grid {
    double start, step;
    std::size_t n;
};

Grid commonGrid(std::span<const Spek_Type* const> list)
{
    if (list.empty())
        throw Error("there are no spectra to save as a FOSS NIR file");
    // The file's grid rises: a spectrum of falling x (wavenumbers) takes part with its points
    // in rising order, from its last x with the positive step.
    double start = -std::numeric_limits<double>::infinity(), end = std::numeric_limits<double>::infinity(), step = 0;
    bool first = true;
    for (const Spek_Type* s : list) {
        const std::size_t count = valueCountToSave(*s);
        const double dX = std::abs(s->dX);
        // For falling x the last point is the lowest: StartX 1000, dX -2 and 101 points give 800.
        const double lowest = s->dX < 0 ? s->xAt(count - 1) : s->StartX;
        // The end lies one step past the last point, so that a length divided by the step gives
        // the number of points without adding 1: 400 to 598 in steps of 2 ends at 600, and 200 / 2
        // is 100.
        const double e = lowest + static_cast<double>(count) * dX;
        // The overlap runs from the highest start to the lowest end, and the coarsest step is
        // used. Spectra over 400 to 600 and 500 to 700 with steps 1 and 2 share 500 to 600 in 50
        // points.
        start = first ? lowest : std::max(start, lowest);
        end = first ? e : std::min(end, e);
        step = first ? dX : std::max(step, dX);
        first = false;
    }
    const double n = step > 0 ? std::nearbyint((end - start) / step) : 0;
    // Written as a negation so that a NaN from odd x values is refused too; n < 1 would let it
    // through.
    if (!(n >= 1))
        throw Error("the spectra have no common x range to save as a FOSS NIR file");
    // Both counts go into 16-bit header fields.
    if (n > 65535 || list.size() > 65535)
        throw Error("a FOSS NIR file holds at most 65535 spectra of 65535 points");
    return {start, step, static_cast<std::size_t>(n)};
}

} // namespace

namespace {

// A file's bytes held in memory.
class BytesInMemory {
public:
    explicit BytesInMemory(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const { return bytes_.size(); }
    // A reader of the bytes [offset, offset + n) as far as there are any, positions counted
    // from offset.
    ByteReader reader(std::uint64_t offset, std::uint64_t n) const
    {
        // An offset past the end is pulled back to it, which gives an empty reader and keeps the
        // subtraction below from wrapping.
        const std::uint64_t from = std::min<std::uint64_t>(offset, bytes_.size());
        return ByteReader(bytes_.data() + from, static_cast<std::size_t>(std::min(n, bytes_.size() - from)));
    }
    // Appends the count Singles at offset (all inside the bytes) to out as doubles.
    void appendValues(std::uint64_t offset, std::size_t count, std::vector<double>& out) const
    {
        const std::uint8_t* p = bytes_.data() + offset;
        out.insert(out.end(), LittleEndianDoubles<float>(p), LittleEndianDoubles<float>(p + 4 * count));
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// A file read piece by piece: only the piece at hand is in memory.
class BytesOfFile {
public:
    explicit BytesOfFile(const std::string& fileName) : file_(fileName) {}
    std::uint64_t size() const { return file_.size(); }
    ByteReader reader(std::uint64_t offset, std::uint64_t n)
    {
        const std::uint64_t from = std::min(offset, file_.size());
        // The reader returned points into piece_, so it must not be used after the next call of
        // reader. appendValues has its own buffer and leaves it intact.
        piece_.resize(static_cast<std::size_t>(std::min(n, file_.size() - from)));
        file_.read(from, piece_);
        return ByteReader(piece_.data(), piece_.size());
    }
    void appendValues(std::uint64_t offset, std::size_t count, std::vector<double>& out)
    {
        // At most 65536 values, 256 KiB of file bytes, are held at a time, however many are asked
        // for.
        constexpr std::size_t PieceValues = 65536;
        values_.resize(4 * std::min(count, PieceValues));
        for (std::size_t done = 0; done < count;) {
            const std::size_t n = std::min(count - done, PieceValues);
            file_.read(offset + 4 * done, std::span<std::uint8_t>(values_.data(), 4 * n));
            out.insert(out.end(), LittleEndianDoubles<float>(values_.data()),
                       LittleEndianDoubles<float>(values_.data() + 4 * n));
            done += n;
        }
    }

private:
    FilePieces file_;
    std::vector<std::uint8_t> piece_, values_;
};

// Source supplies size, reader and appendValues. All header fields are read before the first
// block, because with BytesOfFile the next reader call replaces the bytes that in refers to.
template <class Source>
void decodeNir(SpekList& list, Source& source, const std::string& fileName)
{
    // Every header field lies in the first block's place; the reader ends where the file does.
    ByteReader in = source.reader(0, FirstBlock);
    const std::uint64_t fileSize = source.size();
    in.seek(2);
    const std::uint16_t count = in.u16le();
    in.seek(6);
    const std::uint16_t points = in.u16le();
    const std::string model = ReadAnsiStringAt(in, 130, 16);
    const std::string serial = ReadAnsiStringAt(in, 151, 16);
    in.seek(204);
    const double firstX = in.f32le();
    in.seek(232);
    const double step = in.f32le();
    const std::string dataSource = ReadAnsiStringAt(in, 18, 32);
    const std::string master = ReadAnsiStringAt(in, 89, 8);
    const bool idsInLegend = !options().File_FilenameAsLegendtext;
    const std::uint64_t valueBytes = std::uint64_t{4} * points;

    // The memory of the values of every block the file holds whole, made ready at once.
    std::vector<std::vector<double>> values;
    // This walk stops at the same block as the reading loop below, so values[k] exists for each
    // whole block. Checking against the file size also keeps a header with too high a count from
    // reserving memory for spectra that are not there.
    for (std::uint64_t s = FirstBlock; values.size() < count; s = nextBlock(s + ValuesInBlock, valueBytes)) {
        const std::uint64_t p = s + ValuesInBlock;
        // The sizes are unsigned: the first test keeps fileSize - p from wrapping to a huge
        // number.
        if (p > fileSize || fileSize - p < valueBytes)
            break;
        values.emplace_back().reserve(points);
    }
    std::vector<platform::WritableRange> ranges;
    // The vectors are still empty here, so each range covers the reserved capacity. The buffers
    // stay in place afterwards, since no more than points values are added to each.
    for (std::vector<double>& v : values)
        ranges.push_back({v.data(), v.capacity() * sizeof(double)});
    platform::prepareForWriting(ranges);

    std::uint64_t s = FirstBlock;
    for (unsigned k = 0; k < count; ++k) {
        // The block's fields, positions counted from its start.
        ByteReader block = source.reader(s, ValuesInBlock);
        const std::string sample = ReadAnsiStringAt(block, 0, 12);
        block.seek(13);
        const std::uint16_t entry = block.u16le();
        const std::string id1 = ReadAnsiStringAt(block, 29, 32);
        const std::string id2 = ReadAnsiStringAt(block, 79, 32);
        const std::string user = ReadAnsiStringAt(block, 180, 32);
        block.seek(212);
        const bool standardized = block.u8() == 1;
        block.seek(214);
        const std::int32_t stamp = block.i32le();
        SpekPtr r = NewSpek();
        r->DateiName = fileName;
        std::string legend = "sample no: " + sample;
        // One ID of at least two bytes is enough to show both: "A" and "Lot 7" are both added, "A"
        // alone is not.
        if (idsInLegend && (id1.size() > 1 || id2.size() > 1)) {
            if (!id1.empty())
                legend += " ; sample id1: " + id1;
            if (!id2.empty())
                legend += " ; sample id2: " + id2;
        }
        r->Text1 = legend;
        r->Text2 = "instrument model: " + model + "; serial no. " + serial;
        r->Text3 = "user name: " + user;
        r->Text4 = std::string(FossNirTag);
        r->Datum = datumText(stamp);
        r->Methode = method::Nir;
        r->Typ = FossNirFormatCode;
        r->xachse = xunit::Nanometer;
        r->yachse = yunit::Log1R;
        r->StartX = firstX;
        r->dX = step;
        // encodeFossNirFile finds these lines by the text up to "=", so a changed key here needs
        // the same change there, or the field is lost when the record is saved again.
        r->LogText = {"FOSS NIR spectrum",
                      "instrument model=" + model,
                      "instrument serial no=" + serial,
                      "master no=" + master,
                      "data source=" + dataSource,
                      "user name=" + user,
                      "sample no=" + sample,
                      "entry no=" + std::to_string(entry),
                      "sample ID #1=" + id1,
                      "sample ID #2=" + id2,
                      standardized ? "standardization=Yes" : "standardization=No"};

        const std::uint64_t p = s + ValuesInBlock;
        const bool whole = p <= fileSize && fileSize - p >= valueBytes;
        if (whole) {
            // Moving the vector hands over its prepared buffer, which appendValues then fills
            // without a new allocation.
            r->OrdinatenWerte = std::move(values[k]);
            source.appendValues(p, points, r->OrdinatenWerte);
            r->AnzahlWerte = points;
        }
        // A block cut off by the end of the file still gives a record with its texts and x axis,
        // but without values. Reading then stops, with a message only if more spectra were
        // announced.
        list.push_back(std::move(r));
        if (!whole) {
            // Whatever lies beyond is not a block of this file.
            if (k + 1u < count)
                prompts().showMessage("\"" + fileName + "\" ends inside spectrum " + std::to_string(k + 1) +
                                      " of " + std::to_string(count) + "; the spectra after it are not read.");
            return;
        }
        s = nextBlock(p, valueBytes);
    }
}

} // namespace

void decodeFossNirFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    BytesInMemory source(bytes);
    decodeNir(list, source, fileName);
}

void LoadFossNirFile(SpekList& list, const std::string& fileName)
{
    BytesOfFile source(fileName);
    decodeNir(list, source, fileName);
}

std::vector<std::uint8_t> encodeFossNirFile(std::span<const Spek_Type* const> list, const Achsdata& achsen,
                                            double now)
{
    // The checks are made before the image is built, so a refused list costs no memory and the
    // casts of both counts to 16 bits lose nothing.
    const Grid g = commonGrid(list);
    const std::uint64_t valueBytes = std::uint64_t{4} * g.n;
    // With ValuesInBlock as the start of the values, the result is counted from the block's own
    // start and so is the full block length. For 700 points it is 256 + 2944 = 3200.
    const std::uint64_t blockSize = nextBlock(ValuesInBlock, valueBytes);
    Image out(FirstBlock + list.size() * blockSize + list.size() * DirectoryEntrySize);

    out.u8(0, 1);
    out.u16(2, static_cast<std::uint16_t>(list.size()));
    out.u16(6, static_cast<std::uint16_t>(g.n));
    out.u16(162, static_cast<std::uint16_t>(g.n));
    out.u16(10, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::nearbyint(now - DayNumberBase))));
    out.u32(12, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::nearbyint((now - UnixEpochDay) * 86400.0))));
    out.text(18, FossNirDataSource, 32);

    std::vector<std::string> sampleNumbers(list.size());
    std::uint64_t s = FirstBlock;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Spek_Type& spek = *list[i];
        std::uint16_t entry = static_cast<std::uint16_t>(i);
        std::string value;
        if (spek.Typ == FossNirFormatCode) {
            // The header has room for one instrument, so model, serial number and master number
            // come from the first spectrum alone, and only if it was read from such a file.
            if (i == 0) {
                if (logValue(spek, "instrument model=", value))
                    out.text(130, value, ModelWidth);
                if (logValue(spek, "instrument serial no=", value))
                    out.text(151, value, SerialWidth);
                if (logValue(spek, "master no=", value))
                    out.text(89, value, MasterWidth);
            }
            if (logValue(spek, "sample no=", value)) {
                out.text(s, value, SampleNoWidth);
                sampleNumbers[i] = value;
            }
            if (logValue(spek, "entry no=", value)) {
                // An entry number that is no integer of the field's range takes the position.
                const std::optional<int> e = tryStrToInt(value);
                // "entry no=7" is written as 7, while "70000" or "x" gives way to the position in
                // the list, counted from 0.
                entry = e && *e >= 0 && *e <= 65535 ? static_cast<std::uint16_t>(*e) : static_cast<std::uint16_t>(i);
                out.u16(s + 13, entry);
            }
            if (logValue(spek, "sample ID #1=", value))
                out.text(s + 29, value, IdWidth);
            if (logValue(spek, "sample ID #2=", value))
                out.text(s + 79, value, IdWidth);
            if (logValue(spek, "user name=", value))
                out.text(s + 180, value, IdWidth);
            if (logValue(spek, "standardization=", value))
                out.u8(s + 212, asciiUpper(value) == "YES" ? 1 : 0);
        } else {
            out.u16(s + 13, entry);
            const std::string& legend = spek.Text1;
            // More than two semicolons ensure that a, b and c are all found. "12;Wheat;Lot 7;x"
            // gives sample number "12" and the IDs "Wheat" and "Lot 7"; the rest is not written.
            if (CountChar(';', legend) > 2) {
                const auto a = legend.find(';'), b = legend.find(';', a + 1), c = legend.find(';', b + 1);
                sampleNumbers[i] = legend.substr(0, a);
                out.text(s, sampleNumbers[i], SampleNoWidth);
                out.text(s + 29, legend.substr(a + 1, b - a - 1), IdWidth);
                out.text(s + 79, legend.substr(b + 1, c - b - 1), IdWidth);
            } else {
                sampleNumbers[i] = legend;
                out.text(s, legend, SampleNoWidth);
                // With no IDs in the legend, the file name without its folder takes the place of
                // the first one.
                const std::string& path = spek.DateiName;
                const auto slash = path.find_last_of("/\\");
                out.text(s + 29, slash == std::string::npos ? path : path.substr(slash + 1), IdWidth);
            }
            out.u8(s + 212, 1);
        }
        // An empty or unparsable date is written as 0.
        if (const std::optional<double> when = datumValue(spek.Datum)) {
            // A double outside the target's range must not be cast to an integer in C++, hence the
            // clamps. A date-time value of 25570 is written as 86400 seconds here and as day 2113
            // below.
            out.u32(s + 214, static_cast<std::uint32_t>(static_cast<std::int32_t>(
                                 std::clamp(std::nearbyint((*when - UnixEpochDay) * 86400.0), -2147483648.0, 2147483647.0))));
            out.u16(s + 16, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                                std::clamp(std::nearbyint(*when - DayNumberBase), -32768.0, 32767.0))));
        }
        // The grid is stated once for the whole file, in the header; decodeNir takes start and
        // step for all records from offsets 204 and 232.
        if (i == 0) {
            out.u16(160, 1);
            out.u16(202, 1);
            out.f32(204, g.start);
            out.f32(232, g.step);
            // The last point's x, as the instrument's own files hold it.
            out.f32(260, g.start + static_cast<double>(g.n - 1) * g.step);
        }
        const AxisConverter conv(spek, achsen);
        const std::uint64_t p = s + ValuesInBlock;
        // Values are taken by x, not by index, so spectra with another start, another step or
        // falling x all land on the common grid. x is computed anew from k each time, which keeps
        // rounding errors from adding up.
        for (std::size_t k = 0; k < g.n; ++k)
            out.f32(p + 4 * k, conv.yAtX(g.start + static_cast<double>(k) * g.step));
        // After the last spectrum s is the start of the directory, where the loop below goes on.
        s = nextBlock(p, valueBytes);
        if (i + 1 < list.size()) {
            // The next block starts like a directory entry of this spectrum; its own fields
            // are written over it.
            out.text(s, spek.Typ == FossNirFormatCode ? sampleNumbers[i] : spek.Text1.str(), SampleNoWidth);
            out.u16(s + 13, entry);
        }
    }

    // The sample directory.
    for (std::size_t k = 0; k < list.size(); ++k, s += DirectoryEntrySize) {
        // The added ";" ensures that the search below finds one even in a legend without any.
        const std::string text = list[k]->Text1.str() + ";";
        std::string name;
        if (list[k]->Typ == FossNirFormatCode)
            name = text.size() > 11 ? text.substr(11, text.find(';') - 11) : std::string();
        else
            name = text;
        out.text(s, name, SampleNoWidth);
        // The directory counts by position in the list, even where the block holds an entry number
        // of its own.
        out.u16(s + 13, static_cast<std::uint16_t>(k));
    }
    return out.take();
}

void SaveFossNirFile(std::span<const Spek_Type* const> list, const std::string& fileName, const Achsdata& achsen)
{
    // The whole image is encoded before the file is touched, so an Error from the checks leaves an
    // existing file as it was.
    writeFileAtomically(fileName, encodeFossNirFile(list, achsen, NowDateTime()));
}

} // namespace ardeno
