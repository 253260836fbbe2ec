/*
 * Loads the window values from the config file at construction and writes them back as they
 * change. Once a window is attached, its signals reach the move, resize and state handlers, which
 * update the process-wide values and restart one save timer; when that runs out, toJson reads the
 * values and writeNow stores them. The current view mode decides whether a change lands in the
 * main or the mini values. Close events are caught by the event filter and turned into exit, hide
 * or minimise. Apart from this, placeOnScreens works out from rectangles alone where a remembered
 * window still fits.
 */
#include "shell/window_geometry_store.h"

#include "core/atomic_file.h"
#include "core/logger.h"
#include "core/ordered_json.h"
#include "core/path_utils.h"
#include "settings/setting.h"
#include "settings/view_state.h"
#include "shell/window_values.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWindow>

#include <cmath>
#include <limits>

namespace vestrel {

namespace {

// Not owned here: setWindowGeometryStore only stores the pointer.
WindowGeometryStore* g_listener = nullptr;

std::optional<double> finiteNumber(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// Zero and negative numbers count as missing, so a size or height read from the file can't
// collapse the window.
std::optional<double> positiveNumber(const QJsonValue& value) {
    const std::optional<double> number = finiteNumber(value);
    if (!number || *number <= 0)
        return std::nullopt;
    return number;
}

// Both coordinates or none: {"dx": 40} alone yields no position. A value that is no object becomes
// an empty one and ends the same way.
std::optional<QPointF> readPosition(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<double> dx = finiteNumber(object.value(QStringLiteral("dx")));
    const std::optional<double> dy = finiteNumber(object.value(QStringLiteral("dy")));
    if (!dx || !dy)
        return std::nullopt;
    return QPointF(*dx, *dy);
}

// Unlike a position, each side falls back on its own: {"width": 800} with the main defaults gives
// 800 x 700.
QSizeF readSize(const QJsonValue& value, double defaultWidth, double defaultHeight) {
    const QJsonObject object = value.toObject();
    return QSizeF(positiveNumber(object.value(QStringLiteral("width"))).value_or(defaultWidth),
                  positiveNumber(object.value(QStringLiteral("height"))).value_or(defaultHeight));
}

// Only a JSON true or false counts; 1 or "true" gives the fallback.
bool readBool(const QJsonObject& root, const QString& key, bool fallback) {
    const QJsonValue value = root.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// An unknown position is written as two bare nulls, which readPosition turns back into "none", so
// the state survives a save and a load.
QByteArray encodePosition(const std::optional<QPointF>& position) {
    const QByteArray null = QByteArrayLiteral("null");
    return encodeOrderedObject({{QStringLiteral("dx"), position ? encodeJsonReal(position->x()) : null},
                                {QStringLiteral("dy"), position ? encodeJsonReal(position->y()) : null}});
}

QByteArray encodeSize(const QSizeF& size) {
    return encodeOrderedObject({{QStringLiteral("width"), encodeJsonReal(size.width())},
                                {QStringLiteral("height"), encodeJsonReal(size.height())}});
}

QByteArray encodeBool(bool value) { return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); }

bool isMiniForm() { return viewModeNotifier().value() == ViewMode::mini; }

}  // namespace

WindowGeometryStore::WindowGeometryStore(QString windowConfigFile, QObject* parent)
    : QObject(parent), m_file(std::move(windowConfigFile)) {
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { writeNow(); });
    m_miniSnapTimer.setSingleShot(true);
    connect(&m_miniSnapTimer, &QTimer::timeout, this, [this] {
        // Checked again when the timer fires, because the window may have gone or left the mini
        // form during the delay.
        if (!m_window || !isMiniForm())
            return;
        // Only the height snaps; the width the user chose stays. With a main height of 325, a
        // window of 400 x 390 becomes 400 x 325.
        const QSize snapped(m_window->width(), int(std::lround(miniViewMainHeight())));
        m_window->resize(snapped);
        miniSize() = QSizeF(snapped);
    });
    initFile(m_file, false);
    loadConfig();
}

void WindowGeometryStore::loadConfig() {
    m_fileUnreadable = false;
    QJsonObject root;
    QFile input(m_file);
    if (!input.open(QIODevice::ReadOnly)) {
        // A file that is absent is no error: `root` stays empty and the defaults apply. One that
        // exists but won't open sets the flag that keeps writeNow from replacing its content.
        if (input.exists()) {
            m_fileUnreadable = true;
            logger().output(QStringLiteral("Cannot read ") + m_file + QStringLiteral(": ") + input.errorString() +
                            QStringLiteral("; the window opens with its defaults and its geometry is not kept"));
        }
    } else {
        const QByteArray bytes = input.readAll();
        input.close();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            root = document.object();
        } else {
            const QString why =
                error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("expected a JSON map");
            logger().output(QStringLiteral("Corrupted window config ") + m_file + QStringLiteral(", kept as ") +
                            m_file + QStringLiteral(".corrupt; using the default window geometry: ") + why);
            // The file is reset only after keepCorruptCopy reports success, so the reset can't
            // destroy the sole copy of the content.
            if (keepCorruptCopy(m_file))
                writeFileAtomically(m_file, QByteArrayLiteral("{}"));
        }
    }

