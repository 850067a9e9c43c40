#include "core/CoreSettings.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quellmark");
    QApplication::setApplicationName("Ardeno");
    QApplication::setApplicationDisplayName("Ardeno");

    ardeno::initCoreSettings();
    ardeno::platform::initNumberSettingsFromLocale();
    ardeno::platform::initFolders();

    QMainWindow window;
    window.setObjectName("MainWin");
    window.setWindowTitle(QString::fromStdString(ardeno::coreSettings().ProductNameText));
    window.resize(1200, 800);
    ardeno::platform::installQtServices(&window);
    window.show();
    return app.exec();
}
