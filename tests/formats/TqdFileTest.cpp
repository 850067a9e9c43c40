/*
 * Checks reading and writing of spectrum list files against bytes placed by hand, then with
 * damaged, cut and oversized input. A file is a ten-byte header, then for each spectrum a fixed
 * block, its values and its counted lists. The bytes and the expected record are built separately:
 * record88 and file88 describe the same spectrum as expectedRecord88, so a change to one needs the
 * same change in the others. Decoding fills a SpekList that keeps the spectra completed before an
 * error, which is why many tests look at the list after the exception.
 */
#include "formats/SpectrumBlock.h"
#include "formats/TqdFile.h"

#include "core/Errors.h"
#include "core/FileIO.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture bytes placed by offset, straight from the layout tables (never from our writer).
struct Image {
    Bytes b;
    // All bytes start as 0, so a field that a test leaves out reads as zero or as an empty text.
    explicit Image(std::size_t size) : b(size, 0) {}
    // Writes a length byte and then the characters, with no terminator. Nothing is checked here:
    // the caller keeps the text within 255 bytes and inside the image. Tests that need a wrong
    // length overwrite the length byte afterwards.
    void text(std::size_t off, std::string_view cp1252)
    {
        b[off] = static_cast<std::uint8_t>(cp1252.size());
        std::memcpy(&b[off + 1], cp1252.data(), cp1252.size());
    }
    // Stores the low byte first, whatever the byte order of the machine. The shift is done on the
    // unsigned value, so -5 becomes FB FF FF FF.
    void i32(std::size_t off, std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            b[off + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
    }
    // Takes the bit pattern of the double and stores it low byte first, so no precision is lost on
    // the way into the fixture.
    void f64(std::size_t off, double v)
    {
        const auto u = std::bit_cast<std::uint64_t>(v);
        for (int k = 0; k < 8; ++k)
            b[off + k] = static_cast<std::uint8_t>(u >> (8 * k));
    }
};

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
// Low byte first, as in the wider helpers. Negative counts keep their two's complement form: -2 is
// written as FE FF.
void appendI16(Bytes& out, std::int16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
}
void appendI32(Bytes& out, std::int32_t v)
{
    Image i(4);
    i.i32(0, v);
    append(out, i.b);
}
void appendF64(Bytes& out, double v)
{
    Image i(8);
    i.f64(0, v);
    append(out, i.b);
}
// The count in front is in bytes, not characters: "Peak ä" has six characters but is written with
// a count of 7. There is no check that the size fits 16 bits.
void appendStr16(Bytes& out, std::string_view utf8)
{
    appendI16(out, static_cast<std::int16_t>(utf8.size()));
    out.insert(out.end(), utf8.begin(), utf8.end());
}

// The two versions differ only in the last of their six bytes, 0x30 against 0x20. The reader picks
// the record layout from this value.
const Bytes kVersion88 = {0x87, 0x00, 0x00, 0x00, 0x00, 0x30};
const Bytes kVersion80 = {0x87, 0x00, 0x00, 0x00, 0x00, 0x20};

// Gives 6 + 4 = 10 bytes, which is where the 10 in the offsets further down comes from. The count
// is written as given, so a test can announce more spectra than it appends, or a negative number.
Bytes header(const Bytes& version, std::int32_t count)
{
    Bytes out = version;
    appendI32(out, count);
    return out;
}

// A version-88 record image with every field set to a value of its own.
Image record88(std::int32_t anzahl, std::int32_t typ = 63)
{
    // The first two texts have slots of 256 bytes, one for the length and 255 for characters. The
    // other five have 51, for 50 characters. The last slot ends at 767, and one spare byte brings
    // the doubles to 768.
    Image r(984);
    // The texts are in Windows-1252, one byte per character: \xE4 is ä here, while the expected
    // record holds the same letter as two UTF-8 bytes.
    r.text(0, "C:\\data\\probe\xE4.tqd");
    r.text(256, "Legende \xB5m \x80");
    r.text(512, "Kommentar 1");
    r.text(563, "Kommentar 2");
    r.text(614, "jcamp_dx");
    r.text(665, "Ethanol");
    r.text(716, "17.12.2026 10:11:12");
    // The order is that of the layout. Entry k lies at 768 + 8k, so entry 10, the 400.0 for
    // StartX, is at 848, and the twentieth ends at 928 where the integers begin.
    const double doubles[20] = {0.001, 0.5, 0.0005, 532.0, 2.5, 5.0, 10.0, 21.5, 3600.0, 250.0,
                                400.0, 0.5, 530.0, 0.25, 1.5, -0.25, 2.0, 10.0, 20.0, 30.0};
    for (int k = 0; k < 20; ++k)
        r.f64(768 + 8 * static_cast<std::size_t>(k), doubles[k]);
    // The number of values stands inside the fixed block, while the other lists carry their count
    // directly in front of their entries. Callers pass a wrong number here to test the reader.
    r.i32(928, anzahl);
    r.i32(932, 3);    // Methode
    r.i32(936, typ);
    r.i32(940, 1);    // xachse
    r.i32(944, 5);    // yachse
    r.i32(948, 0);    // xtransformtype
    // Bytes 952 to 971 stay zero. No expected field is tied to them.
    r.i32(972, 0x00336699);
    // A single byte. The three behind it stay zero, so that the line width starts at 980 and the
    // record ends at 984.
    r.b[976] = 2;     // dot
    r.i32(980, 3);
    return r;
}

// The record that record88 describes, with the lists appended below.
SpekPtr expectedRecord88()
{
    SpekPtr s = NewSpek();
    s->DateiName = "C:\\data\\probeä.tqd";
    // Expected texts are UTF-8. µ and € come from the bytes B5 and 80, and the second of these
    // shows that the conversion is Windows-1252 and not Latin-1, where 80 is a control character.
    s->Text1 = "Legende µm €";
    s->Text2 = "Kommentar 1";
    s->Text3 = "Kommentar 2";
    s->Text4 = "jcamp_dx";
    s->Loesungsmittel = "Ethanol";
    s->Datum = "17.12.2026 10:11:12";
    s->Konzentration = 0.001;
    s->Schichtdicke = 0.5;
    s->cd = 0.0005;
    s->Wellenlaenge = 532;
    s->Bandbreite = 2.5;
    s->ExBandbreite = 5;
    s->EmBandbreite = 10;
    s->Temperatur = 21.5;
    s->Zeit = 3600;
    s->BelichtungsZeit = 250;
    s->StartX = 400;
    s->dX = 0.5;
    s->Wl_StartX = 530;
    s->Wl_dX = 0.25;
    s->xOffset = 1.5;
    s->yOffset = -0.25;
    s->yScalefactor = 2;
    s->xPosition = 10;
    s->yPosition = 20;
    s->zPosition = 30;
    s->Methode = 3;
    s->Typ = 63;
    s->xachse = 1;
    s->yachse = 5;
    s->xtransformtype = 0;
    s->Farbe = 0x00336699;
    s->LinienArt = 2;
    s->Liniendicke = 3;
    // 1e300 does not fit a 32-bit float, so a detour through one would show.
    s->OrdinatenWerte = {1.25, -2.5, 1e300};
    s->AnzahlWerte = 3;
    // Ω has no place in Windows-1252. It can stand here because log lines and peak names are
    // stored as UTF-8, unlike the texts in the fixed block.
    s->LogText = {"integration time [ms] = 250", "Gerät = Ω-1"};
    s->Peaks = {{1, "Peak ä"}, {2, ""}};
    s->PixelWerte = {7, 8, 9};
    s->WlWerte = {0.5, 0.25, 0.125};
    return s;
}

// Puts a complete file together in the order the reader needs: header, fixed block, values, log
// lines, peaks, pixel values, wavelengths. The values have no count of their own here, since
// record88(3) already holds it. The four lists behind them each start with a 16-bit count.
Bytes file88()
{
    Bytes out = header(kVersion88, 1);
    append(out, record88(3).b);
    for (double v : {1.25, -2.5, 1e300})
        appendF64(out, v);
    appendI16(out, 2);
    appendStr16(out, "integration time [ms] = 250");
    appendStr16(out, "Gerät = Ω-1");
    // A peak is a 32-bit number followed by a counted text. The second peak has an empty text,
    // which still takes its two count bytes.
    appendI16(out, 2);
    appendI32(out, 1);
    appendStr16(out, "Peak ä");
    appendI32(out, 2);
    appendStr16(out, "");
    appendI16(out, 3);
    for (double v : {7.0, 8.0, 9.0})
        appendF64(out, v);
    appendI16(out, 3);
    for (double v : {0.5, 0.25, 0.125})
        appendF64(out, v);
    return out;
}

// Goes through the fields one by one so that a failure names the one that differs. A field added
// to the format has to be added here as well, or a loss in it goes unnoticed.
void expectSameRecord(const Spek_Type& a, const Spek_Type& b)
{
    EXPECT_EQ(a.DateiName, b.DateiName);
    EXPECT_EQ(a.Text1, b.Text1);
    EXPECT_EQ(a.Text2, b.Text2);
    EXPECT_EQ(a.Text3, b.Text3);
    EXPECT_EQ(a.Text4, b.Text4);
    EXPECT_EQ(a.Loesungsmittel, b.Loesungsmittel);
    EXPECT_EQ(a.Datum, b.Datum);
    // The two pointer tables must list the same fields in the same order, because the loop pairs
    // them by index and reports only that index.
    const double* da[] = {&a.Konzentration, &a.Schichtdicke, &a.cd, &a.Wellenlaenge, &a.Bandbreite, &a.ExBandbreite,
                          &a.EmBandbreite, &a.Temperatur, &a.Zeit, &a.BelichtungsZeit, &a.StartX, &a.dX,
                          &a.Wl_StartX, &a.Wl_dX, &a.xOffset, &a.yOffset, &a.yScalefactor, &a.xPosition,
                          &a.yPosition, &a.zPosition};
    const double* db[] = {&b.Konzentration, &b.Schichtdicke, &b.cd, &b.Wellenlaenge, &b.Bandbreite, &b.ExBandbreite,
                          &b.EmBandbreite, &b.Temperatur, &b.Zeit, &b.BelichtungsZeit, &b.StartX, &b.dX,
                          &b.Wl_StartX, &b.Wl_dX, &b.xOffset, &b.yOffset, &b.yScalefactor, &b.xPosition,
                          &b.yPosition, &b.zPosition};
    // Comparing bit patterns is stricter than comparing numbers: 0.0 and -0.0 count as different,
    // and a NaN equals itself if its bits were kept.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*da[k]), std::bit_cast<std::uint64_t>(*db[k])) << "double " << k;
    EXPECT_EQ(a.AnzahlWerte, b.AnzahlWerte);
    EXPECT_EQ(a.Methode, b.Methode);
    EXPECT_EQ(a.Typ, b.Typ);
    EXPECT_EQ(a.xachse, b.xachse);
    EXPECT_EQ(a.yachse, b.yachse);
    EXPECT_EQ(a.xtransformtype, b.xtransformtype);
    EXPECT_EQ(a.Farbe, b.Farbe);
    EXPECT_EQ(a.LinienArt, b.LinienArt);
    EXPECT_EQ(a.Liniendicke, b.Liniendicke);
    EXPECT_EQ(a.OrdinatenWerte, b.OrdinatenWerte);
    EXPECT_EQ(a.PixelWerte, b.PixelWerte);
    EXPECT_EQ(a.WlWerte, b.WlWerte);
    EXPECT_EQ(a.Peaks, b.Peaks);
    EXPECT_EQ(a.LogText, b.LogText);
}

// The encoder takes a span of pointers, so one record is passed as the address of a local pointer
// with length 1. The file name matters only for records whose own name is too short.
Bytes encodeOne(const Spek_Type& s, const std::string& fileName = "/tmp/x.tqd")
{
    const Spek_Type* p = &s;
    return encodeTqdFile(std::span<const Spek_Type* const>(&p, 1), fileName);
}

// Starts with an empty list and lets a ReadError pass to the caller. Tests that want the spectra
// read before an error call decodeTqdFile with their own list, as this one is lost when the
// exception leaves.
SpekList decode(const Bytes& bytes, const std::string& fileName = "/tmp/opened.tqd")
{
    SpekList list;
    decodeTqdFile(list, bytes, fileName);
    return list;
}

} // namespace

