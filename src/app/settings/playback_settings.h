#pragma once
// User preferences of the playback engine.

#include "core/value_notifier.h"

namespace vestrel {

// Playback starts by itself after start-up.
Notifier<bool>& autoPlayOnStartupNotifier();
// The current lyric line is shown as the title in the system's now-playing display.
Notifier<bool>& controlCenterLyricsNotifier();

}  // namespace vestrel
