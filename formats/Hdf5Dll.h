#pragma once
// The HDF5 library, bound at run time. The program does not link libhdf5: THDF5Dll loads it
// by its soname through the system's loader (never from the program's or the working folder),
// resolves the functions and the three memory type identifiers that the HDF5 reader uses, and
// starts the library. Identifiers are 64 bits wide, as in every libhdf5 since 1.10.

#include "platform/SystemLibrary.h"

#include <cstdint>
#include <memory>

namespace ardeno {

class THDF5Dll {
public:
    using hid_t = std::int64_t;
    using herr_t = int;
    using htri_t = int;
    using hsize_t = unsigned long long;

    static constexpr hid_t H5P_DEFAULT = 0;
    static constexpr hid_t H5S_ALL = 0;
    static constexpr hid_t H5E_DEFAULT = 0;
    static constexpr unsigned H5F_ACC_RDONLY = 0;
    static constexpr int H5S_SELECT_SET = 0;
    static constexpr int H5S_MAX_RANK = 32;

    // Loads the library (the first of its sonames that the loader finds), binds every function
    // and identifier, calls H5open and turns off the library's printing of its error stacks.
    // A missing library or name throws Error.
    THDF5Dll();
    ~THDF5Dll();
    THDF5Dll(const THDF5Dll&) = delete;
    THDF5Dll& operator=(const THDF5Dll&) = delete;

    bool IsValid() const { return FHandle != nullptr; }

    void* FHandle = nullptr;
    herr_t (*FH5open)() = nullptr;
    herr_t (*FH5Eset_auto2)(hid_t stack, void* func, void* data) = nullptr;
    hid_t (*FH5Fopen)(const char* name, unsigned flags, hid_t access) = nullptr;
    herr_t (*FH5Fclose)(hid_t file) = nullptr;
    hid_t (*FH5Gopen2)(hid_t loc, const char* name, hid_t access) = nullptr;
    herr_t (*FH5Gclose)(hid_t group) = nullptr;
    htri_t (*FH5Lexists)(hid_t loc, const char* name, hid_t access) = nullptr;
    hid_t (*FH5Dopen2)(hid_t loc, const char* name, hid_t access) = nullptr;
    herr_t (*FH5Dclose)(hid_t set) = nullptr;
    herr_t (*FH5Dread)(hid_t set, hid_t memType, hid_t memSpace, hid_t fileSpace, hid_t transfer, void* buf) = nullptr;
    hid_t (*FH5Dget_space)(hid_t set) = nullptr;
    int (*FH5Sget_simple_extent_dims)(hid_t space, hsize_t* dims, hsize_t* maxDims) = nullptr;
    hid_t (*FH5Screate_simple)(int rank, const hsize_t* dims, const hsize_t* maxDims) = nullptr;
    herr_t (*FH5Sselect_hyperslab)(hid_t space, int op, const hsize_t* start, const hsize_t* stride,
                                   const hsize_t* count, const hsize_t* block) = nullptr;
    herr_t (*FH5Sclose)(hid_t space) = nullptr;

    hid_t FH5T_NATIVE_DOUBLE = -1;
    hid_t FH5T_NATIVE_FLOAT = -1;
    hid_t FH5T_NATIVE_INT32 = -1;

private:
    std::unique_ptr<platform::SystemLibrary> library_;
};

// The program-wide binding, made at the first call; a failed binding is tried again next time.
THDF5Dll& hdf5Binding();

} // namespace ardeno
