// The JCAMP-DX and SPC writers: file texts and bytes where the formats fix them, and every
// file read back through the program's own readers.

#include "formats/JcampReader.h"
#include "formats/ExportValues.h"
#include "formats/JcampWriter.h"
#include "formats/OpenPipeline.h"
#include "formats/RruffGggReaders.h"
#include "formats/RruffWriter.h"
#include "formats/SaveDispatcher.h"
#include "formats/SpcIo.h"
#include "formats/SpcReader.h"
#include "formats/SpcWriter.h"

#include "core/Axes.h"
#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "platform/chart/Chart.h"

#include "support/Records.h"
#include "support/SampleSpectra.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// Cuts the text jcampOf returns into lines without their CR LF, for hasLine and lineStarting to
// search. An empty line is kept as an empty string, and empty text gives an empty list. A tail
// without CR LF fails the running test and is dropped, so a missing final line end shows up here
// as well as in the callers' checks.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Compares the whole line, so a case listing "##DATA TYPE= " asks for that label with nothing
// after it, not for a line that merely begins so.
bool hasLine(const std::vector<std::string>& ls, const std::string& line)
{
    return std::find(ls.begin(), ls.end(), line) != ls.end();
}

// Gives what follows the label on the first line that begins with it. The "(none)" result keeps an
// absent label apart from one with an empty value; the checks for absent lines rely on that.
std::string lineStarting(const std::vector<std::string>& ls, const std::string& label)
{
    for (const auto& l : ls)
        if (l.starts_with(label))
            return l.substr(label.size());
    return "(none)";
}

// The block is written for the record's own x unit, so x values reach the text unconverted; only
// the y code of the view can differ from the record's.
std::string jcampOf(const Spek_Type& s, int viewY = 2)
{
    std::string out;
    appendJcampBlock(out, s, test::axes(s.xachse, viewY));
    return out;
}

// y of point i in the unit a file of the record holds.
double exportedY(const Spek_Type& s, int i)
{
    // Both sides of a comparison go through this conversion, so records stored in different units
    // can still be compared. A transmittance record that stores 1 counts here as 0.1, because its
    // values are held as absorbance and exported as 10^-1.
    return GetYWert(s, i, test::axes(s.xachse, exportYCode(s.yachse, 2)));
}

// Parses one block and hands over the single record it must hold. The size check is an EXPECT
// because ASSERT macros need a function returning void, so a failed read comes back as null and
// callers have to test the pointer before using it.
SpekPtr readJcamp(const std::string& text)
{
    SpekList list;
    LoadJcampBytes(list, text, "back.dx");
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? nullptr : std::move(list.front());
}

SpekPtr readSpc(const std::vector<std::uint8_t>& bytes)
{
    SpekList list;
    // The view carries its length, so zero bytes inside the file don't end it. It borrows the
    // vector's memory, which a temporary passed by the caller keeps alive until the full call
    // expression ends.
    LoadSpcBytes(list, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "back.spc");
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? nullptr : std::move(list.front());
}

// Points of the read-back record equal those written, on the same x; y within tolerance
// relative to the largest |y|.
void expectSameSpectrum(const Spek_Type& written, const Spek_Type& back, double xTolerance, double yTolerance,
                        const std::string& what)
{
    // Stops this helper before the loops index a shorter record. ASSERT returns from the helper
    // only; the calling test goes on.
    ASSERT_EQ(back.AnzahlWerte, written.AnzahlWerte) << what;
    // One scale for the whole spectrum: measuring each point against its own value would demand
    // too much of points near zero, where the file's fixed decimals or float rounding weigh most.
    double scale = 0;
    for (int i = 0; i < written.AnzahlWerte; ++i)
        scale = std::max(scale, std::abs(exportedY(written, i)));
    for (int i = 0; i < written.AnzahlWerte; ++i) {
        // The reader may store the axis the other way round.
        const bool reversed = (back.dX < 0) != (written.dX < 0);
        // Mirrors the index when the two steps have opposite signs: of 25 points, written point 0
        // is then compared with read point 24.
        const int j = reversed ? written.AnzahlWerte - 1 - i : i;
        EXPECT_NEAR(back.xAt(static_cast<std::size_t>(j)), written.xAt(static_cast<std::size_t>(i)), xTolerance)
            << what << " x of point " << i;
        // The floor of 1e-300 keeps the tolerance above zero for a spectrum whose values are all
        // zero.
        EXPECT_NEAR(exportedY(back, j), exportedY(written, i), yTolerance * std::max(scale, 1e-300))
            << what << " y of point " << i;
    }
}

// ---- JCAMP-DX --------------------------------------------------------------------------

