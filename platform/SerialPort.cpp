/*
 * Wraps a QSerialPort with fixed line settings, writes that wait for completion and reads limited
 * by a deadline. Input passes from the device through poll() into the port's buffer,
 * readAvailable() empties that buffer, and the two bounded reads append the result to their text.
 * They pause through Delay, so event handlers may run between two reads and even close the port,
 * which ends the loop.
 */
#include "platform/SerialPort.h"

#include "core/EventPump.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

namespace ardeno::platform {

namespace {

std::optional<std::vector<std::string>>& injectedNames()
{
    static std::optional<std::vector<std::string>> names;
    return names;
}

// The poll interval of the bounded reads.
constexpr int PollMs = 5;

} // namespace

std::vector<std::string> serialPortNames()
{
    std::vector<std::string> names;
    // An injected empty list still counts as set and means no ports; it does not bring back the
    // enumeration.
    if (injectedNames()) {
        names = *injectedNames();
    } else {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            names.push_back(info.portName().toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void setSerialPortNames(std::optional<std::vector<std::string>> names)
{
    injectedNames() = std::move(names);
}

SerialPort::SerialPort() : port_(std::make_unique<QSerialPort>()) {}

SerialPort::~SerialPort()
{
    close();
}

void SerialPort::setPortName(const std::string& name)
{
    name_ = name;
    port_->setPortName(QString::fromStdString(name));
}

bool SerialPort::open(int baudRate)
{
    baud_ = baudRate;
    // A port that is already open is not reopened; it just gets the settings again, so another
    // rate can be applied this way.
    if (!port_->isOpen()) {
        port_->setPortName(QString::fromStdString(name_));
        if (name_.empty() || !port_->open(QIODevice::ReadWrite))
            return false;
    }
    port_->setBaudRate(baudRate);
    port_->setDataBits(QSerialPort::Data8);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setParity(QSerialPort::NoParity);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void SerialPort::openOrThrow(int baudRate)
{
    if (!open(baudRate))
        throw SerialPortError("Serial port \"" + name_ + "\" could not be opened: " +
                              port_->errorString().toStdString());
}

bool SerialPort::isOpen() const
{
    return port_->isOpen();
}

void SerialPort::close()
{
    if (port_->isOpen())
        port_->close();
}

void SerialPort::setBaudRate(int baudRate)
{
    baud_ = baudRate;
    if (port_->isOpen())
        port_->setBaudRate(baudRate);
}

void SerialPort::write(std::string_view bytes)
{
    if (!port_->isOpen())
        throw SerialPortError("Serial port \"" + name_ + "\" is not open");
    const qint64 n = port_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (n != static_cast<qint64>(bytes.size()))
        throw SerialPortError("Serial port \"" + name_ + "\": write failed");
    // write() may only have buffered the bytes, so this waits until they are handed on. The 1000
    // ms limit each wait, not the whole transfer.
    while (port_->bytesToWrite() > 0)
        if (!port_->waitForBytesWritten(1000))
            throw SerialPortError("Serial port \"" + name_ + "\": write timed out");
}

void SerialPort::poll()
{
    if (!port_->isOpen())
        return;
    // A zero wait moves what the device holds into the buffer and returns at once.
    while (port_->waitForReadyRead(0)) {
    }
}

std::string SerialPort::readAvailable()
{
    poll();
    if (!port_->isOpen())
        return {};
    const QByteArray b = port_->readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

void SerialPort::clearInput()
{
    // Empties the port's buffer first; clear() then discards input still held by the driver.
    readAvailable();
    if (port_->isOpen())
        port_->clear(QSerialPort::Input);
}

std::string SerialPort::readUntil(std::string already, const std::function<bool(const std::string&)>& complete,
                                  int timeoutMs)
{
    const double end = TickCountMs() + timeoutMs;
    // Text that is complete at the start returns without reading. Otherwise at least one read is
    // made, even with a timeout of 0. With 12 ms and pauses of 5, reads fall at about 0, 5, 10 and
    // 15 ms.
    while (!complete(already)) {
        already += readAvailable();
        if (complete(already) || TickCountMs() >= end || !port_->isOpen())
            break;
        Delay(PollMs);
    }
    return already;
}

std::string SerialPort::readAtLeast(std::string already, std::size_t count, int timeoutMs)
{
    const double end = TickCountMs() + timeoutMs;
    // Everything waiting is taken, so the result can exceed count: for 4, arrivals of 3 and then 2
    // bytes return 5.
    while (already.size() < count) {
        already += readAvailable();
        if (already.size() >= count || TickCountMs() >= end || !port_->isOpen())
            break;
        Delay(PollMs);
    }
    return already;
}

} // namespace ardeno::platform
