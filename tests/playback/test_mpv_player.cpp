// The libmpv player, and the engine on top of it, with real files, a real HTTP server and
// the null audio output (untimed, so a one-second file ends at once).

#include "await_task.h"
#include "center_message_recorder.h"
#include "fake_http_server.h"
#include "fake_stream_client.h"
#include "playback_fixture.h"

#include "collections/history.h"
#include "core/logger.h"
#include "playback/mpv_player.h"
#include "settings/client_factories.h"
#include "sources/web_dav_client.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

// Fixture that replaces the engine of PlaybackFixture with one driving a real MpvPlayer. Tests act
// through `engine` and watch the player underneath through `real` and `loaded`, so they can tell
// what libmpv did from what the engine reports.
class Mpv : public PlaybackFixture {
protected:
    // Static, so it has to be set before a player is constructed. MpvAtTheEnd overrides it per
    // test and restores this same pair in its TearDown, so the two lists must stay equal.
    static void SetUpTestSuite() { MpvPlayer::extraOptions = {{"ao", "null"}, {"ao-null-untimed", "yes"}}; }

    void SetUp() override {
        PlaybackFixture::SetUp();
        useRealPlayer();
    }

    void useRealPlayer() {
        // The old engine, and the player it owns, are destroyed before a second player exists. A
        // `real` left over from an earlier call dangles from here until it is assigned again
        // below.
        engine.reset();
        auto mpv = std::make_unique<MpvPlayer>();
        ASSERT_TRUE(mpv->isValid());
        // Taken before the move, since `mpv` is null afterwards.
        real = mpv.get();
        // Connected before the engine receives the player, so no load can slip by uncounted. The
        // counter is not zeroed here: a test that calls this helper in a loop resets `loaded`
        // itself.
        QObject::connect(real, &MediaPlayer::fileLoaded, [this] { ++loaded; });
        engine = std::make_unique<PlaybackEngine>(std::move(mpv));
    }

    // A library song whose file holds `bytes` (the one-second mp3 fixture by default).
    SongPtr fileSong(const QString& name, const QByteArray& bytes = readAll(fixturePath("audio/tagged.mp3"))) {
        // The bytes go to the path that addSong chose, and they must be written before the song is
        // queued, because the player opens that path.
        const SongPtr song = addSong(name);
        writeAll(*song->path, bytes);
        return song;
    }

    // Not owned: the engine holds the player, so this is valid only as long as the current engine
    // lives.
    MpvPlayer* real = nullptr;
    int loaded = 0;
};

// Drives a separate MpvPlayer directly, without the engine, so a failure here points at the player
// itself.
TEST_F(Mpv, PlayerOpensAtAStartSeeksAndTakesTheEqualizer) {
    MpvPlayer player;
    bool ready = false;
    QObject::connect(&player, &MediaPlayer::fileLoaded, [&] { ready = true; });
    const QString file = fixturePath("audio/tagged.mp3");
    const HttpHeaders none;
    const std::optional<std::chrono::milliseconds> start = 300ms;
    ASSERT_TRUE(test::awaitTask(player.open(file, none, start, false)));
    // Waits for both, because the test does not rely on the duration being known at the moment the
    // file counts as loaded.
    ASSERT_TRUE(waitUntil([&] { return ready && player.duration() > 0us; }));
    // Anything strictly between 250 and 350 ms passes. Polling is needed since the position
    // settles some time after the open has returned.
    EXPECT_TRUE(waitUntil([&] { return std::chrono::abs(player.position() - 300ms) < 50ms; }));
    test::awaitTask(player.seek(500ms));
    EXPECT_TRUE(waitUntil([&] { return std::chrono::abs(player.position() - 500ms) < 50ms; }));
    // The result separates accepted filters from refused ones: ten band gains become a valid
    // filter text, a filter name unknown to libmpv gives false, and the call after that refusal
    // must succeed again.
    EXPECT_TRUE(test::awaitTask(player.setAudioFilter(Equalizer::filterText({6, 0, 0, 0, 0, 0, 0, 0, 0, -12}))));
    EXPECT_FALSE(test::awaitTask(player.setAudioFilter("nosuchfilter=1")));
    EXPECT_TRUE(test::awaitTask(player.setAudioFilter("")));
    // Position and duration are read straight after this without polling, so stop() must have
    // reset both by the time its task completes.
    test::awaitTask(player.stop());
    EXPECT_EQ(player.position(), 0us);
    EXPECT_EQ(player.duration(), 0us);
}

