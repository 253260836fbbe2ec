/*
 * Holds each value in a function-local static, built on first use and handed out by reference, so
 * callers read and write the same object. The initial values apply until
 * WindowGeometryStore::loadConfig replaces those that the file keeps.
 */
#include "shell/window_values.h"

#include <QTimer>

namespace vestrel {

QSizeF& mainSize() {
    static QSizeF size(1050, 700);
    return size;
}

QSizeF& miniSize() {
    static QSizeF size(325, 325);
    return size;
}

std::optional<QPointF>& mainPosition() {
    static std::optional<QPointF> position;
    return position;
}

std::optional<QPointF>& miniPosition() {
    static std::optional<QPointF> position;
    return position;
}

bool& mainMaximized() {
    static bool maximized = false;
    return maximized;
}

VESTREL_DEFINE_NOTIFIER(bool, isMaximizedNotifier, false)
VESTREL_DEFINE_NOTIFIER(bool, isFullScreenNotifier, false)

bool& isSwitchingViewMode() {
    static bool switching = false;
    return switching;
}

double& miniViewMainHeight() {
    static double height = 325;
    return height;
}

bool& miniViewDisplayBottom() {
    static bool shown = false;
    return shown;
}

VESTREL_DEFINE_NOTIFIER(bool, miniViewDisplayLyricsNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, miniModeDisplayOverlayNotifier, true)

QTimer& miniOverlayHideTimer() {
    // Has no parent and is never deleted, so it isn't destroyed with the other statics at exit.
    // The interval set here serves a plain start(); a start with a delay, as in onWindowResized,
    // replaces it.
    static auto* timer = [] {
        auto* t = new QTimer();
        t->setSingleShot(true);
        t->setInterval(1000);
        QObject::connect(t, &QTimer::timeout, [] { miniModeDisplayOverlayNotifier().setValue(false); });
        return t;
    }();
    return *timer;
}

}  // namespace vestrel
