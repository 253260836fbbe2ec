// The playback state files (queue, play state, position, equalizer) and the equalizer's
// filter and panel rules.

#include "playback_engine_access.h"
#include "playback_fixture.h"

#include "core/logger.h"
#include "playback/equalizer.h"
#include "playback/playback_hooks.h"
#include "playback/playback_state_files.h"
#include "settings/playback_settings.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

// Runs the engine against real state files in the fixture's folder: a test either lets one engine
// write them and reads them back, or writes them by hand and lets loadStates restore them. A
// restart is newEngine followed by loadStates, with the library and the files carried over and the
// player's record begun anew. Queue, play state and position lie in a folder for the source, while
// the equalizer file lies outside it. The format and equalizer rules are checked without an
// engine, and the lyrics page hook only counts how often it is called.
class States : public PlaybackFixture {
protected:
    // Builds the text by hand, apart from the encoder. Ids go in unescaped, so they must hold no
    // quotes, backslashes or control characters.
    static QByteArray queueJson(const SongList& queue) {
        QByteArray json = R"({"playQueueTmp":[],"playQueue":[)";
        for (qsizetype i = 0; i < queue.size(); ++i)
            json += (i ? ",\"" : "\"") + queue[i]->id.toUtf8() + "\"";
        return json + "]}";
    }
    QString stateFile(const QString& name) const { return path("local/" + name); }
    QString equalizerFile() const { return path("equalizer_state.json"); }
    int lyricsPagesOpened = 0;
    void SetUp() override {
        PlaybackFixture::SetUp();
        playbackHooks().openLyricsPage = [this] { ++lyricsPagesOpened; };
    }
};

TEST_F(States, FirstStartWritesTheValuesOfTheMoment) {
    // Values other than the defaults are set before anything is loaded, so the files show whether
    // the engine's present values were written or fixed ones.
    PlaybackEngineTestAccess::setPlayMode(*engine, 1);
    PlaybackEngineTestAccess::setVolume(*engine, 0.5);
    run(engine->loadStates());
    EXPECT_EQ(readAll(stateFile("play_queue_state.json")), R"({"playQueueTmp":[],"playQueue":[]})");
    EXPECT_EQ(readAll(stateFile("play_state.json")),
              R"({"currentIndex":-1,"playMode":1,"tmpPlayMode":0,"volume":0.5})");
    EXPECT_EQ(readAll(stateFile("position_state.json")), "0");
    EXPECT_EQ(readAll(equalizerFile()), "[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]");
    EXPECT_TRUE(player->opened.isEmpty());
    // 0.5 on the control is 74.0 for the player, and a flat equalizer is sent as an empty filter,
    // which is why the text ends after "af ".
    EXPECT_EQ(player->calls, (QStringList{"volume 74.0", "af "}));
    EXPECT_EQ(lyricsPagesOpened, 0);
}

