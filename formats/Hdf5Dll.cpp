#include "formats/Hdf5Dll.h"

#include <string>

namespace ardeno {

namespace {

template <class F>
void bind(const platform::SystemLibrary& library, F& field, const char* name)
{
    field = reinterpret_cast<F>(library.symbol(name));
}

} // namespace

THDF5Dll::THDF5Dll()
    : library_(std::make_unique<platform::SystemLibrary>(
          std::initializer_list<const char*>{"libhdf5_serial.so.103", "libhdf5.so.103"}, "HDF5 library"))
{
    const platform::SystemLibrary& lib = *library_;
    bind(lib, FH5open, "H5open");
    bind(lib, FH5Eset_auto2, "H5Eset_auto2");
    bind(lib, FH5Fopen, "H5Fopen");
    bind(lib, FH5Fclose, "H5Fclose");
    bind(lib, FH5Gopen2, "H5Gopen2");
    bind(lib, FH5Gclose, "H5Gclose");
    bind(lib, FH5Lexists, "H5Lexists");
    bind(lib, FH5Dopen2, "H5Dopen2");
    bind(lib, FH5Dclose, "H5Dclose");
    bind(lib, FH5Dread, "H5Dread");
    bind(lib, FH5Dget_space, "H5Dget_space");
    bind(lib, FH5Sget_simple_extent_dims, "H5Sget_simple_extent_dims");
    bind(lib, FH5Screate_simple, "H5Screate_simple");
    bind(lib, FH5Sselect_hyperslab, "H5Sselect_hyperslab");
    bind(lib, FH5Sclose, "H5Sclose");
    if (FH5open() < 0)
        throw Error("The HDF5 library cannot be started");
    // The identifiers hold their values only once the library has started.
    const auto identifier = [&](const char* name) { return *static_cast<const hid_t*>(lib.symbol(name)); };
    FH5T_NATIVE_DOUBLE = identifier("H5T_NATIVE_DOUBLE_g");
    FH5T_NATIVE_FLOAT = identifier("H5T_NATIVE_FLOAT_g");
    FH5T_NATIVE_INT32 = identifier("H5T_NATIVE_INT32_g");
    // Failures are reported by return values; the library is not to print them.
    FH5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    FHandle = lib.handle();
}

THDF5Dll::~THDF5Dll() = default;

THDF5Dll& hdf5Binding()
{
    static std::unique_ptr<THDF5Dll> binding;
    if (!binding)
        binding = std::make_unique<THDF5Dll>();
    return *binding;
}

} // namespace ardeno