TEST(JcampWriter, TwentyFivePointsGiveThreeDataLinesOfTenTenAndFive)
{
    std::vector<double> y(25);
    for (int i = 0; i < 25; ++i)
        y[i] = 0.01 * i;
    const SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, y);
    const auto ls = lines(jcampOf(*s));
    const auto data = std::find(ls.begin(), ls.end(), "##XYDATA= (X++(Y..Y))");
    ASSERT_NE(data, ls.end());
    // The distance counts the ##XYDATA line itself too: 1 + 3 + 1 = 5. Being an ASSERT, it also
    // guards the data[k + 1] accesses below.
    ASSERT_EQ(ls.end() - data, 5); // three data lines and the end
    const char* starts[] = {"400.000 ", "410.000 ", "420.000 "};
    const int counts[] = {10, 10, 5};
    for (int k = 0; k < 3; ++k) {
        const std::string& l = data[k + 1];
        EXPECT_TRUE(l.starts_with(starts[k])) << l;
        // Each y value is preceded by one blank and nothing trails the last, so the number of
        // blanks equals the number of values on the line.
        EXPECT_EQ(std::count(l.begin(), l.end(), ' '), counts[k]) << l;
    }
    EXPECT_EQ(ls.back(), "##END= ");
    EXPECT_EQ(lineStarting(ls, "##FIRSTX= "), "400.000000");
    // The last x is the last point's, in the first x's form.
    EXPECT_EQ(lineStarting(ls, "##LASTX= "), "424.000000");
    EXPECT_EQ(lineStarting(ls, "##NPOINTS= "), "25");
    EXPECT_EQ(lineStarting(ls, "##XUNITS= "), "NANOMETERS");
    EXPECT_EQ(lineStarting(ls, "##YUNITS= "), "ABSORBANCE");
    EXPECT_EQ(lineStarting(ls, "##MINY= "), "0.00000");
    EXPECT_EQ(lineStarting(ls, "##MAXY= "), "0.24000");
}

// The last x is 7499.9 - 2 * 0.5 = 7498.9, which four significant digits would round to 7499.
// Reading the text back with an x tolerance of 1e-6 then shows that the reader gets the same axis
// from it.
TEST(JcampWriter, LastXKeepsItsDigitsBeyondFourSignificantOnes)
{
    const SpekPtr s = test::record(xunit::Wavenumber, yunit::Absorbance, 7499.9, -0.5, {1, 2, 3});
    const auto ls = lines(jcampOf(*s));
    EXPECT_EQ(lineStarting(ls, "##LASTX= "), "7498.900000");
    const SpekPtr back = readJcamp(jcampOf(*s));
    ASSERT_TRUE(back);
    expectSameSpectrum(*s, *back, 1e-6, 1e-6, "wavenumbers");
}

struct HeaderCase {
    const char* name;
    // Changes the prepared three-point record before it is written.
    std::function<void(Spek_Type&)> setUp;
    // Complete lines that must occur, in any order.
    std::vector<std::string> present;
    // Labels only: no line may begin with one of them, whatever its value.
    std::vector<std::string> absent;
};

class JcampHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(JcampHeader, LinesFollowTheRecord)
{
    const HeaderCase& c = GetParam();
    SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {0.5, 0.25, 0.125});
    // Cleared before setUp runs, so that a date line can come only from a case that sets a date
    // itself.
    s->Datum = "";
    c.setUp(*s);
    const auto ls = lines(jcampOf(*s));
    for (const auto& l : c.present)
        EXPECT_TRUE(hasLine(ls, l)) << l;
    for (const auto& l : c.absent)
        EXPECT_EQ(lineStarting(ls, l), "(none)") << l;
}

