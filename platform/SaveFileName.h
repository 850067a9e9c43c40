#pragma once
// The save dialog for one file name through the installed prompts, shared by the commands and
// the sequence steps that save.

#include "core/Prompts.h"

#include <string>
#include <vector>

namespace ardeno {

// A save dialog for one file name. The name gets the extension of the filter entry chosen
// (extensions[entry], with its dot) when it has another or none. Should that final name not
// be the one the dialog confirmed and exist already, the user is asked before it is
// replaced, and No shows the dialog again. Empty when cancelled; the entry chosen goes to
// filterIndex when given.
std::string askSaveFileName(FileDialogQuery query, const std::vector<std::string>& extensions,
                            int* filterIndex = nullptr);
inline constexpr const char* ReplaceFileText = " already exists.\r\nDo you want to replace it?";

} // namespace ardeno
