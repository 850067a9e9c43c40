/*
 * Turns the bytes of an SPE camera file into one spectrum per stripe of each frame. The decoder
 * checks the signature, reads fixed header offsets, lets an optional XML footer override the
 * exposure time and the pixel calibration, and settles a single x axis for the whole file. Only
 * then does it walk the pixel data in file order, with one reader moving from stripe to stripe.
 * The errors it raises over header, footer or calibration therefore come before the first spectrum
 * is added to the list.
 */
#include "formats/WinSpecSpeReader.h"

#include "formats/ReaderSteps.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Prompts.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace ardeno {

namespace {

constexpr std::int32_t SpeSignature = 0x01234567;
constexpr std::size_t HeaderSize = 4100;

// A Single as the decimal number it was written as (0.1f gives 0.1, not 0.100000001490116).
double shortestDouble(float f)
{
    // Infinity and NaN become 0, which later leaves out the exposure text.
    if (!std::isfinite(f))
        return 0;
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}

// The text between the first `open` and the `close` after it, or nothing.
bool textBetween(std::string_view text, std::string_view open, std::string_view close, std::string_view& out)
{
    const auto start = text.find(open);
    if (start == std::string_view::npos)
        return false;
    const auto from = start + open.size();
    const auto end = text.find(close, from);
    if (end == std::string_view::npos)
        return false;
    out = text.substr(from, end - from);
    return true;
}

// Empty wavelengths mean that the header's polynomial, or else the bare pixel number, supplies the
// axis.
struct Footer {
    double exposureMs = -1; // -1: not given
    std::vector<double> wavelengths;
};

Footer readFooter(std::string_view xml)
{
    Footer footer;
    std::string_view exposure;
    // The opening tag is searched without its '>' so that attributes may follow the name; the
    // number starts behind the first '>'. A content of 100 gives 100 ms, which the decoder turns
    // into 0.1 s.
    if (textBetween(xml, "<ExposureTime", "</ExposureTime>", exposure)) {
        const auto gt = exposure.find('>');
        if (gt != std::string_view::npos)
            footer.exposureMs = readNumber(trimBlanks(exposure.substr(gt + 1)));
    }
    std::string cleaned(xml);
    constexpr std::string_view preserve = " xml:space=\"preserve\"";
    // With the attribute erased, the tag matches the exact "<Wavelength>" searched below. The
    // search resumes at the erased position, because the text behind it has moved up to there.
    for (auto at = cleaned.find(preserve); at != std::string::npos; at = cleaned.find(preserve, at))
        cleaned.erase(at, preserve.size());
    std::string_view list;
    if (textBetween(cleaned, "<Wavelength>", "</Wavelength>", list)) {
        // "400.1,400.6" gives two values: the first pass cuts at the comma, the second finds none
        // and stops. A trailing comma adds no value, since the list is then empty.
        while (!list.empty()) {
            const auto comma = list.find(',');
            footer.wavelengths.push_back(readNumber(trimBlanks(list.substr(0, comma))));
            if (comma == std::string_view::npos)
                break;
            list.remove_prefix(comma + 1);
        }
    }
    return footer;
}

// Bytes per pixel. 0 marks an unsupported type, which the decoder must reject before readValues,
// whose default branch takes whatever is left as UInt16.
std::size_t valueSize(int dataType)
{
    switch (dataType) {
    case 0: // Single
    case 1: // Int32
        return 4;
    case 2: // Int16
    case 3: // UInt16
        return 2;
    default:
        return 0;
    }
}

// The values of one stripe, from its little-endian bytes.
void readValues(std::string_view raw, int dataType, std::vector<double>& out)
{
    // The count comes from out, so the caller sizes it first, and raw must hold that many values
    // of valueSize bytes.
    const auto* b = reinterpret_cast<const std::uint8_t*>(raw.data());
    const std::size_t n = out.size();
    switch (dataType) {
    case 0:
    case 1:
        for (std::size_t k = 0; k < n; ++k, b += 4) {
            const std::uint32_t bits = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                       static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
            if (dataType == 0)
                out[k] = std::bit_cast<float>(bits);
            else
                out[k] = static_cast<std::int32_t>(bits);
        }
        break;
    case 2:
        // The step through UInt16 and then Int16 restores the sign: the bytes FF FF give -1 here
        // and 65535 in the default branch.
        for (std::size_t k = 0; k < n; ++k, b += 2)
            out[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | b[1] << 8));
        break;
    default:
        for (std::size_t k = 0; k < n; ++k, b += 2)
            out[k] = static_cast<std::uint16_t>(b[0] | b[1] << 8);
        break;
    }
}

} // namespace

