/*
 * Connects the playback engine to the desktop through two D-Bus adaptors that hold no state and
 * forward every call to NowPlayingService. Commands travel from adaptor to service to engine. In
 * the other direction, engine signals update the cached song, metadata and playing and stopped
 * flags, and are then announced on the bus. Property reads are answered from that cache, except
 * position, volume and the queue check, which ask the engine directly. The adaptors must exist
 * before the object is registered, and announcements are dropped until registration has succeeded.
 */
#include "playback/now_playing_service.h"

#include "core/logger.h"
#include "library/library_services.h"
#include "playback/app_exit.h"
#include "playback/playback_hooks.h"
#include "songs/cover_picture.h"
#include "songs/metadata_utils.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace vestrel {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kTrackPrefix = QStringLiteral("/com/orvane/vestrel/track/");

}  // namespace

// The root interface: who the player is, Raise and Quit.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // The service is the parent, as QtDBus requires for an exported adaptor, and deletes it.
    explicit MprisRootAdaptor(NowPlayingService* service) : QDBusAbstractAdaptor(service), m_service(service) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return NowPlayingService::kIdentity; }
    QString desktopEntry() const { return NowPlayingService::kDesktopEntry; }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise() { m_service->raise(); }
    void Quit() { m_service->quit(); }

private:
    NowPlayingService* m_service;
};

// The player interface: the published song and state, and the transport.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canPlay)
    Q_PROPERTY(bool CanGoPrevious READ canPlay)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    // Relays the service's signal under the D-Bus name Seeked; exporting the adaptor puts it on
    // the bus.
    explicit MprisPlayerAdaptor(NowPlayingService* service) : QDBusAbstractAdaptor(service), m_service(service) {
        connect(service, &NowPlayingService::seeked, this, &MprisPlayerAdaptor::Seeked);
    }

    QString playbackStatus() const { return m_service->playbackStatus(); }
    double rate() const { return 1.0; }
    // Playback has one speed. MinimumRate and MaximumRate read the same 1.0, so a written rate is
    // accepted and ignored.
    void setRate(double) {}
    QVariantMap metadata() const { return m_service->metadata(); }
    double volume() const { return m_service->volume(); }
    void setVolume(double volume) { m_service->setVolume(volume); }
    // In microseconds and read live. Position changes are not announced as a property; clients
    // count on from the last value and correct themselves on Seeked.
    qlonglong position() const { return m_service->positionMicros(); }
    bool canPlay() const { return m_service->canPlay(); }
    bool canSeek() const { return m_service->canSeek(); }
    bool canControl() const { return true; }

public slots:
    void Next() { m_service->next(); }
    void Previous() { m_service->previous(); }
    void Pause() { m_service->pause(); }
    void PlayPause() { m_service->playPause(); }
    void Stop() { m_service->stop(); }
    void Play() { m_service->play(); }
    void Seek(qlonglong Offset) { m_service->seekBy(Offset); }
    // The track id travels with the position so that the service can reject a request meant for an
    // earlier song.
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
        m_service->setPosition(TrackId.path(), Position);
    }
    // No addresses are opened from outside (SupportedUriSchemes is empty).
    void OpenUri(const QString& Uri) { Q_UNUSED(Uri); }

signals:
    void Seeked(qlonglong Position);

private:
    NowPlayingService* m_service;
};

NowPlayingService::NowPlayingService(PlaybackEngine& engine, QString serviceName, QObject* parent)
    : QObject(parent), m_engine(engine), m_serviceName(std::move(serviceName)), m_bus(QDBusConnection::sessionBus()) {
    // A client may read Metadata before the engine has published anything; it then finds a valid
    // track id instead of an empty map.
    m_metadata = {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);

    connect(&engine, &PlaybackEngine::serviceMediaItemUpdated, this, &NowPlayingService::onMediaItem);
    connect(&engine, &PlaybackEngine::playbackStateUpdated, this, &NowPlayingService::onPlaybackState);
    // The engine counts in milliseconds, MPRIS in microseconds: 1500 ms goes out as 1500000.
    connect(&engine, &PlaybackEngine::seekPublished, this,
            [this](milliseconds position) { emit seeked(qlonglong(duration_cast<microseconds>(position).count())); });
    connect(&engine, &PlaybackEngine::volumeChanged, this, [this] {
        announce(kPlayerInterface, {{QStringLiteral("Volume"), volume()}});
    });

    // Comes last, so the adaptors, the metadata and the connections are in place before the first
    // outside call can arrive.
    m_registered = registerOnBus();
}