TEST_F(States, ARestartRestoresQueueModeVolumeAndPosition) {
    run(engine->loadStates());
    const SongList songs = addSongs(10);
    // The second argument is the play mode, and 1 shuffles: the queue gets a new order and the
    // order given is kept in playQueueTmp.
    run(engine->setPlayQueue(songs, 1));
    engine->changeVolume(0.8);
    engine->equalizer.setGains({6.0, 0, 0, 0, 0, 0, 0, 0, 0, -3.5});
    run(engine->applyEqualizer());
    player->setTimes(83000ms, 200s);
    // The pause writes the 83 s reported just before to the position file; the new engine can
    // learn it from nowhere else.
    run(engine->pause());
    // The shuffled order cannot be known beforehand, so it is taken from the engine and compared
    // with what the next one restores.
    const SongList queue = engine->playQueue();
    const int index = engine->currentIndex();
    // A song deleted from the library meanwhile leaves the restored queue.
    library->songMap.remove(queue[7]->id);

    newEngine();
    run(engine->loadStates());
    SongList expected = queue;
    expected.removeAt(7);
    EXPECT_EQ(engine->playQueue(), expected);
    // The deleted song is dropped from the backup order too, 10 - 1 = 9; otherwise leaving shuffle
    // would bring it back.
    EXPECT_EQ(engine->playQueueTmp().size(), 9);
    EXPECT_EQ(engine->currentIndex(), index);
    EXPECT_EQ(engine->playModeNotifier().value(), 1);
    EXPECT_DOUBLE_EQ(engine->volumeNotifier().value(), 0.8);
    EXPECT_EQ(engine->equalizer.gains[9], -3.5);
    ASSERT_EQ(player->opened.size(), 1);
    // The saved position goes into the open itself, and the song is loaded paused because starting
    // on its own is a setting that is off here.
    EXPECT_EQ(player->opened[0].start, 83000ms);
    EXPECT_FALSE(player->opened[0].play);
    EXPECT_TRUE(player->calls.contains("volume 91.4"));
    // A gain in dB becomes a factor of 10^(dB/20), so 6 dB gives 1.995.
    EXPECT_TRUE(player->calls.last().startsWith("af superequalizer=1b=1.995:"));
    EXPECT_EQ(readAll(stateFile("position_state.json")), "83000");  // kept for the start
    EXPECT_EQ(lyricsPagesOpened, 0);
}

TEST_F(States, AModeChangeSavesTheQueueThatTheNextStartRestoresExactly) {
    run(engine->loadStates());
    const SongList songs = addSongs(12);
    // Mode 0 with start index 4: songs[4] is current and has to stay so through each step below.
    run(engine->setPlayQueue(songs, 0, 4));
    run(engine->pause());
    struct Step {
        const char* name;
        int mode;
        bool shuffled;  // the queue differs from the library order and keeps it as backup
    };
    const Step steps[] = {
        {"shuffle", 1, true},
        {"repeat one over the shuffled queue", 2, true},
        {"back in order", 0, false},
        {"shuffled again", 1, true},
    };
    // The steps build on each other: each begins with the engine restored at the end of the one
    // before, so an error in one restore carries on into the next.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        run(engine->changePlayMode(step.mode));
        const SongList queue = engine->playQueue();
        const SongList backup = engine->playQueueTmp();
        const SongPtr current = engine->currentSongNotifier().value();
        ASSERT_EQ(current, songs[4]);
        // Repeat one leaves order and backup as they were. Going back to mode 0 restores the order
        // from the backup and empties it.
        ASSERT_EQ(queue != songs, step.shuffled);
        ASSERT_EQ(backup, step.shuffled ? songs : SongList{});

        // Quit and start again.
        engine->shutdown();
        newEngine();
        run(engine->loadStates());
        EXPECT_EQ(engine->playQueue(), queue);
        EXPECT_EQ(engine->playQueueTmp(), backup);
        EXPECT_EQ(engine->currentSongNotifier().value(), current);
        // The index is checked against the song's place in the restored order, since in a shuffled
        // queue it is not 4.
        EXPECT_EQ(engine->currentIndex(), queue.indexOf(current));
        EXPECT_EQ(engine->playModeNotifier().value(), step.mode);
    }
}

