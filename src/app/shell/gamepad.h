#pragma once
// What gamepad and keyboard input asks of the focused control ("intents"), and the
// attached object through which screens take part, as `Gamepad` in QML:
//
//   Gamepad.onIntentReceived: (event) => {
//       if (event.intent === Gamepad.Dismiss) { topBar.forceActiveFocus(); event.accepted = true }
//   }
//
// An item with an intent handler intercepts every intent bound for a focused control inside
// it (itself included) before the input layer's own rules; setting `accepted` consumes it.
// `Gamepad.onActivated` makes a focusable item that is no button activatable, and
// `Gamepad.focusBoundary` keeps directional focus moves inside an item's subtree.

#include <QtQml/qqml.h>
#include <QObject>

namespace vestrel {

class GamepadIntentEvent;

class Gamepad : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Gamepad is an attached object")
    QML_ATTACHED(vestrel::Gamepad)
    Q_PROPERTY(bool focusBoundary READ focusBoundary WRITE setFocusBoundary NOTIFY focusBoundaryChanged)
    // True once any intent has passed the input layer: from then on focus highlights show
    // as they do with keyboard use, also after mouse input.
    Q_PROPERTY(bool alwaysHighlightFocus READ alwaysHighlightFocus NOTIFY alwaysHighlightFocusChanged)

public:
    enum Intent {
        Activate,
        Dismiss,
        FocusUp,
        FocusDown,
        FocusLeft,
        FocusRight,
        FocusPrevious,
        FocusNext,
        ScrollUp,
        ScrollDown,
        ScrollLeft,
        ScrollRight,
    };
    Q_ENUM(Intent)

    static bool isFocusMove(Intent intent) { return intent >= FocusUp && intent <= FocusNext; }
    static bool isScroll(Intent intent) { return intent >= ScrollUp && intent <= ScrollRight; }
    // Held inputs repeat these; activate and dismiss happen once per press.
    static bool repeats(Intent intent) { return isFocusMove(intent) || isScroll(intent); }

    explicit Gamepad(QObject* parent = nullptr);

    static Gamepad* qmlAttachedProperties(QObject* object) { return new Gamepad(object); }
    // The attached object of `object`, when QML created one.
    static Gamepad* of(const QObject* object);

    bool focusBoundary() const { return m_focusBoundary; }
    void setFocusBoundary(bool boundary);

    static bool alwaysHighlightFocus();
    static void setAlwaysHighlightFocus(bool on);

    // Offers `event` to this item's intent handler; true when the handler consumed it.
    bool intercept(GamepadIntentEvent& event);
    // Runs this item's activation handler; false when it has none.
    bool activate();

signals:
    void intentReceived(vestrel::GamepadIntentEvent* event);
    void activated();
    void focusBoundaryChanged();
    void alwaysHighlightFocusChanged();

private:
    bool m_focusBoundary = false;
};

// One intent on its way to the focused control, as interceptors see it.
class GamepadIntentEvent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Intent events come from the gamepad input layer")
    Q_PROPERTY(vestrel::Gamepad::Intent intent READ intent CONSTANT)
    Q_PROPERTY(bool accepted READ isAccepted WRITE setAccepted)

public:
    explicit GamepadIntentEvent(Gamepad::Intent intent) : m_intent(intent) {}

    Gamepad::Intent intent() const { return m_intent; }
    bool isAccepted() const { return m_accepted; }
    void setAccepted(bool accepted) { m_accepted = accepted; }

private:
    Gamepad::Intent m_intent;
    bool m_accepted = false;
};

}  // namespace vestrel
