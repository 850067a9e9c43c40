/*
 * Keeps the items that Modbus masters may read and write, stores them and the connection settings
 * in files, and answers the events of the Modbus server. The interface objects share one
 * connection and one server, which setModbusComponents must install before the first interface is
 * built. An event reaches the item list through activeInterface, which picks the interface of the
 * current acquisition page. Permission, storing and the resulting action are separate events: the
 * canWrite checks decide, store puts the value into the item, and written starts the action that
 * the measurement binds to it.
 */
#include "acquisition/ModBusInterface.h"

#include "acquisition/AcqSettingsDialog.h"
#include "acquisition/AcquisitionHost.h"
#include "acquisition/Measurement.h"
#include "acquisition/ModbusDialogs.h"
#include "core/FileIO.h"
#include "core/Prompts.h"
#include "platform/IniFile.h"
#include "platform/ModbusServer.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace ardeno {

using platform::modbus::Table;
using platform::modbus::WriteStatus;

namespace {

// Plain pointers without ownership; whoever installs the two components keeps them alive.
platform::modbus::TModbusConnection* connection_ = nullptr;
platform::modbus::TModbusServer* server_ = nullptr;

TItemKind kindOf(Table t)
{
    switch (t) {
    case Table::Coils: return ikCoil;
    case Table::DiscreteInputs: return ikDiscreteInput;
    case Table::HoldingRegisters: return ikHoldingRegister;
    default: return ikInputRegister;
    }
}

// A bare cast would wrap, turning 4294967296 into 0. Clamped, it becomes 4294967295, and -5
// becomes 0.
std::uint32_t clampedWord32(std::int64_t v)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFFLL));
}

// Limits a settings value to plus or minus 2147483647, so 3000000000 gives 2147483647 and not a
// wrapped negative number.
int clampedInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -0x7FFFFFFFLL, 0x7FFFFFFFLL));
}

} // namespace

// Existing interfaces hold references to the components they were built with, so a later call does
// not redirect them, and the old components must outlive them.
void setModbusComponents(platform::modbus::TModbusConnection* connection, platform::modbus::TModbusServer* server)
{
    connection_ = connection;
    server_ = server;
}

// Throws when nothing is installed, so callers get a valid reference or an exception and need no
// null test.
platform::modbus::TModbusConnection& modbusConnection()
{
    if (!connection_)
        throw std::logic_error("no Modbus connection installed");
    return *connection_;
}

platform::modbus::TModbusServer& modbusServer()
{
    if (!server_)
        throw std::logic_error("no Modbus server installed");
    return *server_;
}

