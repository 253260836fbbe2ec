#pragma once
// What the library stores ask of the playback engine, the layers manager, the colour
// manager and the picture loader. Those parts install their handlers when they start;
// every slot left empty does nothing, so the stores run (and are tested) without them.

#include <QString>

#include <functional>

namespace vestrel {

struct LibraryHooks {
    // Playback engine: restore the queue, play state and equalizer (started without
    // waiting), remap the queue onto new records by id, and empty the queue unsaved.
    std::function<void()> loadPlaybackStates;
    std::function<void()> syncPlayQueue;
    std::function<void()> justClearPlayQueue;

    // Layers manager.
    std::function<void()> updateBackground;
    std::function<void()> clearArtistAlbum;
    std::function<void(const QString& rootKey)> switchRootLayer;
    std::function<void()> clearDataLayers;
    // True while the window shows the normal view (not mini, not big picture). Unset
    // counts as normal.
    std::function<bool()> isNormalViewMode;

    // Colour manager: recompute every colour group from the current settings.
    std::function<void()> updateColors;

    // Picture loader: forget every scheduled load.
    std::function<void()> clearPictureScheduler;

};

LibraryHooks& libraryHooks();

// Calls a slot when it is set.
template <typename F, typename... Args>
void callHook(const F& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

}  // namespace vestrel