TEST_F(Mpv, ASongPlaysToItsEndAndTheNextStarts) {
    const SongList songs{fileSong("first"), fileSong("second")};
    run(engine->setPlayQueue(songs, 0));
    // The untimed output races through the first file, so the test only waits for the handover.
    // The count is compared with >= because the second song can end just as fast and bring further
    // loads.
    EXPECT_TRUE(waitUntil([&] { return engine->currentSongNotifier().value() == songs[1] && loaded >= 2; }));
    EXPECT_TRUE(engine->isPlayingNotifier().value());
    // In loop mode the songs would otherwise keep following one another until the fixture is torn
    // down.
    engine->justClear();
}

TEST_F(Mpv, ASeekLandsAndIsWritten) {
    run(engine->loadStates());
    // replaceQueue loads the song without starting it. Were it playing, the untimed output would
    // reach the end before the seek.
    run(engine->replaceQueue({fileSong("one")}, 0));
    ASSERT_TRUE(waitUntil([&] { return loaded == 1 && engine->getCurrentDuration() > 0ms; }));
    run(engine->seek(600ms));
    // Asks the player rather than the engine, so an engine that merely echoed its seek target
    // would not pass.
    EXPECT_TRUE(waitUntil([&] { return std::chrono::abs(real->position() - 600ms) < 50ms; }));
    EXPECT_EQ(engine->updateLyricsNotifier().value(), 1);
    // The file holds the requested target as plain milliseconds, exactly 600, even though the
    // player itself may land up to 50 ms away from it.
    EXPECT_EQ(readAll(engine->positionStatePath()), "600");
}

TEST_F(Mpv, AFileThePlayerCannotReadIsReported) {
    CenterMessageRecorder messages;
    // The log is shared with whatever ran earlier in this program. Remembering its length limits
    // the checks to the text added from here on.
    const qsizetype logStart = logger().logText().size();
    // A run of identical letters contains no audio header, so libmpv finds no format to decode.
    run(engine->replaceQueue({fileSong("noise", QByteArray(4096, 'x'))}, 0));
    EXPECT_TRUE(waitUntil([&] { return !messages.messages.isEmpty(); }));
    // Comparing the whole list also checks that one failure gives one message, not several.
    EXPECT_EQ(messages.messages, QStringList{"Cannot play noise: format not supported"});
    EXPECT_TRUE(logger().logText().mid(logStart).contains("[noise] "));

    // A song without a title tag is named as the user sees it: by its file name.
    const SongPtr untagged = fileSong("untagged", QByteArray(4096, 'x'));
    // addSong gives the song a title equal to its name, so it has to be removed before the song is
    // queued.
    untagged->tags.title.reset();
    run(engine->replaceQueue({untagged}, 0));
    // Waits on the log, not on the recorder, whose list is already filled by the first song and
    // would end the wait at once.
    EXPECT_TRUE(waitUntil([&] { return logger().logText().mid(logStart).contains("[untagged.mp3] "); }));
    EXPECT_FALSE(logger().logText().mid(logStart).contains("[] "));
}

TEST_F(Mpv, TheEngineStartsWithoutAnErrorLine) {
    // Taken before the constructor runs, because lines written during the player's creation are
    // the ones under test.
    const qsizetype logStart = logger().logText().size();
    MpvPlayer player;
    ASSERT_TRUE(player.isValid());
    EXPECT_FALSE(logger().logText().mid(logStart).contains("player error"))
        << logger().logText().mid(logStart).toStdString();
}

// Two-second songs with the null output played in real time, so that a song that starts
// playing is still playing when the test looks.
class MpvAtTheEnd : public Mpv {
protected:
    // Calls PlaybackFixture::SetUp directly and skips Mpv::SetUp, which would create a player with
    // the untimed options still in place. The options are changed first and the player is made
    // after them.
    void SetUp() override {
        PlaybackFixture::SetUp();
        MpvPlayer::extraOptions = {{"ao", "null"}};
        useRealPlayer();
    }
    // Playback is cleared while the engine still exists. The static options are then put back,
    // since they outlive this fixture and later players would inherit the real-time output.
    void TearDown() override {
        engine->justClear();
        MpvPlayer::extraOptions = {{"ao", "null"}, {"ao-null-untimed", "yes"}};
        Mpv::TearDown();
    }
    // The Ogg bytes land in a file that addSong named like an mp3. That works because libmpv
    // recognises the format from the content.
    SongPtr twoSeconds(const QString& name) { return fileSong(name, readAll(fixturePath("playback/two_seconds.ogg"))); }
};

