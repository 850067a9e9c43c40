/*
 * Describes the items of a register server, each with an address, a value, its limits and a
 * program function, and converts them to and from byte records of fixed size. SWFunction is an
 * index into one name list that is divided into consecutive blocks by item kind. decodeServerItems
 * cuts a block of bytes into records, lets ReadServerItem parse each and keeps those with a known
 * kind and function; WriteServerItem produces the same layout.
 */
#include "acquisition/ServerItem.h"

#include "core/Errors.h"

namespace ardeno {

// The position of a name is the number stored in a record, so moving or inserting one changes the
// meaning of stored items. The blocks are 0 to 13, 14 to 26, 27 to 37 and 38 to 56, and the tables
// in firstFunctionOf and lastFunctionOf must match them.
const std::array<const char*, SWFunctionCount> SWFunctionNames = {
    "connect spectrometer", "connect laser", "turn on laser", "open shutter", "use averaging",
    "start acquisition", "take dark spectrum", "use dark spectrum", "take zero spectrum", "take span 1 spectrum",
    "take span 2  spectrum", "calibrate", "activate analysis", "correct for temperature",
    "spectrometer connected", "laser connected", "detector TEC enabled", "detector temp. stable", "laser turned on",
    "laser ready", "laser shutter opened", "averaging activated", "acquisition running", "calibration exists",
    "analysis activated", "dark subtraction activated", "temperature correction activ",
    "set exposure time", "set number of averages", "set loop time", "set acquisition mode", "set laser power",
    "set Span2 N2 percentage", "set Span2 H2 percentage", "set Span2 CO percentage", "set Span2 CO2 percentage",
    "set Span2 CH4 percentage", "set cell temperature",
    "get exposure time", "number of averages", "get loop time", "get acquisition mode", "detailed laser status",
    "laser operating hours", "laser power set point %", "laser output power mW", "laser head base temp.",
    "laser head board temp.", "laser head voltage", "detector temperature", "analysis result N2",
    "analysis result O2", "analysis result H2", "analysis result CO", "analysis result CO2", "analysis result CH4",
    "analysis result H2O",
};

const std::array<const char*, 4> ItemKindNames = {"Coil", "Discrete Input", "Holding Register", "Input Register"};

int firstFunctionOf(TItemKind kind)
{
    static constexpr int First[] = {0, 14, 27, 38};
    // The mask keeps the index inside the four entries even for a kind outside the enumeration: 5
    // is treated as 1 and gives 14.
    return First[kind & 3];
}

int lastFunctionOf(TItemKind kind)
{
    static constexpr int Last[] = {13, 26, 37, 56};
    return Last[kind & 3];
}

std::unique_ptr<TServerItem> NewServerItem(std::uint16_t addr, TItemKind kind, std::uint16_t value,
                                           std::uint16_t minValue, std::uint16_t maxValue, bool writeable)
{
    auto item = std::make_unique<TServerItem>();
    item->Addr = addr;
    item->Kind = kind;
    item->Value = value;
    item->MinValue = minValue;
    item->MaxValue = maxValue;
    item->Writeable = writeable;
    // A new item starts with the first function of its own kind, so kind 2 gets 27, "set exposure
    // time".
    item->SWFunction = static_cast<std::uint8_t>(firstFunctionOf(kind));
    return item;
}

namespace {

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at)
{
    // The low byte comes first: 0x2C, 0x01 gives 300. The caller makes sure that both bytes exist.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace

TServerItem ReadServerItem(std::span<const std::uint8_t> record)
{
    if (record.size() < ServerItemSize)
        throw ReadError();
    TServerItem item;
    item.Addr = le16(record, 0);
    item.Kind = static_cast<TItemKind>(record[2]);
    item.Value = le16(record, 3);
    item.MinValue = le16(record, 5);
    item.MaxValue = le16(record, 7);
    // Any nonzero byte counts as true, while WriteServerItem writes 1, so a record can differ
    // after a round trip.
    item.Writeable = record[9] != 0;
    item.SWFunction = record[10];
    return item;
}

std::array<std::uint8_t, ServerItemSize> WriteServerItem(const TServerItem& item)
{
    const auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
    return {lo(item.Addr),     hi(item.Addr),     static_cast<std::uint8_t>(item.Kind),
            lo(item.Value),    hi(item.Value),    lo(item.MinValue),
            hi(item.MinValue), lo(item.MaxValue), hi(item.MaxValue),
            static_cast<std::uint8_t>(item.Writeable ? 1 : 0), item.SWFunction};
}

std::vector<TServerItem> decodeServerItems(std::span<const std::uint8_t> bytes, int& rejected)
{
    rejected = 0;
    std::vector<TServerItem> items;
    // The subtraction cannot wrap, because at advances only when a whole record was left. A
    // shorter tail is ignored and not counted as rejected.
    for (std::size_t at = 0; bytes.size() - at >= ServerItemSize; at += ServerItemSize) {
        const TServerItem item = ReadServerItem(bytes.subspan(at, ServerItemSize));
        // Both values come unchecked from the bytes and serve as indexes into the name tables, so
        // they are tested before the item is kept.
        if (item.Kind > ikInputRegister || item.SWFunction >= SWFunctionCount) {
            ++rejected;
            continue;
        }
        items.push_back(item);
    }
    return items;
}

} // namespace ardeno
