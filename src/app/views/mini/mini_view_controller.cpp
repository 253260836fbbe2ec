#include "views/mini/mini_view_controller.h"

#include "core/center_message.h"
#include "shell/color_manager.h"
#include "shell/main_window.h"
#include "shell/window_geometry_store.h"
#include "shell/window_values.h"
#include "views/view_mode_switch.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace vestrel {

namespace {

void saveWindowConfig() {
    if (WindowGeometryStore* listener = windowGeometryStore())
        listener->saveConfig();
}

}  // namespace

MiniViewController::Layout MiniViewController::applyRules(double width, double height, Layout layout) {
    // One pass of the rules may leave work for the next (a panel that goes leaves a main
    // area taller than the window); three passes always reach a layout that stays.
    for (int pass = 0; pass < 3; ++pass) {
        Layout next = layout;
        if (next.displayBottom) {
            if (height - next.mainHeight > kMaxHeight - width)
                next.mainHeight = height - (kMaxHeight - width);
            if (width < next.mainHeight)
                next.mainHeight = width;
            if (height <= next.mainHeight)
                next.displayBottom = false;
        } else if (width < height) {
            next.displayBottom = true;
        } else {
            next.mainHeight = height;
        }
        if (next == layout)
            break;
        layout = next;
    }
    return layout;
}

MiniViewController::PanelChange MiniViewController::pressPanelButton(bool lyricsButton, QSizeF window,
                                                                     double mainHeight, bool displayBottom,
                                                                     bool displayLyrics) {
    // The button's own content and the other one.
    const bool own = lyricsButton;
    if (displayBottom && displayLyrics != own)
        return {true, own, std::nullopt};
    if (displayBottom)
        return {false, displayLyrics, QSizeF(window.width(), mainHeight)};
    return {true, own, QSizeF(window.width(), std::min(window.height() + kPanelOpenStep, kMaxHeight))};
}

MiniViewController::MiniViewController(QObject* parent) : QObject(parent) { followLayout(); }

MiniViewController::MiniViewController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    followLayout();
}

void MiniViewController::followLayout() {
    connect(&miniModeDisplayOverlayNotifier(), &ValueNotifier::changed, this, &MiniViewController::overlayShownChanged);
    connect(&miniViewDisplayLyricsNotifier(), &ValueNotifier::changed, this, &MiniViewController::layoutChanged);
}

MiniViewController::~MiniViewController() {
    // The hover colour follows the form that replaces this one, once it is drawn.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { updateHoverFocusColor(); }, Qt::QueuedConnection);
}

double MiniViewController::mainHeight() const { return miniViewMainHeight(); }
bool MiniViewController::displayBottom() const { return miniViewDisplayBottom(); }
bool MiniViewController::displayLyrics() const { return miniViewDisplayLyricsNotifier().value(); }
bool MiniViewController::overlayShown() const { return miniModeDisplayOverlayNotifier().value(); }

void MiniViewController::layout(double width, double height) {
    if (!isSwitchingViewMode()) {
        const Layout before{miniViewMainHeight(), miniViewDisplayBottom()};
        const Layout after = applyRules(width, height, before);
        if (!(after == before)) {
            miniViewMainHeight() = after.mainHeight;
            miniViewDisplayBottom() = after.displayBottom;
            emit layoutChanged();
        }
    }
    miniModeDisplayOverlayNotifier().setValue(true);
}

void MiniViewController::pointerEntered() {
    setDragging(false);
    miniModeDisplayOverlayNotifier().setValue(true);
    miniOverlayHideTimer().stop();
}

void MiniViewController::pointerExited() {
    if (m_dragging || miniOverlayHideTimer().isActive())
        return;
    miniOverlayHideTimer().start(WindowGeometryStore::miniOverlayHideDelay);
}

void MiniViewController::startDrag() {
    setDragging(true);
    if (startWindowMove)
        startWindowMove();
    else
        MainWindow::instance().startMove();
}

void MiniViewController::setDragging(bool dragging) {
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    emit draggingChanged();
}

void MiniViewController::pressPanelButton(bool lyricsButton, double width, double height) {
    const PanelChange change = pressPanelButton(lyricsButton, QSizeF(width, height), miniViewMainHeight(),
                                                miniViewDisplayBottom(), miniViewDisplayLyricsNotifier().value());
    miniViewDisplayBottom() = change.displayBottom;
    miniViewDisplayLyricsNotifier().setValue(change.displayLyrics);
    emit layoutChanged();
    if (change.windowSize) {
        miniSize() = *change.windowSize;
        const QSize size = change.windowSize->toSize();
        if (resizeWindow)
            resizeWindow(size);
        else if (QQuickWindow* window = MainWindow::instance().window())
            window->resize(size);
    }
    saveWindowConfig();
}

void MiniViewController::pressQueueButton(double width, double height) { pressPanelButton(false, width, height); }

void MiniViewController::pressLyricsButton(double width, double height) { pressPanelButton(true, width, height); }

void MiniViewController::pressDesktopLyricsButton() { showCenterMessage(kDesktopLyricsRemoved); }

void MiniViewController::backToNormalMode() { vestrel::backToNormalMode(); }

void MiniViewController::firstFrameDrawn() {
    services().colors().updateMiniViewColors();
    updateHoverFocusColor();
}

}  // namespace vestrel
