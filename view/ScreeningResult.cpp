// The verdict of screening on one spectrum of the view, shown in the main window's panel.

#include "view/ScreeningDisplay.h"
#include "view/SpectraFrame.h"

#include "core/Prompts.h"

#include <stdexcept>

namespace ardeno {

namespace {
ScreeningDisplay* installedDisplay = nullptr;
}

void setScreeningDisplay(ScreeningDisplay* display)
{
    installedDisplay = display;
}

// Throws instead of handing out null, so callers can use the reference unchecked.
ScreeningDisplay& screeningDisplay()
{
    if (!installedDisplay)
        throw std::logic_error("screeningDisplay: no display installed");
    return *installedDisplay;
}

// Returns false only when no peak positions are defined, after telling the user; a null spectrum
// returns true and leaves the panel as it was. The verdict is shown before any sound plays. Both
// takes the undesired sound, so a spectrum that also matches something undesired is never
// announced as desired. Results other than these three stay silent.
bool TFrameSpectra::UpdateScreeningResult(const Spek_Type* spek, std::optional<double> acquisitionMinMax)
{
    if (!spek)
        return true;
    const ScreeningValues& values = screeningValues();
    if (values.ScreeningPeakList.empty()) {
        ShowMessage(NoScreeningPeaksText);
        return false;
    }
    const TScreeningResult result = CalcScreeningResult(*spek, Achsen, values, acquisitionMinMax);
    screeningDisplay().showScreeningResult(result, spek->Text1.str());
    switch (result.Result) {
    case screeningresult::Desired:
        if (values.PlayDesiredSound)
            playScreeningSound(values.ScreeningDesiredSound);
        break;
    case screeningresult::Undesired:
    case screeningresult::Both:
        if (values.PlayUndesiredSound)
            playScreeningSound(values.ScreeningUndesiredSound);
        break;
    default: break;
    }
    return true;
}

} // namespace ardeno
