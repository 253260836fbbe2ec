/*
 * Keeps one highlight flag for all attached objects and turns handler signals into the yes-or-no
 * answers that the input layer branches on.
 */
#include "shell/gamepad.h"

#include "core/value_notifier.h"

namespace vestrel {

namespace {
VESTREL_DEFINE_NOTIFIER(bool, alwaysHighlightFocusNotifier, false)
}  // namespace

Gamepad::Gamepad(QObject* parent) : QObject(parent) {
    alwaysHighlightFocusNotifier().listen(this, [this] { emit alwaysHighlightFocusChanged(); });
}

Gamepad* Gamepad::of(const QObject* object) {
    // False means a missing attached object is not created, so plain items give null.
    return qobject_cast<Gamepad*>(qmlAttachedPropertiesObject<Gamepad>(object, false));
}

void Gamepad::setFocusBoundary(bool boundary) {
    if (m_focusBoundary == boundary)
        return;
    m_focusBoundary = boundary;
    emit focusBoundaryChanged();
}

bool Gamepad::alwaysHighlightFocus() { return alwaysHighlightFocusNotifier().value(); }

void Gamepad::setAlwaysHighlightFocus(bool on) { alwaysHighlightFocusNotifier().setValue(on); }

bool Gamepad::intercept(GamepadIntentEvent& event) {
    // Handlers run before emit returns, so the answer is already set.
    emit intentReceived(&event);
    return event.isAccepted();
}

bool Gamepad::activate() {
    // Returning true without a handler would stop the input layer from trying pressButton.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Gamepad::activated)))
        return false;
    emit activated();
    return true;
}

}  // namespace vestrel
