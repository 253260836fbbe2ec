#pragma once
// The one window of the program, as the screens drive it: its own move and resize (the
// window is frameless), minimise, maximise, full screen and close. `setupWindow` prepares
// it at start-up from the remembered geometry and shows it. QML sees the singleton
// `MainWindow`.

#include "settings/view_state.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>

#include <chrono>

class QQmlEngine;
class QJSEngine;
class QWindow;

namespace vestrel {

class MainWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)

public:
    // After the first frame: when the position was unknown it is read this much later;
    // a window that was maximised is maximised this much later.
    static inline std::chrono::milliseconds positionRecordDelay{250};
    static inline std::chrono::milliseconds maximizeDelay{500};
    // Size limits of the forms.
    static constexpr QSize kMainMinimum{1050, 700};
    static constexpr QSize kMiniMinimum{325, 150};
    static constexpr QSize kMiniMaximum{600, 950};

    static MainWindow& instance();
    static MainWindow* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // Prepares `window` and shows it: creates the window listener (loading
    // "window_config.json"), gives the window its title from the text table, the limits,
    // size and position of the current form (a remembered position that lies on no screen
    // now is moved onto the nearest one, a size larger than the screen is shrunk), keeps
    // the mini form on top, shows it and registers the listener. Called once.
    void setup(QQuickWindow* window);
    QQuickWindow* window() const { return m_window; }

    // The minimum and maximum size of a form: mini 325 x 150 to 600 x 950, the others at
    // least 1050 x 700 and unbounded.
    static void applyFormLimits(QWindow* window, ViewMode mode);

    bool maximized() const;
    bool fullScreen() const;

    // The window follows the pointer until the button is released (a title bar's drag).
    Q_INVOKABLE bool startMove();
    // The window's `edges` (Qt.LeftEdge | Qt.TopEdge, ...) follow the pointer.
    Q_INVOKABLE bool startResize(int edges);
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void setFullScreen(bool on);
    // Asks to close; what happens is the user's close action.
    Q_INVOKABLE void close();

signals:
    void maximizedChanged();
    void fullScreenChanged();

private:
    MainWindow();
    void updateTitle();

    QPointer<QQuickWindow> m_window;
};

// Start-up's window step: MainWindow::instance().setup(window).
void setupWindow(QQuickWindow* window);

}  // namespace vestrel
