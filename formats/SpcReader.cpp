/*
 * Turns the bytes of a .spc file into spectrum records appended to the caller's list. The first
 * 124 bytes decide which of four readers runs: three build a single record from fixed offsets,
 * markers or keyword searches, while the GRAMS reader steps a stateful SpcIo through the subfiles.
 * In these readers the values must be in place before the axis direction or the transmittance
 * scale is settled, because both steps work on them. Failures found here leave as ReadError, and a
 * record enters the list once it is complete.
 */
#include "formats/SpcReader.h"

#include "formats/AsciiTextReader.h"
#include "formats/ReaderSteps.h"
#include "formats/SpcIo.h"

#include <core/Bytes.h>
#include <core/Errors.h>
#include <core/FileIO.h>
#include <core/Numbers.h>
#include <core/Options.h>
#include <core/Resample.h>
#include <core/Text.h>
#include <core/Utils.h>

#include <platform/Memory.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

namespace ardeno {

namespace {

// An empty name falls back to the file's base name, and the option forces that name even when the
// file carries one of its own.
std::string legendOrFileName(const std::string& fileName, std::string_view name)
{
    if (name.empty() || options().File_FilenameAsLegendtext)
        return fileBaseName(fileName);
    return std::string(name);
}

// Shared exit for an x axis that gives no start and step: fewer than two values, equal bounds, or
// numbers that are not finite. It does not return, so the code after a call may rely on the
// condition just tested.
[[noreturn]] void noStep(const std::string& fileName, std::size_t values)
{
    throw ReadError(fileName + ": the x axis of " + std::to_string(values) +
                    (values == 1 ? " value" : " values") + " has no step; the file can not be read");
}

// The stored form of transmittance (1) or reflectance (6) values: fractions while the largest
// value is at most 1.3, else percent (12, 13).
void storeTransmittanceOrReflectance(Spek_Type& s)
{
    // Starting at 0 makes an empty or wholly negative spectrum count as fractions. A NaN does not
    // become the maximum, since std::max keeps m when the comparison is false.
    double m = 0;
    for (const double v : s.OrdinatenWerte)
        m = std::max(m, v);
    // A largest value of 0.98 keeps the unit, while 97.5 switches it to percent. The caller must
    // have set Transmittance or Reflectance before, because whatever is not Reflectance becomes
    // TransmittancePercent here.
    if (m > 1.3)
        s.yachse = s.yachse == yunit::Reflectance ? yunit::ReflectancePercent : yunit::TransmittancePercent;
    applyStorageConversion(s);
}

// The method by the x and y codes: terahertz always, the other rows only while none is set.
void applyMethodRule(Spek_Type& s)
{
    const int x = s.xachse, y = s.yachse;
    const auto in = [](int v, std::initializer_list<int> set) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };
    if (x == xunit::TeraHertz)
        s.Methode = method::Terahertz;
    if (s.Methode != method::None)
        return;
    // The order of the wavenumber rows matters: y codes 5, 9, 10 and 11 give Raman before the last
    // row makes FTIR of the rest. A nanometer axis with y code 10 matches no row and keeps None.
    if (x == xunit::Nanometer && in(y, {1, 2, 6, 12, 13}))
        s.Methode = method::UvVis;
    else if (x == xunit::Nanometer && in(y, {5, 9, 11}))
        s.Methode = method::Fluorescence;
    else if (x == xunit::Wavenumber && in(y, {5, 9, 10, 11}))
        s.Methode = method::Raman;
    else if (x == xunit::Wavenumber)
        s.Methode = method::Ftir;
}

void reverseValues(Spek_Type& s)
{
    std::reverse(s.OrdinatenWerte.begin(), s.OrdinatenWerte.end());
}

// ---- Thermo Noran -------------------------------------------------------------------------

// Moves r past the next occurrence of the four bytes.
void skipPast(ByteReader& r, const char (&marker)[5], const std::string& fileName)
{
    // The length is given explicitly because the markers contain a zero byte; a view made from the
    // bare pointer would end there and match three bytes instead of four.
    const std::string_view want(marker, 4);
    const std::string_view rest(reinterpret_cast<const char*>(r.data() + r.pos()), r.remaining());
    const auto at = rest.find(want);
    if (at == std::string_view::npos)
        throw ReadError(fileName + ": a Thermo Noran section marker is missing; the file is damaged");
    r.skip(at + 4);
}

// n characters, the text ending at the first zero byte.
std::string countedChars(ByteReader& r, std::uint64_t n)
{
    // The read position moves on by n even if the text ends early at a zero byte, so the next
    // field is still found. Without a zero, find gives npos and substr takes the whole field.
    std::string_view b = r.bytes(n);
    return cp1252ToUtf8(b.substr(0, b.find('\0')));
}

void readNoran(SpekList& list, std::string_view bytes, const std::string& fileName)
{
    ByteReader r(bytes);
    SpekPtr spek = newReaderRecord(fileName, NoranFormatCode, NoranTag);
    Spek_Type& s = *spek;
    s.xachse = xunit::KiloElectronVolt;
    s.yachse = yunit::Counts;
    s.Methode = method::Xrf;

    // From here on the reads follow the layout of the file: length-prefixed texts and numbers in
    // sequence, with two markers as fixed points between them. Leaving out or reordering a read
    // shifts what follows it, up to the next marker.
    r.seek(21);
    const std::string sample = countedChars(r, r.u8());
    const double liveTime = r.f64le();
    skipPast(r, "\xFF\xFF\x02\x00", fileName);
    const std::string conditionClass = countedChars(r, r.u16le());
    const std::string condition = countedChars(r, r.u8());
    r.skip(1);
    skipPast(r, "\xFF\xFF\x01\x00", fileName);
    const std::string filterClass = countedChars(r, r.u16le());
    const std::string filter = countedChars(r, r.u8());
    // Steps over another length-prefixed field; the inner call reads its length and the outer one
    // skips that many bytes, which brings the position to the thickness.
    r.skip(r.u8());
    const double thickness = r.f64le();
    r.skip(112);

    s.Text1 = legendOrFileName(fileName, sample);
    std::string text2 = "Live Time: " + FloatToStr(liveTime) + "s";
    // The class name read before the condition tells whether that text really is a condition;
    // otherwise the live time stands alone. The filter below is treated the same way.
    if (conditionClass.find("CCondition") != std::string::npos)
        text2 += "; Cond.: " + condition;
    s.Text2 = text2;
    std::string text3;
    if (filterClass.find("CFilter") != std::string::npos)
        text3 = "Filter: " + filter;
    s.Text3 = text3 + "; thickness: " + FloatToStr(thickness) + "g/cm^2";
    // The energy scale is fixed, not read: value k lies at 0.41 + 0.02 * k keV, so a full set of
    // 1004 values ends at 20.47 keV.
    s.StartX = 0.41;
    s.dX = 0.02;
    // A shorter file gives the whole values it still holds: 402 remaining bytes make 100 counts,
    // and the last two bytes are left unread.
    const std::size_t n = std::min<std::size_t>(1004, r.remaining() / 4);
    s.OrdinatenWerte.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        s.OrdinatenWerte.push_back(r.i32le());
    s.AnzahlWerte = static_cast<std::int32_t>(n);
    list.push_back(std::move(spek));
}

// ---- Shimadzu binary ----------------------------------------------------------------------

void readShimadzuBinary(SpekList& list, std::string_view bytes, const std::string& fileName, float a, float b)
{
    ByteReader r(bytes);
    SpekPtr spek = newReaderRecord(fileName, ShimadzuSpcFormatCode, ShimadzuSpcTag);
    Spek_Type& s = *spek;
    // A code outside 1 to 3 leaves the y unit that newReaderRecord gave the record.
    switch (r.at(2).u16le()) {
    case 1: s.yachse = yunit::Transmittance; break;
    case 2: s.yachse = yunit::Absorbance; break;
    case 3: s.yachse = yunit::Intensity; break;
    default: break;
    }
    std::string date;
    // Zero bytes are dropped wherever they stand in the 16-byte field, so characters after a zero
    // are kept, unlike in countedChars.
    for (const char c : r.at(100).bytes(16))
        if (c != '\0')
            date += c;
    s.Datum = cp1252ToUtf8(date);

    // The data follow the count of points; ten plausible values in a row locate them.
    r.seek(116);
    std::uint64_t c = 0;
    do {
        const float v = r.f32le();
        if (std::abs(v) > 1e-6f && std::abs(v) < 250.0f)
            ++c;
    } while (c < 10 && r.pos() + 1 < r.size());
    applyMethodRule(s);

    r.seek(r.pos() - 4 * c - 2);
    const std::uint16_t stored = r.u16le();
    // A count beyond the file takes the whole values that remain.
    const std::size_t n = std::min<std::size_t>(stored, r.remaining() / 4);
    // Both counts must exceed 1 because a count minus 1 divides the range below, and equal bounds
    // would give a step of 0.
    if (stored <= 1 || n <= 1 || a == b)
        noStep(fileName, n);
    s.OrdinatenWerte.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        s.OrdinatenWerte.push_back(r.f32le());
    s.AnzahlWerte = static_cast<std::int32_t>(n);
    // The record runs upwards with a positive step whichever way the scan went. With a above b the
    // lower bound b becomes the start, and the values are reversed so that the first one belongs
    // to it.
    if (a > b) {
        s.StartX = b;
        s.dX = (static_cast<double>(a) - b) / (static_cast<double>(n) - 1);
        reverseValues(s);
    } else {
        s.StartX = a;
        // Bounds of 200 and 800 with a stored count of 601 give a step of 1.
        s.dX = (static_cast<double>(b) - a) / (static_cast<double>(stored) - 1);
    }
    if (s.yachse == yunit::Transmittance)
        storeTransmittanceOrReflectance(s);
    list.push_back(std::move(spek));
}

// ---- Shimadzu compound file ---------------------------------------------------------------

// Delphi-style text positions: 1-based, 0 when absent.
std::size_t posOf(std::string_view what, std::string_view in)
{
    const auto p = in.find(what);
    return p == std::string_view::npos ? 0 : p + 1;
}

// Copy(s, index, count): index below 1 counts as 1; a count below 1 gives nothing.
std::string_view copyOf(std::string_view s, std::size_t index, std::ptrdiff_t count)
{
    // The count is signed so that callers can pass a position minus 2: an absent keyword then
    // gives -2 and an empty text instead of a huge unsigned length. An index of 0, also from a
    // failed search, starts at the first character. For example, copyOf("abcdef", 2, 3) is "bcd".
    if (count <= 0)
        return {};
    const std::size_t from = index == 0 ? 0 : index - 1;
    if (from >= s.size())
        return {};
    return s.substr(from, static_cast<std::size_t>(count));
}

// Delete(s, 1, Pos(':', s) + 1): everything up to the character after the first ':'.
std::string_view afterColon(std::string_view s)
{
    // For "Range: 200" the colon is at position 6, so seven characters go and "200" remains.
    // Without a colon the position is 0 and one character is still removed; the minimum keeps the
    // cut inside a short or empty text.
    const std::size_t cut = std::min(s.size(), posOf(":", s) + 1);
    return s.substr(cut);
}

double numberBefore(std::string_view s, std::string_view keyword)
{
    // Takes the text before the keyword less the one character that separates them: in "200 to
    // 800" the word "to" is at position 5, so three characters, "200", are read. The cast comes
    // before the subtraction so that a missing keyword gives -2, and readNumber then receives an
    // empty text.
    return readNumber(copyOf(s, 1, static_cast<std::ptrdiff_t>(posOf(keyword, s)) - 2));
}

void readShimadzuCompound(SpekList& list, std::string_view bytes, const std::string& fileName)
{
    constexpr std::size_t TextStart = 9000, TextTail = 100;
    // This check must come before the text view is cut, because the unsigned subtraction of both
    // constants would wrap for a smaller file.
    if (bytes.size() < TextStart + TextTail)
        throw ReadError(fileName + ": the Shimadzu file is too short for its settings; the file is damaged");
    SpekPtr spek = newReaderRecord(fileName, ShimadzuSpcFormatCode, ShimadzuSpcTag);
    Spek_Type& s = *spek;
    s.Datum = "";
    const std::string_view t = bytes.substr(TextStart, bytes.size() - TextStart - TextTail);

    s.yachse = yunit::Absorbance;
    std::string_view mode = afterColon(copyOf(t, posOf("Measuring Mode", t), 40));
    // Ending the text before "Slit" keeps the next setting in the 40-character window out of the
    // mode. If "Slit" is not in the window, the mode becomes empty and the default, absorbance,
    // stands.
    mode = copyOf(mode, 1, static_cast<std::ptrdiff_t>(posOf("Slit", mode)) - 2);
    if (mode.find("Transmittance") != std::string_view::npos)
        s.yachse = yunit::Transmittance;
    if (mode.find("Reflectance") != std::string_view::npos)
        s.yachse = yunit::Reflectance;
    if (mode.find("Absorbance") != std::string_view::npos)
        s.yachse = yunit::Absorbance;

    std::string_view range = afterColon(copyOf(t, posOf("Wavelength Range", t), 50));
    const double start = numberBefore(range, "to");
    // Removes everything through "to", so that of "200 to 800 Scan" the part " 800 Scan" remains
    // and the second number can be read in front of "Scan".
    range = range.substr(std::min(range.size(), posOf("to", range) + 1));
    const double end = numberBefore(range, "Scan");
    const std::string_view sampling = afterColon(copyOf(t, posOf("Sampling Interval", t), 50));
    const double step = numberBefore(sampling, "Auto");

    // Both ends of the range count: 200 to 800 in steps of 0.5 gives 600 / 0.5 + 1 = 1201 values.
    // Rounding absorbs the small error of the division.
    const double count = std::nearbyint(std::abs(end - start) / step + 1);
    // Testing after the division is enough, since a zero step in floating point yields an infinity
    // or NaN rather than a trap. A bound that is not finite shows up in count and is refused here
    // too.
    if (!std::isfinite(step) || step == 0 || !std::isfinite(count))
        noStep(fileName, 0);

    // The values: the first offset from 13 bytes into "Arial" on where five doubles 24 bytes
    // apart all look like data.
    ByteReader r(bytes);
    // posOf counts from 1, so adding 12 gives the 13 bytes. If "Arial" is absent, the search
    // begins at offset 9012.
    const std::uint64_t base = posOf("Arial", t) + TextStart + 12;
    std::uint64_t dataStart = base;
    // Tries offsets 8 bytes apart and tests the doubles at 0, 24, 48, 72 and 96 bytes from each.
    // The first must also stay below 1e5; the others need only exceed 1e-8 in size. The loop has
    // no bound of its own, so ending without a match depends on ByteReader refusing reads past the
    // end.
    for (std::uint64_t k = 0;; ++k) {
        const std::uint64_t at = base + 8 * k;
        const double w = r.at(at).f64le();
        bool found = w != 0 && std::abs(w) > 1e-8 && std::abs(w) < 1e5;
        for (int j = 1; j < 5 && found; ++j)
            found = std::abs(r.at(at + 24 * j).f64le()) > 1e-8;
        if (found) {
            dataStart = at;
            break;
        }
    }
    const double wholeValues = static_cast<double>((bytes.size() - dataStart) / 8);
    // The limits are applied as doubles before the cast, because a huge or negative count does not
    // fit std::size_t. A negative step makes count negative or tiny and so ends in noStep.
    const auto n = static_cast<std::size_t>(std::max(0.0, std::min(count, wholeValues)));
    if (n <= 1)
        noStep(fileName, n);
    r.seek(dataStart);
    s.OrdinatenWerte.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double v = r.f64le();
        s.OrdinatenWerte.push_back(std::abs(v) <= 1e-8 || std::abs(v) >= 1e6 ? 0.0 : v);
    }
    s.AnzahlWerte = static_cast<std::int32_t>(n);
    s.dX = step;
    // The values are taken to run from the end of the range back to its start. For 800 to 200 the
    // first value thus belongs to 200 and the order already ascends; for 200 to 800 it belongs to
    // 800 and the values must be reversed.
    if (start > end) {
        s.StartX = end;
    } else {
        s.StartX = start;
        reverseValues(s);
    }
    if (s.yachse == yunit::Transmittance || s.yachse == yunit::Reflectance)
        storeTransmittanceOrReflectance(s);
    list.push_back(std::move(spek));
}