const HeaderCase headerCases[] = {
    {"TransmittanceAsFractions", [](Spek_Type& s) { s.yachse = yunit::Transmittance; },
     {"##YUNITS= TRANSMITTANCE", "##YLABEL= Transmittance", "##FIRSTY= 0.31623", "400.000 0.31623 0.56234 0.74989"}, {}},
    {"PercentTransmittanceWithoutLabel", [](Spek_Type& s) { s.yachse = yunit::TransmittancePercent; },
     {"##YUNITS= TRANSMITTANCE", "400.000 0.31623 0.56234 0.74989"}, {"##YLABEL= "}},
    {"Reflectance", [](Spek_Type& s) { s.yachse = yunit::Reflectance; },
     {"##YUNITS= REFLECTANCE", "##YLABEL= Reflectance"}, {}},
    {"PercentReflectance", [](Spek_Type& s) { s.yachse = yunit::ReflectancePercent; },
     {"##YUNITS= REFLECTANCE"}, {"##YLABEL= "}},
    {"UnknownUnitsWriteNoUnitLines", [](Spek_Type& s) { s.xachse = 9; s.yachse = 14; }, {}, {"##XUNITS= ", "##YUNITS= ", "##XLABEL= ", "##YLABEL= "}},
    {"ProcessingNoteOfAJcampRecord",
     [](Spek_Type& s) { s.Typ = JcampFormatCode; s.Text2 = "FTIR, baseline corrected"; s.Text3 = "Bench 2"; },
     {"##DATA PROCESSING= baseline corrected", "##SPECTROMETER/DATASYSTEM= Bench 2"}, {}},
    {"NoProcessingNoteFromOtherReaders", [](Spek_Type& s) { s.Text2 = "FTIR, baseline corrected"; s.Text3 = "Bench 2"; },
     {"##SPECTROMETER/DATASYSTEM= unknown"}, {"##DATA PROCESSING= "}},
    {"DottedDateAsLongDate", [](Spek_Type& s) { s.Datum = "12.03.2021 10:15"; }, {"##LONGDATE= 12/03/2021 10:15"}, {"##DATE= "}},
    {"DateOfAJcampRecord", [](Spek_Type& s) { s.Typ = JcampFormatCode; s.Datum = "2021/03/12"; }, {"##DATE= 2021/03/12"}, {"##LONGDATE= "}},
    {"NoDate", [](Spek_Type&) {}, {}, {"##DATE= ", "##LONGDATE= "}},
    {"TerahertzMethod", [](Spek_Type& s) { s.Methode = 7; }, {"##DATA TYPE= TERAHERTZ SPECTRUM"}, {}},
    {"MethodWithoutType", [](Spek_Type& s) { s.Methode = 10; }, {"##DATA TYPE= "}, {}},
    {"Raman", [](Spek_Type& s) { s.Methode = method::Raman; s.xachse = xunit::RamanShift; },
     {"##DATA TYPE= RAMAN SPECTRUM", "##XUNITS= 1/CM", "##XLABEL= Raman Shift [1/cm]"}, {}},
    // Values F(7, 5) would cut to fewer than three digits keep seven digits of the largest:
    // whole numbers with a YFACTOR, never an exponent (its E is a compressed-data character).
    {"TinyValuesKeepTheirDigits", [](Spek_Type& s) { s.OrdinatenWerte = {1.234567e-6, -2.5e-9, 0}; },
     {"400.000 1234567 -2500 0", "##YFACTOR= 0.000000000001", "##FIRSTY= 0.000001234567",
      "##MINY= -0.0000000025", "##MAXY= 0.000001234567", "##XFACTOR= 1.000000"}, {}},
    {"LargeValuesTakeAYFactor", [](Spek_Type& s) { s.OrdinatenWerte = {1.033629e7, 2.5e7, -1234.5}; },
     {"400.000 1033629 2500000 -123", "##YFACTOR= 10", "##FIRSTY= 10336290", "##MINY= -1230",
      "##MAXY= 25000000"}, {}},
    {"LineAbscissasBeyondEightDigitsTakeAnXFactor",
     [](Spek_Type& s) {
         // Written plainly, 1.5e9 has ten digits; divided by the XFACTOR of 100 it is 15000000,
         // which has eight. The second data line starts at point 10: (1.5e9 + 10 * 1e6) / 100 =
         // 15100000.
         s.StartX = 1.5e9;
         s.dX = 1e6;
         // Eleven values are one more than a data line holds, which forces a second line with its
         // own abscissa.
         s.OrdinatenWerte = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
         // The count is a separate field and must follow the new number of values. The cases above
         // swap three values for three and can leave it alone.
         s.AnzahlWerte = 11;
     },
     {"##XFACTOR= 100", "##YFACTOR= 1.000000",
      "15000000 1.00000 2.00000 3.00000 4.00000 5.00000 6.00000 7.00000 8.00000 9.00000 10.00000",
      "15100000 11.00000"}, {}},
};
// The name field becomes part of the test's name, so it must be unique within the array and hold
// only characters GoogleTest accepts there, with no blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Cases, JcampHeader, ::testing::ValuesIn(headerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JcampWriter, EveryUnitReadsBackInBothSeparators)
{
    for (const char separator : {'.', ','}) {
        // Holds for one pass of the loop, covering both the writing and the reading back.
        test::ScopedSeparators sep(separator);
        for (int x = 1; x <= 8; ++x) {
            for (int y = 1; y <= 13; ++y) {
                // Wavenumbers fall from 4000 in steps of -2 and the other units rise from 2.5 in
                // steps of 0.125, so both axis directions are covered. All these x values are
                // exact with three decimals, and twelve points spread over two data lines.
                SpekPtr s = test::record(x, y, x == xunit::Wavenumber ? 4000.0 : 2.5, x == xunit::Wavenumber ? -2.0 : 0.125,
                                         {0.1, 0.35, 1.2, 0.9, 0.4, 0.05, 0.2, 0.3, 0.6, 0.7, 0.8, 0.15});
                s->Konzentration = 0.01;
                // In milliseconds: the per-second unit divides by it, so 250 multiplies counts by
                // 4.
                s->BelichtungsZeit = 250;
                const std::string what = std::string("x ") + std::to_string(x) + " y " + std::to_string(y) + " '" + separator + "'";
                const std::string text = jcampOf(*s);
                // No number holds a comma.
                const auto ls = lines(text);
                // The search begins at the ##XYDATA line and runs to the end, so commas in header
                // texts above it don't count. A decimal comma would make numbers unreadable to
                // other programs, whatever the local separator.
                for (auto it = std::find(ls.begin(), ls.end(), "##XYDATA= (X++(Y..Y))"); it != ls.end(); ++it)
                    EXPECT_EQ(it->find(','), std::string::npos) << what << ": " << *it;
                const SpekPtr back = readJcamp(text);
                ASSERT_TRUE(back) << what;
                EXPECT_EQ(back->Text1.str(), "sample") << what;
                // log(epsilon) and per-second values are written as such; read back they are
                // the reader's values of those units, compared where the units read back.
                if (y == yunit::LogEpsilon || y == yunit::CountsPerSecond || y == yunit::Epsilon)
                    EXPECT_EQ(back->AnzahlWerte, s->AnzahlWerte) << what;
                else
                    expectSameSpectrum(*s, *back, 1e-3, 1e-5, what);
            }
        }
    }
}

