// Simulated hidapi ("libhidapi-hidraw.so.0") with one USB status light (vendor 0x20A0, product
// 0x41E5). Every feature report sent is appended to the file named in ARDENO_SIM_HIDAPI_LOG as
// "report r g b", every close as "close".
//
// Failure injection, read from the environment at each call:
//   ARDENO_SIM_HIDAPI   comma-separated switches:
//       no-device     nothing is attached
//       no-access     the device is listed but cannot be opened (no udev rule)
//       refuse        feature reports fail

#include "platform/sim/SimSwitches.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#define HID_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct hid_device_info {
    char* path;
    unsigned short vendor_id;
    unsigned short product_id;
    wchar_t* serial_number;
    unsigned short release_number;
    wchar_t* manufacturer_string;
    wchar_t* product_string;
    unsigned short usage_page;
    unsigned short usage;
    int interface_number;
    hid_device_info* next;
};

struct hid_device {
    int open = 1;
};

bool on(const char* name)
{
    return ardeno::sim::switchSet("ARDENO_SIM_HIDAPI", name);
}

void record(const char* line)
{
    if (const char* file = std::getenv("ARDENO_SIM_HIDAPI_LOG")) {
        if (FILE* f = std::fopen(file, "a")) {
            std::fputs(line, f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
}

char kPath[] = "/dev/hidraw-sim0";

} // namespace

HID_EXPORT int hid_init()
{
    return 0;
}

HID_EXPORT int hid_exit()
{
    return 0;
}

HID_EXPORT hid_device_info* hid_enumerate(unsigned short vendor, unsigned short product)
{
    if (on("no-device") || (vendor != 0 && vendor != 0x20A0) || (product != 0 && product != 0x41E5))
        return nullptr;
    auto* info = new hid_device_info{};
    info->path = kPath;
    info->vendor_id = 0x20A0;
    info->product_id = 0x41E5;
    return info;
}

HID_EXPORT void hid_free_enumeration(hid_device_info* list)
{
    while (list) {
        hid_device_info* next = list->next;
        delete list;
        list = next;
    }
}

HID_EXPORT hid_device* hid_open_path(const char* path)
{
    if (on("no-access") || std::strcmp(path, kPath) != 0)
        return nullptr;
    return new hid_device;
}

HID_EXPORT void hid_close(hid_device* device)
{
    record("close");
    delete device;
}

HID_EXPORT int hid_send_feature_report(hid_device* device, const unsigned char* data, size_t length)
{
    if (!device || on("refuse") || length < 4)
        return -1;
    char line[64];
    std::snprintf(line, sizeof line, "report %u %u %u %u", data[0], data[1], data[2], data[3]);
    record(line);
    return static_cast<int>(length);
}

HID_EXPORT const wchar_t* hid_error(hid_device*)
{
    return L"report refused";
}
