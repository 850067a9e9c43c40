/*
 * Replaces global operator new and delete, adding each block's malloc_usable_size to an atomic
 * total and subtracting it on release.
 */
#include "HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<std::size_t> inUse{0}, peak{0};
}

void* operator new(std::size_t bytes)
{
    void* p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = inUse += malloc_usable_size(p);
    std::size_t seen = peak.load();
    // A failed exchange reloads seen: at now 500, another thread's 600 ends the loop, so a higher
    // peak is kept.
    while (now > seen && !peak.compare_exchange_weak(seen, now))
        ;
    return p;
}

void operator delete(void* p) noexcept
{
    // The size must be read before free ends the block's life.
    if (p)
        inUse -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace ardeno::bench {

std::size_t heapInUse()
{
    return inUse;
}

std::size_t heapPeak()
{
    return peak;
}

void resetHeapPeak()
{
    peak = inUse.load();
}

} // namespace ardeno::bench
