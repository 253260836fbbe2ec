/*
 * Polls SDL for game controller input on a Qt timer and passes it on as GamepadEvent signals.
 * Starting brings up SDL's controller subsystem and polls once; each poll empties SDL's queue,
 * opens or closes controllers, translates buttons and axes, and then picks the rate of the timer.
 * The map of open controllers, keyed by instance id, owns the SDL handles and decides whose input
 * is passed on. The handles are closed before the subsystem goes down.
 */
#include "shell/sdl_gamepad_source.h"

#include "core/logger.h"

#include <SDL.h>

#include <algorithm>

namespace vestrel {

namespace {

GamepadButton buttonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        // Buttons not listed, such as paddles, are still reported, all alike.
        default:
            return GamepadButton::Other;
    }
}

GamepadAxis axisOf(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return GamepadAxis::TriggerLeft;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return GamepadAxis::TriggerRight;
        default:
            return GamepadAxis::Other;
    }
}

// SDL's axes run from -32768 to 32767 with the vertical axes positive downwards.
double normalisedAxis(GamepadAxis axis, Sint16 raw) {
    // The clamp is for the one extra negative step: -32768 / 32767 is just below -1. Triggers
    // start at 0, so they end up between 0 and 1.
    const double value = std::clamp(raw / 32767.0, -1.0, 1.0);
    // Up becomes positive: a left stick pushed fully up reads -32768 and comes out as 1.
    return axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY ? -value : value;
}

}  // namespace

SdlGamepadSource::SdlGamepadSource(QObject* parent) : GamepadSource(parent) {
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &SdlGamepadSource::poll);
}

SdlGamepadSource::~SdlGamepadSource() {
    if (!m_started)
        return;
    for (const auto& [id, controller] : m_controllers)
        SDL_GameControllerClose(controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // SDL counts the users of a subsystem, and others in the process may still hold some; the full
    // shutdown waits until none is left.
    if (SDL_WasInit(0) == 0)
        SDL_Quit();
}

bool SdlGamepadSource::start() {
    // A second initialisation would need a second quit, and the destructor makes just one.
    if (m_started)
        return true;
    // The program handles its own signals; SDL must not turn Ctrl+C into an event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Lets controller input through while no SDL window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        logger().output(QStringLiteral("Gamepad input unavailable: %1").arg(QString::fromUtf8(SDL_GetError())));
        return false;
    }
    // Set before the poll, which otherwise returns at once and leaves the timer unstarted.
    m_started = true;
    // SDL queues an added event for each controller already plugged in, so this poll opens them
    // and emits from within start(); listeners connected later miss those events. The timer it
    // starts finds controllers plugged in afterwards.
    poll();
    if (m_controllers.empty())
        logger().output(QStringLiteral("No game controller connected"));
    return true;
}

void SdlGamepadSource::poll() {
    if (!m_started)
        return;
    SDL_Event event;
    // Polling also makes SDL read the devices. Events of kinds not handled below are taken off the
    // queue and discarded.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            // In an added event `which` is a device index; in the other events handled here it is
            // the instance id that keys the map.
            case SDL_CONTROLLERDEVICEADDED:
                open(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                close(event.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // Input of a controller that failed to open or has been closed is dropped.
                if (m_controllers.contains(event.cbutton.which)) {
                    const GamepadButton button = buttonOf(event.cbutton.button);
                    emit eventReceived(event.type == SDL_CONTROLLERBUTTONDOWN
                                           ? GamepadEvent::down(button, event.cbutton.which)
                                           : GamepadEvent::up(button, event.cbutton.which));
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (m_controllers.contains(event.caxis.which)) {
                    const GamepadAxis axis = axisOf(event.caxis.axis);
                    emit eventReceived(
                        GamepadEvent::axisMoved(axis, normalisedAxis(axis, event.caxis.value), event.caxis.which));
                }
                break;
            default:
                break;
        }
    }
    schedule();
}

void SdlGamepadSource::open(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // The id is negative when the index no longer names a device. SDL counts opens of the same
    // device, so a second open would need a second close, while the map holds one handle per id.
    if (id < 0 || m_controllers.contains(id))
        return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        logger().output(QStringLiteral("Could not open game controller: %1").arg(QString::fromUtf8(SDL_GetError())));
        return;
    }
    m_controllers.emplace(id, controller);
    const char* name = SDL_GameControllerName(controller);
    logger().output(QStringLiteral("Game controller connected: %1")
                        .arg(name ? QString::fromUtf8(name) : QStringLiteral("unnamed")));
    emit eventReceived(GamepadEvent::added(id));
}

void SdlGamepadSource::close(std::int32_t instanceId) {
    const auto it = m_controllers.find(instanceId);
    // The id is unknown when opening failed; no removed event is sent for a controller never
    // announced as added.
    if (it == m_controllers.end())
        return;
    SDL_GameControllerClose(it->second);
    m_controllers.erase(it);
    logger().output(QStringLiteral("Game controller disconnected"));
    emit eventReceived(GamepadEvent::removed(instanceId));
}

void SdlGamepadSource::schedule() {
    const auto interval = m_controllers.empty() ? idlePollInterval : activePollInterval;
    // Starting a running timer begins its interval anew, so it is left alone unless the rate
    // changes, as when the first controller arrives or the last one goes.
    if (!m_timer.isActive() || m_timer.intervalAsDuration() != interval)
        m_timer.start(interval);
}

}  // namespace vestrel
