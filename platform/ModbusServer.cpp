/*
 * Turns the bytes of a serial port into Modbus frames, has those meant for this server answered,
 * and sends the replies back over the same port. Received bytes pass from readAvailable into the
 * collector of the chosen framing; finished frames go through deliver and the frameReceived signal
 * to TModbusServer::answer. The silence_ timer works beside the collectors: it ends an RTU frame
 * not yet recognised as complete, and drops an unfinished ASCII one. The handler learns of stored
 * writes in a later turn of the event loop.
 */
#include "platform/ModbusServer.h"

#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ardeno::platform::modbus {

std::uint32_t baudRateOf(const ConnectionSettings& s)
{
    static constexpr std::uint32_t Rates[] = {110,   300,   600,   1200,   2400,   4800,   9600,  14400,
                                              19200, 38400, 56000, 57600, 115200, 128000, 256000};
    if (s.BaudRate == CustomBaudRateIndex)
        return s.CustomBaudRate;
    // Keeps a negative or too large index from reading outside Rates, which has one entry for each
    // index below CustomBaudRateIndex; the default index 8 gives 19200.
    if (s.BaudRate < 0 || s.BaudRate >= CustomBaudRateIndex)
        return 19200;
    return Rates[s.BaudRate];
}

TModbusConnection::TModbusConnection(QObject* parent)
    : QObject(parent), port_(new QSerialPort(this)), silence_(new QTimer(this))
{
    silence_->setSingleShot(true);
    silence_->setTimerType(Qt::PreciseTimer);
    connect(port_, &QSerialPort::readyRead, this, &TModbusConnection::readAvailable);
    connect(silence_, &QTimer::timeout, this, &TModbusConnection::lineSilent);
}

TModbusConnection::~TModbusConnection() = default;

bool TModbusConnection::Active() const
{
    return port_->isOpen();
}

void TModbusConnection::setActive(bool active)
{
    if (active == port_->isOpen())
        return;
    // Opening and closing both start from empty collectors, so half a frame from before cannot be
    // joined to the first bytes of the next session.
    silence_->stop();
    rtu_.take();
    ascii_.reset();
    if (!active) {
        port_->close();
        return;
    }
    const ConnectionSettings& s = settings;
    port_->setPortName(QString::fromStdString(s.Port));
    // The port takes a signed number: a custom rate above 0x7FFFFFFF would turn negative in the
    // cast without the limit.
    port_->setBaudRate(static_cast<qint32>(std::min<std::uint32_t>(baudRateOf(s), 0x7FFFFFFF)));
    port_->setDataBits(s.DataBits == 0 ? QSerialPort::Data7 : QSerialPort::Data8);
    port_->setParity(s.Parity == 0 ? QSerialPort::NoParity : s.Parity == 1 ? QSerialPort::OddParity
                                                                           : QSerialPort::EvenParity);
    port_->setStopBits(s.StopBits == 1 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    // RTS toggling and DTR/DSR handshaking have no counterpart in the serial layer: the
    // line runs without flow control then.
    port_->setFlowControl(s.FlowControl == 2 ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite))
        throw ModbusError("Cannot open serial port " + s.Port + ": " + port_->errorString().toStdString());
    // Lines a pseudo-terminal lacks report an error that does not concern the data.
    if (s.FlowControl != 3)
        port_->setDataTerminalReady(s.DTREnabled);
    if (s.FlowControl == 0 || s.FlowControl == 3)
        port_->setRequestToSend(s.RTSEnabled);
    port_->clearError();
    asciiMode_ = s.TransmissionMode == 1;
}