// ---- GRAMS SPC ----------------------------------------------------------------------------

constexpr std::string_view WavenumberLabels =
    "delta wave# (rcm-1) wavelength(d(1/cm)) raman shift(cm-1) wavenumber (cm-1) ";

bool labelIsWavenumber(const SpcIo& io)
{
    // The label is looked up inside the list of known labels, not the other way round, so a
    // fragment such as "cm-1" is enough. An empty label would be found in any text and is
    // therefore excluded first.
    const std::string label = asciiLower(io.XLabel());
    return !label.empty() && WavenumberLabels.find(label) != std::string_view::npos;
}

// Seconds per unit of a z axis that is a time; 0 for other units.
double secondsPerZUnit(int zType)
{
    switch (zType) {
    case spc::spcXSecs: return 1;
    case spc::spcXMinuts: return 60;
    case spc::spcXMSec: return 0.001;
    case spc::spcXUSec: return 0.000001;
    case spc::spcXHours: return 3600;
    default: return 0;
    }
}

// One rule for log lines: where key occurs in a line, matched with case, the number of that line
// times factor goes into the header field that the member pointer selects.
struct LogKey {
    std::string_view key;
    double SpekHeader::*field;
    double factor;
};

// Case separates two entries with different factors: 0.5 after "Exposure_time=" is stored as 500,
// after "Exposure_Time=" as 0.5. The whole table is tried on a line, so several keys may match,
// and the later entry wins where they share a field.
const LogKey LogKeys[] = {
    {"Exposure_Length=", &SpekHeader::BelichtungsZeit, 1},
    {"Exposure_Length_ms=", &SpekHeader::BelichtungsZeit, 1},
    {"Laser=", &SpekHeader::Wellenlaenge, 1},
    {"Exposure_time=", &SpekHeader::BelichtungsZeit, 1000},
    {"Stage_X_Position", &SpekHeader::xPosition, 1},
    {"Stage_Y_Position", &SpekHeader::yPosition, 1},
    {"Stage_Z_Position", &SpekHeader::zPosition, 1},
    {"Exposure_Length = ", &SpekHeader::BelichtungsZeit, 1},
    {"Laser_Wavelength", &SpekHeader::Wellenlaenge, 1},
    {"X = ", &SpekHeader::xPosition, 1},
    {"Y = ", &SpekHeader::yPosition, 1},
    {"Z = ", &SpekHeader::zPosition, 1},
    {"EXCIT_LINE", &SpekHeader::Wellenlaenge, 1},
    {"TIME = ", &SpekHeader::BelichtungsZeit, 1},
    {"Integration Time=", &SpekHeader::BelichtungsZeit, 1},
    {"RAMANWL", &SpekHeader::Wellenlaenge, 1},
    {"EX_SLIT", &SpekHeader::ExBandbreite, 1},
    {"EM_SLIT", &SpekHeader::EmBandbreite, 1},
    {"EX_WL", &SpekHeader::Wellenlaenge, 1},
    {"EM_WL", &SpekHeader::Wellenlaenge, 1},
    {"Exposure_Time=", &SpekHeader::BelichtungsZeit, 1},
};

