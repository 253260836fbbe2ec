// The library of the active source: loading from its database, its files, the song
// cache and the row mappers.

#include "await_task.h"
#include "model_tester.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "library/library_services.h"
#include "library/song_row_mapper.h"
#include "songs/cover_picture.h"
#include "songs/pinyin.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <ctime>

using namespace vestrel;
using namespace std::chrono_literals;

// Checks a Library of the active source by writing through one instance and reading back through
// another, so that what is compared has passed through the database or the settings files and not
// just through memory. LibraryTest holds the shared state: a test picks its source with use()
// first and then calls makeLibrary(), because the library takes its files and defaults from the
// source that is active. Downloads, background refreshes and the picture scheduler are replaced by
// lambdas in libraryServices() that count or record their calls. Asynchronous work is driven to
// its end by awaitTask before its result is checked.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The source type, the current library, the services, the cache size and the picture list are
// process-wide, so this fixture sets or resets them around each test; otherwise a test would see
// what an earlier one left behind.
class LibraryTest : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        use(SourceType::local);
    }
    // The current library is let go first and the services it may call are emptied after it. The
    // source goes back to local last, once nothing of the test's own source is current any more.
    void TearDown() override {
        setLibrary(nullptr);
        modelTesters.clear();
        // The lambdas stored here capture locals of the test body by reference, so they are
        // dropped before the next test could reach them. Assigning an empty value clears all
        // services at once, including those added later.
        libraryServices() = {};
        cacheSizeNotifier().setValue(0.0);
        globalPictureList().clear();
        setSourceType(SourceType::local);
    }
    void use(SourceType source) { setSourceType(source); }
    // Each call builds a fresh library from what is on disk and makes it the current one. An
    // earlier library stays usable as long as the test holds its pointer, which is how the tests
    // compare the writer with the reader. The model tester is attached before any load, so it
    // watches the first row changes too.
    std::shared_ptr<Library> makeLibrary() {
        auto library = std::make_shared<Library>();
        modelTesters.push_back(test::testModel(library->songListModel()));
        setLibrary(library);
        return library;
    }
    // Kept until TearDown so that the model of each library made in the test stays watched, also
    // after a later makeLibrary() has replaced that library as the current one.
    std::vector<test::ModelTester> modelTesters;
};

// Without a path the id doubles as the path, as for a local file: makeSong("/m/a.mp3", "A") has
// both equal, while makeSong("nd-7", "T", "a/b.mp3") keeps a server id apart from its path. A song
// without a path cannot be built here, since an absent path falls back to the id.
SongPtr makeSong(const QString& id, const QString& title, std::optional<QString> path = std::nullopt) {
    SongTags tags;
    tags.title = title;
    return std::make_shared<Song>(tags, id, Song::Options{.path = path ? path : id});
}

// Lists from two libraries are compared by id because a load builds its own records: the pointers
// differ even where the songs and their order are the same.
QStringList idsOf(const SongList& songs) {
    QStringList ids;
    for (const auto& s : songs)
        ids << s->id;
    return ids;
}

