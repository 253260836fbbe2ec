// Song records: display values, construction per source, cover picture records and the
// pinyin sort keys.

#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "songs/cache_file_probe.h"
#include "songs/cover_picture.h"
#include "songs/metadata_utils.h"
#include "songs/pinyin.h"
#include "songs/song.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Calls the constructor directly, with no server item or map. The source is not a parameter
// because the record takes the one active at this moment, so tests that depend on it call
// setSourceType first.
SongPtr makeSong(SongTags tags, const QString& id, SongFields options = {}) {
    return std::make_shared<Song>(std::move(tags), id, std::move(options));
}

// Fixture for records built by hand. The source type, the picture list and the forget handler are
// shared by the whole process, so they are put back around each test.
class SongRecord : public test::TempAppDir {
protected:
    void SetUp() override {
        // This override replaces the base version, so the base set-up has to be called explicitly.
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        // Picture records of earlier tests would otherwise still be listed and break the exact
        // comparisons of the list.
        globalPictureList() = {};
    }
    void TearDown() override {
        setSourceType(SourceType::local);
        // A test installs a handler that captures one of its local variables by reference;
        // dropping it here keeps a later reset() from reaching a variable that is gone.
        CoverPicture::setForgetKeyHandler({});
    }
};

TEST_F(SongRecord, DisplayValuesAndArtistsFollowTheirFallbacks) {
    struct Case {
        const char* name;
        SongTags tags;
        QString id;
        QString title, artist, album, albumArtist, genre;
        std::chrono::milliseconds duration;
    };
    const Case cases[] = {
        {"local song without tags shows its file name",
         {},
         "/music/a/song.flac",
         "song.flac",
         "Unknown Artist",
         "Unknown Album",
         "Unknown Album Artist",
         "Unknown Genre",
         0ms},
        {"streaming song without title shows its id",
         {},
         "f3a9",
         "f3a9",
         "Unknown Artist",
         "Unknown Album",
         "Unknown Album Artist",
         "Unknown Genre",
         0ms},
        {"empty texts count as missing",
         {.title = "", .artist = "", .album = "", .albumArtist = "", .genre = ""},
         "https://dav.example/x/y.mp3",
         "y.mp3",
         "Unknown Artist",
         "Unknown Album",
         "Unknown Album Artist",
         "Unknown Genre",
         0ms},
        {"blanks are shown unchanged",
         {.title = "  ", .artist = " ", .album = "A", .albumArtist = "AA", .genre = "Rock", .duration = 3999ms},
         "/m/z.mp3",
         "  ",
         " ",
         "A",
         "AA",
         "Rock",
         3999ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SongPtr song = makeSong(c.tags, c.id, {.path = c.id});
        EXPECT_EQ(getTitle(song), c.title);
        EXPECT_EQ(getArtist(song), c.artist);
        EXPECT_EQ(getAlbum(song), c.album);
        EXPECT_EQ(getAlbumArtist(*song), c.albumArtist);
        EXPECT_EQ(getGenre(*song), c.genre);
        EXPECT_EQ(getDuration(song), c.duration);
    }
    // A null record is not treated like an untagged one: its texts are empty, without the
    // "Unknown" names. getAlbumArtist and getGenre take a reference and so have no null case.
    const SongPtr none;
    EXPECT_EQ(getTitle(none), QString());
    EXPECT_EQ(getArtist(none), QString());
    EXPECT_EQ(getAlbum(none), QString());
    EXPECT_EQ(getDuration(none), 0ms);
    EXPECT_EQ(getFirstSong({}), nullptr);

    // Slash and ampersand separate names with or without blanks around them, which is why "AC/DC"
    // becomes two. Blanks around a name are dropped, yet "A, " comes back whole with its trailing
    // blank. An empty text gives a list with one empty name, not an empty list.
    const struct {
        QString text;
        QStringList artists;
    } artistCases[] = {
        {"A / B & C", {"A", "B", "C"}},
        {"AC/DC", {"AC", "DC"}},
        {"A, ", {"A, "}},
        {"A,,B", {"A,,B"}},
        {"  Solo  ", {"Solo"}},
        {"", {""}},
        {"周杰伦&方文山", {"周杰伦", "方文山"}},
    };
    for (const auto& c : artistCases)
        EXPECT_EQ(getArtists(c.text), c.artists) << c.text.toStdString();
}

TEST_F(SongRecord, ConstructionDerivesPictureCacheAndKeysPerSource) {
    struct Case {
        SourceType source;
        QString id;
        SongFields options;
        QString pictureKey;
        bool hasCachePath;
    };
    // The picture key is the cover id when there is one and the song id otherwise. Only the local
    // row has no cache path; its id is the path of the song file itself.
    const Case cases[] = {
        {SourceType::local, "/music/a.flac", {.path = "/music/a.flac"}, "/music/a.flac", false},
        {SourceType::webdav,
         "https://dav.example/m/a.flac",
         {.path = "https://dav.example/m/a.flac"},
         "https://dav.example/m/a.flac",
         true},
        {SourceType::emby, "e1", {}, "e1", true},
        {SourceType::navidrome, "n1", {.path = "Artist/Album/01.flac"}, "n1", true},
        {SourceType::feiniu, "g1", {.coverId = "cover-9"}, "cover-9", true},
        {SourceType::feiniu, "g2", {}, "g2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sourceTypeName(c.source).toStdString() + " " + c.id.toStdString());
        setSourceType(c.source);
        const QString digest = md5Hex(c.id);
        // isCached is a plain field set during construction, so the file has to exist before the
        // record is made.
        if (c.hasCachePath)  // the song is in the song cache already
            test::writeAll(getCachesPath(c.source) + "/" + digest, "audio");
        const qsizetype listed = globalPictureList().size();
        const SongPtr song = makeSong({}, c.id, c.options);
        // The picture is made when first asked for, under the record's source even when
        // another source is active by then, and is the same record on every ask.
        EXPECT_EQ(globalPictureList().size(), listed);
        // Picks a source that is sure to differ from the one of this case.
        setSourceType(c.source == SourceType::local ? SourceType::emby : SourceType::local);
        const CoverPicturePtr picture = song->picture();
        setSourceType(c.source);
        EXPECT_EQ(song->picture(), picture);
        EXPECT_EQ(globalPictureList().size(), listed + 1);
        EXPECT_EQ(song->picture()->key, c.pictureKey);
        EXPECT_EQ(song->picture()->filePath(), getPicturesPath(c.source) + "/" + md5Hex(c.pictureKey));
        // No picture file was written under this key, so the record starts unloaded.
        EXPECT_FALSE(song->picture()->isLoaded);
        if (c.hasCachePath) {
            EXPECT_EQ(song->cachePath(), getCachesPath(c.source) + "/" + digest);
            EXPECT_EQ(song->lyricCachePath(), getLrcPath(c.source) + "/" + digest);
            EXPECT_TRUE(song->isCached);
            QFile::remove(*song->cachePath());
            // The longer id has another digest, for which no file was ever written.
            EXPECT_FALSE(makeSong({}, c.id + "x", c.options)->isCached);
        } else {
            EXPECT_FALSE(song->cachePath());
            EXPECT_FALSE(song->lyricCachePath());
            EXPECT_FALSE(song->isCached);
        }
        EXPECT_TRUE(globalPictureList().contains(song->picture()));
        // The paths are built when asked, still from the source the record was made under.
        setSourceType(c.source == SourceType::local ? SourceType::emby : SourceType::local);
        EXPECT_EQ(song->picture()->filePath(), getPicturesPath(c.source) + "/" + md5Hex(c.pictureKey));
        // Both arms become the same optional type, so a local record must return no value here; an
        // empty text would fail.
        EXPECT_EQ(song->lyricCachePath(),
                  c.hasCachePath ? std::optional(getLrcPath(c.source) + "/" + digest) : std::nullopt);
    }
    // Cached files are found by this digest, so another algorithm would leave the files already on
    // disk unfound.
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(SongRecord, SortKeysAreFixedAtConstructionAndSettersWriteOneTag) {
    const SongPtr song = makeSong({.title = "晴天", .artist = "", .album = "叶惠美"}, "/m/q.mp3", {.path = "/m/q.mp3"});
    EXPECT_EQ(song->compareTitle, "qing tian");
    // The key is built from the display value, so a missing artist sorts under its replacement
    // name and not as an empty text.
    EXPECT_EQ(song->compareArtist, "Unknown Artist");
    EXPECT_EQ(song->compareAlbum, "ye hui mei");
    // The setters change the tags but not the sort keys, so an edited song keeps its old sort
    // position until a new record is made for it. Passing nullopt clears a tag.
    song->setTitle("Sunny Day");
    song->setYear(2003);
    song->setArtist(std::nullopt);
    EXPECT_EQ(getTitle(song), "Sunny Day");
    EXPECT_EQ(song->compareTitle, "qing tian");
    EXPECT_EQ(song->tags.year, 2003);
    EXPECT_EQ(song->tags.album, "叶惠美");

    EXPECT_FALSE(song->favoriteNotifier().value());
    // Still 0 after three setter calls: the setters alone don't count as an edit.
    EXPECT_EQ(song->editNotifier().value(), 0);
    song->playCount = 3;
    EXPECT_TRUE(song->toString().endsWith("\nplayCount:3\nlastPlayed:null"));
    // The last QTime argument is in milliseconds, so 20 is printed padded as ".020".
    song->lastPlayed = QDateTime(QDate(2031, 3, 7), QTime(9, 5, 1, 20));
    EXPECT_TRUE(song->toString().endsWith("\nlastPlayed:2031-03-07 09:05:01.020"));
}

TEST_F(SongRecord, PinyinConvertsChineseAndLeavesOtherTextAlone) {
    // One blank separates a syllable from its neighbours, Latin text included, and a blank that is
    // already there is not doubled. The row with U+20000 takes two UTF-16 units, so the text must
    // be read by code point and not by QChar.
    const struct {
        QString text;
        QString key;
    } cases[] = {
        {"", ""},
        {"Hello, World! 123", "Hello, World! 123"},
        {"周杰伦", "zhou jie lun"},
        {"張學友", "zhang xue you"},  // traditional forms
        {"綠 绿", "lv lv"},           // u-umlaut, no doubled blank
        {"Jay周杰伦 - 晴天", "Jay zhou jie lun - qing tian"},
        {"快乐(Live)", "kuai le (Live)"},
        {QString::fromUcs4(U"\U00020000x"), "he x"},  // outside the basic plane
        {"ひらがな", "ひらがな"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toPinyin(c.text), c.key) << c.text.toStdString();
    // This character has more than one reading; without context a single fixed one is returned.
    EXPECT_EQ(pinyinOf(U'重'), QLatin1String("zhong"));
    // An empty result marks a character without a reading.
    EXPECT_TRUE(pinyinOf(U'a').isEmpty());
}

TEST_F(SongRecord, PictureRecordsFollowTheirStates) {
    setSourceType(SourceType::emby);
    const QString path = getPicturesPath(SourceType::emby) + "/" + md5Hex("cover");
    // form() looks for the file while making the record, so it is written first.
    test::writeAll(path, "png");

    // An empty key stands for no picture: the record counts as loaded at once, with a default grey
    // and no path, so nothing is left to fetch.
    const CoverPicturePtr empty = CoverPicture::form("");
    EXPECT_TRUE(empty->isLoaded);
    EXPECT_FALSE(empty->hasFile);
    EXPECT_TRUE(empty->filePath().isEmpty());
    EXPECT_EQ(empty->averageColor, QColor(0xFF9E9E9E));

    const CoverPicturePtr cached = CoverPicture::form("cover");
    const CoverPicturePtr same = CoverPicture::form("cover");
    EXPECT_TRUE(cached->isLoaded);
    EXPECT_TRUE(cached->hasFile);
    EXPECT_EQ(cached->filePath(), path);
    EXPECT_EQ(same->filePath(), path);
    // form() makes a new record on each call even for an equal key, whereas a song keeps returning
    // its own picture.
    EXPECT_NE(cached, same);

    QStringList forgotten;
    CoverPicture::setForgetKeyHandler([&](const CoverPicture& p) { forgotten.append(p.key); });
    cached->averageColor = QColor(Qt::white);
    cached->dimmedColor = QColor(Qt::gray);
    // reset() clears the state of this one record and reports its key to the handler. The file
    // stays on disk, and the other record with the same key remains loaded.
    cached->reset();
    EXPECT_FALSE(cached->isLoaded);
    EXPECT_FALSE(cached->hasFile);
    EXPECT_FALSE(cached->averageColor);
    EXPECT_FALSE(cached->dimmedColor);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(forgotten, QStringList{"cover"});
    EXPECT_TRUE(same->isLoaded);

    // form() adds each record to the list in the order of making, and a reset doesn't take it out.
    EXPECT_EQ(globalPictureList(), (QList<CoverPicturePtr>{empty, cached, same}));
    globalPictureList() = {};
    const CoverPicturePtr later = CoverPicture::form("later");
    EXPECT_EQ(globalPictureList(), QList<CoverPicturePtr>{later});
    // The record keeps the path of the source it was made under.
    setSourceType(SourceType::navidrome);
    EXPECT_EQ(later->filePath(), getPicturesPath(SourceType::emby) + "/" + md5Hex("later"));
}

TEST_F(SongRecord, CacheProbeSeesNewFilesAndRecreatedDirectories) {
    const QString dir = path("probe");
    // A missing directory is an ordinary "no", not an error.
    EXPECT_FALSE(fileExistsIn(dir, "a"));  // no directory yet
    QDir().mkpath(dir);
    EXPECT_FALSE(fileExistsIn(dir, "a"));
    test::writeAll(dir + "/a", "x");
    // The same name was denied a moment ago; that answer must not outlive the new file, even with
    // the default interval.
    EXPECT_TRUE(fileExistsIn(dir, "a"));

    // The interval is a global, so it is saved and put back at the end. Zero leaves no time in
    // which an earlier answer could stand.
    const auto interval = fileProbeRecheckInterval;
    fileProbeRecheckInterval = std::chrono::nanoseconds(0);
    QDir(dir).removeRecursively();
    EXPECT_FALSE(fileExistsIn(dir, "a"));
    test::writeAll(dir + "/a", "x");  // a new directory at the same path
    // The path is the same but the directory is another one, so anything remembered by path alone
    // would be stale.
    EXPECT_TRUE(fileExistsIn(dir, "a"));
    fileProbeRecheckInterval = interval;
}

TEST_F(SongRecord, CacheProbeAnswersFromASettledDirectoryUntilItChanges) {
    const QString dir = path("settled");
    QDir().mkpath(dir);
    test::writeAll(dir + "/a", "x");
    test::writeAll(dir + "/ä b", "x");
    // Each step dates the directory's last change back (to a time of its own), so that
    // the next test reads its names again.
    const auto settledAge = fileProbeSettledAge;
    const auto trust = fileProbeListingTrust;
    fileProbeSettledAge = std::chrono::nanoseconds(0);
    fileProbeListingTrust = std::chrono::nanoseconds(0);
    int step = 0;
    // Sets the modification time about an hour back and leaves the access time alone through
    // UTIME_OMIT. The step adds a second per call, now - 3599 and then now - 3598; without it two
    // calls within one second would set equal times and hide the change between them.
    const auto settle = [&] {
        const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600 + ++step, 0}};
        // Inside a lambda, a failed ASSERT leaves only the lambda and not the test.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir).constData(), times, 0), 0);
    };
    settle();
    EXPECT_TRUE(fileExistsIn(dir, "a"));
    EXPECT_TRUE(fileExistsIn(dir, "ä b"));
    // Names must match as a whole: "ä b" is there, but its last part alone is not a file.
    EXPECT_FALSE(fileExistsIn(dir, "b"));
    test::writeAll(dir + "/b", "x");
    // Adding a file moved the directory's time to the present, so it is dated back again before
    // the next question.
    settle();
    EXPECT_TRUE(fileExistsIn(dir, "b"));
    QFile::remove(dir + "/a");
    settle();
    // A removed name must disappear as reliably as a new one appears, while "b" stays known.
    EXPECT_FALSE(fileExistsIn(dir, "a"));
    EXPECT_TRUE(fileExistsIn(dir, "b"));
    fileProbeSettledAge = settledAge;
    fileProbeListingTrust = trust;
}

}  // namespace