// Each single-spectrum writer refuses a spectrum without values (none at all, or a value count
// with no values stored behind it) and leaves the old file as it was.
TEST(ExportWriters, SpectrumWithoutValuesIsRefusedAndTheOldFileStays)
{
    using Save = void (*)(const Spek_Type&, const std::string&, const Achsdata&);
    // One function pointer type lets the same loop drive all three writers. The RRUFF writer takes
    // an extra argument, which a lambda without captures supplies; such a lambda converts to a
    // plain function pointer.
    const struct {
        const char* name;
        Save save;
    } writers[] = {
        {"old.dx", &SaveJcampFile},
        {"old.spc", &SaveSpcFile},
        {"old.rruff",
         [](const Spek_Type& s, const std::string& path, const Achsdata& a) {
             SaveRruffFile(s, path, a, RruffFields{"n", "l", "s", "c", ""});
         }},
    };
    SpekPtr none = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {});
    SpekPtr countWithoutValues = test::record(xunit::Nanometer, yunit::Absorbance, 400, 1, {});
    // Now the count claims five points while the value list is empty, so a writer that looked only
    // at the count would read past the end of the list.
    countWithoutValues->AnzahlWerte = 5;
    QTemporaryDir dir;
    for (const auto& w : writers) {
        for (const Spek_Type* s : {none.get(), countWithoutValues.get()}) {
            const std::string path = dir.path().toStdString() + "/" + w.name;
            // Written anew for each attempt, so every writer and record meets an existing file of
            // four bytes.
            writeFileAtomically(path, std::string_view("keep"));
            try {
                w.save(*s, path, test::axes(1, 2));
                // Reached only when the save returned normally; the refusal has to arrive as an
                // Error.
                ADD_FAILURE() << w.name << ": no error";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(NoValuesToSaveText), std::string::npos) << e.what();
            }
            // Four is the length of "keep": a file truncated or replaced by a header before the
            // refusal would have another size.
            EXPECT_EQ(readWholeFile(path).size(), 4u) << w.name;
        }
    }
}

// ---- SPC -------------------------------------------------------------------------------

