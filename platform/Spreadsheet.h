#pragma once
// Spreadsheet files: one worksheet of texts and numbers written as an Office Open XML workbook (.xlsx).
// Only this layer knows the workbook library.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ardeno::platform {

// Rows of cell texts (UTF-8), the first row at the top, the first text of a row in column A;
// empty texts leave their cells blank. The file is replaced only when the whole workbook
// has been written; a failure throws FileCreateError naming the file.
// In the columns listed in numericColumns (0 = column A), a text that is a number as a
// whole ("87.93", "-1,5E3"; the decimal separator a point or a comma) is written as a number
// cell; every other text as a text cell.
void WriteSpreadsheet(const std::string& fileName, const std::vector<std::vector<std::string>>& rows,
                      const std::vector<std::size_t>& numericColumns = {});
// The number a text of a numeric column is written as, or nullopt for a text cell.
std::optional<double> spreadsheetNumber(const std::string& text);

// The workbook library writes into a scratch folder of the system's temporary folder first:
// "ardeno-xlsx-<process id>-XXXXXX". Removes those in tempFolder that a process no longer
// running left (killed during a save). Start-up calls it.
void removeStaleSpreadsheetScratch(const std::string& tempFolder);
inline constexpr const char* SpreadsheetScratchPrefix = "ardeno-xlsx-";

} // namespace ardeno::platform
