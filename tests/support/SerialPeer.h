#pragma once
// A simulated serial device on a pseudo-terminal pair: socat joins two ptys, the simulator
// (platform/sim/serial/serial_devices.py) listens on one, the driver opens the other. Started
// by the constructor and stopped by the destructor, each step bounded in time.

#include <QProcess>
#include <QTemporaryDir>

#include <cstddef>
#include <string>
#include <vector>

namespace ardeno::test {

// How long a test waits for a peer process's event (started, its ptys linked, "ready", its
// answer). Only a broken peer reaches it; a slow, busy machine does not.
constexpr int PeerWaitMs = 90000;

// The lines of a text file a simulator writes (empty when there is none yet).
std::vector<std::string> fileLines(const std::string& path);

// The serial port list the drivers see, for one scope.
class ScopedSerialPorts {
public:
    explicit ScopedSerialPorts(std::vector<std::string> names);
    ~ScopedSerialPorts();
    ScopedSerialPorts(const ScopedSerialPorts&) = delete;
    ScopedSerialPorts& operator=(const ScopedSerialPorts&) = delete;
};

class SerialPeer {
public:
    // kind: velquor, coherent, oxxius, galvane, spectryx, pyxo; switches as the simulator takes them.
    explicit SerialPeer(const std::string& kind, const std::vector<std::string>& switches = {});
    ~SerialPeer();
    SerialPeer(const SerialPeer&) = delete;
    SerialPeer& operator=(const SerialPeer&) = delete;

    // Whether the device listens (socat and python3 present and started).
    bool ready() const { return ready_; }
    // The port name the driver opens.
    std::string port() const;
    // The command lines the device received so far, in order.
    std::vector<std::string> commands() const;
    // The command lines received after the first `from` (none when there are no more).
    std::vector<std::string> commandsSince(std::size_t from) const;
    // As commandsSince, once at least `count` lines have come after the first `from` (the
    // device logs a line after it handled it), or after a minute of waiting.
    std::vector<std::string> awaitCommandsSince(std::size_t from, std::size_t count) const;

private:
    QTemporaryDir dir_;
    QProcess socat_;
    QProcess device_;
    bool ready_ = false;
};

} // namespace ardeno::test