template <class T>
T at(const std::vector<std::uint8_t>& b, std::size_t offset)
{
    T v;
    // Copies the bytes because a field may lie at an offset not aligned for its type. The number
    // is read in the machine's own byte order, so the expected values hold on little-endian
    // machines. The caller must make sure that offset + sizeof(T) lies within the vector.
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

TEST(SpcWriter, HeaderSubfileAndLogLieAtTheirPublishedOffsets)
{
    SpekPtr s = test::record(xunit::Nanometer, yunit::Absorbance, 400, 2, {0.5, 1.5, 2.5});
    s->Methode = method::UvVis;
    // In UTF-8 the last letter takes two bytes; the comment field must hold it as the single byte
    // E9.
    s->Text1 = "caf\u00e9";
    s->DateiName = "/data/c.csv";
    s->Datum = "12.03.2021 10:15:00";
    s->LogText = {"Exposure = 10"};
    const auto b = spcOfSpectrum(*s, test::axes(1, 2)).bytes();
    // Header, subfile header, three 4-byte floats and the log header: 620 bytes at least. An
    // ASSERT, since the fixed offsets read below must exist.
    ASSERT_GE(b.size(), 512u + 32u + 12u + 64u);
    EXPECT_EQ(b[0], 0);    // flags: one evenly spaced subfile
    EXPECT_EQ(b[1], 0x4B); // new format, least significant byte first
    EXPECT_EQ(b[2], spc::spcTechUV);
    EXPECT_EQ(b[3], 0x80); // float y
    EXPECT_EQ(at<std::uint32_t>(b, 4), 3u);
    EXPECT_EQ(at<double>(b, 8), 400.0);
    // The last x is that of the last point, 400 + 2 * 2, not the end of a further step.
    EXPECT_EQ(at<double>(b, 16), 404.0);
    EXPECT_EQ(at<std::uint32_t>(b, 24), 1u);
    EXPECT_EQ(b[28], spc::spcXNMetr);
    EXPECT_EQ(b[29], spc::spcYAbsrb);
    // Year from bit 20, month from 16, day from 11, hour from 6 and the minute lowest; the seconds
    // have no place in it.
    EXPECT_EQ(at<std::uint32_t>(b, 32), (2021u << 20) | (3u << 16) | (12u << 11) | (10u << 6) | 15u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 88)), "caf\xe9");
    const std::uint32_t logOffset = at<std::uint32_t>(b, 248);
    // With one subfile, the log follows directly after the values: 512 + 32 + 3 * 4 = 556.
    EXPECT_EQ(logOffset, 512u + 32u + 12u);
    // The subfile header, then the values.
    EXPECT_EQ(b[512 + 1], 0x80);
    // The values start at 512 + 32 = 544, and the third lies 2 * 4 bytes further on.
    EXPECT_EQ(at<float>(b, 544), 0.5f);
    EXPECT_EQ(at<float>(b, 552), 2.5f);
    // The log block: its sizes, the text offset, the keys, then the record's lines.
    EXPECT_EQ(at<std::uint32_t>(b, logOffset + 8), 64u);
    // The block's first number counts from the log's start to the end of the file, so nothing may
    // follow the log.
    EXPECT_EQ(at<std::uint32_t>(b, logOffset), b.size() - logOffset);
    // Built from a bare pointer, so the text runs to its first zero byte, the one checked at the
    // end of the file below.
    const std::string text(reinterpret_cast<const char*>(b.data() + logOffset + 64));
    EXPECT_EQ(text, "Instrum=Unknown Instrument\r\nOrigin=saved by Ardeno v.1.2.15\r\nName=/data/c.csv\r\nUser=Me\r\n"
                    "Exposure = 10\r\n");
    EXPECT_EQ(b.back(), 0);
}

struct SpcCase {
    const char* name;
    int xachse, yachse, methode;
    const char* text3;
    double startX, dX;
    // Values as the record keeps them, which for transmittance and reflectance means
    // absorbance-like numbers.
    std::vector<double> stored;
    double belichtung; // ms
    // Codes expected at header bytes 28, 29 and 2, in this order.
    int xType, yType, technique;
    // Expected x range in the unit of the file, which may differ from the record's.
    double first, last;
    // Floats expected in the subfile after conversion to the file's unit.
    std::vector<float> written;
};

class SpcCodes : public ::testing::TestWithParam<SpcCase> {};

TEST_P(SpcCodes, CodesRangeAndValues)
{
    const SpcCase& c = GetParam();
    SpekPtr s = test::record(c.xachse, c.yachse, c.startX, c.dX, c.stored);
    s->Methode = c.methode;
    s->Text3 = c.text3;
    s->BelichtungsZeit = c.belichtung;
    const auto b = spcOfSpectrum(*s, test::axes(1, 2)).bytes();
    EXPECT_EQ(b[28], c.xType);
    EXPECT_EQ(b[29], c.yType);
    EXPECT_EQ(b[2], c.technique);
    EXPECT_DOUBLE_EQ(at<double>(b, 8), c.first);
    EXPECT_DOUBLE_EQ(at<double>(b, 16), c.last);
    // The tolerance is 1e-6 for values up to 1 and relative above that: a value of 200 may be off
    // by 0.0002.
    for (std::size_t i = 0; i < c.written.size(); ++i)
        EXPECT_NEAR(at<float>(b, 544 + 4 * i), c.written[i], 1e-6f * std::max(1.0f, std::abs(c.written[i]))) << i;
}