// Comparing whole files catches what a round trip cannot: a mistake made in the same way by the
// writer and the reader.
TEST(TqdFile, WritesTheVersion88LayoutByteForByte)
{
    EXPECT_EQ(encodeOne(*expectedRecord88()), file88());
}

TEST(TqdFile, ReadsAHandBuiltVersion88File)
{
    const SpekList list = decode(file88());
    ASSERT_EQ(list.size(), 1u);
    expectSameRecord(*list[0], *expectedRecord88());
}

TEST(TqdFile, ReadsAHandBuiltVersion80File)
{
    // The older record is 48 bytes shorter. The text slots are where version 88 has them, but from
    // the ninth double on the fields lie elsewhere.
    Image r(936);
    r.text(0, "probe.tqd");
    r.text(256, "Legende \xE4");
    r.text(512, "K1");
    r.text(563, "K2");
    r.text(614, "Typtext");
    r.text(665, "Wasser"); // not taken over
    r.text(716, "01.02.1999");
    // The ninth double, 100.0 at 832, is BelichtungsZeit in this version, while version 88 has
    // Zeit in that place. That is why the test expects an exposure time of 100 and an untouched
    // Zeit of -1.
    const double doubles[9] = {0.01, 2.0, 0.02, 488.0, 1.0, 2.0, 3.0, 25.0, 100.0};
    for (int k = 0; k < 9; ++k)
        r.f64(768 + 8 * static_cast<std::size_t>(k), doubles[k]);
    // Fields the reader must skip get conspicuous numbers such as 777 and 888, so a read from a
    // wrong offset turns up in one of the expectations.
    r.f64(840, 777);   // not read
    r.f64(848, 200);   // StartX
    r.f64(856, 2);     // dX
    r.f64(864, 888);   // not read (24 bytes)
    r.f64(872, 888);
    r.f64(880, 888);
    r.i32(888, 2);     // value count
    r.i32(892, 12345); // not read
    r.i32(896, 66);    // Typ: reference spectrum
    r.i32(900, 2);
    r.i32(904, 1);
    r.i32(908, 0x11111111); // three list references
    r.i32(920, 0x00FF00);
    r.b[924] = 4;
    r.i32(928, 2);
    r.i32(932, 99);    // not read
    Bytes f = header(kVersion80, 1);
    append(f, r.b);
    appendF64(f, 0.5);
    appendF64(f, 0.75);
    // Only two counted lists follow the values in this version, the log lines and the peaks. A
    // reader that asked for two more would run past the end and raise the read error.
    appendI16(f, 1);
    appendStr16(f, "a = b");
    appendI16(f, 1);
    appendI32(f, 1);
    appendStr16(f, "p");

    const SpekList list = decode(f);
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.DateiName, "probe.tqd");
    EXPECT_EQ(s.Text1, "Legende ä");
    EXPECT_EQ(s.Text2, "K1");
    EXPECT_EQ(s.Text3, "K2");
    EXPECT_EQ(s.Text4, "Typtext");
    EXPECT_EQ(s.Loesungsmittel, "");
    EXPECT_EQ(s.Datum, "01.02.1999");
    EXPECT_EQ(s.Konzentration, 0.01);
    EXPECT_EQ(s.Schichtdicke, 2.0);
    EXPECT_EQ(s.cd, 0.02);
    EXPECT_EQ(s.Wellenlaenge, 488.0);
    EXPECT_EQ(s.Bandbreite, 1.0);
    EXPECT_EQ(s.ExBandbreite, 2.0);
    EXPECT_EQ(s.EmBandbreite, 3.0);
    EXPECT_EQ(s.Temperatur, 25.0);
    EXPECT_EQ(s.BelichtungsZeit, 100.0);
    EXPECT_EQ(s.StartX, 200.0);
    EXPECT_EQ(s.dX, 2.0);
    EXPECT_EQ(s.AnzahlWerte, 2);
    // The file holds 66. Acquisition types are turned into 69 on reading, as the table of cases in
    // a later test shows.
    EXPECT_EQ(s.Typ, 69);
    EXPECT_EQ(s.xachse, 2);
    EXPECT_EQ(s.yachse, 1);
    EXPECT_EQ(s.Farbe, 0x00FF00u);
    EXPECT_EQ(s.LinienArt, 4);
    EXPECT_EQ(s.Liniendicke, 2);
    // What version 80 does not hold keeps the new record's values.
    EXPECT_EQ(s.Zeit, -1.0);
    EXPECT_EQ(s.Wl_StartX, -1.0);
    EXPECT_EQ(s.Wl_dX, -1.0);
    EXPECT_EQ(s.xtransformtype, -1);
    EXPECT_EQ(s.xOffset, 0.0);
    EXPECT_EQ(s.yOffset, 0.0);
    EXPECT_EQ(s.yScalefactor, 1.0);
    EXPECT_EQ(s.Methode, -1);
    EXPECT_EQ(s.xPosition, -1.0);
    EXPECT_EQ(s.yPosition, -1.0);
    EXPECT_EQ(s.zPosition, -1.0);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(s.LogText, (std::vector<std::string>{"a = b"}));
    EXPECT_EQ(s.Peaks, (std::vector<TPeak>{{1, "p"}}));
    EXPECT_TRUE(s.PixelWerte.empty() && s.WlWerte.empty());
}

