// The playback engine over a fake player: transport, the end of a track, the volume curve,
// what a load books and where it opens each source's songs, what it waits for before it
// opens and publishes a song, overtaken loads and failures.

#include "center_message_recorder.h"
#include "fake_http_server.h"
#include "fake_stream_client.h"
#include "gate.h"
#include "playback_fixture.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "core/logger.h"
#include "lyrics/lyrics_loader.h"
#include "playback/playback_hooks.h"
#include "settings/client_factories.h"
#include "settings/playback_settings.h"
#include "sources/web_dav_client.h"

#include <QCoro/QCoroSignal>
#include <QScopeGuard>
#include <QTimer>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

// Drives the engine's coroutines to their end with run() and judges them by what the fake player
// recorded, by the engine's notifiers and by the state files on disk. Positions, durations and
// player signals go in through the player; opens, commands and published songs come out. Tests
// with a table of cases call useSource for each row, after which the player's list of opens starts
// again from empty, so a row's counts stand on their own. Tests that read a state file call
// loadStates first. The overtaking tests hold one load at a timer or a Gate, let a second one
// finish, and then release the first.
class Engine : public PlaybackFixture {
protected:
    // A queue of `count` songs with the first one loaded and playing.
    SongList playing(int count) {
        const SongList songs = addSongs(count);
        // The second argument is the play mode, 0 for the plain order. No start index is given, so
        // the queue starts at its first song.
        run(engine->setPlayQueue(songs, 0));
        EXPECT_TRUE(engine->isPlayingNotifier().value());
        return songs;
    }
    // The log is shared and only grows during a test, so callers note its length first and search
    // just what was added after that.
    QString logSince(qsizetype start) const { return logger().logText().mid(start); }
};

TEST_F(Engine, TransportWithAnEmptyQueueChangesNothingButPauseWritesThePosition) {
    run(engine->loadStates());
    // The marker replaces whatever loadStates wrote, so the 0 read at the end can only come from
    // the pause and not from the load.
    writeAll(engine->positionStatePath(), "1234");
    run(engine->play());
    // togglePlay returns no task to run here, unlike play and pause, so its effect is checked
    // straight after the call.
    engine->togglePlay();
    EXPECT_FALSE(engine->isPlayingNotifier().value());
    EXPECT_TRUE(player->calls.filter("play").isEmpty());
    run(engine->pause());
    EXPECT_EQ(readAll(engine->positionStatePath()), "0");
}