TEST_F(States, AutoPlayOnStartup) {
    autoPlayOnStartupNotifier().setValue(true);
    // An empty saved queue: the whole library, from its first song.
    const SongList songs = addSongs(3);
    run(engine->loadStates());
    EXPECT_EQ(engine->playQueue(), songs);
    ASSERT_EQ(player->opened.size(), 1);
    EXPECT_EQ(player->opened[0].address, *songs[0]->path);
    EXPECT_EQ(player->opened[0].start, 0ms);
    EXPECT_TRUE(player->opened[0].play);
    EXPECT_TRUE(engine->isPlayingNotifier().value());
    EXPECT_TRUE(engine->isPositionTimerActive());
    EXPECT_EQ(lyricsPagesOpened, 1);

    // A later restore in the same run (a source switch) neither plays nor opens the page:
    // the queue, never saved, stays empty.
    engine->justClear();
    run(engine->loadStates());
    EXPECT_TRUE(engine->playQueue().isEmpty());
    // Still the one open from the first start, so the second loadStates handed the player nothing.
    EXPECT_EQ(player->opened.size(), 1);
    EXPECT_EQ(lyricsPagesOpened, 1);

    // A saved queue at its sixth song, 83 s in.
    SongList more;
    // The library now holds ten songs and the saved queue seven, so restoring the queue cannot be
    // confused with taking the whole library.
    for (int i = 0; i < 7; ++i)
        more.append(addSong("m" + QString::number(i)));
    writeAll(stateFile("play_queue_state.json"), queueJson(more));
    writeAll(stateFile("play_state.json"), R"({"currentIndex":5,"playMode":0,"tmpPlayMode":0,"volume":0.3})");
    writeAll(stateFile("position_state.json"), "83000");
    // Starting by itself happens once per engine, so a new one is needed for it to happen again.
    newEngine();
    run(engine->loadStates());
    EXPECT_EQ(engine->currentSongNotifier().value(), more[5]);
    EXPECT_EQ(player->opened.last().start, 83000ms);
    EXPECT_TRUE(player->opened.last().play);
    EXPECT_EQ(lyricsPagesOpened, 2);
}

TEST_F(States, EachBadFileFallsBackAloneAndIsKeptAside) {
    struct Case {
        const char* file;    // the file spoiled
        QByteArray content;  // empty: a directory stands in its place (unreadable)
        bool keptAside;      // a copy "<file>.corrupt" holds the old content
        bool queueRestored;
        bool playStateRestored;
        std::chrono::milliseconds start;
        double firstGain;
    };
    // Not every bad value is treated alike. Content of the wrong form is copied aside and replaced
    // by defaults, a position that is no number becomes 0 without a copy, and a gain of 13 is just
    // limited to 12 while the rest of its file is used.
    const Case cases[] = {
        {"local/play_queue_state.json", "{\"playQueue\":", true, false, true, 4200ms, 6.0},
        {"local/play_queue_state.json", "{\"playQueue\":[1,2]}", true, false, true, 4200ms, 6.0},
        {"local/play_state.json", "[1,2]", true, true, false, 4200ms, 6.0},
        {"local/play_state.json", "{\"playMode\":7}", true, true, false, 4200ms, 6.0},
        {"local/play_state.json", "", false, true, false, 4200ms, 6.0},
        {"local/position_state.json", "4.2 s", false, true, true, 0ms, 6.0},
        {"equalizer_state.json", "[1,2,3]", true, true, true, 4200ms, 0.0},
        {"equalizer_state.json", "[1,2,3,4,5,6,7,8,9,\"x\"]", true, true, true, 4200ms, 0.0},
        {"equalizer_state.json", "[13,0,0,0,0,0,0,0,0,0]", false, true, true, 4200ms, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " holding " + c.content.toStdString());
        useSource(SourceType::local);
        // An earlier row may have left a directory where a file belongs, which QFile::remove does
        // not delete, so the whole folder goes.
        QDir(path("local")).removeRecursively();
        QFile::remove(equalizerFile());
        const SongList songs = addSongs(5);
        // Two entries with index 1 make the outcomes differ: a restored play state selects
        // songs[4], the defaults select songs[3].
        writeAll(stateFile("play_queue_state.json"), queueJson({songs[3], songs[4]}));
        writeAll(stateFile("play_state.json"), R"({"currentIndex":1,"playMode":2,"tmpPlayMode":1,"volume":0.8})");
        writeAll(stateFile("position_state.json"), "4200");
        writeAll(equalizerFile(), "[6.0,0,0,0,0,0,0,0,0,0]");
        const QString spoiled = path(c.file);
        QFile::remove(spoiled);
        // The equalizer's copy lies outside the folder removed above, so one left by an earlier
        // row would pass for this row's.
        QFile::remove(spoiled + ".corrupt");
        if (c.content.isEmpty()) {
            // A directory under the file's name exists but cannot be read as a file, which tests a
            // failed read instead of bad content.
            ASSERT_TRUE(QDir().mkpath(spoiled));
        } else {
            writeAll(spoiled, c.content);
        }

        run(engine->loadStates());
        EXPECT_EQ(engine->playQueue(), c.queueRestored ? (SongList{songs[3], songs[4]}) : SongList{});
        EXPECT_EQ(engine->playModeNotifier().value(), c.playStateRestored ? 2 : 0);
        // 0.8 is the saved volume and 0.3 the default.
        EXPECT_DOUBLE_EQ(engine->volumeNotifier().value(), c.playStateRestored ? 0.8 : 0.3);
        // A play state at its defaults restores the first entry.
        EXPECT_EQ(engine->currentSongNotifier().value(),
                  c.queueRestored ? songs[c.playStateRestored ? 4 : 3] : nullptr);
        // With no queue nothing is opened, so there is no start position to compare.
        if (c.queueRestored) {
            ASSERT_EQ(player->opened.size(), 1);
            EXPECT_EQ(player->opened[0].start, c.start);
        }
        EXPECT_EQ(engine->equalizer.gains[0], c.firstGain);
        // Reading a copy that does not exist gives an empty array, so the one comparison covers
        // both outcomes.
        EXPECT_EQ(readAll(spoiled + ".corrupt"), c.keptAside ? c.content : QByteArray());
        if (c.content.isEmpty()) {
            EXPECT_TRUE(QFileInfo(spoiled).isDir());  // an unreadable file is left alone
        }
    }
}

