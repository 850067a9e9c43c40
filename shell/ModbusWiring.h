#pragma once
// The main window's Modbus server where the edition offers it: the shared connection
// (ModbusConnection1, server mode on port "COM9") and server (ModbusServer1), the server's
// events answered through the current acquisition view, and the ribbon the Modbus actions
// press. Created with the main window; nothing where the edition has no Modbus server.

#include <memory>

namespace ardeno {

class AcquisitionHost;
class TMainWin;

class MainWinModbus {
public:
    virtual ~MainWinModbus() = default;
};

std::unique_ptr<MainWinModbus> makeMainWinModbus(TMainWin& win, AcquisitionHost& host);

} // namespace ardeno
