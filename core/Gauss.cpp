#include "core/Gauss.h"

#include <cmath>

namespace ardeno {

GaussDeconvSettings& gaussDeconvSettings()
{
    static GaussDeconvSettings s;
    return s;
}

double GaussSumAt(const GaussSpek& model, double x)
{
    double sum = 0;
    for (const GaussTyp& band : model.Kurve) {
        const double t = (x - band.Pos) / band.width;
        const double u = t * t;
        // exp(-40) is below 5e-18; a zero width leaves u infinite or NaN, which adds nothing.
        if (u < 40)
            sum += band.Amp * std::exp(-u);
    }
    return sum;
}

void FillGaussSpek(Spek_Type& spek, const GaussSpek& model, Achsdata achsen)
{
    spek.OrdinatenWerte.reserve(spek.OrdinatenWerte.size() + static_cast<std::size_t>(std::max(spek.AnzahlWerte, 0)));
    for (int i = 0; i < spek.AnzahlWerte; ++i)
        spek.OrdinatenWerte.push_back(StoreYWert(spek, achsen, GaussSumAt(model, GetXWert(spek, i, achsen))));
    spek.Typ = typ::GaussModel;
}

} // namespace ardeno
