/*
 * Drives one frameless window, from its first placement to the buttons and drags of the title bar.
 * Setup has to come first: until it has stored a window, the commands do nothing and the two drag
 * starters return false. The maximised and full-screen properties are read from shared notifiers,
 * whose changes are passed on as this object's signals. The window itself is held by a guarded
 * pointer, so commands arriving after its destruction are ignored too.
 */
#include "shell/main_window.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "shell/l10n.h"
#include "shell/qml_singleton.h"
#include "shell/window_geometry_store.h"
#include "shell/window_values.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace vestrel {

MainWindow::MainWindow() {
    isMaximizedNotifier().listen(this, [this] { emit maximizedChanged(); });
    isFullScreenNotifier().listen(this, [this] { emit fullScreenChanged(); });
}

MainWindow& MainWindow::instance() {
    // Allocated once and not deleted here, so no destructor runs during static destruction at
    // exit.
    static auto* window = new MainWindow();
    return *window;
}

MainWindow* MainWindow::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

bool MainWindow::maximized() const { return isMaximizedNotifier().value(); }

bool MainWindow::fullScreen() const { return isFullScreenNotifier().value(); }

void MainWindow::applyFormLimits(QWindow* window, ViewMode mode) {
    if (mode == ViewMode::mini) {
        window->setMinimumSize(kMiniMinimum);
        window->setMaximumSize(kMiniMaximum);
    } else {
        // Qt's own "no maximum".
        constexpr int kUnbounded = (1 << 24) - 1;
        // The maximum is lifted first: coming from the mini form it is still 600 wide, which a
        // minimum width of 1050 would contradict.
        window->setMaximumSize(QSize(kUnbounded, kUnbounded));
        window->setMinimumSize(kMainMinimum);
    }
}

void MainWindow::updateTitle() {
    if (m_window)
        m_window->setTitle(L10n::instance().table().vestrel());
}

void MainWindow::setup(QQuickWindow* window) {
    if (m_window || !window)
        return;
    m_window = window;
    // Created before the size, position and maximised state are read below, since creating it
    // loads the remembered values.
    auto* listener = new WindowGeometryStore(appSupportDir() + QLatin1Char('/') + WindowGeometryStore::kFileName, this);
    setWindowGeometryStore(listener);

    updateTitle();
    connect(&L10n::instance(), &L10n::languageChanged, this, &MainWindow::updateTitle);

    const ViewMode mode = viewModeNotifier().value();
    const bool mini = mode == ViewMode::mini;
    window->setFlag(Qt::FramelessWindowHint, true);
    window->setColor(Qt::transparent);
    window->setFlag(Qt::WindowStaysOnTopHint, mini);
    applyFormLimits(window, mode);

    // Centred on the screen under the pointer unless a position is remembered; either
    // way the window ends up on a screen that exists now, no larger than that screen.
    const QSize size = (mini ? miniSize() : mainSize()).toSize();
    const std::optional<QPointF> remembered = mini ? miniPosition() : mainPosition();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The rectangle starts at the origin and is only moved, keeping its size: 1050 x 700 centred
    // on an available area of 1920 x 1040 at the origin gets its top left at (435, 170).
    QRect wanted(QPoint(), size);
    if (remembered)
        wanted.moveTopLeft(remembered->toPoint());
    else if (screen)
        wanted.moveCenter(screen->availableGeometry().center());
    QList<QRect> areas;
    for (QScreen* each : QGuiApplication::screens())
        areas.append(each->availableGeometry());
    window->setGeometry(placeOnScreens(wanted, areas));

    window->show();
    window->requestActivate();

    const bool maximizeLater = !mini && mainMaximized();
    // With the threaded render loop this signal comes from the render thread; passing this object
    // as context runs the lambda in its own thread, where timers and window calls belong. It fires
    // for the first frame only.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, mini, remembered = remembered.has_value(), maximizeLater] {
            if (!remembered) {
                QTimer::singleShot(positionRecordDelay, this, [this, mini] {
                    if (!m_window)
                        return;
                    // Recorded only; written with the next geometry change.
                    (mini ? miniPosition() : mainPosition()) = QPointF(m_window->position());
                });
            }
            if (maximizeLater) {
                QTimer::singleShot(maximizeDelay, this, [this] {
                    if (m_window)
                        m_window->showMaximized();
                });
            }
        },
        Qt::SingleShotConnection);

    listener->attach(window);
}

bool MainWindow::startMove() { return m_window && m_window->startSystemMove(); }

bool MainWindow::startResize(int edges) {
    // The edges are combined flags: 3 is top (1) plus left (2), the top-left corner.
    return m_window && !maximized() && !fullScreen() && m_window->startSystemResize(Qt::Edges(edges));
}

void MainWindow::minimize() {
    if (m_window)
        m_window->showMinimized();
}

void MainWindow::toggleMaximize() {
    if (!m_window)
        return;
    if (m_window->windowStates().testFlag(Qt::WindowMaximized))
        m_window->showNormal();
    else
        m_window->showMaximized();
}

// Leaving full screen returns to the maximised state when that is remembered, except in the mini
// form, which goes back to normal.
void MainWindow::setFullScreen(bool on) {
    if (!m_window)
        return;
    isFullScreenNotifier().setValue(on);
    if (on)
        m_window->showFullScreen();
    else if (mainMaximized() && viewModeNotifier().value() != ViewMode::mini)
        m_window->showMaximized();
    else
        m_window->showNormal();
}

void MainWindow::close() {
    if (m_window)
        m_window->close();
}

void setupWindow(QQuickWindow* window) { MainWindow::instance().setup(window); }

}  // namespace vestrel
