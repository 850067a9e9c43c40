#pragma once
// The one search definition the hit-list tests use most: spectral similarity over a window.

#include "database/SpectralDataBase.h"

namespace ardeno::test {

inline TSearchDefinition similarity(int xareaType = xareatype::WholeSpectrum, double x1 = -1, double x2 = -1)
{
    TSearchDefinition d;
    d.Name = "sim";
    d.SearchType = searchtype::SpectralSimilarity;
    d.xarea_Type = xareaType;
    d.xarea_1 = x1;
    d.xarea_2 = x2;
    return d;
}

} // namespace ardeno::test
