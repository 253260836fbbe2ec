/*
 * Builds one shared hook table on first use and returns it.
 */
#include "playback/playback_hooks.h"

namespace vestrel {

PlaybackHooks& playbackHooks() {
    static PlaybackHooks hooks;
    return hooks;
}

}  // namespace vestrel
