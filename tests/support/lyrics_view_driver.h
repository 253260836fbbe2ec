#pragma once
// What the lyric view tests share: putting the engine's fake player at a moment of the
// current song as a seek would, and measuring how far the word fill has advanced.

#include "fake_media_player.h"
#include "playback_engine_access.h"

#include "playback/playback_engine.h"

#include <QQuickItem>

namespace vestrel::test {

// The player at `position` of a 40 s song, the current line follows, and the word fill
// starts again from there (as after a seek).
inline void moveLyricsTo(PlaybackEngine& engine, FakeMediaPlayer& player, Song* song, LyricDuration position) {
    player.setTimes(position, std::chrono::seconds(40));
    PlaybackEngineTestAccess::lyrics(engine).updateCurrentLyricIndex(song, false, position);
    PlaybackEngineTestAccess::raiseUpdateLyrics(engine);
}

// The widths of the filled parts of the visible words at `item` and below.
inline double karaokeFilledWidth(const QQuickItem* item) {
    if (!item->isVisible())
        return 0;
    double sum = item->objectName() == QLatin1String("karaokeFill") ? item->width() : 0;
    for (const QQuickItem* child : item->childItems())
        sum += karaokeFilledWidth(child);
    return sum;
}

}  // namespace vestrel::test
