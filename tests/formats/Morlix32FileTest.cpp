// Morlix32 list files: version 64 written and read back, the older versions read with their
// defaults and repairs, damaged files.

#include "formats/Morlix32File.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Utils.h"

#include "support/BinaryImage.h"
#include "support/DamagedInput.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace ardeno;
using test::BinaryImage;

namespace {

// The list is local, so records read before an exception are lost with it. Tests that look at what
// a damaged file leaves behind call decodeMorlix32File on a list of their own.
SpekList decode(std::span<const std::uint8_t> bytes, double fileDate = 0, const SpvPaletteColour& palette = {})
{
    SpekList list;
    decodeMorlix32File(list, bytes, fileDate, palette);
    return list;
}

// The file header: the version as a 6-byte real and the count (Int16 for the oldest form).
BinaryImage header(double version, int count)
{
    BinaryImage f;
    std::uint8_t r[6];
    encodeReal48(version, r);
    f.raw(0, r, 6);
    // The width of the count decides where the first record begins: at 10 behind an Int32, at 8
    // behind an Int16. The offsets passed to the record builders have to match the version given
    // here.
    if (version == 64 || version == 48 || version == 32)
        f.i32(6, count);
    else
        f.i16(6, static_cast<std::int16_t>(count));
    return f;
}

// Returns the image so that calls can be chained like the image's own writers.
BinaryImage& real48(BinaryImage& f, std::size_t at, double v)
{
    std::uint8_t r[6];
    encodeReal48(v, r);
    return f.raw(at, r, 6);
}

// One record of version 48 at base (856 bytes), followed by its Doubles.
void record48(BinaryImage& f, std::size_t base, const std::string& legend, const std::string& text4, int typ,
              const std::vector<double>& y)
{
    // Offsets are relative to base, and the strings are stored with their length in front. The
    // next record starts at base + 856 + 8 times the number of values, which the caller has to
    // work out; nothing here checks for overlap.
    f.counted(base + 256, legend).counted(base + 614, text4);
    f.f64(base + 792, -1.0); // Wellenlaenge
    f.f64(base + 816, 500).f64(base + 824, 2);
    f.i32(base + 832, static_cast<std::int32_t>(y.size())).i32(base + 836, typ);
    f.i32(base + 840, 0x00FF00).u8(base + 844, 2).i32(base + 848, 3);
    for (std::size_t i = 0; i < y.size(); ++i)
        f.f64(base + 856 + 8 * i, y[i]);
}

// One record of version 32 at base (1528 bytes), followed by its Doubles.
void record32(BinaryImage& f, std::size_t base, const std::string& text2, const std::string& text3, int typ,
              const std::vector<double>& y)
{
    // This version has a place for the source file name but the builder writes no date, which the
    // decoder takes from the date of the file. Text2 and Text3 carry numbers as text in some
    // cases, and the repairs work on them.
    f.counted(base, "v32").counted(base + 256, text2).counted(base + 512, text3);
    f.f64(base + 768, 0.1).f64(base + 776, 2);
    f.counted(base + 784, "/old/a.sp");
    f.f64(base + 1064, 300).f64(base + 1072, 5);
    f.i32(base + 1084, typ);
    f.i32(base + 1464, static_cast<std::int32_t>(y.size()));
    f.i32(base + 1508, 0x123456).u8(base + 1512, 1).f64(base + 1520, 0.2);
    for (std::size_t i = 0; i < y.size(); ++i)
        f.f64(base + 1528 + 8 * i, y[i]);
}

// One record of the oldest form at base (1463 bytes), followed by its 6-byte reals.
void recordOldest(BinaryImage& f, std::size_t base, const std::string& text2, int typ, const std::vector<double>& y)
{
    // Here even the axis and the values are 6-byte reals, and type and count take two bytes each.
    // A record therefore occupies 1463 + 6 times the number of values.
    f.counted(base, "old").counted(base + 256, text2);
    real48(f, base + 1070, 200);
    real48(f, base + 1076, 1);
    f.i16(base + 1084, static_cast<std::int16_t>(typ));
    f.i16(base + 1426, static_cast<std::int16_t>(y.size()));
    for (std::size_t i = 0; i < y.size(); ++i)
        real48(f, base + 1463 + 6 * i, y[i]);
}

SpekPtr fullRecord(const std::string& legend, std::vector<double> y)
{
    // The solvent, bandwidth, time and log fields are filled although the file format drops them.
    // Only with real values here can the round trip show that they come back empty or as -1.
    SpekPtr s = NewSpek();
    s->DateiName = "/data/µ-sample.spc";
    s->Text1 = legend;
    s->Text2 = "comment µ";
    s->Text3 = "second";
    s->Text4 = "cary50_csv";
    s->Loesungsmittel = "water";
    s->Datum = "01.02.2024 10:11:12";
    s->Konzentration = 0.5;
    s->Schichtdicke = 2;
    s->Wellenlaenge = 785;
    s->Temperatur = 300;
    s->BelichtungsZeit = 100;
    s->Bandbreite = 4;
    s->Zeit = 12;
    s->StartX = 1000;
    s->dX = -2;
    s->xachse = xunit::RamanShift;
    s->yachse = yunit::Counts;
    s->Typ = 12;
    s->Farbe = 0x3366CC;
    s->LinienArt = 3;
    s->Liniendicke = 2;
    s->LogText = {"a = b"};
    s->OrdinatenWerte = std::move(y);
    s->AnzahlWerte = 1; // the writer counts the values itself
    return s;
}

} // namespace