// Ten header bytes, 984 for the fixed block, 16 for two doubles and 8 for the four counts make
// 1018. An empty list still needs its count, since the reader finds the next list only by reading
// it.
TEST(TqdFile, EmptyListsAreFourZeroCountsAfterTheValues)
{
    SpekPtr s = NewSpek();
    s->DateiName = "ab";
    s->OrdinatenWerte = {1, 2};
    const Bytes bytes = encodeOne(*s);
    ASSERT_EQ(bytes.size(), 10 + 984 + 16 + 8u);
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), Bytes(8, 0));
}

TEST(TqdFile, RoundTripsEveryFieldThroughAFile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/liste.tqd";
    SpekList list;
    // Texts at full capacity with characters Windows-1252 holds.
    SpekPtr full = expectedRecord88();
    std::string long255, long50;
    // Three characters 85 times fill the 255 of the long slots, and two characters 25 times the 50
    // of the short ones. In UTF-8 the long text takes 595 bytes, so a limit applied to bytes
    // instead of characters would cut it.
    for (int k = 0; k < 85; ++k)
        long255 += "äµ€";
    for (int k = 0; k < 25; ++k)
        long50 += "ß‰";
    full->DateiName = long255;
    full->Text1 = long255;
    full->Text2 = long50;
    full->Text3 = long50;
    full->Text4 = long50;
    full->Loesungsmittel = long50;
    full->Datum = long50;
    // The numbers sit at edges: all bits of the colour set, a negative line width. A sign lost or
    // a byte dropped would change them.
    full->Farbe = 0xFFFFFFFF;
    full->LinienArt = 8;
    full->Liniendicke = -7;
    full->Methode = 10;
    full->Typ = 63;
    full->xtransformtype = 3;
    // Covers an empty line, a character of four UTF-8 bytes and a line of 300 characters, more
    // than a single length byte could count.
    full->LogText = {"", "Ω and 😀 survive in log lines", std::string(300, 'x')};
    // Guards the fixture itself: with another length the test would no longer touch the limit of
    // the slot.
    ASSERT_EQ(utf8Length(full->Text1.str()), 255u);
    list.push_back(std::move(full));
    SpekPtr empty = NewSpek();
    // Two characters are the shortest name that is kept. A shorter one would be replaced by the
    // path on saving.
    empty->DateiName = "xy";
    list.push_back(std::move(empty));
    // A full record behind the empty one shows that the reader finds the right start after a
    // spectrum with no values and no lists.
    list.push_back(expectedRecord88());

    SaveTqdListFile(list, path);
    SpekList back;
    LoadTqdFile(back, path);
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expectSameRecord(*back[k], *list[k]);
    }
}

