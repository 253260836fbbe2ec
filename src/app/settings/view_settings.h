#pragma once
// User preferences of the screens: the phone-style drawer side and the lyric view.

#include "core/value_notifier.h"

namespace vestrel {

// The phone-style frame's drawer opens from the right edge.
Notifier<bool>& endDrawerNotifier();
// Added to the font size of the lyric lines.
Notifier<double>& lyricsFontSizeOffsetNotifier();
// The weight of the lyric lines: 100, 200, ..., 900.
Notifier<int>& lyricsFontWeightNotifier();
// The animated wave of the lyric view.
Notifier<bool>& lyricWaveEnabledNotifier();

}  // namespace vestrel
