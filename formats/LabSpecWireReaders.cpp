#include "formats/LabSpecWireReaders.h"

#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Resample.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace ardeno {

namespace {

constexpr int LabSpecTyp = 54;
constexpr int WireTyp = 73;

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

// The position after the next counted text "Table" at or after from, or nothing.
std::optional<std::uint64_t> findTable(std::span<const std::uint8_t> bytes, std::uint64_t from)
{
    static constexpr char Table[] = {5, 'T', 'a', 'b', 'l', 'e'};
    for (std::uint64_t p = from; p + sizeof Table <= bytes.size(); ++p)
        if (bytes[p] == 5 && std::memcmp(bytes.data() + p, Table, sizeof Table) == 0)
            return p + sizeof Table;
    return std::nullopt;
}

// The acquisition parameters of the "ACQ" table at the reader's position: "key = value unit"
// lines, and the position, exposure and laser wavelength into the record's fields.
void readAcquisitionTable(ByteReader& in, Spek_Type& spek)
{
    ReadUtf8String8(in);
    in.skip(4);
    const int keyCount = in.u8();
    in.skip(1);
    std::vector<std::string> keys(static_cast<std::size_t>(keyCount));
    for (auto& k : keys)
        k = ReadUtf8String8(in);
    in.skip(2);
    ReadUtf8String8(in);
    ReadUtf8String8(in);
    in.skip(10);
    const int valueCount = in.u8();
    in.skip(1);
    std::vector<std::string> values(static_cast<std::size_t>(valueCount));
    for (auto& v : values) {
        v = ReadUtf8String8(in);
        if (double number; tryReadNumber(v, number))
            LocalizeDecimalSeparator(v);
    }
    in.skip(2);
    std::vector<std::string> units(static_cast<std::size_t>(valueCount));
    for (auto& u : units)
        u = ReadUtf8String8(in);

    // As many lines as there are both keys and values.
    for (std::size_t i = 0; i < std::min(keys.size(), values.size()); ++i) {
        const std::string& key = keys[i];
        if (key == "X")
            spek.xPosition = readNumber(values[i]);
        else if (key == "Y")
            spek.yPosition = readNumber(values[i]);
        else if (key == "Z")
            spek.zPosition = readNumber(values[i]);
        else if (key == "Exposition")
            spek.BelichtungsZeit = readNumber(values[i]) * 1000.0; // s to ms
        else if (key == "Laser")
            spek.Wellenlaenge = readNumber(values[i]);
        spek.LogText.push_back(key + " = " + values[i] + " " + units[i]);
    }
}

} // namespace

void decodeHoribaNgsFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    if (!contains(asciiUpper(ReadCharsAt(in, 0, std::min<std::uint64_t>(10, in.size()))), "NGSNEXTGEN")) {
        showUnrecognizedFile(fileName, "is no recognized Horiba LabSpec file!!");
        return;
    }
    in.seek(18);
    if (!contains(asciiUpper(ReadUtf8String8(in)), "DATAMATRIX")) {
        showUnrecognizedFile(fileName, "is no recognized flavor of Horiba LabSpec *.ngs file!!");
        return;
    }
    SpekPtr spek = newReaderRecord(fileName, LabSpecTyp, "horiba_labspec");
    spek->xachse = xunit::RamanShift;
    spek->yachse = yunit::Counts;
    spek->Methode = method::Raman;
    in.seek(38);
    const std::string title = ReadUtf8String8(in);
    if (!title.empty() && !options().File_FilenameAsLegendtext)
        spek->Text1 = title;
    in.skip(16);
    std::int64_t n = in.i32le();
    in.skip(8);
    // Only whole Singles: a file shorter than its point count gives the values it holds.
    n = std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(in.remaining() / 4));
    std::vector<double> y(static_cast<std::size_t>(n));
    in.f32le(y);

    // Counted fields up to the x range.
    in.skip(2);
    int b = in.u8();
    if (b == 0) {
        while (in.u8() == 0) {
        }
        in.skip(1);
        b = in.u8();
    }
    in.skip(static_cast<std::uint64_t>(b));
    in.skip(in.u8());
    in.skip(2);
    in.skip(in.u8());
    in.skip(in.u8());
    in.skip(16);
    const double x1 = in.f32le();
    const double x2 = in.f32le();
    if (x2 != static_cast<double>(n)) {
        // A range: from x2 to x1 over the values in reverse order.
        if (n < 2)
            return; // no x step
        spek->StartX = x2;
        spek->dX = (x1 - x2) / static_cast<double>(n - 1);
        std::reverse(y.begin(), y.end());
        spek->OrdinatenWerte = std::move(y);
        spek->AnzahlWerte = static_cast<std::int32_t>(n);
    } else {
        // An x value per point.
        in.skip(20);
        std::vector<double> x(static_cast<std::size_t>(n));
        in.f32le(x);
        if (!storeResampledPairs(*spek, x, y))
            return;
        applyAxisOrientation(*spek);
    }

    // The acquisition parameters: the "ACQ" table after the second "Table" mark. A file
    // without them keeps its spectrum.
    if (auto first = findTable(bytes, in.pos() + 1))
        if (auto second = findTable(bytes, *first)) {
            in.seek(*second);
            if (asciiUpper(ReadUtf8String8(in)) == "ACQ")
                readAcquisitionTable(in, *spek);
        }

    // Counts are kept as read, with the exposure they were taken with.
    if (spek->BelichtungsZeit > 0) {
        for (double& v : spek->OrdinatenWerte)
            v = SafeDiv(v, spek->BelichtungsZeit / 1000.0);
        spek->yachse = yunit::CountsPerSecond;
    }
    applyStorageConversion(*spek, true);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadHoribaNgsFile(SpekList& list, const std::string& fileName)
{
    decodeHoribaNgsFile(list, readWholeFile(fileName), fileName);
}

