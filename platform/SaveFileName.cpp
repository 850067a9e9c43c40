/*
 * Repeats the save dialog until it yields a name that may be written or the user cancels,
 * completing the extension from the chosen filter entry.
 */
#include "platform/SaveFileName.h"

#include <QFileInfo>
#include <QString>

namespace ardeno {

std::string askSaveFileName(FileDialogQuery query, const std::vector<std::string>& extensions, int* filterIndex)
{
    for (;;) {
        const FileDialogAnswer answer = prompts().askSaveFileName(query);
        if (answer.fileNames.empty())
            return {};
        if (filterIndex)
            *filterIndex = answer.filterIndex;
        const QString chosen = QString::fromStdString(answer.fileNames.front());
        const bool known = answer.filterIndex >= 0 && answer.filterIndex < static_cast<int>(extensions.size());
        const QString extension = known ? QString::fromStdString(extensions[static_cast<std::size_t>(answer.filterIndex)]) : QString();
        const QFileInfo info(chosen);
        QString final = chosen;
        // Case is ignored, so "A.ASC" satisfies ".asc". Otherwise just the last suffix is
        // exchanged: "run.1.txt" becomes "run.1.asc".
        if (!extension.isEmpty() && ("." + info.suffix()).compare(extension, Qt::CaseInsensitive) != 0)
            final = (info.suffix().isEmpty() ? chosen : info.path() + "/" + info.completeBaseName()) + extension;
        // The dialog asked about the name it confirmed; a different final name is asked about here.
        if (final == chosen || !QFileInfo::exists(final) ||
            prompts().askYesNo(final.toStdString() + ReplaceFileText, false))
            return final.toStdString();
        // After No, the dialog reopens with the completed name and the same filter entry.
        query.fileName = final.toStdString();
        query.filterIndex = answer.filterIndex;
    }
}

} // namespace ardeno
