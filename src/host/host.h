#pragma once

#include "host_api.h"

#include <QString>

#include <memory>

class QQuickView;

namespace vestrel {

// The running host: its main window, the context it handed to App, and the loaded App.
class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Creates the main window and the channels, loads App from `libraryPath` (by default
    // libApp.so beside the executable) and calls its entry point. On failure returns
    // false and fills `error`.
    bool start(QString* error, const QString& libraryPath = {});

    QQuickView* mainWindow() const;
    HostContext& context() { return m_context; }

    static QString defaultLibraryPath();

private:
    struct Private;
    std::unique_ptr<Private> d;
    HostContext m_context;
};

}  // namespace vestrel