// Brings a paused song to its end in three ways and then calls play(), which must act as if the
// song had just ended. The last position check needs more than 100 ms, which shows progress, and
// less than 1500 ms, which rules out the old place near 2000 ms.
TEST_F(MpvAtTheEnd, PlayOnASongStandingAtItsEndFinishesItAsIfItHadJustEnded) {
    enum class Reached { seekWhilePaused, savedPositionAtTheEnd, seekToTheEndTwice };
    struct Case {
        const char* name;
        Reached how;
        // 0 is loop mode and 2 is repeat one. From index 0 of two songs the first leads to index
        // 1, the second back to index 0.
        int mode;
        int expectedIndex;
    };
    const Case cases[] = {
        {"paused, dragged to the end: the next song", Reached::seekWhilePaused, 0, 1},
        {"restarted at its last second: the next song", Reached::savedPositionAtTheEnd, 0, 1},
        {"dragged to the end twice: the next song", Reached::seekToTheEndTwice, 0, 1},
        {"repeat one: the same song from its start", Reached::seekWhilePaused, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine and player for each case, so that nothing remembered about reaching the end
        // carries over from the case before.
        useRealPlayer();
        const SongList songs{twoSeconds("first"), twoSeconds("second")};
        run(engine->changePlayMode(c.mode));
        // Reset after the engine swap because the counter belongs to the fixture, not to the
        // player.
        loaded = 0;
        // Only the restart case passes a start position, equal to the full length of the file. The
        // other cases load at the beginning and get to the end by seeking.
        const std::optional<std::chrono::milliseconds> start =
            c.how == Reached::savedPositionAtTheEnd ? std::optional(2000ms) : std::nullopt;
        run(engine->replaceQueue(songs, 0, start));
        ASSERT_TRUE(waitUntil([&] { return loaded == 1 && engine->getCurrentDuration() > 1900ms; }));
        if (c.how != Reached::savedPositionAtTheEnd) {
            // Goes 2000, 500, 2000 ms: the song reaches its end, leaves it and reaches it again,
            // so whatever was noted the first time must not spoil the second.
            if (c.how == Reached::seekToTheEndTwice) {
                run(engine->seek(2000ms));
                run(engine->seek(500ms));
            }
            run(engine->seek(2000ms));
        }
        ASSERT_TRUE(waitUntil([&] { return engine->getPosition() > 1900ms; }));
        QTest::qWait(50);  // whatever libmpv still reports about the end arrives
        // Reaching the end while paused must not start playback by itself; the play() below has to
        // be what moves things on.
        ASSERT_FALSE(engine->isPlayingNotifier().value());

        run(engine->play());
        // The first load was the song standing at its end. Repeat one has to produce a second load
        // too, although the song is the same.
        EXPECT_TRUE(waitUntil([&] { return loaded == 2; }, 5000)) << "playback froze at the end";
        EXPECT_EQ(engine->currentIndex(), c.expectedIndex);
        EXPECT_EQ(engine->currentSongNotifier().value(), songs[c.expectedIndex]);
        EXPECT_TRUE(engine->isPlayingNotifier().value());
        // It really plays: the position moves on from the start.
        EXPECT_TRUE(waitUntil([&] { return engine->getPosition() > 100ms && engine->getPosition() < 1500ms; }, 5000));
        // The song that stood at its end was not heard.
        EXPECT_EQ(songs[0]->playCount, 0);
        EXPECT_FALSE(history().recentlyList.contains(songs[0]));
        engine->justClear();
    }
}

// A stream client whose stream addresses carry the secrets of each kind of server.
class SecretClient : public FakeStreamClient {
public:
    using FakeStreamClient::FakeStreamClient;
    QString base;
    QCoro::Task<bool> ping() override { co_return true; }
    StreamAddress streamAddress(const QString& id) const override {
        // The keys must equal the ids of the songs the test queues. An id not found yields the
        // bare base address, and the search for secrets would then have nothing to find.
        static const QHash<QString, QString> paths{
            {"id-emby", "/Audio/1/stream?UserId=u1&api_key=EMBYKEY1&static=true"},
            {"id-navidrome", "/rest/stream.view?u=NDUSER2&t=NDTOKEN3&s=NDSALT4&v=1.16.1&c=vestrel&id=9"},
            {"id-subsonic", "/rest/stream.view?u=NDUSER5&p=enc:PASSWORD6&id=9"},
            {"id-other", "/stream?apiKey=KEY7&password=PASSWORD8&token=TOKEN9&X-Emby-Token=TOKEN10"},
        };
        QString address = base + paths.value(id);
        // This one also carries a login in front of the host, a place that masking of query
        // parameters alone would not cover.
        if (id == "id-other")
            address.replace("http://", "http://USER11:PASSWORD12@");
        return {address, {}};
    }
};

TEST_F(Mpv, StreamSecretsNeverReachTheLog) {
    useSource(SourceType::navidrome);
    useRealPlayer();
    logger().initSync();  // a file of this test's own
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    // Refusing every request makes each open fail, which is what brings the stream addresses near
    // the log.
    server.setHandler([](const RecordedRequest&) { return ScriptedResponse::empty(403); });
    auto client = std::make_shared<SecretClient>(SourceType::navidrome);
    client->base = server.url("");
    streamClient() = client;
    const qsizetype logStart = logger().logText().size();
    for (const char* name : {"emby", "navidrome", "subsonic", "other"}) {
        SCOPED_TRACE(name);
        run(engine->replaceQueue({addSong(QString::fromLatin1(name))}, 0));
        // Waits for this song's own log line before the next song replaces it; otherwise its
        // failure might never be logged.
        EXPECT_TRUE(
            waitUntil([&] { return logger().logText().mid(logStart).contains(QStringLiteral("[%1] ").arg(name)); }));
    }
    const QString logged = logger().logText().mid(logStart);
    // These two checks show that the failure and a masked address really were logged. Without them
    // an empty log would pass the search below.
    EXPECT_TRUE(logged.contains("HTTP error 403")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("api_key=***")) << logged.toStdString();
    // The text kept in memory and the file on disk are checked separately, since a secret could
    // reach just one of them.
    const QByteArray file = readAll(logger().filePath());
    for (const char* secret : {"EMBYKEY1", "NDUSER2", "NDTOKEN3", "NDSALT4", "NDUSER5", "PASSWORD6", "KEY7",
                               "PASSWORD8", "TOKEN9", "TOKEN10", "USER11", "PASSWORD12"}) {
        EXPECT_FALSE(logged.contains(secret)) << secret;
        EXPECT_FALSE(file.contains(secret)) << secret;
    }
    // The client points at a server that dies with this test, so it must not stay in place for
    // later code.
    streamClient().reset();
}

TEST_F(Mpv, WebDavLoginGoesToTheShareButNotToARedirectTarget) {
    useSource(SourceType::webdav);
    useRealPlayer();
    FakeHttpServer dav, cdn;
    ASSERT_TRUE(dav.start());
    ASSERT_TRUE(cdn.start());
    const QByteArray audio = readAll(fixturePath("audio/tagged.mp3"));
    // `audio` is captured by value, and both servers use this handler. A HEAD request gets the
    // status without body or content type.
    const auto serve = [audio](const RecordedRequest& request) {
        ScriptedResponse response;
        if (request.method != "HEAD") {
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/mpeg")));
            response.body = audio;
        }
        return response;
    };
    dav.setHandler([&](const RecordedRequest& request) {
        // Handled before the login check, so the redirect is sent whether or not the request
        // carried a login. The check on recorded requests further down still covers it.
        if (request.path.endsWith("moved.mp3")) {
            ScriptedResponse response;
            response.status = 302;
            response.headers.append(qMakePair(QByteArray("Location"), cdn.url("/cdn/song.mp3").toUtf8()));
            return response;
        }
        // The share accepts exactly one login header and answers 401 to anything else, so the
        // first song can load only if the player sends it.
        if (request.header("authorization") != "Basic dTpw")
            return ScriptedResponse::empty(401);
        return serve(request);
    });
    cdn.setHandler(serve);
    webDavClient() = std::make_shared<WebDavClient>(dav.url("/dav"), "u", "p");
    SongList songs;
    for (const QString name : {"/dav/song.mp3", "/dav/moved.mp3"}) {
        const QString id = dav.url(name);
        // The full address serves as both id and path, and the song has no tags.
        songs.append(std::make_shared<Song>(SongTags{}, id, Song::Options{.path = id}));
    }
    for (int i = 0; i < 2; ++i) {
        run(engine->replaceQueue(songs, i));
        // Rises to 1 for the direct file and to 2 for the redirected one, so both really opened,
        // the second by way of the other server.
        EXPECT_TRUE(waitUntil([&] { return loaded == i + 1; }));
    }
    const auto gets = [](const FakeHttpServer& server) {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests()) {
            // Only GET requests are judged; whatever else is sent to the servers is left out.
            if (request.method == "GET")
                found.append(request);
        }
        return found;
    };
    // Asserted first because the loop after it would pass without checking anything if no request
    // had arrived.
    ASSERT_FALSE(gets(dav).isEmpty());
    for (const RecordedRequest& request : gets(dav))
        EXPECT_EQ(request.header("authorization"), "Basic dTpw");
    ASSERT_FALSE(gets(cdn).isEmpty());
    for (const RecordedRequest& request : gets(cdn))
        EXPECT_EQ(request.header("authorization"), "");
}

}  // namespace
