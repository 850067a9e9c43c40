#pragma once
// The serial ports the dialogs offer. The system's list leaves pseudo-terminals out, so the
// list can be replaced (tests put their socat ports in it).

#include <QStringList>

#include <optional>

namespace ardeno::platform {

// The injected list when set, else the system's serial ports (names as QSerialPort takes them).
QStringList serialPortNames();
void setSerialPortNames(std::optional<QStringList> names);

} // namespace ardeno::platform
