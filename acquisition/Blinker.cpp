/*
 * Looks up the light through hidapi, opens the first match and turns screening verdicts into
 * colours. The constructor leaves device_ null when no light is listed, and that pointer decides
 * later whether anything is sent. TurnOut and showVerdict both go through SetRGB, the one place
 * that sends a report. The destructor switches off, closes the device and then shuts hidapi down,
 * in that order.
 */
#include "acquisition/Blinker.h"

#include "core/Screening.h"
#include "platform/VendorLibrary.h"

#include <cwchar>

namespace ardeno {

namespace {

// Laid over records that hidapi allocates, so the order and types of these leading fields must
// match its own. Never create or copy one here, as the real record is longer.
struct HidDeviceInfo {
    char* path;
    unsigned short vendor_id;
    unsigned short product_id;
    // the rest of hidapi's record is not read
};

using HidInit = int (*)();
using HidExit = int (*)();
using HidEnumerate = HidDeviceInfo* (*)(unsigned short, unsigned short);
using HidFreeEnumeration = void (*)(HidDeviceInfo*);
using HidOpenPath = void* (*)(const char*);
using HidClose = void (*)(void*);
using HidSendFeatureReport = int (*)(void*, const unsigned char*, std::size_t);
using HidError = const wchar_t* (*)(void*);

std::string narrow(const wchar_t* w)
{
    std::string s;
    for (; w && *w; ++w)
        s.push_back(*w < 128 ? static_cast<char>(*w) : '?');
    return s;
}

} // namespace

TBlinker::TBlinker() : lib_(std::make_unique<platform::VendorLibrary>("libhidapi-hidraw.so.0"))
{
    if (lib_->function<HidInit>("hid_init")() != 0)
        throw Error("Status light: hidapi could not be initialised");
    HidDeviceInfo* list = lib_->function<HidEnumerate>("hid_enumerate")(VendorId, ProductId);
    if (!list)
        return;
    // The path belongs to the list, so it is copied before the list is freed.
    const std::string path = list->path ? list->path : "";
    lib_->function<HidFreeEnumeration>("hid_free_enumeration")(list);
    device_ = lib_->function<HidOpenPath>("hid_open_path")(path.c_str());
    if (!device_)
        throw Error(StatusLightNoAccessText);
    Mode = 2;
    FirstTiming = 300;
    SecondTiming = 200;
    ColourLimits = {90, 90, 90};
}

TBlinker::~TBlinker()
{
    if (device_) {
        // SetRGB throws when the report is refused, and an exception leaving a destructor would
        // end the program.
        try {
            TurnOut();
        } catch (const Error&) {
            // The light is released whatever it answered.
        }
        lib_->function<HidClose>("hid_close")(device_);
    }
    try {
        lib_->function<HidExit>("hid_exit")();
    } catch (const Error&) {
    }
}

void TBlinker::SetRGB(unsigned char red, unsigned char green, unsigned char blue)
{
    if (!device_)
        return;
    // hidapi expects the report number as the first byte and counts it in the length, hence 4
    // bytes for three colours.
    const unsigned char report[4] = {1, red, green, blue};
    if (lib_->function<HidSendFeatureReport>("hid_send_feature_report")(device_, report, sizeof report) < 0)
        throw Error("Status light: the colour was not accepted (" +
                    narrow(lib_->function<HidError>("hid_error")(device_)) + ")");
}

void TBlinker::TurnOut()
{
    SetRGB(0, 0, 0);
}

void TBlinker::showVerdict(int result, bool drive)
{
    switch (result) {
    case screeningresult::NoResult:
    case screeningresult::Noise: TurnOut(); break;
    case screeningresult::Desired:
        // With the switch off the light keeps its last colour.
        if (drive)
            SetRGB(0, 255, 0);
        break;
    case screeningresult::Undesired:
        if (drive)
            SetRGB(255, 0, 0);
        break;
    case screeningresult::Both:
        if (drive)
            SetRGB(255, 255, 0);
        break;
    default: break;
    }
}

} // namespace ardeno
