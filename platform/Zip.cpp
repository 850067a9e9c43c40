/*
 * Opens a zip archive from a memory buffer through libzip and unpacks single entries into strings.
 * The constructor lists every entry's name and declared size up front, and extract() later takes
 * an index into that list, which is also libzip's own index. All libzip calls go through a table
 * of function pointers filled on first use. Failures from libzip become ReadErrors carrying its
 * message text, fetched before the object that holds it is released.
 */
#include "platform/Zip.h"

#include "core/Errors.h"
#include "platform/SystemLibrary.h"

#include <zip.h>

namespace ardeno::platform {

namespace {

// libzip, bound when the first archive is opened: a process that never opens one (a tool
// started for each file it is asked about) neither loads it nor the compression and crypto
// libraries it brings along.
#define ZIP_FUNCTION(name) decltype(&::name) name = reinterpret_cast<decltype(&::name)>(library.symbol(#name))
struct LibZip {
    // Must stay the first member: the function pointers below are initialised from it in order of
    // declaration.
    SystemLibrary library{{"libzip.so.4", "libzip.so.5"}, "zip archive library libzip"};
    ZIP_FUNCTION(zip_discard);
    ZIP_FUNCTION(zip_error_fini);
    ZIP_FUNCTION(zip_error_init);
    ZIP_FUNCTION(zip_error_strerror);
    ZIP_FUNCTION(zip_fclose);
    ZIP_FUNCTION(zip_file_strerror);
    ZIP_FUNCTION(zip_fopen_index);
    ZIP_FUNCTION(zip_fread);
    ZIP_FUNCTION(zip_get_num_entries);
    ZIP_FUNCTION(zip_open_from_source);
    ZIP_FUNCTION(zip_source_buffer_create);
    ZIP_FUNCTION(zip_source_free);
    ZIP_FUNCTION(zip_stat_index);
    ZIP_FUNCTION(zip_stat_init);
    ZIP_FUNCTION(zip_strerror);
};
#undef ZIP_FUNCTION

const LibZip& libzip()
{
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const LibZip functions;
    return functions;
}

std::string libzipText(zip_error_t* error)
{
    return libzip().zip_error_strerror(error);
}

} // namespace

struct ZipArchive::Handle {
    zip_t* archive = nullptr;
    ~Handle()
    {
        if (archive)
            libzip().zip_discard(archive); // read only: nothing to write back
    }
};

ZipArchive::ZipArchive(std::span<const std::uint8_t> bytes, std::string name)
    : name_(name.empty() ? "the zip archive" : "the zip archive " + name), handle_(std::make_unique<Handle>())
{
    zip_error_t error;
    libzip().zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which still belongs to the caller.
    zip_source_t* source = libzip().zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        const std::string text = libzipText(&error);
        libzip().zip_error_fini(&error);
        throw ReadError("Cannot read " + name_ + ": " + text);
    }
    handle_->archive = libzip().zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!handle_->archive) {
        // A failed open leaves the source with us; after a successful one the archive owns it and
        // zip_discard releases it.
        libzip().zip_source_free(source);
        const std::string text = libzipText(&error);
        libzip().zip_error_fini(&error);
        throw ReadError("Cannot read " + name_ + ": " + text);
    }
    libzip().zip_error_fini(&error);

    const zip_int64_t count = libzip().zip_get_num_entries(handle_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        libzip().zip_stat_init(&st);
        // A throw from here on still closes the archive, because handle_ is already a complete
        // member.
        if (libzip().zip_stat_index(handle_->archive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            throw ReadError("Cannot read " + name_ + ": " + std::string(libzip().zip_strerror(handle_->archive)));
        ZipEntry e;
        if (st.valid & ZIP_STAT_NAME)
            e.name = st.name;
        if (st.valid & ZIP_STAT_SIZE)
            e.size = st.size;
        entries_.push_back(std::move(e));
    }
}

ZipArchive::~ZipArchive() = default;

std::string ZipArchive::extract(std::size_t index, std::uint64_t maxSize) const
{
    // An index past the end throws std::out_of_range, not ReadError.
    const ZipEntry& entry = entries_.at(index);
    const std::string what = "Cannot read \"" + entry.name + "\" from " + name_ + ": ";
    if (entry.size > maxSize)
        throw ReadError(what + "it declares " + std::to_string(entry.size) + " bytes, more than the " +
                        std::to_string(maxSize) + " allowed");
    zip_file_t* file = libzip().zip_fopen_index(handle_->archive, index, 0);
    if (!file)
        throw ReadError(what + libzip().zip_strerror(handle_->archive));
    std::string data(static_cast<std::size_t>(entry.size), '\0');
    std::size_t done = 0;
    zip_int64_t n = 0;
    // zip_fread may return less than asked for, so it is repeated until the declared size is
    // filled, the data end (0) or an error occurs (-1).
    while (done < data.size() && (n = libzip().zip_fread(file, data.data() + done, data.size() - done)) > 0)
        done += static_cast<std::size_t>(n);
    // One read past the declared end: libzip checks the checksum when the data end, and data
    // running on beyond the declared size are damage too.
    char more;
    // An entry of size 0 skips the loop with n still 0 and is checked by this read alone.
    if (n >= 0)
        n = libzip().zip_fread(file, &more, 1);
    const std::string error = n < 0 ? libzip().zip_file_strerror(file) : std::string();
    libzip().zip_fclose(file);
    if (n < 0)
        throw ReadError(what + error);
    // With 100 bytes declared, a 101st byte gives n = 1 and an end after 80 gives done = 80; both
    // are refused.
    if (n > 0 || done != data.size())
        throw ReadError(what + "its data do not have the declared size");
    return data;
}

} // namespace ardeno::platform
