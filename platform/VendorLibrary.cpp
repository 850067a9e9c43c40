#include "platform/VendorLibrary.h"

#include "core/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace ardeno::platform {

std::string driverFolderBeside(const QString& programFolder)
{
    for (const QString& candidate : {programFolder + "/drivers", programFolder + "/../drivers"})
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate).toStdString();
    // Nothing beside the program: the folder it would have. A copy of the program never reaches
    // back into the folder it was built in, which may hold anything by now; the system's
    // library path still serves installed vendor libraries.
    return QDir::cleanPath(programFolder + "/drivers").toStdString();
}

std::string& driverFolder()
{
    static std::string folder =
        driverFolderBeside(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString("."));
    return folder;
}

std::string VendorLibrary::linuxFileName(std::string_view name)
{
    // A Linux library named by its soname ("libX.so.0") stays as it is.
    if (name.starts_with("lib") && name.find(".so") != std::string_view::npos)
        return std::string(name);
    if (name.size() >= 4 && asciiLower(name.substr(name.size() - 4)) == ".dll")
        name.remove_suffix(4);
    return "lib" + std::string(name) + ".so";
}

VendorLibrary::VendorLibrary(std::string name, std::map<int, std::string> ordinals)
    : name_(std::move(name)), ordinals_(std::move(ordinals))
{
}

VendorLibrary::~VendorLibrary()
{
    unload();
}

void VendorLibrary::load()
{
    if (handle_)
        return;
    const std::string file = linuxFileName(name_);
    // The driver folder first, then the system's library path (a vendor's installed copy).
    const std::string local = driverFolder() + "/" + file;
    std::string lastError;
    for (const std::string& candidate : {local, file}) {
        if (candidate == local && !QFileInfo::exists(QString::fromStdString(local)))
            continue;
        ::dlerror();
        handle_ = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            path_ = candidate;
            return;
        }
        if (const char* e = ::dlerror())
            lastError = e;
    }
    throw VendorLibraryError("The driver library \"" + name_ + "\" is not available" +
                             (lastError.empty() ? std::string(".") : ": " + lastError));
}

void VendorLibrary::unload()
{
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* VendorLibrary::symbol(std::string_view symbolName)
{
    load();
    const std::string s(symbolName);
    ::dlerror();
    void* address = ::dlsym(handle_, s.c_str());
    if (!address)
        throw VendorLibraryError(s + " procedure not found in \"" + path_ + "\"");
    return address;
}

void* VendorLibrary::ordinal(int number)
{
    const auto it = ordinals_.find(number);
    if (it == ordinals_.end())
        throw VendorLibraryError("Ordinal " + std::to_string(number) + " is not known for \"" + name_ + "\"");
    return symbol(it->second);
}

} // namespace ardeno::platform
