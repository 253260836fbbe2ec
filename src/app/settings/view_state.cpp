/*
 * Defines the window-form and lyrics-page notifiers, starting normal and closed.
 */
#include "settings/view_state.h"

namespace vestrel {

VESTREL_DEFINE_NOTIFIER(ViewMode, viewModeNotifier, ViewMode::normal)
VESTREL_DEFINE_NOTIFIER(bool, isLyricsPageOpen, false)

}  // namespace vestrel
