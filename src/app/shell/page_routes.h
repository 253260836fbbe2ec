#pragma once
// What the page routes and navigation frames share: the narrow test that chooses between
// the phone-style and the desktop form, the top offset of the big-picture form, the
// lengths of the route transitions, the drawer request of the narrow page frame, and
// running code after the next frame has been drawn. QML sees the singleton `PageRoutes`.

#include "core/value_notifier.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

#include <chrono>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class PageRoutes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int detailRouteMs READ detailRouteMs CONSTANT)
    Q_PROPERTY(int lyricsRouteForwardMs READ lyricsRouteForwardMs CONSTANT)
    Q_PROPERTY(int lyricsRouteReverseMs READ lyricsRouteReverseMs CONSTANT)
    Q_PROPERTY(int zoomRouteMs READ zoomRouteMs CONSTANT)
    Q_PROPERTY(int noSecondaryRouteMs READ noSecondaryRouteMs CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* endDrawerNotifier READ endDrawerNotifierObject CONSTANT)

public:
    // A window narrower than this (in logical pixels) gets the phone-style pages.
    static constexpr double kNarrowWidth = 800;

    // Transition lengths, read when a route is made. Tests shorten them.
    static inline std::chrono::milliseconds detailRouteDuration{500};
    static inline std::chrono::milliseconds lyricsRouteForwardDuration{500};
    static inline std::chrono::milliseconds lyricsRouteReverseDuration{300};
    static inline std::chrono::milliseconds zoomRouteDuration{600};
    static inline std::chrono::milliseconds noSecondaryRouteDuration{300};

    static PageRoutes& instance();
    static PageRoutes* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // Below 800; exactly 800 is wide.
    Q_INVOKABLE static bool isTooNarrow(double windowWidth) { return windowWidth < kNarrowWidth; }
    // The top safe-area inset less 20 when it is at least 20, else 0.
    Q_INVOKABLE static double getTopOffset(double topInset) { return topInset >= 20 ? topInset - 20 : 0; }

    // The menu button of a narrow page: the phone-style frame opens its drawer (from the
    // end edge when the drawer is set to that side).
    Q_INVOKABLE void openDrawer();

    // Opens the lyrics page over the current form; the frame that hosts it listens.
    Q_INVOKABLE void openLyricsPage() { emit lyricsPageRequested(); }

    int detailRouteMs() const { return int(detailRouteDuration.count()); }
    int lyricsRouteForwardMs() const { return int(lyricsRouteForwardDuration.count()); }
    int lyricsRouteReverseMs() const { return int(lyricsRouteReverseDuration.count()); }
    int zoomRouteMs() const { return int(zoomRouteDuration.count()); }
    int noSecondaryRouteMs() const { return int(noSecondaryRouteDuration.count()); }

signals:
    void drawerRequested(bool endSide);
    void lyricsPageRequested();

private:
    PageRoutes();
    ValueNotifier* endDrawerNotifierObject();
};

// How long a caller waits for a frame that does not come (no window shown, or a window
// that draws nothing) before it goes on anyway. Tests shorten it.
inline std::chrono::milliseconds nextFrameFallbackDelay{100};

// Runs `callback` once, after the next frame of the program's window has been drawn (on the
// next turn of the event loop when no window shows). Nothing runs once `context` is gone.
void runAfterNextFrame(QObject* context, std::function<void()> callback);

}  // namespace vestrel