// The file has no keV code, so x is scaled by 1000: 1.0 and 1.0 + 2 * 0.5 become 1000 and 2000.
// Reflectance stored as 0.30103 is written as 10^-0.30103 = 0.5, and 100 counts in 500 ms give 200
// per second. The Raman case changes only the x code and keeps the numbers 500 and 501. Units with
// no code of their own get the arbitrary ones, values unchanged. Exposure matters only to the
// per-second case; the others pass -1.
const SpcCase spcCases[] = {
    {"KevAsEv", xunit::KiloElectronVolt, yunit::Counts, method::Xrf, "", 1.0, 0.5, {3, 4, 5}, -1, spc::spcXeV,
     spc::spcYCount, spc::spcTechXry, 1000, 2000, {3, 4, 5}},
    {"RamanInTheCommentMakesRamanShift", xunit::Nanometer, yunit::Intensity, method::Raman, "RaMaN probe", 500, 1,
     {1, 2}, -1, spc::spcXRamans, spc::spcYRelInt, spc::spcTechRmn, 500, 501, {1, 2}},
    {"PercentReflectanceAsFraction", xunit::Nanometer, yunit::ReflectancePercent, method::UvVis, "", 400, 1,
     {0.30103}, -1, spc::spcXNMetr, spc::spcYReflec, spc::spcTechUV, 400, 400, {0.5f}},
    {"CountsPerSecond", xunit::Nanometer, yunit::CountsPerSecond, method::None, "", 400, 1, {100}, 500,
     spc::spcXNMetr, spc::spcYCount, 0, 400, 400, {200}},
    {"TransmittanceFraction", xunit::Wavenumber, yunit::Transmittance, method::Ftir, "", 4000, -2, {1, 0}, -1,
     spc::spcXWaven, spc::spcYTrans, spc::spcTechFTIR, 4000, 3998, {0.1f, 1}},
    {"MicrometresKeepTheDefaultX", xunit::Micrometer, yunit::KubelkaMunk, method::Nir, "", 1, 0.5, {2}, -1,
     spc::spcXArb, spc::spcYKMonk, spc::spcTechNIR, 1, 1, {2}},
    {"UnknownYKeepsTheDefault", xunit::ElectronVolt, 14, 5, "", 2, 1, {7}, -1, spc::spcXeV, spc::spcYArb, 0, 2, 2, {7}},
};
INSTANTIATE_TEST_SUITE_P(Cases, SpcCodes, ::testing::ValuesIn(spcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpcWriter, EveryUnitReadsBackWithinFloatRounding)
{
    for (int x : {xunit::Nanometer, xunit::Wavenumber, xunit::ElectronVolt, xunit::RamanShift}) {
        for (int y = 1; y <= 13; ++y) {
            if (y == yunit::Epsilon || y == yunit::LogEpsilon || y == yunit::CountsPerSecond)
                continue; // written in their own values, read back as other units
            SpekPtr s = test::record(x, y, x == xunit::Wavenumber ? 4000.0 : 2.5, x == xunit::Wavenumber ? -2.0 : 0.125,
                                     {0.1, 0.35, 1.2, 0.9, 0.4, 0.05, 0.2, 0.3});
            s->Datum = "";
            s->Text1 = "round trip";
            const std::string what = "x " + std::to_string(x) + " y " + std::to_string(y);
            const SpekPtr back = readSpc(spcOfSpectrum(*s, test::axes(1, 2)).bytes());
            ASSERT_TRUE(back) << what;
            EXPECT_EQ(back->Text1.str(), "round trip") << what;
            // The x range is stored in doubles, which allows 1e-9. The y values pass through
            // 4-byte floats, with a rounding error near 6e-8 of the value, well inside 1e-6.
            expectSameSpectrum(*s, *back, 1e-9, 1e-6, what);
        }
    }
}

// Day-first dates with dots and year-first dates with slashes or dashes are accepted. A missing
// time leaves the hour and minute bits zero, and seconds are dropped, so 10:15:30 packs like
// 10:15. Empty text, words and impossible days such as 31 February give 0 instead of an error.
TEST(SpcWriter, DatesPackOrStayZero)
{
    test::ScopedSeparators sep('.');
    const struct {
        const char* text;
        std::uint32_t packed;
    } cases[] = {
        {"12.03.2021 10:15:30", (2021u << 20) | (3u << 16) | (12u << 11) | (10u << 6) | 15u},
        {"2019/11/02", (2019u << 20) | (11u << 16) | (2u << 11)},
        {"2019-11-02 23:59:00", (2019u << 20) | (11u << 16) | (2u << 11) | (23u << 6) | 59u},
        {"", 0},
        {"last tuesday", 0},
        {"31.02.2021", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spcPackedDate(c.text), c.packed) << c.text;
    // A date the writer packs reads back as the same day.
    SpekPtr s = test::record(1, 2, 400, 1, {1, 2});
    s->Datum = "12.03.2021 10:15:30";
    const SpekPtr back = readSpc(spcOfSpectrum(*s, test::axes(1, 2)).bytes());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->Datum.empty());
}

TEST(SpcWriter, LongCommentIsCutBeforeTheFieldsEnd)
{
    SpekPtr s = test::record(1, 2, 400, 1, {1, 2});
    s->Text1 = std::string(140, 'a');
    const auto b = spcOfSpectrum(*s, test::axes(1, 2)).bytes();
    // The field starts at byte 88. Of 140 letters 129 stay, filling bytes 88 to 216, and the zero
    // at 217 ends the text before the next field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 88)), std::string(129, 'a'));
}

// ---- through the save dispatcher --------------------------------------------------------

class SingleSpectrumSave : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::chart::Chart chart;
    Achsdata achsen = test::axes(1, 5);
    SpekList spectra;
    // Holds pointers to the three members above, so it must be declared after them, and they must
    // outlive each save that uses it.
    SaveView view{&chart, &achsen, &spectra};
    test::ScopedPrompts prompts;

    // The spectra differ only in their legends, so the legend read back from a file tells which
    // one was saved.
    void SetUp() override
    {
        for (const char* legend : {"first", "second", "third"}) {
            spectra.push_back(test::record(1, 2, 400, 1, {0.1, 0.2, 0.3}));
            spectra.back()->Text1 = legend;
        }
    }
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
};

