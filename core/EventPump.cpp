/*
 * Routes waiting and event handling through optional callbacks in one shared EventPump; without
 * them, Delay blocks the thread and ProcessEvents does nothing.
 */
#include "core/EventPump.h"

#include <chrono>
#include <thread>

namespace ardeno {

EventPump& eventPump()
{
    static EventPump pump;
    return pump;
}

double TickCountMs()
{
    using namespace std::chrono;
    // A steady clock: only differences are meaningful, and clock adjustments do not disturb them.
    return static_cast<double>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Delay(int ms)
{
    if (ms <= 0)
        return;
    if (eventPump().delay)
        eventPump().delay(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ProcessEvents()
{
    if (eventPump().processEvents)
        eventPump().processEvents();
}

} // namespace ardeno
