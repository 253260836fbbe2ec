// Artists and albums derived from a small song list.

#include "temp_app_dir.h"

#include "collections/artist_album_manager.h"
#include "library/library_hooks.h"
#include "songs/metadata_utils.h"
#include "songs/song.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace vestrel;

namespace {

// A nullptr leaves the tag unset, while an empty string sets an empty tag. The two are different
// inputs, and the tests expect both to end up under the unknown artist or album.
struct SongSpec {
    const char* file;
    const char* artist;  // nullptr: no tag
    const char* album;   // nullptr: no tag
    std::optional<int> year;
    std::optional<int> disc;
    std::optional<int> track;
};

class ArtistsAndAlbums : public test::TempAppDir {
protected:
    // The made-up path serves as id and as path, so file names must differ within one list. No
    // file is created there.
    SongPtr song(const SongSpec& s) {
        SongTags tags;
        if (s.artist)
            tags.artist = QString::fromUtf8(s.artist);
        if (s.album)
            tags.album = QString::fromUtf8(s.album);
        tags.year = s.year;
        tags.disc = s.disc;
        tags.track = s.track;
        const QString id = QStringLiteral("/music/") + QString::fromUtf8(s.file);
        return std::make_shared<Song>(tags, id, Song::Options{.path = id});
    }

    SongList songs(std::initializer_list<SongSpec> specs) {
        SongList list;
        for (const auto& s : specs)
            list.append(song(s));
        return list;
    }

    // Takes a list of pointers to anything with a name and keeps its order, so comparing the
    // results checks the sorting as well as the contents.
    static QStringList names(const auto& list) {
        QStringList out;
        for (const auto& item : list)
            out.append(item->name);
        return out;
    }

    // The manager is built from these two notifiers and refers to them afterwards, so they must
    // stay declared before it: members are constructed in this order and destroyed in reverse.
    Notifier<bool> artistsAscending{true};
    Notifier<bool> albumsAscending{true};
    ArtistAlbumManager manager{artistsAscending, albumsAscending};
};

TEST_F(ArtistsAndAlbums, ClassifiesByAlbumTitleAndSplitArtists) {
    const SongList list = songs({
        {"1.mp3", "Ann", "Shared", std::nullopt, 1, 2},
        {"2.mp3", "Bob", "Shared", 1999, 1, 1},  // year from a later song
        {"3.mp3", "Ann / Bob", "Duets", 2005, {}, {}},
        {"4.mp3", "", nullptr, {}, {}, {}},       // unknown artist, unknown album
        {"5.mp3", "Anna", "Shared", 2001, 2, 1},  // listed under Ann by substring
        {"6.mp3", "Ann", "Early", 1990, {}, 3},
        {"7.mp3", "Ann", "Also1990", 1990, {}, {}},
    });
    manager.classify(list);
    ASSERT_TRUE(manager.isClassified);
    EXPECT_EQ(manager.updateNotifier.value(), 1);

    EXPECT_EQ(names(manager.albums), QStringList({"Also1990", "Duets", "Early", "Shared", "Unknown Album"}));
    // "Ann / Bob" becomes no artist of its own; its song goes to Ann and to Bob.
    EXPECT_EQ(names(manager.artists), QStringList({"Ann", "Anna", "Bob", "Unknown Artist"}));

    const AlbumPtr shared = manager.albumByTitle("Shared");
    ASSERT_TRUE(shared);
    // Song 1 has no year, so the album takes one from its other songs. Of 1999 and 2001, the
    // expected 1999 is both the first in list order and the lowest.
    EXPECT_EQ(shared->year, 1999);
    // Disc, then track; disc 1 track 1 before disc 1 track 2 before disc 2.
    EXPECT_EQ(shared->songs, (SongList{list[1], list[0], list[4]}));

    const ArtistPtr ann = manager.artistByName("Ann");
    const ArtistPtr bob = manager.artistByName("Bob");
    ASSERT_TRUE(ann && bob);
    // Year, then name; the shared album holds Bob's and Anna's songs too.
    EXPECT_EQ(names(ann->albumList), QStringList({"Also1990", "Early", "Shared", "Duets"}));
    // The songs follow the album order: Also1990, Early, Shared, Duets. From Shared come list[0]
    // and list[4], since "Anna" contains "Ann", but not Bob's list[1].
    EXPECT_EQ(ann->songs, (SongList{list[6], list[5], list[0], list[4], list[2]}));
    EXPECT_EQ(names(bob->albumList), QStringList({"Shared", "Duets"}));
    EXPECT_EQ(bob->songs, (SongList{list[1], list[2]}));

    const ArtistPtr unknown = manager.artistByName("Unknown Artist");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->songs, SongList{list[3]});
    // An artist has no picture of its own here; it shows that of its only song.
    EXPECT_EQ(unknown->picture(), list[3]->picture());
    EXPECT_EQ(manager.albumByTitle("Unknown Album")->songs, SongList{list[3]});
}

