/*
 * Keeps one host pointer for the whole process: the setter stores it without taking ownership, and
 * the getter throws instead of dereferencing null.
 */
#include "automation/AutomationHost.h"

#include <stdexcept>

namespace ardeno {

namespace {
AutomationHost*& hostPointer()
{
    static AutomationHost* host = nullptr;
    return host;
}
} // namespace

void setAutomationHost(AutomationHost* host)
{
    hostPointer() = host;
}

AutomationHost& automationHost()
{
    if (!hostPointer())
        throw std::logic_error("the automation view needs the main window's host, which is not installed");
    return *hostPointer();
}

} // namespace ardeno
