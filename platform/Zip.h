#pragma once
// Reading zip archives held in memory (over libzip): the entries in archive order and the
// bytes of one entry. Damaged archives, entries whose data do not match their checksum and
// entries larger than the caller allows are read errors; nothing is ever written.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ardeno::platform {

struct ZipEntry {
    std::string name;        // as stored, names in the legacy code page taken as UTF-8 where they are
    std::uint64_t size = 0;  // declared uncompressed size
};

class ZipArchive {
public:
    // Opens the archive in bytes, which must outlive the object; name (a file name) stands in
    // the messages. Not a zip archive, or one whose directory is damaged: ReadError naming what
    // libzip found.
    explicit ZipArchive(std::span<const std::uint8_t> bytes, std::string name = "");
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<ZipEntry>& entries() const { return entries_; }

    // The bytes of entry `index`. An entry declaring more than maxSize bytes is refused before
    // anything is inflated; a checksum mismatch or damaged data is a ReadError.
    std::string extract(std::size_t index, std::uint64_t maxSize) const;

private:
    struct Handle;
    std::string name_;
    std::unique_ptr<Handle> handle_;
    std::vector<ZipEntry> entries_;
};

} // namespace ardeno::platform