// Undoes the registration in reverse: the name goes first, so clients stop finding the player
// before its object disappears. Each flag guards its own step, since registration may have failed.
NowPlayingService::~NowPlayingService() {
    if (m_registered)
        m_bus.unregisterService(m_serviceName);
    if (m_objectRegistered)
        m_bus.unregisterObject(kObjectPath);
}

// Exports the object before claiming the name, because clients may call as soon as the name
// appears. Returns true only when both steps worked; each failure is logged and leaves nothing
// registered.
bool NowPlayingService::registerOnBus() {
    if (!m_bus.isConnected()) {
        logger().output(QStringLiteral("Now playing: no session bus (") + m_bus.lastError().message() +
                        QStringLiteral("); media keys and the desktop's player controls are off"));
        return false;
    }
    if (!m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        logger().output(QStringLiteral("Now playing: the object path ") + kObjectPath +
                        QStringLiteral(" is taken; media keys and the desktop's player controls are off"));
        return false;
    }
    m_objectRegistered = true;
    if (!m_bus.registerService(m_serviceName)) {
        logger().output(QStringLiteral("Now playing: the bus name ") + m_serviceName + QStringLiteral(" is taken (") +
                        m_bus.lastError().message() +
                        QStringLiteral("); media keys and the desktop's player controls are off"));
        // The session connection is shared by the whole process, so an object left here would keep
        // the path occupied.
        m_bus.unregisterObject(kObjectPath);
        m_objectRegistered = false;
        return false;
    }
    return true;
}

// The same song id gives the same track id each time, which lets setPosition compare the two. A
// song queued twice therefore has one track id for both entries.
QString NowPlayingService::trackId(const SongPtr& song) {
    if (!song)
        return kNoTrack;
    // Ids are paths, URLs or server ids; their digest is always a valid path element.
    return kTrackPrefix + md5Hex(song->id);
}

QVariantMap NowPlayingService::metadataOf(const SongPtr& song, const std::optional<QString>& lyric) {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId(song))));
    // With no song the map holds just the "no track" id.
    if (!song)
        return map;
    // A lyric that is present but empty still replaces the title; only an absent one falls back to
    // it.
    map.insert(QStringLiteral("xesam:title"), lyric ? *lyric : getTitle(song));
    // MPRIS defines the artist as a list of strings, so the single name is wrapped in one.
    map.insert(QStringLiteral("xesam:artist"), QStringList{getArtist(song)});
    map.insert(QStringLiteral("xesam:album"), getAlbum(song));
    const milliseconds length = getDuration(song);
    // An unknown length is left out rather than published as 0. A song of 215 s gives 215000000.
    if (length > milliseconds(0))
        map.insert(QStringLiteral("mpris:length"), qlonglong(duration_cast<microseconds>(length).count()));
    if (song->picture() && !song->picture()->filePath().isEmpty() && QFileInfo(song->picture()->filePath()).isFile())
        map.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(song->picture()->filePath()).toString());
    return map;
}

// Keeps the song as well as its map: canSeek and setPosition need the song, while later Metadata
// reads return exactly what was announced. A null song resets both.
void NowPlayingService::onMediaItem(const SongPtr& song, const std::optional<QString>& lyric) {
    m_song = song;
    m_metadata = metadataOf(song, lyric);
    announce(kPlayerInterface, {{QStringLiteral("Metadata"), m_metadata}});
}

