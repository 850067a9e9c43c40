#include "formats/ExportValues.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/Numbers.h"

#include <algorithm>

namespace ardeno {

namespace {

// The decimal comma of a number appended from position at becomes a point.
void pointDecimal(std::string& out, std::size_t at)
{
    if (const auto c = out.find(',', at); c != std::string::npos)
        out[c] = '.';
}

} // namespace

std::size_t valueCountToSave(const Spek_Type& s)
{
    const std::size_t n = std::min<std::size_t>(s.OrdinatenWerte.size(),
                                                 static_cast<std::size_t>(std::max(s.AnzahlWerte, 0)));
    if (n == 0)
        throw Error("\"" + s.Text1.str() + "\" " + std::string(NoValuesToSaveText));
    return n;
}

int exportYCode(int yachse, int viewCode)
{
    switch (yachse) {
    case yunit::Transmittance:
    case yunit::TransmittancePercent: return yunit::Transmittance;
    case yunit::Reflectance:
    case yunit::ReflectancePercent: return yunit::Reflectance;
    case yunit::Absorbance:
    case yunit::Intensity:
    case yunit::Log1R:
    case yunit::KubelkaMunk:
    case yunit::Counts:
    case yunit::ArbitraryUnits: return yunit::Absorbance;
    case yunit::Epsilon: return yunit::Epsilon;
    case yunit::LogEpsilon: return yunit::LogEpsilon;
    case yunit::CountsPerSecond: return ydisplay::PerSecond;
    default: return viewCode;
    }
}

std::vector<double> exportYValues(const Spek_Type& s, const Achsdata& achsen, std::size_t n)
{
    Achsdata axes = achsen;
    axes.YTyp = static_cast<std::uint8_t>(exportYCode(s.yachse, achsen.YTyp));
    const AxisConverter conv(s, axes);
    std::vector<double> y(n);
    conv.yValues(y);
    return y;
}

void appendPointF(std::string& out, double v, int p, int d)
{
    const std::size_t at = out.size();
    appendF(out, v, p, d);
    pointDecimal(out, at);
}

void appendPointG(std::string& out, double v, int p)
{
    const std::size_t at = out.size();
    appendG(out, v, p);
    pointDecimal(out, at);
}

} // namespace ardeno
