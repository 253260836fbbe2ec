#pragma once
// Game controllers read through SDL's game-controller layer, which names the buttons and
// axes of known pads the same way whatever their make. SDL is polled on the UI thread:
// often while a controller is attached, rarely (to notice one being plugged in) while
// none is. Nothing else of SDL is started (no video, no signal handlers).

#include "shell/gamepad_source.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <map>

struct _SDL_GameController;

namespace vestrel {

class SdlGamepadSource final : public GamepadSource {
    Q_OBJECT

public:
    // How often SDL is read while a controller is attached, and while none is.
    static inline std::chrono::milliseconds activePollInterval{16};
    static inline std::chrono::milliseconds idlePollInterval{1000};

    explicit SdlGamepadSource(QObject* parent = nullptr);
    ~SdlGamepadSource() override;

    // Starts SDL's controller support and reports the controllers already attached.
    // When SDL cannot start, logs why once and returns false; the source then stays
    // silent. When no controller is attached, logs that once.
    bool start();
    bool isStarted() const { return m_started; }
    int controllerCount() const { return static_cast<int>(m_controllers.size()); }

    // Reads every event SDL has queued; the timer calls it, tests may too.
    void poll();

private:
    void open(int deviceIndex);
    void close(std::int32_t instanceId);
    void schedule();

    QTimer m_timer;
    bool m_started = false;
    std::map<std::int32_t, _SDL_GameController*> m_controllers;
};

}  // namespace vestrel
