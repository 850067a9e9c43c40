#pragma once
// What the program asks of the desktop: opening documents, process memory, open forms,
// the clipboard dump of unknown binary files and the SPC library registration.

#include <QString>

#include <cstdint>

class QWidget;

namespace ardeno::platform {

// Opens a document or a local help page (a path with "#anchor" opens the page at the
// anchor) through the desktop; true when the desktop accepted it. No command line is built.
bool OpenDocument(const QString& path, QWidget* owner = nullptr);
// As OpenDocument for paths without an anchor; a path with "#" opens nothing and gives false.
bool ShellOpen(const QString& path);
// Resident size of this process in bytes.
std::int64_t GetProcessMemoryUsage();
// True when a top-level widget of that object name exists.
bool IsFormOpen(const QString& name);
// The SPC layer is part of the program: there is no library to register, so this loads
// nothing and reports success.
bool RegisterSpcIoLibrary();
// Puts the developer dump of a binary file on the clipboard. A missing file throws
// FileOpenError; a record size below 1 throws MathError.
void DumpBinaryFileToClipboard(const QString& fileName, std::int64_t startOffset, std::int64_t length,
                               std::int64_t recordSize);

} // namespace ardeno::platform
