#pragma once
// Heap in use and its peak, counted over every operator new of the benchmark program (the
// counting operator new lives in HeapCount.cpp).

#include <cstddef>

namespace ardeno::bench {

std::size_t heapInUse();
std::size_t heapPeak();
// Starts a new peak at what is in use now.
void resetHeapPeak();

} // namespace ardeno::bench
