// Spreadsheet reports of the search results: the whole sample grid in one file, or one file
// per sample holding the grid's two header rows and that sample's rows. The columns from the
// sample ID on are written (the check-box columns are left out).

#include "database/IdentityFrame.h"
#include "database/IdentityGrids.h"

#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Utils.h"
#include "platform/Shell.h"
#include "platform/Spreadsheet.h"
#include "platform/grid/StringGrid.h"

#include <QDateTime>

#include <algorithm>
#include <filesystem>

namespace ardeno {

namespace {

// Local time in 24-hour form, down to the second. Two names built for the same sample within one
// second are equal, and writeReport then asks before replacing the file.
std::string timeStamp() { return QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss").toStdString(); }

bool isFolder(const std::string& folder)
{
    // With the error code overload an unreadable path counts as no folder instead of throwing.
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

bool exists(const std::string& file)
{
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

} // namespace

std::string TFrameIdentity::reportFolder() const
{
    // The sample root is used only while it names an existing folder. An empty or vanished root
    // falls back to the spectra folder of the options, which is not checked here.
    return isFolder(SpecDB->SamplePathRoot()) ? SpecDB->SamplePathRoot() : options().Spektrenordner;
}

std::string TFrameIdentity::reportFileName(const std::string& sampleID, const char* extension) const
{
    // Sample IDs can come from legends or folder names, so they pass through MakeValidFileName
    // before becoming part of a file name.
    const std::string stem = sampleID.empty()
                                 ? std::string("TQ_SearchResults_")
                                 : "TQ_SearchResults_SampleID_" + MakeValidFileName(sampleID) + "_";
    return (std::filesystem::path(reportFolder()) / (stem + timeStamp() + extension)).string();
}

// Finds the grid rows of one sample as an inclusive pair, {-1, -1} when the ID is not in the grid.
// Rows 0 and 1 are headers, so the search starts at row 2.
std::pair<int, int> TFrameIdentity::sampleBlock(const std::string& sampleID) const
{
    const platform::StringGrid& g = *asgSampleSpectraGrid;
    const QString id = QString::fromStdString(sampleID);
    int first = -1;
    for (int r = 2; r < g.rowCount() && first < 0; ++r)
        if (g.cell(samplecol::SampleID, r) == id)
            first = r;
    if (first < 0)
        return {-1, -1};
    // The block ends just above the next row that carries the sample mark with another ID; marked
    // rows with the same ID stay inside. With the sample starting at row 2 and the next one marked
    // at row 7, the result is {2, 6}.
    for (int r = first + 1; r < g.rowCount(); ++r)
        if (g.cell(samplecol::RefID, r) == SampleRowMark && g.cell(samplecol::SampleID, r) != id)
            return {first, r - 1};
    // No other sample follows, so the block runs to the last row with a sample or reference ID,
    // which leaves out blank rows at the grid's end.
    int last = first;
    for (int r = first + 1; r < g.rowCount(); ++r)
        if (!g.cell(samplecol::SampleID, r).isEmpty() || !g.cell(samplecol::RefID, r).isEmpty())
            last = r;
    return {first, last};
}

std::vector<std::vector<std::string>> TFrameIdentity::sampleGridRows(int firstRow, int lastRow) const
{
    const platform::StringGrid& g = *asgSampleSpectraGrid;
    std::vector<std::vector<std::string>> rows;
    const auto take = [&](int r) {
        std::vector<std::string> row;
        // Element 0 of each row is the sample ID column; writeReport counts its numeric columns
        // from there.
        for (int c = samplecol::SampleID; c < g.colCount(); ++c)
            row.push_back(g.cell(c, r).toStdString());
        rows.push_back(std::move(row));
    };
    for (int r = 0; r < std::min(2, g.rowCount()); ++r)
        take(r);
    // Starting at row 2 or later keeps the headers from appearing twice.
    for (int r = std::max(firstRow, 2); r <= lastRow && r < g.rowCount(); ++r)
        take(r);
    return rows;
}

namespace {

// Writes one report unless the file exists and the user keeps it; true when written.
bool writeReport(const std::string& fileName, const std::vector<std::vector<std::string>>& rows)
{
    if (exists(fileName) && !prompts().askYesNo("File " + fileName + " already exists\rOk to overwrite ?", false))
        return false;
    // Ratings and descriptor values that are numbers go in as numbers.
    std::vector<std::size_t> numeric;
    // Takes the widest row, and 0 for no rows, since the end iterator must not be dereferenced.
    const std::size_t width = rows.empty() ? 0 : std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
                                                     return a.size() < b.size();
                                                 })->size();
    // Grid columns are shifted down by SampleID because the rows start at that column.
    for (std::size_t c = samplecol::Rating - samplecol::SampleID; c < width; ++c)
        numeric.push_back(c);
    platform::WriteSpreadsheet(fileName, rows, numeric);
    if (options().IdentifySettings.OpenXLS)
        platform::ShellOpen(QString::fromStdString(fileName));
    return true;
}

} // namespace

std::string TFrameIdentity::SaveSampleGridToExcelFile()
{
    const std::string fileName = reportFileName({}, ".xlsx");
    const int rows = asgSampleSpectraGrid->rowCount();
    // An empty string tells the caller that the user kept an existing file.
    return writeReport(fileName, sampleGridRows(2, rows - 1)) ? fileName : std::string();
}

std::vector<std::string> TFrameIdentity::SaveSingleSamplesGridToExcelFiles()
{
    std::vector<std::string> written;
    for (const auto& sample : SpecDB->SamplesList()) {
        const auto [first, last] = sampleBlock(sample->SampleID);
        if (first < 0)
            continue; // not listed in the grid
        const std::string fileName = reportFileName(sample->SampleID, ".xlsx");
        if (writeReport(fileName, sampleGridRows(first, last)))
            written.push_back(fileName);
    }
    return written;
}

} // namespace ardeno