    // Reached on every path; after a failure `root` is empty, so each value is set to its default
    // and none keeps an older one.
    mainMaximized() = readBool(root, QStringLiteral("mainMaximized"), false);
    mainPosition() = readPosition(root.value(QStringLiteral("mainPosition")));
    miniPosition() = readPosition(root.value(QStringLiteral("miniPosition")));
    mainSize() = readSize(root.value(QStringLiteral("mainSize")), kDefaultMainWidth, kDefaultMainHeight);
    miniSize() = readSize(root.value(QStringLiteral("miniSize")), kDefaultMiniWidth, kDefaultMiniHeight);
    miniViewMainHeight() =
        positiveNumber(root.value(QStringLiteral("miniViewMainHeight"))).value_or(kDefaultMiniViewMainHeight);
    miniViewDisplayBottom() = readBool(root, QStringLiteral("miniViewDisplayBottom"), false);
    miniViewDisplayLyricsNotifier().setValue(readBool(root, QStringLiteral("miniViewDisplayLyrics"), true));
}

QByteArray WindowGeometryStore::toJson() const {
    return encodeOrderedObject({
        {QStringLiteral("mainMaximized"), encodeBool(mainMaximized())},
        {QStringLiteral("mainPosition"), encodePosition(mainPosition())},
        {QStringLiteral("miniPosition"), encodePosition(miniPosition())},
        {QStringLiteral("mainSize"), encodeSize(mainSize())},
        {QStringLiteral("miniSize"), encodeSize(miniSize())},
        {QStringLiteral("miniViewMainHeight"), encodeJsonReal(miniViewMainHeight())},
        {QStringLiteral("miniViewDisplayBottom"), encodeBool(miniViewDisplayBottom())},
        {QStringLiteral("miniViewDisplayLyrics"), encodeBool(miniViewDisplayLyricsNotifier().value())},
    });
}

// Starting a running timer restarts it: with the default delay, changes at 0, 100 and 200 ms lead
// to a single write at 450 ms.
void WindowGeometryStore::saveConfig() { m_saveTimer.start(saveDelay); }

// With nothing pending it returns true without writing, so the result says nothing about an
// earlier failed write. The timer is stopped first so that it doesn't write a second time.
bool WindowGeometryStore::flushPendingSave() {
    if (!m_saveTimer.isActive())
        return true;
    m_saveTimer.stop();
    return writeNow();
}

// For an unreadable file this writes nothing and logs nothing, since loadConfig has already
// reported it, but configSaved(false) is still emitted.
bool WindowGeometryStore::writeNow() {
    QString error;
    const bool ok = !m_fileUnreadable && writeFileAtomically(m_file, toJson(), &error);
    if (!ok && !m_fileUnreadable)
        logger().output(QStringLiteral("Cannot write ") + m_file + QStringLiteral(": ") + error);
    emit configSaved(ok);
    return ok;
}