// Runs the test in a zone away from UTC with summer time, so that local date-times
// are told apart from UTC ones.
class ZoneGuard {
public:
    // Both members are read before the variable is overwritten. The separate flag is needed
    // because qgetenv gives an empty array for an unset variable as well as for an empty one, and
    // the destructor has to tell these apart.
    explicit ZoneGuard(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // The C library keeps the zone it last read, so the restored variable only takes effect
        // after this call. Without it later tests would go on in the zone of this one.
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// Each song is checked twice: as the raw row in the table, which shows what is stored, and as the
// record a second library builds from it. The two sources differ in how path and id relate, and
// the second case also carries an empty title that must not turn into a missing one.
TEST_F(LibraryTest, LocalAndServerSongsRoundTrip) {
    ZoneGuard zone("Europe/Berlin");
    struct Case {
        SourceType source;
        QString id;
        std::optional<QString> path;
        // What the path column holds, which differs from the song's own path: the local song,
        // whose path equals its id, is stored with no path and gets it back on loading, while the
        // server song's path is stored as it is.
        std::optional<QString> storedPath;
        std::optional<QString> title;  // an empty title stays present
    };
    const Case cases[] = {
        {SourceType::local, "/music/a.flac", "/music/a.flac", std::nullopt, QStringLiteral("歌")},
        {SourceType::navidrome, "nd-1", "Artist/Album/01.mp3", "Artist/Album/01.mp3", QString(QLatin1StringView(""))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sourceTypeName(c.source).toStdString());
        use(c.source);
        SongTags tags;
        tags.title = c.title;
        tags.albumArtist = QStringLiteral("AA");
        tags.year = 2001;
        tags.sampleRate = 44100;
        tags.duration = 3999ms;
        // The milliseconds 123 here and 456 below are not zero, so a column or conversion that cut
        // the times to whole seconds would fail the comparisons.
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1700000000123);
        const QDateTime played = QDateTime::fromMSecsSinceEpoch(1783000000456);  // July
        auto song = std::make_shared<Song>(tags, c.id,
                                           Song::Options{.coverId = std::nullopt,
                                                         .lastPlayed = played,
                                                         .lyricsTimeOffset = -200,
                                                         .modified = modified,
                                                         .path = c.path,
                                                         .playCount = 4});
        // The second song has no artist, year or duration, to show that missing values come back
        // as missing and not as 0 or an empty text.
        auto noDuration = makeSong(c.id + "-2", "T2", c.path ? std::optional(*c.path + "-2") : std::nullopt);
        {
            auto library = makeLibrary();
            test::awaitTask(library->saveBatchMetadata({song, noDuration}));
            const auto rows = test::awaitTask(library->db.selectPage(10, 0));
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[0].path, c.storedPath);
            EXPECT_EQ(rows[0].title, c.title);
            EXPECT_EQ(rows[0].artist, std::nullopt);
            // Durations are stored in milliseconds. 3999 would become 3000 or 4000 if it passed
            // through whole seconds on the way.
            EXPECT_EQ(rows[0].duration, 3999);
            EXPECT_EQ(rows[1].duration, std::nullopt);
            EXPECT_EQ(rows[1].year, std::nullopt);
        }
        auto library = makeLibrary();
        test::awaitTask(library->load());
        ASSERT_EQ(library->songList.size(), 2);
        const SongPtr back = library->songList[0];
        EXPECT_EQ(back->id, c.id);
        EXPECT_EQ(back->path, c.path);
        EXPECT_EQ(back->tags.title, c.title);
        EXPECT_EQ(back->tags.artist, std::nullopt);
        EXPECT_EQ(back->tags.albumArtist, tags.albumArtist);
        EXPECT_EQ(back->tags.year, 2001);
        EXPECT_EQ(back->tags.sampleRate, 44100);
        EXPECT_EQ(back->tags.duration, 3999ms);
        EXPECT_EQ(back->modified, modified);
        EXPECT_EQ(back->lastPlayed, played);
        // The same instants, shown as local wall times (winter and summer offsets).
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        // Comparing two QDateTime values only compares the instants, so a time restored in UTC
        // would pass above. The formatted text also depends on the zone the value is held in, and
        // so tells them apart.
        EXPECT_EQ(back->modified->toString(format), modified.toLocalTime().toString(format));
        EXPECT_EQ(back->lastPlayed->toString(format), played.toLocalTime().toString(format));
        // Summer time in the guarded zone is two hours ahead of UTC, which is 7200 seconds; the
        // winter offset would give 3600.
        EXPECT_EQ(back->lastPlayed->offsetFromUtc(), 7200);
        EXPECT_EQ(back->playCount, 4);
        EXPECT_EQ(back->lyricsTimeOffset, -200);
        EXPECT_EQ(library->songList[1]->tags.duration, std::nullopt);
        EXPECT_EQ(library->songList[1]->tags.artist, std::nullopt);
        setLibrary(nullptr);
    }
}

