#pragma once
// What the command line asks of a start: the start-up flags, the files to open and
// whether this process opens a window or hands its arguments to the running instance.

#include <QStringList>

#include <functional>

namespace ardeno {

// Start-up flags; the command-line message of a running instance sets them again.
struct StartupFlags {
    bool StartProgram = true;
    bool CmdNewTab = false;
    bool CmdAutomationTab = false;
    bool CmdAcquire = false;
};

StartupFlags& startupFlags();

// A switch is a whole argument "-name" or "/name", compared without regard to case.
// "-anything" is a switch (unknown ones are ignored); "/name" only for the program's own
// switch names, since absolute paths begin with "/".
bool isSwitchArgument(const QString& argument);
bool hasSwitch(const QStringList& arguments, const QString& name);

struct CommandLine {
    QStringList arguments; // as given, without the program name
    StartupFlags flags;
    QStringList files;     // every argument that is not a switch, in order
};

CommandLine parseCommandLine(const QStringList& arguments);

// The arguments as the running instance must get them: file arguments made absolute
// against workingFolder (the folder this process was started in; the running instance has
// its own), switches and empty arguments as given.
QStringList handOverArguments(const QStringList& arguments, const QString& workingFolder);

enum class StartupDecision {
    OpenWindow, // this process runs the program
    HandedOver, // the running instance took the arguments; this process ends
};

// A start with arguments but without "multipleinstances" offers them to the running
// instance through handOver; when none takes them, this process starts after all and
// opens the files itself.
StartupDecision decideStartup(const CommandLine& commandLine,
                              const std::function<bool(const QStringList&)>& handOver);

} // namespace ardeno
