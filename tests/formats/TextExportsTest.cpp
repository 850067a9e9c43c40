/*
 * Checks the exact text that the DAT, CSV and clipboard writers produce for small spectra built in
 * memory. A test typically fills a SpekList with named records, passes it on as raw pointers
 * through ptrs, and compares the rows that lines cuts from the result with literal ones, so
 * digits, separators, header words and row counts are fixed together. The refusal tests go through
 * SaveDatFile and SaveCsvFile instead and look at the error text and at what is on disk
 * afterwards. The number separators are shared state behind numberSettings(), so a test that
 * changes them has to put them back before the next one runs.
 */
#include "formats/ClipboardTable.h"
#include "formats/TextExports.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"

#include "support/Records.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace ardeno;
using test::axes;
using test::record;

namespace {

// Cuts at CR LF pairs and drops them. Text after the last pair is not returned but fails the check
// on `from`; a lone LF stays inside its row, where the comparison shows it. Empty text gives no
// rows and passes.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t crlf; (crlf = text.find("\r\n", from)) != std::string::npos; from = crlf + 2)
        out.push_back(text.substr(from, crlf - from));
    EXPECT_EQ(from, text.size()) << "every line ends with CR LF";
    return out;
}

// The pointers do not own the records: the list must outlive the call they are passed to, and
// replacing an element makes its pointer stale.
std::vector<const Spek_Type*> ptrs(const SpekList& list)
{
    std::vector<const Spek_Type*> p;
    for (const SpekPtr& s : list)
        p.push_back(s.get());
    return p;
}

// Takes the pointer by value and hands it back, so that a record can be built, labelled and pushed
// in one expression.
SpekPtr named(SpekPtr s, const char* legend)
{
    s->Text1 = legend;
    return s;
}

// ---- DAT ---------------------------------------------------------------------------------

TEST(DatTable, FinestStepGridInNanometresWithDashesOutsideEachSpectrum)
{
    // A covers 400 to 402 and B 401 to 403. The finest step, 0.5, gives (403 - 400) / 0.5 = 6
    // rows, so the axis end 403 gets no row although B has a point there. B at 401.5 lies halfway
    // between its points 1 and 2, hence 1.5.
    SpekList list;
    list.push_back(named(record(1, 2, 400, 0.5, {0.1, 0.2, 0.3, 0.4, 0.5}), "A"));
    list.push_back(named(record(1, 2, 401, 1, {1, 2, 3}), "B"));
    const auto rows = lines(encodeDatTable(ptrs(list), axes(1, 2), 400, 403, 1));
    const std::vector<std::string> expected = {
        "Wavelength [nm]\tWavenumbers [1/cm]\tA\tB",
        "400.000\t25000.00\t0.1\t-",
        "400.500\t24968.79\t0.2\t-",
        "401.000\t24937.66\t0.3\t1",
        "401.500\t24906.60\t0.4\t1.5",
        "402.000\t24875.62\t0.5\t2",
        "402.500\t24844.72\t-\t2.5",
    };
    EXPECT_EQ(rows, expected);

    test::ScopedSeparators comma(',');
    const auto commaRows = lines(encodeDatTable(ptrs(list), axes(1, 2), 400, 403, 1));
    // Only the decimal sign changes; the columns stay separated by tabs.
    EXPECT_EQ(commaRows[4], "401,500\t24906,60\t0,4\t1,5");
}

TEST(DatTable, StepOptionChoosesFixedFinestOrCoarsestStep)
{
    // Both records run from 400 to 420, with steps of 0.5 and 2, so the row count alone tells
    // which step was taken.
    SpekList list;
    list.push_back(named(record(1, 2, 400, 0.5, std::vector<double>(41, 1.0)), "A"));
    list.push_back(named(record(1, 2, 400, 2, std::vector<double>(11, 1.0)), "B"));
    // Option 0 gives 20 rows, a fixed step of 1 that neither record has; 1 gives 20 / 0.5 = 40 and
    // 2 gives 20 / 2 = 10. The unlisted option 7 acts like 1.
    struct Case {
        int option;
        std::size_t rows; // Round(20 / step)
    } cases[] = {{0, 20}, {1, 40}, {2, 10}, {7, 40}};
    for (const Case& c : cases)
        EXPECT_EQ(lines(encodeDatTable(ptrs(list), axes(1, 2), 400, 420, c.option)).size(), c.rows + 1)
            << "option " << c.option;
}

