#pragma once
// Which lyric lines are active and which line is current while a song plays. The playback
// engine feeds it every position of the media engine; listeners redraw only when a line
// boundary is crossed.

#include "core/value_notifier.h"
#include "lyrics/lyric_model.h"
#include "songs/song.h"

#include <QList>
#include <QString>

#include <chrono>

namespace vestrel {

class LyricIndexTracker {
public:
    // The lines active at the last position, ascending (empty at start).
    Notifier<QList<int>> lyricsActiveIndicesNotifier;
    // The current line, -1 before the first line.
    Notifier<int> currentLyricsIndexNotifier{-1};

    // The active indices joined with ",", or "-1" when none is active.
    QString m_activeLinesKey = QStringLiteral("-1");

    // Runs the current-line rule for a position of the playing song. Does nothing for a
    // negative position or when the song has no parsed lyrics (null). The lyrics run
    // `lyricsTimeOffset` ahead of the position. Returns true when the current index was
    // published anew: the caller then shows the new line on the now-playing display when
    // control-centre lyrics are on.
    bool updateCurrentLyricIndex(const ParsedLyrics* lyrics, std::chrono::milliseconds lyricsTimeOffset,
                                 LyricDuration position);
    // The same for the current song as the engine sees it: nothing happens without a
    // current song or while a track is loading.
    bool updateCurrentLyricIndex(const Song* currentSong, bool isTrackLoading, LyricDuration position);

    // A new song was loaded: index -1, no active lines, key "-1".
    void reset();
};

}  // namespace vestrel