TEST(TqdFile, WritesCharactersOutsideWindows1252AsQuestionMarks)
{
    SpekPtr s = expectedRecord88();
    // Ω and √ take two and three bytes in UTF-8 but must each become one question mark, so the
    // stored length is 4 and not 7.
    s->Text2 = "aΩb√";
    s->Text3 = "next";
    const Bytes bytes = encodeOne(*s);
    EXPECT_EQ(bytes[10 + 512], 4);
    EXPECT_EQ(std::string(bytes.begin() + 10 + 513, bytes.begin() + 10 + 517), "a?b?");
    // The neighbouring slot is checked as well, because a text written with the wrong length would
    // spill into it or shift it.
    EXPECT_EQ(bytes[10 + 563], 4);
    EXPECT_EQ(std::string(bytes.begin() + 10 + 564, bytes.begin() + 10 + 568), "next");
    const SpekList back = decode(bytes);
    EXPECT_EQ(back[0]->Text2, "a?b?");
    EXPECT_EQ(back[0]->Text3, "next");
    EXPECT_EQ(back[0]->Text4, "jcamp_dx");
}

TEST(TqdFile, ShortFileNamesTakeTheSavedFilesName)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/gespeichert.tqd";
    struct Case {
        const char* name;
        std::string before, after;
    };
    // The limit counts characters: "ä" is two bytes long and is still replaced, while "äb" stays.
    const Case cases[] = {
        {"empty", "", path},
        {"one character", "ä", path},
        {"two characters", "äb", "äb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekPtr s = NewSpek();
        s->DateiName = c.before;
        s->OrdinatenWerte = {1, 2, 3};
        // Deliberately out of step with the three values. Saving takes the number from the list
        // and writes it back into the record along with the name.
        s->AnzahlWerte = 0;
        SaveSingleTqdFile(*s, path);
        EXPECT_EQ(s->DateiName, c.after);
        EXPECT_EQ(s->AnzahlWerte, 3);
        SpekList back;
        LoadTqdFile(back, path);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0]->DateiName, c.after);
        EXPECT_EQ(back[0]->AnzahlWerte, 3);
    }
    // A file name longer than the field is cut to 255 characters.
    SpekPtr s = NewSpek();
    // The name has 1 + 300 + 4 = 305 characters, all ASCII, so the first 255 bytes are also the
    // first 255 characters.
    const std::string longName = "/" + std::string(300, 'n') + ".tqd";
    const Bytes bytes = encodeOne(*s, longName);
    EXPECT_EQ(bytes[10], 255);
    EXPECT_EQ(decode(bytes)[0]->DateiName, longName.substr(0, 255));
}

