#pragma once
// Normalised game-controller input: named buttons and axes with values, whatever the
// controller's make. A source reports them as a sequence of events; the SDL source reads
// real controllers, tests feed their own.

#include <QObject>

namespace vestrel {

enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Other,
};

// Stick axes run from -1 to 1: horizontal axes are positive to the right, vertical axes
// positive upwards. Triggers run from 0 (released) to 1.
enum class GamepadAxis {
    LeftX,
    LeftY,
    RightX,
    RightY,
    TriggerLeft,
    TriggerRight,
    Other,
};

struct GamepadEvent {
    enum class Kind { ControllerAdded, ControllerRemoved, ButtonDown, ButtonUp, AxisMoved };

    Kind kind = Kind::ButtonDown;
    // Which controller: stays the same from its ControllerAdded to its ControllerRemoved.
    int controller = 0;
    GamepadButton button = GamepadButton::Other;
    GamepadAxis axis = GamepadAxis::Other;
    double value = 0;

    static GamepadEvent added(int controller) { return {Kind::ControllerAdded, controller}; }
    static GamepadEvent removed(int controller) { return {Kind::ControllerRemoved, controller}; }
    static GamepadEvent down(GamepadButton b, int controller = 0) { return {Kind::ButtonDown, controller, b}; }
    static GamepadEvent up(GamepadButton b, int controller = 0) { return {Kind::ButtonUp, controller, b}; }
    static GamepadEvent axisMoved(GamepadAxis a, double v, int controller = 0) {
        return {Kind::AxisMoved, controller, GamepadButton::Other, a, v};
    }
};

// Where controller events come from. Events arrive on the UI thread.
class GamepadSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void eventReceived(const vestrel::GamepadEvent& event);
};

}  // namespace vestrel