TEST(StateFileFormats, QueueIdsSurviveEveryCharacter) {
    const QStringList ids{"/m/a\"b",
                          "/m/back\\slash",
                          "/m/tab\there\n\u0001",
                          "/m/中文歌.flac",
                          QString("/m/emoji ") + QString::fromUcs4(U"\U0001F600"),
                          QString("/m/lone ") + QChar(0xD800)};
    SongList songs;
    for (const QString& id : ids)
        songs.append(std::make_shared<Song>(SongTags{}, id, Song::Options{.path = id}));
    // The first argument is the backup order and the second the queue. They get different contents
    // so that a mix-up would show.
    const QByteArray json = encodePlayQueueState({songs[3]}, songs);
    QString error;
    const std::optional<PlayQueueState> read = decodePlayQueueState(json, &error);
    ASSERT_TRUE(read) << error.toStdString();
    QStringList expected = ids;
    // Half of a surrogate pair has no UTF-8 form, so it comes back as the replacement character
    // U+FFFD; the other ids return unchanged.
    expected.last() = QString("/m/lone ") + QChar(0xFFFD);
    EXPECT_EQ(read->playQueue, expected);
    EXPECT_EQ(read->playQueueTmp, QStringList{ids[3]});
    // A top level that is no object, a queue that is no array and an entry that is no string each
    // reject the whole text.
    for (const QByteArray& bad :
         {QByteArray("[]"), QByteArray("{\"playQueue\":\"x\"}"), QByteArray("{\"playQueue\":[1]}")})
        EXPECT_FALSE(decodePlayQueueState(bad));
}

