// The Modbus server's input: the bytes of the line through both frame collectors and
// decoders, every decoded request through the PDU answer against a small item map, and the
// same bytes as a register file. Answers must stay within the protocol's sizes, refused
// requests must store nothing, and a register file must read back as it was written.
// fuzz-libraries: acquisition

#include "fuzz/FuzzSupport.h"

#include "acquisition/ServerItem.h"
#include "platform/ModbusProtocol.h"

#include <cstdlib>
#include <map>

using namespace ardeno;
using namespace ardeno::platform::modbus;

namespace {

// Items at the even addresses below 64 of every table; registers take up to 1000.
class EvenMap : public RequestHandler {
public:
    std::map<std::pair<Table, std::uint16_t>, std::uint16_t> values;
    int stores = 0;
    bool acceptCommand(std::uint8_t) override { return true; }
    bool canRead(Table, std::uint16_t a) override { return a < 64 && a % 2 == 0; }
    WriteStatus canWrite(Table, std::uint16_t a, std::uint16_t v) override
    {
        if (a >= 64 || a % 2 != 0)
            return WriteStatus::IllegalAddress;
        return v > 1000 ? WriteStatus::IllegalValue : WriteStatus::AllowWrite;
    }
    std::uint16_t value(Table t, std::uint16_t a) override { return values[{t, a}]; }
    void store(Table t, std::uint16_t a, std::uint16_t v) override
    {
        values[{t, a}] = v;
        ++stores;
    }
    void written(Table, std::uint16_t) override {}
};

void answer(const std::optional<Frame>& frame)
{
    if (!frame)
        return;
    EvenMap map;
    std::vector<StoredWrite> stored;
    const std::vector<std::uint8_t> response = answerPdu(frame->pdu, map, stored);
    if (response.size() > MaxPduSize || (!frame->pdu.empty() && response.empty()))
        std::abort();
    if (!response.empty() && (response[0] & 0x80) && map.stores != 0)
        std::abort(); // a refused request stored something
    // The answer must decode again: an empty optional is a fault here, not something to read.
    const std::optional<Frame> rtu = decodeRtu(encodeRtu(frame->address, response));
    if (!rtu || rtu->pdu != response)
        std::abort();
    const std::optional<Frame> ascii = decodeAscii(encodeAscii(frame->address, response));
    if (!ascii || ascii->pdu != response)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const std::span<const std::uint8_t> bytes(data, size);

    answer(decodeRtu(bytes));
    RtuCollector rtu;
    AsciiCollector ascii;
    // The bytes arrive in pieces of varying size.
    for (std::size_t at = 0, piece = 1; at < size; at += piece, piece = piece % 7 + 1) {
        const auto chunk = bytes.subspan(at, std::min(piece, size - at));
        rtu.feed(chunk);
        if (rtu.collecting() && chunk.size() % 3 == 0)
            answer(decodeRtu(rtu.take()));
        for (const auto& line : ascii.feed(chunk)) {
            if (line.size() > MaxAsciiFrameSize)
                std::abort();
            answer(decodeAscii(line));
        }
    }
    answer(decodeRtu(rtu.take()));

    int rejected = 0;
    const std::vector<TServerItem> items = decodeServerItems(bytes, rejected);
    std::vector<std::uint8_t> file;
    for (const TServerItem& item : items) {
        const auto record = WriteServerItem(item);
        file.insert(file.end(), record.begin(), record.end());
    }
    int again = 0;
    if (decodeServerItems(file, again) != items || again != 0)
        std::abort();
    return 0;
}