// Covers what the views see during a long load: an early first part, then the rest as one
// insertion, with the stored order kept and the list and the id map filled with the same records.
TEST_F(LibraryTest, LoadsInPagesInStoredOrderAndTellsViewsEarly) {
    {
        auto library = makeLibrary();
        QList<MetadataRowChanges> rows;
        // 7919 and 2500 share no factor, so the ids run through 0 to 2499 once each but out of
        // order: 0, 419, 838 and so on. A load that sorted by id or name would therefore not match
        // the stored order.
        for (int i = 0; i < 2500; ++i)
            rows << MetadataRowChanges::insert(QStringLiteral("/m/%1.mp3").arg((i * 7919) % 2500));
        test::awaitTask(library->db.insertBatch(rows));
    }
    auto library = makeLibrary();
    QList<qsizetype> toldAt;
    int backgrounds = 0;
    libraryServices().updateBackground = [&] { ++backgrounds; };
    // Notes the length of the list at the moment of each notification, which is what a view would
    // be able to show then. It is registered before the load, so that the first page is not
    // missed.
    library->updateNotifier.listen(library.get(), [&] { toldAt << library->songList.size(); });
    SongListModel* model = library->songListModel();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    test::awaitTask(library->load());
    // There is no notification at 2000: the views hear of the first 1000 songs so that they can
    // show something, and then once more when the list is complete.
    EXPECT_EQ(toldAt, QList<qsizetype>({1000, 2500}));
    // The model took the new rows each time, without a shared copy of the growing list.
    ASSERT_EQ(inserted.size(), 2);
    // The signal's arguments are parent, first row and last row. The second insertion therefore
    // covers rows 1000 to 2499, just the songs that were not there at the first notification.
    EXPECT_EQ(inserted[1][1].toInt(), 1000);
    EXPECT_EQ(inserted[1][2].toInt(), 2499);
    EXPECT_EQ(resets.size(), 0);
    // The list is implicitly shared, so a copy kept by the model would make the next append
    // duplicate the whole buffer. Being detached shows that no one else holds it.
    EXPECT_TRUE(library->songList.isDetached());
    EXPECT_EQ(backgrounds, 2);
    EXPECT_TRUE(library->isSynced);
    ASSERT_EQ(library->songList.size(), 2500);
    EXPECT_EQ(library->songMap.size(), 2500);
    for (int i = 0; i < 2500; ++i) {
        ASSERT_EQ(library->songList[i]->id, QStringLiteral("/m/%1.mp3").arg((i * 7919) % 2500));
        ASSERT_EQ(library->songList[i], library->songMap.value(library->songList[i]->id));
    }
    EXPECT_EQ(library->songListModel()->rowCount(), 2500);
    // The row was stored without a title, so the title role falls back to the file name of the id
    // "/m/0.mp3".
    EXPECT_EQ(library->songListModel()->data(library->songListModel()->index(0), SongListModel::TitleRole), "0.mp3");
    // Any other change resets it.
    std::reverse(library->songList.begin(), library->songList.end());
    library->update();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model->songAt(0), library->songList[0]);
}

// A shuffle stores the list it leaves. Started after the first page, it must not replace a table
// of 2500 rows by the 1000 songs known at that moment; the stored order has to be the one the
// complete library ends up with.
TEST_F(LibraryTest, AShuffleWhileLoadingStoresTheWholeListNotThePartOfItReadSoFar) {
    {
        auto library = makeLibrary();
        QList<MetadataRowChanges> rows;
        for (int i = 0; i < 2500; ++i)
            rows << MetadataRowChanges::insert(QStringLiteral("/m/%1.mp3").arg(i));
        test::awaitTask(library->db.insertBatch(rows));
    }
    auto library = makeLibrary();
    bool shuffled = false;
    library->updateNotifier.listen(library.get(), [&] {
        // The flag is set before shuffle() is called, so a notification sent from within the
        // shuffle cannot start a second one from this same listener.
        if (!shuffled && library->songList.size() == 1000) {  // the views show the first page
            shuffled = true;
            library->shuffle();
        }
    });
    test::awaitTask(library->load());
    ASSERT_TRUE(shuffled);
    EXPECT_EQ(library->songList.size(), 2500);
    EXPECT_EQ(test::awaitTask(library->db.countRows()), 2500);  // runs after the store
    auto reloaded = makeLibrary();
    test::awaitTask(reloaded->load());
    EXPECT_EQ(idsOf(reloaded->songList), idsOf(library->songList));
}

TEST_F(LibraryTest, LoadKeepsTheRecordTheIdMapHolds) {
    auto library = makeLibrary();
    auto a = makeSong("/m/a.mp3", "A");
    test::awaitTask(library->saveBatchMetadata({a, makeSong("/m/b.mp3", "B")}));
    // Puts a record into the map before the load, as if another part of the program already held
    // the song. The load must take over this pointer, or the two sides would change different
    // records of one song.
    library->songMap.insert(a->id, a);
    test::awaitTask(library->load());
    ASSERT_EQ(library->songList.size(), 2);
    EXPECT_EQ(library->songList[0], a);
    EXPECT_EQ(library->songMap.value("/m/b.mp3"), library->songList[1]);
}

