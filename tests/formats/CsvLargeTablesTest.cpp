// Tables past the reader's look at the header: long ones streamed line by line, wide ones read
// a block of columns at a time. Each spectrum is compared with a plain reading of its column.

#include "formats/CsvReader.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Resample.h"
#include "formats/ReaderSteps.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>


using namespace ardeno;

namespace {

struct Table {
    std::vector<std::vector<std::string>> rows; // data rows, cells as written
    bool sharedX = true;
};

// The cell of spectrum s in a row: y with a shared x column, (x, y) with column pairs.
std::string cellText(int row, int column)
{
    // Every 37th cell is empty and every 41st marked with an X; both give no point.
    if ((row * 7 + column * 3) % 37 == 5)
        return "";
    if ((row * 5 + column) % 41 == 7)
        return "1X";
    return std::to_string((row * 13 + column * 29) % 1000) + "." + std::to_string(column % 10);
}

Table sharedXTable(int rows, int spectra)
{
    Table t;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells{std::to_string(400 + r)};
        // Some rows end early: the spectra past their end get no point there.
        const int width = r % 23 == 11 ? spectra / 2 : spectra;
        for (int s = 0; s < width; ++s)
            cells.push_back(cellText(r, s));
        t.rows.push_back(std::move(cells));
    }
    return t;
}

Table pairTable(int rows, int spectra)
{
    Table t;
    t.sharedX = false;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        for (int s = 0; s < spectra; ++s) {
            cells.push_back(std::to_string(400 + r) + ".5");
            cells.push_back(cellText(r, s));
        }
        t.rows.push_back(std::move(cells));
    }
    return t;
}

std::string text(const Table& t, int spectra, const std::string& lineEnd)
{
    std::string out = "nm";
    for (int s = 0; s < (t.sharedX ? spectra : 2 * spectra - 1); ++s)
        out += ",s" + std::to_string(s);
    out += lineEnd;
    for (const auto& row : t.rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out += (c ? "," : "") + row[c];
        out += lineEnd;
    }
    return out;
}

// Spectrum s read plainly: the points of its column, put on the grid as every reader does.
std::vector<double> expectedValues(const Table& t, int s)
{
    std::vector<double> x, y;
    for (const auto& row : t.rows) {
        const std::size_t xi = t.sharedX ? 0 : 2 * static_cast<std::size_t>(s);
        const std::size_t yi = t.sharedX ? static_cast<std::size_t>(s) + 1 : xi + 1;
        if (yi >= row.size() || row[yi].empty() || row[yi].find('X') != std::string::npos)
            continue;
        x.push_back(std::stod(row[xi]));
        y.push_back(std::stod(row[yi]));
    }
    EquidistantValues grid;
    if (!resamplePairs(x, y, grid))
        return {};
    return grid.values;
}

} // namespace

TEST(CsvLargeTables, EverySpectrumMatchesAPlainReadingOfItsColumns)
{
    QTemporaryDir dir;
    test::ScopedPrompts prompts;
    const struct {
        const char* name;
        Table table;
        int spectra;
        int order; // the answer to the column-order question
    } cases[] = {
        {"shared_x", sharedXTable(300, 150), 150, 1},
        {"pairs", pairTable(160, 70), 70, 0},
        {"long_two_columns", sharedXTable(1500, 1), 1, 1},
        // Past a megabyte the reader gives back the file's memory behind the lines it has read.
        {"two_columns_of_megabytes", sharedXTable(200000, 1), 1, 1},
    };
    for (const auto& c : cases)
        for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
            const std::string path = dir.path().toStdString() + "/" + c.name + ".csv";
            writeFileAtomically(path, text(c.table, c.spectra, lineEnd));
            prompts->choiceAnswers = {c.order};
            SpekList list;
            LoadCsvFile(list, path, 0);
            const std::string where = std::string(c.name) + " with line end " + std::to_string(lineEnd.size()) +
                                      (lineEnd == "\r" ? " (CR)" : "");
            ASSERT_EQ(list.size(), static_cast<std::size_t>(c.spectra)) << where;
            for (int s = 0; s < c.spectra; ++s)
                ASSERT_EQ(list[static_cast<std::size_t>(s)]->OrdinatenWerte, expectedValues(c.table, s))
                    << where << ", spectrum " << s;
        }
}

TEST(CsvLargeTables, ADamagedCellKeepsEverySpectrumBeforeIt)
{
    test::ScopedPrompts prompts;
    Table t = sharedXTable(200, 100);
    t.rows[150][71] = "1.2.3"; // spectrum 70
    prompts->choiceAnswers = {1};
    SpekList list;
    EXPECT_THROW(LoadCsvText(list, text(t, 100, "\n"), "damaged.csv", false), ConvertError);
    ASSERT_EQ(list.size(), 70u);
    for (int s = 0; s < 70; ++s)
        ASSERT_EQ(list[static_cast<std::size_t>(s)]->OrdinatenWerte, expectedValues(t, s)) << "spectrum " << s;
}

