// Controller events to intents: the mapping, the thresholds of the sticks, hold-to-repeat
// and what ends a hold.

#include "shell/gamepad_intent_mapper.h"

#include "scoped_value.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <vector>

using namespace vestrel;
using namespace std::chrono_literals;
using B = GamepadButton;
using Ax = GamepadAxis;
using E = GamepadEvent;

namespace {

// The repeat timing for one test.
struct RepeatTiming {
    // Both settings are reached through the class and not through an instance, so they apply to
    // every mapper. Each test therefore sets its timing before it builds the mapper.
    RepeatTiming(std::chrono::milliseconds firstDelay, std::chrono::milliseconds interval)
        : m_firstDelay(GamepadIntentMapper::firstRepeatDelay, firstDelay),
          m_interval(GamepadIntentMapper::repeatInterval, interval) {}
    ScopedValue<std::chrono::milliseconds> m_firstDelay, m_interval;
};

// Every intent the mapper fires, with when it fired.
struct Recorder {
    // The handler captures this recorder by address, so the recorder must stay where it was built
    // and the mapper must fire nothing once it is gone. The clock starts before the connection, so
    // an intent can't arrive without a valid time.
    explicit Recorder(GamepadIntentMapper& mapper) {
        clock.start();
        QObject::connect(&mapper, &GamepadIntentMapper::intentFired, &mapper, [this](Gamepad::Intent intent) {
            intents.push_back(intent);
            times.push_back(clock.elapsed());
        });
    }
    // Runs the event loop, which the repeat timers need, until enough intents have arrived; gives
    // false after five seconds. More than count may be there by then, so callers read the size
    // afterwards.
    bool waitFor(size_t count) {
        return QTest::qWaitFor([&] { return intents.size() >= count; }, 5000);
    }
    QElapsedTimer clock;
    std::vector<Gamepad::Intent> intents;
    // Milliseconds since construction, index for index with intents. Tests that clear intents
    // leave this list alone, so the two no longer line up after that.
    std::vector<qint64> times;
};

}  // namespace

