/*
 * Turns one spectrum value into a voltage and sends it to board 0 through functions looked up by
 * name in the vendor library. McDaqInitBoard has to run first for the range code to be the board's
 * own; McDaqOutputValue then maps, clamps, sends and shows the value. The settings and the last
 * result code are program-wide statics that these functions share, so each library call overwrites
 * the code of the one before.
 */
#include "platform/McDaq.h"

#include "core/EventPump.h"
#include "core/Numbers.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Utils.h"
#include "platform/VendorLibrary.h"

#include <cmath>
#include <memory>

namespace ardeno {

namespace {

using GetBoardName = int (*)(int, char*);
using GetConfig = int (*)(int, int, int, int, int*);
using FlashLED = int (*)(int);
using VOut = int (*)(int, int, int, float, int);

// Constructed on the first call and kept until the program ends, so all lookups share one library
// object.
platform::VendorLibrary& library()
{
    static platform::VendorLibrary lib(McDaqLibraryName);
    return lib;
}

} // namespace

TOutputValueSettings& OutputValueSettings()
{
    static TOutputValueSettings s;
    return s;
}

TMcDaqSettings& McDaqSettings()
{
    static TMcDaqSettings s;
    return s;
}

int& McDaqResult()
{
    static int result = 0;
    return result;
}

void ResetOutputValueSettings()
{
    // This also puts the range code back to 100, until McDaqInitBoard reads the board's again.
    OutputValueSettings() = {};
    McDaqSettings() = {};
}

bool McDaqInitBoard(int device, std::string& name)
{
    // Device 0 is the only kind handled; -1, none chosen, ends here too.
    if (device != 0)
        return false;
    char buffer[33] = {};
    try {
        McDaqResult() = library().function<GetBoardName>("cbGetBoardName")(0, buffer);
    } catch (const platform::VendorLibraryError&) {
        return false; // no library: no board
    }
    Delay(100);
    if (McDaqResult() != 0)
        return false;
    buffer[32] = '\0';
    name = buffer;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.erase(name.begin());
    int range = 0;
    McDaqResult() = library().function<GetConfig>("cbGetConfig")(2, 0, 0, 6, &range);
    bool ok = false;
    if (McDaqResult() != 0) {
        ShowMessage("Get board configuration not possible. Error code= " + std::to_string(McDaqResult()));
    } else {
        McDaqSettings().RangeCode = range;
        ok = true;
    }
    // The LED is only a visible sign: its failure brings a message but leaves ok as it was.
    // McDaqResult holds the code of this call afterwards, not that of cbGetConfig.
    McDaqResult() = library().function<FlashLED>("cbFlashLED")(0);
    Delay(150);
    if (McDaqResult() > 0)
        ShowMessage("flashing LED not possible. Error code= " + std::to_string(McDaqResult()));
    return ok;
}

double MappedOutputValue(double spectrumValue)
{
    const TOutputValueSettings& s = OutputValueSettings();
    // With MapIn 0 to 2 and Out 1 to 5, the value 0.5 gives r = 0.25 and an output of 1 + 4 * 0.25
    // = 2.
    const double r = SafeDiv(spectrumValue - s.MapIn1, std::fabs(s.MapIn2 - s.MapIn1));
    return s.OutLow + std::fabs(s.OutHigh - s.OutLow) * r;
}

bool McDaqOutputValue()
{
    const TOutputValueSettings& s = OutputValueSettings();
    if (!s.DeviceReady) {
        SetStatusPanel(3, "");
        return false;
    }
    float v = static_cast<float>(MappedOutputValue(s.SpectrumValue));
    // A spectrum value outside the mapping range gives a voltage outside the output range, so it
    // is held at the nearer limit before it goes to the board.
    if (v > s.OutHigh)
        v = static_cast<float>(s.OutHigh);
    if (v < s.OutLow)
        v = static_cast<float>(s.OutLow);
    try {
        McDaqResult() = library().function<VOut>("cbVOut")(0, McDaqSettings().Channel, McDaqSettings().RangeCode, v, 0);
    } catch (const platform::VendorLibraryError&) {
        // A missing library takes the same path as a rejected write and shows up in the panel as
        // not sent.
        McDaqResult() = -1;
    }
    const bool sent = McDaqResult() == 0;
    std::string text = "spectrum value: " + formatF(s.SpectrumValue, 5, 3) + "   output value: " + formatF(v, 5, 3);
    if (!sent)
        text += "   not sent (error code= " + std::to_string(McDaqResult()) + ")";
    SetStatusPanel(3, text);
    return sent;
}

} // namespace ardeno
