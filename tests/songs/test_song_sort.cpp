// Sorting and searching song lists.

#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "songs/metadata_utils.h"
#include "songs/song_sort.h"

#include <QRandomGenerator>

#include <set>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

class SongSort : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        const QDateTime t0(QDate(2030, 1, 1), QTime(12, 0));
        auto add = [&](const QString& name, SongTags tags, int modifiedDay) {
            const QString id = "/m/" + name + ".mp3";
            list.append(std::make_shared<Song>(tags, id, SongFields{.modified = t0.addDays(modifiedDay), .path = id}));
        };
        add("s1", {.title = "b", .artist = "X", .album = "Alpha", .track = 2, .disc = 1, .duration = 200s}, 3);
        add("s2", {.title = "a", .artist = "X", .album = "Alpha", .track = 1, .disc = 1}, 1);
        add("s3", {.title = "C", .artist = "Y", .album = "Beta", .duration = 100s}, 2);
        add("s4", {.title = "a", .artist = "X", .album = "Gamma", .track = 1, .duration = 300s}, 4);
        add("zz", {.duration = 50s}, 5);  // no title, artist or album
        add("s6", {.title = "d", .artist = "X", .album = "Delta", .track = 1, .duration = 10s}, 6);
    }

    QStringList names(const SongList& songs) const {
        QStringList out;
        for (const SongPtr& s : songs)
            out.append(QFileInfo(s->id).baseName());
        return out;
    }

    SongList list;
};

// The album entries of the artist-and-album index: Alpha 2001, Gamma 1999, Beta and
// Delta without a year.
std::optional<AlbumSortEntry> albumIndex(const QString& title) {
    static const std::map<QString, AlbumSortEntry> entries = {
        {"Alpha", {nullptr, 2001, "Alpha"}},
        {"Gamma", {nullptr, 1999, "Gamma"}},
        {"Beta", {nullptr, std::nullopt, "Beta"}},
        {"Delta", {nullptr, std::nullopt, "Delta"}},
    };
    const auto it = entries.find(title);
    if (it == entries.end())
        return std::nullopt;
    AlbumSortEntry entry = it->second;
    entry.identity = &it->second;
    return entry;
}

TEST_F(SongSort, EachTypeOrdersTheFixture) {
    const QString unchanged = "s1 s2 s3 s4 zz s6";
    const struct {
        int type;
        bool withIndex;
        QString order;
    } cases[] = {
        {0, true, unchanged},
        {12, true, unchanged},
        {13, true, unchanged},
        {-1, true, unchanged},
        {1, true, "s3 s2 s4 s1 s6 zz"},  // code units: "C" < "a"; equal titles keep
                                         // their order
        {2, true, "zz s6 s1 s2 s4 s3"},
        {3, true, "zz s4 s2 s1 s6 s3"},  // X: Gamma 1999, Alpha 2001, Delta without
                                         // year
        {4, true, "s3 s4 s2 s1 s6 zz"},
        {3, false, "zz s2 s1 s6 s4 s3"},  // no index: album keys, then disc and track
        {5, true, "s2 s1 s3 s6 s4 zz"},
        {6, true, "zz s4 s6 s3 s2 s1"},  // track order stays ascending within Alpha
        {7, true, "s6 zz s3 s1 s4 s2"},  // no duration: last in both directions
        {8, true, "s4 s1 s3 zz s6 s2"},
        {9, true, "s2 s3 s1 s4 zz s6"},
        {10, true, "s6 zz s4 s1 s3 s2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SongList songs = list;
        sortSongList(c.type, songs, c.withIndex ? AlbumLookup(albumIndex) : AlbumLookup());
        EXPECT_EQ(names(songs).join(' '), c.order);
    }
    SongList shuffled = list;
    sortSongList(randomTemporary, shuffled);
    EXPECT_EQ(std::set<SongPtr>(shuffled.begin(), shuffled.end()), std::set<SongPtr>(list.begin(), list.end()));
}

TEST_F(SongSort, ListsWithGapsSortSafelyAndConsistently) {
    // Many songs with missing durations, albums, discs and index entries: every type must
    // finish, keep every song once and be ordered by its first key.
    SongList songs;
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        SongTags tags;
        if (random.bounded(3))
            tags.duration = std::chrono::milliseconds(random.bounded(5) * 1000);
        if (random.bounded(2))
            tags.album = QStringList{"Alpha", "Beta", "Gamma", "Delta", "Other"}[random.bounded(5)];
        if (random.bounded(2))
            tags.disc = random.bounded(3);
        tags.artist = QStringList{"X", "Y", ""}[random.bounded(3)];
        const QString id = QStringLiteral("/m/%1.mp3").arg(i);
        songs.append(std::make_shared<Song>(tags, id, SongFields{.path = id}));
    }
    for (int type = 1; type <= 8; ++type) {
        SCOPED_TRACE(type);
        SongList sorted = songs;
        sortSongList(type, sorted, albumIndex);
        ASSERT_EQ(std::set<SongPtr>(sorted.begin(), sorted.end()).size(), size_t(songs.size()));
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            const Song& a = *sorted[i - 1];
            const Song& b = *sorted[i];
            if (type == 3) {
                EXPECT_LE(a.compareArtist, b.compareArtist);
            } else if (type == 6) {
                EXPECT_GE(a.compareAlbum, b.compareAlbum);
            } else if (type == 7 && b.tags.duration) {
                EXPECT_TRUE(a.tags.duration && *a.tags.duration <= *b.tags.duration);
            }
        }
    }
}

TEST_F(SongSort, FilterIgnoresCaseAndDoesNotTrim) {
    const struct {
        QString query;
        QString found;
    } cases[] = {
        {"", "s1 s2 s3 s4 zz s6"},
        {"ALPHA", "s1 s2"},
        {"c", "s3"},
        {"unknown artist", "zz"},  // fallback texts take part
        {"zz.MP3", "zz"},          // a song without a title is found by its file name
        {"b", "s1 s3 zz"},         // title b, album Beta, "Unknown Album"
        {" b", ""},                // the leading blank stays part of the query
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(names(filterSongList(list, c.query)).join(' '), c.found);
    }
    EXPECT_EQ(names(list).join(' '), "s1 s2 s3 s4 zz s6");

    // Lower-casing beyond ASCII, a character whose lower-case form is two units, one
    // outside the basic plane, and the ends of A to Z with their neighbours "@" and "[",
    // which have no case.
    SongList special;
    for (const QString& title :
         {QString("Ärger"), QString("İzmir"), QString::fromUcs4(U"\U00010400x"), QString("@ZOO[A]")}) {
        special.append(
            std::make_shared<Song>(SongTags{.title = title}, "/m/" + title, SongFields{.path = "/m/" + title}));
    }
    const struct {
        QString query;
        int found;  // index into `special`, -1 for none
    } specialCases[] = {
        {"äR", 0},
        {"İzmir", 1},
        {"izmir", -1},  // "İ" lowers to "i" and a combining dot
        {QString::fromUcs4(U"\U00010428"), 2},
        {"zoo[a]", 3},
        {"`", -1},
        {"{", -1},
    };
    for (const auto& c : specialCases) {
        SCOPED_TRACE(c.query.toStdString());
        const SongList found = filterSongList(special, c.query);
        EXPECT_EQ(found, c.found < 0 ? SongList() : SongList{special[c.found]});
    }
}

}  // namespace
