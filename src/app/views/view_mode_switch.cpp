#include "views/view_mode_switch.h"

#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/main_window.h"
#include "shell/page_routes.h"
#include "shell/window_geometry_store.h"
#include "shell/window_values.h"
#include "views/view_dialogs.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

namespace vestrel {

namespace {

QWindow* windowOr(QWindow* window) { return window ? window : MainWindow::instance().window(); }

// Holds isSwitchingViewMode from now until the frame after the window shows again, so the
// geometry events of the switch (some arrive late from the window system) are not
// recorded.
class SwitchingGuard {
public:
    explicit SwitchingGuard(QWindow* window) : m_window(window), m_switch(++latestSwitch()) {
        isSwitchingViewMode() = true;
    }
    ~SwitchingGuard() {
        // A later switch that has begun meanwhile keeps the flag.
        const auto end = [id = m_switch] {
            if (id == latestSwitch())
                isSwitchingViewMode() = false;
        };
        if (!m_window) {
            end();
            return;
        }
        runAfterNextFrame(m_window, end);
        // Also when the window draws no frame (hidden again, or no window system).
        QTimer::singleShot(nextFrameFallbackDelay, end);
    }
    SwitchingGuard(const SwitchingGuard&) = delete;
    SwitchingGuard& operator=(const SwitchingGuard&) = delete;

private:
    static quint64& latestSwitch() {
        static quint64 id = 0;
        return id;
    }
    QPointer<QWindow> m_window;
    const quint64 m_switch;
};

// The geometry of the form the window is leaving, kept by the window's store.
void keepFormGeometry(const QWindow* window) {
    if (WindowGeometryStore* store = windowGeometryStore())
        store->keepFormGeometry(window);
}

// The page content takes the window's size, should a change of the window have left it
// at the size of the form before.
void layOutAtWindowSize(QWindow* window) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || quick->contentItem()->size() == QSizeF(quick->size()))
        return;
    QResizeEvent event(quick->size(), quick->contentItem()->size().toSize());
    QCoreApplication::sendEvent(quick, &event);
}

// Qt makes a new native window in show() after an "on top" change (it is set once the
// window shows, so that is the next switch), and the window system places that window
// anew. Once the window has drawn, the form's geometry is applied again if it was lost,
// and the page content takes the window's size. A later switch cancels this.
void settleAfterShow(QWindow* window, QRect wanted, ViewMode mode) {
    layOutAtWindowSize(window);
    const auto settle = [guarded = QPointer<QWindow>(window), wanted, mode] {
        if (!guarded || !guarded->isVisible() || viewModeNotifier().value() != mode)
            return;
        if (guarded->geometry() != wanted)
            guarded->setGeometry(wanted);
        layOutAtWindowSize(guarded);
    };
    runAfterNextFrame(window, settle);
}

// "On top" changes once the window shows: set on the hidden window, Qt makes a new native
// window in show() whose size never reaches the page content.
void setOnTop(QWindow* window, bool onTop) {
    if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

}  // namespace

QCoro::Task<> switchToMiniMode(Services& services, QWindow* given) {
    QPointer<QWindow> window = windowOr(given);
    keepFormGeometry(window);
    {
        SwitchingGuard guard(window);
        if (window)
            window->hide();
        viewModeNotifier().setValue(ViewMode::mini);
        co_await QCoro::sleepFor(ViewModeSwitch::miniSettleDelay);
        if (window) {
            MainWindow::applyFormLimits(window, ViewMode::mini);
            window->resize(miniSize().toSize());
            if (miniPosition())
                window->setPosition(miniPosition()->toPoint());
            const QRect wanted(window->position(), window->size());
            window->show();
            setOnTop(window, true);
            settleAfterShow(window, wanted, ViewMode::mini);
            if (!miniPosition()) {
                // The window stays where it stands; that place is the mini position.
                runAfterNextFrame(window, [window] {
                    QTimer::singleShot(ViewModeSwitch::miniPositionRecordDelay, window, [window] {
                        if (window && viewModeNotifier().value() == ViewMode::mini)
                            miniPosition() = QPointF(window->position());
                    });
                });
            }
        }
    }
    LayersManager& layers = services.layers();
    for (const char* key : {"artists", "albums", "folders", "frequently", "recently", "playlists"})
        layers.popDetail(QString::fromLatin1(key));
    const QString settings = QStringLiteral("settings");
    while (co_await layers.popDetail(settings)) {
    }
}

QCoro::Task<> backToNormalMode(QWindow* given) {
    QPointer<QWindow> window = windowOr(given);
    keepFormGeometry(window);
    SwitchingGuard guard(window);
    if (window) {
        window->hide();
        MainWindow::applyFormLimits(window, ViewMode::normal);
        window->resize(mainSize().toSize());
    }
    viewModeNotifier().setValue(ViewMode::normal);
    if (window) {
        if (mainPosition())
            window->setPosition(mainPosition()->toPoint());
        const QRect wanted(window->position(), window->size());
        window->show();
        setOnTop(window, false);
        settleAfterShow(window, wanted, ViewMode::normal);
    }
    co_return;
}

QCoro::Task<bool> switchToBigPicture(Services& services) {
    const QString title = L10n::instance().table().switchMode();
    const bool confirmed = co_await confirmInDialog(services, title);
    if (!confirmed)
        co_return false;
    co_await QCoro::sleepFor(ViewModeSwitch::bigPictureDelay);
    const auto& currentPicture = layersHooks().currentSongPicture;
    services.colors().updateBigPictureRelatedColors(currentPicture ? currentPicture() : CoverPicturePtr());
    viewModeNotifier().setValue(ViewMode::bigPicture);
    LayersManager* layers = &services.layers();
    runAfterNextFrame(layers, [layers] { layers->clearAll(); });
    co_return true;
}

}  // namespace vestrel