TEST(DatTable, WavenumberViewRunsDownFromTheAxisMaximumWhicheverWayASpectrumIsStored)
{
    // The same curve stored in both directions, so the two columns must agree row by row. The
    // range gives 30 / 10 = 3 rows from 1000 down, which leaves 970 out. 1e7 / 980 is 10204.0816,
    // but the expected cell has seven significant digits filled up with a zero: 10204.080.
    SpekList list;
    list.push_back(named(record(2, 2, 1000, -10, {1, 2, 3, 4}), "down"));
    list.push_back(named(record(2, 2, 970, 10, {4, 3, 2, 1}), "up"));
    const auto rows = lines(encodeDatTable(ptrs(list), axes(2, 2), 970, 1000, 1));
    const std::vector<std::string> expected = {
        "Wavelength [nm]\tWavenumbers [1/cm]\tdown\tup",
        "10000.000\t1000.00\t1\t1",
        "10101.010\t990.00\t2\t2",
        "10204.080\t980.00\t3\t3",
    };
    EXPECT_EQ(rows, expected);
}

TEST(DatTable, WavenumberSpectrumStoredUpwardGivesRowsInANanometreView)
{
    // 20000 and 25000 1/cm are 500 and 400 nm: the mean spacing is 50 nm, whichever way x runs.
    SpekList list;
    list.push_back(named(record(2, 2, 20000, 5000, {1, 2}), "A"));
    const auto rows = lines(encodeDatTable(ptrs(list), axes(1, 2), 400, 500, 1));
    // Stops here if rows are absent, since the checks below index them. The range gives 100 / 50 =
    // 2 rows and the header makes three.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(0, 17), "400.000\t25000.00\t");
    // 400 nm is the very edge of the spectrum, its last stored point. It must count as inside and
    // not get a dash.
    EXPECT_NE(rows[1].back(), '-');
    EXPECT_EQ(rows[2].substr(0, 8), "450.000\t");
}

TEST(DatTable, RowsEqualToThePreviousOneAreLeftOutOnFallingAxesOnly)
{
    // A step of 1e-5 1/cm is below the columns' precision: rows repeat until the spectrum ends.
    SpekList list;
    // The range holds 0.00015 / 0.00001 = 15 steps. The first four rows print alike and shrink to
    // one; the rest, past the last point, differ from it by the dash and shrink to one as well.
    list.push_back(named(record(2, 2, 1000, -0.00001, {1, 1, 1, 1}), "A"));
    const auto rows = lines(encodeDatTable(ptrs(list), axes(2, 2), 999.99985, 1000, 1));
    const std::vector<std::string> expected = {"Wavelength [nm]\tWavenumbers [1/cm]\tA", "10000.000\t1000.00\t1",
                                               "10000.000\t1000.00\t-"};
    EXPECT_EQ(rows, expected);
    SpekList nm;
    nm.push_back(named(record(1, 2, 400, 0.00001, {1, 1, 1, 1}), "A"));
    // Four rows with the same printed text plus the header: on a rising axis the repeats stay.
    EXPECT_EQ(lines(encodeDatTable(ptrs(nm), axes(1, 2), 400, 400.00004, 1)).size(), 5u);
}

