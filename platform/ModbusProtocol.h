#pragma once
// Modbus serial-line protocol of a server ("slave"): the RTU and ASCII frames and the
// answer to one request PDU (function codes 1 to 6, 15 and 16; every other code is answered
// with exception 01). The item map behind the answers belongs to the caller, through
// RequestHandler; nothing here knows what an item means.
//
// RTU frame: address, PDU, CRC-16 (polynomial 0xA001 reflected, start 0xFFFF, low byte
// first); frames are delimited by a silence on the line. ASCII frame: ':' then address, PDU
// and LRC (two's complement of the byte sum) as hexadecimal digit pairs, then CR LF.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ardeno::platform::modbus {

// The four item tables of a server.
enum class Table { Coils, DiscreteInputs, HoldingRegisters, InputRegisters };

// The answer of a write check.
enum class WriteStatus { IllegalAddress, IllegalValue, AllowWrite };

// Exception codes of a refused request.
enum Exception : std::uint8_t { IllegalFunction = 1, IllegalDataAddress = 2, IllegalDataValue = 3 };

inline constexpr std::size_t MaxPduSize = 253;
inline constexpr std::size_t MaxRtuFrameSize = MaxPduSize + 3;            // address, PDU, CRC
inline constexpr std::size_t MaxAsciiFrameSize = 1 + 2 * (MaxPduSize + 2) + 2; // ':' hex CR LF
inline constexpr std::uint8_t BroadcastAddress = 0;

// Protocol limits of the quantity of a request.
inline constexpr int MaxReadBits = 2000, MaxReadRegisters = 125, MaxWriteBits = 1968, MaxWriteRegisters = 123;

std::uint16_t crc16(std::span<const std::uint8_t> bytes);
std::uint8_t lrc(std::span<const std::uint8_t> bytes);

// What the server asks of the item map while it answers a request.
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // Whether a function code is served at all.
    virtual bool acceptCommand(std::uint8_t function) = 0;
    // Whether an item exists at the address of the table.
    virtual bool canRead(Table table, std::uint16_t address) = 0;
    // Whether a master may write the value (coils: 0 or 1) to the address.
    virtual WriteStatus canWrite(Table table, std::uint16_t address, std::uint16_t value) = 0;
    // The value returned to a master (called only after canRead allowed the address).
    virtual std::uint16_t value(Table table, std::uint16_t address) = 0;
    // Stores a written value (called only after canWrite allowed every value of the request).
    virtual void store(Table table, std::uint16_t address, std::uint16_t value) = 0;
    // The write stored at the address has been answered: its action may run now.
    virtual void written(Table table, std::uint16_t address) = 0;
};

// One stored write, in request order.
struct StoredWrite {
    Table table;
    std::uint16_t address;
    bool operator==(const StoredWrite&) const = default;
};

// The response PDU to a request PDU (an exception response when refused). The addresses
// stored are appended to stored, in order; the caller calls RequestHandler::written for
// each once the response has been sent. A multiple write checks every value before it
// stores any.
std::vector<std::uint8_t> answerPdu(std::span<const std::uint8_t> pdu, RequestHandler& handler,
                                    std::vector<StoredWrite>& stored);

// A decoded frame: the server address and the PDU.
struct Frame {
    std::uint8_t address = 0;
    std::vector<std::uint8_t> pdu;
};

std::vector<std::uint8_t> encodeRtu(std::uint8_t address, std::span<const std::uint8_t> pdu);
// The frame of the bytes received between two silences; nothing when too short, too long or
// the CRC is wrong.
std::optional<Frame> decodeRtu(std::span<const std::uint8_t> bytes);

// The size of the RTU request frame that begins with the bytes, once its function code (and
// for 15 and 16 its byte count) has arrived; 0 while unknown or for other function codes.
std::size_t rtuRequestSize(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> encodeAscii(std::uint8_t address, std::span<const std::uint8_t> pdu);
// The frame of one line from ':' to CR LF (both included); nothing when it is malformed
// (no start or end mark, a character that is no hexadecimal digit, an odd digit count,
// too short or too long) or the LRC is wrong.
std::optional<Frame> decodeAscii(std::span<const std::uint8_t> line);

// Collects the characters of ASCII frames from the bytes as they arrive. A ':' starts a
// new frame (dropping an unfinished one); CR LF ends it. Bytes outside a frame and frames
// longer than MaxAsciiFrameSize are dropped.
class AsciiCollector {
public:
    // The complete lines found in the bytes (each from ':' to CR LF).
    std::vector<std::vector<std::uint8_t>> feed(std::span<const std::uint8_t> bytes);
    // Drops an unfinished frame (the inter-character time-out passed).
    void reset() { line_.clear(); }
    bool collecting() const { return !line_.empty(); }

private:
    std::vector<std::uint8_t> line_;
};

// Collects the bytes of one RTU frame until the line falls silent. Bytes beyond
// MaxRtuFrameSize make the frame invalid; it is dropped at the silence.
class RtuCollector {
public:
    void feed(std::span<const std::uint8_t> bytes);
    // The bytes since the last silence (empty when the frame was overlong); starts anew.
    std::vector<std::uint8_t> take();
    bool collecting() const { return !bytes_.empty() || overlong_; }
    // The bytes since the last silence hold exactly one whole request with a valid CRC.
    bool holdsRequest() const;

private:
    std::vector<std::uint8_t> bytes_;
    bool overlong_ = false;
};

} // namespace ardeno::platform::modbus
