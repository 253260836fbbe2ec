#pragma once
// Turns controller events into intents:
//
//   A: activate                      B: dismiss
//   left / right bumper: focus left / right
//   d-pad: focus up, down, left, right
//   left stick beyond 0.3 from the centre: focus in that direction
//   right stick beyond 0.3 from the centre: scroll one line in that direction
//
// A button fires on press and ends on release; an axis fires when it passes beyond 0.3 on
// one side and ends when it comes back. While the input that fired a focus move or scroll
// is held, the intent repeats after `firstRepeatDelay` and then every `repeatInterval`.
// Each controller is followed on its own; unplugging one ends everything it held.

#include "shell/gamepad.h"
#include "shell/gamepad_source.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <utility>

namespace vestrel {

class GamepadIntentMapper : public QObject {
    Q_OBJECT

public:
    static inline std::chrono::milliseconds firstRepeatDelay{700};
    static inline std::chrono::milliseconds repeatInterval{200};
    // An axis entry fires when the value's magnitude on its side exceeds this.
    static constexpr double kAxisThreshold = 0.3;

    using QObject::QObject;
    ~GamepadIntentMapper() override;

    void handle(const GamepadEvent& event);
    // Ends every held input (the layer leaves the screen or the window loses focus).
    void releaseAll();
    bool isRepeating() const;

signals:
    void intentFired(vestrel::Gamepad::Intent intent);

private:
    // (controller, index into the mapping table)
    using Key = std::pair<int, int>;

    void fire(const Key& key);
    void end(const Key& key);

    // Timers may go while their own timeout runs (a receiver releases everything), so
    // they are stopped at once and deleted later.
    struct TimerDeleter {
        void operator()(QTimer* timer) const;
    };
    using RepeatTimer = std::unique_ptr<QTimer, TimerDeleter>;

    // A held entry; its timer exists only for repeating intents.
    std::map<Key, RepeatTimer> m_held;
};

}  // namespace vestrel
