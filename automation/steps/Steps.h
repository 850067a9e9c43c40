#pragma once
// The blocks of the sequence's step types (automation/StepRun.h gives their contract) and
// what several of them share.

#include "automation/StepRun.h"

#include <functional>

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

// Every spectrum of the run view, first to last: make(i, spectrum) gives the record that
// takes its place (null: it stays), then the progress tick.
void eachSpectrum(StepRun& s, const std::function<SpekPtr(const Spek_Type&)>& make);

// The protocol text of a step that ran: ': "<method>" executed for '.
std::string executedFor(std::string_view method);

} // namespace ardeno
