#pragma once
// The analog output value: one scalar of a spectrum mapped linearly onto the voltage range of
// a Measurement Computing DAC board and written to one of its channels through the vendor's
// Universal Library ("CBW32.DLL", bound at run time on first use).

#include <string>

namespace ardeno {

// The program-wide output settings (no file or registry storage). -1 in the range, position
// and mapping values means "not set": the dialog takes the value from the chart.
struct TOutputValueSettings {
    bool OutputOn = false;
    bool DeviceReady = false;
    int ParamKind = 19;
    int OutputDevice = -1; // 0 Measurement Computing DAC, -1 none chosen
    double RangeX1 = -1, RangeX2 = -1;
    double PositionX = -1;
    double MapIn1 = -1, MapIn2 = -1;
    double OutLow = -1, OutHigh = -1;
    double SpectrumValue = -1;
};
TOutputValueSettings& OutputValueSettings();

struct TMcDaqSettings {
    int Channel = 0;     // 0 to 3
    int RangeCode = 100; // a Universal Library range code
};
TMcDaqSettings& McDaqSettings();
// The result code of the last library call (0 success).
int& McDaqResult();

// Start-up and the options' restore-defaults: both records back to their defaults.
void ResetOutputValueSettings();

// Finds board 0 of device 0, returns its name, reads its configured range code into
// McDaqSettings and flashes its LED. False (with a message where the board answered) when it
// is not usable. A missing library is reported as a board that was not found.
bool McDaqInitBoard(int device, std::string& name);
// Maps SpectrumValue onto the output range, clamps it and writes it to the board; status
// panel 3 shows both values (and marks a rejected write as not sent). True when the board
// accepted the value.
bool McDaqOutputValue();

// The output value of a spectrum value without clamping: OutLow + |OutHigh - OutLow| ·
// SafeDiv(value - MapIn1, |MapIn2 - MapIn1|).
double MappedOutputValue(double spectrumValue);

inline constexpr const char* McDaqLibraryName = "CBW32.DLL";

} // namespace ardeno
