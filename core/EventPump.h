#pragma once
// Waiting while the GUI stays alive. The platform layer installs handlers that run a nested
// Qt event loop; without them Delay simply sleeps. Code that waits must survive re-entrance:
// commands, timers and repaints run inside the wait.

#include <functional>

namespace ardeno {

struct EventPump {
    // Waits ms milliseconds while dispatching events.
    std::function<void(int ms)> delay;
    // Dispatches pending events once (long loops call it between steps).
    std::function<void()> processEvents;
};

EventPump& eventPump();

// Milliseconds of a monotonic clock (acquisition start times, device time-outs).
double TickCountMs();

// Waits ms milliseconds while events are dispatched; Delay(0) returns at once.
void Delay(int ms);
// Dispatches pending events, if a pump is installed.
void ProcessEvents();

} // namespace ardeno
