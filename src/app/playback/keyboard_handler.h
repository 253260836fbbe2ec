#pragma once
// The program-wide keys: Space plays or pauses, F11 and Escape enter and leave full screen
// while the lyrics page is open, and Shift and Control are remembered for the song lists'
// range and single selection.
//
// The handler watches the application's events and acts on a key event only where it
// enters a window, before any control sees it, so a key that Qt Quick hands along a chain
// of items (or that a control ignores) still acts once. Space that plays or pauses (and its
// auto-repeats) is taken there: a focused button is not pressed by it as well, so one press
// is one toggle wherever the focus is. Every other key also reaches the focused control.
// Auto-repeated presses do nothing. Controller input arrives as intents, never as keys, so
// it never reaches this handler.

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class PlaybackEngine;

// A Shift key is down (written only by the handler).
bool& isShiftHeld();
// A Control key is down (written only by the handler).
bool& isCtrlHeld();
// One of the program's search fields has the keyboard focus (written by those fields,
// through the QML singleton `Keyboard`); Space then types instead of playing or pausing.
bool& isTextFieldFocused();

class KeyboardHandler : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Keyboard)
    QML_SINGLETON
    Q_PROPERTY(bool shiftHeld READ shiftHeld NOTIFY modifiersChanged)
    Q_PROPERTY(bool ctrlHeld READ ctrlHeld NOTIFY modifiersChanged)
    Q_PROPERTY(bool textFieldFocused READ textFieldFocused WRITE setTextFieldFocused NOTIFY textFieldFocusedChanged)

public:
    // `swallowed`: Space outside a text field, taken whether or not it toggled (a repeat,
    // an empty queue), so that no focused control acts on it.
    enum class Action { none, togglePlay, enterFullScreen, leaveFullScreen, swallowed };

    static KeyboardHandler& instance();
    static KeyboardHandler* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // One key event as it enters a window: updates the modifier flags and carries out the
    // key's rule. `textFocus`: a text control has the keyboard focus (besides the search
    // fields' flag). Returns what it did.
    Action handleKey(int key, bool pressed, bool autoRepeat, bool textFocus);

    // The engine that Space plays or pauses: the process-wide one unless set (tests).
    void setEngine(PlaybackEngine* engine) { m_engine = engine; }

    bool shiftHeld() const { return isShiftHeld(); }
    bool ctrlHeld() const { return isCtrlHeld(); }
    bool textFieldFocused() const { return isTextFieldFocused(); }
    void setTextFieldFocused(bool focused);

signals:
    void modifiersChanged();
    void textFieldFocusedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardHandler() = default;
    PlaybackEngine* m_engine = nullptr;
};

// Installs the handler on the application; once per run (further calls change nothing).
void keyboardInit();

}  // namespace vestrel
