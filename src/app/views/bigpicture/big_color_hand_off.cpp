/*
 * Sets the flag that ties the background to the current song and schedules the matching accent
 * recolouring. m_open makes open() and close() a pair: a second open() cannot overwrite the saved
 * state, and close() without open() does nothing.
 */
#include "views/bigpicture/big_color_hand_off.h"

#include "playback/playback_engine.h"
#include "shell/color_manager.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "views/bigpicture/big_picture_rules.h"

namespace vestrel {

CoverPicturePtr currentSongPicture(const PlaybackEngine& engine) {
    const SongPtr& song = engine.currentSongNotifier().value();
    return song ? song->picture() : nullptr;
}

void recolorAccentsAfterFrame(ColorManager& colors, CoverPicturePtr picture) {
    // Uses the colour manager as context, not a page, since close() can run from a page's
    // destructor.
    runAfterNextFrame(&colors, [&colors, picture] { colors.updateBigPictureRelatedColors(picture); });
}

void BigColorHandOff::open(QObject* page, CoverPicturePtr ownPicture) {
    if (m_open)
        return;
    m_open = true;
    // Saved before the flag is overwritten below.
    m_savedFlag = useCurrentSongForBg().value();
    m_savedPicture = m_services.colors().backgroundPicture();
    useCurrentSongForBg().setValue(m_kind == Kind::artist);
    CoverPicturePtr accents = m_kind == Kind::artist ? currentSongPicture(m_services.engine()) : std::move(ownPicture);
    ColorManager& colors = m_services.colors();
    runAfterNextFrame(page, [&colors, accents] { colors.updateBigPictureRelatedColors(accents); });
}

void BigColorHandOff::close() {
    if (!m_open)
        return;
    m_open = false;
    if (m_kind == Kind::list) {
        useCurrentSongForBg().setValue(true);
        recolorAccentsAfterFrame(m_services.colors(), currentSongPicture(m_services.engine()));
        return;
    }
    useCurrentSongForBg().setValue(m_savedFlag);
    // If an artist page was opened while the flag was false, closing it brings back the saved
    // picture's accents, not the playing song's.
    recolorAccentsAfterFrame(m_services.colors(),
                             m_savedFlag ? currentSongPicture(m_services.engine()) : m_savedPicture);
}

}  // namespace vestrel
