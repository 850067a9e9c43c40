#include "formats/JcampWriter.h"

#include "formats/ExportValues.h"
#include "formats/JcampReader.h"

#include "core/Axes.h"
#include "core/Edition.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ardeno {

namespace {

struct UnitLines {
    std::string_view units, label; // empty: no line
};

UnitLines xLines(int xachse)
{
    switch (xachse) {
    case xunit::Nanometer: return {"NANOMETERS", "Wavelength [nm]"};
    case xunit::Wavenumber: return {"1/CM", "Wavenumbers [1/cm]"};
    case xunit::ElectronVolt: return {"eV", "Electron Volts [eV]"};
    case xunit::Micrometer: return {"MICROMETERS", "Wavelength [\u00b5m]"};
    case xunit::RamanShift: return {"1/CM", "Raman Shift [1/cm]"};
    case xunit::KiloElectronVolt: return {"keV", "kilo-Electron Volts [keV]"};
    case xunit::TeraHertz: return {"THZ", "Frequency [THz]"};
    case xunit::Pixel: return {"PIXELS", "Pixels"};
    default: return {};
    }
}

UnitLines yLines(int yachse)
{
    switch (yachse) {
    case yunit::Transmittance: return {"TRANSMITTANCE", "Transmittance"};
    case yunit::Absorbance: return {"ABSORBANCE", "Absorbance"};
    case yunit::Epsilon: return {"EPSILON", "Molar Absorption Coefficient [l/(mol*cm)]"};
    case yunit::LogEpsilon: return {"LOGARITHM EPSILON", "log(Epsilon)"};
    case yunit::Intensity: return {"ARBITRARY UNITS", "Intensity"};
    case yunit::Reflectance: return {"REFLECTANCE", "Reflectance"};
    case yunit::Log1R: return {"LOG(1/R)", "LOGARITHM(1/R)"};
    case yunit::KubelkaMunk: return {"KUBELKA-MUNK", "Kubelka-Munk units (K/S)"};
    case yunit::Counts: return {"COUNTS", "COUNTS"};
    case yunit::CountsPerSecond: return {"COUNTS/SEC", "COUNTS/SECOND"};
    case yunit::ArbitraryUnits: return {"ARBITRARY UNITS", "ARBITRARY UNITS"};
    case yunit::TransmittancePercent: return {"TRANSMITTANCE", {}};
    case yunit::ReflectancePercent: return {"REFLECTANCE", {}};
    default: return {};
    }
}

std::string_view dataType(int methode)
{
    switch (methode) {
    case method::UvVis: return "UV/VIS SPECTRUM";
    case method::Nir: return "NEAR INFRARED SPECTRUM";
    case method::Ftir: return "INFRARED SPECTRUM";
    case method::Raman: return "RAMAN SPECTRUM";
    case 7: return "TERAHERTZ SPECTRUM"; // the code the reader gives terahertz files
    default: return {};
    }
}

// A y value: F(p, d), unless that keeps fewer than three significant digits of a value that
// is not 0 (values of derivatives and normalised spectra), which are written in G(7).
void appendY(std::string& out, double v, int p, int d)
{
    const std::size_t at = out.size();
    appendPointF(out, v, p, d);
    if (v != 0 && std::isfinite(v)) {
        int digits = 0;
        bool leading = true;
        for (std::size_t k = at; k < out.size(); ++k) {
            const char c = out[k];
            if (c == 'E' || c == 'e') {
                digits = 3; // the scientific form keeps its digits
                break;
            }
            if (c < '0' || c > '9')
                continue;
            if (c != '0')
                leading = false;
            if (!leading)
                ++digits;
        }
        if (digits < 3) {
            out.resize(at);
            appendPointG(out, v, 7);
        }
    }
}

// The power of ten that scales a table of values to whole numbers of at most `digits` digits:
// 10^k with maxAbs / 10^k in [10^(digits-1), 10^digits). maxAbs > 0 and finite.
int scaleExponent(double maxAbs, int digits)
{
    int k = static_cast<int>(std::floor(std::log10(maxAbs))) - (digits - 1);
    const double top = std::pow(10.0, digits);
    while (std::nearbyint(maxAbs / std::pow(10.0, k)) >= top)
        ++k;
    while (k > -400 && std::nearbyint(maxAbs / std::pow(10.0, k)) < top / 10)
        --k;
    return k;
}

// v / 10^k, multiplying by the exact power where k is negative.
double unscaled(double v, int k)
{
    return k < 0 ? v * std::pow(10.0, -k) : v / std::pow(10.0, k);
}

// m * 10^k as a plain decimal number (no exponent) where that stays short; otherwise in G(7)
// with an exponent, which header lines may hold.
void appendScaled(std::string& out, std::int64_t m, int k)
{
    if (k < -30 || k > 30) {
        appendPointG(out, static_cast<double>(m) * std::pow(10.0, k), 15);
        return;
    }
    std::string digits = std::to_string(m < 0 ? -m : m);
    if (m < 0)
        out += '-';
    if (m == 0 || k >= 0) {
        out += digits;
        if (m != 0)
            out.append(static_cast<std::size_t>(k), '0');
        return;
    }
    const std::size_t fraction = static_cast<std::size_t>(-k);
    if (digits.size() <= fraction)
        digits.insert(0, fraction - digits.size() + 1, '0');
    digits.insert(digits.size() - fraction, 1, '.');
    // No trailing zeros after the point.
    while (digits.back() == '0')
        digits.pop_back();
    if (digits.back() == '.')
        digits.pop_back();
    out += digits;
}

// The y table of a block: each value in its plain form (YFACTOR 1), unless one of them would
// need an exponent. In the (X++(Y..Y)) table "E" is a compressed-data character, so "1.5E7"
// would be read as two values; such a block is written as whole numbers of up to seven digits
// (the digits F(7, ...) keeps) scaled by a power-of-ten YFACTOR, as the standard's examples do.
struct YTable {
    std::vector<std::string> texts;
    int exponent = 0; // YFACTOR = 10^exponent
    bool scaled = false;
    std::int64_t first = 0, min = 0, max = 0; // scaled form: the stored whole numbers
};

YTable yTable(const std::vector<double>& y)
{
    YTable t;
    t.texts.reserve(y.size());
    bool exponentForm = false;
    double maxAbs = 0;
    for (const double v : y) {
        std::string text;
        appendY(text, v, 7, 5);
        exponentForm = exponentForm || text.find_first_of("Ee") != std::string::npos;
        if (std::isfinite(v))
            maxAbs = std::max(maxAbs, std::abs(v));
        t.texts.push_back(std::move(text));
    }
    if (!exponentForm || maxAbs == 0)
        return t;
    t.scaled = true;
    t.exponent = scaleExponent(maxAbs, 7);
    bool any = false;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (!std::isfinite(y[i]))
            continue; // as the plain form writes it
        const auto m = static_cast<std::int64_t>(std::nearbyint(unscaled(y[i], t.exponent)));
        t.texts[i] = std::to_string(m);
        if (i == 0)
            t.first = m;
        t.min = any ? std::min(t.min, m) : m;
        t.max = any ? std::max(t.max, m) : m;
        any = true;
    }
    return t;
}

