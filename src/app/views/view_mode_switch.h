#pragma once
// Moving the window between its forms: the title bar's switches to the mini player and
// to the big-picture form, and the mini player's way back to the normal form. While the
// window changes between the normal and the mini form its geometry events are not
// recorded (isSwitchingViewMode), so neither form's size or position is filed under the
// other.

#include <QCoro/QCoroTask>

#include <chrono>

class QWindow;

namespace vestrel {

class Services;

struct ViewModeSwitch {
    // The mini form waits this long before the window takes its mini geometry; the big-
    // picture form this long after the confirmation. Tests shorten them.
    static inline std::chrono::milliseconds miniSettleDelay{200};
    static inline std::chrono::milliseconds bigPictureDelay{250};
    // Without a known mini position, the window's position is recorded this long after the
    // first mini frame.
    static inline std::chrono::milliseconds miniPositionRecordDelay{250};
};

// `window` defaults to the program's main window; without one only the mode changes.
// Hides the window, switches to mini, gives it the mini limits, size and position, shows it
// on top, then closes the detail pages of the data roots and every settings page (the
// layers of `services`).
QCoro::Task<> switchToMiniMode(Services& services, QWindow* window = nullptr);
// Hides the window, gives it the normal size, mode and limits and its position, shows it and
// ends "on top".
QCoro::Task<> backToNormalMode(QWindow* window = nullptr);
// After the "Switch Mode" confirmation: the page background follows the playing song, the
// mode becomes big picture and, after the next frame, every layer is dropped. False when
// the user declined. The dialog, the colours and the layers are those of `services`.
QCoro::Task<bool> switchToBigPicture(Services& services);

}  // namespace vestrel
