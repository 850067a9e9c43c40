// Start-up: the command line decides whether this process runs the program or hands its
// arguments to the instance that already runs; then the settings, the look and the main
// window, and the message loop.

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "platform/ribbon/AppStyle.h"
#include "shell/AcquisitionPages.h"
#include "shell/FileOpen.h"
#include "shell/MainWin.h"
#include "shell/Startup.h"
#include "shell/ViewFrames.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    using namespace ardeno;
    platform::tuneHeapForLargeData();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quellmark");
    QApplication::setApplicationName("Ardeno");

    // Switches and files.
    const CommandLine commandLine = parseCommandLine(QApplication::arguments().mid(1));
    startupFlags() = commandLine.flags;
    const QString serverName = platform::SingleInstance::defaultServerName();
    const StartupDecision decision = decideStartup(commandLine, [&](const QStringList& arguments) {
        return platform::SingleInstance::handOver(serverName, handOverArguments(arguments, QDir::currentPath()));
    });
    if (decision == StartupDecision::HandedOver)
        return 0;
    startupFlags().StartProgram = true;

    // The application and the edition.
    initCoreSettings(edition::Brimwell);
    platform::initNumberSettingsFromLocale();
    platform::initFolders();
    platform::applyAppLook({});
    QApplication::setWindowIcon(platform::applicationIcon());

    installViewFrames();
    installAcquisitionPageHooks();
    installFileOpenCommand();

    // The main window is the application's main form; closing it ends the program. Its
    // creation already opens the files named on the command line, so a reader's message needs
    // the dialogs in place before it.
    platform::installQtServices(nullptr);
    TMainWin window(commandLine);
    platform::installQtServices(&window);
    platform::SingleInstance instance;
    instance.listen(serverName);
    QObject::connect(&instance, &platform::SingleInstance::argumentsReceived, &window,
                     [&window](const QStringList& arguments) { window.WMOpenCommandLine(arguments); });
    window.show();
    return app.exec();
}
