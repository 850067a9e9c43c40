/*
 * Writes rows of text to an .xlsx workbook and clears up scratch folders left by dead processes.
 * The workbook is built in a scratch folder, read back as bytes and only then written to the
 * target, so a library error never touches the user's file. The process id in the folder name
 * links the two halves: the clean-up reads it to tell whether the owner still runs.
 */
#include "platform/Spreadsheet.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string_view>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ardeno::platform {

std::optional<double> spreadsheetNumber(const std::string& text)
{
    std::string t = text;
    // Both separators become a point before parsing: "-1,5E3" turns into "-1.5E3" and gives -1500.
    std::replace(t.begin(), t.end(), ',', '.');
    const std::optional<double> v = tryStrToFloat(t, '.');
    // A workbook number cell cannot hold infinity or NaN, so such a text stays a text cell.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

void WriteSpreadsheet(const std::string& fileName, const std::vector<std::vector<std::string>>& rows,
                      const std::vector<std::size_t>& numericColumns)
{
    // The library writes a named file when the workbook is closed: it goes to a private
    // folder first and is then put in place in one step.
    QTemporaryDir dir(QDir::tempPath() + "/" + SpreadsheetScratchPrefix + QString::number(::getpid()) + "-XXXXXX");
    if (!dir.isValid())
        throw FileCreateError(fileName, "no temporary folder");
    const std::string scratch = QDir(dir.path()).filePath("book.xlsx").toStdString();
    lxw_workbook* book = workbook_new(scratch.c_str());
    if (!book)
        throw FileCreateError(fileName, "the workbook could not be created");
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // A missing sheet is recorded as an error instead of thrown, so that the loops are skipped and
    // workbook_close() still frees the book.
    lxw_error err = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (std::size_t r = 0; r < rows.size() && err == LXW_NO_ERROR; ++r)
        for (std::size_t c = 0; c < rows[r].size() && err == LXW_NO_ERROR; ++c)
            if (!rows[r][c].empty()) {
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                const bool numeric = std::find(numericColumns.begin(), numericColumns.end(), c) != numericColumns.end();
                // A text in a numeric column that does not parse falls back to a string cell, so
                // headings may stand above numbers.
                const std::optional<double> v = numeric ? spreadsheetNumber(rows[r][c]) : std::nullopt;
                err = v ? worksheet_write_number(sheet, row, col, *v, nullptr)
                        : worksheet_write_string(sheet, row, col, rows[r][c].c_str(), nullptr);
            }
    const lxw_error closed = workbook_close(book); // frees the workbook in every case
    // The first error wins; the result of closing counts only when all cells were written.
    if (err == LXW_NO_ERROR)
        err = closed;
    if (err != LXW_NO_ERROR)
        throw FileCreateError(fileName, lxw_strerror(err));
    QFile written(QString::fromStdString(scratch));
    if (!written.open(QIODevice::ReadOnly))
        throw FileCreateError(fileName, written.errorString().toStdString());
    const QByteArray bytes = written.readAll();
    writeFileAtomically(fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void removeStaleSpreadsheetScratch(const std::string& tempFolder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // With the error_code forms, an unreadable folder or a failed step ends the loop instead of
    // throwing.
    for (fs::directory_iterator it(tempFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(SpreadsheetScratchPrefix))
            continue;
        // "<prefix><pid>-XXXXXX": a folder of ours (not a link) whose process has gone.
        const std::string_view rest = std::string_view(name).substr(std::string_view(SpreadsheetScratchPrefix).size());
        const std::size_t dash = rest.find('-');
        // The id must be one to nine digits, so std::stol() cannot throw and the value fits a
        // 32-bit pid_t. For "4321-abcdef" the dash is at 4 and the id is 4321.
        if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
            rest.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        struct stat st {};
        // lstat() does not follow links, so a link to a folder fails the directory test.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const auto pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
        // Signal 0 sends nothing and only probes for the process. A failure other than ESRCH, such
        // as EPERM, means that it may exist, so the folder stays. errno is read only after kill()
        // has failed.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code removeError;
        // A failed removal is ignored, and the loop goes on with the next entry.
        fs::remove_all(it->path(), removeError);
    }
}

} // namespace ardeno::platform