// A library holds its records for the whole run: texts that recur across rows (artist,
// album, their sort keys) are held once however the rows are ordered, and no text keeps
// room it does not use (the file's UTF-8 is longer than the text beyond ASCII).
TEST_F(LibraryTest, ALoadHoldsRecurringTextsOnceAndNoSpareRoom) {
    // Each artist comes up three times, 4000 rows apart (i = 0, 4000 and 8000 share one), and the
    // first 3000 albums come up again 9000 rows later. Repeats thus lie far beyond a page of 1000
    // rows, and sharing texts only within a page would not pass.
    constexpr int kRows = 12000, kArtists = 4000, kAlbums = 9000;  // more names than rows in a page
    const auto artistOf = [](int i) { return QStringLiteral("周杰伦 %1").arg((i * 7) % kArtists); };
    const auto albumOf = [](int i) { return QStringLiteral("Album 叶惠美 %1").arg((i * 13) % kAlbums); };
    {
        auto library = makeLibrary();
        QList<MetadataRowChanges> rows;
        for (int i = 0; i < kRows; ++i) {
            auto row = MetadataRowChanges::insert(QStringLiteral("/音乐/%1/歌 %2.flac").arg(i % 50).arg(i));
            row.title = QStringLiteral("晴天 %1").arg(i);
            row.artist = artistOf(i);
            row.album = albumOf(i);
            row.albumArtist = artistOf(i);
            rows << std::move(row);
        }
        test::awaitTask(library->db.insertBatch(rows));
    }
    auto library = makeLibrary();
    test::awaitTask(library->load());
    ASSERT_EQ(library->songList.size(), kRows);
    // For each text the first song that carries it. Later songs with an equal text are compared
    // with that one's buffer.
    QHash<QString, const Song*> firstWithArtist, firstWithAlbum;
    for (const SongPtr& song : library->songList) {
        ASSERT_EQ(song->id.capacity(), song->id.size()) << song->id.toStdString();
        ASSERT_EQ(song->tags.title->capacity(), song->tags.title->size());
        ASSERT_EQ(song->compareTitle, toPinyin(*song->tags.title));

        // The reference points into the hash: an artist not seen before gets a null entry, which
        // the next lines fill with this song. For the first holder the comparisons below are then
        // with itself.
        const Song*& artistHolder = firstWithArtist[*song->tags.artist];
        if (!artistHolder)
            artistHolder = song.get();
        // Equal strings may still be separate copies, so the addresses of the characters are
        // compared. The album artist has to share the artist's buffer too, although it comes from
        // another column.
        ASSERT_EQ(song->tags.artist->constData(), artistHolder->tags.artist->constData());
        ASSERT_EQ(song->tags.albumArtist->constData(), artistHolder->tags.artist->constData());
        ASSERT_EQ(song->compareArtist, toPinyin(*song->tags.artist));
        ASSERT_EQ(song->compareArtist.constData(), artistHolder->compareArtist.constData());

        const Song*& albumHolder = firstWithAlbum[*song->tags.album];
        if (!albumHolder)
            albumHolder = song.get();
        ASSERT_EQ(song->tags.album->constData(), albumHolder->tags.album->constData());
        ASSERT_EQ(song->compareAlbum, toPinyin(*song->tags.album));
        ASSERT_EQ(song->compareAlbum.constData(), albumHolder->compareAlbum.constData());
    }
    // Confirms that the data really held this many different names; with fewer, the sharing checks
    // above would cover less than intended.
    EXPECT_EQ(firstWithArtist.size(), kArtists);
    EXPECT_EQ(firstWithAlbum.size(), kAlbums);
}

