#include "core/Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace ardeno {

unsigned parallelThreads()
{
    static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 64u);
    return threads;
}

namespace {

// One loop in flight: its parts are handed out one by one under the pool's lock, to the
// caller and to whichever helpers are idle.
struct Loop {
    const std::function<void(std::size_t, std::size_t)>* body = nullptr;
    std::size_t count = 0;
    std::size_t parts = 0;
    std::size_t next = 1; // part 0 is the caller's
    std::size_t done = 0;
    std::vector<std::exception_ptr> errors;

    void run(std::size_t part)
    {
        try {
            (*body)(count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            errors[part] = std::current_exception();
        }
    }
};

class Pool {
public:
    explicit Pool(unsigned helpers)
    {
        threads_.reserve(helpers);
        for (unsigned i = 0; i < helpers; ++i)
            threads_.emplace_back([this] { serve(); });
    }

    ~Pool()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void run(Loop& loop)
    {
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(&loop);
        }
        for (std::size_t i = 1; i < loop.parts; ++i)
            work_.notify_one();
        loop.run(0);
        std::unique_lock lock(mutex_);
        ++loop.done;
        // Parts nobody has taken yet are the caller's: it never waits on a busy helper.
        while (loop.next < loop.parts) {
            const std::size_t part = take(loop);
            lock.unlock();
            loop.run(part);
            lock.lock();
            ++loop.done;
        }
        finished_.wait(lock, [&] { return loop.done == loop.parts; });
    }

private:
    // Hands out the next part of `loop`; the caller holds the lock. The loop leaves the queue
    // with its last part.
    std::size_t take(Loop& loop)
    {
        const std::size_t part = loop.next++;
        if (loop.next == loop.parts)
            waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &loop));
        return part;
    }

    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty())
                return; // stopping, and nothing left to do
            Loop& loop = *waiting_.front();
            const std::size_t part = take(loop);
            lock.unlock();
            loop.run(part);
            lock.lock();
            // The caller may return (and its loop end) as soon as it sees the count: notify
            // before the lock is given up, and touch the loop no more.
            if (++loop.done == loop.parts)
                finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable finished_;
    std::deque<Loop*> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

Pool& pool()
{
    static Pool instance(parallelThreads() - 1);
    return instance;
}

} // namespace

void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body)
{
    if (count == 0)
        return;
    const std::size_t parts = std::clamp<std::size_t>(count / std::max<std::size_t>(grain, 1), 1, parallelThreads());
    if (parts == 1) {
        body(0, count);
        return;
    }
    Loop loop;
    loop.body = &body;
    loop.count = count;
    loop.parts = parts;
    loop.errors.resize(parts);
    pool().run(loop);
    for (const std::exception_ptr& e : loop.errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace ardeno
