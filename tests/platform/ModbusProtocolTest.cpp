// The Modbus frames and the answers to request PDUs, against a small item map.

#include "platform/ModbusProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

using namespace ardeno::platform::modbus;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view s)
{
    return {s.begin(), s.end()};
}

// Items by table and address; a value above limit is refused, readOnly items refuse writes.
class MapHandler : public RequestHandler {
public:
    // The defaults describe a writeable item that takes the whole 16-bit range, so the map below
    // spells out only what differs.
    struct Item {
        std::uint16_t value = 0;
        bool writeable = true;
        std::uint16_t max = 0xFFFF;
    };
    std::map<std::pair<Table, std::uint16_t>, Item> items;
    // Function codes let through by acceptCommand; another code is answered with exception 1.
    std::vector<std::uint8_t> accepted{1, 2, 3, 4, 5, 6, 15, 16};
    // Counts single values stored, which lets a test show that a refused request changed nothing.
    int stores = 0;

    bool acceptCommand(std::uint8_t f) override { return std::ranges::find(accepted, f) != accepted.end(); }
    bool canRead(Table t, std::uint16_t a) override { return items.contains({t, a}); }
    // A missing item and a read-only one both count as an illegal address, answered with exception
    // 2. A value above max is answered with exception 3.
    WriteStatus canWrite(Table t, std::uint16_t a, std::uint16_t v) override
    {
        const auto it = items.find({t, a});
        if (it == items.end() || !it->second.writeable)
            return WriteStatus::IllegalAddress;
        return v > it->second.max ? WriteStatus::IllegalValue : WriteStatus::AllowWrite;
    }
    // at() throws for a missing item, so canRead or canWrite has to be asked first.
    std::uint16_t value(Table t, std::uint16_t a) override { return items.at({t, a}).value; }
    void store(Table t, std::uint16_t a, std::uint16_t v) override
    {
        items.at({t, a}).value = v;
        ++stores;
    }
    void written(Table, std::uint16_t) override {}
};

// Coil 12 is read-only and register 102 is left out, which gives the cases below a refused write
// and a gap right after valid addresses.
MapHandler sampleMap()
{
    MapHandler h;
    h.items[{Table::Coils, 10}] = {1};
    h.items[{Table::Coils, 11}] = {0};
    h.items[{Table::Coils, 12}] = {0, false};
    h.items[{Table::DiscreteInputs, 0}] = {1};
    h.items[{Table::HoldingRegisters, 100}] = {0x1234, true, 1000};
    h.items[{Table::HoldingRegisters, 101}] = {7, true, 1000};
    h.items[{Table::InputRegisters, 200}] = {0xBEEF};
    return h;
}

} // namespace

TEST(ModbusFrames, ChecksumsOfKnownFrames)
{
    // The CRC value 0xCDC5 goes onto the line low byte first, as C5 CD in the RTU frame below. The
    // LRC is the negated byte sum: 1 + 3 + 1 = 5 gives 0xFB.
    EXPECT_EQ(crc16(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}), 0xCDC5);
    EXPECT_EQ(lrc(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01}), 0xFB);
    const Bytes pdu{0x03, 0x00, 0x00, 0x00, 0x0A};
    EXPECT_EQ(encodeRtu(1, pdu), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    EXPECT_EQ(encodeAscii(1, Bytes{0x03, 0x00, 0x00, 0x00, 0x01}), bytesOf(":010300000001FB\r\n"));
}

