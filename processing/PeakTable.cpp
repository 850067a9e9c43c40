/*
 * Builds the peak table of one spectrum as plain text. CreatePeakTableText narrows the x range to
 * the data, finds peaks or minima inside it, and writes one line for each with position, height
 * and width. The three title functions supply the heading from the display axis types and the
 * spectrum's own axis types. Nothing is stored between calls, so the text depends on the arguments
 * and on what the core routines read themselves. The dialog rewrites this text when copying, so
 * its prefix and tab layout are a contract.
 */
#include "processing/PeakTable.h"

#include "core/Numbers.h"
#include "core/Statistics.h"
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ardeno {

// Each known title carries its own closing tab because the heading joins the x and y titles
// directly; an unknown unit gives an empty string without the tab.
std::string peakTableXTitle(int displayX, int ownX)
{
    switch (displayX) {
    case xunit::Nanometer: return "wavelength [nm]\t";
    case xunit::Wavenumber: return ownX == xunit::RamanShift ? "Raman shift [1/cm]\t" : "wavenumber [1/cm]\t";
    case xunit::ElectronVolt: return "electron volts [eV]\t";
    case xunit::Micrometer: return "wavelength [µm]\t";
    case xunit::KiloElectronVolt: return "kilo-electron volts [keV]\t";
    case xunit::TeraHertz: return "frequency [THz]\t";
    case xunit::Pixel: return "Pixel   \t";
    default: return "";
    }
}

std::string peakTableWidthTitle(int displayX)
{
    switch (displayX) {
    case xunit::Nanometer: return "FWHM [nm]";
    case xunit::Wavenumber: return "FWHM [1/cm]";
    case xunit::ElectronVolt: return "FWHM [eV]";
    case xunit::Micrometer: return "FWHM [µm]";
    case xunit::KiloElectronVolt: return "FWHM [keV]";
    case xunit::TeraHertz: return "FWHM [THz]";
    case xunit::Pixel: return "FWHM [pixels]";
    default: return "";
    }
}

std::string peakTableYTitle(int displayY, int ownY)
{
    // For these own types the displays 1 and 12 have no meaningful title, and display 4 is named
    // after intensity rather than epsilon.
    const bool intensityLike = ownY == 5 || ownY == 9 || ownY == 10 || ownY == 11;
    // The absorbance-like displays (2, 10, 14) share their titles but for the count units.
    auto absorbanceLike = [ownY](const char* intensity, const char* counts, const char* arbitrary) -> std::string {
        switch (ownY) {
        case 1: case 2: case 6: return "absorbance";
        case 5: return intensity;
        case 7: return "log(1/R)";
        case 8: return "Kubelka-Munk";
        case 9: case 10: return counts;
        case 11: return arbitrary;
        default: return "";
        }
    };
    switch (displayY) {
    case 1:
        if (ownY == 1 || ownY == 2) return "transmittance";
        if (ownY == 6) return "reflectance";
        return intensityLike ? "nonsense value" : "";
    case 2: return absorbanceLike("intensity", "counts", "arbitr. units");
    case 3: return "molar absorption coefficient [l/(mol*cm)]";
    case 4: return intensityLike ? "log(Intensity)" : "log(Epsilon)";
    case 6: return "reflectance";
    case 10: return absorbanceLike("intensity/second", "counts/sec", "arbitr. units/second");
    case 12:
        if (ownY == 1 || ownY == 2) return "transmittance (%)";
        if (ownY == 6) return "reflectance (%)";
        return intensityLike ? "nonsense value" : "";
    case 14: return absorbanceLike("intensity/second", "counts/(sec*mW)", "arbitr. units/(sec*mW)");
    default: return "";
    }
}

std::string CreatePeakTableText(const Spek_Type& spek, int intervalSize, bool inverted, double xMin, double xMax,
                                double threshold, bool textLabels, double tolerance, const Achsdata& achsen)
{
    // The spectrum must hold at least two points, since x(1) is read whatever n is.
    const int n = static_cast<int>(spek.OrdinatenWerte.size());
    const auto x = [&](int i) { return GetXWert(spek, i, achsen); };

    // The range ends at the second point, not the first, on the low side.
    const int xt = achsen.XTyp;
    // Tells which end of the data is the low one: for these display types index 1 is taken as the
    // low end and n - 1 as the high end, for the others the reverse.
    const bool ascending = xt == 1 || xt == 3 || xt == 4 || xt == 6 || xt == 7 || xt == 8;
    if (ascending) {
        // A bound is replaced when it lies outside the data or is 0 (not given). With x(1) =
        // 200.5, an xMin of 0 or 190 becomes 200.5, while 250 stays.
        if (x(1) > xMin || xMin == 0)
            xMin = x(1);
        if (x(n - 1) < xMax || xMax == 0)
            xMax = x(n - 1);
    } else {
        if (x(1) < xMax || xMax == 0)
            xMax = x(1);
        if (x(n - 1) > xMin || xMin == 0)
            xMin = x(n - 1);
    }

    std::vector<int> found;
    std::vector<double> positions;
    if (inverted) {
        // The search for minima takes no interval and fills no refined positions, so the lines
        // below use the x of the data point itself.
        FindMinima(spek, found, achsen, xMin, xMax, threshold);
    } else {
        // The search yields point indices; RefinePeaks then supplies the positions that are read
        // in parallel with them, entry k for peak k.
        FindPeaks(spek, intervalSize, 0, xMin, xMax, threshold, found, achsen);
        RefinePeaks(spek, found, positions, achsen);
    }

    // Digits: one more for every decade the step lies below 1 (a zero step counts as 1).
    const double step = std::fabs(spek.dX);
    // A step of 0.1 gives log10 = -1 and d = 1, so x is formatted with formatG(v, 6, 2); 0.02
    // gives about -1.7, rounded to d = 2; 0.5 fails the test and keeps d = 0. The check for step >
    // 0 also keeps log10 away from zero.
    const int d = step < 0.4 && step > 0 ? static_cast<int>(std::nearbyint(std::fabs(std::log10(step)))) : 0;
    const auto xText = [d](double v) { return formatG(v, d + 5, d + 1); };
    const auto yText = [](double v) { return formatG(v, 5, 1); };

    const int count = static_cast<int>(found.size());
    std::vector<std::string> lines;
    // TPeakfindDia replaces this exact prefix when it copies, so a change here must be made there
    // too.
    lines.push_back("Spectrum: " + spek.Text1.str());
    lines.emplace_back();
    // The heading separates its columns by one tab while the peak lines use two; copying from the
    // dialog reduces the two to one, which brings values and titles into the same columns.
    std::string heading = peakTableXTitle(xt, spek.xachse) + peakTableYTitle(achsen.YTyp, spek.yachse) + "\t" +
                          peakTableWidthTitle(xt);
    if (textLabels)
        heading += "\tpeak assignment";
    lines.push_back(heading);
    // The reversal at the end starts from this line, so the legend, the empty line and the heading
    // stay on top.
    const std::size_t firstPeakLine = lines.size();

    for (int k = 0; k < count; ++k) {
        const int index = found[static_cast<std::size_t>(k)];
        // A width that reaches a neighbouring peak is not a width of this peak alone.
        const double width = PeakFWHM(spek, index, achsen);
        bool separate = true;
        if (count > 1) {
            const auto distance = [&](int other) { return std::fabs(x(found[static_cast<std::size_t>(other)]) - x(index)); };
            // Compared with the entries before and after in the found list. For peaks at 500 and
            // 510 a width of 12 is not below the distance of 10 and prints as "--"; an equal width
            // does too. Written as a negated "less than", the test also rejects a width that is
            // not a number.
            if (k > 0 && !(width < distance(k - 1)))
                separate = false;
            if (k < count - 1 && !(width < distance(k + 1)))
                separate = false;
        }
        std::string line;
        if (inverted) {
            line = xText(x(index)) + "\t\t" + yText(GetYWert(spek, index, achsen)) + "\t\t" +
                   (separate ? xText(PeakFWHMTransmittance(spek, index, achsen)) : "--");
        } else {
            // Falls back to the x of the data point when there is no refined position for this
            // peak.
            const double pos = k < static_cast<int>(positions.size()) ? positions[static_cast<std::size_t>(k)] : x(index);
            // The height is taken at the refined position, not at the data point, so that both
            // columns describe the same place on the curve.
            line = xText(pos) + "\t\t" + yText(YWertAtX(spek, achsen, pos)) + "\t\t" + (separate ? xText(width) : "--");
            if (textLabels) {
                std::string assignment;
                PeakAssignmentText(assignment, pos, tolerance);
                line += "\t\t" + assignment;
            }
        }
        lines.push_back(std::move(line));
    }
    if (count != 1)
        lines.emplace_back();
    // Raman shifts shown as wavenumbers: the peaks from the highest index down.
    if (xt == xunit::Wavenumber && spek.xachse == xunit::RamanShift)
        std::reverse(lines.begin() + static_cast<std::ptrdiff_t>(firstPeakLine), lines.end());

    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

} // namespace ardeno