void eraseAll(std::string& s, std::string_view what)
{
    // The search resumes at p, not behind it, because the erase has moved the following text up to
    // that position.
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p))
        s.erase(p, what.size());
}

// The log's "key=value" lines set exposure, wavelengths, slits and stage positions.
void applyLogKeys(Spek_Type& s)
{
    for (const std::string& line : s.LogText) {
        const auto eq = line.find('=');
        std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
        // These labels must go before the cut at the first 's', since "Laser:" itself contains
        // one. A line "Laser=Laser: 532 nm" thus becomes " 532 nm", loses its unit at "nm" and is
        // trimmed to "532".
        eraseAll(value, "Time:");
        eraseAll(value, "Laser:");
        if (const auto p = value.find('s'); p != std::string::npos)
            value.erase(p);
        if (const auto p = value.find("nm"); p != std::string::npos)
            value.erase(p);
        value = std::string(trimBlanks(value));
        double v;
        // v is looked at only after a successful read, and a line without a finite number changes
        // no field. When several lines carry the same key, the last one counts.
        const bool isNumber = tryReadNumber(value, v) && std::isfinite(v);
        for (const LogKey& k : LogKeys)
            if (isNumber && line.find(k.key) != std::string::npos)
                s.*k.field = v * k.factor;
    }
}

