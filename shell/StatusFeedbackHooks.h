#pragma once
// The main window's side of the status feedback of the readers and routines below it.

namespace ardeno {

// Busy cursor as the application's override cursor; status panels of the current main window
// (none while no window exists).
void installStatusFeedback();

} // namespace ardeno
