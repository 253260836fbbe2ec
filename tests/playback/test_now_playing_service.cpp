// The now-playing service on the real session bus, seen the way a desktop sees it: from a
// second connection that reads properties, calls methods and watches the signals.

#include "playback_fixture.h"

#include "core/logger.h"
#include "playback/now_playing_service.h"
#include "playback/playback_hooks.h"
#include "settings/playback_settings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QUrl>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

// D-Bus hands maps over as marshalled arguments; this makes plain Qt values of them.
QVariant plain(QVariant value) {
    // The order matters: a D-Bus variant is unwrapped first, and what it held may itself be a
    // marshalled map. A Metadata reply passes through both steps, while PlaybackStatus is a plain
    // string after this one.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        // Only maps are converted. An argument of another shape is returned still marshalled, and
        // values inside the map are not unwrapped, so callers apply plain() to them again.
        if (argument.currentType() == QDBusArgument::MapType)
            return qdbus_cast<QVariantMap>(argument);
    }
    return value;
}

// Qt connects D-Bus signals to a slot given by its signature text, which takes a QObject with a
// meta-object. That is why the moc output is included at the end of the file.
class SignalRecorder : public QObject {
    Q_OBJECT
public slots:
    // Takes the whole message, so one slot can serve several signals; readers tell them apart by
    // member().
    void record(const QDBusMessage& message) { messages.append(message); }

public:
    QList<QDBusMessage> messages;
};

// Runs the service over the fixture's engine and its recording `player`. Tests send a request
// through `observer()`, then check the effect on the engine, on the player's recorded calls, or on
// the signals kept by `recorder`.
class NowPlaying : public PlaybackFixture {
protected:
    static QDBusConnection observer() {
        // Opened on the first call and kept for the rest of the program. Copies of a
        // QDBusConnection refer to the same connection, so returning by value is cheap.
        static QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
        return connection;
    }

    void SetUp() override {
        PlaybackFixture::SetUp();
        ASSERT_TRUE(observer().isConnected()) << "the tests need a session bus (scripts/in_test_session.sh)";
    }

    void TearDown() override {
        // The service was built on *engine, so it has to go before the base class takes the engine
        // down.
        service.reset();
        PlaybackFixture::TearDown();
    }

    // A service over the current engine under a name of this test program, and a
    // recorder of its PropertiesChanged and Seeked signals.
    void startService() {
        // Releases the bus name before the new service asks for it. Assigning over the old pointer
        // would construct the new service first, and it would find the name taken.
        service.reset();
        service = std::make_unique<NowPlayingService>(*engine, name);
        ASSERT_TRUE(service->isRegistered());
        // A new recorder starts empty, and Qt drops the connections of the old one when it is
        // destroyed. Signals are recorded only from here on, so start the service before the
        // change a test wants to see.
        recorder = std::make_unique<SignalRecorder>();
        const QString path = NowPlayingService::kObjectPath;
        observer().connect(name, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), recorder.get(), SLOT(record(QDBusMessage)));
        observer().connect(name, path, NowPlayingService::kPlayerInterface, QStringLiteral("Seeked"), recorder.get(),
                           SLOT(record(QDBusMessage)));
    }

    QDBusMessage callAndWait(QDBusMessage message) {
        // Asynchronous on purpose: the service answers from this same process's event loop. A
        // blocking call would keep that loop from running, and the reply would not come before the
        // 5000 ms timeout.
        QDBusPendingCall pending = observer().asyncCall(message, 5000);
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }));
        const QDBusMessage reply = pending.reply();
        // An error reply fails the test, so methods that should do nothing must still answer
        // normally.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply;
    }

    void call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(name, NowPlayingService::kObjectPath, interface, method);
        message.setArguments(arguments);
        callAndWait(message);
    }
    void callPlayer(const QString& method, const QVariantList& arguments = {}) {
        call(NowPlayingService::kPlayerInterface, method, arguments);
    }

    QVariant property(const QString& interface, const QString& property) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(name, NowPlayingService::kObjectPath,
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        // Get expects the interface name first and the property name second.
        message << interface << property;
        const QDBusMessage reply = callAndWait(message);
        // A reply without arguments gives an invalid QVariant, which then fails the caller's
        // comparison.
        return reply.arguments().isEmpty() ? QVariant() : plain(reply.arguments().first());
    }
    QVariant playerProperty(const QString& name) { return property(NowPlayingService::kPlayerInterface, name); }
    QVariantMap metadata() { return playerProperty(QStringLiteral("Metadata")).toMap(); }

    // Waits for a PropertiesChanged of the player interface whose `key` satisfies `test`.
    bool sawChange(const QString& key, const std::function<bool(const QVariant&)>& test) {
        // Each poll scans the recorder from the start, so a signal that came before this call
        // counts as well. To wait for a value that was already announced, clear
        // `recorder->messages` first.
        return waitUntil(
            [&] {
                for (const QDBusMessage& message : recorder->messages) {
                    // Seeked signals land in the same list. A usable message has the interface
                    // name as argument 0 and the map of changed values as argument 1.
                    if (message.member() != QLatin1String("PropertiesChanged") || message.arguments().size() < 2 ||
                        message.arguments().at(0).toString() != NowPlayingService::kPlayerInterface)
                        continue;
                    const QVariantMap changed = plain(message.arguments().at(1)).toMap();
                    if (changed.contains(key) && test(plain(changed.value(key))))
                        return true;
                }
                return false;
            },
            5000);
    }
    bool sawTitle(const QString& title) {
        return sawChange(QStringLiteral("Metadata"), [&](const QVariant& value) {
            return value.toMap().value(QStringLiteral("xesam:title")).toString() == title;
        });
    }
    bool sawStatus(const QString& status) {
        return sawChange(QStringLiteral("PlaybackStatus"), [&](const QVariant& value) { return value == status; });
    }

    // Loads the first song without starting playback.
    void loadFirst(const SongList& songs) { run(engine->replaceQueue(songs, 0)); }

    // The process id keeps test programs running side by side on one bus from competing for the
    // name.
    const QString name = NowPlayingService::kServiceName + QStringLiteral(".instance") +
                         QString::number(QCoreApplication::applicationPid());
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<SignalRecorder> recorder;
};

