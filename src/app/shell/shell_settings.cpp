/*
 * Creates five process-wide notifiers, each on first use, and hands out references to them. None
 * is deleted, so the references stay usable during static destruction. The boolean ones start
 * true.
 */
#include "shell/shell_settings.h"

namespace vestrel {

Notifier<QString>& fontFamilyNotifier() {
    static auto* notifier = new Notifier<QString>();
    return *notifier;
}

Notifier<bool>& immersiveWideLayoutNotifier() {
    static auto* notifier = new Notifier<bool>(true);
    return *notifier;
}

Notifier<bool>& wideShowTopSystemBarNotifier() {
    static auto* notifier = new Notifier<bool>(true);
    return *notifier;
}

Notifier<bool>& wideShowBottomSystemBarNotifier() {
    static auto* notifier = new Notifier<bool>(true);
    return *notifier;
}

Notifier<bool>& vibrationOnNoitifier() {
    static auto* notifier = new Notifier<bool>(true);
    return *notifier;
}

}  // namespace vestrel
