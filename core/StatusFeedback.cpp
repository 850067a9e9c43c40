/*
 * Calls the hooks held in one shared StatusFeedback; setting a panel or starting the busy cursor
 * throws while its hook is empty.
 */
#include "core/StatusFeedback.h"

#include <stdexcept>

namespace ardeno {

namespace {
template <class F>
const F& installed(const F& hook, const char* name)
{
    if (!hook)
        throw std::logic_error(std::string("status feedback not installed: ") + name);
    return hook;
}
} // namespace

StatusFeedback& statusFeedback()
{
    static StatusFeedback feedback;
    return feedback;
}

void SetStatusPanel(int panel, const std::string& text)
{
    installed(statusFeedback().statusPanel, "statusPanel")(panel, text);
}

BusyCursor::BusyCursor()
{
    installed(statusFeedback().busyCursor, "busyCursor")(true);
    on_ = true;
}

BusyCursor::~BusyCursor()
{
    done();
}

void BusyCursor::done()
{
    if (!on_)
        return;
    on_ = false;
    // Unlike in the constructor, an empty hook is skipped: the destructor comes through here, and
    // a throw there ends the program.
    if (statusFeedback().busyCursor)
        statusFeedback().busyCursor(false);
}

} // namespace ardeno
