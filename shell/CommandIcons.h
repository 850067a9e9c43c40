#pragma once
// The pictures of the commands: one table from command id to an icon name of the Breeze
// icon theme (LGPL-3, Debian's breeze-icon-theme). The theme follows the application's
// light or dark look, so the icons are looked up by name, never copied.

#include <QIcon>
#include <QString>

#include <span>

namespace ardeno {

class TActionDataModule1;

struct CommandIconEntry {
    const char* id;
    const char* icon;
};
// Every entry of the table.
std::span<const CommandIconEntry> commandIconTable();
// The icon name of a command, empty when it has none.
QString commandIconName(const QString& id);
// The icon of a command from the current theme.
QIcon commandIcon(const QString& id);
// Gives every action of the catalogue its icon.
void applyCommandIcons(TActionDataModule1& module);

} // namespace ardeno
