// Song records built from the items of the streaming servers.

#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/date_time_utils.h"
#include "core/logger.h"
#include "songs/metadata_utils.h"
#include "songs/song.h"

#include <QJsonDocument>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Follows the keys one level at a time. Qt turns a missing key or a value of another type into an
// undefined value or an empty object, so a wrong path or a text that doesn't parse ends in an
// empty array, not in an error.
QJsonArray fixtureItems(const QString& file, const QStringList& pathToList) {
    QJsonValue value = QJsonDocument::fromJson(test::readAll(test::fixturePath("servers/" + file))).object();
    for (const QString& key : pathToList)
        value = value.toObject().value(key);
    return value.toArray();
}

// Fixture for the mapping tests. One call of mapAll leaves the accepted ids in ordered, the new
// log text in skippedLog and the records in songMap, so a test can check both what was kept and
// why the rest was refused. GoogleTest makes a new fixture for each test, so all three start
// empty.
class SongFromMap : public test::TempAppDir {
protected:
    // The active source lives outside the fixture and would otherwise carry over into the next
    // test.
    void TearDown() override { setSourceType(SourceType::local); }

    // Maps the fixture's list and returns the records by id.
    QHash<QString, SongPtr> mapAll(SourceType source, const QJsonArray& items) {
        // A record takes its directories from the source that is active when it is made, so this
        // has to come before the mapping.
        setSourceType(source);
        // The log may already hold text, so its length is kept and only what the mapping adds is
        // cut out afterwards.
        const qsizetype logBefore = logger().logText().size();
        const SongList songs = Song::fromMapList(items, source, songMap);
        skippedLog = logger().logText().mid(logBefore);
        QHash<QString, SongPtr> byId;
        for (const SongPtr& song : songs) {
            // A repeated id would replace its entry here but still show up twice in ordered.
            byId.insert(song->id, song);
            ordered.append(song->id);
        }
        return byId;
    }

    // Records by id. Mapping an id that is already in here hands back the existing record.
    SongMap songMap;
    // mapAll appends to this without clearing it, so a second call in one test would add to the
    // ids of the first; skippedLog is replaced instead.
    QStringList ordered;
    QString skippedLog;
};

