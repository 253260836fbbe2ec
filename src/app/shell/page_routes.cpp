/*
 * Gives QML its route singleton, passes drawer requests on with the configured side, and postpones
 * callbacks until a window has drawn. For the last, it looks for a window on screen, listens for
 * its next buffer swap and asks it to repaint.
 */
#include "shell/page_routes.h"

#include "settings/view_settings.h"
#include "shell/qml_singleton.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace vestrel {

PageRoutes::PageRoutes() = default;

PageRoutes& PageRoutes::instance() {
    static auto* routes = new PageRoutes();
    return *routes;
}

PageRoutes* PageRoutes::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

void PageRoutes::openDrawer() { emit drawerRequested(endDrawerNotifier().value()); }

ValueNotifier* PageRoutes::endDrawerNotifierObject() { return &endDrawerNotifier(); }

namespace {

// The shown window that draws the pages, or null.
QQuickWindow* shownQuickWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        // A visible window that is not exposed may not render, so waiting for its frame could be
        // in vain.
        if (quick && quick->isVisible() && quick->isExposed())
            return quick;
    }
    return nullptr;
}

}  // namespace

void runAfterNextFrame(QObject* context, std::function<void()> callback) {
    // Whichever comes first, the frame or the fallback, runs the callback; the other finds
    // it gone.
    auto pending = std::make_shared<std::function<void()>>(std::move(callback));
    auto run = [pending] {
        if (!*pending)
            return;
        // The slot is emptied before the call, so if the callback spins an event loop and the
        // other trigger fires there, it finds nothing to run.
        const std::function<void()> callback = std::move(*pending);
        *pending = nullptr;
        callback();
    };
    QQuickWindow* window = shownQuickWindow();
    if (!window) {
        QTimer::singleShot(0, context, run);
        return;
    }
    // The swap may be signalled from the render thread; queuing moves the callback to the thread
    // of context.
    QObject::connect(window, &QQuickWindow::frameSwapped, context, run,
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(nextFrameFallbackDelay, context, run);
    window->update();
}

}  // namespace vestrel
