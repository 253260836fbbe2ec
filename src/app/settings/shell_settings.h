#pragma once
// User preferences of the application shell: the interface font, the system bars of the
// wide forms and haptic feedback.

#include "core/value_notifier.h"

#include <QString>

namespace vestrel {

// The chosen font family; empty means the default font.
Notifier<QString>& fontFamilyNotifier();
Notifier<bool>& immersiveWideLayoutNotifier();
Notifier<bool>& wideShowTopSystemBarNotifier();
Notifier<bool>& wideShowBottomSystemBarNotifier();
// Whether haptic feedback is on (the misspelling is the name everything uses).
Notifier<bool>& vibrationOnNotifier();

}  // namespace vestrel
