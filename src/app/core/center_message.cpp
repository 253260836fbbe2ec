#include "core/center_message.h"

namespace vestrel {

CenterMessages& centerMessages() {
    static auto* messages = new CenterMessages();
    return *messages;
}

void showCenterMessage(const QString& text, int durationMs) {
    CenterMessages& messages = centerMessages();
    const QDateTime now = QDateTime::currentDateTime();
    if (messages.lastCenterMessageTime &&
        messages.lastCenterMessageTime->msecsTo(now) < CenterMessages::throttle.count())
        return;
    messages.lastCenterMessageTime = now;
    emit messages.shown(text, durationMs);
}

}  // namespace vestrel
