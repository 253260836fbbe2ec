/*
 * Passes each message to the single handler slot, and drops it while the slot is empty.
 */
#include "shell/center_message.h"

namespace vestrel {

void showCenterMessage(const QString& text, int durationMs) {
    if (const auto& handler = centerMessageHandler())
        handler(text, durationMs);
}

CenterMessageHandler& centerMessageHandler() {
    static CenterMessageHandler handler;
    return handler;
}

}  // namespace vestrel