bool isValidTrackId(const QVariant& value) {
    // Accepts "/" alone or parts of letters, digits and underscores joined by single slashes:
    // "/a/b_1" matches, while "/a/", "/a//b" and "/a-b" do not.
    static const QRegularExpression objectPath(QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
    // The type is checked before the text, because a plain string with the same content would be
    // the wrong D-Bus type for a track id.
    if (value.metaType() != QMetaType::fromType<QDBusObjectPath>())
        return false;
    const QString path = value.value<QDBusObjectPath>().path();
    // MPRIS keeps /org/mpris for itself.
    return objectPath.match(path).hasMatch() && !path.startsWith(QLatin1String("/org/mpris"));
}

TEST_F(NowPlaying, MetadataOfALocalAndAWebDavSong) {
    struct Case {
        const char* name;
        SourceType source;
        const char* song;
        bool tagged;
        bool coverFile;
    };
    const Case cases[] = {
        {"local song with tags, no cover file", SourceType::local, "one", true, false},
        {"local song with a cached cover", SourceType::local, "two", true, true},
        {"WebDAV song with an odd name and no tags", SourceType::webdav, "Zoë & friends 100%", false, false},
    };
    // Each case picks a source, prepares one song and starts a new service, so the metadata read
    // back can come only from that song.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSource(c.source);
        const SongPtr song = addSong(c.song);
        if (c.tagged) {
            song->tags.artist = "The Artist";
            song->tags.album = "The Album";
            song->tags.duration = 200s;
        } else {
            // Without tags the title must fall back to the file name with its extension, and
            // artist and album to their "Unknown" texts.
            song->tags.title.reset();
        }
        if (c.coverFile)
            writeAll(song->picture()->filePath(), "picture bytes");
        // Comes after useSource, so that the service is built on the engine that is current for
        // this source.
        startService();
        loadFirst({song});

        const QVariantMap map = metadata();
        const QVariant id = map.value(QStringLiteral("mpris:trackid"));
        EXPECT_TRUE(isValidTrackId(id)) << id.value<QDBusObjectPath>().path().toStdString();
        EXPECT_EQ(map.value(QStringLiteral("xesam:title")).toString(),
                  c.tagged ? QString::fromUtf8(c.song) : QString::fromUtf8(c.song) + ".mp3");
        EXPECT_EQ(map.value(QStringLiteral("xesam:artist")).toStringList(),
                  QStringList{c.tagged ? "The Artist" : "Unknown Artist"});
        EXPECT_EQ(map.value(QStringLiteral("xesam:album")).toString(), c.tagged ? "The Album" : "Unknown Album");
        // The length is in microseconds: 200 s becomes 200,000,000. When the duration is unknown
        // the key must be absent, not zero.
        if (c.tagged)
            EXPECT_EQ(map.value(QStringLiteral("mpris:length")).toLongLong(), 200'000'000);
        else
            EXPECT_FALSE(map.contains(QStringLiteral("mpris:length")));
        if (c.coverFile)
            EXPECT_EQ(map.value(QStringLiteral("mpris:artUrl")),
                      QUrl::fromLocalFile(song->picture()->filePath()).toString());
        else
            EXPECT_FALSE(map.contains(QStringLiteral("mpris:artUrl")));
        // The value must also have been announced, since a desktop that only listens would
        // otherwise never learn of it.
        EXPECT_TRUE(sawChange(QStringLiteral("Metadata"), [](const QVariant&) { return true; }));
    }
    // The desktop finds the program's name and icon through these.
    const QString root = NowPlayingService::kRootInterface;
    EXPECT_EQ(property(root, QStringLiteral("Identity")), "Vestrel");
    EXPECT_EQ(property(root, QStringLiteral("DesktopEntry")), "vestrel");
}