TEST_F(LibraryTest, RewriteStoresTheNewOrderAndUpdatesTouchOnlyTheirColumns) {
    auto library = makeLibrary();
    library->songList = {makeSong("/m/a.mp3", "A"), makeSong("/m/b.mp3", "B"), makeSong("/m/c.mp3", "C")};
    test::awaitTask(library->saveMetadata());
    std::swap(library->songList[0], library->songList[2]);
    library->update();  // stores the order without waiting
    // Only update() tells the listeners. The saveMetadata() call before it stored the list without
    // a notification, otherwise this would be 2.
    EXPECT_EQ(library->updateNotifier.value(), 1);
    test::awaitTask(library->db.countRows());  // statements run in order: the rewrite is done

    // The swap exchanged the first and last songs, so index 1 is still b, both here and in the
    // libraries loaded below.
    const SongPtr b = library->songList[1];
    b->playCount = 9;
    b->lastPlayed = QDateTime::fromMSecsSinceEpoch(1234567);
    b->setTitle(QStringLiteral("edited"));  // not stored by a play count update
    test::awaitTask(library->updatePlayCount(b));
    b->lyricsTimeOffset = 300;
    test::awaitTask(library->updateLyricsTimeOffset(b));

    auto reloaded = makeLibrary();
    test::awaitTask(reloaded->load());
    EXPECT_EQ(idsOf(reloaded->songList), QStringList({"/m/c.mp3", "/m/b.mp3", "/m/a.mp3"}));
    const SongPtr back = reloaded->songList[1];
    EXPECT_EQ(back->playCount, 9);
    EXPECT_EQ(back->lastPlayed, QDateTime::fromMSecsSinceEpoch(1234567));
    EXPECT_EQ(back->lyricsTimeOffset, 300);
    // The title was already changed in memory when the play count and the lyrics offset were
    // stored. Reading back the old one shows that those two updates did not write the whole row.
    EXPECT_EQ(back->tags.title, "B");

    test::awaitTask(library->updateMetadata(b));
    auto edited = makeLibrary();
    test::awaitTask(edited->load());
    EXPECT_EQ(edited->songList[1]->tags.title, "edited");
    EXPECT_EQ(edited->songList[1]->playCount, 9);
}

// First checks the defaults a new library sets for each source, then that a saved choice replaces
// them. The file holds an empty object as long as nothing was saved, so defaults are not written
// out as if the user had chosen them.
TEST_F(LibraryTest, SidebarDefaultsDependOnTheSource) {
    const QStringList withFolders = {"artists", "albums", "folders", "home", "songs"};
    const QStringList withoutFolders = {"artists", "albums", "home", "songs"};
    for (SourceType source : kAllSourceTypes) {
        SCOPED_TRACE(sourceTypeName(source).toStdString());
        use(source);
        auto library = makeLibrary();
        EXPECT_EQ(sidebarItemsNotifier().value(), isStreamSourceType(source) ? withoutFolders : withFolders);
        EXPECT_EQ(sidebarDefaultItemNotifier().value(), "home");
        EXPECT_EQ(test::readAll(library->m_sidebarItemFile), "{}");
        EXPECT_EQ(library->folderIdListFile.has_value(), !isStreamSourceType(source));
    }
    use(SourceType::emby);
    auto library = makeLibrary();
    sidebarItemsNotifier().setValue({"songs", "home"});
    sidebarDefaultItemNotifier().setValue("songs");
    library->saveSidebarItem();
    EXPECT_EQ(test::readAll(library->m_sidebarItemFile), R"({"sidebarItems":["songs","home"],"default":"songs"})");
    // Empties the shared value, so that the next library has to bring it back from the file;
    // without this the check would pass on what the test itself had set before.
    sidebarItemsNotifier().setValue({});
    makeLibrary();
    EXPECT_EQ(sidebarItemsNotifier().value(), QStringList({"songs", "home"}));
    EXPECT_EQ(sidebarDefaultItemNotifier().value(), "songs");
}

TEST_F(LibraryTest, SortTypeIsSavedOnChangeAndReadBack) {
    auto library = makeLibrary();
    EXPECT_EQ(test::readAll(library->m_sortTypeFile), "{}");
    library->sortTypeNotifier.setValue(7);
    EXPECT_EQ(QJsonDocument::fromJson(test::readAll(library->m_sortTypeFile))["sortType"].toInt(), 7);
    EXPECT_EQ(makeLibrary()->sortTypeNotifier.value(), 7);

    // The number is given as a text here. Such a value is passed over and the sort type stays 0,
    // and the file is not rewritten with the default either.
    test::writeAll(library->m_sortTypeFile, R"({"sortType": "3"})");
    auto ignored = makeLibrary();
    EXPECT_EQ(ignored->sortTypeNotifier.value(), 0);
    EXPECT_EQ(test::readAll(library->m_sortTypeFile), R"({"sortType": "3"})");  // loading writes nothing
}