TEST(GamepadIntentMapper, MapsInputSequencesToIntents) {
    // Long enough that no repeat fires while a case runs.
    RepeatTiming timing(1h, 1h);
    struct Case {
        const char* name;
        std::vector<GamepadEvent> events;
        std::vector<Gamepad::Intent> intents;
    };
    // A second down without an up between is ignored: down, down, up, down on A gives two
    // Activates. The same rule holds per controller: while 1 is released and pressed again, the
    // extra down from 2 fires nothing, which leaves three FocusDown. For the sticks 0.3 is still
    // inside and -0.31 is outside, positive Y means up, and a jump from -0.5 to 0.5 fires the
    // opposite direction without a stop at the centre.
    const Case cases[] = {
        {"A activates once per press",
         {E::down(B::A), E::down(B::A), E::up(B::A), E::down(B::A)},
         {Gamepad::Activate, Gamepad::Activate}},
        {"B dismisses", {E::down(B::B), E::up(B::B)}, {Gamepad::Dismiss}},
        {"bumpers move focus left and right",
         {E::down(B::LeftShoulder), E::down(B::RightShoulder)},
         {Gamepad::FocusLeft, Gamepad::FocusRight}},
        {"d-pad moves focus",
         {E::down(B::DpadUp), E::up(B::DpadUp), E::down(B::DpadDown), E::down(B::DpadLeft), E::down(B::DpadRight)},
         {Gamepad::FocusUp, Gamepad::FocusDown, Gamepad::FocusLeft, Gamepad::FocusRight}},
        {"left stick held beyond the threshold fires once",
         {E::axisMoved(Ax::LeftY, 0.5), E::axisMoved(Ax::LeftY, 0.6), E::axisMoved(Ax::LeftY, 1.0)},
         {Gamepad::FocusUp}},
        {"left stick in each direction",
         {E::axisMoved(Ax::LeftY, -0.31), E::axisMoved(Ax::LeftY, 0), E::axisMoved(Ax::LeftX, -0.5),
          E::axisMoved(Ax::LeftX, 0.5)},
         {Gamepad::FocusDown, Gamepad::FocusLeft, Gamepad::FocusRight}},
        {"the threshold itself is not beyond it",
         {E::axisMoved(Ax::LeftY, 0.3), E::axisMoved(Ax::LeftX, -0.3), E::axisMoved(Ax::RightY, 0.3),
          E::axisMoved(Ax::RightX, -0.3)},
         {}},
        {"coming back within the threshold ends, pushing again fires again",
         {E::axisMoved(Ax::LeftY, 0.5), E::axisMoved(Ax::LeftY, 0.2), E::axisMoved(Ax::LeftY, 0.5)},
         {Gamepad::FocusUp, Gamepad::FocusUp}},
        {"right stick scrolls",
         {E::axisMoved(Ax::RightY, 0.5), E::axisMoved(Ax::RightY, -0.5), E::axisMoved(Ax::RightX, -0.5),
          E::axisMoved(Ax::RightX, 0.5)},
         {Gamepad::ScrollUp, Gamepad::ScrollDown, Gamepad::ScrollLeft, Gamepad::ScrollRight}},
        {"other buttons, triggers and releases without a press do nothing",
         {E::down(B::X), E::down(B::Y), E::down(B::Start), E::down(B::Back), E::down(B::Guide), E::down(B::LeftStick),
          E::down(B::Other), E::axisMoved(Ax::TriggerLeft, 1), E::axisMoved(Ax::TriggerRight, 1), E::up(B::A),
          E::axisMoved(Ax::LeftY, 0)},
         {}},
        {"each controller is followed on its own",
         {E::down(B::DpadDown, 1), E::down(B::DpadDown, 2), E::up(B::DpadDown, 1), E::down(B::DpadDown, 2),
          E::down(B::DpadDown, 1)},
         {Gamepad::FocusDown, Gamepad::FocusDown, Gamepad::FocusDown}},
        {"a controller plugged in again starts afresh",
         {E::added(3), E::down(B::A, 3), E::removed(3), E::added(3), E::down(B::A, 3)},
         {Gamepad::Activate, Gamepad::Activate}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mapper for each case, since buttons left down by one case would swallow presses in
        // the next.
        GamepadIntentMapper mapper;
        Recorder recorder(mapper);
        for (const GamepadEvent& event : c.events)
            mapper.handle(event);
        // Compared without running the event loop, so the intents must have been fired inside
        // handle itself.
        EXPECT_EQ(recorder.intents, c.intents);
    }
}

TEST(GamepadIntentMapper, HeldFocusMoveRepeatsAfterTheFirstDelayThenAtTheInterval) {
    // The two times are far apart so that the checks below can tell which one a gap came from.
    RepeatTiming timing(300ms, 30ms);
    GamepadIntentMapper mapper;
    Recorder recorder(mapper);
    mapper.handle(E::down(B::DpadDown));
    // Five intents are the press itself and four repeats. The wait must succeed because t[4] is
    // read below.
    ASSERT_TRUE(recorder.waitFor(5));
    mapper.handle(E::up(B::DpadDown));
    const size_t atRelease = recorder.intents.size();
    EXPECT_EQ(recorder.intents, std::vector<Gamepad::Intent>(atRelease, Gamepad::FocusDown));

    const auto& t = recorder.times;
    // One millisecond of slack, as elapsed() gives whole milliseconds. The check on the interval
    // allows the same.
    EXPECT_GE(t[1] - t[0], 299);
    for (size_t i = 2; i < t.size(); ++i)
        EXPECT_GE(t[i] - t[i - 1], 29) << i;
    // The later repeats follow the short interval, not the first delay again.
    EXPECT_LT(t[4] - t[1], 300);

    // More than three intervals long, so a repeat that survived the release would show up in the
    // count.
    QTest::qWait(100);
    EXPECT_EQ(recorder.intents.size(), atRelease);
    EXPECT_FALSE(mapper.isRepeating());
}

TEST(GamepadIntentMapper, StickRepeatsUntilItComesBackAndActivateNeverRepeats) {
    RepeatTiming timing(40ms, 20ms);
    GamepadIntentMapper mapper;
    Recorder recorder(mapper);

    mapper.handle(E::axisMoved(Ax::LeftY, 0.5));
    ASSERT_TRUE(recorder.waitFor(3));
    mapper.handle(E::axisMoved(Ax::LeftY, 0.2));
    const size_t atReturn = recorder.intents.size();
    // Longer than the first delay and an interval together (40 + 20 ms), so a hold that went on
    // would fire again.
    QTest::qWait(100);
    EXPECT_EQ(recorder.intents.size(), atReturn);

    recorder.intents.clear();
    mapper.handle(E::down(B::A));
    mapper.handle(E::down(B::B));
    QTest::qWait(100);
    // Both buttons are still down here; comparing the whole list also catches a repeat of either.
    EXPECT_EQ(recorder.intents, (std::vector<Gamepad::Intent>{Gamepad::Activate, Gamepad::Dismiss}));
    EXPECT_FALSE(mapper.isRepeating());
}

TEST(GamepadIntentMapper, ControllerRemovedMidHoldStopsItsRepeatOnly) {
    RepeatTiming timing(40ms, 20ms);
    GamepadIntentMapper mapper;
    Recorder recorder(mapper);

    mapper.handle(E::down(B::DpadDown, 7));
    mapper.handle(E::axisMoved(Ax::RightY, -0.9, 7));
    // Two holds of controller 7 give one intent each at once, so four means that repeats are
    // already running.
    ASSERT_TRUE(recorder.waitFor(4));
    mapper.handle(E::removed(7));
    EXPECT_FALSE(mapper.isRepeating());
    const size_t atRemoval = recorder.intents.size();
    QTest::qWait(100);
    EXPECT_EQ(recorder.intents.size(), atRemoval);

    // Another controller's hold goes on when one is unplugged.
    mapper.handle(E::down(B::DpadUp, 8));
    mapper.handle(E::down(B::DpadUp, 9));
    mapper.handle(E::removed(9));
    // Drops what was fired before the removal, so the two intents awaited next can only be repeats
    // of controller 8.
    recorder.intents.clear();
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.intents[0], Gamepad::FocusUp);

    // Controller 8 still holds its button, and no release event is sent for it.
    mapper.releaseAll();
    EXPECT_FALSE(mapper.isRepeating());
}
