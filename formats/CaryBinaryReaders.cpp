#include "formats/CaryBinaryReaders.h"

#include "formats/BinaryScan.h"
#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Options.h>
#include <core/Text.h>
#include <core/Utils.h>

namespace ardeno {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The axis codes a mode text names; later keywords of a line win over earlier ones.
void applyModeText(Spek_Type& s, std::string_view upperText)
{
    const auto has = [upperText](std::string_view word) { return upperText.find(word) != std::string_view::npos; };
    if (has("X MODE")) {
        if (has("NANOMETER"))
            s.xachse = xunit::Nanometer;
        if (has("WAVENUM"))
            s.xachse = xunit::Wavenumber;
        if (has("RAMAN"))
            s.xachse = xunit::RamanShift;
    }
    if (has("Y MODE")) {
        if (has("ABS"))
            s.yachse = yunit::Absorbance;
        if (has("TRANS"))
            s.yachse = yunit::Transmittance;
        if (has("REFL"))
            s.yachse = yunit::Reflectance;
        if (has("%T"))
            s.yachse = yunit::TransmittancePercent;
        if (has("%R"))
            s.yachse = yunit::ReflectancePercent;
        if (has("COUNT") || has("CNTS"))
            s.yachse = yunit::Counts;
    }
}

} // namespace

void LoadCaryBinaryFile(SpekList& list, const std::string& fileName)
{
    decodeCaryBinaryFile(list, readWholeFile(fileName), fileName);
}

void decodeCaryBinaryFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    ByteReader r(bytes);
    std::string header;
    if (!bytes.empty() && bytes[0] < bytes.size())
        header = ReadUtf8String8(r);
    if (asciiUpper(header).find("VARIAN UV-VIS-NIR") == std::string::npos) {
        showUnrecognizedFile(fileName, CaryBinaryUnrecognized);
        return;
    }
    const SpekPtr proto = newReaderRecord(fileName, 62, "Varian Cary binary file");
    proto->Methode = method::UvVis;
    std::size_t p = r.pos();
    for (;;) {
        // The next curve, unless the graph section comes first; the end of the file ends the
        // curves as well.
        const std::size_t block = findBytesNoCase(bytes, "TCONTINUUMSTORE", p);
        if (block == NotFound)
            return;
        const std::size_t graph = findBytesNoCase(bytes, "TGRAPHSTORE", p, block);
        if (graph != NotFound)
            return;

        SpekPtr s = CopySpek(*proto, false);
        const std::string name = ReadCharsAt(r, block + 791ull, 150);
        if (utf8Length(name) > 2 && !options().File_FilenameAsLegendtext)
            s->Text1 = name;
        const std::int32_t n = r.at(block + 43ull).i32le();
        enforce(n >= 0);
        r.seek(block + 1047ull);
        r.need(8ull * static_cast<std::uint64_t>(n));
        std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < x.size(); ++k) {
            x[k] = r.f32le();
            y[k] = r.f32le();
        }
        // The direction follows the x code the record has now (the default for unknown axes):
        // the mode texts below change the code without turning the axis.
        Spek_Type* appended = nullptr;
        if (storeResampledPairs(*s, x, y)) {
            applyAxisOrientation(*s);
            s->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
            list.push_back(std::move(s));
            appended = list.back().get();
        }
        for (;;) {
            const std::string text = asciiUpper(ReadUtf8String32(r));
            if (appended)
                applyModeText(*appended, text);
            if (text.find("<CURRENT WAVELENGTH>") != std::string::npos || text.find('\0') != std::string::npos)
                break;
        }
        // Only transmittance and reflectance are converted; epsilon stays as read.
        if (appended)
            storeTransmittanceForm(*appended);
        p = r.pos();
        if (r.remaining() < 1000)
            return;
    }
}

void LoadCaryA2rFile(SpekList& list, const std::string& fileName)
{
    decodeCaryA2rFile(list, readWholeFile(fileName), fileName);
}

void decodeCaryA2rFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    SpekPtr s = newReaderRecord(fileName, 79, "varian630_microlab");
    s->xachse = xunit::Wavenumber;
    s->yachse = yunit::Transmittance;
    s->Methode = method::Ftir;
    ByteReader r(bytes);

    // The texts start at the first byte above 1 from 12 on (at 40 when there is none).
    std::size_t p = 12;
    for (;;) {
        const std::uint8_t b = r.at(p).u8();
        ++p;
        if (b > 1 || p > 40)
            break;
    }
    r.seek(p - 1);
    s->Text2 = "user = \"" + ReadUtf8String16(r) + "\"";
    const std::string sample = ReadUtf8String16(r);
    if (options().File_FilenameAsLegendtext)
        s->Text2 = "sample name: " + sample;
    else
        s->Text1 = sample;
    if (r.at(r.pos()).u16le() != 0) {
        ReadUtf8String16(r);
        r.seek(r.pos() - 2);
    }
    skipAtMost(r, 300);

    const std::size_t marker = findBytes(bytes, std::string_view("\x00\x00\x01\x01", 4), r.pos() + 1);
    enforce(marker != NotFound);
    std::uint64_t m = marker + 4;
    std::int32_t n = r.at(m).i32le();
    if (n <= 0) {
        // The count then follows the first word 0x0101 behind it.
        std::uint64_t q = m + 4;
        while (r.at(q).u16le() != 0x0101)
            q += 2;
        m = q + 2;
        n = r.at(m).i32le();
    }
    if (n < 4)
        return; // too few values for a spectrum, whatever follows
    const auto count = static_cast<std::uint64_t>(n);
    // The values lie 8 n + 102 bytes behind the reference offset when the file is long enough
    // for a second block of that size behind them, else 12 bytes behind the count.
    const std::uint64_t ref = m + 20;
    r.seek(ref + 16 * count + 102 < bytes.size() ? ref + 8 * count + 102 : m + 4 + 12);
    r.need(8 * count);
    s->OrdinatenWerte.resize(count);
    for (double& v : s->OrdinatenWerte)
        v = r.f64le();
    s->AnzahlWerte = n;
    skipAtMost(r, 8);
    const double x1 = r.f64le();
    const double x2 = r.f64le();
    s->StartX = x1;
    s->dX = SafeDiv(x2 - x1, n - 1);
    skipAtMost(r, 16);
    r.i32le(); // x unit: every file holds wavenumbers
    switch (r.i32le()) {
    case 2: s->yachse = yunit::Absorbance; break;
    case 128: s->yachse = yunit::TransmittancePercent; break;
    case 129: s->yachse = yunit::ReflectancePercent; break;
    default: break;
    }
    applyAxisOrientation(*s);
    applyStorageConversion(*s);
    appendIfEnoughValues(list, std::move(s));
}

} // namespace ardeno
