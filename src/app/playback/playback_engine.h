#pragma once
// The playback engine: plays the songs of the play queue through the media engine, keeps
// the queue with its play modes and shuffle backup, counts what was heard, restores and
// saves the playback state files, applies the equalizer and follows the current lyric
// line. One process-wide instance (`audioHandler()`); its state is published through
// observable values and, for QML, through the properties below.
//
// Split over three files: this one's .cpp (transport, loading a song, the end of a track),
// playback_engine_queue.cpp (queue and modes) and playback_engine_states.cpp (state
// files and equalizer).

#include "core/app_localizations.h"
#include "core/value_notifier.h"
#include "library/song_list_model.h"
#include "lyrics/lyric_index_tracker.h"
#include "playback/equalizer.h"
#include "playback/media_player.h"
#include "playback/play_queue_logic.h"
#include "playback/song_handle.h"
#include "playback/state_file_writer.h"
#include "songs/song.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class PlaybackEngine : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Playback)
    QML_SINGLETON
    Q_PROPERTY(vestrel::SongHandle currentSong READ currentSongHandle NOTIFY currentSongChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    // Milliseconds.
    Q_PROPERTY(qint64 position READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY durationChanged)
    Q_PROPERTY(vestrel::SongListModel* playQueueModel READ playQueueModel CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndexValue NOTIFY currentIndexChanged)
    // Writing switches the mode (changePlayMode).
    Q_PROPERTY(int playMode READ playMode WRITE setPlayModeFromQml NOTIFY playModeChanged)
    // The control value 0..1; writing applies and saves it.
    Q_PROPERTY(double volume READ volume WRITE changeVolume NOTIFY volumeChanged)
    Q_PROPERTY(vestrel::Equalizer* equalizer READ equalizerObject CONSTANT)

public:
    using milliseconds = std::chrono::milliseconds;

    // How often the position is written while playing.
    static inline milliseconds positionSaveInterval{1000};
    // How long after a seek the lyric list resynchronises its word highlighting.
    static inline milliseconds lyricRefreshDelay{50};
    // Songs that fail to open one after another before playback stops.
    static constexpr int kMaxFailuresInRow = 3;
    static constexpr double kDefaultVolume = 0.3;

    explicit PlaybackEngine(std::unique_ptr<MediaPlayer> player, QObject* parent = nullptr);
    ~PlaybackEngine() override;

    // What every QML engine sees as the singleton `Playback`: the process-wide engine,
    // created when first used, never deleted by an engine.
    static PlaybackEngine* create(QQmlEngine*, QJSEngine*);

    // ----- State (the queue views edit `playQueue` and `currentIndex` in place and then
    // call notifyPlayQueueChanged and saveAllStates) -----
    SongList playQueue;
    int currentIndex = -1;
    // The unshuffled order while the queue is shuffled; empty otherwise.
    SongList playQueueTmp;
    // The saved mode of the play-state file; no operation changes it.
    int tmpPlayMode = 0;
    bool m_initialized = false;
    // Between choosing a song and opening it; the current lyric line stands still.
    bool isTrackLoading = false;
    // Pause when the current track completes (the sleep timer's request).
    bool pauseAfterCurrentPending = false;

    Notifier<SongPtr> currentSongNotifier;
    // The program's own playing flag; never read back from the player.
    Notifier<bool> isPlayingNotifier{false};
    Notifier<int> playModeNotifier{0};
    Notifier<double> volumeNotifier{kDefaultVolume};
    // Raised by one 50 ms after every completed seek.
    Notifier<int> updateLyricsNotifier{0};
    // Raised whenever the queue changed.
    Notifier<int> playQueueNotifier{0};
    Notifier<int>& currentLyricsIndexNotifier() { return m_lyrics.currentLyricsIndexNotifier; }
    Notifier<QList<int>>& lyricsActiveIndicesNotifier() { return m_lyrics.lyricsActiveIndicesNotifier; }
    LyricIndexTracker m_lyrics;
    Equalizer equalizer;

    // What was heard of the current song: the position's advance between two reports while
    // playing. A position that stands still (a stalled stream, a track at its end) or jumps
    // (a seek, more than maxListeningStep at once) adds nothing.
    std::chrono::microseconds m_listened{0};
    // The position the next advance counts from; none after a load or a seek.
    std::optional<std::chrono::microseconds> m_countedPosition;
    static inline milliseconds maxListeningStep{3000};

    // Paths of the state files, set by loadStates; nothing is written before.
    QString m_playQueueState;
    QString m_playState;
    QString m_equalizerState;
    QString m_positionState;
    QTimer m_positionTimer;

    MediaPlayer& player() { return *m_player; }

    // ----- Transport -----
    // Nothing with an empty queue.
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> stop();
    QCoro::Task<> seek(milliseconds position);
    // Nothing with an empty queue; otherwise pause or play, not awaited.
    Q_INVOKABLE void togglePlay();
    // The player's volume from the control value v in 0..1: 100 * log10(9v + 1).
    void setVolume(double v);
    static double playerVolume(double v);
    milliseconds getPosition() const;
    milliseconds getCurrentDuration() const;
    // Sets the playing flag.
    void updateIsPlaying(bool value);

    // ----- Loading -----
    // Books the song being left, then opens the entry at `currentIndex` in the player at
    // once and publishes it once its lyrics are read; its cover colours follow without
    // holding it up. Nothing when that is no entry of the queue. A load overtaken by a
    // newer one stops at its next wait and publishes nothing; the newer one opens after it,
    // so it wins the player.
    QCoro::Task<> load(std::optional<milliseconds> start = std::nullopt);
    // `load`, then `play`; the song opens playing, so the player starts it as soon as it
    // has read it instead of opening it paused and being told to play afterwards.
    QCoro::Task<> loadAndPlay();
    QCoro::Task<> skipToNext();
    QCoro::Task<> skipToPrevious();
    // Plays `song` now: it goes right after the current entry and becomes current.
    QCoro::Task<> singlePlay(SongPtr song);
    QCoro::Task<> setLyricsAndUpdateColors(SongPtr song);
    // The player completed the track: pause when more than 2 s were left or the library
    // is busy; otherwise the same song again (repeat one) or the next one.
    QCoro::Task<> onCompleted();

    // ----- Queue and modes -----
    // A copy of `songs` becomes the queue and plays. Mode 0 plays in order from the
    // first song, 1 shuffled from a random one; with `targetIndex` that song plays and
    // the mode stays.
    QCoro::Task<> setPlayQueue(SongList songs, int mode, std::optional<int> targetIndex = std::nullopt);
    bool add2Last(const SongPtr& song);
    bool insert2Next(const SongPtr& song);
    QCoro::Task<> changePlayMode(int mode);
    // The current entry first, the others in random order behind it.
    void shuffle();
    void reversePlayQueue();
    // Removes one entry (and its song from the shuffle backup); the caller fixes
    // `currentIndex` and saves.
    void deleteAt(int index);
    QCoro::Task<> clear();
    // The same without saving anything, for a source switch.
    void justClear();
    // `songs` mapped to the library's current records by id; unknown ids dropped.
    SongList getNewQueue(const SongList& songs) const;
    // Re-attaches queue and current song to the library after a re-synchronisation.
    QCoro::Task<> sync();
    // The queue counts as shuffled: shuffle mode, or repeat-one over a shuffled queue.
    bool isShuffled() const;
    // Tells the queue's listeners that it changed in place.
    void notifyPlayQueueChanged();

    // ----- State files -----
    void savePlayState();
    // Written in the background (a queue may hold 100,000 songs); flushStateFiles waits
    // for it.
    void savePlayQueueState();
    void saveAllStates();
    void flushStateFiles();
    QCoro::Task<> loadStates();
    void prepare();
    void loadPlayState();
    void loadPlayQueueState();
    QCoro::Task<> loadEqualizerState();
    QCoro::Task<> tryPlay();
    void writePosition(milliseconds position);

    // ----- Equalizer -----
    QCoro::Task<> applyEqualizer();
    void saveEqualizerState();

    // ----- Now-playing display (the system integration listens to the signals) -----
    void updatePlaybackState(std::optional<milliseconds> position = std::nullopt, bool stop = false);
    void updateServiceMediaItem(const SongPtr& song, std::optional<QString> lyric = std::nullopt);

    // What the user reads when a song cannot be played: its title and, when known, why.
    static QString cannotPlayMessage(const AppLocalizations& l, const QString& title, PlayFailure reason);

    // ----- Exit -----
    // Writes the position and the play state, waits for the queue file writer and ends
    // the media engine. The engine plays nothing afterwards.
    void shutdown();

    // ----- QML -----
    SongHandle currentSongHandle() const { return SongHandle(currentSongNotifier.value()); }
    bool isPlaying() const { return isPlayingNotifier.value(); }
    qint64 positionMs() const { return getPosition().count(); }
    qint64 durationMs() const { return getCurrentDuration().count(); }
    SongListModel* playQueueModel() { return &m_queueModel; }
    int currentIndexValue() const { return currentIndex; }
    int playMode() const { return playModeNotifier.value(); }
    double volume() const { return volumeNotifier.value(); }
    Equalizer* equalizerObject() { return &equalizer; }
    void setPlayModeFromQml(int mode);
    // Keeps, applies and saves a control value.
    void changeVolume(double v);
    Q_INVOKABLE void skipNext();
    Q_INVOKABLE void skipPrevious();
    Q_INVOKABLE void seekTo(qint64 positionMs);
    // Makes queue entry `index` current, loads it and plays.
    Q_INVOKABLE void playIndex(int index);

signals:
    void currentSongChanged();
    void playingChanged();
    void positionChanged();
    void durationChanged();
    void currentIndexChanged();
    void playModeChanged();
    void volumeChanged();
    // Now-playing display: the song (its title replaced by `lyric` when given) and the
    // playback state.
    void serviceMediaItemUpdated(vestrel::SongPtr song, std::optional<QString> lyric);
    void playbackStateUpdated(std::chrono::milliseconds position, bool playing, bool stopped);
    // A seek to `position` was published, before the player moves.
    void seekPublished(std::chrono::milliseconds position);

private:
    void onPosition(std::chrono::microseconds position);
    // One report (log line and centred message) for a song that could not be played.
    // Then, unless another song is loading by then: while playing the queue moves on,
    // until kMaxFailuresInRow failed in a row; otherwise playback stops.
    void reportFailure(const SongPtr& song, const QString& error);
    // Whether the player opened the song, else why not. Returned by value: a load overtaken
    // by a newer one leaves its opening to finish on its own.
    struct Opening {
        bool opened = false;
        QString error;
    };
    QCoro::Task<Opening> openSong(SongPtr song, std::optional<milliseconds> start);
    void startPositionTimer();
    // No queue, no backup, no current song (grey cover colour); loads on their way stop.
    void emptyQueue();
    // After a queue rule ran: the new current index, and a new song joins the backup
    // when the queue counts as shuffled.
    bool applyInsert(const std::optional<QueueInsertResult>& result, const SongPtr& song);

    std::unique_ptr<MediaPlayer> m_player;
    SongListModel m_queueModel;
    quint64 m_loadGeneration = 0;
    int m_failuresInRow = 0;
    StateFileWriter m_stateWriter{this};
};

// The process-wide engine, created with the libmpv player on first use.
PlaybackEngine& audioHandler();

}  // namespace vestrel
