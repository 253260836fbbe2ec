#pragma once
// The one way a test sets an observable state of the playback engine without playing:
// a current song for a screen to show, a play mode, a lyric line. Everything else drives
// the engine through its commands.

#include "playback/playback_engine.h"

namespace vestrel {

struct PlaybackEngineTestAccess {
    static void setCurrentSong(PlaybackEngine& engine, SongPtr song) {
        engine.m_currentSongNotifier.setValue(std::move(song));
    }
    static void setPlaying(PlaybackEngine& engine, bool playing) { engine.m_isPlayingNotifier.setValue(playing); }
    static void setPlayMode(PlaybackEngine& engine, int mode) { engine.m_playModeNotifier.setValue(mode); }
    static void setVolume(PlaybackEngine& engine, double volume) { engine.m_volumeNotifier.setValue(volume); }
    static void raiseUpdateLyrics(PlaybackEngine& engine) {
        engine.m_updateLyricsNotifier.setValue(engine.m_updateLyricsNotifier.value() + 1);
    }
    static void setCurrentLyricsIndex(PlaybackEngine& engine, int index) {
        engine.m_lyrics.currentLyricsIndexNotifier.setValue(index);
    }
    static LyricIndexTracker& lyrics(PlaybackEngine& engine) { return engine.m_lyrics; }
};

}  // namespace vestrel