void TModbusConnection::readAvailable()
{
    const QByteArray data = port_->readAll();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                              static_cast<std::size_t>(data.size()));
    int silenceMs = 0;
    if (asciiMode_) {
        for (auto& line : ascii_.feed(bytes))
            deliver(line, true);
        // An unfinished frame is dropped after the inter-character time-out.
        silenceMs = static_cast<int>(std::clamp<std::uint32_t>(settings.SilentInterval, 1, 60000));
        if (!ascii_.collecting()) {
            silence_->stop();
            return;
        }
    } else {
        rtu_.feed(bytes);
        // A whole request is answered at once; the silence only ends other frames.
        if (rtu_.holdsRequest()) {
            // Left running, the timer could fire inside the next frame and cut it in two.
            silence_->stop();
            deliver(rtu_.take(), false);
            return;
        }
        // The silence that ends a frame: SilentInterval character times of 11 bits.
        const double ms = std::ceil(std::min<double>(settings.SilentInterval, 10000.0) * 11.0 * 1000.0 /
                                    std::max<std::uint32_t>(baudRateOf(settings), 1));
        // At the default 4 characters and 19200 baud the wait is 44000 / 19200 = 2.29, rounded up
        // to 3 ms; at 115200 baud 0.38 rounds up to 1 and is raised to the minimum of 2 ms.
        silenceMs = static_cast<int>(std::clamp(ms, 2.0, 60000.0));
    }
    // Starting a running timer restarts it, so the silence counts from the latest bytes, not from
    // the start of the frame.
    silence_->start(silenceMs);
}

void TModbusConnection::lineSilent()
{
    // Bytes that arrived while the timer was due continue the frame.
    if (port_->bytesAvailable() > 0) {
        readAvailable();
        return;
    }
    if (asciiMode_) {
        ascii_.reset();
        return;
    }
    const std::vector<std::uint8_t> bytes = rtu_.take();
    if (!bytes.empty())
        deliver(bytes, false);
}

void TModbusConnection::deliver(const std::vector<std::uint8_t>& raw, bool ascii)
{
    const std::optional<Frame> frame = ascii ? decodeAscii(raw) : decodeRtu(raw);
    // A frame that fails to decode gets no answer; raw goes along because the echo needs the bytes
    // as received.
    if (frame && !frame->pdu.empty())
        emit frameReceived(*frame, raw);
}

void TModbusConnection::send(const std::vector<std::uint8_t>& bytes)
{
    if (!port_->isOpen())
        return;
    port_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // A false flush means nothing could be written at once, and only then does the call block.
    // Without the clamp a SendTimeout of 0xFFFFFFFF would become -1, which waits without limit.
    if (!port_->flush())
        port_->waitForBytesWritten(static_cast<int>(std::clamp<std::uint32_t>(settings.SendTimeout, 1, 60000)));
}

TModbusServer::TModbusServer(QObject* parent) : QObject(parent) {}

void TModbusServer::setConnection(TModbusConnection* connection)
{
    // Without this the former connection would still feed in requests, and setting the same one
    // twice would answer each request twice.
    if (connection_)
        disconnect(connection_, nullptr, this, nullptr);
    connection_ = connection;
    if (connection)
        connect(connection, &TModbusConnection::frameReceived, this, &TModbusServer::answer);
}

void TModbusServer::setAddress(int address)
{
    // Checked before the narrowing: 257 would otherwise become address 1.
    if (address >= 1 && address <= 247)
        address_ = static_cast<std::uint8_t>(address);
}

void TModbusServer::answer(const Frame& frame, const std::vector<std::uint8_t>& raw)
{
    if (!handler_ || !connection_ || (frame.address != address_ && frame.address != BroadcastAddress))
        return;
    const ConnectionSettings& s = connection_->settings;
    // A monitor only listens.
    if (s.ConnectionMode == 2)
        return;
    std::vector<StoredWrite> stored;
    const std::vector<std::uint8_t> response = answerPdu(frame.pdu, *handler_, stored);
    // A broadcast is carried out but not answered, since all servers on the line would reply at
    // once.
    if (frame.address != BroadcastAddress && !response.empty()) {
        if (s.EchoQueryBeforeReply)
            connection_->send(raw);
        connection_->send(s.TransmissionMode == 1 ? encodeAscii(address_, response) : encodeRtu(address_, response));
    }
    if (stored.empty())
        return;
    // The actions run once the reply is on its way; one may wait for a device while
    // further requests are answered.
    QTimer::singleShot(0, this, [this, stored] {
        // The lambda holds its own copy of stored, as the local vector is gone by now. handler_ is
        // tested before each call because an action may have detached it.
        for (const StoredWrite& w : stored)
            if (handler_)
                handler_->written(w.table, w.address);
    });
}

} // namespace ardeno::platform::modbus