// Evenly spaced x: the direction the unit runs in, the values turned to match.
void evenAxis(Spek_Type& s, const SpcIo& io, const std::string& fileName)
{
    bool descending = false;
    switch (io.XType()) {
    case spc::spcXWaven: s.xachse = xunit::Wavenumber; descending = true; break;
    case spc::spcXNMetr: s.xachse = xunit::Nanometer; break;
    case spc::spcXRamans:
        s.xachse = xunit::RamanShift;
        s.Text3 = RamanShiftTitle;
        s.Methode = method::Raman;
        descending = true;
        break;
    case spc::spcXeV: s.xachse = xunit::ElectronVolt; break;
    default:
        // An arbitrary x unit is decided by the label of the axis; other units not listed here are
        // taken as nanometers.
        if (io.XType() == spc::spcXArb && labelIsWavenumber(io)) {
            s.xachse = xunit::Wavenumber;
            descending = true;
        } else {
            s.xachse = xunit::Nanometer;
        }
    }
    const double f = io.FirstPoint(), l = io.LastPoint();
    const std::size_t count = s.OrdinatenWerte.size();
    // The values must be loaded before this function runs, as their number sets the step. Fewer
    // than two would make the divisor below 0 or negative.
    if (count <= 1 || !std::isfinite(f) || !std::isfinite(l) || f == l)
        noStep(fileName, count);
    const double n1 = static_cast<double>(count) - 1;
    // Wavenumber and Raman shift axes run downwards, the others upwards. Nanometers stored from
    // 800 to 200 in 601 values become start 200, step 1 and reversed values; wavenumbers from 400
    // to 4000 in 3601 values become start 4000, step -1, also reversed. Data already in the wanted
    // direction stay as they are.
    if (!descending) {
        if (l >= f) {
            s.StartX = f;
            s.dX = (l - f) / n1;
        } else {
            s.StartX = l;
            s.dX = (f - l) / n1;
            reverseValues(s);
        }
    } else if (l > f) {
        s.StartX = l;
        s.dX = (f - l) / n1;
        reverseValues(s);
    } else {
        s.StartX = f;
        s.dX = (l - f) / n1;
    }
}

