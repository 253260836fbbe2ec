#include "host_application_plugin.h"

#include "plugin_registry.h"

#include <QGuiApplication>
#include <QQuickView>

#include <algorithm>

namespace vestrel {

namespace {

// A window the user sees: shown, not minimised, and a window rather than a pop-up or
// tool tip.
bool isShownToUser(const QWindow* window) {
    const Qt::WindowType type = window->type();
    return (type == Qt::Window || type == Qt::Dialog) && window->isVisible() &&
           !(window->windowStates() & Qt::WindowMinimized);
}

}  // namespace

HostApplicationPlugin::HostApplicationPlugin(QWindow* mainWindow) : m_mainWindow(mainWindow) {}

void HostApplicationPlugin::registerWith(PluginRegistrar& registrar) {
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    auto* plugin = new HostApplicationPlugin(registrar.mainWindow());
    registrar.publish(plugin);
    HostContext& context = registrar.context();
    context.application = plugin;
    connect(plugin, &QObject::destroyed, [&context] { context.application = nullptr; });
}

bool HostApplicationPlugin::applicationShouldHandleReopen() {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    if (std::any_of(windows.begin(), windows.end(), isShownToUser))
        return true;
    if (QWindow* window = m_mainWindow.data()) {
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        // setVisible keeps a maximised or full-screen state, where show() may not.
        window->setVisible(true);
        window->raise();
        window->requestActivate();
    }
    return true;
}

}  // namespace vestrel
