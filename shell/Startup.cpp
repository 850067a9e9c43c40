/*
 * Turns the arguments of a start into flags and file names and decides whether this process opens
 * a window. Parsing and handing over sort arguments with the same isSwitchArgument test, so what
 * counts as a switch is neither opened as a file nor made absolute. parseCommandLine fills only
 * its own result; the shared flags of startupFlags stay untouched.
 */
#include "shell/Startup.h"

#include <QDir>

namespace ardeno {

namespace {
const QStringList& switchNames()
{
    static const QStringList names = {"multipleinstances", "newtab", "automationtab", "acquire"};
    return names;
}
} // namespace

StartupFlags& startupFlags()
{
    static StartupFlags flags;
    return flags;
}

bool isSwitchArgument(const QString& argument)
{
    if (argument.size() < 2)
        return false;
    const QString name = argument.mid(1);
    // A slash after the dash makes it a path: "-newtab" is a switch, "-old/a.spc" a file.
    if (argument[0] == '-')
        return !name.contains('/');
    if (argument[0] == '/')
        return switchNames().contains(name, Qt::CaseInsensitive);
    return false;
}

bool hasSwitch(const QStringList& arguments, const QString& name)
{
    for (const QString& a : arguments)
        if (isSwitchArgument(a) && a.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine c;
    c.arguments = arguments;
    c.flags.StartProgram = arguments.isEmpty() || hasSwitch(arguments, "multipleinstances");
    c.flags.CmdNewTab = hasSwitch(arguments, "newtab");
    c.flags.CmdAutomationTab = hasSwitch(arguments, "automationtab");
    c.flags.CmdAcquire = hasSwitch(arguments, "acquire");
    for (const QString& a : arguments)
        if (!isSwitchArgument(a) && !a.isEmpty())
            c.files.append(a);
    return c;
}

QStringList handOverArguments(const QStringList& arguments, const QString& workingFolder)
{
    const QDir folder(workingFolder);
    QStringList out;
    out.reserve(arguments.size());
    for (const QString& a : arguments)
        out.append(a.isEmpty() || isSwitchArgument(a) ? a : folder.absoluteFilePath(a));
    return out;
}

StartupDecision decideStartup(const CommandLine& commandLine, const std::function<bool(const QStringList&)>& handOver)
{
    if (commandLine.flags.StartProgram)
        return StartupDecision::OpenWindow;
    // An empty handOver counts like a refusal, and this process opens the window.
    if (handOver && handOver(commandLine.arguments))
        return StartupDecision::HandedOver;
    return StartupDecision::OpenWindow;
}

} // namespace ardeno