// The position argument is ignored because positionMicros asks the engine. The flags must be
// stored first, since playbackStatus and canSeek read them for the announcement.
void NowPlayingService::onPlaybackState(milliseconds, bool playing, bool stopped) {
    m_playing = playing;
    m_stopped = stopped;
    const bool can = canPlay();
    announce(kPlayerInterface, {{QStringLiteral("PlaybackStatus"), playbackStatus()},
                                {QStringLiteral("CanPlay"), can},
                                {QStringLiteral("CanPause"), can},
                                {QStringLiteral("CanGoNext"), can},
                                {QStringLiteral("CanGoPrevious"), can},
                                {QStringLiteral("CanSeek"), canSeek()}});
}

// Builds the standard signal by hand because QtDBus does not send PropertiesChanged for adaptor
// properties. Values must equal what the getters return, or clients would see two different
// states.
void NowPlayingService::announce(const QString& interface, const QVariantMap& changed) {
    if (!m_registered)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"));
    // The empty list is the signal's third argument, the properties invalidated without a new
    // value.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

// Stopped takes precedence over the playing flag, so a stopped player never reports Playing.
QString NowPlayingService::playbackStatus() const {
    if (m_stopped)
        return QStringLiteral("Stopped");
    return m_playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

qlonglong NowPlayingService::positionMicros() const {
    return m_stopped ? 0 : qlonglong(duration_cast<microseconds>(m_engine.getPosition()).count());
}

double NowPlayingService::volume() const { return m_engine.volumeNotifier().value(); }

void NowPlayingService::setVolume(double volume) { m_engine.changeVolume(volume); }

// One answer for CanPlay, CanPause, CanGoNext and CanGoPrevious: there is something in the queue.
bool NowPlayingService::canPlay() const { return !m_engine.playQueue().isEmpty(); }

bool NowPlayingService::canSeek() const { return m_song && !m_stopped; }

void NowPlayingService::play() { m_engine.play(); }

void NowPlayingService::pause() { m_engine.pause(); }

void NowPlayingService::playPause() {
    // As a media key: by what the display shows, not by what the engine might be doing.
    if (m_playing)
        pause();
    else
        play();
}

void NowPlayingService::stop() { m_engine.stop(); }

void NowPlayingService::next() { m_engine.skipToNext(); }

void NowPlayingService::previous() { m_engine.skipToPrevious(); }

// Both seek commands end here, so the clamping is done once. With a length of 200000 ms, a request
// for -3000 becomes 0 and one for 250000 becomes 200000.
void NowPlayingService::seekTo(milliseconds position) {
    if (!canSeek())
        return;
    milliseconds length = m_engine.getCurrentDuration();
    // The engine may not know the length yet; the tag duration stands in. If that is missing too,
    // only the lower bound applies.
    if (length <= milliseconds(0))
        length = getDuration(m_song);
    position = std::max(position, milliseconds(0));
    if (length > milliseconds(0))
        position = std::min(position, length);
    m_engine.seek(position);
}

void NowPlayingService::seekBy(qlonglong offsetMicros) {
    // The cast cuts toward zero: -2500000 gives -2500 ms, and an offset below 1000 microseconds
    // gives 0.
    const milliseconds offset = duration_cast<milliseconds>(microseconds(offsetMicros));
    seekTo(m_engine.getPosition() + offset);
}

void NowPlayingService::setPosition(const QString& track, qlonglong positionMicros) {
    // The song may have changed while the request was on its way; seeking then would move the
    // wrong track.
    if (!m_song || track != trackId(m_song))
        return;
    seekTo(duration_cast<milliseconds>(microseconds(positionMicros)));
}

void NowPlayingService::raise() { callService(playbackHooks().showWindow); }

void NowPlayingService::quit() {
    // After the reply to the call has gone out.
    QTimer::singleShot(0, this, [] { exitApp(); });
}

namespace {
// Returns a reference to the static pointer, so initAudioService can assign through it and
// nowPlayingService reads the same variable.
NowPlayingService*& serviceInstance() {
    static NowPlayingService* service = nullptr;
    return service;
}
}  // namespace

void initAudioService() {
    if (serviceInstance())
        return;
    serviceInstance() = new NowPlayingService(audioHandler());
}

NowPlayingService* nowPlayingService() { return serviceInstance(); }

}  // namespace vestrel

#include "now_playing_service.moc"
