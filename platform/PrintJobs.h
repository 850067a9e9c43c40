#pragma once
// Print jobs: the printing system's queues, the wait for a free queue before a job starts,
// and the program-wide job counter that numbers the jobs' titles.

#include <QString>
#include <QStringList>

#include <functional>

namespace ardeno::platform {

// The printing system's queues in its own order (QPrinterInfo).
QStringList printQueueNames();

// The number of jobs the printing system still holds for the queue (pending, held or
// printing), asked through libcups (cupsGetJobs2); 0 where CUPS is absent or does not answer.
int activePrintJobs(const QString& queue);

inline constexpr int PrinterBusyChecks = 9;
inline constexpr int PrinterBusyPauseMs = 300;

// A scripted printing system in place of CUPS (tests): its queues, their active jobs at each
// check, and the pause between two checks.
struct PrintQueueScript {
    QStringList names;
    std::function<int(const QString& queue)> activeJobs;
    int pauseMs = PrinterBusyPauseMs;
};
// Installs a copy of the script; null restores the printing system.
void setPrintQueueScript(const PrintQueueScript* script);

// Waits while the queue has active jobs: up to nine checks, each busy one followed by a
// 300 ms Delay. True when the queue is free; an empty queue (a file) always is.
bool waitForFreePrinter(const QString& queue);

// The program-wide print job counter, 0 at start; every view's print job takes the next number.
int& PrintJobCounter();

} // namespace ardeno::platform