TEST_F(NowPlaying, PlayPauseTogglesTheEngineAndNothingHappensOnAnEmptyQueue) {
    startService();
    // The replies are still checked inside callAndWait, so on an empty queue both methods have to
    // succeed and do nothing.
    callPlayer(QStringLiteral("PlayPause"));
    callPlayer(QStringLiteral("Next"));
    EXPECT_FALSE(engine->isPlayingNotifier().value());
    EXPECT_TRUE(player->calls.isEmpty());
    EXPECT_TRUE(player->opened.isEmpty());
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), "Stopped");
    EXPECT_EQ(playerProperty(QStringLiteral("CanPlay")), false);

    const SongList songs = addSongs(2);
    // Unlike loadFirst this starts playback, which the first PlayPause below needs in order to
    // pause.
    run(engine->setPlayQueue(songs, 0));
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), "Playing");
    EXPECT_EQ(playerProperty(QStringLiteral("CanPlay")), true);

    callPlayer(QStringLiteral("PlayPause"));
    // Waits for the signal before reading the engine, so the checks that follow see the finished
    // change.
    EXPECT_TRUE(sawStatus(QStringLiteral("Paused")));
    EXPECT_FALSE(engine->isPlayingNotifier().value());
    EXPECT_EQ(player->calls.filter(QStringLiteral("pause")).size(), 1);

    // "Playing" was already announced when the queue started. Without clearing, the wait below
    // would be met by that old signal.
    recorder->messages.clear();
    callPlayer(QStringLiteral("PlayPause"));
    EXPECT_TRUE(sawStatus(QStringLiteral("Playing")));
    EXPECT_TRUE(engine->isPlayingNotifier().value());

    callPlayer(QStringLiteral("Next"));
    // addSongs counts its names from zero, so "s1" is the second song.
    EXPECT_TRUE(sawTitle(QStringLiteral("s1")));
    EXPECT_EQ(engine->currentIndex(), 1);

    callPlayer(QStringLiteral("Stop"));
    // Stop must read differently from a pause: the queue still holds both songs, yet the status is
    // "Stopped".
    EXPECT_TRUE(sawStatus(QStringLiteral("Stopped")));
    EXPECT_EQ(player->calls.last(), "stop");

    int raised = 0;
    playbackHooks().showWindow = [&] { ++raised; };
    call(NowPlayingService::kRootInterface, QStringLiteral("Raise"));
    // Read without polling: the reply to Raise has arrived, and the hook must have run by then.
    EXPECT_EQ(raised, 1);
}

