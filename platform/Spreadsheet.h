#pragma once
// Spreadsheet files: one worksheet of texts written as an Office Open XML workbook (.xlsx).
// Only this layer knows the workbook library.

#include <string>
#include <vector>

namespace ardeno::platform {

// Rows of cell texts (UTF-8), the first row at the top, the first text of a row in column A;
// empty texts leave their cells blank. The file is replaced only when the whole workbook
// has been written; a failure throws FileCreateError naming the file.
void WriteSpreadsheet(const std::string& fileName, const std::vector<std::vector<std::string>>& rows);

} // namespace ardeno::platform