TEST(TqdFile, ClipboardNamesAndAcquisitionTypesAreTakenOver)
{
    struct Case {
        const char* dateiName;
        int typ;
        std::string expectedName;
        int expectedTyp;
    };
    // Two rules share the table. The name CLIPTMP is replaced by the opened file's name in upper,
    // lower or mixed case, but only as a whole: CLIPTMP2 stays. Types 64 to 67 and 76 become 69,
    // and the neighbours 63, 68 and 77 show that the rule reaches no further.
    const Case cases[] = {
        {"CLIPTMP", 64, "/tmp/opened.tqd", 69}, {"cliptmp", 65, "/tmp/opened.tqd", 69},
        {"ClipTmp", 66, "/tmp/opened.tqd", 69}, {"CLIPTMP2", 67, "CLIPTMP2", 69},
        {"x", 76, "x", 69},                     {"x", 63, "x", 63},
        {"x", 68, "x", 68},                     {"x", 77, "x", 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateiName + std::to_string(c.typ));
        // Both layouts must follow the same rules, though the type lies at 936 in one and at 896
        // in the other and the number of lists differs.
        for (const Bytes& version : {kVersion88, kVersion80}) {
            Image r(version == kVersion88 ? 984 : 936);
            r.text(0, c.dateiName);
            r.i32(version == kVersion88 ? 936 : 896, c.typ);
            Bytes f = header(version, 1);
            append(f, r.b);
            for (int k = 0; k < (version == kVersion88 ? 4 : 2); ++k)
                appendI16(f, 0);
            const SpekList list = decode(f);
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list[0]->DateiName, c.expectedName);
            EXPECT_EQ(list[0]->Typ, c.expectedTyp);
        }
    }
}