TEST_F(LibraryTest, UpdateFoldersWritesOnlyOnARealChange) {
    auto library = makeLibrary();
    const QString listFile = *library->folderIdListFile;
    const QStringList removed;
    QStringList droppedPages;
    // Records the folders whose open page should be closed. Only a folder that leaves the list may
    // appear here, not one that is moved or kept.
    libraryServices().removeLayerIfNeed = [&](const Folder& folder) { droppedPages << folder.id; };

    EXPECT_TRUE(test::awaitTask(library->updateFolders({"/m/x", "/m/y"})));
    const FolderPtr x = library->folderList[0];
    EXPECT_EQ(QJsonDocument::fromJson(test::readAll(listFile)).array(), QJsonArray({"/m/x", "/m/y"}));
    EXPECT_EQ(library->foldersNotifier.value(), 1);

    QFile::remove(listFile);  // a write would bring it back
    EXPECT_FALSE(test::awaitTask(library->updateFolders({"/m/x", "/m/y"})));
    EXPECT_FALSE(QFile::exists(listFile));
    EXPECT_EQ(library->foldersNotifier.value(), 1);

    // Taken while the folder is still listed, because the next call drops /m/y together with its
    // song list file, and the path is needed afterwards to check that.
    const QString yFile = library->folderList[1]->m_songIdListFile;
    ASSERT_TRUE(QFile::exists(yFile));
    // One call adds z, drops y and moves x to second place. The kept folder has to be the same
    // object, since its songs and anything that refers to it would be lost by a rebuild.
    EXPECT_TRUE(test::awaitTask(library->updateFolders({"/m/z", "/m/x"})));
    EXPECT_EQ(library->folderList[1], x);  // kept, not rebuilt
    EXPECT_FALSE(QFile::exists(yFile));
    EXPECT_EQ(droppedPages, QStringList({"/m/y"}));
    EXPECT_EQ(QJsonDocument::fromJson(test::readAll(listFile)).array(), QJsonArray({"/m/z", "/m/x"}));

    auto reopened = makeLibrary();
    test::awaitTask(reopened->initFolders());
    ASSERT_EQ(reopened->folderList.size(), 2);
    EXPECT_EQ(reopened->folderList[0]->id, "/m/z");
}

TEST_F(LibraryTest, CacheSizeCountsFinishedSongsOnly) {
    use(SourceType::emby);
    const QString caches = getCachesPath(SourceType::emby);
    // Sizes are reported in units of 1048576 bytes, so this file alone counts as 3.0. The
    // unfinished download and the file in a sub-folder would each raise the sum by 1.
    test::writeAll(caches + "/song", QByteArray(3 * 1048576, 'x'));
    test::writeAll(caches + "/other.part", QByteArray(1048576, 'x'));
    test::writeAll(caches + "/sub/deep", QByteArray(1048576, 'x'));  // not descended into
    auto library = makeLibrary();
    test::awaitTask(library->load());
    EXPECT_DOUBLE_EQ(cacheSizeNotifier().value(), 3.0);
}

// A download that writes `bytes` to the target (possibly only partly) after a turn of
// the event loop and reports `ok`.
QCoro::Task<bool> fakeDownload(QString target, QByteArray bytes, bool ok, int* calls) {
    // Counted before the first suspension, so a call shows up even while its download is still
    // under way. The arguments are taken by value because the coroutine goes on after the caller's
    // statement has ended.
    ++*calls;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await qCoro(timer).waitForTimeout();
    // The file is written even when the download reports failure, so that the caller has leftovers
    // to remove.
    test::writeAll(target, bytes);
    co_return ok;
}

