#pragma once
// The desktop's now-playing display and media keys: the playback engine as an MPRIS2
// player on the session bus ("org.mpris.MediaPlayer2.vestrel" at "/org/mpris/MediaPlayer2",
// with the root and the player interface).
//
// The service shows what the engine publishes (`serviceMediaItemUpdated`,
// `playbackStateUpdated`, `seekPublished`): the last published song stays until the next
// one, and every publication is announced with `PropertiesChanged`. The desktop's
// commands go back to the engine: play, pause, play-pause (by the last published state),
// stop, next, previous, seek and set-position (clamped to the track; a set-position for
// another track is ignored), the volume, Raise (shows the window) and Quit (exits).
//
// Without a session bus, or when the name is taken, that is logged once and the program
// runs on without the service.

#include "playback/playback_engine.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace vestrel {

class NowPlayingService : public QObject {
    Q_OBJECT

public:
    static inline const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.vestrel");
    static inline const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
    static inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    // What desktops show as the player's name, and its desktop entry (without ".desktop").
    static inline const QString kIdentity = QStringLiteral("Vestrel");
    static inline const QString kDesktopEntry = QStringLiteral("vestrel");
    // The track id of "no song published yet".
    static inline const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

    // Follows `engine` from now on and offers it on the session bus under `serviceName`
    // (tests use a name of their own, as MPRIS allows: "<name>.instance<pid>"). The
    // engine outlives the service.
    explicit NowPlayingService(PlaybackEngine& engine, QString serviceName = kServiceName, QObject* parent = nullptr);
    ~NowPlayingService() override;

    // The service is on the bus under its name.
    bool isRegistered() const { return m_registered; }
    const QString& serviceName() const { return m_serviceName; }

    // The track id of a song: a valid object path made from its id.
    static QString trackId(const SongPtr& song);
    // The metadata map of a song as published: its track id, the title (replaced by
    // `lyric` when given), artist, album, the tag duration when there is one, and the
    // cover as a file URL when the picture's cache file exists.
    static QVariantMap metadataOf(const SongPtr& song, const std::optional<QString>& lyric);

    // ----- What the interfaces read and call (the adaptors forward here) -----
    QVariantMap metadata() const { return m_metadata; }
    QString playbackStatus() const;
    qlonglong positionMicros() const;
    double volume() const;
    void setVolume(double volume);
    bool canPlay() const;
    bool canSeek() const;
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void seekBy(qlonglong offsetMicros);
    void setPosition(const QString& trackId, qlonglong positionMicros);
    void raise();
    void quit();

signals:
    // The Seeked signal of the player interface.
    void seeked(qlonglong positionMicros);

private:
    void onMediaItem(const SongPtr& song, const std::optional<QString>& lyric);
    void onPlaybackState(std::chrono::milliseconds position, bool playing, bool stopped);
    void seekTo(std::chrono::milliseconds position);
    // PropertiesChanged of the interface with these values.
    void announce(const QString& interface, const QVariantMap& changed);
    bool registerOnBus();

    PlaybackEngine& m_engine;
    QString m_serviceName;
    QDBusConnection m_bus;
    bool m_registered = false;
    bool m_objectRegistered = false;

    SongPtr m_song;
    QVariantMap m_metadata;
    bool m_playing = false;
    bool m_stopped = true;
};

// Start-up: creates the process-wide engine (audioHandler) and offers it on the session
// bus for the rest of the run. Audio focus and noisy-output events have no desktop
// counterpart here. Calling it again changes nothing.
void initAudioService();
// The service made by initAudioService; null before.
NowPlayingService* nowPlayingService();

}  // namespace vestrel
