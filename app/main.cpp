// Start-up: the command line decides whether this process runs the program or hands its
// arguments to the instance that already runs; then the settings, the look and the main
// window, and the message loop.

#include "core/CoreSettings.h"
#include "core/Edition.h"
#include "platform/Application.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "platform/ribbon/AppStyle.h"
#include "shell/MainWin.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace ardeno;
    platform::tuneHeapForLargeData();
    platform::Application app(argc, argv);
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

    // The application and the edition this program was built for.
    initCoreSettings(builtEdition());
    platform::initNumberSettingsFromLocale();
    platform::initFolders();
    platform::applyAppLook({});
    QApplication::setWindowIcon(platform::applicationIcon());
    // Messages of the start-up (folders, files of the command line) already show as boxes.
    platform::installQtServices(nullptr);

    // The main window is the application's main form; closing it ends the program. Its
    // creation wires what the views and devices need of it.
    TMainWin window(commandLine);
    platform::installQtServices(&window);
    platform::SingleInstance instance;
    instance.listen(serverName);
    QObject::connect(&instance, &platform::SingleInstance::argumentsReceived, &window,
                     [&window](const QStringList& arguments) { window.WMOpenCommandLine(arguments); });
    window.show();
    // For the build checks (.ci/run): with ARDENO_EXIT_WHEN_SHOWN set, the program says so and
    // ends once its main window is on the screen.
    if (qEnvironmentVariableIsSet("ARDENO_EXIT_WHEN_SHOWN")) {
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&window] {
            if (window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed()) {
                std::printf("main window shown\n");
                std::fflush(stdout);
                QApplication::exit(0);
            }
        });
        poll->start(20);
    }
    return app.exec();
}
