/*
 * Reports the print queues and their active jobs, and polls a busy queue until it is free or the
 * checks run out. An installed script is consulted before the printing system for names, job
 * counts and the pause. The script, the bound library and the job counter are static, so the whole
 * program shares them.
 */
#include "platform/PrintJobs.h"

#include "core/EventPump.h"
#include "platform/SystemLibrary.h"

#include <QPrinterInfo>

#include <memory>
#include <optional>

namespace ardeno::platform {

namespace {

std::optional<PrintQueueScript>& script()
{
    static std::optional<PrintQueueScript> s;
    return s;
}

// libcups, bound at first use. Only the count of jobs is read, so the job record stays opaque.
struct Cups {
    using GetJobs2 = int (*)(void* http, void** jobs, const char* name, int myjobs, int whichjobs);
    using FreeJobs = void (*)(int count, void* jobs);
    // The two function pointers lead into this library, so it is held for as long as they are.
    std::unique_ptr<SystemLibrary> library;
    GetJobs2 getJobs2 = nullptr;
    FreeJobs freeJobs = nullptr;
};

const Cups* cups()
{
    // Bound once: a null result is kept as well, so a failed load is not tried again.
    static const std::unique_ptr<Cups> bound = []() -> std::unique_ptr<Cups> {
        try {
            auto c = std::make_unique<Cups>();
            c->library = std::make_unique<SystemLibrary>(std::initializer_list<const char*>{"libcups.so.2"},
                                                         "CUPS library");
            c->getJobs2 = reinterpret_cast<Cups::GetJobs2>(c->library->symbol("cupsGetJobs2"));
            c->freeJobs = reinterpret_cast<Cups::FreeJobs>(c->library->symbol("cupsFreeJobs"));
            return c;
        } catch (const Error&) {
            return nullptr; // no printing system: no queue is ever busy
        }
    }();
    return bound.get();
}

constexpr int CupsWhichJobsActive = 0; // CUPS_WHICHJOBS_ACTIVE

} // namespace

QStringList printQueueNames()
{
    if (script())
        return script()->names;
    return QPrinterInfo::availablePrinterNames();
}

int activePrintJobs(const QString& queue)
{
    if (queue.isEmpty())
        return 0;
    if (script())
        return script()->activeJobs ? script()->activeJobs(queue) : 0;
    const Cups* c = cups();
    if (!c)
        return 0;
    void* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    // CUPS_HTTP_DEFAULT (null): the user's configured server; every user's jobs count.
    const int n = c->getJobs2(nullptr, &jobs, name.constData(), 0, CupsWhichJobsActive);
    // cupsGetJobs2 returns -1 on failure, which counts as 0 here and below, so a failed query
    // reads as a free queue.
    if (jobs)
        c->freeJobs(n > 0 ? n : 0, jobs);
    return n > 0 ? n : 0;
}

void setPrintQueueScript(const PrintQueueScript* s)
{
    if (s)
        script() = *s;
    else
        script().reset();
}

bool waitForFreePrinter(const QString& queue)
{
    const int pause = script() ? script()->pauseMs : PrinterBusyPauseMs;
    // With the default pause, a queue busy at all nine checks costs 9 × 300 = 2700 ms before the
    // result is false.
    for (int check = 0; check < PrinterBusyChecks; ++check) {
        if (activePrintJobs(queue) == 0)
            return true;
        Delay(pause);
    }
    return false;
}

int& PrintJobCounter()
{
    static int counter = 0;
    return counter;
}

} // namespace ardeno::platform
