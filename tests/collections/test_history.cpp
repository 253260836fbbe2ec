// Placement in the most and recently played lists, per source.

#include "await_task.h"
#include "fake_stream_client.h"
#include "temp_app_dir.h"

#include "collections/history.h"
#include "songs/song.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "library/library_services.h"
#include "settings/client_factories.h"

#include <QCoro/QCoroTask>

using namespace vestrel;

namespace {

// Checks how History orders, caps, rebuilds and stores its two lists. The fixture makes songs
// whose id equals their path and whose play time is an offset from one fixed moment, so the
// expected orders follow from the numbers passed in. The first two tests call the placement
// methods on a History directly, the third rebuilds both lists from song records, and the last
// books a play from end to end and reads the stored row back through a second Library. That last
// test sets the global source, library, client and background hook anew for each case and clears
// the hook and the client when done.
class PlayHistory : public test::TempAppDir {
protected:
    // Leaving out playedAtSecs keeps lastPlayed unset, which is not the same as 0: song("s", 1, 0)
    // has a play time, exactly at the base moment.
    SongPtr song(const QString& name, int playCount = 0, std::optional<qint64> playedAtSecs = {}) {
        const QString id = QStringLiteral("/music/") + name;
        auto s = std::make_shared<Song>(SongTags{}, id, Song::Options{.path = id});
        s->playCount = playCount;
        if (playedAtSecs)
            s->lastPlayed = QDateTime::fromSecsSinceEpoch(1'700'000'000 + *playedAtSecs);
        return s;
    }

    SongList numbered(int n) {
        SongList list;
        for (int i = 0; i < n; ++i)
            list.append(song(QString::number(i)));
        return list;
    }

    History history;
};

TEST_F(PlayHistory, CountedPlayPlacesTheSongAmongEqualCounts) {
    const SongPtr a = song("a", 4, 1), b = song("b", 4, 2), c = song("c", 3, 3), d = song("d", 3, 4),
                  e = song("e", 3, 5);
    // The list is assigned directly, highest count first, without a load. The notifier is
    // therefore still at 0, and the 3 checked at the end counts just the three recordSongTimes
    // calls.
    history.frequentlyList = {a, b, c, d, e};
    history.recordSongTimes(e, 1);  // 3 -> 4: ahead of every 3, behind every 4
    EXPECT_EQ(history.frequentlyList, (SongList{a, b, e, c, d}));
    EXPECT_EQ(e->playCount, 4);

    const SongPtr fresh = song("fresh");
    history.recordSongTimes(fresh, 3);  // never played: last of the songs with count 3
    EXPECT_EQ(history.frequentlyList, (SongList{a, b, e, c, d, fresh}));
    history.recordSongTimes(d, 2);  // 3 -> 5: to the very front
    EXPECT_EQ(history.frequentlyList, (SongList{d, a, b, e, c, fresh}));
    EXPECT_EQ(history.frequentlyNotifier.value(), 3);
}

TEST_F(PlayHistory, RecentlyPlayedMovesToFrontAndIsCappedOnlyForServerHistories) {
    struct Case {
        SourceType source;
        // 101 songs are added, so 101 means the list has no cap there and 100 means one song was
        // dropped.
        qsizetype expectedSize;
    };
    for (const Case& c : {Case{SourceType::local, 101}, Case{SourceType::navidrome, 101}, Case{SourceType::feiniu, 100},
                          Case{SourceType::emby, 100}}) {
        SCOPED_TRACE(sourceTypeName(c.source).toStdString());
        History h;
        h.source = c.source;
        const SongList songs = numbered(101);
        for (const SongPtr& s : songs)
            h.addToRecentlyPlayed(s);
        ASSERT_EQ(h.recentlyList.size(), c.expectedSize);
        EXPECT_EQ(h.recentlyList.first(), songs.last());
        EXPECT_EQ(h.recentlyList.contains(songs.first()), c.expectedSize == 101);  // oldest dropped

        // Songs 0 to 100 were added in turn, each to the front, so index 9 holds song 91. Taking
        // one from the middle shows that its old entry is removed and not just covered by a new
        // one.
        const SongPtr tenth = h.recentlyList[9];
        h.addToRecentlyPlayed(tenth);
        EXPECT_EQ(h.recentlyList.first(), tenth);
        EXPECT_EQ(h.recentlyList.size(), c.expectedSize);
        EXPECT_EQ(h.recentlyList.count(tenth), 1);
        // 101 adds and the repeat: moving a song that is already listed raises the notifier too.
        EXPECT_EQ(h.recentlyNotifier.value(), 102);
    }
}

TEST_F(PlayHistory, LoadFromLibraryRecords) {
    const SongPtr never = song("never");
    const SongPtr noTime = song("noTime", 2);  // a count without a time is in neither list
    const SongPtr old3 = song("old3", 3, 10), new3 = song("new3", 3, 50), one = song("one", 1, 90);
    const SongList library{never, noTime, new3, one, old3};

    setSourceType(SourceType::local);
    test::awaitTask(history.load(library));
    // Equal counts go by play time, the earlier first: old3 (10) comes before new3 (50) although
    // the library lists new3 first.
    EXPECT_EQ(history.frequentlyList, (SongList{old3, new3, one}));
    EXPECT_EQ(history.recentlyList, (SongList{one, new3, old3}));
    EXPECT_EQ(history.frequentlyNotifier.value(), 1);

    // Feiniu: the recently played list is the server's, in its order; a failed fetch
    // leaves it empty and the most played list is still built.
    History feiniu;
    feiniu.source = SourceType::feiniu;
    // The song "never" has neither a count nor a time, yet it stays in the recently played list,
    // because the server's list is not filtered by the local records.
    feiniu.loadFromSongs(library, SongList{old3, never});
    EXPECT_EQ(feiniu.frequentlyList, (SongList{old3, new3, one}));
    EXPECT_EQ(feiniu.recentlyList, (SongList{old3, never}));
    History failed;
    failed.source = SourceType::feiniu;
    failed.loadFromSongs(library, std::nullopt);
    EXPECT_TRUE(failed.recentlyList.isEmpty());
    EXPECT_EQ(failed.frequentlyList.size(), 3);

    history.clear();
    EXPECT_TRUE(history.frequentlyList.isEmpty() && history.recentlyList.isEmpty());
    // clear() empties both lists without raising the notifier, so it still shows the 1 from the
    // load.
    EXPECT_EQ(history.frequentlyNotifier.value(), 1);
}

TEST_F(PlayHistory, BookingAPlayUpdatesListsRecordRowAndServer) {
    struct Case {
        SourceType source;
        int expectedPlayCount;  // Emby keeps the count on the server
        // Two plays booked in one call reach a server as two scrobbles of the same id.
        int expectedScrobbles;
    };
    for (const Case& c :
         {Case{SourceType::local, 3, 0}, Case{SourceType::navidrome, 3, 2}, Case{SourceType::emby, 1, 2}}) {
        SCOPED_TRACE(sourceTypeName(c.source).toStdString());
        setSourceType(c.source);
        setLibrary(std::make_shared<Library>());
        // Made for the local source as well, where it is not installed, so that the scrobble check
        // can show it was left alone.
        auto client = std::make_shared<test::FakeStreamClient>(c.source);
        streamClient() = isStreamSourceType(c.source) ? client : nullptr;
        int backgrounds = 0;
        libraryServices().updateBackground = [&] { ++backgrounds; };

        History h;
        const SongPtr s = song("s", 1, 0);
        // Gives the song a row before the play is booked. For Emby the reload at the end finds the
        // count of 1 stored here.
        test::awaitTask(library().saveBatchMetadata({s}));
        const QDateTime before = QDateTime::currentDateTime();
        test::awaitTask(h.addSongTimes(s, 2));
        EXPECT_EQ(h.recentlyList, SongList{s});
        EXPECT_EQ(s->playCount, c.expectedPlayCount);
        const bool local = c.source != SourceType::emby;
        // On Emby a booking leaves the most played list alone, while the recently played list
        // takes the song on all three sources.
        EXPECT_EQ(h.frequentlyList, local ? SongList{s} : SongList{});
        if (local) {
            EXPECT_GE(*s->lastPlayed, before);
        }
        EXPECT_EQ(client->scrobbled, QStringList(c.expectedScrobbles, s->id));
        EXPECT_EQ(backgrounds, 1);

        // The row holds the booked count after a reload.
        setLibrary(std::make_shared<Library>());
        test::awaitTask(library().load());
        ASSERT_EQ(library().songList.size(), 1);
        EXPECT_EQ(library().songList.first()->playCount, c.expectedPlayCount);
    }
    // The hook holds a reference to a counter that lived inside the loop, so it must not be called
    // after the loop.
    libraryServices().updateBackground = nullptr;
    streamClient() = nullptr;
}

}  // namespace