// Shared album titles with many artist texts, names inside longer names ("Li" in "Lin",
// "Lin & Li"), repeated texts and untagged songs: each artist's albums and songs must be
// what the plain song-by-song walk over its albums gives.
TEST_F(ArtistsAndAlbums, GroupedClassifyMatchesThePlainWalkOnSharedAlbums) {
    // The odd texts test the splitting: "a//b" has an empty piece between its separators, " Li "
    // has blanks around the name, and "" names nobody.
    static const char* const artistTexts[] = {"Li", "Lin",    "Lin & Li", "Li/Lin",      "Ann", "Anna", "Anna, Bo",
                                              "Bo", "周杰伦", "杰",       "周杰伦 & Bo", "",    "a//b", " Li "};
    // "Hits" stands twice so that about a third of the songs share one title, which makes for a
    // large album of many artists.
    static const char* const albumTitles[] = {"Hits", "Hits", "Live", "周", nullptr, "Zeta"};
    // The fixed seed gives the same library on each run, so a failure can be repeated.
    QRandomGenerator random(3);
    SongList list;
    // The remainders leave gaps at different steps, so most combinations of missing numbers occur.
    // Song 7 gets year 1991, disc 2 and track 7; song 9 gets track 0, and song 0 gets no numbers
    // at all.
    for (int i = 0; i < 200; ++i) {
        const QByteArray name = QByteArray::number(i) + ".mp3";
        list.append(song({name.constData(), artistTexts[random.bounded(int(std::size(artistTexts)))],
                          albumTitles[random.bounded(int(std::size(albumTitles)))],
                          i % 4 ? std::optional<int>(1990 + i % 3) : std::nullopt,
                          i % 3 ? std::optional<int>(1 + i % 2) : std::nullopt,
                          i % 5 ? std::optional<int>(i % 9) : std::nullopt}));
    }
    manager.classify(list);
    // Makes sure the loop below has enough artists to compare; with an empty list it would pass
    // without checking anything.
    ASSERT_GT(manager.artists.size(), 8);
    for (const ArtistPtr& artist : std::as_const(manager.artists)) {
        // combineAlbums() works on the artist itself, so the results of classify() are copied
        // first and compared with what it leaves behind.
        const SongList grouped = artist->songs;
        const QStringList albums = names(artist->albumList);
        artist->combineAlbums();
        EXPECT_EQ(names(artist->albumList), albums) << artist->name.toStdString();
        EXPECT_EQ(artist->songs, grouped) << artist->name.toStdString();
        EXPECT_FALSE(grouped.isEmpty()) << artist->name.toStdString();
    }
    // The count is by substring, so "Lin" and "Li/Lin" count for Li as well, each song once. The
    // tag can be dereferenced because none of the artist texts above is null.
    EXPECT_EQ(manager.artistByName("Li")->songs.size(), std::count_if(list.cbegin(), list.cend(), [](const SongPtr& s) {
                  return s->tags.artist->contains("Li");
              }));
}

TEST_F(ArtistsAndAlbums, ArtistSortsOrderAlbumsByTheIndexYears) {
    const SongList list = songs({{"1.mp3", "X", "Aaa", {}, {}, {}},  // no year: last
                                 {"2.mp3", "X", "Later", 2005, {}, {}},
                                 {"3.mp3", "X", "Bbb", {}, {}, {}},  // the album's year comes from song 5
                                 {"4.mp3", "X", "Earlier", 1999, {}, {}},
                                 {"5.mp3", "X", "Bbb", 2001, {}, {}}});
    manager.classify(list);
    SongList sorted = list;
    // All songs share one artist, so the album years decide: Earlier 1999, Bbb 2001, Later 2005,
    // then Aaa without a year. Song 3 has no year itself but goes ahead of Later, because the
    // lookup gives its album the year of song 5.
    sortSongList(artistAscending, sorted, [this](const QString& title) { return manager.albumSortEntry(title); });
    EXPECT_EQ(sorted, (SongList{list[3], list[2], list[4], list[1], list[0]}));
    // An unknown title gives an empty optional, which a caller has to expect.
    EXPECT_FALSE(manager.albumSortEntry("Missing").has_value());
}