TEST(Morlix32File, Version64ReadsBackWhatItHolds)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/list.spv";
    SpekList list;
    list.push_back(fullRecord("first", {1, 2.5, -3}));
    list.push_back(fullRecord("second", {0.125}));
    SaveMorlix32SpvFile(list, path);
    // Saving also corrects the count in the caller's own list: the record was given 1 and now says
    // 3.
    EXPECT_EQ(list[0]->AnzahlWerte, 3);

    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    // The file header takes 10 bytes, each record 864 and each of the 3 + 1 values 8, which makes
    // 1770 bytes.
    ASSERT_EQ(bytes.size(), 10u + 2 * 864 + 4 * 8);
    // In a 6-byte real the first byte is the exponent with a bias of 129. 64 is 2 to the power of
    // 6, so the byte is 129 + 6 = 135 = 0x87, and the remaining mantissa bytes are zero.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6), (std::vector<std::uint8_t>{0x87, 0, 0, 0, 0, 0}));

    SpekList back = decode(bytes);
    ASSERT_EQ(back.size(), 2u);
    const Spek_Type& a = *back[0];
    const Spek_Type& e = *list[0];
    EXPECT_EQ(a.DateiName.str(), e.DateiName.str());
    EXPECT_EQ(a.Text1.str(), "first");
    EXPECT_EQ(a.Text2.str(), "comment µ");
    EXPECT_EQ(a.Text3.str(), e.Text3.str());
    EXPECT_EQ(a.Text4.str(), e.Text4.str());
    EXPECT_EQ(a.Datum.str(), e.Datum.str());
    // Exact comparison is right here because the test numbers, such as 0.5 and 785, have exact
    // binary forms and are stored without conversion.
    for (auto f : {&Spek_Type::Konzentration, &Spek_Type::Schichtdicke, &Spek_Type::Wellenlaenge, &Spek_Type::Temperatur,
                   &Spek_Type::BelichtungsZeit, &Spek_Type::StartX, &Spek_Type::dX})
        EXPECT_EQ(a.*f, e.*f);
    EXPECT_EQ(a.xachse, e.xachse);
    EXPECT_EQ(a.yachse, e.yachse);
    EXPECT_EQ(a.Typ, e.Typ);
    EXPECT_EQ(a.Farbe, e.Farbe);
    EXPECT_EQ(a.LinienArt, e.LinienArt);
    EXPECT_EQ(a.Liniendicke, e.Liniendicke);
    EXPECT_EQ(a.OrdinatenWerte, e.OrdinatenWerte);
    EXPECT_EQ(a.AnzahlWerte, 3);
    // What the file does not hold comes back empty or -1; version 64 is not repaired.
    EXPECT_EQ(a.Loesungsmittel.str(), "");
    EXPECT_EQ(a.Bandbreite, -1.0);
    EXPECT_EQ(a.Zeit, -1.0);
    EXPECT_TRUE(a.LogText.empty());
    EXPECT_EQ(back[1]->OrdinatenWerte, std::vector<double>{0.125});
}

