/*
 * Turns raw key events into playback, full-screen and modifier actions. The event filter picks out
 * key events arriving at a window, works out whether a text control has the focus, and passes both
 * to handleKey, which carries out the rule and returns an Action. That result decides whether the
 * event stops at the filter or travels on. The held and focus flags are function-local statics
 * shared by the whole process, and the handler's signals tell QML when they change.
 */
#include "playback/keyboard_handler.h"

#include "library/library_services.h"
#include "playback/playback_engine.h"
#include "playback/playback_hooks.h"
#include "settings/view_state.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace vestrel {

namespace {

// A hook that is not set counts as "no".
bool hookSays(const std::function<bool()>& hook) { return hook && hook(); }

// A control where Space types: an editable text input or text edit.
bool isTextControl(const QQuickItem* item) {
    // Matched by class name through the meta-object, so no private Qt Quick header is needed.
    // Read-only text does not count, and Space still toggles playback there.
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
           !item->property("readOnly").toBool();
}

}  // namespace

bool& isShiftHeld() {
    static bool held = false;
    return held;
}

bool& isCtrlHeld() {
    static bool held = false;
    return held;
}

bool& isTextFieldFocused() {
    static bool focused = false;
    return focused;
}

KeyboardHandler& KeyboardHandler::instance() {
    // Never deleted, so the installed event filter stays valid until the process ends.
    static auto* handler = new KeyboardHandler();
    return *handler;
}

KeyboardHandler* KeyboardHandler::create(QQmlEngine*, QJSEngine*) {
    // Without this the QML engine could take ownership of the singleton and delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void KeyboardHandler::setTextFieldFocused(bool focused) {
    if (isTextFieldFocused() == focused)
        return;
    isTextFieldFocused() = focused;
    emit textFieldFocusedChanged();
}

KeyboardHandler::Action KeyboardHandler::handleKey(int key, bool pressed, bool autoRepeat, bool textFocus) {
    // Holding Space gives one toggle: the first press goes on to the switch, while its repeats and
    // release are swallowed here. In a text field they pass through, so typing works.
    if (key == Qt::Key_Space && (autoRepeat || !pressed))
        return isTextFieldFocused() || textFocus ? Action::none : Action::swallowed;
    if (autoRepeat)
        return Action::none;
    if (key == Qt::Key_Shift || key == Qt::Key_Control) {
        bool& held = key == Qt::Key_Shift ? isShiftHeld() : isCtrlHeld();
        // Signals only on a real change of the flag.
        if (held != pressed) {
            held = pressed;
            emit modifiersChanged();
        }
        return Action::none;
    }
    // Only first presses go further.
    if (!pressed)
        return Action::none;
    const PlaybackHooks& hooks = playbackHooks();
    switch (key) {
        case Qt::Key_Space:
            if (isTextFieldFocused() || textFocus)
                return Action::none;
            (m_engine ? *m_engine : audioHandler()).togglePlay();
            return Action::togglePlay;
        case Qt::Key_F11:
            if (!isLyricsPageOpen().value() || hookSays(hooks.isWindowMaximized))
                return Action::none;
            callService(hooks.setWindowFullScreen, true);
            return Action::enterFullScreen;
        case Qt::Key_Escape:
            // Needs a window known to be full screen, so otherwise Escape stays free for other
            // uses.
            if (!isLyricsPageOpen().value() || !hookSays(hooks.isWindowFullScreen))
                return Action::none;
            callService(hooks.setWindowFullScreen, false);
            return Action::leaveFullScreen;
        default:
            return Action::none;
    }
}

bool KeyboardHandler::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Qt delivers a key to its window once and then to the items along the focus chain,
    // each delivery passing this filter: only the window's counts.
    if (!watched->isWindowType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Null for a window of another kind; then only the search fields' flag can mark text focus.
    const auto* window = qobject_cast<QQuickWindow*>(watched);
    const bool textFocus = window && isTextControl(window->activeFocusItem());
    const Action action = handleKey(key->key(), type == QEvent::KeyPress, key->isAutoRepeat(), textFocus);
    // Returning true ends delivery. Full-screen keys return false and still reach the focused
    // control.
    if (action == Action::togglePlay || action == Action::swallowed) {
        event->accept();
        return true;
    }
    return false;
}

void keyboardInit() {
    static bool installed = false;
    // A call before the application exists leaves `installed` false, so a later one can still
    // install.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(&KeyboardHandler::instance());
}

}  // namespace vestrel
