#include "formats/OpusReader.h"

#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <array>
#include <optional>

namespace ardeno {

namespace {

constexpr int OpusTyp = 50;
constexpr std::uint32_t OpusIdentifier = 0xFEFE0A0A;
constexpr int DirectoryType = 0x3400;
constexpr int SampleBlockType = 160;
constexpr int ResultBlockType = 48;
constexpr int TraceBlockType = 7168;
constexpr int SampleScanType = 1031;
constexpr int ReferenceScanType = 1035;
constexpr int RamanType = 10255;
constexpr int ParameterOffset = 16; // a data block's parameters have its type + 16

constexpr std::array<int, 12> DataTypes = {1031, 1035, 2055, 2059, 4111, 5135, 7168, 10255, 12303, 16399, 22543, 55311};
// The result spectra, of which the last one with parameters is read.
constexpr std::array<int, 5> ResultTypes = {4111, 5135, 10255, 12303, 16399};

bool isDataType(int type)
{
    return std::find(DataTypes.begin(), DataTypes.end(), type) != DataTypes.end();
}

// A data block with its parameter block; lengths in bytes.
struct Block {
    int type = 0;
    std::int64_t dataLength = 0, dataOffset = 0;
    std::int64_t parameterLength = 0, parameterOffset = 0;
};

struct Extent {
    std::int64_t offset = 0, length = 0;
};

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

// The text of up to n bytes at p (up to the first zero byte), shorter where the file ends.
std::string textAt(ByteReader& in, std::uint64_t p, std::uint64_t n)
{
    in.seek(p);
    return ReadCharsAt(in, p, std::min<std::uint64_t>(n, in.remaining()));
}

// The values the reader takes from a data block's parameters. Every key found sets its value
// again: a key whose 8-byte text also holds the 4 bytes before it is found once too early,
// and the later find is the right one.
struct DataParameters {
    std::int64_t points = 0;
    double firstX = 0, lastX = 0, yFactor = 1.0;
    std::optional<std::string> xUnit, derivative;
};

// Scans parameters in 4-byte steps from the block's offset, handing each key text and the
// position of its value to found, until a text holds "END" or the block's end is passed.
template <class Found>
void scanParameters(ByteReader& in, Extent block, Found&& found)
{
    const std::uint64_t start = fileOffset(block.offset);
    const std::uint64_t end = start + fileOffset(block.length);
    for (std::uint64_t p = start; p <= end; p += 4) {
        const std::string text = textAt(in, p, 8);
        if (contains(text, "END"))
            return;
        found(text, p + 8);
    }
}

// The value text of the first key in a block scanned with 4-byte texts, or empty.
std::string findText(ByteReader& in, Extent block, std::string_view key, std::uint64_t valueBytes)
{
    const std::uint64_t start = fileOffset(block.offset);
    const std::uint64_t end = start + fileOffset(block.length);
    for (std::uint64_t p = start; p + 4 <= end; p += 4)
        if (contains(textAt(in, p, 4), key))
            return textAt(in, p + 8, valueBytes);
    return {};
}

int xAxisOfUnit(std::string_view unit)
{
    static constexpr std::pair<std::string_view, int> Units[] = {
        {"WN", xunit::Wavenumber}, {"MI", xunit::Micrometer},      {"NM", xunit::Nanometer}, {"EV", xunit::ElectronVolt},
        {"KEV", xunit::KiloElectronVolt}, {"PNT", xunit::Nanometer}, {"THZ", xunit::TeraHertz}};
    int code = xunit::Wavenumber;
    for (const auto& [word, axis] : Units)
        if (contains(unit, word))
            code = axis;
    return code;
}

void applyResultType(Spek_Type& spek, std::string_view type)
{
    if (contains(type, "TR"))
        spek.yachse = yunit::Transmittance;
    if (contains(type, "AB"))
        spek.yachse = yunit::Absorbance;
    if (contains(type, "RAM")) {
        spek.xachse = xunit::Wavenumber;
        spek.yachse = yunit::Intensity;
        spek.Methode = method::Raman;
    }
    if (contains(type, "EMI")) {
        spek.yachse = yunit::Intensity;
        spek.Methode = method::Fluorescence;
    }
    if (contains(type, "ATR")) {
        spek.yachse = yunit::Absorbance;
        spek.Methode = method::Ftir;
    }
    if (contains(type, "RFL"))
        spek.yachse = yunit::Reflectance;
}

void applyMethodAndAxes(Spek_Type& spek, int blockType, double firstX, double lastX)
{
    const int x = spek.xachse, y = spek.yachse;
    if (x == xunit::TeraHertz)
        spek.Methode = method::Terahertz;
    if (x == xunit::Nanometer && (y == yunit::Transmittance || y == yunit::Absorbance || y == yunit::Reflectance ||
                                  y == yunit::TransmittancePercent || y == yunit::ReflectancePercent))
        spek.Methode = method::UvVis;
    if (x == xunit::Nanometer && (y == yunit::Intensity || y == yunit::Counts || y == yunit::ArbitraryUnits))
        spek.Methode = method::Fluorescence;
    if (x == xunit::Wavenumber && y == yunit::Intensity)
        spek.Methode = method::Raman;
    if (x == xunit::Wavenumber && spek.Methode != method::Raman)
        spek.Methode = firstX > 8000 ? method::Nir : method::Ftir;
    if (blockType == RamanType) {
        spek.xachse = xunit::RamanShift;
        spek.yachse = yunit::Intensity;
        spek.Methode = method::Raman;
    }
    if (spek.Methode == method::Raman) {
        spek.xachse = xunit::RamanShift;
        // A "Raman" range far into the near infrared is an NIR absorbance spectrum.
        if (firstX > 3000 && lastX > 7000) {
            spek.Methode = method::Nir;
            spek.xachse = xunit::Wavenumber;
            spek.yachse = yunit::Absorbance;
        }
    }
}

} // namespace

void decodeBrukerOpusFile(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    ByteReader in(bytes);
    if (in.size() < 4 || in.u32le() != OpusIdentifier) {
        showUnrecognizedFile(fileName, "is no recognized Bruker OPUS file!!");
        return;
    }

    // The directory: whole 12-byte entries within its stated length.
    std::int64_t directoryOffset = 0, directoryLength = 0;
    in.seek(24);
    if (in.u16le() == DirectoryType) {
        in.seek(28);
        directoryLength = 4 * static_cast<std::int64_t>(in.i32le());
        directoryOffset = in.i32le();
    }
    std::vector<Block> blocks;
    Extent sampleBlock, resultBlock;
    for (std::int64_t pos = directoryOffset; pos + 12 <= directoryOffset + directoryLength; pos += 12) {
        in.seek(fileOffset(pos));
        const int type = in.u16le();
        in.skip(2);
        const std::int64_t length = 4 * static_cast<std::int64_t>(in.i32le());
        const std::int64_t offset = in.i32le();
        if (type == SampleBlockType) {
            sampleBlock = {offset, length};
        } else if (type == ResultBlockType) {
            resultBlock = {offset, length};
        } else if (isDataType(type)) {
            auto b = std::find_if(blocks.begin(), blocks.end(),
                                  [&](const Block& e) { return e.type == type && e.dataOffset == 0; });
            if (b == blocks.end())
                b = blocks.insert(blocks.end(), Block{type});
            b->dataLength = length;
            b->dataOffset = offset;
        } else if (isDataType(type - ParameterOffset)) {
            auto b = std::find_if(blocks.begin(), blocks.end(), [&](const Block& e) {
                return e.type == type - ParameterOffset && e.parameterOffset == 0;
            });
            if (b == blocks.end())
                b = blocks.insert(blocks.end(), Block{type - ParameterOffset});
            b->parameterLength = length;
            b->parameterOffset = offset;
        }
    }

    // The spectrum: the last result block with parameters, else the sample scan, else the
    // reference scan.
    const auto lastOf = [&](auto&& wanted) -> Block* {
        for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
            if (wanted(*b))
                return &*b;
        return nullptr;
    };
    Block* chosen = lastOf([](const Block& b) {
        return std::find(ResultTypes.begin(), ResultTypes.end(), b.type) != ResultTypes.end() && b.parameterLength > 0;
    });
    if (!chosen)
        chosen = lastOf([](const Block& b) { return b.type == SampleScanType; });
    if (!chosen)
        chosen = lastOf([](const Block& b) { return b.type == ReferenceScanType; });
    const Block* traceBlock = lastOf([](const Block& b) { return b.type == TraceBlockType; });
    std::int64_t traces = 1;
    if (traceBlock)
        scanParameters(in, {traceBlock->parameterOffset, traceBlock->parameterLength},
                       [&](const std::string& key, std::uint64_t value) {
                           if (contains(key, "NPT"))
                               traces = in.at(value).i32le();
                       });
    if (!chosen) {
        ShowMessage("file not loaded: no spectrum found!");
        return;
    }

    SpekPtr model = newReaderRecord(fileName, OpusTyp, "bruker_binary");
    model->xachse = xunit::Wavenumber;
    model->yachse = yunit::Intensity;
    const std::string sampleName = findText(in, sampleBlock, "SNM", 128);
    if (!sampleName.empty() && !options().File_FilenameAsLegendtext)
        model->Text1 = sampleName;
    if (chosen->type == SampleScanType)
        model->Text1 = "sample scan from:" + model->Text1;
    else if (chosen->type == ReferenceScanType)
        model->Text1 = "reference scan from:" + model->Text1;

    DataParameters p;
    scanParameters(in, {chosen->parameterOffset, chosen->parameterLength},
                   [&](const std::string& key, std::uint64_t value) {
                       ByteReader v = in.at(value);
                       if (contains(key, "NPT"))
                           p.points = v.i32le();
                       if (contains(key, "FXV"))
                           p.firstX = v.f64le();
                       if (contains(key, "LXV"))
                           p.lastX = v.f64le();
                       if (contains(key, "CSF"))
                           p.yFactor = v.f64le();
                       if (contains(key, "DXU"))
                           p.xUnit = textAt(in, value, 4);
                       if (contains(key, "QS1"))
                           p.derivative = textAt(in, value, 4);
                   });
    // A data block whose length does not match the point count takes the data of a later
    // block of the same type that does.
    const auto fits = [&](const Block& b) { return std::abs(b.dataLength / 4 - p.points) <= 1; };
    if (!fits(*chosen)) {
        const Block* lender = nullptr;
        for (auto b = chosen + 1; b != blocks.data() + blocks.size(); ++b)
            if (b->type == chosen->type && fits(*b))
                lender = b;
        if (lender) {
            chosen->dataOffset = lender->dataOffset;
            chosen->dataLength = lender->dataLength;
        }
    }
    if (p.xUnit)
        model->xachse = xAxisOfUnit(*p.xUnit);
    if (p.derivative && !p.derivative->empty() && contains("1 2 3 4 5 ", *p.derivative))
        model->Text1 = model->Text1 + " (" + *p.derivative + ". derivative)";
    applyResultType(*model, findText(in, resultBlock, "PLF", 4));
    applyMethodAndAxes(*model, chosen->type, p.firstX, p.lastX);
    if (p.points < 2)
        return; // no x step
    model->StartX = p.firstX;
    model->dX = (p.lastX - p.firstX) / static_cast<double>(p.points - 1);

    // Traces follow one another, 32 bytes after the block's start and 152 bytes apart; all
    // but the last must be whole.
    in.seek(fileOffset(chosen->dataOffset));
    enforce(traces >= 1);
    if (traceBlock) {
        const std::uint64_t perTrace = 152 + 4 * static_cast<std::uint64_t>(p.points);
        enforce(in.remaining() >= 32 &&
                static_cast<std::uint64_t>(traces - 1) <= (in.remaining() - 32) / perTrace);
    }
    for (std::int64_t t = 0; t < traces; ++t) {
        SpekPtr spek = CopySpek(*model, false);
        if (traceBlock) {
            spek->Text1 = spek->Text1 + ", trace " + std::to_string(t + 1);
            in.skip(t == 0 ? 32 : 152);
        }
        // Only whole Singles: a truncated block gives the values it holds.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(p.points, in.remaining() / 4));
        auto& values = spek->OrdinatenWerte;
        values.resize(n);
        in.f32le(values);
        for (double& v : values)
            v *= p.yFactor;
        spek->AnzahlWerte = static_cast<std::int32_t>(n);
        applyAxisOrientation(*spek);
        applyStorageConversion(*spek);
        list.push_back(std::move(spek));
    }
}

void LoadBrukerOpusFile(SpekList& list, const std::string& fileName)
{
    decodeBrukerOpusFile(list, readWholeFile(fileName), fileName);
}

} // namespace ardeno
