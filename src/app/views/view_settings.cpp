/*
 * Each accessor creates its notifier on the first call and returns that same object from then on;
 * it is never deleted, so it stays usable during static destruction.
 */
#include "views/view_settings.h"

namespace vestrel {

Notifier<bool>& endDrawerNotifier() {
    static auto* notifier = new Notifier<bool>(false);
    return *notifier;
}

Notifier<double>& lyricsFontSizeOffsetNotifier() {
    static auto* notifier = new Notifier<double>(0.0);
    return *notifier;
}

Notifier<int>& lyricsFontWeightNotifier() {
    static auto* notifier = new Notifier<int>(700);
    return *notifier;
}

Notifier<bool>& lyricWaveEnabledNotifier() {
    static auto* notifier = new Notifier<bool>(true);
    return *notifier;
}

}  // namespace vestrel
