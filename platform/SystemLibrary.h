#pragma once
// A library of the system, bound at run time by its soname: the loader searches only its own
// library paths (never the program's folder or the working folder). Once loaded it stays for
// the rest of the process, as libraries that register their own clean-up at exit need.

#include "core/Errors.h"

#include <initializer_list>
#include <string>

namespace ardeno::platform {

class SystemLibrary {
public:
    // Loads the first of the sonames that the loader finds; throws Error naming `what` and
    // every name tried when none is found.
    SystemLibrary(std::initializer_list<const char*> sonames, const std::string& what);
    ~SystemLibrary();
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // The address of an exported function or variable; throws Error when absent.
    void* symbol(const char* name) const;
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
    std::string what_;
};

} // namespace ardeno::platform
