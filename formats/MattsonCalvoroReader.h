#pragma once
// Mattson WinFirst binary spectra (".ras", and ".abs" files that begin with the Mattson
// signature) and Calvoro text spectra (".abs", ".trm", ".ssm", ".irr", ".lib"). Each file
// gives at most one spectrum; the Calvoro reader hands files with the Mattson signature on.
//
// Also the text-pair reading of two-column tables that the WLS reader shares.

#include "core/Spectrum.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

inline constexpr std::uint32_t MattsonSignature = 0x5555AAAA;
inline constexpr std::string_view MattsonNotRecognized = "is no recognized THERMO Mattson WinFirst file!";

void LoadMattsonWinFirstFile(SpekList& list, const std::string& fileName);
void LoadCalvoroFile(SpekList& list, const std::string& fileName);
// The same from the file's bytes; fileName gives the legend, the extension and the date.
void decodeMattsonWinFirst(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);
void decodeCalvoro(SpekList& list, std::span<const std::uint8_t> bytes, const std::string& fileName);

// The x and y texts of one data line of a text table, after the number-start normalisation:
// the line must hold the separator and be neither the separator alone nor two separators.
// Calvoro tables take x before the first separator and y after it; WLS tables skip the
// first column and take the second and the third.
struct TextPairColumns {
    std::string_view x, y;
};
// The lines from `first` on as (x, y) pairs: `split` cuts a line into its two texts (false
// ends the reading, as a line without the separator does), `keep` decides whether the texts
// form a pair; the kept texts are converted (a text that does not convert throws the
// conversion error). `endsAfter` is asked with the following line: true makes the current
// line the last one read.
struct TextPairRules {
    bool (*split)(std::string_view line, char separator, TextPairColumns& out);
    bool (*keep)(const TextPairColumns& texts);
    bool (*endsAfter)(std::string_view nextLine) = nullptr;
};
void readTextPairs(std::span<const std::string_view> lines, std::size_t first, char separator,
                   const TextPairRules& rules, std::vector<double>& x, std::vector<double>& y);

// The column separator judged on the sample line after the number-start normalisation.
char textPairSeparator(std::string_view sampleLine);

} // namespace ardeno
