#pragma once
// Binding of a device vendor's library at run time, by name, as the drivers expect it.
// Functions the vendor exports by ordinal are reached through a table of symbol names.
// A missing library or symbol is a clear error (VendorLibraryError), never a crash.

#include "core/Errors.h"

#include <QString>

#include <map>
#include <string>
#include <string_view>

namespace ardeno::platform {

class VendorLibraryError : public Error {
public:
    using Error::Error;
};

// The folder searched first for vendor (and simulated) libraries. Starts as the "drivers"
// folder beside the program; tests and the settings may point it elsewhere.
std::string& driverFolder();
// The "drivers" folder beside a program in programFolder, or one level up (a build tree),
// else programFolder + "/drivers" even though it does not exist.
std::string driverFolderBeside(const QString& programFolder);

class VendorLibrary {
public:
    // name as the device expects it, e.g. "spectrlib_shared.dll"; ordinals maps each
    // ordinal the driver calls to the symbol the Linux library exports for it.
    explicit VendorLibrary(std::string name, std::map<int, std::string> ordinals = {});
    ~VendorLibrary();
    VendorLibrary(const VendorLibrary&) = delete;
    VendorLibrary& operator=(const VendorLibrary&) = delete;

    // Loads the library on first use; throws VendorLibraryError when it is not available.
    void load();
    bool isLoaded() const { return handle_ != nullptr; }
    void unload();
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }

    // The address of an exported symbol or of the symbol behind an ordinal; throws when absent.
    void* symbol(std::string_view symbolName);
    void* ordinal(int number);

    template <class F>
    F function(std::string_view symbolName) { return reinterpret_cast<F>(symbol(symbolName)); }
    template <class F>
    F function(int number) { return reinterpret_cast<F>(ordinal(number)); }

    // The file name of a vendor library on Linux: "X.dll" (any case) or "X" becomes "libX.so";
    // a soname ("libX.so.0") is kept.
    static std::string linuxFileName(std::string_view name);

private:
    std::string name_;
    std::map<int, std::string> ordinals_;
    std::string path_;
    void* handle_ = nullptr;
};

} // namespace ardeno::platform
