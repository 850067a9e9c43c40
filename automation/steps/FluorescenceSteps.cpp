// The Fluorescence steps of a sequence: the corrections of an excitation-emission series, its
// excitation wavelengths, scatter removal, blank subtraction and excitation spectra. They
// call the operations of the Fluorescence/EEM dialogs (processing/Fluorescence.h).

#include "automation/steps/Steps.h"

#include "automation/AutomationFrame.h"

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/OperationSettings.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Spikes.h"
#include "formats/OpenPipeline.h"
#include "processing/Fluorescence.h"
#include "view/SpectraFrame.h"

#include <QFileInfo>

namespace ardeno {

namespace {

// The file a step reads, or the message that ends the run when there is none.
bool fileFor(StepRun& s, const char* control, const char* method, std::string& file)
{
    // The path is stored in file before it is checked, so it may be relied on only after a true
    // result. A folder fails the check as well, because isFile() accepts files only. Callers
    // answer false with EndRun.
    file = s.text(control);
    if (!file.empty() && QFileInfo(QString::fromStdString(file)).isFile())
        return true;
    ShowMessage("Execution interrupted. No file present for \"" + std::string(method) + "\" step.");
    return false;
}

// A reader error names the file it came from.
template <class F>
void reading(const std::string& file, F&& read)
{
    // Only Error and types derived from it are given the file name and rethrown as ReadError;
    // other exceptions pass through unchanged.
    try {
        read();
    } catch (const Error& e) {
        throw ReadError(fileReadProblem(file, e));
    }
}

} // namespace

StepOutcome correctEmissionStep(StepRun& s)
{
    ProgramOptions& o = options();
    // The option is stored before the file is checked, so it changes even if the run ends at the
    // next step.
    o.Process_EmCorr_KeepLegend = s.checked("aocb_KeepLegend_CorrEM");
    std::string file;
    if (!fileFor(s, "File_CalcCorrEM_Fluorescence", "Correct EM Sensitivity", file))
        return StepOutcome::EndRun;
    // Loading comes before the name is stored: if the reader throws, KorrSpekFilename still names
    // the earlier file. The reference to the correction spectrum is likewise fetched only after
    // loading.
    reading(file, [&] { loadCorrectionSpectrum(Correction::Emission, file); });
    o.KorrSpekFilename = file;
    const Spek_Type& correction = *correctionSpectrum(Correction::Emission);
    const bool kwp = coreSettings().EditionVariant == edition::Kwp;
    // The correction returns a new spectrum and leaves its source const; eachSpectrum() takes care
    // of the loop around it.
    eachSpectrum(s, [&](const Spek_Type& spek) {
        bool laserUndefined = false;
        return correctEmissionSensitivity(spek, correction, s.view.Achsen, o.Process_EmCorr_KeepLegend, kwp,
                                          laserUndefined);
    });
    s.finish(executedFor("Correct EM Sensitivity"));
    return StepOutcome::Done;
}

StepOutcome assignExWavelengthsStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_SetExWl_FirstWl = s.integer("aeFirstSpecWavelength");
    o.Process_SetExWl_StepWidth = s.integer("aeStepWidth");
    o.Process_SetExWl_ReplaceLegend = s.checked("aocb_ReplaceLegend");
    for (int i = 0; i < static_cast<int>(s.view.Spektren.size()); ++i) {
        // The spectra are changed in place, since only the wavelength and perhaps the legend
        // differ; no record is replaced.
        Spek_Type& spek = *s.view.Spektren[std::size_t(i)];
        // The wavelength follows from the position in the view, so the order of the spectra
        // matters: first 250 and step 10 give spectrum 3 the value 280. The cast makes the product
        // a double, which keeps large entries from overflowing an int.
        spek.Wellenlaenge = o.Process_SetExWl_FirstWl + double(o.Process_SetExWl_StepWidth) * i;
        if (o.Process_SetExWl_ReplaceLegend)
            spek.Text1 = FloatToStr(spek.Wellenlaenge);
        s.tick(i);
    }
    s.finish(executedFor("Assign EX Wavelengths"));
    return StepOutcome::Done;
}

StepOutcome correctExIntensityStep(StepRun& s)
{
    ProgramOptions& o = options();
    o.Process_ExCorr_KeepLegend = s.checked("aocb_KeepLegend_CorrectEX");
    std::string file;
    if (!fileFor(s, "File_CalcCorrEx_Fluorescence", "Correct EX Intensity", file))
        return StepOutcome::EndRun;
    // As in the emission step, a failed load throws before LampSpekFilename is changed, and the
    // lamp spectrum is looked up only once the new one is loaded.
    reading(file, [&] { loadCorrectionSpectrum(Correction::Lamp, file); });
    o.LampSpekFilename = file;
    const Spek_Type& lamp = *correctionSpectrum(Correction::Lamp);
    // A spectrum without an excitation wavelength ends the run; those before it stay corrected.
    eachSpectrum(s, [&](const Spek_Type& spek) {
        return correctExcitationIntensity(spek, lamp, s.view.Achsen, o.Process_ExCorr_KeepLegend);
    });
    s.finish(executedFor("Correct EX Intensity"));
    return StepOutcome::Done;
}

