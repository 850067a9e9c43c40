#pragma once
// Filters of the file dialogs: the program's own filter tables (description and ';'-separated
// patterns) turned into Qt's "description (*.a *.b);;..." form. The patterns show in lower
// case; the program's file dialog matches them without regard to case.

#include <QString>

#include <string_view>

namespace ardeno {

// A file dialog's filter entry: the description and its ";"-separated patterns.
QString fileDialogFilterEntry(std::string_view description, std::string_view patterns);
// The open dialog's filter: every spectral file type, then one entry per format family;
// without libraries, the spectral library entries (*.idx, *.lbd) are left out.
QString spectrumOpenFilter(bool withLibraries = true);
// A filter written "description|patterns|description|patterns..." in Qt's form.
QString pipeFilterToQt(std::string_view filter);

} // namespace ardeno