TEST_F(States, QueueWritesLandInOrderAndTheLastOneWins) {
    run(engine->loadStates());
    const SongList songs = addSongs(50);
    // Each round saves one song more than the last, so the length of the queue in the file tells
    // which write landed last.
    for (int n = 1; n <= songs.size(); ++n) {
        run(engine->replaceQueue(songs.mid(0, n), -1));  // written as it changes
    }
    // Writes may still be under way when replaceQueue is done; reading before the flush could find
    // a shorter queue.
    engine->flushStateFiles();
    const auto read = decodePlayQueueState(readAll(engine->playQueueStatePath()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->playQueue.size(), 50);
}

TEST(EqualizerRules, FilterText) {
    // Writes out all 18 filter bands, each at the neutral factor 1.000 unless the case names it.
    const auto entries = [](std::initializer_list<std::pair<int, const char*>> changed) {
        QStringList list;
        for (int band = 1; band <= 18; ++band) {
            QString factor = "1.000";
            for (const auto& [b, f] : changed) {
                if (b == band)
                    factor = f;
            }
            list.append(QString::number(band) + "b=" + factor);
        }
        return "superequalizer=" + list.join(':');
    };
    struct Case {
        EqualizerGains gains;
        QString expected;
    };
    // Ten gains feed 18 bands: in order they set 1, 3, 4, 6, 7, 9, 10, 12 and 14, and the last
    // sets 16 to 18 together, so -12 dB there gives 0.251 three times. The bands between stay at
    // 1.000. If all gains are within 0.009 of zero the curve counts as flat and the text is empty.
    const Case cases[] = {
        {{}, ""},
        {{0.009, -0.009, 0.009, 0, 0, 0, 0, 0, 0, 0.005}, ""},
        {{6, 0, 0, 0, 0, 0, 0, 0, 0, 0}, entries({{1, "1.995"}})},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, -12}, entries({{16, "0.251"}, {17, "0.251"}, {18, "0.251"}})},
        {{0, 12, -6, 1, 2, 3, 4, 5, 6, 0},
         entries({{3, "3.981"},
                  {4, "0.501"},
                  {6, "1.122"},
                  {7, "1.259"},
                  {9, "1.413"},
                  {10, "1.585"},
                  {12, "1.778"},
                  {14, "1.995"}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Equalizer::filterText(c.gains), c.expected);
}

TEST(EqualizerRules, Labels) {
    Equalizer equalizer;
    EXPECT_EQ(equalizer.frequencyLabels(),
              (QStringList{"31", "62", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"}));
    // Gains are rounded to whole dB with halves away from zero, so -2.5 gives -3, and -0.4 gives 0
    // without a minus sign.
    for (const auto& [gain, label] : {std::pair{11.6, "12 dB"}, {2.4, "2 dB"}, {-0.4, "0 dB"}, {-2.5, "-3 dB"}})
        EXPECT_EQ(Equalizer::gainLabel(gain), label);
}

TEST_F(States, SliderMovesApplyOnceAfterTheLastAndResetAppliesAtOnce) {
    // The delay is static, so it is shortened for this test and put back at the end.
    Equalizer::applyDelay = 20ms;
    run(engine->loadStates());
    // Drops the volume and filter commands sent by loadStates, so that the counts below start at
    // zero.
    player->calls.clear();
    Equalizer& equalizer = engine->equalizer;
    QSignalSpy applied(&equalizer, &Equalizer::applyRequested);
    equalizer.setGain(0, 3);
    equalizer.setGain(0, 5);
    equalizer.setGain(9, 20);  // kept within 12 dB
    EXPECT_EQ(equalizer.gains[9], 12.0);
    // The gains change at once, but the signal waits for the delay after the last move.
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(waitUntil([&] { return applied.count() == 1; }));
    // The file is waited for on its own because it is written after the signal, not together with
    // it.
    EXPECT_TRUE(waitUntil([&] { return readAll(equalizerFile()) == "[5.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,12.0]"; }));
    EXPECT_EQ(player->calls.size(), 1);

    // Reset while an application waits: the flat curve twice.
    equalizer.setGain(4, -7);
    equalizer.reset();
    EXPECT_EQ(applied.count(), 2);
    // The reset does not call off the waiting application. When that one fires it sends the gains
    // of that moment, which are flat by then.
    EXPECT_TRUE(waitUntil([&] { return applied.count() == 3; }));
    EXPECT_EQ(player->calls.mid(1), (QStringList{"af ", "af "}));

    // Closing the panel drops a waiting application; the gain stays.
    equalizer.setGain(2, 4);
    equalizer.cancelPending();
    // 60 ms is three times the delay, so an application that was still waiting would have fired by
    // now.
    QTest::qWait(60);
    EXPECT_EQ(applied.count(), 3);
    EXPECT_EQ(equalizer.gains[2], 4.0);
    Equalizer::applyDelay = 200ms;
}

}  // namespace