StepOutcome removeScatterStep(StepRun& s)
{
    TRemoveScatter& r = options().RemoveScatterSettings;
    r.keeplegend = s.checked("aocb_KeepLegend_RemoveScatter");
    const int type = s.integer("aorg_InterpolationType");
    // A choice outside 0 to 2, such as -1 for no selection, keeps the interpolation type already
    // in the settings.
    if (type >= 0 && type <= 2)
        r.Interp_Type = type;
    r.rayleigh1 = s.checked("aocb_Rayleigh1");
    r.rayleigh2 = s.checked("aocb_Rayleigh2");
    r.raman = s.checked("aocb_Raman");
    r.Bandwidth = s.number("ae_ExBandwidth");
    const int solvent = s.integer("aocb_RamanSolvents");
    // The control gives an index into the frame's solvent list, so it is checked against both ends
    // before use. An index outside leaves the solvent and its shift as they are.
    if (solvent >= 0 && solvent < s.frame.RamanSolvents.size()) {
        const RamanSolvent line = parseRamanSolvent(s.frame.RamanSolvents[solvent].toStdString());
        r.solvent = line.name;
        // The shift is optional in a solvent line; without one, the stored Ramanshift is kept.
        if (line.shift)
            r.Ramanshift = *line.shift;
    }
    eachSpectrum(s, [&](const Spek_Type& spek) {
        SpekPtr result;
        RemoveScatter(result, spek, 5, 4, s.view.Achsen, r);
        // The result may be null, so it is tested before its legend is set. The new legend is
        // built from the source's, so repeated runs keep adding to the text.
        if (result && !r.keeplegend)
            result->Text1 = spek.Text1 + " scatter peaks interpolated";
        return result;
    });
    s.finish(executedFor("Remove Scatter"));
    return StepOutcome::Done;
}

StepOutcome subtractBlankStep(StepRun& s)
{
    std::string file;
    if (!fileFor(s, "File_CalcSubtractBlank_Fluorescence", "Subtract Blank", file))
        return StepOutcome::EndRun;
    // The blank spectra live only in this list and are freed when the step returns; they never
    // enter the run view.
    SpekList blank;
    reading(file, [&] { LoadSpectrumListInto(blank, file); });
    const bool keep = s.checked("aocb_KeepLegend_SubtractBlank");
    // Spectrum i pairs with blank spectrum i, point by point, as far as both reach.
    int unpaired = 0;
    for (int i = 0; i < static_cast<int>(s.view.Spektren.size()); ++i) {
        Spek_Type& spek = *s.view.Spektren[std::size_t(i)];
        // With 12 spectra and 10 blanks, spectra 0 to 9 are corrected and 2 are counted as
        // unpaired. Surplus blank spectra are ignored.
        if (i < static_cast<int>(blank.size())) {
            // The subtraction works on the spectrum itself, so the legend has to be copied
            // beforehand to be put back afterwards.
            const std::string legend = spek.Text1;
            subtractBlank(spek, *blank[std::size_t(i)]);
            if (keep)
                spek.Text1 = legend;
        } else {
            ++unpaired;
        }
        s.tick(i);
    }
    // The notice is a protocol line of its own, written ahead of the closing line, and the run
    // goes on.
    if (unpaired > 0)
        s.protocol(": \"Subtract Blank\": the blank file holds no spectrum for " + std::to_string(unpaired) +
                   " spectra; they are left as they were.");
    s.finish(executedFor("Subtract Blank"));
    return StepOutcome::Done;
}

StepOutcome calcExcitationSpectraStep(StepRun& s)
{
    // The range is a reference to the shared setting, so the three values entered here remain
    // stored after the step.
    ExcitationRange& range = ExcitationSpectraRange();
    range.From = s.integer("aeFromX_ExcitationSpectra");
    range.To = s.integer("aeToX_ExcitationSpectra");
    range.Step = s.integer("aeStepwidth_ExcitationSpectra");
    TFrameSpectra& v = s.view;
    // A step of 0 or less, or fewer than two spectra, is refused (the routine says so).
    SpekList excitation = calculateExcitationSpectra(v.Spektren, v.Achsen, range.From, range.To, range.Step);
    // The old spectra are removed only after the new ones have been calculated from them; an
    // exception in the calculation leaves the view as it was. Removal runs from the last to the
    // first, so the indices still to come stay valid.
    for (int i = static_cast<int>(v.Spektren.size()); i-- > 0;)
        v.RemoveSpectrum(i);
    for (int i = 0; i < static_cast<int>(excitation.size()); ++i) {
        // Ownership moves into the view, which leaves empty pointers behind in the local list. The
        // number of spectra may differ from before, so the loop counts the new list.
        v.Spektren.push_back(std::move(excitation[std::size_t(i)]));
        s.tick(i);
    }
    s.finish(executedFor("Calc. Excitation Spectra"));
    return StepOutcome::Done;
}

} // namespace ardeno
