#pragma once
// The blocks of the sequence's step types (automation/StepRun.h gives their contract) and
// what several of them share.

#include "automation/StepRun.h"

#include <functional>
#include <string>
#include <vector>

namespace ardeno {

// Process steps.
StepOutcome changeLegendTextStep(StepRun& s);
StepOutcome removeSpikesStep(StepRun& s);
StepOutcome removePeakStep(StepRun& s);
StepOutcome cutOffStep(StepRun& s);
StepOutcome simpleBaselineStep(StepRun& s);
StepOutcome advancedBaselineStep(StepRun& s);
StepOutcome xOffsetStep(StepRun& s);
StepOutcome yOffsetStep(StepRun& s);
StepOutcome simpleSmoothingStep(StepRun& s);
StepOutcome advancedSmoothingStep(StepRun& s);
StepOutcome normalizePeakStep(StepRun& s);
StepOutcome normalizeAreaStep(StepRun& s);
StepOutcome normalizeValueStep(StepRun& s);
StepOutcome snvStep(StepRun& s);
StepOutcome mscStep(StepRun& s);
StepOutcome detrendStep(StepRun& s);

// Transform steps.
StepOutcome addStep(StepRun& s);
StepOutcome subtractStep(StepRun& s);
StepOutcome multiplyStep(StepRun& s);
StepOutcome divideStep(StepRun& s);
StepOutcome averageStep(StepRun& s);
StepOutcome mergeStep(StepRun& s);
StepOutcome derivativeStep(StepRun& s);
StepOutcome ramanShiftStep(StepRun& s);
StepOutcome kubelkaMunkStep(StepRun& s);
StepOutcome log1RStep(StepRun& s);
StepOutcome resampleStep(StepRun& s);

// Analyze steps.
StepOutcome analyzeMixtureStep(StepRun& s);
StepOutcome gaussianDeconvolutionStep(StepRun& s);
StepOutcome peaksFWHMStep(StepRun& s);
StepOutcome extractDataStep(StepRun& s);

// Fluorescence steps.
StepOutcome correctEmissionStep(StepRun& s);
StepOutcome assignExWavelengthsStep(StepRun& s);
StepOutcome correctExIntensityStep(StepRun& s);
StepOutcome removeScatterStep(StepRun& s);
StepOutcome subtractBlankStep(StepRun& s);
StepOutcome calcExcitationSpectraStep(StepRun& s);

// Display and output steps.
StepOutcome show2DEEMStep(StepRun& s);
StepOutcome show3DEEMStep(StepRun& s);
StepOutcome showFinalSpectraStep(StepRun& s);
StepOutcome saveSingleFileStep(StepRun& s);
StepOutcome saveCombinedPlotStep(StepRun& s);
StepOutcome saveIndividualPlotsStep(StepRun& s);
StepOutcome saveDataBatchStep(StepRun& s);

// Every spectrum of the run view, first to last: make(i, spectrum) gives the record that
// takes its place (null: it stays), then the progress tick.
void eachSpectrum(StepRun& s, const std::function<SpekPtr(const Spek_Type&)>& make);

// The result tables of the Analyze steps: lines of tab-separated cells. The file name is the
// folder of the step's folder edit (else the save folder option), the prefix, the time
// stamp and ".csv" (the next free name when taken); the file holds the lines with the CSV
// separator for the tab, in Windows-1252, ended by CR LF; the clipboard takes them as they
// are.
std::string resultTableFileName(StepRun& s, const char* folderControl, const char* prefix);
void copyResultTable(const std::vector<std::string>& lines);
std::string resultTableFileBytes(const std::vector<std::string>& lines);

// The protocol text of a step that ran: ': "<method>" executed for '.
std::string executedFor(std::string_view method);

} // namespace ardeno
