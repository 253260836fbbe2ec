/*
 * Keeps a panel's vertical offset within limits computed from the window, keyboard and panel
 * heights; drags may overshoot them, and dragEnd() restores them.
 */
#include "shell/dialog_panel_motion.h"

#include <limits>

namespace vestrel {

void DialogPanelMotion::setKeyboardHeight(double height) {
    if (height == m_keyboardHeight)
        return;
    m_keyboardHeight = height;
    emit inputsChanged();
    if (!keyboardVisible())
        setOffset(0);
}

double DialogPanelMotion::minOffset() const {
    if (m_panelHeight == 0)
        return -std::numeric_limits<double>::infinity();
    // Window 800, keyboard 300, panel 200: 400 - 300 - 100 - 30 = -30. The lower edge is then at
    // 470, 30 above the keyboard's top at 500.
    return m_windowHeight / 2 - m_keyboardHeight - m_panelHeight / 2 - kKeyboardGap;
}

void DialogPanelMotion::dragUpdate(double dy) {
    if (!keyboardVisible())
        return;
    // Judged before the step, so the step that crosses a limit still counts in full.
    const bool outside = m_offset < minOffset() || m_offset > 0;
    setOffset(m_offset + (outside ? dy * kResistance : dy));
}

void DialogPanelMotion::dragEnd() {
    if (!keyboardVisible())
        return;
    if (m_offset < minOffset())
        setOffset(minOffset());
    else if (m_offset > 0)
        setOffset(0);
}

void DialogPanelMotion::setOffset(double offset) {
    if (offset == m_offset)
        return;
    m_offset = offset;
    emit offsetChanged();
}

}  // namespace vestrel
