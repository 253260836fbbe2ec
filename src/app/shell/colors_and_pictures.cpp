/*
 * Fills hook slots with callbacks that fetch the scheduler and colour manager at each call instead
 * of holding references from installation time. updateSongColors is a coroutine that finishes once
 * the colour manager has processed the picture.
 */
#include "shell/colors_and_pictures.h"

#include "library/library_hooks.h"
#include "library/library_services.h"
#include "settings/setting.h"
#include "shell/color_manager.h"
#include "shell/picture_load_scheduler.h"
#include "shell/picture_loader.h"
#include "songs/cover_picture.h"

namespace vestrel {

void installColorsAndPictures() {
    CoverPicture::setForgetKeyHandler(
        [](const CoverPicture& picture) { pictureLoadScheduler().resetPicture(picture); });
    LibraryServices& services = libraryServices();
    services.clearPictureScheduler = [] { pictureLoadScheduler().clear(); };
    services.clearImageCache = clearImageCache;
    libraryHooks().updateColors = [] { colorManager().updateColors(); };
    setting().hoverFocusColorUpdater = updateHoverFocusColor;
}

QCoro::Task<> updateSongColors(SongPtr song) {
    if (!song) {
        colorManager().resetCurrentCoverArtColor();
        co_return;
    }
    // Read before the coroutine suspends, so the update works on the picture the song had at this
    // moment.
    const CoverPicturePtr picture = song->picture();
    co_await colorManager().updateCurrentSongColors(picture);
}

}  // namespace vestrel