void WindowGeometryStore::attach(QWindow* window) {
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    // Starts from the window's present state, so that only a later change of maximised reaches the
    // handlers.
    m_wasMaximized = window->windowStates().testFlag(Qt::WindowMaximized);
    // The slots read the whole position or size from the window, so a diagonal move, which signals
    // x and y separately, merely records twice and restarts the save timer.
    const auto moved = [this] {
        if (m_window)
            onWindowMoved(m_window->position());
    };
    const auto resized = [this] {
        if (m_window)
            onWindowResized(m_window->size());
    };
    connect(window, &QWindow::xChanged, this, moved);
    connect(window, &QWindow::yChanged, this, moved);
    connect(window, &QWindow::widthChanged, this, resized);
    connect(window, &QWindow::heightChanged, this, resized);
    connect(window, &QWindow::windowStateChanged, this, &WindowGeometryStore::onWindowStateChanged);
}

bool WindowGeometryStore::eventFilter(QObject* watched, QEvent* event) {
    // Ignoring the event tells Qt that the close was refused; returning true keeps the window
    // itself from handling it.
    if (watched == m_window && event->type() == QEvent::Close) {
        // Close prevention: a close request decides here instead of closing.
        event->ignore();
        onWindowClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void WindowGeometryStore::onWindowStateChanged() {
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    isFullScreenNotifier().setValue(states.testFlag(Qt::WindowFullScreen));
    // Minimising or entering full screen says nothing about maximised.
    if (states.testFlag(Qt::WindowMinimized) || states.testFlag(Qt::WindowFullScreen))
        return;
    const bool maximized = states.testFlag(Qt::WindowMaximized);
    // m_wasMaximized is left untouched while minimised or in full screen, so going from maximised
    // to minimised and back to maximised triggers neither handler.
    if (maximized == m_wasMaximized)
        return;
    m_wasMaximized = maximized;
    if (maximized)
        onWindowMaximize();
    else
        onWindowUnmaximize();
}

// A hidden or minimised window returns early, with nothing recorded or written. In the main form a
// maximised or full-screen window keeps its earlier position and size, yet the file is still
// written.
void WindowGeometryStore::keepFormGeometry(const QWindow* window) {
    if (!window || !window->isVisible())
        return;
    const Qt::WindowStates states = window->windowStates();
    if (states.testFlag(Qt::WindowMinimized))
        return;
    const bool whole = !states.testFlag(Qt::WindowMaximized) && !states.testFlag(Qt::WindowFullScreen);
    if (isMiniForm()) {
        miniPosition() = QPointF(window->position());
        miniSize() = QSizeF(window->size());
    } else if (whole) {
        mainPosition() = QPointF(window->position());
        mainSize() = QSizeF(window->size());
    }
    // The write below covers whatever change was waiting, so the pending one is dropped.
    m_saveTimer.stop();
    writeNow();
}

void WindowGeometryStore::onWindowMoved(QPoint position) {
    if (isSwitchingViewMode())
        return;
    if (isMiniForm())
        miniPosition() = QPointF(position);
    else
        mainPosition() = QPointF(position);
    saveConfig();
}

void WindowGeometryStore::onWindowResized(QSize size) {
    if (isSwitchingViewMode())
        return;
    if (isMiniForm()) {
        miniSize() = QSizeF(size);
        const double excess = size.height() - miniViewMainHeight();
        // With a main height of 325, a height of 400 gives an excess of 75 and starts the snap;
        // 445 gives 120, which is outside the band, and cancels it. Each further resize restarts
        // the delay, so the snap waits for a pause. Its own resize gives an excess of 0 and
        // doesn't start another.
        if (excess > 0 && excess < kMiniSnapBand)
            m_miniSnapTimer.start(miniSnapDelay);
        else
            m_miniSnapTimer.stop();
        miniOverlayHideTimer().start(miniOverlayHideDelay);
    } else {
        mainSize() = QSizeF(size);
    }
    saveConfig();
}

void WindowGeometryStore::onWindowMaximize() {
    isMaximizedNotifier().setValue(true);
    mainMaximized() = true;
    saveConfig();
}

void WindowGeometryStore::onWindowUnmaximize() {
    isMaximizedNotifier().setValue(false);
    mainMaximized() = false;
    saveConfig();
}

void WindowGeometryStore::onWindowClose() {
    if (exitOnCloseNotifier().value()) {
        // The exit writes the geometry (a change still waiting) as its first step.
        if (exitApp)
            exitApp();
        else
            QCoreApplication::quit();
        return;
    }
    if (!m_window)
        return;
    // Asked at each close, since the answer may change while the program runs. The slot is tested
    // first because calling an empty std::function throws.
    if (canShowFromTray && canShowFromTray())
        m_window->hide();
    else
        m_window->showMinimized();
}

WindowGeometryStore* windowGeometryStore() { return g_listener; }

// Null is accepted at any time and clears the pointer; the assertion stops only a second store
// while one is set.
void setWindowGeometryStore(WindowGeometryStore* listener) {
    Q_ASSERT_X(!g_listener || !listener, "setWindowGeometryStore", "the window geometry store is created once");
    g_listener = listener;
}

namespace {

// How much of a window must show on a screen for it to count as on that screen.
constexpr int kMinVisible = 64;

// Widened to 64 bits before multiplying, so that large rectangles can't overflow int.
qint64 overlapArea(const QRect& a, const QRect& b) {
    const QRect overlap = a.intersected(b);
    return overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
}

// Zero along an axis where the point lies within the screen. For a screen spanning x 0 to 1919, a
// point at x = 2000 and a y inside it is 81 away.
double distanceTo(const QRect& screen, QPoint point) {
    const double dx = std::max({screen.left() - point.x(), 0, point.x() - screen.right()});
    const double dy = std::max({screen.top() - point.y(), 0, point.y() - screen.bottom()});
    return std::hypot(dx, dy);
}

}  // namespace

QRect placeOnScreens(const QRect& wanted, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return wanted;
    // The screen holding most of the window, else the one nearest to its centre.
    const QRect* nearest = nullptr;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const qint64 area = overlapArea(wanted, screen);
        // Strictly greater, so on equal areas the earlier screen wins, and a screen without
        // overlap is never chosen here.
        if (area > bestArea) {
            bestArea = area;
            nearest = &screen;
        }
    }
    // No screen overlaps the window. The list isn't empty and each distance is below infinity, so
    // `nearest` is set after this loop.
    if (!nearest) {
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const QRect& screen : screens) {
            const double distance = distanceTo(screen, wanted.center());
            if (distance < bestDistance) {
                bestDistance = distance;
                nearest = &screen;
            }
        }
    }
    QRect placed = wanted;
    bool shrunk = false;
    if (placed.width() > nearest->width()) {
        placed.setWidth(nearest->width());
        shrunk = true;
    }
    if (placed.height() > nearest->height()) {
        placed.setHeight(nearest->height());
        shrunk = true;
    }
    bool visible = false;
    for (const QRect& screen : screens) {
        const QRect overlap = placed.intersected(screen);
        // The limit drops to the window's own side when that is under 64, else a tiny window could
        // never count as visible. Width and height must both pass on the same screen.
        if (!overlap.isEmpty() && overlap.width() >= std::min(kMinVisible, placed.width()) &&
            overlap.height() >= std::min(kMinVisible, placed.height()))
            visible = true;
    }
    if (shrunk || !visible) {
        // For a 1920 x 1080 screen at 0, 0, a window 1050 wide at x = 1900 shows only 20 pixels
        // and moves to 1919 - 1050 + 1 = 870. The shrinking above keeps the upper bound from
        // falling below the lower one, which std::clamp requires.
        placed.moveLeft(std::clamp(placed.left(), nearest->left(), nearest->right() - placed.width() + 1));
        placed.moveTop(std::clamp(placed.top(), nearest->top(), nearest->bottom() - placed.height() + 1));
    }
    return placed;
}

}  // namespace vestrel
