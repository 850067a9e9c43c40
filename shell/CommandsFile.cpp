// Commands of the File menu (the backstage).

#include "shell/Commands.h"
#include "shell/FileOpen.h"
#include "shell/MainWin.h"

namespace ardeno {

void registerFileCommands(std::vector<CommandDef>& c)
{
    CommandDef open;
    open.id = "ActionFileOpen";
    open.caption = "Open...";
    open.guard = Guard::Free; // creates a spectra view when there is none
    open.run = [](TMainWin& win) { ActionFileOpenExecute(win); };
    c.push_back(std::move(open));
}

} // namespace ardeno