void line(std::string& out, std::string_view label, std::string_view text)
{
    out += label;
    out += text;
    out += "\r\n";
}

} // namespace

void appendJcampBlock(std::string& out, const Spek_Type& s, const Achsdata& achsen)
{
    const std::size_t n = valueCountToSave(s);
    const std::vector<double> y = exportYValues(s, achsen, n);
    const auto [minIt, maxIt] = std::minmax_element(y.begin(), y.end());
    const bool pointSeparator = numberSettings().DecimalSeparator == '.';
    const bool fromJcamp = s.Typ == JcampFormatCode;

    std::string t; // UTF-8, turned into the code page at the end
    t.reserve(1024 + n * 12);
    line(t, "##TITLE= ", s.Text1.str());
    line(t, "##JCAMP-DX= 5.01  $$ datafile exported by ",
         editionConstants().ProductNameInFiles + " v." + std::string(ProgramVersionText));
    const std::string& datum = s.Datum;
    if (!datum.empty()) {
        if (fromJcamp && datum.find(' ') == std::string::npos) {
            line(t, "##DATE= ", datum);
        } else {
            std::string d = datum;
            if (CountChar('.', d) >= 2)
                std::replace(d.begin(), d.end(), '.', '/');
            line(t, "##LONGDATE= ", d);
        }
    }
    line(t, "##OWNER= ", "unknown");
    line(t, "##ORIGIN= ", "unknown");
    if (const std::string& text2 = s.Text2; fromJcamp) {
        if (const auto p = text2.find(", "); p != std::string::npos)
            line(t, "##DATA PROCESSING= ", std::string_view(text2).substr(p + 2));
    }
    line(t, "##DATA TYPE= ", dataType(s.Methode));
    line(t, "##DATA CLASS= ", "XYDATA");
    line(t, "##SPECTROMETER/DATASYSTEM= ", fromJcamp && !s.Text3.empty() ? s.Text3.str() : std::string("unknown"));
    const UnitLines xl = xLines(s.xachse), yl = yLines(s.yachse);
    if (!xl.units.empty())
        line(t, "##XUNITS= ", xl.units);
    if (!yl.units.empty())
        line(t, "##YUNITS= ", yl.units);
    if (!xl.label.empty())
        line(t, "##XLABEL= ", xl.label);
    if (!yl.label.empty())
        line(t, "##YLABEL= ", yl.label);

    const auto numberLine = [&t](std::string_view label, auto append) {
        t += label;
        append(t);
        t += "\r\n";
    };
    const YTable table = yTable(y);
    // Line abscissas beyond F(8, 3)'s reach would take an exponent too: whole numbers of up to
    // eight digits with a power-of-ten XFACTOR then. FIRSTX, LASTX and DELTAX stay the values.
    const double lastX = s.xAt(n - 1);
    int xExponent = 0;
    bool xScaled = false;
    for (const double x : {s.StartX, lastX}) {
        std::string text;
        appendPointF(text, x, 8, 3);
        xScaled = xScaled || (std::isfinite(x) && text.find_first_of("Ee") != std::string::npos);
    }
    if (xScaled)
        xExponent = scaleExponent(std::max(std::abs(s.StartX), std::abs(lastX)), 8);
    const int extremeP = pointSeparator ? 7 : 6, extremeD = pointSeparator ? 5 : 6;
    const auto firstY = [&](std::string& o) {
        if (table.scaled)
            appendScaled(o, table.first, table.exponent);
        else
            appendY(o, y[0], 7, 5);
    };
    numberLine("##FIRSTX= ", [&](std::string& o) { appendPointF(o, s.StartX, 8, 6); });
    // The last x in the first x's form, so that it is the last point's x.
    numberLine("##LASTX= ", [&](std::string& o) { appendPointF(o, lastX, 8, 6); });
    if (!pointSeparator)
        numberLine("##FIRSTY= ", firstY);
    numberLine("##DELTAX= ", [&](std::string& o) { appendPointF(o, s.dX, 6, 6); });
    if (pointSeparator)
        numberLine("##FIRSTY= ", firstY);
    numberLine("##MINY= ", [&](std::string& o) {
        if (table.scaled)
            appendScaled(o, table.min, table.exponent);
        else
            appendY(o, *minIt, extremeP, extremeD);
    });
    numberLine("##MAXY= ", [&](std::string& o) {
        if (table.scaled)
            appendScaled(o, table.max, table.exponent);
        else
            appendY(o, *maxIt, extremeP, extremeD);
    });
    numberLine("##XFACTOR= ", [&](std::string& o) {
        if (xScaled)
            appendScaled(o, 1, xExponent);
        else
            appendPointF(o, 1, 4, 6);
    });
    numberLine("##YFACTOR= ", [&](std::string& o) {
        if (table.scaled)
            appendScaled(o, 1, table.exponent);
        else
            appendPointF(o, 1, 4, 6);
    });
    // A count in whole digits, however many points there are.
    line(t, "##NPOINTS= ", std::to_string(n));
    line(t, "##XYDATA= ", "(X++(Y..Y))");
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 10 == 0) {
            if (i != 0)
                t += "\r\n";
            if (xScaled)
                t += std::to_string(static_cast<std::int64_t>(std::nearbyint(unscaled(s.xAt(i), xExponent))));
            else
                appendPointF(t, s.xAt(i), 8, 3);
        }
        t += ' ';
        t += table.texts[i];
    }
    t += "\r\n";
    line(t, "##END= ", "");
    out += utf8ToCp1252(t);
}

void SaveJcampFile(const Spek_Type& s, const std::string& fileName, const Achsdata& achsen)
{
    std::string bytes;
    appendJcampBlock(bytes, s, achsen);
    writeFileAtomically(fileName, bytes);
}

} // namespace ardeno
