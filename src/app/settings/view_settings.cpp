/*
 * Defines the notifiers of the screen preferences with their starting values, such as lyric weight
 * 700.
 */
#include "settings/view_settings.h"

namespace vestrel {

VESTREL_DEFINE_NOTIFIER(bool, endDrawerNotifier, false)
VESTREL_DEFINE_NOTIFIER(double, lyricsFontSizeOffsetNotifier, 0.0)
VESTREL_DEFINE_NOTIFIER(int, lyricsFontWeightNotifier, 700)
VESTREL_DEFINE_NOTIFIER(bool, lyricWaveEnabledNotifier, true)

}  // namespace vestrel
