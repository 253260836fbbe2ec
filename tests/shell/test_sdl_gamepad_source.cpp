// Real SDL with a virtual controller (no pad is attached here): controllers plugged in and
// out while running, buttons and sticks in normalised terms, and the log without a pad.

#include "core/logger.h"
#include "shell/sdl_gamepad_source.h"

#include "scoped_value.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace vestrel;
using namespace std::chrono_literals;
using Kind = GamepadEvent::Kind;

// Drives the gamepad source end to end through SDL's virtual joystick: a fake pad is attached,
// pressed, moved and detached, and the events the source emits are checked. A connected lambda
// appends each event to one vector, and waitFor runs the Qt event loop until a recorded event
// satisfies a predicate or five seconds pass. The steps build on each other, since the id taken
// from the added event is what a later press and the removal are matched against.
TEST(SdlGamepadSource, ReportsAVirtualControllerPluggedInUsedAndUnplugged) {
    ScopedValue activePolling(SdlGamepadSource::activePollInterval, 5ms);
    ScopedValue idlePolling(SdlGamepadSource::idlePollInterval, 10ms);
    SdlGamepadSource source;
    std::vector<GamepadEvent> events;
    QObject::connect(&source, &GamepadSource::eventReceived, [&](const GamepadEvent& e) { events.push_back(e); });
    const auto waitFor = [&](auto predicate) {
        // The whole history is searched, so an event that arrived before the wait began still
        // counts. A predicate must therefore be narrow enough not to match an earlier step.
        return QTest::qWaitFor([&] { return std::any_of(events.begin(), events.end(), predicate); }, 5000);
    };

    ASSERT_TRUE(source.start());
    ASSERT_EQ(source.controllerCount(), 0) << "a real controller is attached";
    EXPECT_EQ(logger().logText().count(QStringLiteral("No game controller connected")), 1);

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Axis and button counts cover SDL's full controller layout, so the SDL_CONTROLLER constants
    // can serve directly as raw indices below.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(waitFor([](const GamepadEvent& e) { return e.kind == Kind::ControllerAdded; }));
    const int id = events.back().controller;
    EXPECT_EQ(source.controllerCount(), 1);

    // Setting virtual state needs an open joystick, so the test holds its own handle beside
    // whatever the source opens.
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_TRUE(waitFor([&](const GamepadEvent& e) {
        return e.kind == Kind::ButtonDown && e.button == GamepadButton::A && e.controller == id;
    }));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    EXPECT_TRUE(
        waitFor([](const GamepadEvent& e) { return e.kind == Kind::ButtonUp && e.button == GamepadButton::A; }));
    EXPECT_TRUE(waitFor(
        [](const GamepadEvent& e) { return e.kind == Kind::ButtonDown && e.button == GamepadButton::DpadDown; }));
    // SDL's vertical axes grow downwards; ours grow upwards.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, SDL_JOYSTICK_AXIS_MAX);
    // The raw ends are uneven, -32768 and 32767, yet both must arrive as exactly 1.0: one common
    // divisor would leave one of them slightly off.
    EXPECT_TRUE(waitFor([](const GamepadEvent& e) {
        return e.kind == Kind::AxisMoved && e.axis == GamepadAxis::LeftY && e.value == 1.0;
    }));
    EXPECT_TRUE(waitFor([](const GamepadEvent& e) {
        return e.kind == Kind::AxisMoved && e.axis == GamepadAxis::RightX && e.value == 1.0;
    }));

    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    ASSERT_TRUE(
        waitFor([&](const GamepadEvent& e) { return e.kind == Kind::ControllerRemoved && e.controller == id; }));
    EXPECT_EQ(source.controllerCount(), 0);
    EXPECT_TRUE(logger().logText().contains(QStringLiteral("Game controller connected: Test pad")));
}