// Explicit x: the pairs put on an even grid from the first to the last x.
void explicitAxis(Spek_Type& s, const SpcIo& io, const std::string& fileName)
{
    switch (io.XType()) {
    case spc::spcXRamans:
        s.xachse = xunit::RamanShift;
        s.Text3 = RamanShiftTitle;
        s.Methode = method::Raman;
        break;
    case spc::spcXWaven: s.xachse = xunit::Wavenumber; break;
    case spc::spcXeV: s.xachse = xunit::ElectronVolt; break;
    default:
        s.xachse = io.XType() == spc::spcXArb && labelIsWavenumber(io) ? xunit::Wavenumber : xunit::Nanometer;
    }
    const std::vector<float> xs = io.XPoints();
    const std::vector<float> ys = io.YPoints();
    std::vector<double> x(xs.begin(), xs.end()), y(ys.begin(), ys.end());
    const std::size_t n = x.size();
    // An x that is not finite is refused before resampling, since it would leave no usable grid.
    for (const double v : x)
        if (!std::isfinite(v))
            noStep(fileName, n);
    EquidistantValues grid;
    if (!resamplePairs(x, y, grid))
        noStep(fileName, n);
    s.StartX = grid.StartX;
    s.dX = grid.dX;
    s.OrdinatenWerte = std::move(grid.values);
    // These units run downwards, so the grid is turned round its ends: start 500 with step 2 and
    // 101 values becomes start 700 with step -2. The new start is computed before the sign changes
    // and relies on the grid having as many values as there were pairs.
    if (s.xachse == xunit::Wavenumber || s.xachse == xunit::RamanShift) {
        s.StartX += s.dX * (static_cast<double>(n) - 1);
        s.dX = -s.dX;
        reverseValues(s);
    }
}

