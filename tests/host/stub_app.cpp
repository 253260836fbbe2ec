// A stand-in for libApp.so. Its entry point answers with the number in
// VESTREL_STUB_APP_RESULT (0 when unset). With VESTREL_STUB_APP_CLOSE_AND_REOPEN set it
// also shows the main window, closes it, and a little later asks the host to reopen it,
// then ends the process with 42 when the window is back (a host that ended the process
// with its last window exits with 0 before that).

#include "host_api.h"

#include <QCoreApplication>
#include <QQuickView>
#include <QTimer>

extern "C" __attribute__((visibility("default"))) int vestrel_app_main(vestrel::HostContext* context) {
    if (!context || context->apiVersion != vestrel::kHostApiVersion)
        return 2;
    if (qEnvironmentVariableIsSet("VESTREL_STUB_APP_CLOSE_AND_REOPEN")) {
        QQuickView* window = context->mainWindow;
        vestrel::HostApplication* application = context->application;
        if (!window || !application)
            return 3;
        window->show();
        QTimer::singleShot(0, window, [window] { window->close(); });
        QTimer::singleShot(100, window, [window, application] {
            application->applicationShouldHandleReopen();
            QCoreApplication::exit(window->isVisible() ? 42 : 43);
        });
    }
    return qEnvironmentVariableIntValue("VESTREL_STUB_APP_RESULT");
}
