// Commands of the File menu (the backstage).

#include "shell/Commands.h"
#include "shell/FileOpen.h"
#include "shell/MainWin.h"
#include "shell/SaveCommands.h"

namespace ardeno {

void ActionApplicationTerminateExecute(TMainWin& win)
{
    // The close box's way: refused while an acquisition that must not be interrupted runs;
    // otherwise the recent files and palettes are stored, the pages closed, and closing the
    // main window ends the program.
    win.close();
}

void registerFileCommands(std::vector<CommandDef>& c)
{
    CommandDef open;
    open.id = "ActionFileOpen";
    open.caption = "Open...";
    open.guard = Guard::Free; // creates a spectra view when there is none
    open.run = [](TMainWin& win) { ActionFileOpenExecute(win); };
    c.push_back(std::move(open));

    registerSaveCommands(c);

    CommandDef exit;
    exit.id = "ActionApplicationTerminate";
    exit.caption = "Exit";
    exit.guard = Guard::Free;
    exit.run = [](TMainWin& win) { ActionApplicationTerminateExecute(win); };
    c.push_back(std::move(exit));
}

} // namespace ardeno