namespace {

// The bytes of a file held in memory, with the interface of FilePieces.
class MemoryPieces {
public:
    explicit MemoryPieces(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const noexcept { return bytes_.size(); }
    std::span<const std::uint8_t> bytes(std::uint64_t offset, std::uint64_t n) const
    {
        enforce(offset <= bytes_.size() && n <= bytes_.size() - offset);
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// A map holds thousands of spectra: the file is read a piece at a time, never whole.
template <class Pieces>
void readWdf(SpekList& list, Pieces& file, const std::string& fileName)
{
    ByteReader magic(file.bytes(0, std::min<std::uint64_t>(4, file.size())));
    if (!contains(asciiUpper(ReadCharsAt(magic, 0, magic.size())), "WDF1")) {
        showUnrecognizedFile(fileName, "is no recognized Renishaw *.wdf file!!");
        return;
    }
    ByteReader counts(file.bytes(60, 8));
    const std::int64_t n = counts.i32le();
    const std::int64_t m = counts.i32le();
    if (n < 2 || m < 1)
        return; // no spectra, or spectra without an x step
    // The values of every spectrum and the x list after them must lie in the file before any
    // record is made.
    constexpr std::uint64_t YStart = 528, XUnit = 576, XStart = 580;
    const auto points = static_cast<std::uint64_t>(n), spectra = static_cast<std::uint64_t>(m);
    const std::uint64_t size = file.size();
    enforce(size >= XStart + 4 * points && spectra <= (size - XStart - 4 * points) / (4 * points));

    const std::uint64_t yBytes = 4 * points * spectra;
    const int unit = ByteReader(file.bytes(XUnit + yBytes, 4)).i32le();
    std::vector<double> x(points);
    ByteReader(file.bytes(XStart + yBytes, 4 * points)).f32le(x);
    PairGrid grid;
    if (!grid.build(x))
        return;

    const SpekPtr model = newReaderRecord(fileName, WireTyp, "Renishaw Wire *.wdf binary file");
    model->xachse = unit == 3 ? xunit::Nanometer : xunit::RamanShift;
    model->yachse = yunit::Intensity;
    model->Methode = method::Raman;
    model->StartX = grid.startX();
    model->dX = grid.dX();
    model->AnzahlWerte = static_cast<std::int32_t>(n);
    const std::string legend = model->Text1;

    std::vector<double> y(points);
    list.reserve(list.size() + spectra);
    // Pieces of about a megabyte.
    const std::uint64_t perPiece = std::max<std::uint64_t>(1, (std::uint64_t(1) << 20) / (4 * points));
    for (std::uint64_t first = 0; first < spectra; first += perPiece) {
        const std::uint64_t count = std::min(perPiece, spectra - first);
        ByteReader in(file.bytes(YStart + 4 * points * first, 4 * points * count));
        for (std::uint64_t i = first; i < first + count; ++i) {
            SpekPtr spek = CopySpek(*model, false);
            if (spectra > 1)
                spek->Text1 = legend + "; subfile #" + std::to_string(i + 1);
            in.f32le(y);
            spek->cd = SafeDiv(std::log10(20.0), grid.apply(y, spek->OrdinatenWerte));
            applyAxisOrientation(*spek);
            list.push_back(std::move(spek));
        }
    }
}

} // namespace

void decodeRenishawWdfFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    MemoryPieces file(bytes);
    readWdf(list, file, fileName);
}

void LoadRenishawWdfFile(SpekList& list, const std::string& fileName)
{
    FilePieces file(fileName);
    readWdf(list, file, fileName);
}

} // namespace ardeno