TEST_F(ArtistsAndAlbums, DirectionChangeResortsWithoutClassifying) {
    manager.classify(songs(
        {{"1.mp3", "B", "x", {}, {}, {}}, {"2.mp3", "A", "y", {}, {}, {}}, {"3.mp3", "周杰伦", "z", {}, {}, {}}}));
    EXPECT_EQ(names(manager.artists), QStringList({"A", "B", "周杰伦"}));  // "zhou jie lun"
    // Setting the notifier is enough: the manager listens to it, sorts again and raises its update
    // count from 1 to 2.
    albumsAscending.setValue(false);
    EXPECT_EQ(names(manager.albums), QStringList({"z", "y", "x"}));
    EXPECT_EQ(manager.updateNotifier.value(), 2);
    // The addresses are compared because callers must get the very notifier the manager listens
    // to; setting a copy would sort nothing. False selects the one for albums.
    EXPECT_EQ(&manager.getIsAscendingNotifier(false), &albumsAscending);

    manager.clear();
    EXPECT_FALSE(manager.isClassified);
    EXPECT_TRUE(manager.albums.isEmpty() && manager.artistMap.isEmpty());
    // Clearing does not raise the count, so listeners of updateNotifier are not told that the
    // index is now empty.
    EXPECT_EQ(manager.updateNotifier.value(), 2);
}

TEST_F(ArtistsAndAlbums, TagEditReclassifiesAfterClosingThePages) {
    const SongList list = songs({{"1.mp3", "A", "x", {}, {}, {}}, {"2.mp3", "A", "x", {}, {}, {}}});
    manager.classify(list);
    int pagesClosed = 0;
    // The hook is process-wide and refers to a local counter, so it is removed again before that
    // counter goes out of scope.
    libraryHooks().clearArtistAlbum = [&] { ++pagesClosed; };
    // The list and the index share the song objects, so the new tag is visible at once, but the
    // song stays under its old album until updateArtistAlbum() runs.
    list[1]->setAlbum(QStringLiteral("y"));
    manager.updateArtistAlbum(list);
    libraryHooks().clearArtistAlbum = nullptr;
    EXPECT_EQ(pagesClosed, 1);
    EXPECT_EQ(names(manager.albums), QStringList({"x", "y"}));
    EXPECT_EQ(manager.albumByTitle("x")->songs, SongList{list[0]});
    EXPECT_EQ(manager.artistByName("A")->songs, list);  // not doubled by the second pass
}

// A tag edit rebuilds only what it reaches: the other albums and artists stay the same
// objects, which the open lists hold.
TEST_F(ArtistsAndAlbums, ATagEditLeavesWhatItDidNotReachAsItWas) {
    const SongList list =
        songs({{"1.mp3", "A", "x", 2001, {}, 1}, {"2.mp3", "A", "x", 2000, {}, 2}, {"3.mp3", "B", "z", {}, {}, {}}});
    manager.classify(list);
    const AlbumPtr z = manager.albumByTitle("z");
    const ArtistPtr b = manager.artistByName("B");
    list[1]->setAlbum(QStringLiteral("y"));
    list[1]->setArtist(QStringLiteral("C"));
    // One call covers both edits made above. No previous album is passed, so the manager has to
    // find by itself that the song was under x and A.
    manager.updateArtistAlbum(list, list[1]);
    // This compares pointers, so an album rebuilt with equal contents would fail.
    EXPECT_EQ(manager.albumByTitle("z"), z);
    EXPECT_EQ(manager.artistByName("B"), b);
    EXPECT_EQ(names(manager.albums), QStringList({"x", "y", "z"}));
    // The song from 2000 has left x, so the year must come from the one that stayed.
    EXPECT_EQ(manager.albumByTitle("x")->year, 2001);
    EXPECT_EQ(manager.artistByName("A")->songs, SongList{list[0]});
    EXPECT_EQ(manager.artistByName("C")->songs, SongList{list[1]});
    // One count is from classify() and one from the edit: moving a song between albums and artists
    // together still notifies only once.
    EXPECT_EQ(manager.updateNotifier.value(), 2);
}

