#pragma once
// The status light of live screening: a USB RGB LED (vendor 0x20A0, product 0x41E5) reached
// through hidapi, bound at run time by its soname. A colour is feature report 1 with red,
// green and blue; off is 0, 0, 0. Without a device every call does nothing; a device that is
// there but cannot be opened (no udev rule) or refuses a report raises an Error.

#include "core/Errors.h"

#include <array>
#include <memory>
#include <string>

namespace ardeno::platform {
class VendorLibrary;
}

namespace ardeno {

inline constexpr const char* StatusLightNoAccessText =
    "Status light: the USB device was found but cannot be opened (no access rights: install the udev rule "
    "given in the README)";

class TBlinker {
public:
    static constexpr unsigned short VendorId = 0x20A0, ProductId = 0x41E5;

    // Finds the first device and sets it up. Throws VendorLibraryError when hidapi is missing.
    TBlinker();
    // LED off, device released.
    ~TBlinker();
    TBlinker(const TBlinker&) = delete;
    TBlinker& operator=(const TBlinker&) = delete;

    bool hasDevice() const { return device_ != nullptr; }
    void SetRGB(unsigned char red, unsigned char green, unsigned char blue);
    void SetWavelength(double) {}
    void TurnOut();
    // The light for a screening verdict (screeningresult codes): desired green, undesired red,
    // both yellow while `drive` (the status-light switch) is on; no result and noise turn it
    // out whatever the switch.
    void showVerdict(int result, bool drive);

    // The device's set-up, in the order it is made: mode, then the two timings, then the
    // limits of the three colours. They configure the light's own behaviour and send nothing.
    int Mode = 0;
    int FirstTiming = 0, SecondTiming = 0;
    std::array<int, 3> ColourLimits{};

private:
    std::unique_ptr<platform::VendorLibrary> lib_;
    void* device_ = nullptr;
};

} // namespace ardeno
