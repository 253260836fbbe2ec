#pragma once
// How the process and its main window behave: the process outlives its last window, and
// a reopen (tray click, a second instance handing over) brings the main window back.

#include "host_api.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace vestrel {

class PluginRegistrar;

class HostApplicationPlugin : public QObject, public HostApplication {
    Q_OBJECT
public:
    explicit HostApplicationPlugin(QWindow* mainWindow);

    // Publishes the plug-in as the context's application and keeps the process running
    // when the last window closes.
    static void registerWith(PluginRegistrar& registrar);

    bool applicationShouldHandleReopen() override;
    // False: hiding or closing the only window never ends the process.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

private:
    QPointer<QWindow> m_mainWindow;
};

}  // namespace vestrel
