#include "formats/Hdf5Dll.h"

#include <dlfcn.h>

#include <memory>
#include <string>

namespace ardeno {

namespace {

template <class F>
void bind(void* handle, F& field, const char* name)
{
    void* address = ::dlsym(handle, name);
    if (!address)
        throw Error(std::string(name) + " not found in the HDF5 library");
    field = reinterpret_cast<F>(address);
}

THDF5Dll::hid_t identifier(void* handle, const char* name)
{
    const void* address = ::dlsym(handle, name);
    if (!address)
        throw Error(std::string(name) + " not found in the HDF5 library");
    return *static_cast<const THDF5Dll::hid_t*>(address);
}

} // namespace

THDF5Dll::THDF5Dll()
{
    // A name without a folder: the loader searches only the system's library paths. The
    // library stays mapped once loaded, for it registers its own clean-up at exit.
    std::string tried;
    for (const char* soname : Hdf5Sonames) {
        FHandle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (FHandle)
            break;
        tried += (tried.empty() ? "" : ", ") + std::string(soname);
    }
    if (!FHandle)
        throw Error("The HDF5 library is not installed (" + tried + ")");
    try {
        bind(FHandle, FH5open, "H5open");
        bind(FHandle, FH5Eset_auto2, "H5Eset_auto2");
        bind(FHandle, FH5Fopen, "H5Fopen");
        bind(FHandle, FH5Fclose, "H5Fclose");
        bind(FHandle, FH5Gopen2, "H5Gopen2");
        bind(FHandle, FH5Gclose, "H5Gclose");
        bind(FHandle, FH5Lexists, "H5Lexists");
        bind(FHandle, FH5Dopen2, "H5Dopen2");
        bind(FHandle, FH5Dclose, "H5Dclose");
        bind(FHandle, FH5Dread, "H5Dread");
        bind(FHandle, FH5Dget_space, "H5Dget_space");
        bind(FHandle, FH5Sget_simple_extent_dims, "H5Sget_simple_extent_dims");
        bind(FHandle, FH5Screate_simple, "H5Screate_simple");
        bind(FHandle, FH5Sselect_hyperslab, "H5Sselect_hyperslab");
        bind(FHandle, FH5Sclose, "H5Sclose");
        if (FH5open() < 0)
            throw Error("The HDF5 library cannot be started");
        // The identifiers hold their values only once the library has started.
        FH5T_NATIVE_DOUBLE = identifier(FHandle, "H5T_NATIVE_DOUBLE_g");
        FH5T_NATIVE_FLOAT = identifier(FHandle, "H5T_NATIVE_FLOAT_g");
        FH5T_NATIVE_INT32 = identifier(FHandle, "H5T_NATIVE_INT32_g");
        // Failures are reported by return values; the library is not to print them.
        FH5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    } catch (...) {
        ::dlclose(FHandle);
        FHandle = nullptr;
        throw;
    }
}

THDF5Dll::~THDF5Dll()
{
    if (FHandle)
        ::dlclose(FHandle);
}

THDF5Dll& hdf5Binding()
{
    static std::unique_ptr<THDF5Dll> binding;
    if (!binding)
        binding = std::make_unique<THDF5Dll>();
    return *binding;
}

} // namespace ardeno
