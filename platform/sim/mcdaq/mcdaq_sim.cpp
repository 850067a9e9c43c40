// Simulated Measurement Computing Universal Library ("CBW32"): board 0 is a USB-3101 with four
// analog outputs. Every accepted cbVOut is appended to the file named in
// ARDENO_SIM_MCDAQ_LOG as "vout CHANNEL RANGE VALUE" (value with four decimals).
//
// Failure injection, read from the environment at each call:
//   ARDENO_SIM_MCDAQ         comma-separated switches:
//       no-board      cbGetBoardName fails (no board installed)
//       config-error  cbGetConfig fails
//       led-error     cbFlashLED fails
//       reject        cbVOut fails
//   ARDENO_SIM_MCDAQ_RANGE   the board's configured range code (default 100)

#include "platform/sim/SimSwitches.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define CB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int NoErrors = 0, BadBoard = 1, CfgError = 114, LedError = 313, BadRange = 4;

bool on(const char* name)
{
    return ardeno::sim::switchSet("ARDENO_SIM_MCDAQ", name);
}

} // namespace

CB_EXPORT int cbGetBoardName(int board, char* name)
{
    if (board != 0 || on("no-board"))
        return BadBoard;
    std::strcpy(name, "USB-3101 simulated  ");
    return NoErrors;
}

CB_EXPORT int cbGetConfig(int infoType, int board, int, int item, int* value)
{
    if (board != 0 || on("config-error") || infoType != 2 || item != 6)
        return CfgError;
    const char* range = std::getenv("ARDENO_SIM_MCDAQ_RANGE");
    *value = range ? std::atoi(range) : 100;
    return NoErrors;
}

CB_EXPORT int cbFlashLED(int board)
{
    return board != 0 || on("led-error") ? LedError : NoErrors;
}

CB_EXPORT int cbVOut(int board, int channel, int range, float value, int)
{
    if (board != 0 || channel < 0 || channel > 3)
        return BadBoard;
    if (on("reject"))
        return BadRange;
    if (const char* file = std::getenv("ARDENO_SIM_MCDAQ_LOG")) {
        if (FILE* f = std::fopen(file, "a")) {
            std::fprintf(f, "vout %d %d %.4f\n", channel, range, static_cast<double>(value));
            std::fclose(f);
        }
    }
    return NoErrors;
}
