// Simulated USB digital I/O interface library ("USBm"), as the RKV system's laser uses it:
// two 8-bit ports A and B, a bit-level output, an SPI master, and behind the SPI a laser
// that takes its power as one byte (the second byte of a two-byte transfer whose first
// byte is the command 1) while bit 4 (its chip select) is low.
//
// Every call is recorded: when ARDENO_SIM_USBM_LOG names a file, each call appends one line,
// the function's name followed by its arguments in decimal ("USBm_SPIMaster 0 1 255").
// ARDENO_SIM_USBM (comma-separated switches, read at each call):
//       no-device     USBm_FindDevices finds nothing and the other calls answer 0 (failure)

#include "platform/sim/SimSwitches.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define USBM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Interface {
    unsigned char portA = 0, portB = 0, bits = 0;
    int laserByte = -1; // the power byte the laser took last, -1 before any
};

Interface device;

bool present()
{
    return !ardeno::sim::switchSet("ARDENO_SIM_USBM", "no-device");
}

// Appends the call and its arguments to the log; the library's answer (1 success, 0 failure).
int record(const std::string& call, std::initializer_list<int> args)
{
    if (const char* name = std::getenv("ARDENO_SIM_USBM_LOG"))
        if (FILE* f = std::fopen(name, "a")) {
            std::string line = call;
            for (int a : args)
                line += " " + std::to_string(a);
            line += "\n";
            std::fputs(line.c_str(), f);
            std::fclose(f);
        }
    return present() ? 1 : 0;
}

} // namespace

USBM_EXPORT int USBm_FindDevices()
{
    return record("USBm_FindDevices", {});
}

USBM_EXPORT int USBm_WriteA(unsigned char dev, unsigned char data)
{
    device.portA = data;
    return record("USBm_WriteA", {dev, data});
}

USBM_EXPORT int USBm_WriteB(unsigned char dev, unsigned char data)
{
    device.portB = data;
    return record("USBm_WriteB", {dev, data});
}

USBM_EXPORT int USBm_DirectionA(unsigned char dev, unsigned char dir0, unsigned char dir1)
{
    return record("USBm_DirectionA", {dev, dir0, dir1});
}

USBM_EXPORT int USBm_DirectionB(unsigned char dev, unsigned char dir0, unsigned char dir1)
{
    return record("USBm_DirectionB", {dev, dir0, dir1});
}

USBM_EXPORT int USBm_InitSPI(unsigned char dev, unsigned char spec)
{
    return record("USBm_InitSPI", {dev, spec});
}

USBM_EXPORT int USBm_SetBit(unsigned char dev, unsigned char bit)
{
    if (bit < 8)
        device.bits = static_cast<unsigned char>(device.bits | (1u << bit));
    return record("USBm_SetBit", {dev, bit});
}

USBM_EXPORT int USBm_ResetBit(unsigned char dev, unsigned char bit)
{
    if (bit < 8)
        device.bits = static_cast<unsigned char>(device.bits & ~(1u << bit));
    return record("USBm_ResetBit", {dev, bit});
}

// Sends the bytes from data[1] on (data[0] is their count); the laser shifts nothing back,
// so result is left as it is.
USBM_EXPORT int USBm_SPIMaster(unsigned char dev, unsigned char* data, unsigned char* /*result*/)
{
    if (!data)
        return record("USBm_SPIMaster", {dev});
    const int count = data[0];
    const int value = count >= 1 ? data[1] : -1;
    if (count >= 1 && (device.bits & 0x10) == 0 && present())
        device.laserByte = value;
    return record("USBm_SPIMaster", {dev, count, value});
}
