#pragma once
// The commands that get spectra and plots out of the program and into it from the
// clipboard: Save Data, Save Data as..., Save Plot as..., Copy Plot, Copy Data, Paste,
// Print Preview and Open unknown binary file. Files are written by the save dispatcher in the
// format of their extension; the commands choose the name.
//
// The save and open dialogs of the catalogue (SaveSpec, OpenSpek) keep the name and filter
// entry of their last use between commands, as one shared dialog would.

#include <cstdint>
#include <string>
#include <vector>

namespace ardeno {

class TMainWin;
struct CommandDef;

// What a shared file dialog keeps from its last use.
struct FileDialogMemory {
    std::string fileName; // the full name chosen last ("" before the first use)
    int filterIndex = 0;  // 0-based filter entry chosen last
};
FileDialogMemory& SaveSpec();
FileDialogMemory& OpenSpek();

// The developer dump of unknown binary files: bytes per row, first byte, bytes (-1: to the end).
struct TBinaryDumpSettings {
    std::int64_t RecordSize = 4;
    std::int64_t StartOffset = 0;
    std::int64_t Length = -1;
};
TBinaryDumpSettings& BinaryDumpSettings();

// A file type of a save dialog: its filter entry and the extension it gives (".tqd").
struct SaveFileType {
    std::string filter;
    std::string extension;
};
// Save Data as: the file types of an edition, in filter order.
std::vector<SaveFileType> saveDataTypes(int editionVariant);
// Save Plot as: the image types, in filter order.
const std::vector<SaveFileType>& savePlotTypes();
// The filter entry Save Plot as preselects (PNG).
inline constexpr int SavePlotDefaultFilter = 4;

// The name Save Data as proposes after lastName: its number after the last "_" plus one (or
// "_01"), at least two digits, with extension, the first such name that does not exist.
std::string proposeNumberedName(const std::string& lastName, const std::string& extension);

void ActionSaveDataAsExecute(TMainWin& win);
void ActionSaveDataExecute(TMainWin& win);
void ActionSavePlotExecute(TMainWin& win);
void ActionCopyPlotToClipboardExecute(TMainWin& win);
void ActionCopyDataClipboardExecute(TMainWin& win);
void ActionPasteDataExecute(TMainWin& win);
void ActionPrintPreviewExecute(TMainWin& win);
void ActionOpenUnknownBinaryExecute(TMainWin& win);

// Appends the commands above to the File page's registration.
void registerSaveCommands(std::vector<CommandDef>& commands);

// Texts.
inline constexpr const char* DataWillBeSavedText = "Data will be saved as \r\n";
inline constexpr const char* PasteUndoName = "paste data from clipboard";
inline constexpr const char* TemplateNotOpenedText = "Excel template file could not be opened!";
inline constexpr const char* BinaryTemplateFile = "Binaryfile_Content_Template.xls";

} // namespace ardeno
