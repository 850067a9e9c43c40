#pragma once
// Small files of instrument formats, built inline for the reader tests, and a loader that
// runs a reader on a list already holding one record, as File Open does for the second file.

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/Spectrum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno::test {

using Bytes = std::vector<std::uint8_t>;

// Lines joined with CR LF, the last one ended too.
inline Bytes textFile(std::initializer_list<std::string_view> lines)
{
    Bytes out;
    for (const std::string_view line : lines) {
        out.insert(out.end(), line.begin(), line.end());
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

inline Bytes textFile(const std::vector<std::string>& lines)
{
    Bytes out;
    for (const std::string& line : lines) {
        out.insert(out.end(), line.begin(), line.end());
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

// Bytes written at fixed offsets of a zero-filled image.
struct Image {
    Bytes b;
    explicit Image(std::size_t size) : b(size, 0) {}
    void put(std::size_t offset, const ByteWriter& w)
    {
        if (b.size() < offset + w.size())
            b.resize(offset + w.size());
        std::copy(w.buffer().begin(), w.buffer().end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    void text(std::size_t offset, std::string_view s)
    {
        ByteWriter w;
        w.bytes(s);
        put(offset, w);
    }
    template <class F>
    void write(std::size_t offset, F&& f)
    {
        ByteWriter w;
        f(w);
        put(offset, w);
    }
};

// What a reader left in a list that held one record before, and the error it raised.
struct ReaderRun {
    SpekList added;         // the records after the one that was there
    bool kept = false;      // the record that was there is still first
    std::string errorKind;  // "" for none, else "read", "convert", "math", "index", "open"
    std::string error;      // its text
};

inline ReaderRun runReader(const std::function<void(SpekList&)>& reader)
{
    SpekList list;
    list.push_back(NewSpek());
    Spek_Type* const before = list.front().get();
    ReaderRun o;
    try {
        reader(list);
    } catch (const ReadError& e) {
        o.errorKind = "read";
        o.error = e.what();
    } catch (const ConvertError& e) {
        o.errorKind = "convert";
        o.error = e.what();
    } catch (const MathError& e) {
        o.errorKind = "math";
        o.error = e.what();
    } catch (const ListIndexError& e) {
        o.errorKind = "index";
        o.error = e.what();
    } catch (const FileOpenError& e) {
        o.errorKind = "open";
        o.error = e.what();
    }
    o.kept = !list.empty() && list.front().get() == before;
    for (std::size_t i = 1; i < list.size(); ++i)
        o.added.push_back(std::move(list[i]));
    return o;
}

// The grid a reader gave a record: axes, method, start and step, and every stored value.
struct Grid {
    int xachse, yachse, methode;
    double startX, dX;
    std::vector<double> values;
};

inline void expectGrid(const Spek_Type& s, const Grid& g)
{
    EXPECT_EQ(s.xachse, g.xachse);
    EXPECT_EQ(s.yachse, g.yachse);
    EXPECT_EQ(s.Methode, g.methode);
    EXPECT_NEAR(s.StartX, g.startX, 1e-12);
    EXPECT_NEAR(s.dX, g.dX, 1e-12);
    EXPECT_EQ(s.AnzahlWerte, static_cast<int>(g.values.size()));
    ASSERT_EQ(s.OrdinatenWerte.size(), g.values.size());
    for (std::size_t i = 0; i < g.values.size(); ++i)
        EXPECT_NEAR(s.OrdinatenWerte[i], g.values[i], 1e-12) << "value " << i;
}

} // namespace ardeno::test
