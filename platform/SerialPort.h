#pragma once
// Serial ports of the devices (lasers, serial spectrometers) over QSerialPort: 8 data bits,
// one stop bit, no parity and no flow control of any kind, the rate chosen per device.
// Every read is bounded in time; waits dispatch events through Delay. The list of ports is
// injectable, because pseudo-terminals (the simulated devices) are not enumerated.

#include "core/Errors.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSerialPort;

namespace ardeno::platform {

class SerialPortError : public Error {
public:
    using Error::Error;
};

// The serial ports of the machine, sorted by name; the injected list when one is set.
std::vector<std::string> serialPortNames();
// Replaces the enumeration (nullopt puts it back).
void setSerialPortNames(std::optional<std::vector<std::string>> names);

class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    void setPortName(const std::string& name);
    const std::string& portName() const { return name_; }
    // Opens the port unless open, with the rate and the fixed settings; false when it does not open.
    bool open(int baudRate);
    // As open, but a port that does not open throws SerialPortError with the reason.
    void openOrThrow(int baudRate);
    bool isOpen() const;
    void close();
    void setBaudRate(int baudRate);
    int baudRate() const { return baud_; }

    // Sends the bytes (one byte per character); throws SerialPortError when the port is not
    // open or the bytes cannot be written within a second.
    void write(std::string_view bytes);
    // Whatever has arrived so far, taken out of the input.
    std::string readAvailable();
    // Drops whatever is waiting (stale replies of an earlier exchange).
    void clearInput();
    // Reads until the text read so far (starting with `already`) is complete or timeoutMs
    // pass; returns what was read either way.
    std::string readUntil(std::string already, const std::function<bool(const std::string&)>& complete,
                          int timeoutMs);
    // Reads until `already` holds at least `count` bytes or timeoutMs pass.
    std::string readAtLeast(std::string already, std::size_t count, int timeoutMs);

private:
    // Moves bytes waiting in the device into the port's buffer without blocking.
    void poll();
    std::string name_;
    int baud_ = 9600;
    std::unique_ptr<QSerialPort> port_;
};

} // namespace ardeno::platform