void applyYType(Spek_Type& s, int yType)
{
    switch (yType) {
    case spc::spcYArb: s.yachse = yunit::ArbitraryUnits; break;
    case spc::spcYAbsrb: s.yachse = yunit::Absorbance; break;
    case spc::spcYKMonk:
        s.yachse = yunit::KubelkaMunk;
        s.Methode = method::Ftir;
        break;
    case spc::spcYCount: s.yachse = yunit::Counts; break;
    case spc::spcYLogdr:
        s.yachse = yunit::Log1R;
        s.Methode = method::Ftir;
        break;
    case spc::spcYExtCf: {
        s.yachse = yunit::Epsilon;
        s.Methode = method::UvVis;
        // Scaled so that the largest epsilon is an absorbance of log10(20).
        double m = 0;
        for (const double v : s.OrdinatenWerte)
            m = std::max(m, v);
        // The quotient equals log10(20) / m, about 1.301 / m: a largest epsilon of 13010 gives a
        // cd near 1e-4. The unit stays Epsilon while the values become absorbances, and cd keeps
        // the factor between them. The maximum must therefore be taken before the values are
        // scaled.
        s.cd = SafeDiv(std::log(0.05), -m * std::log(10.0));
        s.Konzentration = s.cd / s.Schichtdicke;
        for (double& v : s.OrdinatenWerte) {
            if (std::abs(v) <= 1e-12)
                v = 1000;
            v *= s.cd;
        }
        break;
    }
    case spc::spcYTrans:
        s.yachse = yunit::Transmittance;
        storeTransmittanceOrReflectance(s);
        break;
    case spc::spcYReflec:
        s.yachse = yunit::Reflectance;
        storeTransmittanceOrReflectance(s);
        break;
    case spc::spcYEmisn:
        s.yachse = yunit::Intensity;
        s.Methode = method::Fluorescence;
        break;
    default: s.yachse = yunit::Intensity; break;
    }
}