TEST(Morlix32File, Version48TakesDefaultUnitsAndRepairsIntensitiesAndTemperatures)
{
    // Intensity is chosen either by the text "ccdex" or by type 13. A temperature is taken from
    // the end of the legend, RT counting as 295 and the K in either case, but only when Text4 is
    // "cary50_csv": the same legend with "other" keeps 0. The repaired legend also loses its outer
    // blanks.
    const struct {
        const char* legend;
        const char* text4;
        int typ;
        int yachse;
        double temperatur;
        const char* legendAfter;
    } cases[] = {
        {"plain", "uvvis", 1, yunit::Absorbance, 0, "plain"},
        {"ccd", "ccdex", 1, yunit::Intensity, 0, "ccd"},
        {"typed", "", 13, yunit::Intensity, 0, "typed"},
        {"  film RT ", "cary50_csv", 12, yunit::Absorbance, 295, "film RT"},
        {"film 77K", "cary50_csv", 12, yunit::Absorbance, 77, "film 77K"},
        {"film 300k", "cary50_csv", 12, yunit::Absorbance, 300, "film 300k"},
        {"film 77K", "other", 12, yunit::Absorbance, 0, "film 77K"},
    };
    for (const auto& c : cases) {
        BinaryImage f = header(48, 1);
        record48(f, 10, c.legend, c.text4, c.typ, {0.5, 0.25});
        SpekList list = decode(f);
        ASSERT_EQ(list.size(), 1u) << c.legend;
        const Spek_Type& s = *list[0];
        EXPECT_EQ(s.xachse, xunit::Nanometer) << c.legend;
        EXPECT_EQ(s.yachse, c.yachse) << c.legend;
        EXPECT_EQ(s.Temperatur, c.temperatur) << c.legend;
        EXPECT_EQ(s.Text1.str(), c.legendAfter) << c.legend;
        EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{0.5, 0.25})) << c.legend; // stored unchanged
        EXPECT_EQ(s.Farbe, 0x00FF00u);
        EXPECT_EQ(s.LinienArt, 2);
        EXPECT_EQ(s.Liniendicke, 3);
    }
}