TEST(ModbusFrames, DecodeRefusesDamagedFrames)
{
    const Bytes rtu = encodeRtu(7, Bytes{0x04, 0x00, 0xC8, 0x00, 0x01});
    ASSERT_TRUE(decodeRtu(rtu));
    EXPECT_EQ(decodeRtu(rtu)->address, 7);
    EXPECT_EQ(decodeRtu(rtu)->pdu, (Bytes{0x04, 0x00, 0xC8, 0x00, 0x01}));
    Bytes badCrc = rtu;
    badCrc.back() ^= 1;
    EXPECT_FALSE(decodeRtu(badCrc));
    // Three bytes cannot hold an address, a function code and the two CRC bytes.
    EXPECT_FALSE(decodeRtu(Bytes(rtu.begin(), rtu.begin() + 3)));
    EXPECT_FALSE(decodeRtu(Bytes(MaxRtuFrameSize + 1, 0)));

    EXPECT_EQ(decodeAscii(bytesOf(":010300000001FB\r\n"))->pdu, (Bytes{0x03, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(decodeAscii(bytesOf(":010300000001fb\r\n"))->address, 1);
    // In order: wrong LRC, a character that is no hex digit, an odd number of digits, no start
    // mark, no carriage return, and a frame whose LRC is right but which has no function code.
    for (const char* bad : {":010300000001FC\r\n", ":01030000000XFB\r\n", ":010300000001F\r\n", "010300000001FB\r\n",
                            ":010300000001FB\n", ":01FF\r\n"})
        EXPECT_FALSE(decodeAscii(bytesOf(bad))) << bad;
}

TEST(ModbusFrames, CollectorsBoundTheirBuffers)
{
    AsciiCollector ascii;
    // Bytes before the colon are dropped; from the colon on, a frame is being collected.
    EXPECT_TRUE(ascii.feed(bytesOf("garbage:0103")).empty());
    EXPECT_TRUE(ascii.collecting());
    // A new start mark drops the unfinished frame.
    const auto lines = ascii.feed(bytesOf(":010300000001FB\r\n:01"));
    // Only the complete frame is returned; the trailing ":01" stays behind as the start of another
    // one.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], bytesOf(":010300000001FB\r\n"));
    // Drops that pending ":01", so the run of letters after it has no start mark and is ignored.
    ascii.reset();
    EXPECT_TRUE(ascii.feed(Bytes(2000, 'A')).empty());
    // An overlong frame is dropped even though it ends properly, and collecting stops.
    EXPECT_TRUE(ascii.feed(bytesOf(":" + std::string(600, '0') + "\r\n")).empty());
    EXPECT_FALSE(ascii.collecting());

    RtuCollector rtu;
    // Together 300 bytes, more than an RTU frame may have. take() then gives nothing and clears
    // the state, so the next three bytes come out unharmed.
    rtu.feed(Bytes(200, 1));
    rtu.feed(Bytes(100, 2));
    EXPECT_TRUE(rtu.take().empty()); // overlong
    rtu.feed(Bytes{1, 2, 3});
    EXPECT_EQ(rtu.take(), (Bytes{1, 2, 3}));
}

TEST(ModbusAnswers, RequestsAndExceptions)
{
    struct Case {
        const char* what;
        Bytes request;
        Bytes response;
    };
    // An exception answer is the function code with its top bit set, then 1 for the function, 2
    // for the address or 3 for the value: 16 becomes 0x90. Reads stop at 125 registers and 2000
    // bits (0x07D1 is 2001). Coils are packed from the lowest bit, so coil 10 on and coil 11 off
    // give 0b01. Register value 0x03E8 is 1000, just allowed, and 0x03E9 is one too many.
    const Case cases[] = {
        {"read coils", {1, 0, 10, 0, 2}, {1, 1, 0b01}},
        {"read discrete input", {2, 0, 0, 0, 1}, {2, 1, 1}},
        {"read holding registers", {3, 0, 100, 0, 2}, {3, 4, 0x12, 0x34, 0, 7}},
        {"read input register", {4, 0, 200, 0, 1}, {4, 2, 0xBE, 0xEF}},
        {"gap in the range", {3, 0, 100, 0, 3}, {0x83, 2}},
        {"wrong table", {4, 0, 100, 0, 1}, {0x84, 2}},
        {"quantity 0", {3, 0, 100, 0, 0}, {0x83, 3}},
        {"quantity 126", {3, 0, 100, 0, 126}, {0x83, 3}},
        {"2001 bits", {1, 0, 10, 0x07, 0xD1}, {0x81, 3}},
        {"past the last address", {1, 0xFF, 0xFF, 0, 2}, {0x81, 2}},
        {"truncated", {3, 0, 100, 0}, {0x83, 3}},
        {"function 7", {7}, {0x87, 1}},
        {"function 23", {23, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0}, {0x97, 1}},
        {"write coil on", {5, 0, 11, 0xFF, 0}, {5, 0, 11, 0xFF, 0}},
        {"write coil bad value", {5, 0, 11, 0x12, 0x34}, {0x85, 3}},
        {"write read-only coil", {5, 0, 12, 0xFF, 0}, {0x85, 2}},
        {"write register", {6, 0, 100, 0x03, 0xE8}, {6, 0, 100, 0x03, 0xE8}},
        {"write register above max", {6, 0, 100, 0x03, 0xE9}, {0x86, 3}},
        {"write missing register", {6, 0, 102, 0, 1}, {0x86, 2}},
        {"write coils", {15, 0, 10, 0, 2, 1, 0b10}, {15, 0, 10, 0, 2}},
        {"write coils byte count", {15, 0, 10, 0, 2, 2, 0b10, 0}, {0x8F, 3}},
        {"write registers", {16, 0, 100, 0, 2, 4, 0, 1, 0, 2}, {16, 0, 100, 0, 2}},
        {"write registers short", {16, 0, 100, 0, 2, 4, 0, 1, 0}, {0x90, 3}},
        {"124 registers", {16, 0, 100, 0, 124, 248}, {0x90, 3}},
    };
    for (const Case& c : cases) {
        // A fresh map for each case, because the write cases change it.
        MapHandler h = sampleMap();
        std::vector<StoredWrite> stored;
        EXPECT_EQ(answerPdu(c.request, h, stored), c.response) << c.what;
        // The top bit marks an exception, and then not even the first value of a longer write may
        // have been stored.
        if (c.response[0] & 0x80) {
            EXPECT_EQ(h.stores, 0) << c.what;
        }
    }
}

TEST(ModbusAnswers, WritesStoreInOrderAndOnlyWhenAllPass)
{
    MapHandler h = sampleMap();
    std::vector<StoredWrite> stored;
    answerPdu(Bytes{16, 0, 100, 0, 2, 4, 0, 50, 0, 60}, h, stored);
    EXPECT_EQ(stored, (std::vector<StoredWrite>{{Table::HoldingRegisters, 100}, {Table::HoldingRegisters, 101}}));
    EXPECT_EQ(h.value(Table::HoldingRegisters, 101), 60);

    // The second value is out of range: neither is stored.
    stored.clear();
    // 0x1000 is 4096, above the limit of 1000. The valid first value 1 must be dropped with it, so
    // register 100 keeps the 50 written before.
    EXPECT_EQ(answerPdu(Bytes{16, 0, 100, 0, 2, 4, 0, 1, 0x10, 0}, h, stored), (Bytes{0x90, 3}));
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(h.value(Table::HoldingRegisters, 100), 50);

    // A refused command is answered with exception 01 whatever the request holds.
    h.accepted = {1};
    EXPECT_EQ(answerPdu(Bytes{3, 0, 100, 0, 1}, h, stored), (Bytes{0x83, 1}));
}

// A whole request is recognised as soon as it has arrived, also in pieces.
TEST(ModbusFrames, WholeRtuRequests)
{
    RtuCollector rtu;
    const Bytes read = encodeRtu(1, Bytes{3, 0, 100, 0, 1});
    // The frame has 8 bytes: address, five PDU bytes and the CRC. Five of them are not yet a
    // request.
    rtu.feed(std::span(read).first(5));
    EXPECT_FALSE(rtu.holdsRequest());
    rtu.feed(std::span(read).subspan(5));
    EXPECT_TRUE(rtu.holdsRequest());
    EXPECT_EQ(rtu.take(), read);

    const Bytes write = encodeRtu(1, Bytes{16, 0, 100, 0, 1, 2, 0, 5});
    // The frame is 11 bytes long: address, eight PDU bytes and the CRC. The first six end just
    // before the byte count, so the size is still unknown and given as 0, as it is for function
    // 43.
    EXPECT_EQ(rtuRequestSize(write), write.size());
    EXPECT_EQ(rtuRequestSize(std::span(write).first(6)), 0u);
    EXPECT_EQ(rtuRequestSize(Bytes{1, 43}), 0u);
    Bytes damaged = read;
    // The length is still right, but the CRC no longer matches, so the bytes do not count as a
    // request.
    damaged[3] ^= 1;
    rtu.feed(damaged);
    EXPECT_FALSE(rtu.holdsRequest());
}
