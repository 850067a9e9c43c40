/*
 * Evaluates sums of Gaussian bands and fills them into spectra. The deconvolution finds the peaks
 * of a source, turns each into a band whose height and width are read straight from the curve,
 * without a least-squares step, and fills the resulting model into a new spectrum derived from the
 * source. Band positions and widths are in display x, so one set of axes has to serve from the
 * peak search to the filling.
 */
#include "core/Gauss.h"

#include "core/Statistics.h"
#include "core/Utils.h"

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
    const AxisConverter conv(spek, achsen);
    // Values are appended, so the model begins at point 0 only if OrdinatenWerte is empty on
    // entry.
    spek.OrdinatenWerte.reserve(spek.OrdinatenWerte.size() + static_cast<std::size_t>(std::max(spek.AnzahlWerte, 0)));
    for (int i = 0; i < spek.AnzahlWerte; ++i)
        spek.OrdinatenWerte.push_back(conv.store(GaussSumAt(model, conv.x(i))));
    spek.Typ = typ::GaussModel;
}

void GaussDeconvolution(SpekPtr& result, const Spek_Type& source, bool keepLegend, int mode, double threshold,
                        double noiseStart, double noiseEnd, Achsdata achsen, GaussSpek* modelOut)
{
    const int n = static_cast<int>(source.OrdinatenWerte.size());
    const double x0 = n > 0 ? GetXWert(source, 0, achsen) : 0;
    const double x1 = n > 0 ? GetXWert(source, n - 1, achsen) : 0;
    std::vector<int> peaks;
    if (n > 0) {
        if (mode == 1) {
            double mean = 0, sd = 0, lowest = 0, highest = 0;
            RangeMeanStdDev(source, achsen, mean, sd, noiseStart, noiseEnd);
            RangeMinMax(source, achsen, lowest, highest, x0, x1);
            // The level in percent of max - min that lies threshold standard deviations up.
            const double percent = SafeDiv(threshold * sd - lowest, highest - lowest) * 100;
            // With sd 0.002, threshold 10, lowest 0 and highest 0.4 the wanted level is 0.02, so
            // percent becomes 5.
            FindPeaks(source, 0, 1, x0, x1, percent, peaks, achsen);
        } else {
            FindPeaks(source, 0, 0, x0, x1, threshold, peaks, achsen);
        }
    }
    std::vector<double> positions;
    RefinePeaks(source, peaks, positions, achsen);

    result = CopySpek(source, false);
    // FillGaussSpek takes its number of points from AnzahlWerte, so the count has to be set before
    // that call.
    result->AnzahlWerte = n;
    if (!keepLegend)
        result->Text1 = "Gaussian deconvolution of: " + source.Text1;
    GaussSpek model;
    model.Start = x0;
    model.ende = x1;
    for (std::size_t k = 0; k < peaks.size() && k < positions.size(); ++k) {
        GaussTyp band;
        band.Pos = positions[k];
        band.Amp = YWertAtX(source, achsen, band.Pos);
        // 0.598 is close to 1 / (2 sqrt(ln 2)) = 0.6006, the ratio of the 1/e half width to the FWHM.
        band.width = PeakFWHM(source, peaks[k], achsen) * 0.598;
        // A full width of 20 gives width 11.96; 10 away from the centre the band is then Amp *
        // exp(-0.70), about half its height.
        model.Kurve.push_back(band);
    }
    model.Anzahl = static_cast<int>(model.Kurve.size());
    FillGaussSpek(*result, model, achsen);
    result->AnzahlWerte = static_cast<std::int32_t>(result->OrdinatenWerte.size());
    if (modelOut)
        *modelOut = std::move(model);
}

} // namespace ardeno
