/*
 * Keeps one shared object whose signals carry messages and loading changes, with free functions as
 * the way in; only the first hold and the last release emit loadingChanged.
 */
#include "core/center_message.h"

namespace vestrel {

CenterMessages& centerMessages() {
    static auto* messages = new CenterMessages();
    return *messages;
}

void CenterMessages::showLoading() {
    if (++m_loadingCount == 1)
        emit loadingChanged(true);
}

void CenterMessages::removeLoading() {
    if (m_loadingCount == 0)
        return;
    if (--m_loadingCount == 0)
        emit loadingChanged(false);
}

void showCenterMessage(const QString& text, int durationMs) {
    CenterMessages& messages = centerMessages();
    const CenterMessages::Clock::time_point now = CenterMessages::now();
    if (messages.lastCenterMessageTime && now - *messages.lastCenterMessageTime < CenterMessages::throttle)
        return;
    // Only a message that passes moves the window: calls at 0, 1.5 and 3 s show the first and
    // third.
    messages.lastCenterMessageTime = now;
    emit messages.shown(text, durationMs);
}

void showCenterLoading() { centerMessages().showLoading(); }

void removeCenterLoading() { centerMessages().removeLoading(); }

}  // namespace vestrel