TEST(Morlix32File, Version32StoresTransmittanceAndRepairsDetectorComments)
{
    // The whole part counts days and the fraction is the time of day, so .5 is noon. The date must
    // be passed in because the decoder has no other source for it in this version.
    const double fileDate = 45000.5; // 15.03.2023 12:00
    // Type 16 moves its comment "532" to Text3, uses it as the wavelength and puts 295 into Text2
    // and the temperature. Type 17 has "warm", which is no number, so Text3 gets 400 while the
    // wavelength stays -1. Type 10 changes the unit to intensity, yet its values are converted
    // like the others.
    const struct {
        const char* name;
        const char* text2;
        const char* text3;
        int typ;
        std::vector<double> y;
        const char* text2After;
        const char* text3After;
        const char* text4After;
        double wellenlaenge, temperatur;
        int yachse;
    } cases[] = {
        {"absorbance of transmittance", "", "", 1, {0.5, 0, -1}, "", "", "", -1, -1, yunit::Absorbance},
        {"polarisation kept", "", "", 7, {0.5, 0}, "", "", "", -1, -1, yunit::Absorbance},
        {"temperature and wavelength", "77", "532", 1, {1}, "77", "532", "", 532, 77, yunit::Absorbance},
        {"ccd with wavelength", "532", "", 16, {1}, "295", "532", "ccd_flasche", 532, 295, yunit::Absorbance},
        {"ccd without", "warm", "", 17, {1}, "295", "400", "ccd_flasche", -1, 295, yunit::Absorbance},
        {"intensity ccd", "", "633", 10, {1}, "", "633", "", 633, -1, yunit::Intensity},
    };
    for (const auto& c : cases) {
        BinaryImage f = header(32, 1);
        record32(f, 10, c.text2, c.text3, c.typ, c.y);
        SpekList list = decode(f, fileDate);
        ASSERT_EQ(list.size(), 1u) << c.name;
        const Spek_Type& s = *list[0];
        // Type 7 is the exception to the conversion: its values come back exactly as stored, zero
        // included.
        if (c.typ == 7) {
            EXPECT_EQ(s.OrdinatenWerte, c.y) << c.name;
        } else {
            ASSERT_EQ(s.OrdinatenWerte.size(), c.y.size()) << c.name;
            // 0.5 becomes about 0.301. Zero and negative values have no logarithm and are stored
            // as 1.
            for (std::size_t i = 0; i < c.y.size(); ++i)
                EXPECT_DOUBLE_EQ(s.OrdinatenWerte[i], c.y[i] > 0 ? -std::log10(c.y[i]) : 1.0) << c.name;
        }
        EXPECT_EQ(s.Text2.str(), c.text2After) << c.name;
        EXPECT_EQ(s.Text3.str(), c.text3After) << c.name;
        EXPECT_EQ(s.Text4.str(), c.text4After) << c.name;
        EXPECT_EQ(s.Wellenlaenge, c.wellenlaenge) << c.name;
        EXPECT_EQ(s.Temperatur, c.temperatur) << c.name;
        EXPECT_EQ(s.yachse, c.yachse) << c.name;
        EXPECT_EQ(s.Datum.str(), DateTimeToStr(fileDate)) << c.name;
        EXPECT_EQ(s.DateiName.str(), "/old/a.sp");
        EXPECT_EQ(s.StartX, 300);
        EXPECT_EQ(s.cd, 0.2);
        EXPECT_EQ(s.Liniendicke, 1);
        EXPECT_EQ(s.BelichtungsZeit, -1.0);
    }
}

TEST(Morlix32File, OldestFormTakesPaletteColoursByPosition)
{
    BinaryImage f = header(1.0, 2);
    recordOldest(f, 8, "532", 16, {0.1, 1});
    // The second record starts behind the first one's 1463 bytes and its two 6-byte values.
    recordOldest(f, 8 + 1463 + 12, "", 1, {0.5});
    // Recording the positions shows that the palette is asked once per record and in file order.
    // Multiplying by 0x10 gives each position its own colour, so 2 must turn up as 0x20.
    std::vector<int> asked;
    const SpvPaletteColour palette = [&](int position) -> std::optional<TColor> {
        asked.push_back(position);
        return static_cast<TColor>(position * 0x10);
    };
    SpekList list;
    list.push_back(NewSpek()); // a record already in the list counts for the position
    decodeMorlix32File(list, f, 0, palette);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(asked, (std::vector<int>{2, 3}));
    EXPECT_EQ(list[1]->Farbe, 0x20u);
    EXPECT_EQ(list[2]->Farbe, 0x30u);
    EXPECT_EQ(list[1]->StartX, 200);
    // 0.1 is rounded in a 6-byte real, so its logarithm needs the wider tolerance; 1 is stored
    // exactly.
    EXPECT_NEAR(list[1]->OrdinatenWerte[0], 1.0, 1e-9);
    EXPECT_NEAR(list[1]->OrdinatenWerte[1], 0.0, 1e-12);
    // The oldest form's detector repair moves the comment, the wavelength stays unset.
    EXPECT_EQ(list[1]->Text3.str(), "532");
    EXPECT_EQ(list[1]->Text2.str(), "295");
    EXPECT_EQ(list[1]->Wellenlaenge, -1.0);
    EXPECT_EQ(list[1]->Text4.str(), "ccd_flasche");

    // Without a view the colour stays NewSpek's; a count of 0 or less reads nothing.
    const SpekList plain = decode(f, 0, [](int) { return std::optional<TColor>(); });
    EXPECT_EQ(plain[0]->Farbe, NewSpek()->Farbe);
    EXPECT_TRUE(decode(header(1.0, -1)).empty());
}