TEST_F(LibraryTest, TryAddCacheDownloadsOncePerSongAndCleansUpFailures) {
    use(SourceType::navidrome);
    auto library = makeLibrary();
    int calls = 0;
    bool succeed = true;
    QString askedId;
    libraryServices().streamDownloadSong = [&](QString id, QString target) {
        askedId = id;
        return fakeDownload(target, QByteArray(1048576, 'x'), succeed, &calls);
    };
    auto song = makeSong("nd-7", "T", QStringLiteral("a/b.mp3"));
    ASSERT_TRUE(song->cachePath());

    succeed = false;
    test::awaitTask(library->tryAddCache(song));
    EXPECT_FALSE(song->isCached);
    EXPECT_FALSE(QFile::exists(*song->cachePath() + ".part"));
    EXPECT_FALSE(QFile::exists(*song->cachePath()));
    EXPECT_EQ(cacheSizeNotifier().value(), 0.0);

    succeed = true;
    // The task is kept without being awaited: it has started and waits in the timer of the fake
    // download, so the next call for the same song meets a download in progress and must not begin
    // another.
    auto first = library->tryAddCache(song);
    test::awaitTask(library->tryAddCache(song));  // the same song while the first runs
    test::awaitTask(std::move(first));
    // One call from the failed attempt and one from the two overlapping ones. A second download of
    // the same song would make it 3.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(askedId, "nd-7");
    EXPECT_TRUE(song->isCached);
    EXPECT_TRUE(QFile::exists(*song->cachePath()));
    EXPECT_FALSE(QFile::exists(*song->cachePath() + ".part"));
    EXPECT_DOUBLE_EQ(cacheSizeNotifier().value(), 1.0);

    test::awaitTask(library->tryAddCache(song));  // already cached
    EXPECT_EQ(calls, 2);

    // The song was only handed to tryAddCache so far. Clearing the cache resets the flag on the
    // records the library knows, so it has to be in the map first.
    library->songMap.insert(song->id, song);
    test::awaitTask(library->clearCache());
    EXPECT_FALSE(song->isCached);
    EXPECT_FALSE(QDir(getCachesPath(SourceType::navidrome)).exists());
    EXPECT_EQ(cacheSizeNotifier().value(), 0.0);
}

// Both download services are installed and share one counter, so a local song that reached either
// of them would be noticed. For WebDAV the remote path handed over is the song's full address.
TEST_F(LibraryTest, TryAddCacheUsesTheWebDavClientAndNothingOnLocal) {
    int calls = 0;
    QString remote;
    libraryServices().webDavDownload = [&](QString target, QString remotePath) {
        remote = remotePath;
        return fakeDownload(target, "abc", true, &calls);
    };
    libraryServices().streamDownloadSong = [&](QString, QString target) {
        return fakeDownload(target, "abc", true, &calls);
    };
    auto local = makeSong("/m/a.mp3", "A");
    test::awaitTask(makeLibrary()->tryAddCache(local));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(local->isCached);

    use(SourceType::webdav);
    auto song = makeSong("http://h:1/dav/a.mp3", "A");
    test::awaitTask(makeLibrary()->tryAddCache(song));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(remote, "http://h:1/dav/a.mp3");
    EXPECT_TRUE(song->isCached);

    libraryServices().webDavDownload = nullptr;  // no client: nothing cached
    auto other = makeSong("http://h:1/dav/b.mp3", "B");
    test::awaitTask(currentLibrary()->tryAddCache(other));
    EXPECT_FALSE(other->isCached);
}

// The picture is taken out of the global list on purpose: a reset that walked only that list would
// miss it, so the records of the library have to be walked as well. Both the memory state and the
// folder on disk must be gone afterwards.
TEST_F(LibraryTest, ClearPictureResetsEveryRecordOfTheLibrary) {
    use(SourceType::emby);
    auto library = makeLibrary();
    auto song = makeSong("e-1", "T");
    library->songMap.insert(song->id, song);
    globalPictureList().clear();  // as after a resync: the record's picture is no longer listed
    song->picture()->isLoaded = true;
    song->picture()->averageColor = QColor(Qt::red);
    test::writeAll(getPicturesPath(SourceType::emby) + "/x", "png");
    int schedulerCleared = 0;
    libraryServices().clearPictureScheduler = [&] { ++schedulerCleared; };
    test::awaitTask(library->clearPicture());
    EXPECT_FALSE(song->picture()->isLoaded);
    EXPECT_FALSE(song->picture()->averageColor);
    EXPECT_EQ(schedulerCleared, 1);
    EXPECT_FALSE(QDir(getPicturesPath(SourceType::emby)).exists());
}

}  // namespace
