#include "formats/GramsSpectacleAnalectReaders.h"

#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

constexpr int GramsLibraryTyp = 30;
constexpr int SpectacleUvTyp = 86;
constexpr int SpectacleIrTyp = 87;
constexpr int AnalectTyp = 71;

// One index entry and the record made for it.
struct LibraryEntry {
    SpekPtr spek;
    std::int64_t nameOffset = 0;
    bool deleted = false;
};

// n values of a library block of the given width from the reader's position: bytes scaled by
// 1/255, words by 1/65535, Singles as they are; other widths give none.
void readLibraryValues(ByteReader& in, int width, std::size_t n, std::vector<double>& out)
{
    if (width != 1 && width != 2 && width != 4)
        return;
    out.resize(n);
    if (width == 4) {
        in.f32le(out);
        return;
    }
    for (double& v : out)
        v = width == 1 ? in.u8() / 255.0 : in.u16le() / 65535.0;
}

} // namespace

void decodeGramsLibraryFile(SpekList& list, std::span<const std::uint8_t> index,
                            std::optional<std::span<const std::uint8_t>> values,
                            std::optional<std::span<const std::uint8_t>> names, const std::string& fileName)
{
    ByteReader in(index);
    const int count = in.at(20).u16le();
    const double firstX = in.at(428).f32le();
    const double lastX = in.at(432).f32le();
    const int points = in.at(436).u16le();
    if (points < 2)
        return; // entries without an x step

    const SpekPtr model = newReaderRecord(fileName, GramsLibraryTyp, "grams_database");
    model->xachse = xunit::Wavenumber;
    model->yachse = yunit::Absorbance;
    model->Methode = method::Ftir;
    model->StartX = firstX;
    model->dX = (lastX - firstX) / static_cast<double>(points - 1);
    std::vector<LibraryEntry> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ByteReader e = in.at(512 + 16 * static_cast<std::uint64_t>(i) + 8);
        LibraryEntry& entry = entries[static_cast<std::size_t>(i)];
        entry.nameOffset = e.i32le();
        entry.deleted = e.i32le() == -1;
        entry.spek = CopySpek(*model, false);
        entry.spek->Text1 = entry.deleted ? std::string("deleted entry") : "GRAMS library spec. #" + std::to_string(i + 1);
    }
    // Values: one block of points per entry, the bytes per value following from the size.
    if (values) {
        ByteReader isl(*values);
        const std::uint64_t perWidth = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(points);
        const double rounded =
            perWidth == 0 ? 0 : std::nearbyint(static_cast<double>(isl.size()) / static_cast<double>(perWidth));
        const int width = rounded >= 1 && rounded <= 4 ? static_cast<int>(rounded) : 0; // others read nothing
        const std::uint64_t blockBytes = static_cast<std::uint64_t>(points) * static_cast<std::uint64_t>(width);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (entries[k].deleted)
                continue;
            const std::uint64_t at = k * blockBytes;
            if (at > isl.size() || isl.size() - at < blockBytes)
                continue; // a block beyond the file's end: no values
            isl.seek(at);
            Spek_Type& spek = *entries[k].spek;
            readLibraryValues(isl, width, static_cast<std::size_t>(points), spek.OrdinatenWerte);
            spek.AnzahlWerte = static_cast<std::int32_t>(spek.OrdinatenWerte.size());
            applyStorageConversion(spek);
        }
    }

    // Names: 100 bytes after the entry's offset (fewer near the file's end), up to a line end.
    if (names) {
        ByteReader itl(*names);
        const auto size = static_cast<std::int64_t>(itl.size());
        for (LibraryEntry& entry : entries) {
            if (entry.deleted)
                continue;
            const std::uint64_t t = fileOffset(entry.nameOffset);
            const std::int64_t length = entry.nameOffset + 104 >= size ? size - entry.nameOffset - 6 : 100;
            std::string name = ReadCharsAt(itl, t + 4, static_cast<std::uint64_t>(std::max<std::int64_t>(length, 0)));
            if (const auto crlf = name.find("\r\n"); crlf != std::string::npos)
                name.erase(crlf);
            entry.spek->Text1 = name;
        }
    }

    for (LibraryEntry& entry : entries)
        if (!entry.deleted)
            list.push_back(std::move(entry.spek));
}

void LoadGramsLibraryFile(SpekList& list, const std::string& fileName)
{
    const std::vector<std::uint8_t> index = readWholeFile(fileName);
    std::vector<std::uint8_t> values, names;
    const std::string valuesFile = companionFile(fileName, "isl");
    const std::string namesFile = companionFile(fileName, "itl");
    if (!valuesFile.empty())
        values = readWholeFile(valuesFile);
    if (!namesFile.empty())
        names = readWholeFile(namesFile);
    using Bytes = std::optional<std::span<const std::uint8_t>>;
    decodeGramsLibraryFile(list, index, valuesFile.empty() ? Bytes() : Bytes(values),
                           namesFile.empty() ? Bytes() : Bytes(names), fileName);
}

void decodeSpectacleUvdIrsFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    const std::string kind = asciiUpper(ReadCharsAt(in, 0, std::min<std::uint64_t>(2, in.size())));
    SpekPtr spek = newReaderRecord(fileName, typ::NotSet, "unknown");
    if (kind == "WU") {
        spek->Typ = SpectacleUvTyp;
        spek->Text4 = "spectacle_uv";
        spek->Methode = method::UvVis;
        spek->xachse = xunit::Nanometer;
        spek->yachse = yunit::Absorbance;
    } else if (kind == "WI") {
        spek->Typ = SpectacleIrTyp;
        spek->Text4 = "spectacle_ir";
        spek->Methode = method::Ftir;
        spek->xachse = xunit::Wavenumber;
        spek->yachse = yunit::TransmittancePercent;
    }
    spek->StartX = in.at(6).f64le();
    spek->dX = in.at(22).f64le();
    if (const std::string date = ReadCharsAt(in, 118, 18); !date.empty())
        spek->Datum = date;
    if (const std::string name = ReadCharsAt(in, 136, 12); !name.empty() && !options().File_FilenameAsLegendtext)
        spek->Text1 = name;
    const std::string xUnit = ReadCharsAt(in, 250, 3);
    if (xUnit == "nm")
        spek->xachse = xunit::Nanometer;
    else if (xUnit == "um")
        spek->xachse = xunit::Micrometer;
    const std::string yUnit = ReadCharsAt(in, 270, 3);
    if (yUnit == "%T")
        spek->yachse = yunit::TransmittancePercent;
    else if (yUnit == "%R")
        spek->yachse = yunit::ReflectancePercent;
    else if (yUnit == "ABS")
        spek->yachse = yunit::Absorbance;
    else if (yUnit == "AU")
        spek->yachse = yunit::ArbitraryUnits;
    const std::int64_t n = in.at(310).i32le();

    // The values only when all of them are there.
    constexpr std::uint64_t ValuesStart = 512;
    if (n > 0 && in.size() >= ValuesStart && static_cast<std::uint64_t>(n) <= (in.size() - ValuesStart) / 4) {
        in.seek(ValuesStart);
        spek->OrdinatenWerte.resize(static_cast<std::size_t>(n));
        for (double& v : spek->OrdinatenWerte)
            v = in.i32le() * 5.9604644775390625e-8; // 2^-24
    }
    spek->AnzahlWerte = static_cast<std::int32_t>(spek->OrdinatenWerte.size());
    // Without a step the values run from the start to 0.
    if (spek->dX == 0)
        spek->dX = SafeDiv(0 - spek->StartX, static_cast<double>(spek->AnzahlWerte - 1));
    applyAxisOrientation(*spek);
    applyStorageConversion(*spek);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadSpectacleUvdIrsFile(SpekList& list, const std::string& fileName)
{
    decodeSpectacleUvdIrsFile(list, readWholeFile(fileName), fileName);
}

void decodeAnalectAsfFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    SpekPtr spek = newReaderRecord(fileName, AnalectTyp, "AIT Analect");
    spek->xachse = xunit::Wavenumber;
    spek->yachse = yunit::Absorbance;
    spek->Methode = method::Nir;

    const std::uint64_t h = fileOffset(in.at(0).i32le());
    const std::int64_t distance = in.at(h).i32le();
    const std::int64_t n = in.at(h + 24).i32le();
    const double farX = in.at(h + 72).f32le();
    spek->StartX = in.at(h + 76).f32le();
    const double yCode = std::nearbyint(in.at(h + 84).f32le());
    if (yCode == 120)
        spek->yachse = yunit::TransmittancePercent;
    spek->Text2 = "spectrometer type: Analect " + ReadAnsiStringAt(in, h + 372, 32);
    spek->dX = SafeDiv(farX - spek->StartX, static_cast<double>(n - 1));

    // The values from h + distance, or the file's last 4 n bytes when they would pass its end;
    // none when n, the start or the bytes needed make no sense.
    const std::int64_t start = static_cast<std::int64_t>(h) + distance;
    const auto size = static_cast<std::int64_t>(in.size());
    if (n > 0 && start >= 0 && n <= size / 4) {
        in.seek(static_cast<std::uint64_t>(start > size || size - start < 4 * n ? size - 4 * n : start));
        auto& values = spek->OrdinatenWerte;
        values.resize(static_cast<std::size_t>(n));
        in.f32le(values);
        for (double& v : values)
            if (std::isnan(v))
                v = 0.0;
        // Stored from the far end.
        std::reverse(values.begin(), values.end());
    }
    spek->AnzahlWerte = static_cast<std::int32_t>(spek->OrdinatenWerte.size());
    if (spek->dX == 0)
        spek->dX = SafeDiv(farX - spek->StartX, static_cast<double>(spek->AnzahlWerte - 1));
    applyStorageConversion(*spek);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadAnalectAsfFile(SpekList& list, const std::string& fileName)
{
    decodeAnalectAsfFile(list, readWholeFile(fileName), fileName);
}

} // namespace ardeno
