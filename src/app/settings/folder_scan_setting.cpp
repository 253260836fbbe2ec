#include "settings/folder_scan_setting.h"

namespace vestrel {

VESTREL_DEFINE_NOTIFIER(bool, recursiveScanNotifier, false)

}  // namespace vestrel
