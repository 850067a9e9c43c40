/*
 * Thin calls into Qt and the Linux proc file system, independent of each other and without shared
 * state.
 */
#include "platform/Shell.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Utils.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QWidget>

#include <unistd.h>

namespace ardeno::platform {

bool OpenDocument(const QString& path, QWidget*)
{
    // The anchor must be split off first, since fromLocalFile() would take '#' as part of the file
    // name. "/doc/a.html#top" gives the path "/doc/a.html" and the fragment "top".
    const qsizetype hash = path.indexOf('#');
    QUrl url = QUrl::fromLocalFile(hash < 0 ? path : path.left(hash));
    if (hash >= 0)
        url.setFragment(path.mid(hash + 1));
    return QDesktopServices::openUrl(url);
}

bool ShellOpen(const QString& path)
{
    if (path.contains('#'))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::int64_t GetProcessMemoryUsage()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        throw Error("Cannot read the memory counters of the process");
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        throw Error("Cannot read the memory counters of the process");
    // The second field counts resident pages, not bytes: 2500 pages of 4096 bytes give 10240000.
    return fields[1].toLongLong() * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}

bool IsFormOpen(const QString& name)
{
    // Hidden widgets count too, as visibility is not checked.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return true;
    return false;
}

bool RegisterSpcIoLibrary()
{
    return true;
}

void DumpBinaryFileToClipboard(const QString& fileName, std::int64_t startOffset, std::int64_t length,
                               std::int64_t recordSize)
{
    // Reading and formatting come before the clipboard is touched, so an exception leaves its
    // content as it was.
    const auto bytes = readWholeFile(fileName.toStdString());
    const std::string table = BinaryFileDump(fileName.toStdString(), bytes, startOffset, length, recordSize);
    QApplication::clipboard()->setText(QString::fromStdString(table));
}

} // namespace ardeno::platform
