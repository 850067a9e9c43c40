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
#include <string_view>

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
    const double lastX = s.xAt(n - 1);
    const int extremeP = pointSeparator ? 7 : 6, extremeD = pointSeparator ? 5 : 6;
    const auto firstY = [&](std::string& o) { appendY(o, y[0], 7, 5); };
    numberLine("##FIRSTX= ", [&](std::string& o) { appendPointF(o, s.StartX, 8, 6); });
    // The last x in the first x's form, so that it is the last point's x.
    numberLine("##LASTX= ", [&](std::string& o) { appendPointF(o, lastX, 8, 6); });
    if (!pointSeparator)
        numberLine("##FIRSTY= ", firstY);
    numberLine("##DELTAX= ", [&](std::string& o) { appendPointF(o, s.dX, 6, 6); });
    if (pointSeparator)
        numberLine("##FIRSTY= ", firstY);
    numberLine("##MINY= ", [&](std::string& o) { appendY(o, *minIt, extremeP, extremeD); });
    numberLine("##MAXY= ", [&](std::string& o) { appendY(o, *maxIt, extremeP, extremeD); });
    numberLine("##XFACTOR= ", [](std::string& o) { appendPointF(o, 1, 4, 6); });
    numberLine("##YFACTOR= ", [](std::string& o) { appendPointF(o, 1, 4, 6); });
    // A count in whole digits, however many points there are.
    line(t, "##NPOINTS= ", std::to_string(n));
    line(t, "##XYDATA= ", "(X++(Y..Y))");
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 10 == 0) {
            if (i != 0)
                t += "\r\n";
            appendPointF(t, s.xAt(i), 8, 3);
        }
        t += ' ';
        appendY(t, y[i], 7, 5);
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