void applyTechnique(Spek_Type& s, int technique)
{
    // Called last, so a technique named in the file overrides the method derived from the units:
    // an absorbance spectrum over wavenumbers gets FTIR from applyMethodRule and becomes NIR here.
    // Other codes leave that choice alone.
    switch (technique) {
    case spc::spcTechFTIR: s.Methode = method::Ftir; break;
    case spc::spcTechNIR: s.Methode = method::Nir; break;
    case spc::spcTechUV: s.Methode = method::UvVis; break;
    case spc::spcTechXry: s.Methode = method::Xrf; break;
    case spc::spcTechRmn: s.Methode = method::Raman; break;
    case spc::spcTechFlr: s.Methode = method::Fluorescence; break;
    case spc::spcTechCD: s.Methode = method::Cd; break;
    default: break;
    }
}

void readGrams(SpekList& list, SpcIo& io, const std::string& fileName)
{
    const bool even = io.FileType() == spc::spcFileTypeEven;
    const int count = io.NumSubfiles();
    // The memory of every subfile's values, made ready at once before they are read.
    std::vector<std::vector<double>> values(even ? static_cast<std::size_t>(count) : 0);
    if (even) {
        std::vector<platform::WritableRange> ranges;
        ranges.reserve(values.size());
        for (int i = 0; i < count; ++i) {
            io.SetSubFileIndex(i);
            std::vector<double>& v = values[static_cast<std::size_t>(i)];
            // Memory is reserved without creating elements, and the ranges describe capacity, not
            // size. Moving the vector into its record later hands over this same buffer, so the
            // values land in the memory prepared here; a copy would lose that.
            v.reserve(static_cast<std::size_t>(io.NumPoints()));
            ranges.push_back({v.data(), v.capacity() * sizeof(double)});
        }
        platform::prepareForWriting(ranges);
    }
    const double factor = secondsPerZUnit(io.ZType());
    const double date = io.Date();
    const std::string dateText = date != 0 ? dateTimeText(date) : std::string();
    std::string comment = io.Comment();
    std::string upperComment = asciiUpper(comment);
    // A comment with this phrase, in upper or lower case, is dropped like an empty one, so the
    // legend falls back to the file name.
    if (comment.empty() || upperComment.find("EMISSION ACQUISITION") != std::string::npos)
        comment.clear();
    const std::string legend = legendOrFileName(fileName, comment);
    double firstTime = -1;

    for (int i = 0; i < count; ++i) {
        io.SetSubFileIndex(i);
        SpekPtr spek = NewSpek();
        Spek_Type& s = *spek;
        if (factor != 0) {
            if (count == 1 || i == 0)
                s.Zeit = io.ZStart() * factor;
            else if (io.ZIncrementType() == 0)
                s.Zeit = firstTime + static_cast<double>(io.ZIncrement()) * i * factor;
            else
                s.Zeit = io.ZStart() * factor;
            if (i == 0)
                firstTime = s.Zeit;
        }
        s.Typ = GramsSpcFormatCode;
        s.DateiName = fileName;
        std::string text1 = legend;
        if (count > 1)
            text1 += ", - subfile " + std::to_string(i + 1);
        s.Text2 = io.TechniqueLabel();
        s.Text4 = GramsSpcTag;
        s.Datum = dateText;
        if (even) {
            s.OrdinatenWerte = std::move(values[static_cast<std::size_t>(i)]);
            io.YPointsInto(s.OrdinatenWerte);
            const std::string log = io.LogText(true);
            s.LogText.clear();
            TextLineCutter cutter(log);
            for (std::string_view line; cutter.next(line);)
                s.LogText.emplace_back(line);
            applyLogKeys(s);
            evenAxis(s, io, fileName);
            text1 = ControlCharsToBlanks(text1);
        } else {
            explicitAxis(s, io, fileName);
        }
        s.Text1 = text1;
        s.AnzahlWerte = static_cast<std::int32_t>(s.OrdinatenWerte.size());
        // These three calls depend on their order. applyYType needs the final values and sets the
        // y unit that applyMethodRule reads, and applyTechnique then has the last word on the
        // method.
        applyYType(s, io.YType());
        applyMethodRule(s);
        applyTechnique(s, io.TechniqueType());
        list.push_back(std::move(spek));
    }
}

