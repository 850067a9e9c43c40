#pragma once
// Loops whose iterations are independent, spread over the machine's cores for the length of
// one call: the caller waits until every part is done, so nothing runs behind its back. Used
// where one user action does a lot of plain arithmetic (redrawing thousands of spectra,
// searching a database); each part writes only its own results, so the results are the same
// whatever the number of cores.

#include <cstddef>
#include <functional>

namespace ardeno {

// The threads a loop may use, the caller's included (at least 1).
unsigned parallelThreads();

// Runs body(begin, end) over consecutive parts that cover [0, count), each part at least
// `grain` items long (the last may be shorter), on up to parallelThreads() threads, the
// caller's thread running the first part. When parts throw, the exception of the earliest
// part is rethrown once every part has finished.
void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body);

} // namespace ardeno
