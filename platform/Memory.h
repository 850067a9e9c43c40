#pragma once
// How the program's memory is laid out for large data: files of thousands of spectra make
// thousands of value lists at once, and a few lists of millions of values.

#include <cstddef>
#include <span>

namespace ardeno::platform {

// Blocks of this size and more get a mapping of their own from the C library, which goes back
// to the system as soon as the block is freed (whatever the heap's settings and the thread).
inline constexpr std::size_t OwnMappingBytes = std::size_t{32} << 20;

// Lets the heap grow in large steps and serve lists below OwnMappingBytes itself, so that
// reading a large file does not ask the system for memory a few pages at a time. Called once
// at start.
void tuneHeapForLargeData();

// Asks the system to back a large buffer (several MiB and more) with huge pages, which it then
// fills in a few steps instead of one per 4 KiB page. Smaller buffers are left as they are.
void adviseHugePages(void* data, std::size_t bytes);

// Memory about to be filled: where it starts and how many bytes it holds.
struct WritableRange {
    void* data = nullptr;
    std::size_t bytes = 0;
};

// Has the system back the ranges with memory now, on several threads at once, before a reader
// fills them. Memory a process has never used costs the system a step per page when first
// written; taken one page at a time inside a reader's loop those steps cost more than the
// reading (hundreds of MB of values a second at best), taken in parallel beforehand a fraction.
// The contents stay as they are; ranges the system cannot prepare are simply left alone.
void prepareForWriting(std::span<const WritableRange> ranges);

} // namespace ardeno::platform