// ---- recognition --------------------------------------------------------------------------

// The kinds of .spc file, told apart by their first bytes.
enum class SpcKind { Noran, ShimadzuBinary, ShimadzuCompound, Grams };

// Smallest file size accepted. It covers the offsets that kindOf reads, so that function does no
// length checks itself.
constexpr std::size_t RecognitionBytes = 124;

void refuseShort(std::uint64_t size, const std::string& fileName)
{
    if (size < RecognitionBytes)
        throw ReadError(fileName + ": the file is too short for any SPC format");
}

float boundAt(const ByteReader& r, std::uint64_t offset)
{
    // A NaN becomes 0, which lies outside the range that marks a Shimadzu binary file.
    const float v = r.at(offset).f32le();
    return std::isnan(v) ? 0.0f : v;
}

// The kind by the first RecognitionBytes bytes; a and b are the Shimadzu binary bounds.
SpcKind kindOf(std::span<const std::uint8_t> head, float& a, float& b)
{
    const std::string_view view(reinterpret_cast<const char*>(head.data()), head.size());
    const ByteReader r(head.data(), head.size());
    // Nine bytes are exactly the length of "CSpectrum", so the name must begin at offset 6 to be
    // found.
    const std::string_view probe = view.substr(6, 9);
    a = boundAt(r, 10);
    b = boundAt(r, 14);
    if (probe.substr(0, probe.find('\0')).find("CSpectrum") != std::string_view::npos)
        return SpcKind::Noran;
    // The tests run in order and the first match wins; GRAMS is the fallback without a test of its
    // own. Both bounds must lie strictly between 100 and 5000.
    if (a > 100 && a < 5000 && b > 100 && b < 5000)
        return SpcKind::ShimadzuBinary;
    if (view.starts_with("\xD0\xCF\x11\xE0"))
        return SpcKind::ShimadzuCompound;
    return SpcKind::Grams;
}

void loadSpc(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    // Must come first: taking the first RecognitionBytes of a shorter span is undefined behavior.
    refuseShort(bytes.size(), fileName);
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    float a, b;
    switch (kindOf(bytes.first(RecognitionBytes), a, b)) {
    case SpcKind::Noran: readNoran(list, view, fileName); break;
    case SpcKind::ShimadzuBinary: readShimadzuBinary(list, view, fileName, a, b); break;
    case SpcKind::ShimadzuCompound: readShimadzuCompound(list, view, fileName); break;
    case SpcKind::Grams: {
        SpcIo io;
        io.openBytes(bytes, fileName);
        readGrams(list, io, fileName);
        break;
    }
    }
}

} // namespace

void LoadSpcBytes(SpekList& list, std::string_view bytes, const std::string& fileName)
{
    loadSpc(list, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), fileName);
}

void LoadSpcFile(SpekList& list, const std::string& fileName)
{
    // GRAMS files, the large ones, are read piece by piece straight into the records; the
    // other kinds are small and read whole.
    auto pieces = std::make_unique<FilePieces>(fileName);
    refuseShort(pieces->size(), fileName);
    const std::span<const std::uint8_t> headBytes = pieces->bytes(0, RecognitionBytes);
    // The head is copied so that it does not depend on the life of pieces, which is either moved
    // into the SpcIo or released below.
    const std::vector<std::uint8_t> head(headBytes.begin(), headBytes.end());
    float a, b;
    if (kindOf(head, a, b) == SpcKind::Grams) {
        SpcIo io;
        io.openPieces(std::move(pieces), fileName);
        readGrams(list, io, fileName);
        return;
    }
    // Lets go of the piecewise access before the file is opened again as a whole. loadSpc then
    // repeats the recognition on the full bytes.
    pieces.reset();
    const FileBytes file(fileName);
    loadSpc(list, file.bytes(), fileName);
}

} // namespace ardeno