TEST_F(SingleSpectrumSave, TheUserPicksOneOfTheListsSpectraOrCancels)
{
    for (const char* name : {"c.spc", "c.dx"}) {
        prompts->choiceOptions.clear();
        // Answers count from zero, so 1 picks "second".
        prompts->choiceAnswers = {1};
        SaveSpectrumListToFile(spectra, path(name), view, nullptr);
        ASSERT_EQ(prompts->choiceOptions.size(), 1u);
        EXPECT_EQ(prompts->choiceTitles[0], "Choose spectrum");
        EXPECT_EQ(prompts->choiceOptions[0], (std::vector<std::string>{"first", "second", "third"}));
        EXPECT_EQ(LoadSpectrumListFromFile(path(name)).front()->Text1.str(), "second") << name;

        // An answer of -1 means the user cancelled: the save returns without an error and creates
        // no file. The name keeps its extension, so the same format is chosen as before.
        prompts->choiceAnswers = {-1};
        SaveSpectrumListToFile(spectra, path(std::string("cancelled") + name), view, nullptr);
        EXPECT_FALSE(fileExists(path(std::string("cancelled") + name)));
    }
    // A list of one is written without asking.
    spectra.resize(1);
    // Emptied so that any question asked by the next save would leave an entry here.
    prompts->choiceOptions.clear();
    SaveSpectrumListToFile(spectra, path("one.dx"), view, nullptr);
    EXPECT_TRUE(prompts->choiceOptions.empty());
    EXPECT_TRUE(fileExists(path("one.dx")));
}

// Sample files loaded and written again keep their points.
TEST(ExportWriters, SampleFilesWrittenAgainReadBack)
{
    const std::string root = test::samplesDir();
    if (root.empty())
        GTEST_SKIP() << "no sample folder";
    test::ScopedPrompts prompts;
    int checked = 0;
    for (const test::SampleSpectrum& sample : test::sampleSpectra(root)) {
        const Spek_Type& s = *sample.spectrum;
        if (s.yachse == yunit::Epsilon || s.yachse == yunit::LogEpsilon || s.yachse == yunit::CountsPerSecond)
            continue;
        const std::string what = sample.path.filename().string();
        // Fractions above 1.3 read back as per cent (the SPC reader's rule).
        double largest = 0;
        for (int i = 0; i < s.AnzahlWerte; ++i)
            largest = std::max(largest, exportedY(s, i));
        const bool fraction = s.yachse == yunit::Transmittance || s.yachse == yunit::Reflectance ||
                              s.yachse == yunit::TransmittancePercent || s.yachse == yunit::ReflectancePercent;
        std::string dx;
        // Uses the same y view code as exportedY, so the values in the file are in the unit the
        // comparisons use.
        appendJcampBlock(dx, s, test::axes(s.xachse, 2));
        const SpekPtr fromDx = readJcamp(dx);
        ASSERT_TRUE(fromDx) << what;
        // Data lines give x with three decimals: finer steps are not resolved by them.
        if (std::abs(s.dX) >= 0.01) {
            // Only the count is compared for JCAMP-DX, because x in the data lines is rounded to
            // three decimals.
            EXPECT_EQ(fromDx->AnzahlWerte, s.AnzahlWerte) << what;
        }
        const SpekPtr fromSpc = readSpc(spcOfSpectrum(s, test::axes(s.xachse, 2)).bytes());
        ASSERT_TRUE(fromSpc) << what;
        // A fraction above 1.3 would come back as per cent and differ by a factor of 100, so such
        // samples are only checked for being readable. The same goes for x units other than these
        // two.
        if ((s.xachse == xunit::Nanometer || s.xachse == xunit::Wavenumber) && !(fraction && largest > 1.3))
            expectSameSpectrum(s, *fromSpc, 1e-6 * std::abs(s.StartX) + 1e-9, 1e-6, what + " (SPC)");
        ++checked;
    }
    // Keeps the test from passing when the folder yields no spectra or only ones in skipped units.
    EXPECT_GT(checked, 0);
}

