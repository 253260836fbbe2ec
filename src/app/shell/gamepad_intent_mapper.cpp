/*
 * Matches controller events against a fixed table and turns the rows they start into intents.
 * `handle` walks the table and passes each matching row to `fire` or `end`, which keep `m_held`: a
 * key is there from its firing until its end, with a timer only when the intent repeats. Rows are
 * held separately, so d-pad and stick can hold the same intent at once, each with its own repeat.
 */
#include "shell/gamepad_intent_mapper.h"

#include <iterator>

namespace vestrel {

namespace {

struct Entry {
    bool isAxis;
    GamepadButton button;
    GamepadAxis axis;
    int side;  // +1 or -1 for axis entries
    Gamepad::Intent intent;
};

constexpr Entry button(GamepadButton b, Gamepad::Intent intent) { return {false, b, GamepadAxis::Other, 0, intent}; }
constexpr Entry axis(GamepadAxis a, int side, Gamepad::Intent intent) {
    return {true, GamepadButton::Other, a, side, intent};
}

// A row's index here is the second half of its key in `m_held`.
constexpr Entry kMapping[] = {
    button(GamepadButton::A, Gamepad::Activate),
    button(GamepadButton::B, Gamepad::Dismiss),
    button(GamepadButton::LeftShoulder, Gamepad::FocusLeft),
    button(GamepadButton::RightShoulder, Gamepad::FocusRight),
    button(GamepadButton::DpadUp, Gamepad::FocusUp),
    button(GamepadButton::DpadDown, Gamepad::FocusDown),
    button(GamepadButton::DpadLeft, Gamepad::FocusLeft),
    button(GamepadButton::DpadRight, Gamepad::FocusRight),
    axis(GamepadAxis::LeftY, +1, Gamepad::FocusUp),
    axis(GamepadAxis::LeftY, -1, Gamepad::FocusDown),
    axis(GamepadAxis::LeftX, -1, Gamepad::FocusLeft),
    axis(GamepadAxis::LeftX, +1, Gamepad::FocusRight),
    axis(GamepadAxis::RightY, +1, Gamepad::ScrollUp),
    axis(GamepadAxis::RightY, -1, Gamepad::ScrollDown),
    axis(GamepadAxis::RightX, -1, Gamepad::ScrollLeft),
    axis(GamepadAxis::RightX, +1, Gamepad::ScrollRight),
};

}  // namespace

GamepadIntentMapper::~GamepadIntentMapper() = default;

void GamepadIntentMapper::TimerDeleter::operator()(QTimer* timer) const {
    timer->stop();
    timer->deleteLater();
}

void GamepadIntentMapper::handle(const GamepadEvent& event) {
    using Kind = GamepadEvent::Kind;
    if (event.kind == Kind::ControllerRemoved) {
        // `erase` returns the next position, so the iterator is advanced by hand only when nothing
        // was erased.
        for (auto it = m_held.begin(); it != m_held.end();)
            it = it->first.first == event.controller ? m_held.erase(it) : std::next(it);
        return;
    }
    for (int i = 0; i < static_cast<int>(std::size(kMapping)); ++i) {
        const Entry& entry = kMapping[i];
        const Key key{event.controller, i};
        if (event.kind == Kind::ButtonDown || event.kind == Kind::ButtonUp) {
            if (entry.isAxis || entry.button != event.button)
                continue;
            if (event.kind == Kind::ButtonDown)
                fire(key);
            else
                end(key);
        } else if (event.kind == Kind::AxisMoved) {
            if (!entry.isAxis || entry.axis != event.axis)
                continue;
            // The side folds both directions into one test: a LeftX value of -0.5 gives 0.5 for
            // the left row, which fires, and -0.5 for the right row, which ends.
            if (event.value * entry.side > kAxisThreshold)
                fire(key);
            else
                end(key);
        }
    }
}

void GamepadIntentMapper::fire(const Key& key) {
    // A stick moving from 0.5 to 0.8 neither fires again nor restarts its delay.
    if (m_held.contains(key))
        return;
    const Gamepad::Intent intent = kMapping[key.second].intent;
    RepeatTimer timer;
    if (Gamepad::repeats(intent)) {
        timer.reset(new QTimer());
        timer->setTimerType(Qt::PreciseTimer);
        QTimer* raw = timer.get();
        // With the delays at 700 and 200 ms the intent goes out at 0, 700, 900 and 1100 ms; the
        // first of these is the emit at the end of `fire`.
        connect(raw, &QTimer::timeout, this, [this, raw, intent] {
            raw->setInterval(repeatInterval);
            emit intentFired(intent);
        });
        timer->start(firstRepeatDelay);
    }
    // Stored before the signal goes out, so a receiver that calls `releaseAll` ends this key too.
    m_held.emplace(key, std::move(timer));
    emit intentFired(intent);
}

void GamepadIntentMapper::end(const Key& key) { m_held.erase(key); }

void GamepadIntentMapper::releaseAll() { m_held.clear(); }

bool GamepadIntentMapper::isRepeating() const {
    for (const auto& [key, timer] : m_held) {
        if (timer)
            return true;
    }
    return false;
}

}  // namespace vestrel