// A malformed item costs only itself: four are logged with the key at fault, and the others still
// come back in list order. The size of songMap shows that refused items leave no entry behind.
TEST_F(SongFromMap, EmbyItems) {
    const auto songs = mapAll(SourceType::emby, fixtureItems("emby_items.json", {"Items"}));
    EXPECT_EQ(ordered, (QStringList{"e1", "e2", "e5"}));
    EXPECT_EQ(skippedLog.count("[Song] Skipped a malformed emby item"), 4);
    EXPECT_TRUE(skippedLog.contains("\"ProductionYear\" is not an integer"));
    EXPECT_TRUE(skippedLog.contains("\"LastPlayedDate\" is not an ISO-8601 date-time"));
    EXPECT_TRUE(skippedLog.contains("\"Id\" is not a text"));
    EXPECT_TRUE(skippedLog.contains("\"IndexNumber\" is not an integer"));
    EXPECT_EQ(songMap.size(), 3);

    const Song& e1 = *songs["e1"];
    EXPECT_EQ(e1.tags.format, "flac");  // the audio stream's codec
    EXPECT_EQ(e1.tags.title, "晴天");
    // Several names are stored as one text joined with "/", which getArtists can split again.
    EXPECT_EQ(e1.tags.artist, "周杰伦/方文山");
    EXPECT_EQ(e1.tags.album, "叶惠美");
    EXPECT_EQ(e1.tags.albumArtist, "周杰伦");
    EXPECT_EQ(e1.tags.genre, "Pop/Mandopop");
    EXPECT_EQ(e1.tags.year, 2003);
    EXPECT_EQ(e1.tags.track, 3);
    EXPECT_EQ(e1.tags.disc, 1);
    // Bitrates have no common unit across the sources: 880000 here, 1000 for the Navidrome song
    // below, and bit/s divided by 1000 for Feiniu. Compare them only within one source.
    EXPECT_EQ(e1.tags.bitrate, 880000);
    EXPECT_EQ(e1.tags.sampleRate, 44100);
    EXPECT_EQ(e1.tags.duration, 200s);
    EXPECT_EQ(e1.tags.lyrics, "[00:01.00]故事的小黄花");
    EXPECT_FALSE(e1.tags.trackTotal || e1.tags.discTotal || e1.tags.picture);
    EXPECT_EQ(e1.playCount, 5);
    EXPECT_EQ(e1.lastPlayed->toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 1, 15), QTime(10, 20, 30, 123), Qt::UTC).toMSecsSinceEpoch());
    // These are optionals, so the condition asks whether a value is there; a present but empty
    // text would fail it.
    EXPECT_FALSE(e1.path || e1.coverId || e1.modified);
    EXPECT_EQ(e1.picture()->key, "e1");
    EXPECT_EQ(e1.compareTitle, "qing tian");
    // The file name is the digest of the id, so an id with slashes still gives one plain name.
    EXPECT_TRUE(e1.cachePath()->endsWith("/emby/caches/" + md5Hex("e1")));

    const Song& e2 = *songs["e2"];
    EXPECT_EQ(e2.tags.artist, "");  // empty ArtistItems: "Artists" is not consulted
    // The tag itself stays empty; the replacement name is made only when the display value is
    // asked for.
    EXPECT_EQ(getArtist(songs["e2"]), "Unknown Artist");
    EXPECT_EQ(e2.tags.format, "mp3");
    EXPECT_EQ(e2.tags.bitrate, 320000);
    EXPECT_FALSE(e2.tags.duration || e2.tags.genre || e2.tags.year);
    EXPECT_EQ(e2.playCount, 0);
    EXPECT_EQ(e2.lastPlayed, QDateTime::fromMSecsSinceEpoch(0));  // the epoch fallback
    // QDateTime equality compares instants and ignores the time spec, so the spec needs a check of
    // its own.
    EXPECT_EQ(e2.lastPlayed->timeSpec(), Qt::LocalTime);

    EXPECT_EQ(songs["e5"]->tags.artist, "C/D");
    EXPECT_EQ(songs["e5"]->lastPlayed, QDateTime::fromMSecsSinceEpoch(0));
}

TEST_F(SongFromMap, NavidromeSongs) {
    const auto songs = mapAll(SourceType::navidrome,
                              fixtureItems("navidrome_songs.json", {"subsonic-response", "searchResult3", "song"}));
    EXPECT_EQ(ordered, (QStringList{"n1", "n2"}));
    EXPECT_EQ(skippedLog.count("Skipped a malformed navidrome item"), 3);
    EXPECT_TRUE(skippedLog.contains("\"duration\" is not an integer"));

    const Song& n1 = *songs["n1"];
    EXPECT_EQ(n1.tags.format, "flac");
    EXPECT_EQ(n1.tags.title, "Bohemian Rhapsody");
    EXPECT_EQ(n1.tags.artist, "Queen");
    EXPECT_EQ(n1.tags.album, "A Night at the Opera");
    EXPECT_EQ(n1.tags.albumArtist, "Queen");
    EXPECT_EQ(n1.tags.genre, "Rock");
    EXPECT_EQ(n1.tags.year, 1975);
    EXPECT_EQ(n1.tags.track, 11);
    EXPECT_EQ(n1.tags.disc, 1);
    EXPECT_EQ(n1.tags.bitrate, 1000);
    EXPECT_EQ(n1.tags.sampleRate, 96000);
    EXPECT_EQ(n1.tags.duration, 355s);
    EXPECT_FALSE(n1.tags.lyrics);
    EXPECT_EQ(n1.path, "Queen/A Night at the Opera/11 - Bohemian Rhapsody.flac");
    EXPECT_EQ(n1.playCount, 7);
    EXPECT_EQ(n1.lastPlayed->toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0, 500), Qt::UTC).toMSecsSinceEpoch());
    // The record has a path as well, but the picture key is still the id.
    EXPECT_EQ(n1.picture()->key, "n1");

    const Song& n2 = *songs["n2"];
    EXPECT_EQ(n2.tags.format, "application/ogg");  // no "audio/": kept whole
    EXPECT_EQ(n2.playCount, 0);
    // Here lastPlayed stays empty where an Emby item falls back to the epoch, so code that reads
    // it meets both forms.
    EXPECT_FALSE(n2.lastPlayed);
    EXPECT_FALSE(n2.path);
}