TEST(TqdFile, OtherVersionsYieldNothingQuietly)
{
    const Bytes versions[] = {
        {0x87, 0x00, 0x00, 0x00, 0x00, 0x00}, // 64.0, a Morlix32 list file
        {0x87, 0x00, 0x00, 0x00, 0x01, 0x30}, // just above 88
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // 0
    };
    // The header announces a spectrum, and a fixed block without its list counts follows. A reader
    // that went on regardless of the version would run out of data and throw, and decode would
    // pass that on to the test.
    for (const Bytes& v : versions) {
        Bytes f = header(v, 1);
        append(f, record88(0).b);
        EXPECT_TRUE(decode(f).empty());
    }
}

TEST(TqdFile, DamagedFilesRaiseTheReadErrorAndKeepCompleteRecords)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Builds a file with one record, the given 16-bit words behind it and then raw bytes. The
    // words need not all be list counts: in {1, 100} the first announces one log line and the
    // second its length.
    const auto withRecord = [](Image r, const std::vector<std::int16_t>& counts, Bytes tail = {}) {
        Bytes f = header(kVersion88, 1);
        append(f, r.b);
        for (auto c : counts)
            appendI16(f, c);
        append(f, tail);
        return f;
    };
    // Only the length byte is changed. The file itself is long enough, so the error must come from
    // comparing the length with the slot, not from reaching the end.
    Image badString = record88(0);
    badString.b[512] = 51; // Text2 is 50 characters at most
    Image badLongString = record88(0);
    badLongString.b[256] = 255;
    badLongString.b[0] = 255; // 255 is fine for the file name
    badLongString.b[563] = 200;
    // Each case stops the reader at another point. For the wavelengths, one double is announced
    // and 7 of its 8 bytes are there, the narrowest miss possible.
    const Case cases[] = {
        {"shorter than the version", {0x87, 0x00, 0x00}},
        {"no count", kVersion88},
        {"value count beyond the file", withRecord(record88(1'000'000'000), {0, 0, 0, 0})},
        {"log count beyond the file", withRecord(record88(0), {32767})},
        {"peak count beyond the file", withRecord(record88(0), {0, 1000})},
        {"pixel count beyond the file", withRecord(record88(0), {0, 0, 2})},
        {"wavelength count beyond the file", withRecord(record88(0), {0, 0, 0, 1}, Bytes(7, 0))},
        {"string count beyond the file", withRecord(record88(0), {1, 100}, Bytes(10, 'a'))},
        {"string with negative count", withRecord(record88(0), {1, -2})},
        {"short string longer than its field", withRecord(badString, {0, 0, 0, 0})},
        {"short string far longer than its field", withRecord(badLongString, {0, 0, 0, 0})},
        {"spectrum count beyond the file", header(kVersion88, 0x7FFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpekList list;
        try {
            decodeTqdFile(list, c.bytes, "f.tqd");
            // Reached only if nothing was thrown. An exception of another type is not caught and
            // fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const ReadError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        // None of the files holds a complete spectrum, so a list with an entry means that a
        // half-read record was kept.
        EXPECT_TRUE(list.empty());
    }
}

TEST(TqdFile, TruncationAtEveryPositionKeepsOnlyCompleteRecords)
{
    // Version 88 with two spectra, and version 80 with two spectra.
    SpekPtr a = expectedRecord88();
    SpekPtr b = expectedRecord88();
    // The second spectrum is shorter and has no log lines, so the two records end at different
    // distances from their starts.
    b->OrdinatenWerte = {4, 5};
    b->LogText.clear();
    b->Peaks = {{0, "x"}};
    // Plain pointers for the encoder. The records stay owned by a and b, which must live until the
    // call is done.
    const Spek_Type* both[] = {a.get(), b.get()};
    const Bytes full88 = encodeTqdFile(both, "f.tqd");
    // The length of a file with just this spectrum, header included, is also the offset at which
    // the first record ends in the file with two.
    const std::size_t firstEnd88 = 10 + encodeOne(*a).size() - 10;

    Bytes full80 = header(kVersion80, 2);
    for (int k = 0; k < 2; ++k) {
        Image r(936);
        r.text(0, "p");
        r.i32(888, 2);
        append(full80, r.b);
        appendF64(full80, 1);
        appendF64(full80, 2);
        appendI16(full80, 1);
        appendStr16(full80, "k = v");
        appendI16(full80, 0);
    }
    // Header, fixed block, two doubles, log count, "k = v" with its own count (2 + 5) and the peak
    // count: 973 bytes.
    const std::size_t firstEnd80 = 10 + 936 + 16 + 2 + 7 + 2;

    for (const auto& [file, firstEnd] : {std::pair{full88, firstEnd88}, std::pair{full80, firstEnd80}}) {
        for (std::size_t len = 0; len < file.size(); ++len) {
            SpekList list;
            // Since the header announces two spectra, a file short by even one byte must raise the
            // error, although the first spectrum may be complete.
            EXPECT_THROW(decodeTqdFile(list, std::span(file.data(), len), "f.tqd"), ReadError) << len;
            // The first spectrum appears exactly when its last byte is there: with 972 bytes of
            // the version 80 file the list is empty, with 973 it has one entry.
            EXPECT_EQ(list.size(), len >= firstEnd ? 1u : 0u) << len;
            for (const SpekPtr& s : list)
                EXPECT_EQ(static_cast<std::size_t>(s->AnzahlWerte), s->OrdinatenWerte.size());
        }
        EXPECT_EQ(decode(file).size(), 2u);
    }
}

TEST(TqdFile, CountsOfZeroOrBelowMeanNoEntries)
{
    Bytes f = header(kVersion88, 1);
    append(f, record88(-5).b);
    // A negative list count is read as 0, with -32768 as the extreme. This differs from the length
    // of a text, where a negative number raises the read error.
    for (std::int16_t c : {-1, 0, -32768, -3})
        appendI16(f, c);
    const SpekList list = decode(f);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->AnzahlWerte, 0);
    EXPECT_TRUE(list[0]->OrdinatenWerte.empty() && list[0]->LogText.empty() && list[0]->Peaks.empty());
    EXPECT_TRUE(decode(header(kVersion88, -1)).empty());
    EXPECT_TRUE(decode(header(kVersion80, 0)).empty());
}

TEST(TqdFile, ListsBeyondTheInt16CountsAreCutOrRefused)
{
    SpekPtr s = NewSpek();
    s->DateiName = "ab";
    // 32767 is the largest count 16 bits with a sign can hold. One line more tests the edge
    // itself, and 40000 peaks test a number well past it.
    s->LogText.assign(32768, "l");
    s->Peaks.assign(40000, TPeak{1, ""});
    const SpekList back = decode(encodeOne(*s));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->LogText.size(), 32767u);
    EXPECT_EQ(back[0]->Peaks.size(), 32767u);

    // Pixel or wavelength lists cannot be cut without breaking the record: the save is refused.
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/alt.tqd";
    // Existing content makes it visible whether a refused save has already touched the file.
    writeFileAtomically(path, std::string_view("old content"));
    SpekPtr big = NewSpek();
    big->OrdinatenWerte.assign(40000, 1.0);
    big->PixelWerte.assign(40000, 1.0);
    EXPECT_THROW(SaveSingleTqdFile(*big, path), Error);
    // The name and the number of values are normally updated by a save. Both must keep their old
    // state when it fails, so the update may not come before the encoding has succeeded.
    EXPECT_EQ(big->DateiName, "");
    EXPECT_EQ(big->AnzahlWerte, 0);
    const Bytes old = readWholeFile(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old content");
}

TEST(TqdFile, AFailingSaveLeavesTheOldFileAndTheRecords)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/missing-folder/liste.tqd";
    SpekPtr s = NewSpek();
    s->OrdinatenWerte = {1};
    try {
        SaveSingleTqdFile(*s, path);
        ADD_FAILURE() << "no error";
    } catch (const FileCreateError& e) {
        // rfind with start position 0 tests for a prefix. What follows it is the reason for the
        // failure, which depends on the system and is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + path + "\". ", 0), 0u) << e.what();
    }
    EXPECT_EQ(s->DateiName, "");
    EXPECT_FALSE(fileExists(path));

    SpekList list;
    // The same path cannot be opened for reading either, and that gives an error type of its own.
    EXPECT_THROW(LoadTqdFile(list, path), FileOpenError);
}

TEST(TqdFile, CorruptedBytesGiveOnlyTheReadError)
{
    // Every byte of a small two-spectrum file overwritten in turn: the reader either reads
    // the file or raises the read error, and what it keeps is always consistent.
    SpekPtr a = expectedRecord88();
    SpekPtr b = NewSpek();
    b->DateiName = "zz";
    b->OrdinatenWerte = {1, 2};
    b->LogText = {"k = v"};
    const Spek_Type* both[] = {a.get(), b.get()};
    const Bytes file = encodeTqdFile(both, "f.tqd");
    for (std::size_t pos = 0; pos < file.size(); ++pos) {
        // In the high byte of a count 0x7F makes a large positive number, while 0x80 and 0xFF make
        // negative ones. Elsewhere they change numbers, texts or the version.
        for (std::uint8_t value : {std::uint8_t{0xFF}, std::uint8_t{0x80}, std::uint8_t{0x7F}}) {
            Bytes bad = file;
            bad[pos] = value;
            SpekList list;
            try {
                // Either outcome is accepted, since many bytes can change without harm to the
                // structure. Other exception types still fail the test.
                decodeTqdFile(list, bad, "f.tqd");
            } catch (const ReadError&) {
            }
            for (const SpekPtr& s : list) {
                EXPECT_EQ(static_cast<std::size_t>(s->AnzahlWerte), s->OrdinatenWerte.size()) << pos;
                EXPECT_LE(s->LogText.size(), 32767u);
            }
        }
    }
}

// A list larger than the reading buffer, with a spectrum larger than it too: every record
// as from the bytes in memory; cut anywhere (also inside the large spectrum and at the
// buffer's edges), it keeps the complete records and gives the read error.
TEST(TqdFile, ReadsListsLargerThanItsBufferAndCutOnesAsFromMemory)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/gross.tqd";
    SpekList list;
    for (int s = 0; s < 90; ++s) {
        SpekPtr p = expectedRecord88();
        // Ordinary spectra take 16 KiB of values and number 40 takes 2.4 million bytes, so the
        // large one begins roughly 0.7 million bytes into the file and ends near 3.1 million.
        p->OrdinatenWerte.resize(s == 40 ? 300'000 : 2048);
        // The numbers depend on the position and on the spectrum. A block read twice, left out or
        // taken from a neighbour therefore gives other values.
        for (std::size_t i = 0; i < p->OrdinatenWerte.size(); ++i)
            p->OrdinatenWerte[i] = 0.001 * static_cast<double>((i * 7 + static_cast<std::size_t>(s)) % 3001) - 1.5;
        p->LogText = {"line " + std::to_string(s)};
        list.push_back(std::move(p));
    }
    SaveTqdListFile(list, path);
    std::vector<std::uint8_t> bytes = readWholeFile(path);
    // Makes sure that the file is long enough for the cuts below to fall inside it.
    ASSERT_GT(bytes.size(), std::size_t{3} << 20);
    SpekList back;
    LoadTqdFile(back, path);
    // Reading the same bytes from memory gives the reference, so the comparison isolates what
    // reading the file piece by piece adds.
    const SpekList fromMemory = decode(bytes, path);
    ASSERT_EQ(back.size(), list.size());
    for (std::size_t k = 0; k < back.size(); ++k) {
        SCOPED_TRACE(k);
        expectSameRecord(*back[k], *fromMemory[k]);
    }
    const std::size_t mb = std::size_t{1} << 20;
    // 3 lies inside the version. The cuts around 1 MiB and the one 12345 bytes past 2 MiB fall
    // into the values of the large spectrum, and the last one removes a single byte from the end.
    for (const std::size_t cut : {std::size_t{3}, mb - 1, mb, mb + 1, 2 * mb + 12345, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), cut));
        SpekList fromFile, fromCut;
        EXPECT_THROW(LoadTqdFile(fromFile, path), ReadError);
        EXPECT_THROW(decodeTqdFile(fromCut, std::span(bytes.data(), cut), path), ReadError);
        ASSERT_EQ(fromFile.size(), fromCut.size());
        for (std::size_t k = 0; k < fromFile.size(); ++k)
            EXPECT_EQ(fromFile[k]->OrdinatenWerte, fromCut[k]->OrdinatenWerte);
    }
}
