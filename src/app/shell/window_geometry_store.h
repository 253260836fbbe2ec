#pragma once
// Keeps the window's geometry and the mini player's layout in "window_config.json" and
// decides what closing the window does. It follows the window's moves, resizes and state
// changes once attached, records them in the window values (window_values.h) and writes
// the file 250 ms after the last change, so a drag writes it once.
//
// The file is one JSON object with, in this order: "mainMaximized", "mainPosition" and
// "miniPosition" ({"dx", "dy"}, both null when unknown), "mainSize" and "miniSize"
// ({"width", "height"}), "miniViewMainHeight", "miniViewDisplayBottom" and
// "miniViewDisplayLyrics". Numbers are written as reals (1050.0). Missing or mistyped
// members take their defaults; a file that is not a JSON object is kept as
// "window_config.json.corrupt" and the defaults are used.

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QWindow;

namespace vestrel {

class WindowGeometryStore : public QObject {
    Q_OBJECT

public:
    static inline const QString kFileName = QStringLiteral("window_config.json");
    // Delays of the window's timers; tests shorten them.
    static inline std::chrono::milliseconds saveDelay{250};
    static inline std::chrono::milliseconds miniSnapDelay{100};
    static inline std::chrono::milliseconds miniOverlayHideDelay{1000};
    // A mini window this much taller than its main area, or less, snaps back to it: a
    // bottom panel lower than this is not kept.
    static constexpr double kMiniSnapBand = 120;
    static constexpr double kDefaultMainWidth = 1050;
    static constexpr double kDefaultMainHeight = 700;
    static constexpr double kDefaultMiniWidth = 325;
    static constexpr double kDefaultMiniHeight = 325;
    static constexpr double kDefaultMiniViewMainHeight = 325;

    // Creates the file as "{}" when it does not exist and loads it (loadConfig).
    explicit WindowGeometryStore(QString windowConfigFile, QObject* parent = nullptr);

    const QString& windowConfigFile() const { return m_file; }

    // Reads the file and sets every window value; never fails (see the header comment).
    void loadConfig();
    // The file's content for the current window values.
    QByteArray toJson() const;
    // Writes the file 250 ms from now, postponing any write still pending.
    void saveConfig();
    // Writes a pending save at once (the exit's first step). False when the write failed.
    bool flushPendingSave();
    bool hasPendingSave() const { return m_saveTimer.isActive(); }

    // Follows `window` from now on: its moves, resizes, maximise and full-screen changes,
    // and its close requests, which no longer close it but arrive at onWindowClose.
    void attach(QWindow* window);

    // Before the window leaves its current form (desktop or mini): records that form's
    // position and size from `window` as they are now (the size not while maximised or in
    // full screen) and writes the file at once, so the geometry is back when the form
    // returns and at the next start even when no move or resize preceded the switch.
    void keepFormGeometry(const QWindow* window);

    void onWindowMoved(QPoint position);
    void onWindowResized(QSize size);
    void onWindowMaximize();
    void onWindowUnmaximize();
    // Exits when the user chose so (through exitApp, whose exit path writes a waiting
    // save), else hides the window; without a tray to show it again the window is
    // minimised instead, so it is never stranded.
    void onWindowClose();

    // Ends the program; by default quits the event loop. The exit path installs its own.
    std::function<void()> exitApp;
    // True when a tray icon can show a hidden window again. Unset means there is none.
    std::function<bool()> canShowFromTray;

signals:
    // The file was written (or the write failed: `ok` false).
    void configSaved(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool writeNow();
    void onWindowStateChanged();

    QString m_file;
    QPointer<QWindow> m_window;
    QTimer m_saveTimer;
    QTimer m_miniSnapTimer;
    // The file exists but could not be read: it is left alone for this run.
    bool m_fileUnreadable = false;
    bool m_wasMaximized = false;
};

// The geometry store of the main window, set once by setupWindow; null before.
WindowGeometryStore* windowGeometryStore();
void setWindowGeometryStore(WindowGeometryStore* listener);

// Where a window of `wanted` geometry should go given the available areas of the screens
// now: shrunk to fit the screen it is nearest to when larger, and moved onto that screen
// when too little of it would show on any screen. With no screens it is left as it is.
QRect placeOnScreens(const QRect& wanted, const QList<QRect>& screens);

}  // namespace vestrel