TEST_F(NowPlaying, SeeksAreClampedToTheTrackAndAnnounced) {
    const SongList songs = addSongs(1);
    startService();
    run(engine->setPlayQueue(songs, 0));
    // SetPosition names the track it is meant for, so the id has to be the one the service gives
    // the loaded song.
    const QDBusObjectPath current(NowPlayingService::trackId(songs[0]));
    const QDBusObjectPath other(QStringLiteral("/com/orvane/vestrel/track/other"));
    struct Case {
        const char* name;
        const char* method;
        QVariantList arguments;
        // Requests are in microseconds and the player's seeks in milliseconds. From 10 s, adding
        // 5,000,000 gives 15,000 ms; going back 60 s would give -50 s and is clamped to 0; going
        // forward 500 s is clamped to the 200 s length, 200,000 ms.
        qint64 expectedMs;  // -1: no seek
    };
    const Case cases[] = {
        {"forward by 5 s", "Seek", {qlonglong(5'000'000)}, 15'000},
        {"back past the start", "Seek", {qlonglong(-60'000'000)}, 0},
        {"forward past the end", "Seek", {qlonglong(500'000'000)}, 200'000},
        {"to a position", "SetPosition", {QVariant::fromValue(current), qlonglong(42'000'000)}, 42'000},
        {"to a position after the end", "SetPosition", {QVariant::fromValue(current), qlonglong(900'000'000)}, 200'000},
        {"to a position of another track", "SetPosition", {QVariant::fromValue(other), qlonglong(1'000'000)}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again at 10 s of 200 s with empty recordings, because Seek is relative
        // and the case before has moved the position.
        player->setTimes(10s, 200s);
        player->calls.clear();
        recorder->messages.clear();
        callPlayer(QString::fromLatin1(c.method), c.arguments);
        // A position meant for another track must be ignored. The method has already replied; one
        // more pass of the event loop gives a wrongly queued seek the chance to show up.
        if (c.expectedMs < 0) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(player->calls.filter(QStringLiteral("seek")).isEmpty());
            continue;
        }
        // The seek may reach the player after the method's reply, so it is polled for. The
        // comparison after it also makes sure there was just one.
        EXPECT_TRUE(waitUntil([&] { return !player->calls.filter(QStringLiteral("seek")).isEmpty(); }));
        EXPECT_EQ(player->calls.filter(QStringLiteral("seek")), QStringList{"seek " + QString::number(c.expectedMs)});
        // The desktop hears of the target at once.
        EXPECT_TRUE(waitUntil([&] {
            for (const QDBusMessage& message : recorder->messages) {
                // Seeked carries microseconds, so the expected milliseconds are multiplied by
                // 1000: 42,000 becomes 42,000,000.
                if (message.member() == QLatin1String("Seeked") &&
                    message.arguments().value(0).toLongLong() == c.expectedMs * 1000)
                    return true;
            }
            return false;
        }));
    }
}

TEST_F(NowPlaying, TheTitleFollowsTheLyricLineAndReturns) {
    const SongPtr song = addSong("sung");
    // Timed lyrics with lines starting at 1 s and 3 s. A position of 1500 ms therefore falls in
    // the first line and 3500 ms in the second.
    song->tags.lyrics = "[00:01.00]first line\n[00:03.00]second line";
    startService();
    loadFirst({song});
    controlCenterLyricsNotifier().setValue(true);

    player->setTimes(1500ms, 10s);
    EXPECT_TRUE(sawTitle(QStringLiteral("first line")));
    player->setTimes(3500ms, 10s);
    EXPECT_TRUE(sawTitle(QStringLiteral("second line")));
    EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")), "second line");

    // The song's own title was announced when it was loaded, so the old signals must go before
    // waiting for it to return.
    recorder->messages.clear();
    controlCenterLyricsNotifier().setValue(false);
    EXPECT_TRUE(sawTitle(QStringLiteral("sung")));
    EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")), "sung");
    player->setTimes(1500ms, 10s);  // the lines no longer reach the display
    // Reading the property goes over the bus and runs the event loop, so a late lyric update would
    // have had the chance to arrive.
    EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")), "sung");
}

TEST_F(NowPlaying, ATakenNameIsLoggedAndPlaybackRunsOn) {
    // The observer's connection takes the name first, which makes the service's own registration
    // fail.
    ASSERT_TRUE(observer().registerService(name));
    const qsizetype logStart = logger().logText().size();
    // Built directly because startService asserts that registration succeeds.
    service = std::make_unique<NowPlayingService>(*engine, name);
    EXPECT_FALSE(service->isRegistered());
    EXPECT_TRUE(logger().logText().mid(logStart).contains(QStringLiteral("is taken")));
    // The observer connection outlives this test and the name is the same throughout the process,
    // so keeping it would make startService fail in later tests.
    observer().unregisterService(name);

    const SongList songs = addSongs(1);
    run(engine->setPlayQueue(songs, 0));
    // setPlayQueue started playback, so one toggle must pause it; the engine has to work without a
    // registered service.
    engine->togglePlay();
    EXPECT_FALSE(engine->isPlayingNotifier().value());
}

}  // namespace

#include "test_now_playing_service.moc"
