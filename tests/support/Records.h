#pragma once
// Small records and display axes for numeric tests.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ardeno::test {

inline Achsdata axes(int x, int y)
{
    Achsdata a;
    a.XTyp = static_cast<std::uint8_t>(x);
    a.YTyp = static_cast<std::uint8_t>(y);
    return a;
}

// A record "sample" on StartX + i * dX holding the given stored values.
inline SpekPtr record(int xachse, int yachse, double startX, double dX, std::vector<double> y)
{
    SpekPtr s = NewSpek();
    s->Text1 = "sample";
    s->xachse = xachse;
    s->yachse = yachse;
    s->StartX = startX;
    s->dX = dX;
    s->OrdinatenWerte = std::move(y);
    s->AnzahlWerte = static_cast<std::int32_t>(s->OrdinatenWerte.size());
    return s;
}

// A band of the given width at centre on 400..600 nm (1 nm steps), absorbance on a small
// offset: one reference or sample of the identification tests.
inline SpekPtr band(const std::string& legend, double centre, double width = 8, int methode = method::Raman)
{
    SpekPtr s = record(xunit::Nanometer, yunit::Absorbance, 400, 1, {});
    s->Text1 = legend;
    s->Methode = methode;
    for (int i = 0; i <= 200; ++i) {
        const double x = 400 + i;
        s->OrdinatenWerte.push_back(0.02 + std::exp(-0.5 * (x - centre) * (x - centre) / (width * width)));
    }
    s->AnzahlWerte = static_cast<std::int32_t>(s->OrdinatenWerte.size());
    return s;
}

// y of point i as a view shows it after File Open (the display y code follows the record's
// units: transmittance and reflectance as fractions or percent, epsilon in its own form, the
// units without a display form of their own as stored).
inline double shownY(const Spek_Type& s, std::size_t i)
{
    int code = s.yachse;
    if (code == 6)
        code = 1;
    else if (code == 13)
        code = 12;
    else if (code == 5 || code == 7 || code == 8 || code == 9 || code == 11)
        code = 2;
    return GetYWert(s, static_cast<int>(i), axes(s.xachse, code));
}

// x of the highest stored point of a spectrum.
inline double peakAt(const Spek_Type& s)
{
    const auto top = std::max_element(s.OrdinatenWerte.begin(), s.OrdinatenWerte.end());
    return s.StartX + static_cast<double>(top - s.OrdinatenWerte.begin()) * s.dX;
}

} // namespace ardeno::test
