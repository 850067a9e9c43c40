#include "formats/NtMdtYokogawaAsdReaders.h"

#include "formats/BinaryScan.h"
#include "formats/ReaderSteps.h"

#include <core/Axes.h>
#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <cmath>

namespace ardeno {

namespace {

using Bytes = std::span<const std::uint8_t>;

// A stored frame name loses its last character (the files end every name with one that is
// not part of it); an empty name stays empty.
std::string frameName(ByteReader& r, std::uint64_t offset)
{
    const std::string name = ReadCharsAt(r, offset, 150);
    const std::size_t length = utf8Length(name);
    return length == 0 ? name : std::string(utf8Left(name, length - 1));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// NT-MDT

void LoadNtMdtFile(SpekList& list, const std::string& fileName)
{
    decodeNtMdtFile(list, readWholeFile(fileName), fileName);
}

void decodeNtMdtFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    ByteReader r(bytes);
    std::string header;
    if (bytes.size() > 15 && 16u + bytes[15] <= bytes.size()) {
        r.seek(15);
        header = ReadUtf8String8(r);
    }
    if (asciiUpper(header).find("NT-MDT") == std::string::npos) {
        showUnrecognizedFile(fileName, NtMdtUnrecognized);
        return;
    }
    const std::uint64_t p = r.pos();
    const int frames = r.at(12).i16le() + 1;
    std::uint64_t data = static_cast<std::uint32_t>(r.at(p + 91).i32le());
    std::string name = frameName(r, p + 99);
    if (utf8Length(name) <= 2)
        name = fileBaseName(fileName);

    const SpekPtr proto = newReaderRecord(fileName, 61, "NT-DTM SI");
    proto->xachse = xunit::RamanShift;
    proto->yachse = yunit::Counts;
    proto->Methode = method::Raman;
    std::vector<double> x, y;
    for (int f = 0; f < frames; ++f) {
        if (f > 0) {
            // The next frame's header: the Int32 311, its data offset, 4 bytes, its name.
            const std::size_t mark = findBytes(bytes, std::string_view("\x37\x01\x00\x00", 4), data + 80);
            enforce(mark != NotFound);
            data = static_cast<std::uint32_t>(r.at(mark + 4).i32le());
            // The pairs follow their header: a file pointing back would be walked again and again.
            enforce(data > mark);
            name = frameName(r, mark + 12);
        }
        // The point count lies 255 bytes before the pairs.
        enforce(data >= 255);
        const std::int32_t n = r.at(data - 255).i32le();
        enforce(n >= 0);
        r.seek(data);
        r.need(8ull * static_cast<std::uint64_t>(n));
        x.resize(static_cast<std::size_t>(n));
        y.resize(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < x.size(); ++k) {
            x[k] = r.f32le();
            y[k] = r.f32le();
        }
        data = r.pos();
        SpekPtr s = CopySpek(*proto, false);
        s->Text1 = name;
        if (storeResampledPairs(*s, x, y)) {
            applyAxisOrientation(*s);
            s->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);
            list.push_back(std::move(s));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Yokogawa FT-NIR

void LoadYokogawaFile(SpekList& list, const std::string& fileName)
{
    decodeYokogawaFile(list, readWholeFile(fileName), fileName);
}

void decodeYokogawaFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    constexpr std::uint64_t ValuesAt = 608;
    ByteReader r(bytes);
    const std::uint64_t n = r.at(594).u16be();
    SpekPtr s = newReaderRecord(fileName, 72, "Yokogawa FT-NIR");
    s->xachse = xunit::Wavenumber;
    s->yachse = yunit::Absorbance;
    s->Methode = method::Nir;
    if (bytes.size() >= ValuesAt && 4 * n <= bytes.size() - ValuesAt) {
        r.seek(ValuesAt);
        s->OrdinatenWerte.resize(n);
        // A value that is not a number repeats the one before it (0 at the start).
        double previous = 0.0;
        for (double& v : s->OrdinatenWerte) {
            const double read = r.f32be();
            v = previous = std::isnan(read) ? previous : read;
        }
    }
    s->AnzahlWerte = static_cast<std::int32_t>(s->OrdinatenWerte.size());
    s->StartX = 11138.866;
    s->dX = SafeDiv(3980.37 - 11138.866, s->AnzahlWerte - 1.0);
    appendIfEnoughValues(list, std::move(s));
}

// ---------------------------------------------------------------------------------------------
// ASD

namespace {

std::vector<double> readAsdValues(ByteReader& r, std::uint64_t offset, std::size_t n, bool doubles)
{
    const std::uint64_t width = doubles ? 8 : 4;
    std::vector<double> values;
    if (offset > r.size() || width * n > r.size() - offset)
        return values;
    r.seek(offset);
    values.resize(n);
    for (double& v : values) {
        v = doubles ? r.f64le() : r.f32le();
        if (std::isnan(v))
            v = 0.0;
    }
    return values;
}

// Scales the outer detector segments to meet the middle one at the splice wavelengths s1 and
// s2: each factor is the ratio of the two-point means on either side of its splice, taken on
// the values as read. A splice outside the axis leaves its segment as it is.
void correctSplices(Spek_Type& s, double s1, double s2)
{
    Achsdata axes;
    axes.XTyp = xunit::Nanometer;
    axes.YTyp = yunit::Absorbance;
    const double d = s.dX;
    const int n = s.AnzahlWerte;
    const auto y = [&](double x) { return YWertAtX(s, axes, x); };
    const auto onAxis = [&](double x) {
        const double k = std::nearbyint((x - s.StartX) / d);
        return k >= 0 && k <= n - 1;
    };
    const bool first = onAxis(s1), second = onAxis(s2);
    const double f1 = first ? SafeDiv((y(s1 + d) + y(s1 + 2 * d)) * 0.5, (y(s1) + y(s1 - d)) * 0.5) : 0.0;
    const double f2 = second ? SafeDiv((y(s2 - d) + y(s2)) * 0.5, (y(s2 + d) + y(s2 + 2 * d)) * 0.5) : 0.0;
    auto& v = s.OrdinatenWerte;
    if (std::abs(f1) > 1e-12)
        for (int i = 0; i <= IndexOfX(s, axes, s1); ++i)
            v[static_cast<std::size_t>(i)] *= f1;
    if (std::abs(f2) > 1e-12)
        for (int i = IndexOfX(s, axes, s2) + 1; i < n; ++i)
            v[static_cast<std::size_t>(i)] *= f2;
}

} // namespace

void LoadAsdFile(SpekList& list, const std::string& fileName)
{
    decodeAsdFile(list, readWholeFile(fileName), fileName);
}

void decodeAsdFile(SpekList& list, Bytes bytes, const std::string& fileName)
{
    const std::string id = asciiUpper(leadingText(bytes, 0, 3));
    if (id.find("AS") == std::string::npos)
        return;
    const bool singles = id.find("ASD") != std::string::npos;
    ByteReader r(bytes);
    SpekPtr s = newReaderRecord(fileName, 74, "asd_terraspec");
    s->xachse = xunit::Nanometer;
    s->yachse = yunit::Reflectance;
    s->Methode = method::Nir;
    s->StartX = r.at(191).f32le();
    s->dX = r.at(195).f32le();
    const std::size_t n = r.at(204).u16le();
    // Without a step (or with a broken axis) the file gives no spectrum.
    if (!std::isfinite(s->StartX) || !std::isfinite(s->dX) || s->dX == 0)
        return;

    constexpr std::uint64_t ValuesAt = 484;
    if (singles) {
        s->OrdinatenWerte = readAsdValues(r, ValuesAt, n, false);
        s->AnzahlWerte = static_cast<std::int32_t>(s->OrdinatenWerte.size());
    } else {
        const double s1 = r.at(444).f32le();
        const double s2 = r.at(448).f32le();
        std::vector<double> sample = readAsdValues(r, ValuesAt, n, true);
        const std::uint64_t referenceAt = (sample.empty() ? 452 : ValuesAt + 8 * n) + 20;
        const std::vector<double> reference = readAsdValues(r, referenceAt, n, true);
        for (std::size_t i = 0; i < reference.size() && i < sample.size(); ++i)
            sample[i] = SafeDiv(sample[i], reference[i]);
        s->OrdinatenWerte = std::move(sample);
        s->AnzahlWerte = static_cast<std::int32_t>(s->OrdinatenWerte.size());
        if (!s->OrdinatenWerte.empty())
            correctSplices(*s, s1, s2);
    }
    applyStorageConversion(*s);
    appendIfEnoughValues(list, std::move(s));
}

} // namespace ardeno
