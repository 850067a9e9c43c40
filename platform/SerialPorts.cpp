/*
 * Answers from a process-wide optional list, and asks Qt for the ports only while that list is
 * unset.
 */
#include "platform/SerialPorts.h"

#include <QSerialPortInfo>

namespace ardeno::platform {

namespace {
std::optional<QStringList>& injected()
{
    static std::optional<QStringList> names;
    return names;
}
} // namespace

QStringList serialPortNames()
{
    // An injected empty list still counts as set and gives no ports.
    if (injected())
        return *injected();
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}

void setSerialPortNames(std::optional<QStringList> names)
{
    injected() = std::move(names);
}

} // namespace ardeno::platform
