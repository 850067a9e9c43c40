#pragma once
// Small records and display axes for numeric tests.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <cstdint>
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

} // namespace ardeno::test