// Long streams are read in parallel parts; here parts of 256 kB.
struct SmallStreamParts {
    CsvStreamParts saved = csvStreamParts();
    SmallStreamParts() { csvStreamParts() = {0, 256 << 10}; }
    ~SmallStreamParts() { csvStreamParts() = saved; }
};

TEST(CsvLargeTables, AStreamInPartsGivesWhatALineByLineReadingGives)
{
    QTemporaryDir dir;
    test::ScopedPrompts prompts;
    const Table t = sharedXTable(100000, 1);
    for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
        const std::string path = dir.path().toStdString() + "/parts.csv";
        writeFileAtomically(path, text(t, 1, lineEnd));
        SpekList lineByLine, inParts, pastedInParts;
        LoadCsvFile(lineByLine, path, 0);
        {
            const SmallStreamParts parts;
            LoadCsvFile(inParts, path, 0);
            LoadCsvFile(pastedInParts, text(t, 1, lineEnd), 1); // text in memory, as pasted
        }
        ASSERT_EQ(inParts.size(), 1u) << lineEnd.size();
        ASSERT_EQ(pastedInParts.size(), 1u) << lineEnd.size();
        ASSERT_EQ(lineByLine.size(), 1u);
        EXPECT_EQ(inParts[0]->OrdinatenWerte, lineByLine[0]->OrdinatenWerte) << lineEnd.size();
        EXPECT_EQ(inParts[0]->OrdinatenWerte, expectedValues(t, 0)) << lineEnd.size();
        EXPECT_EQ(pastedInParts[0]->OrdinatenWerte, expectedValues(t, 0)) << lineEnd.size();
    }
}

TEST(CsvLargeTables, ALongStreamEndsAndFailsWhereAPlainReadingDoes)
{
    QTemporaryDir dir;
    test::ScopedPrompts prompts;
    const SmallStreamParts parts;
    const Table t = sharedXTable(200000, 1);
    const std::string whole = text(t, 1, "\n");
    const std::string path = dir.path().toStdString() + "/stream.csv";
    const auto lineStart = [&](std::size_t row) { // row 0 is the first data row
        std::size_t at = whole.find('\n') + 1;
        for (std::size_t r = 0; r < row; ++r)
            at = whole.find('\n', at) + 1;
        return at;
    };

    // An empty line ends the table: what follows it, bad numbers included, is not read.
    std::string ended = whole;
    ended.insert(lineStart(150000), "\nabc,def\n");
    writeFileAtomically(path, ended);
    SpekList list;
    LoadCsvFile(list, path, 0);
    Table head = t;
    head.rows.resize(150000);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->OrdinatenWerte, expectedValues(head, 0));

    // A damaged cell far down the stream fails the read, as it does line by line.
    std::string damaged = whole;
    damaged.insert(lineStart(170000), "401,1.2.3\n");
    writeFileAtomically(path, damaged);
    SpekList none;
    EXPECT_THROW(LoadCsvFile(none, path, 0), ConvertError);
    EXPECT_THROW(LoadCsvText(none, damaged, "stream.csv", false), ConvertError);
}

TEST(CsvLargeTables, LayoutChangesReachLinesPastTheHeader)
{
    test::ScopedPrompts prompts;
    // Pixel index first: the column goes on every line.
    std::string pixel = "Pixel Index,Wavelength,Intensity\n";
    for (int k = 0; k < 400; ++k)
        pixel += std::to_string(k) + "," + std::to_string(400 + k) + "," + std::to_string(k % 17) + "\n";
    SpekList list;
    LoadCsvText(list, pixel, "pixel.csv", false);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0]->OrdinatenWerte.size(), 400u);
    EXPECT_DOUBLE_EQ(list[0]->StartX, 400);
    for (int k = 0; k < 400; ++k)
        ASSERT_EQ(list[0]->OrdinatenWerte[static_cast<std::size_t>(k)], k % 17) << k;

    // X-ray fluorescence: quotes go from every data line.
    std::string xrf = "\"Bruker AXS S1 Titan\"\nLabel,Alloy 7\neV per channel,20\n\"Channel#\",\"Counts\"\n";
    for (int k = 0; k < 400; ++k)
        xrf += "\"" + std::to_string(k + 1) + "\",\"" + std::to_string(3 * k) + "\"\n";
    list.clear();
    LoadCsvText(list, xrf, "xrf.csv", false);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0]->OrdinatenWerte.size(), 400u);
    EXPECT_DOUBLE_EQ(list[0]->OrdinatenWerte.back(), 3 * 399);

    // Thousands separators go everywhere before the numbers are read.
    std::string thousands;
    for (int k = 0; k < 300; ++k)
        thousands += "1," + std::to_string(100 + k) + ".5\t2," + std::to_string(100 + k) + "\n";
    list.clear();
    LoadCsvText(list, thousands, "thousands.txt", false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0]->StartX, 1100.5);
    EXPECT_DOUBLE_EQ(list[0]->OrdinatenWerte.back(), 2399);
}
