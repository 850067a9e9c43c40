// The bounds-checked byte reader driven by a script: the first byte gives the length of the
// script that follows, the rest is the buffer read. Every read past the end must throw the
// read error. Values written by the byte writer must read back unchanged, 6-byte reals included.

#include "fuzz/FuzzSupport.h"

#include "core/Bytes.h"

#include <bit>
#include <cmath>
#include <cstdlib>

using namespace ardeno;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    if (size == 0)
        return 0;
    const std::size_t scriptSize = std::min<std::size_t>(data[0], size - 1);
    ByteReader script(data + 1, scriptSize);
    ByteReader in(data + 1 + scriptSize, size - 1 - scriptSize);
    try {
        while (!script.atEnd()) {
            const std::uint8_t op = script.u8();
            const std::size_t before = in.pos();
            fuzz::acceptOnlyOwnErrors([&] {
                switch (op % 20) {
                case 0: in.u8(); break;
                case 1: in.u16le(); break;
                case 2: in.u32le(); break;
                case 3: in.u64le(); break;
                case 4: in.f32le(); break;
                case 5: in.f64le(); break;
                case 6: in.u16be(); break;
                case 7: in.u32be(); break;
                case 8: in.u64be(); break;
                case 9: in.f32be(); break;
                case 10: in.f64be(); break;
                case 11: {
                    // A 6-byte real that reads back unchanged after writing, unless out of range.
                    const double v = in.real48();
                    std::uint8_t b[6];
                    try {
                        encodeReal48(v, b);
                    } catch (const MathError&) {
                        check(!std::isfinite(v) || std::fabs(v) > 1.7e38);
                        break;
                    }
                    check(decodeReal48(b) == v);
                    break;
                }
                case 12: in.skip(script.u64le()); break;
                case 13: in.seek(script.u64le()); break;
                case 14: {
                    const std::uint64_t n = script.u64le();
                    check(in.bytes(n).size() == n);
                    break;
                }
                case 15: {
                    const std::uint64_t offset = script.u64le();
                    ByteReader r = in.at(offset);
                    check(r.pos() == offset && in.pos() == before);
                    break;
                }
                case 16: {
                    std::uint8_t buf[64];
                    in.read(buf, script.u8() % 65);
                    break;
                }
                case 17: in.need(script.u64le()); break;
                default: break;
                }
            });
            check(in.pos() <= in.size());
        }
    } catch (const ReadError&) {
        // the script ran out of arguments
    }

    // Values from the buffer through the writer and back.
    ByteReader values(data, size);
    fuzz::acceptOnlyOwnErrors([&] {
        while (!values.atEnd()) {
            const std::uint64_t bits = values.u64le();
            const auto u32 = static_cast<std::uint32_t>(bits);
            ByteWriter w;
            w.u16le(static_cast<std::uint16_t>(bits));
            w.u32le(u32);
            w.u64le(bits);
            w.f64le(std::bit_cast<double>(bits));
            w.u16be(static_cast<std::uint16_t>(bits));
            w.u32be(u32);
            w.f32be(std::bit_cast<float>(u32));
            w.f64be(std::bit_cast<double>(bits));
            ByteReader r(w.buffer());
            check(r.u16le() == static_cast<std::uint16_t>(bits));
            check(r.u32le() == u32);
            check(r.u64le() == bits);
            check(std::bit_cast<std::uint64_t>(r.f64le()) == bits);
            check(r.u16be() == static_cast<std::uint16_t>(bits));
            check(r.u32be() == u32);
            check(std::bit_cast<std::uint32_t>(r.f32be()) == u32);
            check(std::bit_cast<std::uint64_t>(r.f64be()) == bits);
            check(r.atEnd());
        }
    });
    return 0;
}
