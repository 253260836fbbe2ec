/*
 * Defines the notifiers of the shell preferences with their starting values: an empty font family
 * and all four switches on.
 */
#include "settings/shell_settings.h"

namespace vestrel {

VESTREL_DEFINE_NOTIFIER(QString, fontFamilyNotifier, QString())
VESTREL_DEFINE_NOTIFIER(bool, immersiveWideLayoutNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, wideShowTopSystemBarNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, wideShowBottomSystemBarNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, vibrationOnNotifier, true)

}  // namespace vestrel
