#pragma once
// Loops whose iterations are independent, spread over the machine's cores: the caller waits
// until every part is done, so nothing runs behind its back. Used where one user action does
// a lot of plain arithmetic (redrawing thousands of spectra, searching a database, parsing a
// big text file); each part writes only its own results, so the results are the same whatever
// the number of cores.
//
// The helper threads are started once, on the first loop that needs them, and live until the
// program ends (they are stopped and joined when static objects are destroyed). A loop may be
// started from any thread, also from inside another loop's body: the caller runs parts itself
// while it waits, so a loop never waits on a helper that is busy elsewhere.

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
