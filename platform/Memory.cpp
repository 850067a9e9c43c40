#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <core/Parallel.h>

#include <algorithm>
#include <cstdint>
#include <unistd.h>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14 on; older systems refuse it and nothing happens
#endif

namespace ardeno::platform {

void tuneHeapForLargeData()
{
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(OwnMappingBytes));
}

void adviseHugePages(void* data, std::size_t bytes)
{
    constexpr std::uintptr_t Huge = std::uintptr_t{2} << 20;
    if (!data || bytes < 2 * Huge)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice only
}

void prepareForWriting(std::span<const WritableRange> ranges)
{
    // Whole pages in pieces of 2 MiB, so that a few large buffers are spread over the threads
    // as well as many small ones.
    constexpr std::uintptr_t Piece = std::uintptr_t{2} << 20;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct Span {
        std::uintptr_t begin, end;
    };
    std::vector<Span> pieces;
    std::size_t total = 0;
    for (const WritableRange& r : ranges) {
        if (!r.data || r.bytes == 0)
            continue;
        // The pages that hold the range belong to the same mapping as the range itself.
        const auto begin = reinterpret_cast<std::uintptr_t>(r.data) / page * page;
        const auto end = (reinterpret_cast<std::uintptr_t>(r.data) + r.bytes + page - 1) / page * page;
        for (std::uintptr_t at = begin; at < end; at += Piece)
            pieces.push_back({at, std::min(end, at + Piece)});
        total += r.bytes;
    }
    // Below a few MiB the threads cost more than they save.
    if (pieces.empty() || total < (std::size_t{4} << 20))
        return;
    parallelFor(pieces.size(), 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k)
            ::madvise(reinterpret_cast<void*>(pieces[k].begin), pieces[k].end - pieces[k].begin, MADV_POPULATE_WRITE);
    });
}

} // namespace ardeno::platform
