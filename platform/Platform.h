#pragma once
// Start-up of the platform layer: number separators from the system locale, the program's
// folders, and the Qt implementations of Prompts and the event pump.

#include <QString>
#include <QStringList>

class QWidget;

namespace ardeno::platform {

// Decimal, thousands and list separators from QLocale::system().
void initNumberSettingsFromLocale();
// The program's folders: DataFolder is the program's documents folder, the user's
// documents folder + "Ardeno", with "Data", "Data/Calibrations", "Settings" and "Logs"
// below it; the program folder holds the shipped read-only resources. Creates the
// writable folders and returns those that could not be created.
QStringList initFolders(const QString& dataFolderOverride = {});
// Creates the writable folders (with all missing parents) and clears them of what saves killed
// half-way left; returns the folders that could not be created.
QStringList makeProgramFolders();
// Installs the nested-event-loop Delay and the message-box Prompts.
void installQtServices(QWidget* dialogParent = nullptr);
// Installs only the event pump (Delay and ProcessEvents on Qt's event loop).
void installEventPump();

// A shipped resource file: the copy in the data folder when the user placed one there,
// else the read-only one in the program folder.
QString resourcePath(const QString& fileName);

} // namespace ardeno::platform
