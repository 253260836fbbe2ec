/*
 * Keeps one process-wide flag, false at first, created on first use.
 */
#include "sources/folder_scan_setting.h"

namespace vestrel {

Notifier<bool>& recursiveScanNotifier() {
    static auto* notifier = new Notifier<bool>(false);
    return *notifier;
}

}  // namespace vestrel
