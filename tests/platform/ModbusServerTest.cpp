// The Modbus server on a real serial line: a socat pair of pseudo-terminals with real
// masters (pymodbus in RTU and ASCII, mbpoll in RTU) on the far end, bad input on the
// line, and the actions of writes running after the reply.

#include "platform/ModbusServer.h"
#include "support/SerialPeers.h"

#include <gtest/gtest.h>

#include <map>

using namespace ardeno;
using namespace ardeno::platform::modbus;

namespace {

// Holding registers 100 (10..1000) and 101, input register 200, coil 5; written() waits
// (as a long action does) and records.
class LineMap : public RequestHandler {
public:
    std::map<std::pair<Table, std::uint16_t>, std::uint16_t> values{
        {{Table::HoldingRegisters, 100}, 100}, {{Table::HoldingRegisters, 101}, 0},
        {{Table::InputRegisters, 200}, 4321}, {{Table::Coils, 5}, 0}};
    std::vector<std::uint16_t> writtenAddresses;
    int actionWaitMs = 0;

    bool acceptCommand(std::uint8_t) override { return true; }
    bool canRead(Table t, std::uint16_t a) override { return values.contains({t, a}); }
    WriteStatus canWrite(Table t, std::uint16_t a, std::uint16_t v) override
    {
        if (!values.contains({t, a}) || t == Table::InputRegisters)
            return WriteStatus::IllegalAddress;
        return t == Table::HoldingRegisters && a == 100 && (v < 10 || v > 1000) ? WriteStatus::IllegalValue
                                                                                 : WriteStatus::AllowWrite;
    }
    std::uint16_t value(Table t, std::uint16_t a) override { return values.at({t, a}); }
    void store(Table t, std::uint16_t a, std::uint16_t v) override { values[{t, a}] = v; }
    void written(Table, std::uint16_t a) override
    {
        if (actionWaitMs > 0)
            QTest::qWait(actionWaitMs);
        writtenAddresses.push_back(a);
    }
};

class ModbusLine : public ::testing::Test {
protected:
    test::PtyPair line;
    TModbusConnection connection;
    TModbusServer server;
    LineMap map;

    void SetUp() override
    {
        if (!test::modbusMastersAvailable())
            GTEST_SKIP() << "socat, mbpoll or python3 missing";
        ASSERT_TRUE(line.ready());
        server.setConnection(&connection);
        server.setHandler(&map);
        server.setAddress(7);
        connection.settings.Port = line.nearEnd().toStdString();
        connection.settings.ConnectionMode = 1;
        connection.settings.Parity = 0; // pseudo-terminals refuse parity
    }
    void open(int transmissionMode)
    {
        connection.settings.TransmissionMode = transmissionMode;
        if (transmissionMode == 1)
            connection.settings.SilentInterval = 1000;
        connection.setActive(true);
        ASSERT_TRUE(connection.Active());
    }
    std::string master(const char* mode, int address, const QStringList& request)
    {
        return test::modbusMaster(line.farEnd(), mode, address, request);
    }
};

} // namespace

TEST_F(ModbusLine, RtuMastersReadAndWrite)
{
    open(0);
    EXPECT_EQ(master("rtu", 7, {"read-holding", "100", "2"}), "ok 100 0");
    EXPECT_EQ(master("rtu", 7, {"write-register", "100", "5"}), "exception 3");
    EXPECT_EQ(master("rtu", 7, {"read-input", "200", "1"}), "ok 4321");
    EXPECT_EQ(master("rtu", 7, {"read-holding", "102", "1"}), "exception 2");
    EXPECT_EQ(master("rtu", 7, {"write-registers", "100", "250", "9"}), "ok");
    EXPECT_EQ(map.values.at({Table::HoldingRegisters, 101}), 9);
    EXPECT_EQ(map.writtenAddresses, (std::vector<std::uint16_t>{100, 101}));

    // mbpoll counts references from 1 unless told otherwise.
    const std::string out = test::runPeer("mbpoll", {"-m", "rtu", "-a", "7", "-b", "19200", "-P", "none", "-t", "4", "-0",
                                                      "-r", "100", "-c", "1", "-1", "-o", "2", line.farEnd()});
    EXPECT_NE(out.find("[100]: \t250"), std::string::npos) << out;
    test::runPeer("mbpoll", {"-m", "rtu", "-a", "7", "-P", "none", "-t", "0", "-0", "-r", "5", "-1", "-o", "2", line.farEnd(), "1"});
    EXPECT_EQ(map.values.at({Table::Coils, 5}), 1);
}

