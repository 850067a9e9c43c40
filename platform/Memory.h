#pragma once
// How the program's memory is laid out for large data: files of thousands of spectra make
// thousands of value lists at once, and a few lists of millions of values.

#include <cstddef>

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

} // namespace ardeno::platform
