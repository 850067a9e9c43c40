#pragma once
// The Modbus server interface of a measurement: its server items, the register file
// "ModBusServerRegisters.dat" and the connection settings file "ModBusSettings.dat" in the
// acquisition settings folder, and the answers of the server operations. The main window
// owns the one connection and server all interfaces share (ModbusConnection1,
// ModbusServer1) and installs them with setModbusComponents when it is created, where the
// edition offers the Modbus interface; ModbusServerEvents answers the server's requests
// with the interface of the current acquisition view.

#include "acquisition/ServerItem.h"
#include "platform/ModbusProtocol.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ardeno {

namespace platform {
class IniFile;
namespace modbus {
class TModbusConnection;
class TModbusServer;
} // namespace modbus
} // namespace platform

class AcquisitionHost;

inline constexpr const char* ModBusServerRegistersFile = "ModBusServerRegisters.dat";
inline constexpr const char* ModBusSettingsFile = "ModBusSettings.dat";
inline constexpr const char* ModbusConnectionCaption = "Modbus Connection Settings";
// A register file holding records this program does not know (%s: the file).
inline constexpr const char* UnknownServerItemsText = "Items of an unknown kind or function were not loaded from %s";

// The main window's connection and server; installed at its creation where the edition
// offers the Modbus interface. Without them an interface cannot be created (logic_error).
void setModbusComponents(platform::modbus::TModbusConnection* connection, platform::modbus::TModbusServer* server);
platform::modbus::TModbusConnection& modbusConnection();
platform::modbus::TModbusServer& modbusServer();

class TModBusInterface {
public:
    // On the main window's components; opens the connection (a port that cannot be opened
    // is reported, the interface stays inactive).
    TModBusInterface();
    ~TModBusInterface();
    TModBusInterface(const TModBusInterface&) = delete;
    TModBusInterface& operator=(const TModBusInterface&) = delete;

    bool Active() const { return FActive; }
    // Opens or closes the connection and reads its state back (ModbusError when it cannot open).
    void setActive(bool active);
    std::uint8_t Address() const { return FServerAddress; }
    void setAddress(int address);

    bool fLogTransactionsToFile = false;
    std::vector<std::unique_ptr<TServerItem>>& ServerItemsList() { return fServerItemsList; }

    void Connect() { setActive(true); }
    void Disconnect() { setActive(false); }
    // The connection editor on the shared connection.
    void EditConnection(QWidget* parent);

    // The settings file with one of the two routines; saving writes the file.
    void AccessComSettings(void (TModBusInterface::*accessProc)(platform::IniFile&));
    void LoadComSettings(platform::IniFile& ini);
    void SaveComSettings(platform::IniFile& ini);

    // The register file: loading replaces the items (a missing file leaves none; records of
    // an unknown kind or function are left out with a message naming the file; a file
    // that cannot be read throws). Saving replaces the file when complete.
    void LoadServerItems();
    void SaveServerItems();
    // Replaces the items by copies of the rows' records, in order.
    void UpdateServerItemsList(const std::vector<TServerItem>& rows);
    // The first item of the address and kind, or null.
    PServerItem FindServerItemByAddress(std::uint16_t address, TItemKind kind) const;

    // Server operations.
    bool CanRead(TItemKind kind, std::uint16_t address) const;
    platform::modbus::WriteStatus CanWriteCoil(std::uint16_t address, std::uint16_t value) const;
    platform::modbus::WriteStatus CanWriteHoldingRegister(std::uint16_t address, std::uint16_t value) const;
    std::uint16_t GetValue(TItemKind kind, std::uint16_t address) const;
    PServerItem SetCoilValue(std::uint16_t address, std::uint16_t value);
    PServerItem SetHoldingRegisterValue(std::uint16_t address, std::uint16_t value);

    static std::string registersFileName();
    static std::string settingsFileName();

private:
    platform::modbus::TModbusConnection& FModbusConnection;
    platform::modbus::TModbusServer& FModbusServer;
    bool FActive = false;
    std::uint8_t FServerAddress = 1;
    std::vector<std::unique_ptr<TServerItem>> fServerItemsList;
};

// What the Modbus actions press and set on the main window's ribbon, so that the ribbon
// stays in step: each runs the control's own handler or command. Installed by the main
// window where the edition offers the Modbus interface; missing, an action throws
// logic_error.
class ModbusRibbon {
public:
    enum class Button { Connect, Laser, Shutter, Acquire, MixAnalysis };
    virtual ~ModbusRibbon() = default;
    virtual bool isDown(Button button) const = 0;
    // Presses (down) or releases the button and runs its command.
    virtual void pressAndRun(Button button, bool down) = 0;
    // Releases the acquire button without running its command (the end of a reference
    // acquisition).
    virtual void releaseAcquire() = 0;
    virtual void setAveraging(bool on) = 0;
    virtual void setExposureTime(int ms) = 0;
    virtual void setAverageNumber(int n) = 0;
    virtual void setLoopTime(int seconds) = 0;
    virtual void setAcquisitionMode(int mode) = 0;
    virtual void setLaserPower(int percent) = 0;
};
void setModbusRibbon(ModbusRibbon* ribbon);
// Whether the action of a holding register can take the value: exposure, averages and loop
// time at least 1, acquisition mode 0 to 4, laser power 0 to 100.
bool actionAcceptsValue(const TServerItem& item, std::uint16_t value);
ModbusRibbon& modbusRibbon();

// The main window's server events: requests go to the interface of the current
// acquisition view while it is active; otherwise every address is refused. Reads of
// discrete inputs and input registers recompute the value first; the actions of writes
// run after the reply.
class ModbusServerEvents : public platform::modbus::RequestHandler {
public:
    explicit ModbusServerEvents(AcquisitionHost& host) : host_(host) {}
    bool acceptCommand(std::uint8_t function) override;
    bool canRead(platform::modbus::Table table, std::uint16_t address) override;
    platform::modbus::WriteStatus canWrite(platform::modbus::Table table, std::uint16_t address,
                                           std::uint16_t value) override;
    std::uint16_t value(platform::modbus::Table table, std::uint16_t address) override;
    void store(platform::modbus::Table table, std::uint16_t address, std::uint16_t value) override;
    void written(platform::modbus::Table table, std::uint16_t address) override;

private:
    TModBusInterface* activeInterface() const;
    AcquisitionHost& host_;
};

} // namespace ardeno
