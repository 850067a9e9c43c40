#include "platform/FileDialogFilter.h"

#include "core/CoreSettings.h"
#include "core/Text.h"

#include <QStringList>

#include <cctype>
#include <string>

namespace ardeno {

namespace {

// A pattern as the file dialog shows it: in lower case ("*.asc"). The program's own file
// dialog matches names without regard to case, so "*.asc" also lists "DATA.ASC".
QString shownPattern(std::string_view pattern)
{
    QString out;
    for (char c : pattern)
        out += QChar(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

QString fileDialogFilterEntry(std::string_view description, std::string_view patterns)
{
    QStringList list;
    for (const auto& p : filterPatterns(patterns))
        if (const QString shown = shownPattern(p); !list.contains(shown))
            list << shown;
    const QString text = QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())).trimmed();
    const QString own = "(" + list.join(' ') + ")";
    // A description that already ends in its patterns ("GRAMS (*.spc)") is not followed by
    // them a second time.
    if (text.endsWith(own, Qt::CaseInsensitive))
        return text.left(text.size() - own.size()) + own;
    return text + " " + own;
}

QString spectrumOpenFilter(bool withLibraries)
{
    QStringList entries;
    for (const FileFilterEntry& e : openDialogFilter()) {
        const std::string patterns = asciiUpper(e.patterns);
        if (!withLibraries && &e != &openDialogFilter().front() &&
            (patterns.find("*.IDX") != std::string::npos || patterns.find("*.LBD") != std::string::npos))
            continue;
        entries << fileDialogFilterEntry(e.description, e.patterns);
    }
    return entries.join(";;");
}

QString pipeFilterToQt(std::string_view filter)
{
    QStringList entries;
    std::size_t pos = 0;
    while (pos < filter.size()) {
        const std::size_t bar = filter.find('|', pos);
        if (bar == std::string_view::npos)
            break;
        const std::size_t end = filter.find('|', bar + 1);
        const std::string_view description = filter.substr(pos, bar - pos);
        const std::string_view patterns =
            filter.substr(bar + 1, end == std::string_view::npos ? std::string_view::npos : end - bar - 1);
        entries << fileDialogFilterEntry(description, patterns);
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return entries.join(";;");
}

} // namespace ardeno
