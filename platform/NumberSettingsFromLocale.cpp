// The number settings from the system locale: apart from the other start-up helpers, so that
// tools that only read files link none of the dialogs and prompts.

#include "platform/Platform.h"

#include "core/Numbers.h"

#include <QLocale>
#include <QString>

namespace ardeno::platform {

void initNumberSettingsFromLocale()
{
    const QLocale locale = QLocale::system();
    NumberSettings& n = numberSettings();
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    n.DecimalSeparator = dec.size() == 1 && dec[0].unicode() < 128 ? dec[0].toLatin1() : '.';
    n.ThousandSeparator = group.size() == 1 && group[0].unicode() < 128 ? group[0].toLatin1() : ',';
    if (n.ThousandSeparator == n.DecimalSeparator)
        n.ThousandSeparator = n.DecimalSeparator == ',' ? '.' : ',';
    n.ListSeparator = n.DecimalSeparator == ',' ? ';' : ',';
}

} // namespace ardeno::platform
