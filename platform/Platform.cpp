/*
 * Fills the folder paths of the shared core settings, creates the writable folders and connects
 * the core's waits and prompts to Qt. Folder set-up comes first: makeProgramFolders and
 * resourcePath take their paths from those settings, not from arguments. The paths are stored with
 * a trailing slash, so a file name can be appended as it is.
 */
#include "platform/Platform.h"

#include "platform/QtPrompts.h"
#include "platform/Spreadsheet.h"

#include "core/CoreSettings.h"
#include "core/EventPump.h"
#include "core/FileIO.h"
#include "core/Numbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace ardeno::platform {

namespace {
std::string withSlash(const QString& path)
{
    // cleanPath drops a trailing slash except on the root, so one is added where it is missing:
    // "/home/u//Ardeno/" gives "/home/u/Ardeno/", and "/" stays "/".
    QString p = QDir::cleanPath(path);
    if (!p.endsWith('/'))
        p += '/';
    return p.toStdString();
}

QString shippedResourceFolder()
{
    // Beside the executable when installed or built; the source tree's copy as a fallback.
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {appDir + "/resources", appDir + "/../share/ardeno", appDir + "/../resources"}) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
#ifdef ARDENO_RESOURCE_DIR
    return QStringLiteral(ARDENO_RESOURCE_DIR);
#else
    return appDir;
#endif
}
} // namespace

QStringList initFolders(const QString& dataFolderOverride)
{
    CoreSettings& s = coreSettings();
    QString data = dataFolderOverride;
    if (data.isEmpty())
        data = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Ardeno";
    s.DataFolder = withSlash(data);
    s.SettingsFolder = withSlash(data + "/Settings");
    s.LogFolder = withSlash(data + "/Logs");
    s.CalibrationFolder = withSlash(data + "/Data/Calibrations");
    s.ProgramFolder = withSlash(shippedResourceFolder());
    return makeProgramFolders();
}

QStringList makeProgramFolders()
{
    const CoreSettings& s = coreSettings();
    QStringList failed;
    // An empty data folder must stay empty here, or "Data/" would be created below the working
    // directory.
    const std::string data = s.DataFolder.empty() ? std::string() : s.DataFolder + "Data/";
    for (const std::string& folder : {s.DataFolder, data, s.SettingsFolder, s.CalibrationFolder, s.LogFolder}) {
        if (folder.empty())
            continue;
        const QString path = QString::fromStdString(folder);
        if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
            failed.append(QDir::cleanPath(path));
        else
            removeStaleSaveTemporaries(folder); // left by a save killed half-way
    }
    removeStaleSpreadsheetScratch(QDir::tempPath().toStdString());
    return failed;
}

void installEventPump()
{
    EventPump& pump = eventPump();
    // The nested loop keeps dispatching events, so other handlers can run before a delay returns.
    pump.delay = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    pump.processEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
}

void installQtServices(QWidget* dialogParent)
{
    installEventPump();
    // Static, because setPrompts is given its address and the object must outlive this call; a
    // later call changes just the parent.
    static QtPrompts qtPrompts;
    qtPrompts.setParent(dialogParent);
    setPrompts(&qtPrompts);
}

QString resourcePath(const QString& fileName)
{
    const QString user = QString::fromStdString(coreSettings().DataFolder) + fileName;
    if (QFileInfo::exists(user))
        return user;
    return QString::fromStdString(coreSettings().ProgramFolder) + fileName;
}

} // namespace ardeno::platform
