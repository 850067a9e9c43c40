#pragma once
// The fluorescence operations behind the Fluorescence/EEM dialogs: the program-wide
// correction spectra, the emission-sensitivity and excitation-intensity corrections of one
// spectrum, excitation wavelengths for a series, the blank EEM check and subtraction,
// excitation spectra computed from a series, and the solvent table of scatter removal.
//
// Excitation wavelengths (Wellenlaenge) are nanometres; wherever an operation reads a
// spectrum at such a wavelength it reads it at that nm position whatever x unit the view
// shows.

#include "core/Axes.h"
#include "core/Spectrum.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ardeno {

// ---- program-wide correction spectra ------------------------------------------------------

// The emission (detector) sensitivity and the excitation lamp spectra of core/CorrectionSpectra;
// each counts only while its mark is set.
enum class Correction { Emission, Lamp };
// The spectrum while it is marked loaded, else null.
const Spek_Type* correctionSpectrum(Correction which);
// Half width in cm^-1 of the region around the laser line that the KWP edition leaves
// uncorrected in sensitivity corrections.
int& RayleighExclusionWidth();

// Replaces the spectrum by the last one the file yields and marks it loaded; on an error the
// mark is cleared and the error passes on.
void loadCorrectionSpectrum(Correction which, const std::string& fileName);
// Clears the mark (the record stays).
void unloadCorrectionSpectrum(Correction which);
// "correction by: \r\n" + the file, or "no correction curve loaded".
std::string correctionLoadMessage(Correction which);
// At start: the files of the options KorrSpekFilename and LampSpekFilename where they were
// found; a file that cannot be read is named in a message and leaves its spectrum unloaded.
void loadCorrectionSpectraAtStart(bool emissionFileFound, bool lampFileFound);

inline constexpr const char* CorrectionFileUnreadableText = "Correction spectrum could not be loaded: ";
inline constexpr const char* NoCorrectionCurveText = "no correction curve loaded";

// ---- corrections ---------------------------------------------------------------------------

inline constexpr const char* LaserUndefinedText = "excluding Rayleigh area not possible: laser wavelength not defined.";

// s divided by the sensitivity correction over s's range; legend s + " corrected" unless
// keepLegend. With kwpExclusion the points within RayleighExclusionWidth cm^-1 of the laser
// line (s's Wellenlaenge when above its StartX, else the Raman laser wavelength option) keep
// s's values; without a laser wavelength laserUndefined is set and all points are corrected.
SpekPtr correctEmissionSensitivity(const Spek_Type& s, const Spek_Type& correction, const Achsdata& achsen,
                                   bool keepLegend, bool kwpExclusion, bool& laserUndefined);

// s divided by the lamp's intensity at s's excitation wavelength (read at that nm position);
// legend s + " Excitation corrected" unless keepLegend. Throws Error naming s when s has no
// excitation wavelength or the lamp has no intensity above 0 there.
SpekPtr correctExcitationIntensity(const Spek_Type& s, const Spek_Type& lamp, const Achsdata& achsen, bool keepLegend);
std::string noExcitationWavelengthText(const Spek_Type& s);
std::string noLampIntensityText(const Spek_Type& s);

// ---- excitation series ---------------------------------------------------------------------

// Excitation wavelengths first + (k - firstIndex) * step for spectra firstIndex..lastIndex
// (clamped to the list); with replaceLegend each legend becomes its wavelength. Nothing is
// set, and false returned, unless firstWl > 0, step != 0 and lastWl > 0.
bool assignExcitationWavelengths(SpekList& spectra, int firstIndex, int lastIndex, int firstWl, int lastWl, int step,
                                 bool replaceLegend);
inline constexpr const char* NoExWavelengthsSetText = "No exc. wavelengths were set!\r\n(works only with a series of spectra)";

// The grid of an EEM data set: excitation start, end and step (rounded nm, from the first,
// last and second spectrum), emission start, end and step of the first spectrum.
struct EEMGridInfo {
    int count = 0;
    int exStart = 0, exEnd = 0, exStep = 0;
    double emStart = 0, emEnd = 0, emStep = 0;
};
EEMGridInfo eemGridInfo(std::span<const SpekPtr> spectra);
// At least three spectra, excitation from 2 nm on, emission beyond 1 and a step of 1 nm or more.
bool isEEMData(const EEMGridInfo& g);
// Same number of spectra (three or more), the same excitation grid and an emission grid
// within a ratio of 0.0001.
bool blankMatches(const EEMGridInfo& series, const EEMGridInfo& blank);
// s minus blank value by stored value, up to the last value both have; ", blank subtracted"
// appended to the legend.
void subtractBlank(Spek_Type& s, const Spek_Type& blank);
inline constexpr const char* NotEEMDataText = "the current data is not of EEM type!\r\nBlank EEM subtraction not possible...";
inline constexpr const char* BlankMismatchText = "loaded blank data does not fit to EEM!\r\nBlank EEM subtraction will not be done...";

// The last values of the excitation-spectra dialog (not stored).
struct TCalcExSettings {
    int from = 500;
    int to = 750;
    int step = 5;
    bool remove = true;
};
TCalcExSettings& CalcExSettings();

// Excitation spectra, one per detection wavelength a = from, from + step, ... up to to (the
// two swapped when from > to), each over the excitation wavelengths of the series: value k
// is spectrum k's intensity at emission a nm. The first spectrum's legend loses its tag texts
// for the tagged camera series. Throws Error(NumbersWrongText), changing nothing, for a step
// of 0 or less, a range over 2000 nm or fewer than two spectra.
SpekList calculateExcitationSpectra(SpekList& series, const Achsdata& achsen, int from, int to, int step);
// Whether excitation spectra can be computed for a series of count spectra.
bool excitationSpectraPossible(int count, int from, int to, int step);
inline constexpr const char* NumbersWrongText = "Please get your numbers right!";

// ---- solvents of scatter removal -----------------------------------------------------------

struct RamanSolvent {
    std::string name;
    std::optional<int> shift; // cm^-1; none when the line has no whole number after ";"
};
// A line "name;shift".
RamanSolvent parseRamanSolvent(const std::string& line);
// The lines of "RamanBands.csv" (the copy in the data folder over the shipped one); throws
// the file error when it cannot be read.
std::vector<std::string> ramanBandLines();
inline constexpr const char* RamanBandsFile = "RamanBands.csv";

} // namespace ardeno