TEST_F(Engine, EndOfTrack) {
    struct Case {
        const char* name;
        std::chrono::microseconds position;  // of a 200 s track
        bool busy;
        bool pauseAfterCurrent;
        int mode;
        int expectedIndex;
        bool expectedPlaying;
        qsizetype expectedOpens;  // after the first
    };
    const Case cases[] = {
        {"3 s left pauses", 197s, false, false, 0, 0, false, 0},
        {"2.9 s left moves on", 197100ms, false, false, 0, 1, true, 1},
        {"a busy library pauses", 200s, true, false, 0, 0, false, 0},
        {"pause after current: next song, paused", 200s, false, true, 0, 1, false, 1},
        {"repeat one loads the same song again", 200s, false, false, 2, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSource(SourceType::local);
        playing(3);
        run(engine->changePlayMode(c.mode));
        // The position has to be reported before onCompleted, which weighs it against the
        // duration. Without it the distance to the end would not be the row's.
        player->setTimes(c.position, 200s);
        isLibraryBusy() = c.busy;
        if (c.pauseAfterCurrent)
            engine->pauseAfterCurrent();
        run(engine->onCompleted());
        // The flag is global, so it is cleared before the checks; otherwise the next row would
        // start with a busy library.
        isLibraryBusy() = false;
        EXPECT_EQ(engine->currentIndex(), c.expectedIndex);
        EXPECT_EQ(engine->isPlayingNotifier().value(), c.expectedPlaying);
        // The 1 is the open made by playing(). Repeat one keeps index 0, so only this count, 1 + 1
        // = 2, shows that the song was really loaded again.
        EXPECT_EQ(player->opened.size(), 1 + c.expectedOpens);
        if (c.expectedOpens > 0) {
            EXPECT_EQ(player->opened.last().play, c.expectedPlaying);
        }
        // The request is good for one track end: in the row that set it, onCompleted must have
        // used it up.
        EXPECT_FALSE(engine->pauseAfterCurrentPending());
    }
}

TEST_F(Engine, VolumeCurve) {
    // The curve lifts the low end: 0.3 gives 56.8, where a straight line would give 30. The
    // tolerance of 0.05 is half of the one decimal that the player's command carries.
    for (const auto& [control, expected] : {std::pair{0.0, 0.0}, {0.3, 56.8}, {1.0, 100.0}})
        EXPECT_NEAR(PlaybackEngine::playerVolume(control), expected, 0.05);
    run(engine->loadStates());
    engine->changeVolume(0.3);
    EXPECT_EQ(player->calls.last(), "volume 56.8");
    // The file is read with no wait, so the play state must be on disk by the time changeVolume
    // returns.
    EXPECT_TRUE(readAll(engine->playStatePath()).contains("\"volume\":0.3"));
}

// The plays booked fit the share heard, rounded to a whole number with halves going to the even
// one: 101/200 = 0.505 gives 1, 100/200 = 0.5 gives 0, and 300/200 = 1.5 gives 2.
TEST_F(Engine, LeavingASongBooksTheShareHeard) {
    struct Case {
        const char* name;
        std::chrono::microseconds duration;
        std::chrono::seconds listened;     // heard before,
        std::chrono::seconds openStretch;  // and since; reported second by second
        int expectedPlays;
    };
    const Case cases[] = {
        {"101 of 200 s", 200s, 101s, 0s, 1},
        {"100 of 200 s", 200s, 100s, 0s, 0},
        {"300 of 200 s (replayed)", 200s, 300s, 0s, 2},
        {"the running stretch counts", 200s, 60s, 41s, 1},
        {"under one second long", 900ms, 10s, 0s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSource(SourceType::local);
        const SongList songs = playing(2);
        // The report at 0 s is the baseline. Listening is the sum of steps between reports, so
        // without it the step to 1 s would have nothing to start from.
        player->setTimes(0s, c.duration);
        // Steps of one second are small enough to count as playing. In the replayed row they run
        // on to 300 s, past the 200 s duration, and are still added up.
        for (std::chrono::seconds at = 1s; at <= c.listened + c.openStretch; ++at)
            player->setTimes(at, c.duration);
        // Leaving the song is what books it; until the skip the seconds are only gathered.
        run(engine->skipToNext());
        // The last row heard 10 s of a 0.9 s track, a share of about 11, yet books nothing because
        // the duration is under one second.
        EXPECT_EQ(songs[0]->playCount, c.expectedPlays);
        EXPECT_EQ(history().recentlyList.contains(songs[0]), c.expectedPlays > 0);
        EXPECT_EQ(engine->listened(), 0s);
        EXPECT_FALSE(engine->hasCountedPosition());  // the new song counts from its own start
    }
}

// Each report is compared with the one before it and the difference is added only if it is a
// plausible step of play. 500 ms to 1500 ms still counts, 1 s to 90 s does not, and a step back
// adds nothing. The first report adds nothing either, even at 50 s.
TEST_F(Engine, OnlyAnAdvancingPositionCountsAsListening) {
    using std::chrono::microseconds;
    struct Case {
        const char* name;
        bool playing;
        QList<microseconds> positions;  // reported one after another
        microseconds expected;
    };
    const Case cases[] = {
        {"steady play", true, {0s, 250ms, 500ms, 1500ms}, 1500ms},
        {"a position that stands still (frozen at the end)", true, {200s, 200s, 200s, 200s}, 0s},
        {"paused", false, {0s, 1s, 2s}, 0s},
        {"a jump forward is no listening", true, {0s, 1s, 90s, 91s}, 2s},
        {"a jump back is no listening", true, {50s, 51s, 10s, 11s}, 2s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSource(SourceType::local);
        const SongList songs = playing(2);
        // playing() leaves the engine playing, so the paused row must stop it before any position
        // comes in.
        if (!c.playing)
            run(engine->pause());
        for (const microseconds position : c.positions)
            player->setTimes(position, 200s);
        EXPECT_EQ(engine->listened(), c.expected);
    }

    // A seek the engine makes starts a new stretch: the landing is not heard.
    useSource(SourceType::local);
    playing(1);
    player->setTimes(1s, 200s);
    player->setTimes(2s, 200s);
    // The gap from 2 s to 3.5 s is as short as ordinary play could be, so its size alone does not
    // mark it as a jump; the engine has to drop its baseline when it seeks.
    run(engine->seek(3500ms));
    player->setTimes(3500ms, 200s);
    player->setTimes(4s, 200s);
    // 1 s before the seek (1 s to 2 s) plus 0.5 s after it (3.5 s to 4 s). Counting the landing
    // would give 3 s.
    EXPECT_EQ(engine->listened(), 1500ms);
}

TEST_F(Engine, SkipsWrapAroundTheQueue) {
    const SongList songs = addSongs(5);
    // Index -1 means that no song is current. Next then gives the first song, -1 + 1 = 0, and
    // previous gives (-1 - 1 + 5) % 5 = 3, not the last one.
    for (const auto& [from, previous, next] : {std::tuple{0, 4, 1}, {4, 3, 0}, {-1, 3, 0}}) {
        run(engine->replaceQueue(songs, from));
        run(engine->skipToPrevious());
        EXPECT_EQ(engine->currentIndex(), previous);
        // The skip back has moved the index, so the queue is set again to start the skip forward
        // from the same place.
        run(engine->replaceQueue(songs, from));
        run(engine->skipToNext());
        EXPECT_EQ(engine->currentIndex(), next);
    }
    EXPECT_EQ(engine->currentSongNotifier().value(), songs[0]);
    // Nothing in this test called play, so each skip loads its song without starting it.
    EXPECT_FALSE(player->opened.last().play);  // paused stays paused
}

TEST_F(Engine, SeekWritesThePositionAndRefreshesTheLyricsOnce) {
    run(engine->loadStates());
    playing(1);
    run(engine->seek(83000ms));
    // The player is told the position in milliseconds, and the state file holds the same number as
    // plain text.
    EXPECT_EQ(player->calls.last(), "seek 83000");
    EXPECT_EQ(engine->updateLyricsNotifier().value(), 1);
    EXPECT_EQ(readAll(engine->positionStatePath()), "83000");
}

TEST_F(Engine, PlayWritesThePositionEverySecondWhilePlaying) {
    // The interval is static and shared by all engines. It is shortened before the song starts and
    // put back at the end; the checks between are EXPECTs, which do not leave the test early and
    // skip that.
    PlaybackEngine::positionSaveInterval = 5ms;
    run(engine->loadStates());
    playing(1);
    player->setTimes(7000ms, 200s);
    // The position was only reported, not saved by a seek or a pause, so the file can reach 7000
    // only through the repeating timer, which needs the event loop that waitUntil runs.
    EXPECT_TRUE(waitUntil([&] { return readAll(engine->positionStatePath()) == "7000"; }));
    run(engine->pause());
    EXPECT_FALSE(engine->isPositionTimerActive());
    PlaybackEngine::positionSaveInterval = 1000ms;
}

// A streaming client that records the order of its calls and returns a fixed address.
class AddressClient : public FakeStreamClient {
public:
    using FakeStreamClient::FakeStreamClient;
    // Owned by the test and set before the first load, because ping appends through it.
    QStringList* log = nullptr;
    // While set, the next `ping` waits until the timer fires.
    QTimer* gate = nullptr;
    QCoro::Task<bool> ping() override {
        // Logged before the wait, so a test can tell from the log that a load has reached its ping
        // and is held there.
        log->append("ping");
        // The exchange clears the member before waiting, so exactly one ping is held and the ping
        // of a later load passes straight through.
        if (QTimer* g = std::exchange(gate, nullptr))
            co_await qCoro(g, &QTimer::timeout);
        co_return true;
    }
    StreamAddress streamAddress(const QString& id) const override {
        return {"http://stream.example/" + id, {{"cookie", "c=1"}}};
    }
};

TEST_F(Engine, MediaAddressOfStreamingSongsAsksTheClientAfterAPing) {
    for (const SourceType type : {SourceType::navidrome, SourceType::emby, SourceType::feiniu}) {
        SCOPED_TRACE(sourceTypeName(type).toStdString());
        useSource(type);
        QStringList log;
        auto client = std::make_shared<AddressClient>(type);
        client->log = &log;
        // The engine looks the client up in this global slot at each load, which is why emptying
        // the slot below changes the next load.
        streamClient() = client;
        const SongPtr song = addSong("one");
        run(engine->replaceQueue({song}, 0));
        ASSERT_EQ(player->opened.size(), 1);
        EXPECT_EQ(player->opened[0].address, "http://stream.example/id-one");
        EXPECT_EQ(player->opened[0].headers, (HttpHeaders{{"cookie", "c=1"}}));
        // One load makes one ping.
        EXPECT_EQ(log, QStringList{"ping"});

        // Without a client an Emby song has no address: reported, not opened.
        streamClient().reset();
        run(engine->load());
        // For Emby the count stays at the 1 open from before; with the other two sources the
        // player is still handed a second song.
        EXPECT_EQ(player->opened.size(), type == SourceType::emby ? 1 : 2);
    }
}

TEST_F(Engine, MediaAddressOfWebDavSongs) {
    useSource(SourceType::webdav);
    FakeHttpServer dav, cdn;
    ASSERT_TRUE(dav.start());
    ASSERT_TRUE(cdn.start());
    // Only the path ending in moved.mp3 is answered with a redirect, to the second server; other
    // paths get the default response.
    dav.setHandler([&](const RecordedRequest& request) {
        ScriptedResponse response;
        if (request.path.endsWith("moved.mp3")) {
            response.status = 302;
            response.headers.append({"Location", cdn.url("/cdn/moved.mp3").toUtf8()});
        }
        return response;
    });
    webDavClient() = std::make_shared<WebDavClient>(dav.url("/dav"), "u", "p");
    // The full URL serves as both id and path, with its space left as it is, and the song is put
    // into the library map under that id.
    const auto songAt = [&](const QString& path) {
        const QString id = dav.url(path);
        auto song = std::make_shared<Song>(SongTags{}, id, Song::Options{.path = id});
        library->songMap.insert(id, song);
        return song;
    };
    const SongPtr plain = songAt("/dav/My Song.mp3");
    const SongPtr moved = songAt("/dav/moved.mp3");
    const SongPtr cached = songAt("/dav/cached.mp3");
    // The cached row needs both the file on disk and the flag on the song.
    writeAll(*cached->cachePath(), "audio");
    cached->isCached = true;

    const struct {
        int index;
        QString address;
        HttpHeaders headers;
        qsizetype requests;  // HEAD probes so far
    } cases[] = {
        {0, dav.url("/dav/My%20Song.mp3"), {{"authorization", "Basic dTpw"}}, 1},
        {1, cdn.url("/cdn/moved.mp3"), {}, 2},  // another origin: no login
        {2, *cached->cachePath(), {}, 2},       // the cache file, no request at all
    };
    // The request counts are running totals: one probe for the plain song makes 1, one for the
    // moved song makes 2, and the cached song leaves it at 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        run(engine->replaceQueue({plain, moved, cached}, c.index));
        // The space in the song's id has to arrive at the player percent-encoded.
        EXPECT_EQ(player->opened.last().address, c.address);
        EXPECT_EQ(player->opened.last().headers, c.headers);
        EXPECT_EQ(dav.requests().size(), c.requests);
    }
    EXPECT_EQ(dav.requests().first().method, "HEAD");
    // The redirect target is taken from the first server's answer; the engine itself sends the
    // second server nothing.
    EXPECT_TRUE(cdn.requests().isEmpty());
}

TEST_F(Engine, ALoadOvertakenByANewerOneNeitherOpensNorPublishes) {
    useSource(SourceType::navidrome);
    QStringList log;
    auto client = std::make_shared<AddressClient>(SourceType::navidrome);
    client->log = &log;
    streamClient() = client;
    const SongList songs{addSong("slow"), addSong("fast")};
    QList<SongPtr> published;
    QObject::connect(engine.get(), &PlaybackEngine::serviceMediaItemUpdated,
                     [&](SongPtr song, std::optional<QString>) { published.append(song); });

    QTimer gate;
    gate.setSingleShot(true);
    // The timer is not started yet, so the first load stays in its ping for as long as the test
    // wants.
    client->gate = &gate;
    // A QCoro task starts running when it is called, so this load is already under way before
    // anything awaits it.
    QCoro::Task<> slow = engine->replaceQueue(songs, 0);
    ASSERT_TRUE(waitUntil([&] { return log.size() == 1; }));  // waits in its ping
    // This load runs from start to end while the first is still held; the gate was used up, so its
    // ping does not wait.
    run(engine->skipToNext());
    // A zero timeout fires on the next pass of the event loop, which the run below provides. Only
    // now does the older load wake up and find that it is no longer the latest.
    gate.start(0);
    run(std::move(slow));

    ASSERT_EQ(player->opened.size(), 1);
    EXPECT_EQ(player->opened[0].address, "http://stream.example/id-fast");
    EXPECT_EQ(engine->currentSongNotifier().value(), songs[1]);
    EXPECT_EQ(published, QList<SongPtr>{songs[1]});
    // The older load ended last, and it must not leave the loading flag set.
    EXPECT_FALSE(engine->isTrackLoading());
}

// The player gets a local song at once and the load ends without waiting for the cover
// colours; the lyrics (read from the song's tags) are there when the song turns current.
TEST_F(Engine, ALoadOpensAndPublishesWithoutWaitingForTheColours) {
    Gate colours;
    QList<SongPtr> coloured;
    // The hook notes the song before it waits, so the test can tell "called but unfinished" from
    // "never called".
    playbackHooks().updateSongColors = [&](SongPtr song) -> QCoro::Task<> {
        coloured.append(song);
        co_await colours.wait();
    };
    const SongPtr song = addSong("sung");
    song->tags.lyrics = "[00:01.00]one";
    std::shared_ptr<ParsedLyrics> lyricsWhenCurrent;
    // The lyrics are captured at the moment of the change. Reading them after the load would not
    // show whether they came before or after the song turned current.
    engine->currentSongNotifier().listen(
        engine.get(), [&] { lyricsWhenCurrent = engine->currentSongNotifier().value()->parsedLyrics; });
    run(engine->replaceQueue({song}, 0));

    ASSERT_EQ(player->opened.size(), 1);
    EXPECT_EQ(player->opened[0].address, song->id);
    EXPECT_EQ(engine->currentSongNotifier().value(), song);
    ASSERT_TRUE(lyricsWhenCurrent);
    EXPECT_EQ(lyricsWhenCurrent->lines.size(), 1u);
    EXPECT_FALSE(engine->isTrackLoading());
    EXPECT_EQ(coloured, SongList{song});
    // The gate is still shut here, which proves that the finished load did not wait for the hook.
    // It is opened last to release the hook.
    EXPECT_FALSE(colours.isOpen());
    colours.open();
}

// Server lyrics arrive while the song opens: the player has the song before they do, the
// song turns current with them, and a quick skip meanwhile leaves each song its own
// lyrics and the player and the display with the later song.
TEST_F(Engine, ServerLyricsAreFetchedWhileTheSongOpens) {
    useSource(SourceType::navidrome);
    QStringList log;
    auto client = std::make_shared<AddressClient>(SourceType::navidrome);
    client->log = &log;
    streamClient() = client;
    // The hooks are global and the one set below refers to this test's locals, so they are cleared
    // on every way out, including the early return of a failed ASSERT.
    const auto clearHooks = qScopeGuard([] { lyricSourceHooks() = {}; });
    QHash<QString, Gate*> lyricGates;
    lyricSourceHooks().getLyricsById = [&](QString id) -> QCoro::Task<QString> {
        // An id without a gate yields null and is answered at once; only the slow song's lyrics
        // are held back.
        if (Gate* gate = lyricGates.value(id))
            co_await gate->wait();
        co_return "[00:01.00]line of " + id;
    };
    const SongList songs{addSong("slow"), addSong("fast")};
    Gate slowLyrics;
    lyricGates.insert(songs[0]->id, &slowLyrics);
    QCoro::Task<> slow = engine->replaceQueue(songs, 0);
    ASSERT_TRUE(waitUntil([&] { return player->opened.size() == 1; }));
    EXPECT_EQ(player->opened[0].address, "http://stream.example/id-slow");
    // The open has happened but the song is not yet current, since that step waits for the lyrics.
    EXPECT_EQ(engine->currentSongNotifier().value(), nullptr);
    EXPECT_TRUE(engine->isTrackLoading());

    // The later song has no gate and completes while the first request is still waiting.
    run(engine->skipToNext());
    slowLyrics.open();
    run(std::move(slow));

    EXPECT_EQ(player->opened.last().address, "http://stream.example/id-fast");
    EXPECT_EQ(engine->currentSongNotifier().value(), songs[1]);
    EXPECT_FALSE(engine->isTrackLoading());
    // The overtaken load still stores its lyrics on its own song. Each text carries the id, so
    // lyrics put on the wrong song would show.
    for (const SongPtr& song : songs) {
        ASSERT_TRUE(song->parsedLyrics);
        ASSERT_EQ(song->parsedLyrics->lines.size(), 1u);
        EXPECT_EQ(song->parsedLyrics->lines[0].text, "line of " + song->id);
    }
}

TEST_F(Engine, FailedSongsAreReportedOnceEachAndThreeInARowStopPlayback) {
    CenterMessageRecorder messages;
    const qsizetype logStart = logger().logText().size();
    // The false leaves a song without its file, so the engine's own check fails before the player
    // is asked to open anything.
    const SongList songs{addSong("gone1", false), addSong("gone2", false), addSong("gone3", false), addSong("fine")};
    run(engine->setPlayQueue(songs, 0));
    // Moving on after a failure continues on the event loop, so the end of playback is waited for.
    EXPECT_TRUE(waitUntil([&] { return !engine->isPlayingNotifier().value(); }));
    // gone1, gone2 and gone3 use up the three failures at indexes 0, 1 and 2, and the playable
    // fourth song is never tried.
    EXPECT_EQ(engine->currentIndex(), 2);
    EXPECT_TRUE(player->opened.isEmpty());
    EXPECT_EQ(messages.messages, (QStringList{"Cannot play gone1: file not found", "Cannot play gone2: file not found",
                                              "Cannot play gone3: file not found"}));
    const QString log = logSince(logStart);
    EXPECT_EQ(log.count("[gone2] File not found"), 1);
    EXPECT_EQ(log.count("File not found"), 3);

    // Paused: reported and stopped, the queue stays where it is.
    messages.messages.clear();
    player->calls.clear();
    // The run of failures has left the engine paused, so this loads gone1 without playing. One
    // failure then stops the player and does not move on.
    run(engine->replaceQueue(songs, 0));
    EXPECT_TRUE(waitUntil([&] { return player->calls == QStringList{"stop"}; }));
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_EQ(messages.messages.size(), 1);

    // The player's own report of a song it cannot play counts the same; a song that
    // loaded ended the run of failures before it.
    run(engine->playAt(3));
    // The success has to come before the failure: it sets the run back to zero. Then fine is
    // failure one, gone1 after the wrap two, and gone2 three. One failure still counted from
    // before would end the run at index 0.
    emit player->fileLoaded();
    emit player->openFailed("unrecognized file format");
    EXPECT_TRUE(waitUntil([&] { return !engine->isPlayingNotifier().value(); }));
    EXPECT_EQ(engine->currentIndex(), 1);  // fine, gone1, gone2
    EXPECT_TRUE(logSince(logStart).contains("[fine] unrecognized file format"));
}

// The reason is found by searching the error text, and the order matters: an HTTP 404 whose text
// also says "File not found" is a refusal by the server, not a missing file. Text that matches
// nothing gives the bare message without a reason.
TEST(CannotPlay, TheMessageSaysWhyInTheUsersLanguage) {
    struct Case {
        const char* error;  // as the player or the engine's own checks report it
        PlayFailure reason;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {"audio output initialization failed", PlayFailure::noAudioOutput, "Cannot play Song: no audio output",
         "无法播放 Song：没有可用的音频输出"},
        {"File not found", PlayFailure::fileNotFound, "Cannot play Song: file not found", "无法播放 Song：找不到文件"},
        {"loading failed (Cannot open file '/m/a.mp3': No such file or directory)", PlayFailure::fileNotFound,
         "Cannot play Song: file not found", "无法播放 Song：找不到文件"},
        {"loading failed (http: HTTP error 403 Forbidden)", PlayFailure::serverRefused,
         "Cannot play Song: the server refused it", "无法播放 Song：服务器拒绝了请求"},
        {"loading failed (http: HTTP error 404 File not found)", PlayFailure::serverRefused,
         "Cannot play Song: the server refused it", "无法播放 Song：服务器拒绝了请求"},
        {"loading failed (tcp: Connection to tcp://127.0.0.1:1 failed: Connection refused)", PlayFailure::serverRefused,
         "Cannot play Song: the server refused it", "无法播放 Song：服务器拒绝了请求"},
        {"unrecognized file format", PlayFailure::unsupportedFormat, "Cannot play Song: format not supported",
         "无法播放 Song：不支持此格式"},
        {"No address to play", PlayFailure::unknown, "Cannot play Song", "无法播放 Song"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const PlayFailure reason = playFailureOf(c.error);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(PlaybackEngine::cannotPlayMessage(AppLocalizations::english(), "Song", reason), c.english);
        EXPECT_EQ(PlaybackEngine::cannotPlayMessage(AppLocalizations::chinese(), "Song", reason), c.chinese);
    }
}

TEST_F(Engine, TheLyricLineFollowsThePositionAndReachesTheNowPlayingDisplay) {
    const SongPtr song = addSong("sung");
    song->tags.lyrics = "[00:01.00]one\n[00:02.00]two\n[00:03.00]three";
    run(engine->replaceQueue({song}, 0));
    QList<std::optional<QString>> titles;
    QObject::connect(engine.get(), &PlaybackEngine::serviceMediaItemUpdated,
                     [&](SongPtr, std::optional<QString> lyric) { titles.append(lyric); });

    // 1.5 s lies between the lines at 1 s and 2 s, so the first line, index 0, is current.
    player->setTimes(1500ms, 10s);
    EXPECT_EQ(engine->currentLyricsIndexNotifier().value(), 0);
    EXPECT_TRUE(titles.isEmpty());  // the setting is off

    controlCenterLyricsNotifier().setValue(true);
    song->lyricsTimeOffset = 600;  // the lyrics run ahead: 2.1 s
    player->setTimes(1500ms, 10s);
    EXPECT_EQ(engine->currentLyricsIndexNotifier().value(), 1);
    // 300 ms + 600 ms offset = 0.9 s, short of the first line at 1 s, so no line is current and an
    // empty optional is sent.
    player->setTimes(300ms, 10s);  // before the first line: the title again
    EXPECT_EQ(titles, (QList<std::optional<QString>>{"two", std::nullopt}));

    // The line stands still while a song loads (here held in the player's open).
    test::Gate opening;
    player->openGate = &opening;
    // The call runs up to the held open before it returns, so the loading flag can be checked at
    // once.
    QCoro::Task<> loading = engine->load();
    ASSERT_TRUE(engine->isTrackLoading());
    player->setTimes(2900ms, 10s);
    // With the offset this report would be 3.5 s, the third line, but reports during a load do not
    // move the index.
    EXPECT_EQ(engine->currentLyricsIndexNotifier().value(), -1);
    opening.open();
    run(std::move(loading));
    // Cleared so that the last load below is not tied to this gate.
    player->openGate = nullptr;
    player->setTimes(2900ms, 10s);
    EXPECT_EQ(engine->currentLyricsIndexNotifier().value(), 2);
    run(engine->load());
    EXPECT_EQ(engine->currentLyricsIndexNotifier().value(), -1);
}

TEST_F(Engine, PlayerErrorsAreLogged) {
    const qsizetype logStart = logger().logText().size();
    emit player->errorMessage("tcp: connection refused");
    // The player's text is logged as it came, behind a fixed prefix.
    EXPECT_TRUE(logSince(logStart).contains("player error:tcp: connection refused"));
}

}  // namespace
