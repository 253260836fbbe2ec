// The play queue: the two insert rules, the play modes with the shuffle backup, new
// queues, reversing, removing, clearing and the re-attachment after a synchronisation.

#include "playback_fixture.h"

#include "playback/play_queue_logic.h"
#include "playback/playback_hooks.h"

#include <algorithm>

using namespace vestrel;
using namespace vestrel::test;

namespace {

// The id and the path are the same "/q/<name>" text, so names() can get the name back from the id.
// These songs belong to no library.
SongPtr song(const QString& name) {
    return std::make_shared<Song>(SongTags{}, "/q/" + name, Song::Options{.path = "/q/" + name});
}

// Turns a queue back into the spaced form used in the case tables, "a b c", by taking the part of
// each id after the last slash. Names must therefore contain neither slashes nor spaces.
QString names(const SongList& songs) {
    QStringList out;
    for (const SongPtr& s : songs)
        out.append(s->id.section('/', -1));
    return out.join(' ');
}

// Both functions edit the queue in place and return nullopt if the song is the current one. Adding
// "a" last to "a b c d e" with c current at 2 takes a out, which moves c to 1, then appends it: "b
// c d e a". Inserting a next puts it right behind c, at index 2. With no current entry (-1) the
// song goes to the front and the index stays -1.
TEST(PlayQueueLogic, InsertRules) {
    struct Case {
        const char* rule;
        QString queue;
        int current;
        QString song;
        QString expectedQueue;
        // The index of the current entry after the edit, and whether the song is new to the queue
        // rather than moved within it.
        std::optional<QueueInsertResult> expected;
    };
    const Case cases[] = {
        {"last", "a b c d e", 2, "x", "a b c d e x", QueueInsertResult{2, true}},
        {"last", "a b c d e", 2, "c", "a b c d e", std::nullopt},
        {"last", "a b c d e", 2, "a", "b c d e a", QueueInsertResult{1, false}},
        {"last", "a b c d e", 2, "d", "a b c e d", QueueInsertResult{2, false}},
        {"next", "a b c d e", 2, "x", "a b c x d e", QueueInsertResult{2, true}},
        {"next", "a b c d e", -1, "x", "x a b c d e", QueueInsertResult{-1, true}},
        {"next", "", -1, "x", "x", QueueInsertResult{-1, true}},
        {"next", "a b c d e", 2, "a", "b c a d e", QueueInsertResult{1, false}},
        {"next", "a b c d e", 2, "e", "a b c e d", QueueInsertResult{2, false}},
        {"next", "a b c d e", 2, "c", "a b c d e", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + c.song.toStdString() + " into " + c.queue.toStdString());
        QHash<QString, SongPtr> byName;
        const auto named = [&](const QString& name) {
            // One object per name, so a target that is already queued is the very same song as the
            // entry and not a lookalike.
            if (!byName.contains(name))
                byName.insert(name, song(name));
            return byName.value(name);
        };
        SongList queue;
        for (const QString& name : c.queue.split(' ', Qt::SkipEmptyParts))
            queue.append(named(name));
        const SongPtr target = named(c.song);
        // Wrapped in QByteArray so that the text is compared; comparing two char pointers would
        // compare addresses.
        const auto result = QByteArray(c.rule) == "last" ? PlayQueueLogic::add2Last(queue, c.current, target)
                                                         : PlayQueueLogic::insert2Next(queue, c.current, target);
        EXPECT_EQ(names(queue), c.expectedQueue);
        EXPECT_EQ(result, c.expected);
    }
}

// `to` is the place in the list after the entry has been taken out. With c current at 2 in "a b c
// d", moving a from 0 to 2 gives "b c a d" and c is at 1. Moving a to 1 gives "b a c d", and c
// stays at 2. A current index of -1 is returned unchanged.
TEST(PlayQueueLogic, IndexAfterMove) {
    struct Case {
        int current, from, to, expected;
    };
    const Case cases[] = {
        {0, 0, 3, 3},                // the current entry moves along
        {2, 5, 0, 3},                // an entry moved in front of the current one
        {2, 0, 5, 1},                // an entry taken from in front of it
        {2, 0, 2, 1},                // ... and dropped on its place
        {2, 3, 2, 3}, {2, 3, 4, 2},  // behind it: unchanged
        {2, 0, 1, 2}, {-1, 0, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayQueueLogic::indexAfterMove(c.current, c.from, c.to), c.expected)
            << c.current << " " << c.from << "->" << c.to;
}

// Fixture for the engine's queue operations. Tests compare playQueue(), the order being played,
// with playQueueTmp(), the backup that holds the original order during shuffle.
class Queue : public PlaybackFixture {
protected:
    // Ten songs queued in order with the fourth one current.
    SongList queued() {
        const SongList songs = addSongs(10);
        // The arguments are the songs, the play mode (0, loop) and the index to start at.
        run(engine->setPlayQueue(songs, 0, 3));
        return songs;
    }
    bool isPermutationOf(const SongList& a, const SongList& b) {
        // The sizes are compared first because this form of std::is_permutation assumes the second
        // range is at least as long as the first. Songs are compared as pointers, so the same
        // records must be present.
        return a.size() == b.size() && std::is_permutation(a.begin(), a.end(), b.begin());
    }
};

// Mode 0 is loop, 1 is shuffle and 2 is repeat one. Entering repeat one from shuffle keeps both
// the shuffled order and the backup. That is why {1, 2, 1} must not shuffle again: the backup
// would otherwise be overwritten with an already shuffled order.
TEST_F(Queue, ModeTransitionsKeepTheBackupInStep) {
    enum Expected { original, shuffled, unchanged };
    struct Case {
        QList<int> modes;  // switched to in order, from loop mode
        Expected queue;    // after the last switch
        bool backupHoldsOriginal;
    };
    const Case cases[] = {
        {{1}, shuffled, true},     {{2}, original, false},       {{1, 0}, original, false},
        {{1, 2}, unchanged, true}, {{1, 2, 0}, original, false}, {{2, 0}, original, false},
        {{2, 1}, shuffled, true},  {{1, 2, 1}, unchanged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.modes));
        useSource(SourceType::local);
        const SongList songs = queued();
        const SongPtr current = songs[3];
        SongList before;
        for (const int mode : c.modes) {
            // Overwritten before each switch, so it ends up as the queue just before the last one.
            // For {1, 2} that is the shuffled order, which the switch to 2 must leave alone.
            before = engine->playQueue();
            run(engine->changePlayMode(mode));
        }
        EXPECT_EQ(engine->playModeNotifier().value(), c.modes.last());
        // Whatever happens to the order, the current index must still lead to the song that was
        // current before.
        EXPECT_EQ(engine->playQueue().at(engine->currentIndex()), current);
        if (c.queue == original) {
            EXPECT_EQ(engine->playQueue(), songs);
        } else if (c.queue == shuffled) {
            // Shuffling moves the current song to the front, so the other songs are still ahead of
            // it.
            EXPECT_EQ(engine->playQueue().first(), current);
            EXPECT_TRUE(isPermutationOf(engine->playQueue(), songs));
        } else {
            EXPECT_EQ(engine->playQueue(), before);
        }
        // Outside shuffle the backup has to be empty; a leftover would later be taken for the
        // original order.
        EXPECT_EQ(engine->playQueueTmp(), c.backupHoldsOriginal ? songs : SongList{});
    }
}

TEST_F(Queue, SongsAddedWhileShuffledSurviveLeavingShuffle) {
    // Repeat-one entered from shuffle still counts as shuffled.
    SongList songs = queued();
    run(engine->changePlayMode(1));
    run(engine->changePlayMode(2));
    const SongPtr added = addSong("added");
    // The song must enter the backup as well as the visible queue, or it would be lost when loop
    // mode restores the backup.
    EXPECT_TRUE(engine->add2Last(added));
    run(engine->changePlayMode(0));
    EXPECT_EQ(engine->playQueue(), songs + SongList{added});

    // Shuffling without a current entry backs up the whole queue.
    run(engine->replaceQueue(engine->playQueue(), -1));
    run(engine->changePlayMode(1));
    EXPECT_EQ(engine->currentIndex(), -1);
    const SongPtr later = addSong("later");
    // With no current entry the song goes to the front of the shuffled queue, but to the end of
    // the backup, which is why it comes last once loop mode returns.
    EXPECT_TRUE(engine->insert2Next(later));
    run(engine->changePlayMode(0));
    EXPECT_EQ(engine->playQueue(), (songs + SongList{added, later}));
}

TEST_F(Queue, NewQueues) {
    const SongList first = addSongs(10);
    // No start index is given, so the shuffle picks the song. Whichever it is, it stands at index
    // 0.
    run(engine->setPlayQueue(first, 1));
    EXPECT_EQ(engine->playModeNotifier().value(), 1);
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_EQ(engine->playQueue().first(), engine->currentSongNotifier().value());
    EXPECT_EQ(engine->playQueueTmp(), first);
    EXPECT_TRUE(engine->isPlayingNotifier().value());
    // Remembered because the choice was random; leaving shuffle must find this same song at its
    // original place.
    const SongPtr playingSong = engine->currentSongNotifier().value();
    run(engine->changePlayMode(0));
    EXPECT_EQ(engine->playQueue(), first);
    EXPECT_EQ(engine->playQueue().at(engine->currentIndex()), playingSong);

    // A second list in order empties the backup: shuffle and loop then work on it alone.
    run(engine->changePlayMode(1));
    SongList second;
    for (int i = 0; i < 4; ++i)
        second.append(addSong("second" + QString::number(i)));
    run(engine->setPlayQueue(second, 0));
    EXPECT_EQ(engine->playModeNotifier().value(), 0);
    EXPECT_TRUE(engine->playQueueTmp().isEmpty());
    // The trip into shuffle and back restores from the backup. Songs left over from the first list
    // would show up in the comparison.
    run(engine->changePlayMode(1));
    run(engine->changePlayMode(0));
    EXPECT_EQ(engine->playQueue(), second);

    // A tapped song keeps the mode.
    run(engine->changePlayMode(1));
    // The 0 asks for loop mode, but with a start index given the shuffle mode already set wins.
    // The tapped song becomes the first entry.
    run(engine->setPlayQueue(first, 0, 6));
    EXPECT_EQ(engine->playModeNotifier().value(), 1);
    EXPECT_EQ(engine->currentSongNotifier().value(), first[6]);
    EXPECT_EQ(engine->playQueue().first(), first[6]);
    EXPECT_EQ(engine->playQueueTmp(), first);

    const qsizetype opens = player->opened.size();
    // An empty list is ignored: no further file may be opened.
    run(engine->setPlayQueue({}, 0));
    EXPECT_EQ(player->opened.size(), opens);
}

TEST_F(Queue, SinglePlay) {
    queued();
    run(engine->changePlayMode(1));
    const SongPtr fresh = addSong("fresh");
    // Shuffling put the current song at index 0, so the new one is inserted behind it at 1. In the
    // backup it goes to the end.
    run(engine->singlePlay(fresh));
    EXPECT_EQ(engine->currentIndex(), 1);
    EXPECT_EQ(engine->currentSongNotifier().value(), fresh);
    EXPECT_EQ(engine->playQueueTmp().last(), fresh);
    EXPECT_TRUE(engine->isPlayingNotifier().value());

    // The current song itself only resumes.
    run(engine->pause());
    const qsizetype opens = player->opened.size();
    // The song is already current, so nothing is opened a second time and playback just continues.
    run(engine->singlePlay(fresh));
    EXPECT_EQ(player->opened.size(), opens);
    EXPECT_TRUE(engine->isPlayingNotifier().value());
    // The current song is not moved to the end; the call reports false and changes nothing.
    EXPECT_FALSE(engine->add2Last(fresh));
}

TEST_F(Queue, ReverseDeleteAndClear) {
    run(engine->loadStates());
    const SongList songs = queued();
    run(engine->changePlayMode(1));
    // The current song stood first after shuffling, so among ten entries its index goes from 0 to
    // 9. Only the shuffled order is reversed: leaving shuffle still gives the original list.
    engine->reversePlayQueue();
    EXPECT_EQ(engine->playQueue().last(), songs[3]);
    EXPECT_EQ(engine->currentIndex(), 9);
    run(engine->changePlayMode(0));
    EXPECT_EQ(engine->playQueue(), songs);

    run(engine->changePlayMode(1));
    // Picked before the removal, since its index means a different song afterwards. The entry must
    // vanish from the backup too, or leaving shuffle would bring it back.
    const SongPtr removed = engine->playQueue()[5];
    run(engine->removeEntries({5}));
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_FALSE(engine->playQueue().contains(removed));
    EXPECT_FALSE(engine->playQueueTmp().contains(removed));

    QList<SongPtr> colored;
    // Records the songs whose colours are requested. Clearing must ask once, with a null song.
    playbackHooks().updateSongColors = [&](SongPtr s) -> QCoro::Task<> {
        colored.append(s);
        co_return;
    };
    run(engine->clear());
    // Writes the pending state at once, so that the files can be compared below.
    engine->flushStateFiles();
    EXPECT_EQ(colored, QList<SongPtr>{nullptr});
    EXPECT_EQ(player->calls.last(), "stop");
    EXPECT_EQ(engine->currentSongNotifier().value(), nullptr);
    EXPECT_EQ(readAll(engine->playQueueStatePath()), R"({"playQueueTmp":[],"playQueue":[]})");
    // Clearing resets the index to -1 but keeps shuffle as the play mode.
    EXPECT_EQ(readAll(engine->playStatePath()), R"({"currentIndex":-1,"playMode":1,"tmpPlayMode":0,"volume":0.3})");

    // Clearing an empty queue still stops and writes; the unsaved clear writes nothing.
    QFile::remove(engine->playQueueStatePath());
    player->calls.clear();
    run(engine->clear());
    engine->flushStateFiles();
    EXPECT_EQ(player->calls, QStringList{"stop"});
    EXPECT_TRUE(QFile::exists(engine->playQueueStatePath()));
    queued();
    // Gets the writes caused by queued() out of the way before the files are deleted. Left
    // pending, they would recreate the files at the next flush and look like the work of
    // justClear().
    engine->flushStateFiles();
    QFile::remove(engine->playQueueStatePath());
    QFile::remove(engine->playStatePath());
    engine->justClear();
    engine->flushStateFiles();
    EXPECT_TRUE(engine->playQueue().isEmpty());
    EXPECT_FALSE(engine->isPlayingNotifier().value());
    EXPECT_FALSE(QFile::exists(engine->playQueueStatePath()) || QFile::exists(engine->playStatePath()));
}

TEST_F(Queue, SyncReattachesTheQueueToNewRecords) {
    const SongList songs = queued();
    // A re-synchronisation: new records with the old ids; songs 5 and 6 are gone.
    const auto resync = [&](const QList<int>& gone) {
        // Builds records with the old ids but as new objects, leaving out the given positions of
        // `songs`, and puts them in the library. Comparing pointers afterwards shows whether the
        // engine really switched records.
        SongMap map;
        for (int i = 0; i < songs.size(); ++i) {
            if (!gone.contains(i))
                map.insert(songs[i]->id,
                           std::make_shared<Song>(SongTags{}, songs[i]->id, Song::Options{.path = songs[i]->id}));
        }
        library->songMap = map;
        return map;
    };
    SongMap map = resync({5, 6});
    const qsizetype opens = player->opened.size();
    run(engine->sync());
    // Ten songs less the two that are gone. Both stood behind the current one at index 3, so its
    // index does not move.
    EXPECT_EQ(engine->playQueue().size(), 8);
    EXPECT_EQ(engine->currentSongNotifier().value(), map.value(songs[3]->id));
    EXPECT_EQ(engine->playQueue()[engine->currentIndex()], map.value(songs[3]->id));
    EXPECT_EQ(player->opened.size(), opens);  // playback goes on undisturbed

    // The playing song is gone: the first entry loads.
    resync({3, 5, 6});
    // The songs were created anew by the second resync, so the first map no longer holds the
    // records the queue should point to.
    map = library->songMap;
    run(engine->sync());
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_EQ(engine->currentSongNotifier().value(), map.value(songs[0]->id));
    // Just one more file is opened: the new first entry, in place of the vanished song.
    EXPECT_EQ(player->opened.size(), opens + 1);

    // Every queued song is gone: playback stops.
    library->songMap.clear();
    // Unlike the removal of the current song alone, there is no entry left to load, so the engine
    // has to stop the player.
    run(engine->sync());
    EXPECT_TRUE(engine->playQueue().isEmpty());
    EXPECT_EQ(engine->currentSongNotifier().value(), nullptr);
    EXPECT_EQ(player->calls.last(), "stop");
}

}  // namespace