TEST(DatTable, AxesWithoutRowsWriteTheHeaderOnly)
{
    SpekList list;
    list.push_back(named(record(1, 2, 400, 1, {1, 2, 3}), "A"));
    struct Case {
        int xTyp;
        std::string header;
    } cases[] = {
        {7, "Wavelength [nm]\tWavenumbers [1/cm]\tFrequency [THz]\tA\r\n"},
        {8, "\tA\r\n"},
        {4, ""}, // has rows; its header carries the micro sign as one byte
    };
    for (const Case& c : cases) {
        // The range is 400 to 403 nm written in micrometres, so of these axis types 4 is the one
        // that meets the spectrum and gives rows. For it just the header up to the first legend is
        // compared.
        const std::string text = encodeDatTable(ptrs(list), axes(c.xTyp, 2), 0.4, 0.403, 1);
        if (c.xTyp == 4)
            EXPECT_EQ(text.substr(0, text.find("\tA")), "Wavelength [nm]\tWavelength [\xB5m]\tWavenumbers [1/cm]");
        else
            EXPECT_EQ(text, c.header);
    }
}

TEST(DatTable, AZeroStepOrTooManyRowsIsRefusedAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/t.dat";
    // Puts known content in place, so that a refused save which had already truncated or replaced
    // the file would show up below.
    writeFileAtomically(file, std::string_view("old"));
    struct Case {
        const char* name;
        double dX;
        double max;
        const char* text;
    } cases[] = {
        {"zero step", 0, 410, "the x step is 0"},
        {"one-point reference in another unit", 0, 410, "the x step is 0"},
        {"too many rows", 1e-6, 500, "exceed the limit of 10000000 rows"},
    };
    for (const Case& c : cases) {
        SpekList list;
        // This case ignores the table's dX: its record has a step of 10 in 1/cm, but in a
        // nanometre view the step is the mean spacing of the converted points, and a single point
        // has none.
        if (std::string(c.name).starts_with("one-point"))
            list.push_back(named(record(2, 2, 20000, 10, {1}), "A")); // override from one point
        else
            list.push_back(named(record(1, 2, 400, c.dX, {1, 2}), "A"));
        try {
            SaveDatFile(ptrs(list), file, axes(1, 2), 400, c.max, 1);
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(readWholeFile(file), std::vector<std::uint8_t>({'o', 'l', 'd'})) << c.name;
    }
}

// ---- CSV ---------------------------------------------------------------------------------

TEST(CsvTable, SpectraOnOneGridShareTheFirstXColumn)
{
    SpekList list;
    list.push_back(named(record(1, 2, 400, 1, {0.1, 0.2}), "A"));
    list.push_back(named(record(1, 2, 400, 1, {0.3, 0.4}), "B"));
    // The comma in this legend would split the cell, so it becomes a space; with the space already
    // there the header shows two.
    list.push_back(named(record(1, 2, 400, 1, {0.5, 0.6}), "C, D"));
    const std::vector<std::string> expected = {
        ",A,B,C  D,",
        "Wavelength [nm],Absorbance,absorbance,absorbance,",
        "400.000,0.1,0.3,0.5,",
        "401.000,0.2,0.4,0.6,",
    };
    EXPECT_EQ(lines(encodeCsvTable(ptrs(list))), expected);

    test::ScopedSeparators comma(',');
    EXPECT_EQ(lines(encodeCsvTable(ptrs(list)))[2], "400,000;0,1;0,3;0,5;");
}

TEST(CsvTable, SpectraOfDifferentLengthsGetPairsAndEmptyCellsBelowTheirEnd)
{
    SpekList list;
    list.push_back(named(record(1, 2, 400, 1, {0.1, 0.2, 0.3}), "A"));
    // Another x unit as well as another length, so each spectrum gets its own x column. The
    // micrometre column has six decimals where the nanometre column has three.
    list.push_back(named(record(4, 5, 0.5, 0.001, {7, 8}), "B"));
    const std::string text = encodeCsvTable(ptrs(list));
    const std::vector<std::string> expected = {
        ",A,,B,",
        "Wavelength [nm],Absorbance,Wavelength [\xB5m],intensity,",
        "400.000,0.1,0.500000,7,",
        "401.000,0.2,0.501000,8,",
        "402.000,0.3,,,",
    };
    EXPECT_EQ(lines(text), expected);
}

TEST(CsvTable, SeparatorAvoidsTheDecimalSeparator)
{
    // The list separator is used unless it equals the decimal sign, even if it equals the
    // thousands sign. Otherwise a decimal comma leads to a semicolon, and a decimal point to a
    // comma, or to a space when the comma already separates thousands.
    struct Case {
        char decimal, thousands, list, expected;
    } cases[] = {
        {'.', ',', '.', ' '}, {'.', ' ', '.', ','}, {',', '.', ',', ';'}, {'.', ',', ',', ','}, {',', '.', ';', ';'},
    };
    // A copy, written back after the loop. The loop uses EXPECT and not ASSERT, because a failed
    // ASSERT would return early and leave the changed separators to later tests.
    const NumberSettings saved = numberSettings();
    for (const Case& c : cases) {
        numberSettings().DecimalSeparator = c.decimal;
        numberSettings().ThousandSeparator = c.thousands;
        numberSettings().ListSeparator = c.list;
        EXPECT_EQ(csvSeparator(), c.expected) << c.decimal << c.thousands << c.list;
    }
    numberSettings() = saved;
}

TEST(CsvTable, ValuesAreWrittenInEachSpectrumsOwnUnit)
{
    // Transmittance and reflectance are stored as negative logarithms: 1 gives 10^-1 = 0.1, or 10
    // in percent. Counts per second are 50 * 1000 / 500 = 100, and an exposure of 0 gives 0
    // instead of a division. Epsilon is 0.5 / 0.002 = 250, its logarithm log10(0.2 / 0.002) = 2.
    struct Case {
        const char* name;
        int yachse;
        double stored;
        // Position matters because further columns can have fewer digits than the first: the
        // derivative is 0.123457 in first place and 0.12346 after another spectrum.
        bool first;
        const char* expected;
        const char* tag = "unknown";
        double exposure = -1, conc = 0;
    } cases[] = {
        {"transmittance", 1, 1, true, "0.1"},
        {"reflectance", 6, 0.30103, false, "0.5"},
        {"percent transmittance", 12, 1, true, "10"},
        {"absorbance, 7 digits", 2, 0.123456789, true, "0.1234568"},
        {"intensity, 8 digits", 5, 1234.56789, false, "1234.5679"},
        {"counts per second", 10, 50, true, "100", "unknown", 500},
        {"counts per second without exposure", 10, 50, true, "0", "unknown", 0},
        {"epsilon", 3, 0.5, true, "250", "unknown", -1, 0.002},
        {"log epsilon", 4, 0.2, true, "2", "unknown", -1, 0.002},
        {"derivative, first", 1, 0.123456789, true, "0.123457", "derivative"},
        {"derivative, further", 1, 0.123456789, false, "0.12346", "derivative"},
        {"unknown unit keeps the stored value", -1, 0.123456789, true, "0.12345679"},
    };
    for (const Case& c : cases) {
        SpekList list;
        if (!c.first)
            list.push_back(named(record(1, 2, 400, 1, {0.5}), "first"));
        list.push_back(named(record(1, c.yachse, 400, 1, {c.stored}), "x"));
        list.back()->Text4 = c.tag;
        list.back()->BelichtungsZeit = c.exposure;
        list.back()->Konzentration = c.conc;
        const std::string row = lines(encodeCsvTable(ptrs(list))).at(2);
        // The row ends with a separator, so the search starts one character before it and finds
        // the one in front of the last cell. The cell keeps its trailing comma, which the
        // comparison adds too.
        const std::string cell = row.substr(row.rfind(',', row.size() - 2) + 1, std::string::npos);
        EXPECT_EQ(cell, std::string(c.expected) + ",") << c.name;
    }
}

TEST(CsvTable, FineStepsGetMoreXDecimals)
{
    SpekList list;
    list.push_back(named(record(1, 2, 400, 0.001, {1, 2}), "A"));
    EXPECT_EQ(lines(encodeCsvTable(ptrs(list)))[3], "400.001000,2,");
}

TEST(CsvTable, SpectraWithAndWithoutClockTimesShareTheHeaderLines)
{
    SpekList list;
    list.push_back(named(record(1, 2, 400, 1, {0.1}), "A"));
    // Another start gives B its own x column, and its second point leaves A's cells empty in the
    // last row. Only B has a clock time, so A's place in the time line stays blank.
    list.push_back(named(record(1, 2, 500, 1, {0.2, 0.3}), "B"));
    list[1]->Typ = 18;
    list[1]->Datum = "12.03.2024 10:15:30";
    const std::vector<std::string> expected = {
        ",A,,B,",
        "Time,,10:15:30,,",
        "Wavelength [nm],Absorbance,Wavelength [nm],absorbance,",
        "400.000,0.1,500.000,0.2,",
        ",,501.000,0.3,",
    };
    EXPECT_EQ(lines(encodeCsvTable(ptrs(list))), expected);
}

TEST(CsvTable, UndefinedEpsilonIsRefusedWithoutWritingAFile)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/e.csv";
    struct Case {
        const char* name;
        int yachse;
        double conc;
        double stored;
    } cases[] = {{"epsilon without concentration", 3, 0, 1}, {"log epsilon of zero", 4, 0.1, 0}};
    // The first case would divide by a concentration of 0, the second would take the logarithm of
    // 0 / 0.1. The error has to carry the legend, so that the user can tell which spectrum is
    // meant.
    for (const Case& c : cases) {
        SpekList list;
        list.push_back(named(record(1, c.yachse, 400, 1, {c.stored}), "Probe 7"));
        list.back()->Konzentration = c.conc;
        try {
            SaveCsvFile(ptrs(list), file);
            ADD_FAILURE() << c.name;
        } catch (const MathError& e) {
            EXPECT_NE(std::string(e.what()).find("\"Probe 7\""), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fileExists(file)) << c.name;
    }
}

// ---- clipboard table ---------------------------------------------------------------------

TEST(ClipboardTable, CommonAxisHasOneXColumnWithFirstSpectrumDigits)
{
    SpekList list;
    list.push_back(named(record(1, 2, 400, 1, {0.12345671, 1}), "Sample A"));
    // A tab in a legend would start a new column, so it is written as a space. As the second
    // spectrum this one gets five significant digits, the first one seven.
    list.push_back(named(record(1, 2, 400, 1, {0.234567, 2}), "Sample\tB"));
    const std::vector<std::string> expected = {
        "\tSample A\tSample B\t",
        "Wavelength [nm]\tAbsorbance\tAbsorbance\t",
        "400.000\t0.1234567\t0.23457\t",
        "401.000\t1\t2\t",
    };
    EXPECT_EQ(lines(buildClipboardTable(ptrs(list), axes(1, 2))), expected);
    EXPECT_TRUE(buildClipboardTable({}, axes(1, 2)).empty());

    test::ScopedSeparators comma(',');
    EXPECT_EQ(lines(buildClipboardTable(ptrs(list), axes(1, 2)))[2], "400,000\t0,1234567\t0,23457\t");
}

TEST(ClipboardTable, ValuesInOwnUnitsAndPairsForDifferentAxes)
{
    // An unknown unit gives empty cells here, whereas the CSV table writes the stored value.
    // Intensity has eight significant digits in the first column and five in a further one.
    struct Case {
        const char* name;
        int yachse;
        double stored;
        double exposure;
        const char* first;   // as the first spectrum
        const char* further; // as a further one
    } cases[] = {
        {"transmittance", 1, 0.30103, -1, "0.5", "0.5"},
        {"percent transmittance", 12, 0.30103, -1, "50", "50"},
        {"counts per second without exposure", 10, 40, 0, "0", "0"},
        {"intensity", 5, 1234.56789, -1, "1234.5679", "1234.6"},
        {"unknown unit", -1, 3, -1, "", ""},
    };
    for (const Case& c : cases) {
        SpekList list;
        list.push_back(named(record(1, c.yachse, 400, 1, {c.stored}), "a"));
        list.back()->BelichtungsZeit = c.exposure;
        // The different start forces x and y pairs, and the second point makes a row in which the
        // first spectrum's two cells must be empty.
        list.push_back(named(record(1, c.yachse, 300, 1, {c.stored, c.stored}), "b"));
        list.back()->BelichtungsZeit = c.exposure;
        const auto rows = lines(buildClipboardTable(ptrs(list), axes(1, 2)));
        EXPECT_EQ(rows[0], "\ta\t\tb\t") << c.name;
        EXPECT_EQ(rows[2], "400.000\t" + std::string(c.first) + "\t300.000\t" + c.further + "\t") << c.name;
        EXPECT_EQ(rows[3], "\t\t301.000\t" + std::string(c.further) + "\t") << c.name;
    }
}

TEST(ClipboardTable, TimeLinesAlignSpectraWithAndWithoutTimes)
{
    SpekList list;
    list.push_back(named(record(1, 2, 400, 1, {1, 2}), "a"));
    list.back()->Zeit = 12.5;
    list.push_back(named(record(1, 2, 400, 1, {3, 4}), "b"));
    const std::vector<std::string> common = {
        "\ta\tb\t",
        "[sec] time since first spec.\t12.5\t\t",
        "Wavelength [nm]\tAbsorbance\tAbsorbance\t",
        "400.000\t1\t3\t",
        "401.000\t2\t4\t",
    };
    EXPECT_EQ(lines(buildClipboardTable(ptrs(list), axes(1, 2))), common);

    // Moving the start turns the shared x column into pairs, so the same time cells must now move
    // to wider columns.
    list[1]->StartX = 500;
    list[1]->Typ = 18;
    // The clock cell is the last eight characters of this text, so a one-digit hour keeps its
    // leading blank.
    list[1]->Datum = "1.2.2024 9:05:01";
    const std::vector<std::string> pairs = {
        "\ta\t\tb\t",
        "Time\t\t\t 9:05:01\t",
        "[sec] time since first spec.\t12.5\t\t\t",
        "Wavelength [nm]\tAbsorbance\tWavelength [nm]\tAbsorbance\t",
        "400.000\t1\t500.000\t3\t",
        "401.000\t2\t501.000\t4\t",
    };
    EXPECT_EQ(lines(buildClipboardTable(ptrs(list), axes(1, 2))), pairs);
}

TEST(ClipboardTable, TransformedSpectrumIsWrittenInTheViewsWavelengths)
{
    // A Raman spectrum made from wavelengths keeps its wavelength grid.
    SpekPtr s = named(record(5, 5, 1000, -1, {10, 20}), "raman");
    s->xtransformtype = 3;
    s->Wl_StartX = 532;
    s->Wl_dX = 0.5;
    // Each value differs by one from its counterpart in the record's own unit, so a row shows
    // which of the two arrays it came from.
    s->WlWerte = {11, 21};
    SpekList list;
    list.push_back(std::move(s));
    const auto rows = lines(buildClipboardTable(ptrs(list), axes(1, 5)));
    EXPECT_EQ(rows[1], "Wavelength [nm]\tIntensity\t");
    EXPECT_EQ(rows[2], "532.000\t11\t");
    EXPECT_EQ(rows[3], "532.500\t21\t");
    // Shown in its own unit, it is written in its own unit.
    EXPECT_EQ(lines(buildClipboardTable(ptrs(list), axes(2, 5)))[2], "1000.000\t10\t");
}

} // namespace
