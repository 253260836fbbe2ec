#pragma once
// Whether music folders are scanned with their subfolders (chosen in the music-folder
// manager, kept in the settings file).

#include "core/value_notifier.h"

namespace vestrel {

Notifier<bool>& recursiveScanNotifier();

}  // namespace vestrel
