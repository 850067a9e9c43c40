#include "core/Parallel.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace ardeno {

unsigned parallelThreads()
{
    static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 64u);
    return threads;
}

void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body)
{
    if (count == 0)
        return;
    const std::size_t parts = std::clamp<std::size_t>(count / std::max<std::size_t>(grain, 1), 1, parallelThreads());
    if (parts == 1) {
        body(0, count);
        return;
    }
    std::vector<std::exception_ptr> errors(parts);
    const auto run = [&](std::size_t part) {
        try {
            body(count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            errors[part] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(parts - 1);
        for (std::size_t part = 1; part < parts; ++part)
            helpers.emplace_back(run, part);
        run(0);
    }
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace ardeno
