/*
 * Holds two switches, both off at first, each made on first use and never destroyed.
 */
#include "playback/playback_settings.h"

namespace vestrel {

Notifier<bool>& autoPlayOnStartupNotifier() {
    static auto* notifier = new Notifier<bool>(false);
    return *notifier;
}

Notifier<bool>& controlCenterLyricsNotifier() {
    static auto* notifier = new Notifier<bool>(false);
    return *notifier;
}

}  // namespace vestrel
