/*
 * Tries the given sonames in order and keeps the first handle dlopen returns, which symbol() then
 * passes to dlsym; either lookup failing throws an Error.
 */
#include "platform/SystemLibrary.h"

#include <dlfcn.h>

namespace ardeno::platform {

SystemLibrary::SystemLibrary(std::initializer_list<const char*> sonames, const std::string& what) : what_(what)
{
    std::string tried;
    for (const char* soname : sonames) {
        // RTLD_NODELETE keeps the code mapped after the destructor's dlclose, so addresses from
        // symbol() stay usable.
        handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle_)
            return;
        tried += (tried.empty() ? "" : ", ") + std::string(soname);
    }
    throw Error("The " + what + " is not installed (" + tried + ")");
}

SystemLibrary::~SystemLibrary()
{
    ::dlclose(handle_);
}

void* SystemLibrary::symbol(const char* name) const
{
    void* address = ::dlsym(handle_, name);
    if (!address)
        throw Error(std::string(name) + " not found in the " + what_);
    return address;
}

} // namespace ardeno::platform
