#pragma once
// Spectra written to one file without a question: all spectra of a list into one file of
// several spectra, or one spectrum of the list into a file of its own. The format is that of
// the file name's extension: SPC (several spectra as subfiles), DX (several spectra as the
// blocks of a LINK file), CSV, TQD and QEL (the own list file), NIR. Any other extension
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
void SaveSpectraBatch(SpekList& list, const std::string& fileName, bool multiFile, int index, const Achsdata& achsen,
                      TMRUList* recentFiles);

// The JCAMP-DX LINK file of several spectra: a title (fileName's file part), the block count
// and one block per spectrum, each with its block number.
std::string encodeJcampLinkFile(std::span<const Spek_Type* const> list, const std::string& fileName,
                                const Achsdata& achsen);

} // namespace ardeno

namespace ardeno {

// The choices of the last batch export, shared with the sequence interpreter's batch-save
// step: SaveType indexes batchExportExtension's formats (0 SPC, 1 DX, 2 CSV, 3 own list file,
// 4 NIR), SaveOutput 0 single files / 1 one file, SaveLocation 0 beside the sources / 1 a
// new folder.
struct TMultiSave {
    int SaveType = 0;
    int SaveOutput = 0;
    int SaveLocation = 0;
    std::string SaveFilename;
    bool NewFilename = false;
    bool UseLegends = false;
};
TMultiSave& multiSave();

// ".spc", ".dx", ".csv", ".tqd" (".qel" in the Tamsorin edition), ".nir"; "" outside 0..4.
std::string batchExportExtension(int saveType);

} // namespace ardeno
