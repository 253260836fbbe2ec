// The libmpv player, and the engine on top of it, with real files, a real HTTP server and
// the null audio output (untimed, so a one-second file ends at once).

#include "center_message_recorder.h"
#include "fake_http_server.h"
#include "playback_fixture.h"

#include "core/logger.h"
#include "playback/mpv_player.h"
#include "settings/client_factories.h"
#include "sources/web_dav_client.h"

#include <QCoro/QCoroTask>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

class Mpv : public PlaybackFixture {
protected:
    static void SetUpTestSuite() { MpvPlayer::extraOptions = {{"ao", "null"}, {"ao-null-untimed", "yes"}}; }

    void SetUp() override {
        PlaybackFixture::SetUp();
        useRealPlayer();
    }

    void useRealPlayer() {
        engine.reset();
        auto mpv = std::make_unique<MpvPlayer>();
        ASSERT_TRUE(mpv->isValid());
        real = mpv.get();
        QObject::connect(real, &MediaPlayer::fileLoaded, [this] { ++loaded; });
        engine = std::make_unique<PlaybackEngine>(std::move(mpv));
    }

    // A library song whose file holds `bytes` (the one-second mp3 fixture by default).
    SongPtr fileSong(const QString& name, const QByteArray& bytes = readAll(fixturePath("audio/tagged.mp3"))) {
        const SongPtr song = addSong(name);
        writeAll(*song->path, bytes);
        return song;
    }

    MpvPlayer* real = nullptr;
    int loaded = 0;
};

TEST_F(Mpv, PlayerOpensAtAStartSeeksAndTakesTheEqualizer) {
    MpvPlayer player;
    bool ready = false;
    QObject::connect(&player, &MediaPlayer::fileLoaded, [&] { ready = true; });
    const QString file = fixturePath("audio/tagged.mp3");
    const HttpHeaders none;
    const std::optional<std::chrono::milliseconds> start = 300ms;
    ASSERT_TRUE(QCoro::waitFor(player.open(file, none, start, false)));
    ASSERT_TRUE(waitUntil([&] { return ready && player.duration() > 0us; }));
    EXPECT_TRUE(waitUntil([&] { return std::chrono::abs(player.position() - 300ms) < 50ms; }));
    QCoro::waitFor(player.seek(500ms));
    EXPECT_TRUE(waitUntil([&] { return std::chrono::abs(player.position() - 500ms) < 50ms; }));
    EXPECT_TRUE(QCoro::waitFor(player.setAudioFilter(Equalizer::filterText({6, 0, 0, 0, 0, 0, 0, 0, 0, -12}))));
    EXPECT_FALSE(QCoro::waitFor(player.setAudioFilter("nosuchfilter=1")));
    EXPECT_TRUE(QCoro::waitFor(player.setAudioFilter("")));
    QCoro::waitFor(player.stop());
    EXPECT_EQ(player.position(), 0us);
    EXPECT_EQ(player.duration(), 0us);
}

TEST_F(Mpv, ASongPlaysToItsEndAndTheNextStarts) {
    const SongList songs{fileSong("first"), fileSong("second")};
    run(engine->setPlayQueue(songs, 0));
    EXPECT_TRUE(waitUntil([&] { return engine->currentSongNotifier.value() == songs[1] && loaded >= 2; }));
    EXPECT_TRUE(engine->isPlayingNotifier.value());
    engine->justClear();
}

TEST_F(Mpv, ASeekLandsAndIsWritten) {
    run(engine->loadStates());
    engine->playQueue = {fileSong("one")};
    engine->currentIndex = 0;
    run(engine->load());
    ASSERT_TRUE(waitUntil([&] { return loaded == 1 && engine->getCurrentDuration() > 0ms; }));
    run(engine->seek(600ms));
    EXPECT_TRUE(waitUntil([&] { return std::chrono::abs(real->position() - 600ms) < 50ms; }));
    EXPECT_EQ(engine->updateLyricsNotifier.value(), 1);
    EXPECT_EQ(readAll(engine->m_positionState), "600");
}

TEST_F(Mpv, AFileThePlayerCannotReadIsReported) {
    CenterMessageRecorder messages;
    const qsizetype logStart = logger().logText().size();
    engine->playQueue = {fileSong("noise", QByteArray(4096, 'x'))};
    engine->currentIndex = 0;
    run(engine->load());
    EXPECT_TRUE(waitUntil([&] { return !messages.messages.isEmpty(); }));
    EXPECT_EQ(messages.messages, QStringList{"Cannot play noise"});
    EXPECT_TRUE(logger().logText().mid(logStart).contains("[noise] "));
}

TEST_F(Mpv, WebDavLoginGoesToTheShareButNotToARedirectTarget) {
    useSource(SourceType::webdav);
    useRealPlayer();
    FakeHttpServer dav, cdn;
    ASSERT_TRUE(dav.start());
    ASSERT_TRUE(cdn.start());
    const QByteArray audio = readAll(fixturePath("audio/tagged.mp3"));
    const auto serve = [audio](const RecordedRequest& request) {
        ScriptedResponse response;
        if (request.method != "HEAD") {
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/mpeg")));
            response.body = audio;
        }
        return response;
    };
    dav.setHandler([&](const RecordedRequest& request) {
        if (request.path.endsWith("moved.mp3")) {
            ScriptedResponse response;
            response.status = 302;
            response.headers.append(qMakePair(QByteArray("Location"), cdn.url("/cdn/song.mp3").toUtf8()));
            return response;
        }
        if (request.header("authorization") != "Basic dTpw")
            return ScriptedResponse::empty(401);
        return serve(request);
    });
    cdn.setHandler(serve);
    webDavClient() = std::make_shared<WebDavClient>(dav.url("/dav"), "u", "p");
    SongList songs;
    for (const QString name : {"/dav/song.mp3", "/dav/moved.mp3"}) {
        const QString id = dav.url(name);
        songs.append(std::make_shared<Song>(SongTags{}, id, Song::Options{.path = id}));
    }
    engine->playQueue = songs;
    for (int i = 0; i < 2; ++i) {
        engine->currentIndex = i;
        run(engine->load());
        EXPECT_TRUE(waitUntil([&] { return loaded == i + 1; }));
    }
    const auto gets = [](const FakeHttpServer& server) {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests()) {
            if (request.method == "GET")
                found.append(request);
        }
        return found;
    };
    ASSERT_FALSE(gets(dav).isEmpty());
    for (const RecordedRequest& request : gets(dav))
        EXPECT_EQ(request.header("authorization"), "Basic dTpw");
    ASSERT_FALSE(gets(cdn).isEmpty());
    for (const RecordedRequest& request : gets(cdn))
        EXPECT_EQ(request.header("authorization"), "");
}

}  // namespace