// Damaged frames, garbage, huge quantities and other addresses get an exception or silence;
// the next valid request is answered.
TEST_F(ModbusLine, BadInputOnTheLine)
{
    open(0);
    const auto rtu = [](std::uint8_t address, std::vector<std::uint8_t> pdu) {
        const auto frame = encodeRtu(address, pdu);
        return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size())).toHex();
    };
    QByteArray wrongCrc = QByteArray::fromHex(rtu(7, {3, 0, 100, 0, 1}));
    wrongCrc[wrongCrc.size() - 1] = static_cast<char>(wrongCrc.back() ^ 0x55);
    struct Case {
        const char* what;
        QByteArray hex;
        const char* expected;
    };
    const Case cases[] = {
        {"wrong CRC", wrongCrc.toHex(), "silence"},
        {"truncated", rtu(7, {3, 0, 100, 0, 1}).left(10), "silence"},
        {"garbage", QByteArray(300, 'A').toHex(), "silence"},
        {"other address", rtu(8, {3, 0, 100, 0, 1}), "silence"},
        {"broadcast", rtu(0, {6, 0, 101, 0, 3}), "silence"},
        {"huge quantity", rtu(7, {3, 0, 100, 0xFF, 0xFF}), nullptr},
        {"unknown function", rtu(7, {43, 14, 1, 0}), nullptr},
    };
    for (const Case& c : cases) {
        const std::string reply = master("rtu", 7, {"raw", QString::fromLatin1(c.hex)});
        if (c.expected)
            EXPECT_EQ(reply, c.expected) << c.what;
        else
            EXPECT_EQ(reply.rfind("reply 07", 0), 0u) << c.what << ": " << reply;
    }
    EXPECT_EQ(map.values.at({Table::HoldingRegisters, 101}), 3); // the broadcast was stored
    EXPECT_EQ(master("rtu", 7, {"read-holding", "100", "1"}), "ok 100");
}

TEST_F(ModbusLine, AsciiMaster)
{
    open(1);
    EXPECT_EQ(master("ascii", 7, {"read-input", "200", "1"}), "ok 4321");
    EXPECT_EQ(master("ascii", 7, {"write-coil", "5", "1"}), "ok");
    EXPECT_EQ(master("ascii", 7, {"read-coils", "5", "1"}), "ok 1");
    for (const char* bad : {":0703006400018E\r\n", ":07030064000X94\r\n", ":0703\r\n"})
        EXPECT_EQ(master("ascii", 7, {"raw", QString::fromLatin1(QByteArray(bad).toHex())}), "silence") << bad;
    EXPECT_EQ(master("ascii", 7, {"read-holding", "100", "1"}), "ok 100");
}

// A write's action runs after its reply: an action longer than the master's time-out does
// not make the master fail or repeat the write.
TEST_F(ModbusLine, ActionsRunAfterTheReply)
{
    open(0);
    map.actionWaitMs = 2500;
    EXPECT_EQ(master("rtu", 7, {"write-register", "100", "300"}), "ok");
    EXPECT_EQ(map.writtenAddresses, std::vector<std::uint16_t>{100});
}

// A port that cannot be opened is an error naming it; the connection stays closed.
TEST(ModbusConnection, PortThatCannotOpen)
{
    TModbusConnection c;
    c.settings.Port = "/nonexistent/ttyS99";
    try {
        c.setActive(true);
        FAIL() << "no error";
    } catch (const ModbusError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/ttyS99"), std::string::npos);
    }
    EXPECT_FALSE(c.Active());
}
