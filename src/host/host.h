#pragma once

#include "host_api.h"

#include <QString>

#include <memory>

class QQuickView;

namespace vestrel {

class PluginRegistry;

// The running host: its main window, its plug-ins, the context it handed to App, and the
// loaded App.
class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Creates the main window, registers the native plug-ins, loads App from
    // `libraryPath` (by default libApp.so beside the executable) and calls its entry
    // point. On failure returns false and fills `error` with a message for the user.
    bool start(QString* error, const QString& libraryPath = {});

    QQuickView* mainWindow() const;
    HostContext& context() { return m_context; }
    PluginRegistry* plugins() const;

    static QString defaultLibraryPath();

private:
    // Declared first, so it outlives the plug-ins that point into it.
    HostContext m_context;
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace vestrel
