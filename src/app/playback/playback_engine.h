#pragma once
// The playback engine: plays the songs of the play queue through the media engine, keeps
// the queue with its play modes and shuffle backup, counts what was heard, restores and
// saves the playback state files, applies the equalizer and follows the current lyric
// line. One process-wide instance (`audioHandler()`); its state is published through
// observable values and, for QML, through the properties below.
//
// Callers read the queue and the current index and change them only through the queue
// commands, which keep the index, the shuffle backup, the state files and the published
// current song consistent with each other.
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
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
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

    // ----- The queue (read here; changed only through the queue commands below) -----
    const SongList& playQueue() const { return m_playQueue; }
    // Position of the current entry in the queue; -1 for none.
    int currentIndex() const { return m_currentIndex; }
    // The unshuffled order while the queue is shuffled; empty otherwise.
    const SongList& playQueueTmp() const { return m_playQueueTmp; }
    // The saved mode of the play-state file; no operation changes it.
    int tmpPlayMode() const { return m_tmpPlayMode; }
    // Between choosing a song and opening it; the current lyric line stands still.
    bool isTrackLoading() const { return m_isTrackLoading; }
    // Pause when the current track completes (the sleep timer's request); cleared by any
    // change of the playing flag or of the current song.
    bool pauseAfterCurrentPending() const { return m_pauseAfterCurrentPending; }
    void pauseAfterCurrent() { m_pauseAfterCurrentPending = true; }

    // The observable state: anyone reads and listens, only the engine writes.
    const Notifier<SongPtr>& currentSongNotifier() const { return m_currentSongNotifier; }
    // The program's own playing flag; never read back from the player.
    const Notifier<bool>& isPlayingNotifier() const { return m_isPlayingNotifier; }
    const Notifier<int>& playModeNotifier() const { return m_playModeNotifier; }
    const Notifier<double>& volumeNotifier() const { return m_volumeNotifier; }
    // Raised by one 50 ms after every completed seek.
    const Notifier<int>& updateLyricsNotifier() const { return m_updateLyricsNotifier; }
    // Raised whenever the queue changed.
    const Notifier<int>& playQueueNotifier() const { return m_playQueueNotifier; }
    const Notifier<int>& currentLyricsIndexNotifier() const { return m_lyrics.currentLyricsIndexNotifier; }
    const Notifier<QList<int>>& lyricsActiveIndicesNotifier() const { return m_lyrics.lyricsActiveIndicesNotifier; }
    Equalizer equalizer;

    // What was heard of the current song: the position's advance between two reports while
    // playing. A position that stands still (a stalled stream, a track at its end) or jumps
    // (a seek, more than maxListeningStep at once) adds nothing.
    std::chrono::microseconds listened() const { return m_listened; }
    // Whether the next position report counts from a known position (none after a load or
    // a seek).
    bool hasCountedPosition() const { return m_countedPosition.has_value(); }
    static inline milliseconds maxListeningStep{3000};

    // Paths of the state files, set by loadStates; nothing is written before.
    const QString& playQueueStatePath() const { return m_playQueueState; }
    const QString& playStatePath() const { return m_playState; }
    const QString& positionStatePath() const { return m_positionState; }
    const QString& equalizerStatePath() const { return m_equalizerState; }
    // Whether the position is being written every positionSaveInterval.
    bool isPositionTimerActive() const { return m_positionTimer.isActive(); }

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

    // ----- Queue commands -----
    // Each keeps the current index on the current entry, keeps the shuffle backup in step
    // (a song that joins a shuffled queue joins the backup; one that leaves the queue
    // leaves it), tells the queue's listeners and writes both state files.

    // A copy of `songs` becomes the queue and plays. Mode 0 plays in order from the
    // first song, 1 shuffled from a random one; with `targetIndex` that song plays and
    // the mode stays.
    QCoro::Task<> setPlayQueue(SongList songs, int mode, std::optional<int> targetIndex = std::nullopt);
    // `songs` become the queue in their order (while shuffled, the backup's too); entry
    // `index` becomes current and loads, playing or paused as the engine is (the mode
    // stays).
    // With an index outside the queue no entry is current and nothing loads. `start` as
    // for load.
    QCoro::Task<> replaceQueue(SongList songs, int index, std::optional<milliseconds> start = std::nullopt);
    // Makes queue entry `index` current, loads it from its start (also when it is the
    // current one) and plays. Nothing for an index outside the queue.
    QCoro::Task<> playAt(int index);
    // Appends the song, or moves it to the end. False, and nothing changes, when it is the
    // current entry.
    bool add2Last(const SongPtr& song);
    // Puts the song right after the current entry (first with none), moving it there when
    // it is queued already. False, and nothing changes, when it is the current entry.
    bool insert2Next(const SongPtr& song);
    // add2Last for each song in order, written once; whether the queue changed.
    bool appendSongs(const SongList& songs);
    // The songs right after the current entry in the given order (the current song itself
    // stays where it is), written once; whether the queue changed.
    bool insertSongsNext(const SongList& songs);
    // Moves the entry at `from` so that it ends up at `to` (QList::move). Nothing unless
    // both are entries of the queue and differ.
    void moveEntry(int from, int to);
    // Removes the entries at `rows` (any order; rows outside the queue are ignored). When
    // the current entry goes, the entry that followed it becomes current (the first one
    // when none followed) and loads, playing or paused as before. Removing every entry
    // clears the queue.
    QCoro::Task<> removeEntries(QList<int> rows);
    // Stops and empties the queue and the backup; no current song.
    QCoro::Task<> clear();
    // The same without saving anything, for a source switch.
    void justClear();
    // Reverses the queue (the backup keeps its order).
    void reversePlayQueue();
    QCoro::Task<> changePlayMode(int mode);
    // `songs` mapped to the library's current records by id; unknown ids dropped.
    SongList getNewQueue(const SongList& songs) const;
    // Re-attaches queue and current song to the library after a re-synchronisation.
    QCoro::Task<> sync();
    // The queue counts as shuffled: shuffle mode, or repeat-one over a shuffled queue.
    bool isShuffled() const;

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
    SongHandle currentSongHandle() const { return SongHandle(m_currentSongNotifier.value()); }
    bool isPlaying() const { return m_isPlayingNotifier.value(); }
    qint64 positionMs() const { return getPosition().count(); }
    qint64 durationMs() const { return getCurrentDuration().count(); }
    SongListModel* playQueueModel() { return &m_queueModel; }
    int playMode() const { return m_playModeNotifier.value(); }
    double volume() const { return m_volumeNotifier.value(); }
    Equalizer* equalizerObject() { return &equalizer; }
    void setPlayModeFromQml(int mode);
    // Keeps, applies and saves a control value.
    void changeVolume(double v);
    // Keeps and applies a control value without saving (while a slider moves).
    void applyVolume(double v);
    Q_INVOKABLE void skipNext();
    Q_INVOKABLE void skipPrevious();
    Q_INVOKABLE void seekTo(qint64 positionMs);
    // playAt, not awaited.
    Q_INVOKABLE void playIndex(int index) { playAt(index); }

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
    // Tests that need a state the engine reaches only through a real player (a current
    // song, a lyric line) set it through this seam (tests/support/playback_engine_access.h).
    friend struct PlaybackEngineTestAccess;

    Notifier<SongPtr> m_currentSongNotifier;
    Notifier<bool> m_isPlayingNotifier{false};
    Notifier<int> m_playModeNotifier{0};
    Notifier<double> m_volumeNotifier{kDefaultVolume};
    Notifier<int> m_updateLyricsNotifier{0};
    Notifier<int> m_playQueueNotifier{0};
    LyricIndexTracker m_lyrics;
    // The current entry first, the others in random order behind it; the unshuffled
    // order becomes the backup.
    void shuffle();
    // Removes one entry (and its song from the shuffle backup); the current index is the
    // caller's.
    void deleteAt(int index);
    // Tells the queue's listeners that it changed.
    void notifyPlayQueueChanged();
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
    // when the queue counts as shuffled. Whether the queue changed; nothing is published.
    bool applyInsert(const std::optional<QueueInsertResult>& result, const SongPtr& song);

    // The queue changed: its listeners hear of it and both state files are written.
    void commitQueueChange();

    SongList m_playQueue;
    int m_currentIndex = -1;
    SongList m_playQueueTmp;
    int m_tmpPlayMode = 0;
    bool m_initialized = false;
    bool m_isTrackLoading = false;
    bool m_pauseAfterCurrentPending = false;
    std::chrono::microseconds m_listened{0};
    // The position the next advance counts from.
    std::optional<std::chrono::microseconds> m_countedPosition;
    QString m_playQueueState;
    QString m_playState;
    QString m_equalizerState;
    QString m_positionState;
    QTimer m_positionTimer;

    std::unique_ptr<MediaPlayer> m_player;
    SongListModel m_queueModel;
    quint64 m_loadGeneration = 0;
    int m_failuresInRow = 0;
    StateFileWriter m_stateWriter{this};
};

// The process-wide engine, created with the libmpv player on first use.
PlaybackEngine& audioHandler();

}  // namespace vestrel