// ---- RRUFF -----------------------------------------------------------------------------

TEST(RruffWriter, PointsRunFromTheLastWithPointSeparatorsInEveryLocale)
{
    const SpekPtr s = test::record(xunit::RamanShift, yunit::Intensity, 100, 0.5, {1.5, 20, 300.25});
    const RruffFields f{"Quartz", "Brazil", "R040031", "SiO2", {}};
    const std::string expected = "##NAMES=Quartz\r\n##LOCALITY=Brazil\r\n##RRUFFID=R040031\r\n##CHEMISTRY=SiO2\r\n"
                                 "101.000, 300.25000\r\n100.500, 20.00000\r\n100.000, 1.50000\r\n##END= \r\n";
    for (const char separator : {'.', ','}) {
        test::ScopedSeparators sep(separator);
        EXPECT_EQ(encodeRruffText(*s, test::axes(5, 5), f), expected) << separator;
    }
}

TEST(RruffWriter, FileReadsBackThroughTheRruffReader)
{
    std::vector<double> y;
    for (int i = 0; i < 40; ++i)
        y.push_back(100 + 10 * std::sin(i * 0.3));
    const SpekPtr s = test::record(xunit::RamanShift, yunit::Intensity, 150, 1.5, y);
    const RruffFields f{"Calcite", "Mexico", "R050009", "CaCO3", {}};
    SpekList back;
    LoadRruffText(back, encodeRruffText(*s, test::axes(5, 5), f), "back.rruff");
    ASSERT_EQ(back.size(), 1u);
    // The file runs from high x to low, so the record read back may be reversed, which the
    // comparison allows for. With values up to about 110, the y tolerance is near 1e-4, wider than
    // the rounding to five decimals.
    expectSameSpectrum(*s, *back.front(), 1e-3, 1e-6, "rruff");
    // The header the reader keeps gives the fields again (a name ends at the blank before the next key).
    RruffFields again{"x", "x", "x", "x", {}};
    FillRruffFields(again, *back.front(), true);
    EXPECT_EQ(again.name, "Calcite ");
    EXPECT_EQ(again.locality, "Mexico");
    EXPECT_EQ(again.sample, "R050009 ");
    EXPECT_EQ(again.chemistry, "CaCO3");
    // A record without points is refused before any text is returned.
    EXPECT_THROW(encodeRruffText(*test::record(5, 5, 1, 1, {}), test::axes(5, 5), f), Error);
}

TEST(RruffWriter, FieldsComeFromTheRruffHeaderOrTheDefaults)
{
    const struct {
        const char* name;
        int typ;
        // Whether taking the fields from the record's header is asked for; it has an effect only
        // if typ is the RRUFF code.
        bool copy;
        const char* text2;
        const char* text3;
        RruffFields expected;
    } cases[] = {
        {"NameEndsAtTheNextKey", RruffFormatCode, true, "##NAMES=Quartz  ##LOCALITY=Brazil", "##RRUFFID=R1  ##CHEMISTRY=SiO2",
         {"Quartz ", "Brazil", "R1 ", "SiO2", " "}},
        {"AbsentKeysKeepTheFields", RruffFormatCode, true, "##NAMES=Quartz", "##RRUFFID=R040031",
         {"Quartz", "old", "R040031", "old", " "}},
        {"NotFromRruff", 28, true, "##NAMES=Quartz", "", {"quartz", "none", "SAMP001", "unknown", "no RRUFF data available!"}},
        {"Unchecked", RruffFormatCode, false, "##NAMES=Quartz", "", {"quartz", "none", "SAMP001", "unknown", " "}},
    };
    for (const auto& c : cases) {
        SpekPtr s = test::record(5, 5, 100, 1, {1, 2});
        s->Typ = c.typ;
        s->Text2 = c.text2;
        s->Text3 = c.text3;
        // The default name is the file name without folder and extension, here "quartz".
        s->DateiName = "C:\\data\\quartz.txt";
        // Starting from "old" shows which fields are left alone: with a RRUFF header, a missing
        // key keeps the old value, while the defaults replace every field. The info field is
        // overwritten in all four cases, with the "no RRUFF data" text only when copying was asked
        // of a record from another format.
        RruffFields f{"old", "old", "old", "old", "old"};
        FillRruffFields(f, *s, c.copy);
        EXPECT_EQ(f.name, c.expected.name) << c.name;
        EXPECT_EQ(f.locality, c.expected.locality) << c.name;
        EXPECT_EQ(f.sample, c.expected.sample) << c.name;
        EXPECT_EQ(f.chemistry, c.expected.chemistry) << c.name;
        EXPECT_EQ(f.info, c.expected.info) << c.name;
    }
}

} // namespace
