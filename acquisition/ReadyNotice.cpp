/*
 * Hands ready notices to one installed handler by queuing them on the application object, so
 * postReadyNotice returns at once and the handler runs later in that object's thread.
 */
#include "acquisition/DeviceDriver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

namespace ardeno {

namespace {

ReadyNoticeHandler& handler()
{
    static ReadyNoticeHandler h;
    return h;
}

} // namespace

void setReadyNoticeHandler(ReadyNoticeHandler h)
{
    handler() = std::move(h);
}

void postReadyNotice(int wparam, int lparam)
{
    // Without an application object there is nothing to queue on, and the notice is dropped.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [wparam, lparam] {
            // The main window installs the handler when it is created.
            Q_ASSERT_X(handler(), "postReadyNotice", "no ready-notice handler installed");
            if (handler())
                handler()(wparam, lparam);
        },
        Qt::QueuedConnection);
}

} // namespace ardeno
