#include "views/bigpicture/big_color_hand_off.h"

#include "playback/playback_engine.h"
#include "shell/color_manager.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "views/bigpicture/big_picture_rules.h"

namespace vestrel {

CoverPicturePtr currentSongPicture() {
    const SongPtr& song = songScreensEngine().currentSongNotifier.value();
    return song ? song->picture : nullptr;
}

void recolorAccentsAfterFrame(CoverPicturePtr picture) {
    runAfterNextFrame(&colorManager(), [picture] { colorManager().updateBigPictureRelatedColors(picture); });
}

void BigColorHandOff::open(QObject* page, CoverPicturePtr ownPicture) {
    if (m_open)
        return;
    m_open = true;
    m_savedFlag = useCurrentSongForBg().value();
    m_savedPicture = colorManager().backgroundPicture();
    useCurrentSongForBg().setValue(m_kind == Kind::artist);
    CoverPicturePtr accents = m_kind == Kind::artist ? currentSongPicture() : std::move(ownPicture);
    runAfterNextFrame(page, [accents] { colorManager().updateBigPictureRelatedColors(accents); });
}

void BigColorHandOff::close() {
    if (!m_open)
        return;
    m_open = false;
    if (m_kind == Kind::list) {
        useCurrentSongForBg().setValue(true);
        recolorAccentsAfterFrame(currentSongPicture());
        return;
    }
    useCurrentSongForBg().setValue(m_savedFlag);
    recolorAccentsAfterFrame(m_savedFlag ? currentSongPicture() : m_savedPicture);
}

}  // namespace vestrel