TEST_F(SongFromMap, FeiniuTracks) {
    const auto songs = mapAll(SourceType::feiniu, fixtureItems("feiniu_tracks.json", {"data", "list"}));
    EXPECT_EQ(ordered, (QStringList{"g1", "g2", "g3", "g5"}));
    EXPECT_TRUE(skippedLog.contains("\"trackNo\" is not a number"));

    const Song& g1 = *songs["g1"];
    EXPECT_EQ(g1.tags.format, "flac");
    EXPECT_EQ(g1.tags.artist, "周杰伦/Guest");
    EXPECT_EQ(g1.tags.album, "魔杰座");
    EXPECT_FALSE(g1.tags.albumArtist);
    EXPECT_EQ(g1.tags.genre, "Pop");
    EXPECT_EQ(g1.tags.year, 2008);  // "year" wins over the release date
    EXPECT_EQ(g1.tags.track, 2);
    EXPECT_EQ(g1.tags.disc, 1);
    // The value is divided by 1000 and rounded: 1.499 gives 1. The records below pin the border,
    // where 0.5 gives 1 and 0.499 gives 0.
    EXPECT_EQ(g1.tags.bitrate, 1);  // 1499 bit/s
    EXPECT_EQ(g1.tags.sampleRate, 44100);
    EXPECT_EQ(g1.tags.duration, 223999ms);
    EXPECT_EQ(g1.coverId, "c1");
    // A cover id takes precedence over the song id as the picture key; g2 below falls back to its
    // id.
    EXPECT_EQ(g1.picture()->key, "c1");
    EXPECT_EQ(g1.path, "/vol1/music/daoxiang.flac");
    EXPECT_EQ(g1.playCount, 0);
    EXPECT_FALSE(g1.lastPlayed);

    const Song& g2 = *songs["g2"];
    EXPECT_EQ(g2.tags.year, 2020);  // from the album's release date
    EXPECT_EQ(g2.tags.bitrate, 1);  // 500 bit/s rounds half away from zero
    EXPECT_EQ(g2.tags.duration, 1000ms);
    // An optional without a value would not equal "", so this also shows that the tag is present.
    EXPECT_EQ(g2.tags.artist, "");
    EXPECT_EQ(g2.tags.genre, "");
    EXPECT_EQ(g2.picture()->key, "g2");

    const Song& g3 = *songs["g3"];
    EXPECT_FALSE(g3.tags.year);     // unparsable release date
    EXPECT_EQ(g3.tags.bitrate, 0);  // 499 bit/s
    EXPECT_FALSE(g3.tags.format);
    EXPECT_FALSE(songs["g5"]->tags.year);
}