void decodeWinSpecSpe(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const ByteReader in(bytes);
    // The signature ends at byte 3000, so the size test has to come first. A mismatch only shows a
    // message and returns, while damage found later throws.
    if (bytes.size() < 3000 || in.at(2996).i32le() != SpeSignature) {
        prompts().showMessage(std::string(SpeWrongFormat));
        return;
    }
    in.need(HeaderSize);

    double exposureSeconds = shortestDouble(in.at(10).f32le());
    const int xdim = in.at(42).u16le();
    const int dataType = in.at(108).i16le();
    const int ydim = in.at(656).u16le();
    const std::uint64_t footerOffset = in.at(678).u64le();
    const int frames = in.at(1446).u16le();
    int startx = in.at(1512).u16le();
    int groupx = in.at(1516).u16le();
    ByteReader header = in;
    std::string unit(trimBlanks(ReadCharsAt(header, 3018, 40)));
    int order = in.at(3101).u8();
    // A blank unit is handled as plain unbinned pixels counted from 1. Order 1 still takes c0 and
    // c1 from the header.
    if (unit.empty()) {
        unit = "PIXEL";
        order = 1;
        startx = 1;
        groupx = 1;
    }
    // A binning of 0 would put every pixel on one x.
    groupx = std::max(groupx, 1);
    // At most c0 .. c5: the next Double of the header is the laser wavelength.
    std::array<double, 6> c{};
    // Order n means n + 1 coefficients. Six Doubles from 3263 end at 3263 + 48 = 3311, where the
    // laser wavelength is read.
    const int given = std::min(order + 1, 6);
    ByteReader coefficients = in.at(3263);
    for (int k = 0; k < given; ++k)
        c[static_cast<std::size_t>(k)] = coefficients.f64le();
    // With c0 alone the polynomial would be constant and put all pixels on one x; a slope of 1
    // keeps them apart.
    if (given == 1)
        c[1] = 1.0;
    const double laser = in.at(3311).f64le();

    if (xdim < 1 || ydim < 1)
        throw ReadError("The SPE file holds no pixels (" + std::to_string(xdim) + " x " + std::to_string(ydim) + ")");
    if (valueSize(dataType) == 0)
        throw ReadError("SPE data type " + std::to_string(dataType) + " is not supported");

    const bool hasFooter = footerOffset != 0;
    Footer footer;
    if (hasFooter) {
        // Must precede the view below: the unsigned subtraction for its length would wrap around
        // for an offset past the end.
        if (footerOffset >= bytes.size())
            throw ReadError("The SPE footer lies outside the file");
        const std::string_view xml(reinterpret_cast<const char*>(bytes.data()) + footerOffset,
                                   bytes.size() - footerOffset);
        footer = readFooter(xml);
        // Wavelengths and pixel values are paired by index, so the counts have to agree.
        if (!footer.wavelengths.empty() && footer.wavelengths.size() != static_cast<std::size_t>(xdim))
            throw ReadError("The SPE footer gives " + std::to_string(footer.wavelengths.size()) +
                            " wavelengths for " + std::to_string(xdim) + " pixels");
        if (footer.exposureMs >= 0)
            exposureSeconds = footer.exposureMs / 1000.0;
    }

    // The pixel number X of pixel p (from 1) within the binned region of interest, and the
    // calibration polynomial at X.
    const auto pixelX = [&](int p) {
        // The centre of the binned pixels: with startx 101 and groupx 4, p = 1 covers pixels 101
        // to 104 and gives 4 - 1.5 + 100 = 102.5.
        return static_cast<double>(p) * groupx - (groupx - 1) / 2.0 + (startx - 1);
    };
    const auto polynomial = [&](double X) {
        return c[0] + X * (c[1] + X * (c[2] + X * (c[3] + X * (c[4] + X * c[5]))));
    };

    const std::string upperUnit = asciiUpper(unit);
    const bool pixelUnit = upperUnit == "PIXEL";
    // False only for the unit PIXEL with c0 equal to 0 or 1 and no footer. The axis is then given
    // directly by a start and a step, without a grid.
    const bool asPairs = !pixelUnit || (c[0] != 0 && c[0] != 1) || hasFooter;
    std::vector<double> commonX;
    // Footer wavelengths take precedence over the polynomial, which is used only when c0 is above
    // 1. Otherwise commonX stays empty, and that is what the first branch below tests.
    if (!footer.wavelengths.empty()) {
        commonX = std::move(footer.wavelengths);
    } else if (c[0] > 1) {
        commonX.resize(static_cast<std::size_t>(xdim));
        for (int p = 1; p <= xdim; ++p)
            commonX[static_cast<std::size_t>(p - 1)] = polynomial(pixelX(p));
    }
    int xachse = xunit::Nanometer;
    int methode = method::Fluorescence;
    std::string text3;
    if (asPairs && commonX.empty()) {
        // Nothing calibrates the pixels: the spectra stay on the pixel axis.
        commonX.resize(static_cast<std::size_t>(xdim));
        for (int p = 1; p <= xdim; ++p)
            commonX[static_cast<std::size_t>(p - 1)] = pixelX(p);
        xachse = xunit::Pixel;
    } else if (asPairs && upperUnit.find("WAVENUMBER") != std::string::npos) {
        // Written as !(x > 0) so that NaN is caught along with zero and negative values before the
        // division. 500 nm becomes 20000 1/cm.
        if (std::any_of(commonX.begin(), commonX.end(), [](double x) { return !(x > 0); }))
            throw ReadError("The SPE calibration gives wavelengths at or below 0");
        for (double& x : commonX)
            x = 1e7 / x;
        xachse = xunit::Wavenumber;
    } else if (asPairs && upperUnit.find("RAMAN") != std::string::npos) {
        if (!(laser > 1))
            throw ReadError("The SPE file gives no laser wavelength for its Raman shift axis");
        if (std::any_of(commonX.begin(), commonX.end(), [](double x) { return !(x > 0); }))
            throw ReadError("The SPE calibration gives wavelengths at or below 0");
        // The shift is the laser's wavenumber minus that of the pixel: a 532 nm laser and a pixel
        // at 560 nm give about 18797 - 17857 = 940 1/cm.
        for (double& x : commonX)
            x = 1e7 / laser - 1e7 / x;
        xachse = xunit::RamanShift;
        methode = method::Raman;
        text3 = "Raman Shift [1/cm]";
    }
    // Comes after the branches because it overrides their choice: without a footer, the unit PIXEL
    // labels the axis as pixels even when the polynomial supplied the x values.
    if (!hasFooter && pixelUnit)
        xachse = xunit::Pixel;

    const std::string base = fileBaseName(fileName);
    const std::string datum = fileDateText(fileName);
    std::string exposureText;
    if (exposureSeconds > 0)
        exposureText = "Exposure Time: " + FloatToStr(exposureSeconds).substr(0, 6) + " sec";

    // Every spectrum of the file lies on the same x: the grid is worked out once.
    PairGrid grid;
    const bool gridded = asPairs && grid.build(commonX);
    ByteReader data = in.at(HeaderSize);
    std::vector<double> y;
    for (int f = 0; f < frames; ++f) {
        for (int s = 0; s < ydim; ++s) {
            SpekPtr spek = NewSpek();
            spek->DateiName = fileName;
            spek->Typ = 33;
            spek->Text4 = "winspec_spe";
            spek->Datum = datum;
            spek->Loesungsmittel = "";
            spek->Methode = methode;
            spek->xachse = xachse;
            spek->yachse = yunit::Counts;
            // -1 stands for no laser wavelength; the comparison also sends NaN there.
            spek->Wellenlaenge = laser > 1 ? laser : -1.0;
            spek->BelichtungsZeit = exposureSeconds * 1000.0;
            spek->Text2 = exposureText;
            if (!text3.empty())
                spek->Text3 = text3;
            std::string legend = base;
            if (frames > 1)
                legend += " Frame " + std::to_string(f + 1);
            if (ydim > 1)
                legend += "; Stripe " + std::to_string(s + 1);
            spek->Text1 = legend;
            spek->LinienArt = static_cast<std::uint8_t>(PenStyle::Solid);

            y.resize(static_cast<std::size_t>(xdim));
            // Reading moves data on to the next stripe, so it has to happen even when the stripe
            // is dropped below for lack of a grid.
            readValues(data.bytes(static_cast<std::uint64_t>(xdim) * valueSize(dataType)), dataType, y);
            if (asPairs) {
                if (!gridded)
                    continue; // one point, or equal end points: no axis
                grid.apply(y, spek->OrdinatenWerte);
                spek->StartX = grid.startX();
                spek->dX = grid.dX();
                spek->AnzahlWerte = xdim;
                applyAxisOrientation(*spek);
            } else {
                spek->StartX = polynomial(pixelX(1));
                // Neighbouring binned pixels lie groupx apart in X, so the linear coefficient is
                // scaled by it: c1 = 0.5 and groupx = 2 give a step of 1.
                spek->dX = groupx * c[1];
                spek->OrdinatenWerte = y;
                spek->AnzahlWerte = xdim;
            }
            list.push_back(std::move(spek));
        }
    }
}

void LoadWinSpecSpeFile(SpekList& list, const std::string& fileName)
{
    // The decoder gets only a view of these bytes, so the vector has to live until it returns.
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    decodeWinSpecSpe(list, bytes, fileName);
}

} // namespace ardeno
