#include "formats/JascoJws.h"

#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Options.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <cmath>
#include <cstring>

namespace ardeno {

namespace {

constexpr std::uint8_t CompoundMagic[4] = {0xD0, 0xCF, 0x11, 0xE0};
constexpr std::uint8_t LegacyMagic[4] = {0x4C, 0x7E, 0x53, 0x20}; // "L~S "

// The y type codes of both kinds; other codes keep the kind's default.
void applyYType(Spek_Type& s, std::int32_t code)
{
    switch (code) {
    case 0:
    case 8: s.yachse = yunit::TransmittancePercent; break;
    case 2: s.yachse = yunit::Reflectance; break;
    case 3: s.yachse = yunit::Absorbance; break;
    case 14: s.yachse = yunit::Intensity; break;
    default: break;
    }
}

// A fixed-length text field: one character per byte, zero bytes left out.
std::string fixedText(const ByteReader& in, std::uint64_t offset, std::uint64_t n)
{
    ByteReader r = in.at(offset);
    std::string raw;
    for (const char c : r.bytes(n))
        if (c != '\0')
            raw += c;
    return cp1252ToUtf8(raw);
}

bool between(float v, double low, double high, bool inclusive)
{
    const double a = std::abs(static_cast<double>(v));
    return inclusive ? a >= low && a <= high : a > low && a < high;
}

// ---- compound document ---------------------------------------------------------------------

// The parameter block starts with the Int32 3, 1, 0, 1 (or 2 or 3), 1.
bool isParameterBlock(ByteReader at)
{
    const std::int32_t a = at.i32le(), b = at.i32le(), c = at.i32le(), d = at.i32le(), e = at.i32le();
    return a == 3 && b == 1 && c == 0 && d >= 1 && d <= 3 && e == 1;
}

void readCompound(Spek_Type& s, const ByteReader& in, double& lastX, const std::string& fileName)
{
    s.xachse = xunit::Nanometer;
    s.yachse = yunit::Absorbance;
    const std::uint16_t shift = in.at(30).u16le();
    if (shift < 9 || shift > 12)
        throw ReadError("Unsupported sector size (2^" + std::to_string(shift) + ") in " + fileName);
    const std::uint64_t base = 4ull << shift;
    const std::uint64_t size = in.size();

    // The parameter block, on a 64-byte step from four sectors in. A file without one gives
    // no spectrum.
    std::uint64_t block = base;
    while (block <= size && size - block >= 20 && !isParameterBlock(in.at(block)))
        block += 64;
    if (block > size || size - block < 20)
        return;
    ByteReader p = in.at(block + 20);
    const std::int32_t n = p.i32le();
    s.StartX = p.f64le();
    lastX = p.f64le();
    s.dX = p.f64le();
    p.skip(4);
    const std::int32_t yType = p.i32le();
    p.skip(4);
    switch (p.i32le()) {
    case 2: s.xachse = xunit::Wavenumber; break;
    case 14:
        s.xachse = xunit::RamanShift;
        s.Methode = method::Raman;
        break;
    default: break; // 0 and 3 name nanometres, as does anything unknown
    }
    applyYType(s, yType);
    if (n <= 0)
        return;

    // The values start at the first 64-byte step after the block (but one) holding a Single
    // that is not zero.
    std::uint64_t pos = block + 128;
    const auto singleAt = [&](std::uint64_t at) { return in.at(at).f32le(); };
    for (;; pos += 64) {
        if (pos > size || size - pos < 4)
            return;
        const float v = singleAt(pos);
        if (!std::isnan(v) && std::abs(v) > 1e-10)
            break;
    }

    // The walk: a value is kept while it or its successor is a regular number; two irregular
    // ones in a row (zeros, or absurdly large) stop the keeping until a regular one follows.
    auto& values = s.OrdinatenWerte;
    float l = singleAt(pos), m = l;
    bool haveM = false, stopped = false;
    for (pos += 4; static_cast<std::int64_t>(values.size()) < n && size - pos >= 4; pos += 4) {
        m = singleAt(pos);
        haveM = true;
        if (!std::isnan(l) && !std::isnan(m)) {
            if ((between(l, 1e-12, 1e15, false) || between(m, 1e-12, 1e15, false)) && !stopped)
                values.push_back(l);
            stopped = !between(l, 1e-12, 1e15, true) && !between(m, 1e-12, 1e15, true);
        }
        l = m;
    }
    // The last Single read completes the spectrum when it is regular and there is room.
    if (haveM && !std::isnan(m) && between(m, 1e-12, 1e15, true) && static_cast<std::int64_t>(values.size()) < n)
        values.push_back(m);
}

// ---- legacy flat file ----------------------------------------------------------------------

void readLegacy(Spek_Type& s, const ByteReader& in, double& lastX)
{
    s.xachse = xunit::Nanometer;
    s.yachse = yunit::Intensity;
    const bool r1 = fixedText(in, 32, 2) == "R1";
    const std::string bandwidth = fixedText(in, r1 ? 152 : 852, 7);
    const std::string speed = r1 ? fixedText(in, 200, 4) : fixedText(in, 916, 12);
    std::int64_t n;
    std::uint64_t valuesAt;
    if (r1) {
        s.dX = in.at(192).i32le() / 1000.0;
        n = in.at(212).u16le();
        lastX = in.at(252).f64le();
        s.StartX = in.at(260).f64le();
        valuesAt = 640;
    } else {
        n = in.at(132).i32le();
        s.StartX = in.at(136).f64le();
        lastX = in.at(144).f64le();
        s.dX = in.at(152).f64le();
        applyYType(s, in.at(164).i32le());
        const double xType = std::nearbyint(static_cast<double>(in.at(840).f32le()));
        if (xType == 0)
            s.xachse = xunit::Nanometer;
        else if (xType == 4)
            s.xachse = xunit::Wavenumber;
        // The values start at the first Single from 1720 on that is not zero.
        valuesAt = 1720;
        while (in.size() - std::min<std::uint64_t>(valuesAt, in.size()) >= 4 &&
               !(std::abs(in.at(valuesAt).f32le()) > 1e-10))
            valuesAt += 4;
    }

    if (!bandwidth.empty()) {
        s.Text2 = "Bandwidth: " + bandwidth + "; ";
        const std::string first = bandwidth.substr(0, bandwidth.find(' '));
        if (double w; tryReadNumber(first, w))
            s.Bandbreite = w;
    }
    if (!speed.empty())
        s.Text3 = "Speed: " + speed + (r1 ? "nm/min; " : "");
    if (r1) {
        if (const std::string sensitivity = fixedText(in, 160, 8); !sensitivity.empty())
            s.Text2 = s.Text2 + "Sensitivity: " + sensitivity + "; ";
        s.Text3 = s.Text3 + "Accumulations: " + std::to_string(in.at(214).u16le()) + "; ";
        if (const std::string solvent = fixedText(in, 376, 32); !solvent.empty())
            s.Loesungsmittel = solvent;
        if (const std::string name = fixedText(in, 320, 32); !name.empty() && !options().File_FilenameAsLegendtext)
            s.Text1 = name;
    }

    if (n > 0) {
        ByteReader v = in.at(valuesAt);
        enforce(static_cast<std::uint64_t>(n) <= v.remaining() / 4);
        s.OrdinatenWerte.resize(static_cast<std::size_t>(n));
        for (double& y : s.OrdinatenWerte)
            y = v.f32le();
    }
}

} // namespace

void LoadJascoJws(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const ByteReader in(bytes);
    const bool compound = bytes.size() >= 4 && std::memcmp(bytes.data(), CompoundMagic, 4) == 0;
    const bool legacy = bytes.size() >= 4 && std::memcmp(bytes.data(), LegacyMagic, 4) == 0;
    if (!compound && !legacy) {
        ShowMessage(fileName + "\n\n" + std::string(JascoNotRecognisedText));
        return;
    }
    SpekPtr spek = newReaderRecord(fileName, JascoJwsTyp, JascoJwsTag);
    Spek_Type& s = *spek;
    double lastX = s.StartX;
    if (compound)
        readCompound(s, in, lastX, fileName);
    else
        readLegacy(s, in, lastX);

    s.AnzahlWerte = static_cast<std::int32_t>(s.OrdinatenWerte.size());
    applyMethodFromUnits(s, {1, 2, 6, 12, 13}, {5, 9, 11}, {5});
    storeTransmittanceForm(s);
    orientByLastX(s, lastX);
    appendIfEnoughValues(list, std::move(spek));
}

void LoadJascoJwsFile(SpekList& list, const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    LoadJascoJws(list, bytes, fileName);
}

} // namespace ardeno