// The components are fetched in the initialiser list, outside the try block, so a missing one
// throws out of the constructor. A connection that cannot be opened is only reported, and the
// object stays usable for editing settings and items.
TModBusInterface::TModBusInterface() : FModbusConnection(modbusConnection()), FModbusServer(modbusServer())
{
    FServerAddress = FModbusServer.Address();
    try {
        setActive(true);
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
}

TModBusInterface::~TModBusInterface() = default;

void TModBusInterface::setActive(bool active)
{
    // The destructor runs on return and on an exception alike, so FActive shows the connection's
    // real state even when switching fails.
    struct ReadBack {
        TModBusInterface& i;
        ~ReadBack() { i.FActive = i.FModbusConnection.Active(); }
    } readBack{*this};
    FModbusConnection.setActive(active);
}

void TModBusInterface::setAddress(int address)
{
    FModbusServer.setAddress(address);
    // Read back from the server, so the field holds the address in force and not merely the one
    // asked for.
    FServerAddress = FModbusServer.Address();
}

std::string TModBusInterface::registersFileName()
{
    return AcqSettingsFolder() + ModBusServerRegistersFile;
}

std::string TModBusInterface::settingsFileName()
{
    return AcqSettingsFolder() + ModBusSettingsFile;
}

void TModBusInterface::EditConnection(QWidget* parent)
{
    TModbusConnectionEditDia dialog(FModbusConnection, parent);
    dialog.setWindowTitle(ModbusConnectionCaption);
    dialog.resize(440, 470);
    dialog.exec();
    // The dialog works on the connection itself and may have switched it on or off, so the flag is
    // read again however the dialog was closed.
    FActive = FModbusConnection.Active();
}

// Loading and saving share this way to the settings file; the caller passes the member function
// that does the one or the other.
void TModBusInterface::AccessComSettings(void (TModBusInterface::*accessProc)(platform::IniFile&))
{
    platform::IniFile ini(settingsFileName());
    (this->*accessProc)(ini);
}

// A key absent from the file gets the default given here, and integers are clamped before they are
// narrowed. The section and key names must match those in SaveComSettings, or a saved value would
// be replaced by its default on the next load.
void TModBusInterface::LoadComSettings(platform::IniFile& ini)
{
    const char* C = "ModbusConnection1";
    platform::modbus::ConnectionSettings& s = FModbusConnection.settings;
    fLogTransactionsToFile = ini.readBool("General", "LogTransactionsToFile", false);
    // This is an index into the known rates, not a rate. It is read first because the custom rate
    // counts only for the index that stands for it; otherwise the former CustomBaudRate stays.
    s.BaudRate = clampedInt(ini.readInteger(C, "BaudRate", 8));
    if (s.BaudRate == platform::modbus::CustomBaudRateIndex)
        s.CustomBaudRate = clampedWord32(ini.readInteger(C, "CustomBaudRate", 19200));
    s.ConnectionMode = clampedInt(ini.readInteger(C, "ConnectionMode", 0));
    s.DataBits = clampedInt(ini.readInteger(C, "DataBits", 1));
    s.DTREnabled = ini.readBool(C, "DTREnabled", true);
    s.EchoQueryBeforeReply = ini.readBool(C, "EchoQueryBeforeReply", false);
    s.FlowControl = clampedInt(ini.readInteger(C, "FlowControl", 0));
    s.MaxRetries = clampedWord32(ini.readInteger(C, "MaxRetries", 1));
    s.Parity = clampedInt(ini.readInteger(C, "Parity", 2));
    s.Port = ini.readString(C, "Port", "COM9");
    s.ReceiveTimeout = clampedWord32(ini.readInteger(C, "ReceiveTimeout", 1000));
    s.RefetchDelay = clampedWord32(ini.readInteger(C, "RefetchDelay", 0));
    s.RTSEnabled = ini.readBool(C, "RTSEnabled", true);
    s.RTSHoldDelay = clampedWord32(ini.readInteger(C, "RTSHoldDelay", 0));
    s.SendTimeout = clampedWord32(ini.readInteger(C, "SendTimeout", 1000));
    s.SilentInterval = clampedWord32(ini.readInteger(C, "SilentInterval", 4));
    s.StopBits = clampedInt(ini.readInteger(C, "StopBits", 0));
    s.ThreadPriority = clampedInt(ini.readInteger(C, "ThreadPriority", 3));
    s.TransmissionMode = clampedInt(ini.readInteger(C, "TransmissionMode", 0));
    s.TurnaroundDelay = clampedWord32(ini.readInteger(C, "TurnaroundDelay", 100));
    // Goes through setAddress so that the server and FServerAddress change together.
    setAddress(clampedInt(ini.readInteger("ModbusServer1", "Address", 1)));
}

void TModBusInterface::SaveComSettings(platform::IniFile& ini)
{
    const char* C = "ModbusConnection1";
    const platform::modbus::ConnectionSettings& s = FModbusConnection.settings;
    ini.writeBool("General", "LogTransactionsToFile", fLogTransactionsToFile);
    ini.writeInteger(C, "BaudRate", s.BaudRate);
    if (s.BaudRate == platform::modbus::CustomBaudRateIndex)
        ini.writeInteger(C, "CustomBaudRate", s.CustomBaudRate);
    ini.writeInteger(C, "ConnectionMode", s.ConnectionMode);
    ini.writeInteger(C, "DataBits", s.DataBits);
    ini.writeBool(C, "DTREnabled", s.DTREnabled);
    ini.writeBool(C, "EchoQueryBeforeReply", s.EchoQueryBeforeReply);
    ini.writeInteger(C, "FlowControl", s.FlowControl);
    ini.writeInteger(C, "MaxRetries", s.MaxRetries);
    ini.writeInteger(C, "Parity", s.Parity);
    ini.writeString(C, "Port", s.Port);
    ini.writeInteger(C, "ReceiveTimeout", s.ReceiveTimeout);
    ini.writeInteger(C, "RefetchDelay", s.RefetchDelay);
    ini.writeBool(C, "RTSEnabled", s.RTSEnabled);
    ini.writeInteger(C, "RTSHoldDelay", s.RTSHoldDelay);
    ini.writeInteger(C, "SendTimeout", s.SendTimeout);
    ini.writeInteger(C, "SilentInterval", s.SilentInterval);
    ini.writeInteger(C, "StopBits", s.StopBits);
    ini.writeInteger(C, "ThreadPriority", s.ThreadPriority);
    ini.writeInteger(C, "TransmissionMode", s.TransmissionMode);
    ini.writeInteger(C, "TurnaroundDelay", s.TurnaroundDelay);
    // The address comes from the server, which holds the one in use.
    ini.writeInteger("ModbusServer1", "Address", FModbusServer.Address());
    ini.save();
}

void TModBusInterface::LoadServerItems()
{
    // The list is emptied before the file is looked at, so a missing file means no items, and one
    // that cannot be opened throws with the list already empty.
    fServerItemsList.clear();
    const std::string name = registersFileName();
    QFile file(QString::fromStdString(name));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(name, file.errorString().toStdString());
    // 65536 addresses of four kinds bound the map; a larger file is not a register file.
    const QByteArray bytes = file.read(static_cast<qint64>(ServerItemSize) * 4 * 65536);
    // Filled by decodeServerItems; records it turns down do not stop the others from loading, and
    // the user is told once, after the list is built.
    int rejected = 0;
    const auto items = decodeServerItems(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
        rejected);
    for (const TServerItem& item : items)
        fServerItemsList.push_back(std::make_unique<TServerItem>(item));
    if (rejected > 0) {
        std::string text = UnknownServerItemsText;
        // The text must contain "%s": find would otherwise return npos, and replace throws
        // out_of_range for it.
        text.replace(text.find("%s"), 2, name);
        prompts().showMessage(text);
    }
}

// The records are joined without a header or separators, in list order. The complete image is
// built in memory first, so an item that fails to encode leaves the file as it was.
void TModBusInterface::SaveServerItems()
{
    const std::string name = registersFileName();
    std::vector<std::uint8_t> bytes;
    for (const auto& item : fServerItemsList) {
        const auto record = WriteServerItem(*item);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    writeFileAtomically(name, bytes);
}

// Builds new items from copies of the rows, so pointers obtained earlier from
// FindServerItemByAddress are invalid afterwards.
void TModBusInterface::UpdateServerItemsList(const std::vector<TServerItem>& rows)
{
    fServerItemsList.clear();
    for (const TServerItem& row : rows)
        fServerItemsList.push_back(std::make_unique<TServerItem>(row));
}

// The kind is part of the key because the four Modbus tables number their addresses separately:
// address 5 may be both a coil and a holding register. If an entry occurs twice, the first one
// wins. The list keeps ownership of the result.
PServerItem TModBusInterface::FindServerItemByAddress(std::uint16_t address, TItemKind kind) const
{
    for (const auto& item : fServerItemsList)
        if (item->Addr == address && item->Kind == kind)
            return item.get();
    return nullptr;
}

bool TModBusInterface::CanRead(TItemKind kind, std::uint16_t address) const
{
    return FindServerItemByAddress(address, kind) != nullptr;
}

WriteStatus TModBusInterface::CanWriteCoil(std::uint16_t address, std::uint16_t) const
{
    const PServerItem item = FindServerItemByAddress(address, ikCoil);
    // An unknown coil and a read-only one get the same answer. The value plays no part.
    return item && item->Writeable ? WriteStatus::AllowWrite : WriteStatus::IllegalAddress;
}

WriteStatus TModBusInterface::CanWriteHoldingRegister(std::uint16_t address, std::uint16_t value) const
{
    const PServerItem item = FindServerItemByAddress(address, ikHoldingRegister);
    if (!item || !item->Writeable)
        return WriteStatus::IllegalAddress;
    // Both limits are inclusive: with 10 to 100, the value 100 passes and 101 is illegal. The
    // item's action may narrow the range further.
    if (value < item->MinValue || value > item->MaxValue || !actionAcceptsValue(*item, value))
        return WriteStatus::IllegalValue;
    return WriteStatus::AllowWrite;
}

std::uint16_t TModBusInterface::GetValue(TItemKind kind, std::uint16_t address) const
{
    const PServerItem item = FindServerItemByAddress(address, kind);
    if (!item)
        return 0;
    // Bit items answer with the low byte only, so a stored 0x0101 reads as 1; registers give all
    // 16 bits.
    return isBitKind(kind) ? static_cast<std::uint16_t>(item->Value & 0xFF) : item->Value;
}

// Stores without asking for permission or limits, which is the task of CanWriteCoil beforehand. An
// unknown address stores nothing and returns null.
PServerItem TModBusInterface::SetCoilValue(std::uint16_t address, std::uint16_t value)
{
    const PServerItem item = FindServerItemByAddress(address, ikCoil);
    if (item)
        item->Value = value;
    return item;
}

PServerItem TModBusInterface::SetHoldingRegisterValue(std::uint16_t address, std::uint16_t value)
{
    // As with coils, Writeable and the limits are not tested here; CanWriteHoldingRegister has to
    // be asked first.
    const PServerItem item = FindServerItemByAddress(address, ikHoldingRegister);
    if (item)
        item->Value = value;
    return item;
}

// ---- Server events ----------------------------------------------------------------------

TModBusInterface* ModbusServerEvents::activeInterface() const
{
    // Looked up anew for each event, because the user may change the page or switch the connection
    // off in between. A non-null result also proves that currentMeasurement is not null, which
    // value and written rely on.
    if (!host_.acquisitionPageCurrent())
        return nullptr;
    TMeasurement* m = host_.currentMeasurement();
    return m && m->ModBusInterface && m->ModBusInterface->Active() ? m->ModBusInterface.get() : nullptr;
}

bool ModbusServerEvents::acceptCommand(std::uint8_t function)
{
    // Codes 1 to 4 read the four tables, 5 and 6 write a single coil or register, and 15 and 16
    // write several. Other codes, such as 7, are refused.
    return (function >= 1 && function <= 6) || function == 15 || function == 16;
}

bool ModbusServerEvents::canRead(Table table, std::uint16_t address)
{
    const TModBusInterface* i = activeInterface();
    return i && i->CanRead(kindOf(table), address);
}

WriteStatus ModbusServerEvents::canWrite(Table table, std::uint16_t address, std::uint16_t value)
{
    const TModBusInterface* i = activeInterface();
    if (!i)
        return WriteStatus::IllegalAddress;
    if (table == Table::Coils)
        return i->CanWriteCoil(address, value);
    if (table == Table::HoldingRegisters)
        return i->CanWriteHoldingRegister(address, value);
    // Discrete inputs and input registers are read-only for a master.
    return WriteStatus::IllegalAddress;
}

std::uint16_t ModbusServerEvents::value(Table table, std::uint16_t address)
{
    TModBusInterface* i = activeInterface();
    if (!i)
        return 0;
    const TItemKind kind = kindOf(table);
    // The two input kinds are brought up to date from the measurement just before the read. Coils
    // and holding registers return what was last stored in them.
    if (kind == ikDiscreteInput || kind == ikInputRegister)
        host_.currentMeasurement()->UpdateModBusValue(i->FindServerItemByAddress(address, kind));
    return i->GetValue(kind, address);
}

void ModbusServerEvents::store(Table table, std::uint16_t address, std::uint16_t value)
{
    TModBusInterface* i = activeInterface();
    if (!i)
        return;
    // Every table other than coils is treated as holding registers here, which is right only
    // because canWrite refuses the two input tables.
    if (table == Table::Coils)
        i->SetCoilValue(address, value);
    else
        i->SetHoldingRegisterValue(address, value);
}

void ModbusServerEvents::written(Table table, std::uint16_t address)
{
    TModBusInterface* i = activeInterface();
    if (!i)
        return;
    // The value is already stored when the action runs, so a failing action does not undo the
    // write. The exception ends here as a message and does not travel into the server that raised
    // the event.
    try {
        host_.currentMeasurement()->TriggerModBusAction(i->FindServerItemByAddress(address, kindOf(table)));
    } catch (const std::exception& e) {
        prompts().showError(e.what());
    }
}

} // namespace ardeno
