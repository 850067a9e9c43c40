#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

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

} // namespace ardeno::platform
