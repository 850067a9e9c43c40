#pragma once
// Excitation lasers on a serial port, one class per make: TVelquorLaser, TCoherentLaser
// (Sapphire) and TOxxiusLaser. Each owns its port, knows the make's command set and keeps the
// last known laser state. The acquisition ribbon switches emission, shutter and power through
// the write accessors; the status routines poll the laser and show its state on the main
// window's laser panel (through the acquisition host).
//
// Waits dispatch events, so a timer tick or a click can start a second exchange with the same
// laser while one waits: CommLocked with bounded waits keeps them apart. Replies are read
// after the make's wait; stale input is dropped before each command, and where a reply has a
// terminator (the Coherent laser's echo and answer lines) it is read on to it, bounded.

#include "platform/SerialPort.h"

#include <optional>
#include <string>
#include <vector>

namespace ardeno {

// What a laser's status routine shows on the main window.
struct LaserStatus {
    bool laserRunning = false;
    // The shutter state to show; nullopt keeps the shutter action as it is (Coherent).
    std::optional<bool> shutterOpen;
    int powerPercent = 0;
    std::string params;      // lLaserParams: lines "label\tvalue unit" ending in CR LF
    std::string stateText;   // lSystemState
    bool stateGood = false;  // green, else red
};

// Texts.
inline constexpr const char* KeyOffText = "Laser not running: safety key is off!";
inline constexpr const char* InterlockOpenText = "Safety interlock is open: laser emission not authorized!";
inline constexpr const char* CommLockedText = "QueryParameters: Com locked for >3sec";
// Shown once when a polled status row of the Velquor laser cannot be read; the poll goes on.
inline constexpr const char* BadStatusRowText = "Velquor laser: the status row cannot be read: ";
inline constexpr const char* CoherentFaultText =
    "Coherent laser: fault state persists (\"?F\" did not answer 0): connection failed";

// Fields and exchanges the three makes share.
class SerialLaserBase {
public:
    explicit SerialLaserBase(int baudRate);
    virtual ~SerialLaserBase() = default;

    bool FLaserRunning = false;
    int FLaserpower_proz = -1;
    int systemstatus = 1;
    double laserpower_mW = -1, max_laserpower_mW = -1;
    double lasercurrent_mA = -1, max_lasercurrent_mA = -1;
    double laser_temp = -1, min_laser_temp = -1, max_laser_temp = -1;
    double baseplatetemp = -1, boardtemp = -1, laserheadvoltage = -1;
    double laseroutputpower = -1, laserpowersetpoint = -1;
    int operationtime = 0;
    std::string wavelength, lasertype, serialnr, status;
    bool CommLocked = false;
    bool Connected = false;
    platform::SerialPort SerialConnection;

    bool LaserRunning() const { return FLaserRunning; }
    int Laserpower_proz() const { return FLaserpower_proz; }

protected:
    // Configures and opens the port named in the active spectrometer's settings.
    bool openPort();
    // Writes command + CR LF after dropping stale input, waits waitMs and returns what was read,
    // read on to the end of the reply's first line for at most a second.
    std::string exchange(const std::string& command, int waitMs);
    // Waits up to `tries` × waitMs while the lock is held; true when it is free.
    bool acquireLock(int tries, int waitMs);
    // Closes the port after the lock cleared within `tries` waits of 25 ms.
    bool closePort(int tries);
    // The power in percent from set point over output power (0 without output power).
    void powerFromSetPoint();
    int baud_;
};

// Clears CommLocked on every way out of an operation.
class LaserLockGuard {
public:
    explicit LaserLockGuard(bool& lock) : lock_(lock) { lock_ = true; }
    ~LaserLockGuard() { lock_ = false; }
    LaserLockGuard(const LaserLockGuard&) = delete;
    LaserLockGuard& operator=(const LaserLockGuard&) = delete;

private:
    bool& lock_;
};

class TVelquorLaser : public SerialLaserBase {
public:
    TVelquorLaser();
    bool FShutterOpen = false;
    int connectiontype = 0; // 0 serial, 1 Ethernet (not acted on)

    bool Connect();
    bool DisConnect();
    void QueryParameters();
    void UpdateStatus();
    bool ShutterOpen() const { return FShutterOpen; }
    void setLaserRunning(bool on);
    void setShutterOpen(bool open);
    void setLaserpower_proz(int percent);
    // Parses a "$gdata?" reply into the fields (replies of 20 characters or less are ignored).
    // A field that does not convert raises ConvertError; the fields before it keep their
    // new values.
    void parseData(const std::string& reply);
    LaserStatus statusDisplay() const;

private:
    void send(const std::string& command, int waitMs = 25);
    // Whether an unreadable status row was reported since the last readable one.
    bool badRowReported_ = false;
};

class TCoherentLaser : public SerialLaserBase {
public:
    TCoherentLaser();
    int PollingTime = 0;
    std::vector<std::string> SerialReply;
    // Bounds of the connect conversation: the fault wait's polls of 1000 ms, and the lowest
    // step of the polling-time search (n × 50 ms, n ≥ 1).
    int FaultPolls = 10;
    static constexpr int MinPollingStep = 1;

    bool Connect();
    bool DisConnect();
    void QueryParameters();
    void UpdateStatus();
    void setLaserRunning(bool on);
    void setLaserpower_proz(int percent);
    LaserStatus statusDisplay() const;

private:
    // Sends a query and returns its answer (line 1 of the reply, trimmed); the reply is read
    // on to its answer line within a bound.
    std::string ask(const std::string& command, int waitMs);
    std::string ask(const std::string& command) { return ask(command, PollingTime); }
    void checkKeyAndInterlock();
    void readStatus();
};

class TOxxiusLaser : public SerialLaserBase {
public:
    TOxxiusLaser();
    bool FShutterOpen = false;
    int connectiontype = 0;

    bool Connect();
    bool DisConnect();
    void QueryParameters();
    void UpdateStatusOxxiusLaser();
    bool ShutterOpen() const { return FShutterOpen; }
    void setLaserRunning(bool on);
    void setShutterOpen(bool open);
    void setLaserpower_proz(int percent);
    LaserStatus statusDisplay() const;

private:
    std::string ask(const std::string& command, int waitMs = 25);
    void checkKeyAndInterlock(int waitMs);
    void readShutter(int waitMs);
};

} // namespace ardeno
