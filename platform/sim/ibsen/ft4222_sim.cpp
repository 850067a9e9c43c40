// Simulated FTDI "LibFT4222.dll": system clock, SPI master and GPIO on an interface that the
// simulated D2XX library opened. The SPI transactions reach the board that library holds.

#include "platform/sim/ibsen/Board.h"

#include <cstdint>

namespace {

using Status = int;
constexpr Status kOk = 0, kInvalidHandle = 1, kInvalidParameter = 6, kNotSpiMode = 1003;

} // namespace

// The handle is tested before the arguments, so a bad handle with clock 7 returns 1, not 6. The
// clock is only range-checked and not kept.
SIM_EXPORT Status FT4222_SetClock(void* handle, int clock)
{
    if (!ardeno_sim_ibsen_interface(handle))
        return kInvalidHandle;
    return clock >= 0 && clock <= 3 ? kOk : kInvalidParameter;
}

SIM_EXPORT Status FT4222_SPIMaster_Init(void* handle, int ioLine, int clockDivider, int polarity, int phase,
                                        std::uint8_t chipSelectMap)
{
    if (!ardeno_sim_ibsen_interface(handle))
        return kInvalidHandle;
    // Runs before the board is touched, so a rejected setting leaves its SPI setup as it was.
    // Divider 0 fails, 1 to 9 pass.
    if (ioLine != 1 || clockDivider < 1 || clockDivider > 9 || polarity < 0 || polarity > 1 || phase < 0 || phase > 1)
        return kInvalidParameter;
    return ardeno_sim_ibsen_spi_init(handle, chipSelectMap) ? kOk : kInvalidHandle;
}

SIM_EXPORT Status FT4222_SPIMaster_SingleReadWrite(void* handle, std::uint8_t* readBuffer, std::uint8_t* writeBuffer,
                                                   std::uint16_t size, std::uint16_t* transferred, int endTransaction)
{
    // Cleared ahead of every check so that each failure return reports zero bytes; a null pointer
    // is tolerated here and rejected below.
    if (transferred)
        *transferred = 0;
    if (!ardeno_sim_ibsen_interface(handle))
        return kInvalidHandle;
    // Each call must be a whole transaction: a zero endTransaction is refused, as is an empty
    // transfer.
    if (!readBuffer || !writeBuffer || !transferred || size == 0 || !endTransaction)
        return kInvalidParameter;
    // The handle has already passed, so a refusal here is reported as 1003 and the count stays 0.
    if (!ardeno_sim_ibsen_transfer(handle, readBuffer, writeBuffer, size))
        return kNotSpiMode;
    *transferred = size;
    return kOk;
}

// Directions of the four GPIO lines: 0 output, 1 input.
SIM_EXPORT Status FT4222_GPIO_Init(void* handle, const int directions[4])
{
    if (!ardeno_sim_ibsen_interface(handle))
        return kInvalidHandle;
    if (!directions)
        return kInvalidParameter;
    // Directions are checked but not stored: {0, 1, 1, 2} fails at k = 3.
    for (int k = 0; k < 4; ++k)
        if (directions[k] != 0 && directions[k] != 1)
            return kInvalidParameter;
    return kOk;
}