TEST(Morlix32File, DamagedFilesKeepOnlyWholeRecords)
{
    // The second record begins at 10 + 856 + 24 = 890, since the first holds three Doubles. Taking
    // 4 bytes off the end splits the last Double of the second record in half.
    BinaryImage f = header(48, 2);
    record48(f, 10, "one", "", 1, {1, 2, 3});
    record48(f, 10 + 856 + 24, "two", "", 1, {4, 5});
    // Cut inside the second record's values: the first stays, the second is dropped.
    SpekList list;
    EXPECT_THROW(decodeMorlix32File(list, std::span(f.bytes).first(f.bytes.size() - 4), 0, {}), ReadError);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->OrdinatenWerte.size(), 3u);
    // A negative value count and a short string longer than its field are read errors.
    for (const std::size_t at : {std::size_t{10 + 832}, std::size_t{10 + 512}}) {
        // Each round damages a fresh copy, so the two faults do not mix. Both lie in the first
        // record, and the intact second one must not be read either.
        BinaryImage bad = f;
        if (at == 10 + 832)
            bad.i32(at, -5);
        else
            bad.u8(at, 51);
        SpekList none;
        EXPECT_THROW(decodeMorlix32File(none, bad, 0, {}), ReadError) << at;
        EXPECT_TRUE(none.empty());
    }
    // The damage helper passes only a list and bytes, so the date and the palette are bound here.
    // The palette returns a colour, which makes the oldest form go through its colour assignment
    // as well.
    const test::DecodeBytes decodeAny = [](SpekList& l, std::span<const std::uint8_t> b) {
        decodeMorlix32File(l, b, 0, [](int) { return std::optional<TColor>(1); });
    };
    // The listed positions are the count of the file and the value counts of both records. The
    // oldest form below gives a width of 2 with them, because its counts are Int16.
    test::expectDamagedCopiesHandled(decodeAny, f, {{6}, {10 + 832}, {10 + 856 + 24 + 832}}, 37);
    BinaryImage old = header(1.0, 1);
    recordOldest(old, 8, "", 1, {0.5, 0.25});
    test::expectDamagedCopiesHandled(decodeAny, old, {{6, 2}, {8 + 1426, 2}}, 29);
}

TEST(Morlix32File, LoadingNeedsThePaletteTheProgramInstalls)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/list.spv";
    SpekList list;
    list.push_back(fullRecord("first", {1}));
    SaveMorlix32SpvFile(list, path);
    // The palette function is shared by the whole program. Clearing it first makes the outcome
    // independent of earlier tests: loading must throw even for a version 64 file that was just
    // written correctly.
    setSpvPaletteColour({});
    SpekList none;
    EXPECT_THROW(LoadMorlix32SpvFile(none, path), Error);
    // It is enough that a function is installed; it may answer with no colour.
    setSpvPaletteColour([](int) { return std::optional<TColor>(); });
    SpekList back;
    LoadMorlix32SpvFile(back, path);
    EXPECT_EQ(back.size(), 1u);
    // Leaves the shared setting empty again for the tests that follow.
    setSpvPaletteColour({});
}
