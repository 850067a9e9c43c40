/*
 * Answers Modbus requests and packs and unpacks their RTU and ASCII frames. Received bytes go into
 * a collector, a complete frame is decoded into address and PDU, answerPdu produces the response
 * PDU, and an encoder wraps it for the line. The data itself stays behind RequestHandler, which is
 * asked for permission before a value is read or stored. Damaged frames decode to nullopt, whereas
 * a well-framed request that cannot be served gets an exception response.
 */
#include "platform/ModbusProtocol.h"

namespace ardeno::platform::modbus {

// The Modbus CRC, worked out bit by bit with the lowest bit first, hence the right shifts and the
// reflected polynomial 0xA001. The ASCII text "123456789" gives 0x4B37.
std::uint16_t crc16(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

// The two's complement of the byte sum, so that all bytes plus the check add up to 0 modulo 256:
// 01 03 sums to 04 and gives FC.
std::uint8_t lrc(std::span<const std::uint8_t> bytes)
{
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return static_cast<std::uint8_t>(-sum);
}

namespace {

// High byte first, as Modbus sends its words: 01 2C is 300. The caller must have checked that at +
// 1 lies inside the PDU.
std::uint16_t word(std::span<const std::uint8_t> pdu, std::size_t at)
{
    return static_cast<std::uint16_t>((pdu[at] << 8) | pdu[at + 1]);
}

void putWord(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// The high bit of the function code marks a refusal: function 3 comes back as 0x83, followed by
// the reason.
std::vector<std::uint8_t> exceptionResponse(std::uint8_t function, Exception code)
{
    return {static_cast<std::uint8_t>(function | 0x80), code};
}

Table readTable(std::uint8_t function)
{
    switch (function) {
    case 1: return Table::Coils;
    case 2: return Table::DiscreteInputs;
    case 3: return Table::HoldingRegisters;
    // Function 4; answerPdu calls this for 1 to 4 only.
    default: return Table::InputRegisters;
    }
}

// Address and quantity of a request; the range must not run past the last address.
struct Range {
    std::uint16_t start;
    // An int, so that start + quantity is not cut to 16 bits in rangeFits: 0xFFFF with 1 just
    // fits, with 2 it does not.
    int quantity;
};

bool rangeFits(const Range& r)
{
    return r.start + r.quantity <= 0x10000;
}

std::optional<Exception> checkReadable(RequestHandler& h, Table t, const Range& r)
{
    if (!rangeFits(r))
        return IllegalDataAddress;
    for (int i = 0; i < r.quantity; ++i)
        if (!h.canRead(t, static_cast<std::uint16_t>(r.start + i)))
            return IllegalDataAddress;
    return std::nullopt;
}

// Checks every value before storeAll touches the first, so a refused request leaves the data
// unchanged. The first refusal decides the exception code.
std::optional<Exception> checkWrites(RequestHandler& h, Table t, std::uint16_t start,
                                     const std::vector<std::uint16_t>& values)
{
    if (start + values.size() > 0x10000)
        return IllegalDataAddress;
    for (std::size_t i = 0; i < values.size(); ++i) {
        switch (h.canWrite(t, static_cast<std::uint16_t>(start + i), values[i])) {
        case WriteStatus::IllegalAddress: return IllegalDataAddress;
        case WriteStatus::IllegalValue: return IllegalDataValue;
        case WriteStatus::AllowWrite: break;
        }
    }
    return std::nullopt;
}

// Expects a range that checkWrites has passed. Each address is appended to stored, which tells the
// caller what changed; entries already there are kept.
void storeAll(RequestHandler& h, Table t, std::uint16_t start, const std::vector<std::uint16_t>& values,
              std::vector<StoredWrite>& stored)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto address = static_cast<std::uint16_t>(start + i);
        h.store(t, address, values[i]);
        stored.push_back({t, address});
    }
}

} // namespace

std::vector<std::uint8_t> answerPdu(std::span<const std::uint8_t> pdu, RequestHandler& handler,
                                    std::vector<StoredWrite>& stored)
{
    // Without a function code not even an exception can be formed, so the answer is empty.
    if (pdu.empty())
        return {};
    const std::uint8_t function = pdu[0];
    const bool known = (function >= 1 && function <= 6) || function == 15 || function == 16;
    if (!known || !handler.acceptCommand(function))
        return exceptionResponse(function, IllegalFunction);

    switch (function) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // Function code, two bytes of address and two of quantity; word relies on this length.
        if (pdu.size() != 5)
            return exceptionResponse(function, IllegalDataValue);
        const bool bits = function <= 2;
        const Range r{word(pdu, 1), word(pdu, 3)};
        // The quantity is judged before the addresses, so a request wrong in both gets
        // IllegalDataValue.
        if (r.quantity < 1 || r.quantity > (bits ? MaxReadBits : MaxReadRegisters))
            return exceptionResponse(function, IllegalDataValue);
        const Table t = readTable(function);
        if (const auto refused = checkReadable(handler, t, r))
            return exceptionResponse(function, *refused);
        std::vector<std::uint8_t> out{function};
        if (bits) {
            // Rounded up to whole bytes, lowest bit first: 10 coils take 2 bytes, and coil 9 of
            // the request is bit 1 of the second. Unused bits stay 0.
            std::vector<std::uint8_t> packed(static_cast<std::size_t>((r.quantity + 7) / 8), 0);
            for (int i = 0; i < r.quantity; ++i)
                if (handler.value(t, static_cast<std::uint16_t>(r.start + i)) != 0)
                    packed[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(1u << (i % 8));
            out.push_back(static_cast<std::uint8_t>(packed.size()));
            out.insert(out.end(), packed.begin(), packed.end());
        } else {
            out.push_back(static_cast<std::uint8_t>(2 * r.quantity));
            for (int i = 0; i < r.quantity; ++i)
                putWord(out, handler.value(t, static_cast<std::uint16_t>(r.start + i)));
        }
        return out;
    }
    case 5:
    case 6: {
        if (pdu.size() != 5)
            return exceptionResponse(function, IllegalDataValue);
        const std::uint16_t address = word(pdu, 1);
        std::uint16_t value = word(pdu, 3);
        Table t = Table::HoldingRegisters;
        if (function == 5) {
            // A single coil is switched with 0xFF00 for on and 0x0000 for off; the handler sees
            // these as 1 and 0, the same form function 15 delivers.
            if (value != 0x0000 && value != 0xFF00)
                return exceptionResponse(function, IllegalDataValue);
            value = value ? 1 : 0;
            t = Table::Coils;
        }
        const std::vector<std::uint16_t> values{value};
        if (const auto refused = checkWrites(handler, t, address, values))
            return exceptionResponse(function, *refused);
        storeAll(handler, t, address, values, stored);
        // A successful single write is answered with the request itself.
        return {pdu.begin(), pdu.end()};
    }
    default: { // 15, 16
        if (pdu.size() < 6)
            return exceptionResponse(function, IllegalDataValue);
        const bool bits = function == 15;
        const std::uint16_t start = word(pdu, 1);
        const int quantity = word(pdu, 3);
        const std::size_t byteCount = pdu[5];
        if (quantity < 1 || quantity > (bits ? MaxWriteBits : MaxWriteRegisters))
            return exceptionResponse(function, IllegalDataValue);
        // 10 coils need 2 bytes, 10 registers need 20.
        const std::size_t expected = bits ? static_cast<std::size_t>((quantity + 7) / 8) : 2u * quantity;
        // The announced count, the count that follows from the quantity and the real length must
        // agree; this keeps the reads below inside the PDU.
        if (byteCount != expected || pdu.size() != 6 + byteCount)
            return exceptionResponse(function, IllegalDataValue);
        std::vector<std::uint16_t> values(static_cast<std::size_t>(quantity));
        for (int i = 0; i < quantity; ++i)
            values[static_cast<std::size_t>(i)] =
                bits ? static_cast<std::uint16_t>((pdu[6 + static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1)
                     : word(pdu, 6 + 2 * static_cast<std::size_t>(i));
        const Table t = bits ? Table::Coils : Table::HoldingRegisters;
        if (const auto refused = checkWrites(handler, t, start, values))
            return exceptionResponse(function, *refused);
        storeAll(handler, t, start, values, stored);
        // The answer repeats function, start and quantity, and leaves out the byte count and the
        // data.
        return {pdu.begin(), pdu.begin() + 5};
    }
    }
}

std::vector<std::uint8_t> encodeRtu(std::uint8_t address, std::span<const std::uint8_t> pdu)
{
    std::vector<std::uint8_t> out;
    out.reserve(pdu.size() + 3);
    out.push_back(address);
    out.insert(out.end(), pdu.begin(), pdu.end());
    const std::uint16_t crc = crc16(out);
    // The CRC goes out low byte first, unlike the words inside the PDU.
    out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    return out;
}

std::optional<Frame> decodeRtu(std::span<const std::uint8_t> bytes)
{
    // The shortest frame is address, function code and two CRC bytes, so body holds at least two
    // bytes below.
    if (bytes.size() < 4 || bytes.size() > MaxRtuFrameSize)
        return std::nullopt;
    const auto body = bytes.first(bytes.size() - 2);
    const std::uint16_t crc = static_cast<std::uint16_t>(bytes[bytes.size() - 2] | (bytes[bytes.size() - 1] << 8));
    if (crc16(body) != crc)
        return std::nullopt;
    return Frame{body[0], {body.begin() + 1, body.end()}};
}

// The full length of a request frame judged from its first bytes, or 0 while it cannot be told or
// the function is unknown. Functions 1 to 6 take address, five PDU bytes and CRC, 8 in all.
// Functions 15 and 16 carry their data length in byte 6: two registers mean 4 bytes and a frame of
// 13.
std::size_t rtuRequestSize(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2)
        return 0;
    switch (bytes[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return 8;
    case 15:
    case 16: return bytes.size() < 7 ? 0 : 9 + static_cast<std::size_t>(bytes[6]);
    default: return 0;
    }
}

std::vector<std::uint8_t> encodeAscii(std::uint8_t address, std::span<const std::uint8_t> pdu)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::vector<std::uint8_t> raw{address};
    raw.insert(raw.end(), pdu.begin(), pdu.end());
    // The check covers the binary bytes, address included, and not the hex characters sent for
    // them.
    raw.push_back(lrc(raw));
    std::vector<std::uint8_t> out{':'};
    for (std::uint8_t b : raw) {
        out.push_back(static_cast<std::uint8_t>(Hex[b >> 4]));
        out.push_back(static_cast<std::uint8_t>(Hex[b & 0xF]));
    }
    out.push_back('\r');
    out.push_back('\n');
    return out;
}

namespace {

int hexDigit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<Frame> decodeAscii(std::span<const std::uint8_t> line)
{
    // Nine characters are the colon, two digits each for address, function and check, and CR LF.
    if (line.size() < 9 || line.size() > MaxAsciiFrameSize || line.front() != ':' || line[line.size() - 2] != '\r' ||
        line.back() != '\n')
        return std::nullopt;
    const auto digits = line.subspan(1, line.size() - 3);
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> raw;
    raw.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = hexDigit(digits[i]), lo = hexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        raw.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    const std::uint8_t check = raw.back();
    raw.pop_back();
    if (lrc(raw) != check)
        return std::nullopt;
    return Frame{raw[0], {raw.begin() + 1, raw.end()}};
}

// Returns the lines completed by these bytes and keeps an unfinished one in line_ for the next
// call. A ':' starts afresh at any point, so a frame that broke off does not spoil the one after
// it; bytes outside a frame are skipped.
std::vector<std::vector<std::uint8_t>> AsciiCollector::feed(std::span<const std::uint8_t> bytes)
{
    std::vector<std::vector<std::uint8_t>> lines;
    for (std::uint8_t b : bytes) {
        if (b == ':') {
            line_.assign(1, b);
            continue;
        }
        if (line_.empty())
            continue;
        if (line_.size() >= MaxAsciiFrameSize) {
            line_.clear(); // the rest of this frame is dropped up to the next ':'
            continue;
        }
        line_.push_back(b);
        // line_ held at least the ':' before this byte was added, so the index of the byte before
        // it is valid.
        if (b == '\n' && line_[line_.size() - 2] == '\r') {
            lines.push_back(std::move(line_));
            // A moved-from vector has no guaranteed content, and the next frame relies on line_
            // being empty.
            line_.clear();
        }
    }
    return lines;
}

void RtuCollector::feed(std::span<const std::uint8_t> bytes)
{
    if (overlong_)
        return;
    // bytes_ never grows past the limit, so the subtraction cannot wrap. Once the limit would be
    // exceeded, everything up to the next take is discarded.
    if (bytes.size() > MaxRtuFrameSize - bytes_.size()) {
        bytes_.clear();
        overlong_ = true;
        return;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// True when the bytes are exactly one request with a matching CRC. An unknown function has the
// size 0 and therefore never qualifies here.
bool RtuCollector::holdsRequest() const
{
    return !overlong_ && !bytes_.empty() && rtuRequestSize(bytes_) == bytes_.size() && decodeRtu(bytes_).has_value();
}

// Hands over the collected bytes and starts a new frame; after an overlong one the result is empty
// and collecting resumes.
std::vector<std::uint8_t> RtuCollector::take()
{
    std::vector<std::uint8_t> out;
    out.swap(bytes_);
    overlong_ = false;
    return out;
}

} // namespace ardeno::platform::modbus
