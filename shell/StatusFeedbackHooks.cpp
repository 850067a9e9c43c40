/*
 * Installs two callbacks in the shared StatusFeedback object: busyCursor pushes or pops one
 * override cursor, so its calls must come in pairs, and statusPanel looks the main window up at
 * each call.
 */
#include "shell/StatusFeedbackHooks.h"

#include "shell/MainWin.h"

#include "core/StatusFeedback.h"
#include "platform/ribbon/StatusBar.h"

#include <QApplication>

namespace ardeno {

void installStatusFeedback()
{
    StatusFeedback& f = statusFeedback();
    f.busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    f.statusPanel = [](int panel, const std::string& text) {
        if (TMainWin* w = MainWin(); w && w->AdvOfficeStatusBar1)
            w->AdvOfficeStatusBar1->setPanelText(panel, QString::fromStdString(text));
    };
}

} // namespace ardeno
