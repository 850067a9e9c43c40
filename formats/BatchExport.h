#pragma once
// Spectra written to one file without a question: all spectra of a list into one file of
// several spectra, or one spectrum of the list into a file of its own. The format is that of
// the file name's extension: SPC (several spectra as subfiles), DX (several spectra as the
// blocks of a LINK file), CSV (the save dispatcher's table with batchCsvRules: derivatives
// by their unit, capitalised labels, one spectrum as long as the whole list's table), TQD and
// QEL (the own list file), NIR. Any other extension
// writes nothing. The callers (the batch export dialog) form the names; an existing file is
// replaced, only when the new one is complete.

#include "core/Spectrum.h"

#include <span>
#include <string>

namespace ardeno {

struct Achsdata;
class TMRUList;

// multiFile: every spectrum of list; otherwise list[index] (an index outside the list throws
// ListIndexError). achsen: the current spectra view's display axes, whose units the SPC,
// JCAMP-DX and NIR values are in. The own list file goes into recentFiles when given.
// False when the format refused the spectra (its message shown, nothing written).
bool SaveSpectraBatch(SpekList& list, const std::string& fileName, bool multiFile, int index, const Achsdata& achsen,
                      TMRUList* recentFiles);

// The JCAMP-DX LINK file of several spectra: a title (fileName's file part), the block count
// and one block per spectrum, each with its block number.
std::string encodeJcampLinkFile(std::span<const Spek_Type* const> list, const std::string& fileName,
                                const Achsdata& achsen);

} // namespace ardeno

namespace ardeno {

// ".spc", ".dx", ".csv", ".tqd" (".qel" in the Tamsorin edition), ".nir"; "" outside 0..4.
std::string batchExportExtension(int saveType);

// The names of a batch export, formed alike by its dialog and the sequence's batch-save step.
// The base name when none is given.
inline constexpr const char* BatchDefaultName = "my_file_name";
// A name without its extension (the text from its last dot); a path's file part; a folder
// with a trailing '/'.
std::string withoutExtension(const std::string& name);
std::string filePart(const std::string& path);
std::string withSlash(std::string folder);
// k as text, zero-padded to `digits` digits; the number of decimal digits of n (1 for n <= 0).
std::string zeroPadded(long long k, int digits);
int decimalDigits(long long n);
// The name (no folder, no extension) of spectrum s, the k-th (1-based) of `count`, written as
// a file of its own: without newName the legend (useLegends) or the file part of its source
// without extension; with newName, base + "_" + k padded to the digits of count, then with
// useLegends "_" and the legend. Legends pass MakeValidFileName.
std::string batchSingleName(const Spek_Type& s, int k, int count, bool newName, bool useLegends,
                            const std::string& base);
// The name to write in folder: base + ext when that is free, else base + "(k)" + ext with k
// counting on from first until the name is free (an existing file is never replaced).
std::string freeBatchName(const std::string& folder, const std::string& base, const std::string& ext, int first);

} // namespace ardeno
