#include "settings/playback_settings.h"

namespace vestrel {

VESTREL_DEFINE_NOTIFIER(bool, autoPlayOnStartupNotifier, false)
VESTREL_DEFINE_NOTIFIER(bool, controlCenterLyricsNotifier, false)

}  // namespace vestrel