// Random tag edits, one song at a time, on a library of shared titles, names inside longer
// names, untagged songs and Chinese names of one pinyin ("周" and "州"): after each edit the
// index is what a new classification of the list gives, in both directions, and the pages
// are closed once per edit.
TEST_F(ArtistsAndAlbums, ATagEditMovesOneSongAsANewClassificationWould) {
    static const char* const artistTexts[] = {"Li", "Lin", "Lin & Li", "Li/Lin", "Ann",  "Anna, Bo", "Bo",     "周杰伦",
                                              "州", "周",  "",         nullptr,  "a//b", " Li ",     "New One"};
    static const char* const albumTitles[] = {"Hits", "Live", "周", "州", nullptr, "Zeta", "Solo", "Fresh"};
    // A null entry gives an empty optional, which removes the tag when passed to a setter. The
    // list is taken by reference because std::size needs the array itself, not a pointer to it.
    const auto pick = [](QRandomGenerator& random, const auto& from) -> std::optional<QString> {
        const char* text = from[random.bounded(int(std::size(from)))];
        return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
    };
    // One draw in four gives no number. The upper bound is excluded: 1990 and 1994 give 1990 to
    // 1993, and 1 and 3 give disc 1 or 2.
    const auto number = [](QRandomGenerator& random, int low, int high) -> std::optional<int> {
        return random.bounded(4) ? std::optional<int>(random.bounded(low, high)) : std::nullopt;
    };
    // Compares both indexes in full, order included. The map sizes are checked on their own
    // because an album or artist that lost its last song could be gone from the list and still be
    // in the map. A failed ASSERT leaves only this lambda, so the caller has to look for failures
    // itself.
    const auto same = [](const ArtistAlbumManager& got, const ArtistAlbumManager& want) {
        EXPECT_EQ(names(got.albums), names(want.albums));
        EXPECT_EQ(names(got.artists), names(want.artists));
        EXPECT_EQ(got.albumMap.size(), want.albumMap.size());
        EXPECT_EQ(got.artistMap.size(), want.artistMap.size());
        for (const AlbumPtr& album : want.albums) {
            const AlbumPtr mine = got.albumByTitle(album->name);
            ASSERT_TRUE(mine) << album->name.toStdString();
            EXPECT_EQ(mine->songs, album->songs) << album->name.toStdString();
            EXPECT_EQ(mine->year, album->year) << album->name.toStdString();
        }
        for (const ArtistPtr& artist : want.artists) {
            const ArtistPtr mine = got.artistByName(artist->name);
            ASSERT_TRUE(mine) << artist->name.toStdString();
            EXPECT_EQ(names(mine->albumSet), names(artist->albumSet)) << artist->name.toStdString();
            EXPECT_EQ(names(mine->albumList), names(artist->albumList)) << artist->name.toStdString();
            EXPECT_EQ(mine->songs, artist->songs) << artist->name.toStdString();
        }
    };
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        artistsAscending.setValue(ascending);
        albumsAscending.setValue(ascending);
        // Seeded anew for each direction, so both rounds draw the same songs and the same edits
        // and differ only in sorting.
        QRandomGenerator random(11);
        SongList list;
        for (int i = 0; i < 120; ++i) {
            const QByteArray file = QByteArray::number(i) + ".mp3";
            list.append(song({file.constData(), nullptr, nullptr, {}, {}, {}}));
            list.last()->setArtist(pick(random, artistTexts));
            list.last()->setAlbum(pick(random, albumTitles));
            list.last()->setYear(number(random, 1990, 1994));
            list.last()->setDisc(number(random, 1, 3));
            list.last()->setTrack(number(random, 1, 6));
        }
        // In the second round the manager still holds the index of the first, so this must replace
        // it, not add to it.
        manager.classify(list);
        int pagesClosed = 0;
        libraryHooks().clearArtistAlbum = [&] { ++pagesClosed; };
        for (int edit = 0; edit < 300; ++edit) {
            const SongPtr target = list[random.bounded(int(list.size()))];
            // Half the edits say where the song was, the others leave it to be found.
            const QString previous = edit % 2 ? getAlbum(target) : QString();
            // The draw may pick the value the song already has, so some edits change nothing. The
            // title case touches no tag that songs are grouped by.
            switch (random.bounded(5)) {
                case 0:
                    target->setArtist(pick(random, artistTexts));
                    break;
                case 1:
                    target->setAlbum(pick(random, albumTitles));
                    break;
                case 2:
                    target->setYear(number(random, 1990, 1994));
                    break;
                case 3:
                    target->setDisc(number(random, 1, 3));
                    target->setTrack(number(random, 1, 6));
                    break;
                default:
                    target->setTitle(QStringLiteral("Edited %1").arg(edit));
                    break;
            }
            manager.updateArtistAlbum(list, target, previous);
            // Holds for edits without effect too: the pages are closed once per call, not once per
            // real change.
            ASSERT_EQ(pagesClosed, edit + 1);
            // The reference index gets its own notifiers with the same direction, so it shares no
            // state with the manager under test and is built from the edited list alone.
            Notifier<bool> up{ascending}, down{ascending};
            ArtistAlbumManager fresh(up, down);
            fresh.classify(list);
            SCOPED_TRACE(edit);
            same(manager, fresh);
            // Each edit builds on the index the last one left, so after a first mismatch the rest
            // would only repeat it. The trace above names the edit that caused it.
            if (HasFailure())
                break;
        }
        libraryHooks().clearArtistAlbum = nullptr;
    }
}

}  // namespace