TEST_F(SongFromMap, TheSameIdGivesTheSameRecord) {
    setSourceType(SourceType::navidrome);
    const QJsonObject first{{"id", "n1"}, {"title", "One"}, {"playCount", 3}};
    const QJsonObject again{{"id", "n1"}, {"title", "Changed"}, {"playCount", 9}};
    const SongPtr a = Song::fromMap(first, SourceType::navidrome, songMap);
    const SongPtr b = Song::fromMap(again, SourceType::navidrome, songMap);
    ASSERT_TRUE(a);
    // This compares pointers: it must be the same object, still with the first item's title and
    // count.
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->playCount, 3);
    EXPECT_EQ(b->tags.title, "One");
    EXPECT_EQ(songMap.size(), 1);

    QString error;
    // The text "1999" is refused, not converted. The error pointer may be left out, as in the
    // calls above. Nothing is registered on failure.
    EXPECT_FALSE(Song::fromMap({{"id", "n9"}, {"year", "1999"}}, SourceType::navidrome, songMap, &error));
    EXPECT_EQ(error, "\"year\" is not an integer");
    EXPECT_FALSE(songMap.contains("n9"));
}

// Spoils one key at a time and expects no particular outcome, only that the map agrees with the
// result: one entry for a returned record, none for a refused item.
TEST_F(SongFromMap, AnyValueOfAnyKeyNeverCrashes) {
    // 1e300 matters because converting a double to an integer type that can't hold it is undefined
    // in C++.
    const QJsonValue values[] = {QJsonValue::Null,
                                 "x",
                                 1.5,
                                 -1,
                                 1e300,
                                 QJsonArray{1, "a", QJsonObject{}},
                                 QJsonObject{{"Type", "Audio"}, {"name", 3}},
                                 true,
                                 QJsonArray{}};
    const struct {
        SourceType source;
        QJsonArray items;
    } sets[] = {
        {SourceType::emby, fixtureItems("emby_items.json", {"Items"})},
        {SourceType::navidrome, fixtureItems("navidrome_songs.json", {"subsonic-response", "searchResult3", "song"})},
        {SourceType::feiniu, fixtureItems("feiniu_tracks.json", {"data", "list"})},
    };
    for (const auto& set : sets) {
        setSourceType(set.source);
        // The fixture list must not be empty, as first() needs an element.
        const QJsonObject item = set.items.first().toObject();
        for (const QString& key : item.keys()) {
            for (const QJsonValue& value : values) {
                QJsonObject changed = item;
                changed.insert(key, value);
                // A fresh map for each round; in a shared one the id would already be known and
                // the earlier record would be returned.
                SongMap map;
                const SongPtr song = Song::fromMap(changed, set.source, map);
                EXPECT_EQ(map.size(), song ? 1 : 0);
            }
        }
    }
}

TEST(DateTimes, ServerTextsParse) {
    // Offsets are applied: 18:20:30 at +08:00 and 05:20:30 at -0500 are both 10:20:30 UTC, hence
    // the same number in three rows. Extra fraction digits are cut, not rounded, so .9999999 gives
    // 999 ms.
    const struct {
        const char* text;
        qint64 utcMs;  // -1: none; 0: local date-time (checked separately)
    } cases[] = {
        {"2024-01-15T10:20:30Z", 1705314030000},
        {"2024-01-15T10:20:30.9999999Z", 1705314030999},
        {"2024-01-15T18:20:30+08:00", 1705314030000},
        {"2024-01-15T05:20:30-0500", 1705314030000},
        {"2024-02-30T00:00:00Z", -1},
        {"2024-01-15T24:00:00Z", -1},
        {"yesterday", -1},
        {"", -1},
        {"2024-01-15T10:20:30Zjunk", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseIsoDateTime(QString::fromLatin1(c.text));
        if (c.utcMs < 0) {
            EXPECT_FALSE(parsed);
        } else {
            // ASSERT leaves the test here, before the empty optional would be dereferenced below.
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.utcMs);
        }
    }
    // Without a zone the text is read as local time. A blank may stand in place of the T, and ".5"
    // means 500 ms, not 5.
    const auto local = parseIsoDateTime("2024-01-15 10:20:30.5");
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, QDateTime(QDate(2024, 1, 15), QTime(10, 20, 30, 500), Qt::LocalTime));
    EXPECT_EQ(parseIsoDateTime("2019-06-01")->date(), QDate(2019, 6, 1));
}

}  // namespace
