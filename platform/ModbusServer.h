#pragma once
// A Modbus server on a serial line over QSerialPort, on the GUI thread: the connection
// (port, line settings, RTU or ASCII framing, timing) and the server bound to it (its
// address and the item map's handler). A request is answered at once; the actions of the
// writes it stored run after the reply has been sent, so a long action never makes a
// master time out and repeat the write.

#include "core/Errors.h"
#include "platform/ModbusProtocol.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class QSerialPort;
class QTimer;

namespace ardeno::platform::modbus {

// A connection that cannot be opened, and invalid numbers of the connection editor.
class ModbusError : public Error {
public:
    using Error::Error;
};

// The connection's settings; enumerations by index as the settings file stores them.
struct ConnectionSettings {
    std::string Port = "COM9";
    int BaudRate = 8;                    // index of BaudRateTexts; 15 custom
    std::uint32_t CustomBaudRate = 19200;
    int ConnectionMode = 0;              // 0 client, 1 server, 2 monitor
    int DataBits = 1;                    // 0 seven, 1 eight
    bool DTREnabled = true;
    bool EchoQueryBeforeReply = false;
    int FlowControl = 0;                 // 0 none, 1 RTS toggle, 2 RTS/CTS, 3 DTR/DSR
    std::uint32_t MaxRetries = 1;
    int Parity = 2;                      // 0 none, 1 odd, 2 even
    std::uint32_t ReceiveTimeout = 1000; // ms
    std::uint32_t RefetchDelay = 0;      // ms
    bool RTSEnabled = true;
    std::uint32_t RTSHoldDelay = 0;      // ms
    std::uint32_t SendTimeout = 1000;    // ms
    std::uint32_t SilentInterval = 4;    // character times (RTU) or ms (ASCII)
    int StopBits = 0;                    // 0 one, 1 two
    int ThreadPriority = 3;              // 0 idle .. 6 time critical
    int TransmissionMode = 0;            // 0 RTU, 1 ASCII
    std::uint32_t TurnaroundDelay = 100; // ms
    bool operator==(const ConnectionSettings&) const = default;
};

inline constexpr int CustomBaudRateIndex = 15;
inline constexpr const char* BaudRateTexts[] = {"110",   "300",   "600",    "1200",   "2400",   "4800",
                                                "9600",  "14400", "19200",  "38400",  "56000",  "57600",
                                                "115200", "128000", "256000", "Custom"};
// The baud rate of the settings (the custom rate for index 15; 19200 for an unknown index).
std::uint32_t baudRateOf(const ConnectionSettings& s);

class TModbusConnection : public QObject {
    Q_OBJECT
public:
    explicit TModbusConnection(QObject* parent = nullptr);
    ~TModbusConnection() override;

    // The settings the port is opened with. Changed settings take effect at the next open.
    ConnectionSettings settings;

    bool Active() const;
    // Opens or closes the port. A port that cannot be opened throws ModbusError naming it;
    // the connection stays closed.
    void setActive(bool active);

    // Sends a frame's bytes (bounded by SendTimeout).
    void send(const std::vector<std::uint8_t>& bytes);

signals:
    // A frame addressed to any server, with the bytes it came in.
    void frameReceived(const ardeno::platform::modbus::Frame& frame, const std::vector<std::uint8_t>& raw);

private:
    void readAvailable();
    void lineSilent();
    void deliver(const std::vector<std::uint8_t>& raw, bool ascii);

    QSerialPort* port_ = nullptr;
    QTimer* silence_ = nullptr;
    RtuCollector rtu_;
    AsciiCollector ascii_;
    bool asciiMode_ = false;
};

class TModbusServer : public QObject {
    Q_OBJECT
public:
    explicit TModbusServer(QObject* parent = nullptr);

    // The connection the server listens on (not owned).
    void setConnection(TModbusConnection* connection);
    TModbusConnection* connection() const { return connection_; }
    // The item map that answers requests (not owned); none: every request is ignored.
    void setHandler(RequestHandler* handler) { handler_ = handler; }

    // The server address 1 to 247; other values leave it unchanged.
    std::uint8_t Address() const { return address_; }
    void setAddress(int address);

private:
    void answer(const Frame& frame, const std::vector<std::uint8_t>& raw);

    QPointer<TModbusConnection> connection_;
    RequestHandler* handler_ = nullptr;
    std::uint8_t address_ = 1;
};

} // namespace ardeno::platform::modbus
