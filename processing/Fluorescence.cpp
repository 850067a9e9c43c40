/*
 * Corrects fluorescence spectra and converts between series of emission and excitation spectra,
 * without any user interface beyond an error message at start. The two correction spectra are
 * program-wide records paired with a loaded mark, and readers reach them through the mark, so a
 * record can stay in memory while out of use. The correction functions return new spectra and
 * leave their input alone, whereas assigning wavelengths and subtracting a blank alter the given
 * spectra in place. A series needs its excitation wavelengths set before its grid can be judged,
 * compared with a blank or turned into excitation spectra.
 */
#include "processing/Fluorescence.h"

#include "core/Arithmetic.h"
#include "core/CoreSettings.h"
#include "core/CorrectionSpectra.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Utils.h"
#include "formats/OpenPipeline.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace ardeno {

namespace {

// The axes that read a record at nm positions, in the view's display y unit.
Achsdata nmAxes(const Achsdata& achsen)
{
    // Works on a copy, so the caller's x unit survives. The y settings are carried over.
    Achsdata a = achsen;
    a.XTyp = xunit::Nanometer;
    return a;
}

int roundedNm(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string withSuffix(const ShortString<255>& legend, const char* suffix)
{
    return legend.str() + suffix;
}

} // namespace

// ---- correction spectra --------------------------------------------------------------------

namespace {
// Returns the owning pointer by reference, so that loading can put a new record into the same
// slot.
SpekPtr& storeOf(Correction which)
{
    return which == Correction::Emission ? EmissionCorrectionSpectrum() : ExcitationLampSpectrum();
}
bool& markOf(Correction which)
{
    return which == Correction::Emission ? coreSettings().EmissionCorrectionLoaded
                                         : coreSettings().ExcitationCorrectionLoaded;
}
} // namespace

// Checks the mark before the record, which hides a record that was unloaded but is still held. The
// caller gets a plain pointer and does not own it.
const Spek_Type* correctionSpectrum(Correction which)
{
    return markOf(which) ? storeOf(which).get() : nullptr;
}

// Hands out the one static value by reference: assigning to the result changes the width for later
// corrections.
int& RayleighExclusionWidth()
{
    static int width = 8;
    return width;
}

void loadCorrectionSpectrum(Correction which, const std::string& fileName)
{
    // The mark is off while the file is read and comes back only after the new record is in place,
    // so an exception in between cannot leave it set.
    markOf(which) = false;
    storeOf(which) = LoadSingleSpectrumFromFile(fileName);
    markOf(which) = true;
}

void unloadCorrectionSpectrum(Correction which) { markOf(which) = false; }

std::string correctionLoadMessage(Correction which)
{
    const Spek_Type* s = correctionSpectrum(which);
    return s ? "correction by: \r\n" + s->DateiName.str() : std::string(NoCorrectionCurveText);
}

void loadCorrectionSpectraAtStart(bool emissionFileFound, bool lampFileFound)
{
    const struct {
        Correction which;
        bool found;
        std::string file;
    } files[] = {{Correction::Emission, emissionFileFound, options().KorrSpekFilename},
                 {Correction::Lamp, lampFileFound, options().LampSpekFilename}};
    // The try block sits inside the loop, so an unreadable emission file does not keep the lamp
    // file from being loaded.
    for (const auto& f : files) {
        if (!f.found || f.file.empty())
            continue;
        try {
            loadCorrectionSpectrum(f.which, f.file);
        } catch (const std::exception& e) {
            ShowMessage(CorrectionFileUnreadableText + f.file + "\r\n" + e.what());
        }
    }
}

// ---- corrections ---------------------------------------------------------------------------

SpekPtr correctEmissionSensitivity(const Spek_Type& s, const Spek_Type& correction, const Achsdata& achsen,
                                   bool keepLegend, bool kwpExclusion, bool& laserUndefined)
{
    // Set before the first return, so the caller's variable never carries a result from an earlier
    // call.
    laserUndefined = false;
    SpekPtr result;
    const int n = static_cast<int>(s.OrdinatenWerte.size());
    // The max keeps the last index at 0 for a spectrum without values, where n - 1 would be -1.
    double xFrom = GetXWert(s, 0, achsen), xTo = GetXWert(s, std::max(0, n - 1), achsen);
    DivideSpektren(result, s, correction, xFrom, xTo, achsen);
    result->Text1 = keepLegend ? s.Text1.str() : withSuffix(s.Text1, " corrected");
    if (!kwpExclusion)
        return result;
    const double laser = s.Wellenlaenge > s.StartX ? s.Wellenlaenge : options().Process_Raman_LaserWavelength;
    const int w = RayleighExclusionWidth();
    // The negation also catches a NaN wavelength. A width of 0 or less is reported through the
    // same flag, and the result returned is then fully corrected.
    if (!(laser > 0) || w <= 0) {
        laserUndefined = true;
        return result;
    }
    // The points whose wavelength lies within w cm^-1 of the laser line keep their values.
    const double lo = SafeDiv(1e7, SafeDiv(1e7, laser) + w), hi = SafeDiv(1e7, SafeDiv(1e7, laser) - w);
    const Achsdata nm = nmAxes(achsen);
    const AxisConverter resultNm(*result, nm), sourceNm(s, nm);
    const double sFirst = sourceNm.x(0), sLast = sourceNm.x(std::max(0, n - 1));
    const AxisConverter source(s, achsen), stored(*result, achsen);
    for (int i = 0; i < static_cast<int>(result->OrdinatenWerte.size()); ++i) {
        // The result may have another grid than s, so points are matched by wavelength and not by
        // index. Those outside the span of s are skipped, as s has no value to give back there;
        // min and max allow for a falling axis.
        const double x = resultNm.x(i);
        if (x < lo || x >= hi || x < std::min(sFirst, sLast) || x > std::max(sFirst, sLast))
            continue;
        // Reads s in the display y unit and converts into the stored form of the result, which
        // uses its own converter.
        result->OrdinatenWerte[static_cast<std::size_t>(i)] = stored.store(source.y(sourceNm.indexOfX(x)));
    }
    return result;
}

std::string noExcitationWavelengthText(const Spek_Type& s)
{
    return "EX Intensity correction not possible: no wavelength assigned to spectrum \"" + s.Text1.str() + "\"";
}

std::string noLampIntensityText(const Spek_Type& s)
{
    return "EX Intensity correction not possible: the lamp spectrum has no intensity at the excitation wavelength of "
           "spectrum \"" + s.Text1.str() + "\"";
}

SpekPtr correctExcitationIntensity(const Spek_Type& s, const Spek_Type& lamp, const Achsdata& achsen, bool keepLegend)
{
    if (!(s.Wellenlaenge > 0))
        throw Error(noExcitationWavelengthText(s));
    // A lamp value of 0 would divide by zero and a negative one would flip the spectrum, so the
    // check below insists on a value above 0.
    const double c = YWertAtX(lamp, nmAxes(achsen), s.Wellenlaenge);
    if (!(c > 0))
        throw Error(noLampIntensityText(s));
    SpekPtr result;
    SpekConstOperation(result, s, "", achsen, "Y", true, constop::Divide, c);
    result->Text1 = keepLegend ? s.Text1.str() : withSuffix(s.Text1, " Excitation corrected");
    return result;
}

// ---- excitation series ---------------------------------------------------------------------

bool assignExcitationWavelengths(SpekList& spectra, int firstIndex, int lastIndex, int firstWl, int lastWl, int step,
                                 bool replaceLegend)
{
    // lastWl is only checked; the wavelengths themselves come from firstWl and step.
    if (firstWl <= 0 || step == 0 || lastWl <= 0)
        return false;
    const int last = std::min(lastIndex, static_cast<int>(spectra.size()) - 1);
    for (int k = std::max(0, firstIndex); k <= last; ++k) {
        Spek_Type& s = *spectra[static_cast<std::size_t>(k)];
        // Counted from firstIndex, not from the start of the list: with firstIndex 2, firstWl 300
        // and step 5, spectrum 4 gets 310.
        s.Wellenlaenge = firstWl + static_cast<double>(k - firstIndex) * step;
        if (replaceLegend)
            s.Text1 = FloatToStr(s.Wellenlaenge);
    }
    return true;
}

EEMGridInfo eemGridInfo(std::span<const SpekPtr> spectra)
{
    EEMGridInfo g;
    g.count = static_cast<int>(spectra.size());
    if (spectra.empty())
        return g;
    const Spek_Type& f = *spectra.front();
    g.exStart = roundedNm(f.Wellenlaenge);
    g.exEnd = roundedNm(spectra.back()->Wellenlaenge);
    // Needs a second spectrum; a single one has step 0, which isEEMData refuses.
    g.exStep = spectra.size() > 1 ? roundedNm(spectra[1]->Wellenlaenge) - g.exStart : 0;
    const int m = static_cast<int>(f.OrdinatenWerte.size());
    g.emStart = f.StartX;
    // Computed from start and step, so it describes an evenly spaced grid: 101 values from 400
    // with a step of 2 end at 600.
    g.emEnd = f.StartX + (m - 1) * f.dX;
    g.emStep = f.dX;
    return g;
}

bool isEEMData(const EEMGridInfo& g)
{
    // The step must be positive, so a series ordered by falling excitation wavelength does not
    // count.
    return g.count >= 3 && g.exStart >= 2 && g.exEnd >= 2 && g.emStart > 1 && g.emEnd > 1 && g.exStep >= 1;
}

bool blankMatches(const EEMGridInfo& series, const EEMGridInfo& blank)
{
    // Relative comparison: 400.03 against 400 differs by 0.000075 and passes, 400.05 differs by
    // 0.000125 and fails. A series value of 0 never matches, since the quotient is then infinite
    // or NaN.
    const auto close = [](double b, double s) { return std::fabs(1 - b / s) < 0.0001; };
    return blank.count >= 3 && blank.count == series.count && blank.exStart == series.exStart &&
           blank.exEnd == series.exEnd && blank.exStep == series.exStep && close(blank.emStep, series.emStep) &&
           close(blank.emStart, series.emStart) && close(blank.emEnd, series.emEnd);
}

void subtractBlank(Spek_Type& s, const Spek_Type& blank)
{
    // Values are paired by position without looking at x, so the grids must already agree;
    // blankMatches is the test for that.
    const std::size_t n = std::min(s.OrdinatenWerte.size(), blank.OrdinatenWerte.size());
    for (std::size_t j = 0; j < n; ++j)
        s.OrdinatenWerte[j] -= blank.OrdinatenWerte[j];
    s.Text1 = withSuffix(s.Text1, ", blank subtracted");
}

TCalcExSettings& CalcExSettings()
{
    static TCalcExSettings settings;
    return settings;
}

bool excitationSpectraPossible(int count, int from, int to, int step)
{
    // The difference is taken in long long because two int limits far apart would overflow.
    return step > 0 && std::abs(static_cast<long long>(to) - from) <= 2000 && count >= 2;
}

SpekList calculateExcitationSpectra(SpekList& series, const Achsdata& achsen, int from, int to, int step)
{
    if (from > to)
        std::swap(from, to);
    // Comes before the first access to the series: the code below uses both series.front() and
    // series[1].
    if (!excitationSpectraPossible(static_cast<int>(series.size()), from, to, step))
        throw Error(NumbersWrongText);
    Spek_Type& f = *series.front();
    const std::string text4 = f.Text4.str();
    const std::string tagged = "ccdfx ccdfy ccdfg";
    const bool cameraSeries = !text4.empty() && tagged.find(text4) != std::string::npos;
    if (cameraSeries) {
        std::string legend = f.Text1.str();
        const auto removeAll = [&legend](const std::string& what) {
            // An empty text is found at position 0 again after every erase, which would keep the
            // loop running forever.
            if (what.empty())
                return;
            for (std::size_t p = legend.find(what); p != std::string::npos; p = legend.find(what))
                legend.erase(p, what.size());
        };
        removeAll(f.Text3.str());
        removeAll(" nm");
        // Written back into the caller's first spectrum, which is why the series is not const. The
        // legends built below start from this shortened text.
        f.Text1 = legend;
    }
    // The start position of the tag within this list selects the case below: 0, 12, 18 or 24. An
    // unknown or empty text gives npos and falls to the default, which leaves Text4 alone.
    const std::size_t tagPos = text4.empty() ? std::string::npos : std::string("ccd_flasche ccdfx ccdfy ccdfg").find(text4);
    const Achsdata nm = nmAxes(achsen);
    const int n = static_cast<int>(series.size());
    SpekList out;
    // Both ends are included when the step reaches them: 500 to 750 with step 5 gives 51 spectra.
    for (int a = from; a <= to; a += step) {
        SpekPtr e = CopySpek(f, false);
        // The points are excitation wavelengths: the emission grid's pixel and wavelength
        // lists do not belong to them.
        e->PixelWerte.clear();
        e->WlWerte.clear();
        e->xtransformtype = xtransform::None;
        e->xachse = xunit::Nanometer;
        const std::string aText = std::to_string(a);
        switch (tagPos) {
        case 12: e->Text4 = "ccdex"; break;
        case 18: e->Text4 = "ccdey"; break;
        case 24: e->Text4 = "ccdeg"; break;
        case 0: e->Text4 = "ccd_flasche"; break;
        default: break;
        }
        if (cameraSeries) {
            std::string legend = f.Text1.str();
            // The first occurrence of the old tag is exchanged for the new one; a legend without
            // the tag gets the new one in front.
            const std::size_t p = legend.find(text4);
            if (p != std::string::npos)
                legend.replace(p, text4.size(), e->Text4.str());
            else
                legend = e->Text4.str() + legend;
            e->Text1 = legend + " " + aText + "nm";
        } else {
            e->Text1 = "excitation spectrum, detection wavelength: " + aText + "nm";
        }
        e->Text2 = f.Temperatur != -1 ? FloatToStr(f.Temperatur) : std::string("295");
        e->Text3 = aText;
        e->Typ = f.Typ == 16 ? 17 : f.Typ;
        e->Wellenlaenge = a;
        // The new x axis is linear, taken from the first two excitation wavelengths. For 300 and
        // 305, value k lies at 300 + 5k, which holds for the whole series only if its steps are
        // even.
        e->StartX = f.Wellenlaenge;
        e->dX = series[1]->Wellenlaenge - f.Wellenlaenge;
        e->OrdinatenWerte.assign(static_cast<std::size_t>(n), 0.0);
        e->AnzahlWerte = n;
        const AxisConverter store(*e, achsen);
        // Each source spectrum is looked up by wavelength, so their emission grids need not be
        // identical.
        for (int k = 0; k < n; ++k)
            e->OrdinatenWerte[static_cast<std::size_t>(k)] = store.store(YWertAtX(*series[static_cast<std::size_t>(k)], nm, a));
        out.push_back(std::move(e));
    }
    return out;
}

// ---- solvents ------------------------------------------------------------------------------

RamanSolvent parseRamanSolvent(const std::string& line)
{
    // Only the first semicolon divides the line. Without one, the whole line is tried as the shift
    // and the name stays empty.
    const std::size_t semi = line.find(';');
    if (semi == std::string::npos)
        return {"", tryStrToInt(line)};
    return {line.substr(0, semi), tryStrToInt(line.substr(semi + 1))};
}

std::vector<std::string> ramanBandLines()
{
    return LoadTextFileLines(platform::resourcePath(QString::fromLatin1(RamanBandsFile)).toStdString());
}

} // namespace ardeno
