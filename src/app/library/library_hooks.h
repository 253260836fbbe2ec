#pragma once
// What the LibraryLoader and the stores built on the library (playlists, history, artists and
// albums) ask of the playback engine, the layers manager and the colour manager. Those
// parts install their handlers when they start; every slot left empty does nothing, so the
// stores run (and are tested) without them. The slots the library itself needs (page
// backgrounds, the picture loader) are in library_services.h.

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
    std::function<void()> clearArtistAlbum;
    std::function<void(const QString& rootKey)> switchRootLayer;
    std::function<void()> clearDataLayers;
    // True while the window shows the normal view (not mini, not big picture). Unset
    // counts as normal.
    std::function<bool()> isNormalViewMode;

    // Colour manager: recompute every colour group from the current settings.
    std::function<void()> updateColors;
};

LibraryHooks& libraryHooks();
// Call a slot with `callService` (library_services.h): nothing happens when it is empty.

}  // namespace vestrel
