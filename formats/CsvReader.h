#pragma once
// Delimited text tables: CSV files, text pasted from the clipboard and the OOI LIBS text that
// the OLIS reader hands over. The reader guesses the delimiter and decimal character from a
// sample line, finds where the numbers begin, decides how many spectra the columns hold and in
// which order (asking with the column-order question when it cannot tell), reads legends, units
// and a few instrument layouts (excitation-emission matrices, pixel-index tables, Bruker AXS
// X-ray fluorescence) from the header, and puts each spectrum on an equidistant x axis.

#include <core/Prompts.h>
#include <core/Spectrum.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

inline constexpr int CsvFormatCode = 21;
inline constexpr std::string_view CsvClipboardFileName = "cliptmp";
inline constexpr std::string_view CsvTooManyColumnsText = "Limited to 5000 spectra!";

// The column-order question: its caption, the file line and the two orders, in answer order.
inline constexpr std::string_view ChooseDiaCaption = ChooseDataOptionTitle;
inline constexpr std::string_view ChooseDiaFileLabel = ChooseDataOptionFileLabel;
inline constexpr std::string_view ChooseDiaGroupCaption = ChooseDataOptionGroupCaption;
inline constexpr std::string_view ChooseDiaPairs = "x  y  x  y  x  y";
inline constexpr std::string_view ChooseDiaSharedX = "x  y  y  y  y  y";
inline constexpr std::string_view ChooseDiaClipboardText = "pasted from clipboard";

// Appends the spectra of a table. source is a file name when fromClipboard is 0 and the
// pasted text itself when it is 1. A damaged number throws the conversion error; the records
// appended before it stay in list.
void LoadCsvFile(SpekList& list, const std::string& source, int fromClipboard);

// The same over text already in memory (UTF-8), read where it lies; fileName is what the
// records and the legends are named after ("cliptmp" for pasted text).
void LoadCsvText(SpekList& list, std::string_view text, const std::string& fileName, bool fromClipboard);

// The lines of a one-spectrum table are read by several threads when the stretch past its
// first lines is at least minimumBytes long, each thread taking at least partBytes. The
// defaults suit files users have; tests lower them to reach that reading with small tables.
struct CsvStreamParts {
    std::size_t minimumBytes = std::size_t{16} << 20;
    std::size_t partBytes = std::size_t{4} << 20;
};
CsvStreamParts& csvStreamParts();

} // namespace ardeno
