// Library synchronisation: folder sources with a fake tag reader and with real TagLib, and
// streaming sources with a scripted client.

#include "audio_fixtures.h"
#include "await_task.h"
#include "center_message_recorder.h"
#include "fake_http_server.h"
#include "fake_subsonic_server.h"
#include "rclone_webdav_server.h"
#include "temp_app_dir.h"
#include "unreadable_file.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "library/folder.h"
#include "library/library.h"
#include "library/library_services.h"
#include "library/tag_reader.h"
#include "service_wiring.h"
#include "settings/client_factories.h"
#include "settings/folder_scan_setting.h"
#include "songs/cover_picture.h"
#include "sources/navidrome_client.h"
#include "sources/stream_client.h"
#include "sources/web_dav_client.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

// Titles every file after its name; fails for the names it is told to.
class FakeTagReader : public TagReader {
public:
    // Notes each read before it decides on the result, so failed reads are logged as well. It
    // finishes without suspending; a test that needs something to happen in the middle of a sync
    // hooks in through whileReading.
    QCoro::Task<TagReadResult> read(QString path, HttpHeaders headers, bool) override {
        reads << QFileInfo(path).fileName();
        lastHeaders = headers;
        readWith.insert(path, headers);
        // Runs after the read was logged and before its result exists, which is a moment when the
        // sync is under way and its lists are not yet rebuilt.
        if (whileReading)
            whileReading();
        // Matched by the bare file name, so a test can name a file without its folder. A failure
        // carries no tags, unlike an empty but successful read.
        if (failing.contains(QFileInfo(path).fileName()))
            co_return TagReadResult::failure(QStringLiteral("unreadable"));
        SongTags tags;
        tags.title = QFileInfo(path).fileName();
        co_return TagReadResult{tags, {}};
    }
    // Goes through read() for each path, so reads made in bulk are logged and fail in the same way
    // as single ones. Local paths need no request headers, hence the empty set.
    QCoro::Task<QList<TagReadResult>> readMany(QStringList paths) override {
        QList<TagReadResult> results;
        for (const QString& path : paths)
            results.append(co_await read(path, {}, false));
        co_return results;
    }
    QStringList reads;
    QSet<QString> failing;
    HttpHeaders lastHeaders;
    QMap<QString, HttpHeaders> readWith;  // by the path or address read
    // Called at each read, not just once, so a function set here has to bear being repeated when
    // several files are read.
    std::function<void()> whileReading;
};

// A whole second without milliseconds, so that the shifts the tests add to it are measured
// exactly: 1900 ms later is still in the second after, 2000 ms is the one after that.
const QDateTime kBase = QDateTime::fromMSecsSinceEpoch(1700000000000LL);

// Gives each test an empty music folder, the local source, a scan without sub-folders and the fake
// reader. Tests for other sources or with real tags replace these settings themselves.
class SyncTest : public TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        recursiveScanNotifier().setValue(false);
        // The reader is a member of this fixture and is reached through a global pointer. TearDown
        // takes the pointer back before the member is destroyed.
        setTagReader(&reader);
        music = path("music");
        QDir().mkpath(music);
    }
    void TearDown() override {
        setTagReader(nullptr);
        setLibrary(nullptr);
        libraryServices() = {};
        streamClient() = nullptr;
        webDavClient() = nullptr;
        globalPictureList().clear();
        recursiveScanNotifier().setValue(false);
        setSourceType(SourceType::local);
    }
    // Writing gives the file the current time, so the wanted time has to be set after the content.
    // The single byte is enough because the fake reader never looks into the file.
    void touch(const QString& name, const QDateTime& time = kBase) {
        writeAll(music + "/" + name, "x");
        setTime(name, time);
    }
    // setFileTime needs an open file, and ReadWrite leaves the content alone, where opening for
    // writing only would empty it. A failed assertion ends only this helper, as it returns void.
    void setTime(const QString& name, const QDateTime& time) {
        QFile file(music + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // Makes the library current and gives it its folders, but does not scan them: its song list
    // stays empty until the test calls sync() or load().
    std::shared_ptr<Library> newLibrary(const QStringList& folders) {
        auto library = std::make_shared<Library>();
        setLibrary(library);
        awaitTask(library->updateFolders(folders));
        return library;
    }
    // A WebDAV source served by `server`, whose folder "/Music" (sub-folders included) is
    // synced once with the real tag reader `real`.
    std::shared_ptr<Library> syncShare(const RcloneWebDavServer& server, TagReader& real) {
        // The source type is set before the services are connected and the library is built. The
        // client has to be in place before the sync, which lists the share through it.
        setSourceType(SourceType::webdav);
        connectServices();
        webDavClient() = std::make_shared<WebDavClient>(server.url("/"), server.user(), server.password());
        recursiveScanNotifier().setValue(true);
        setTagReader(&real);
        auto library = newLibrary({"/Music"});
        awaitTask(library->sync());
        return library;
    }
    QString id(const QString& name) const { return music + "/" + name; }
    QStringList names(const SongList& songs) const {
        QStringList out;
        for (const SongPtr& song : songs)
            out << QFileInfo(song->id).fileName();
        return out;
    }
    // Reads the table itself in its stored order, so a difference between memory and database
    // shows. The limit is far above what the tests store, so one page holds all rows.
    QStringList tableNames(Library& library) {
        QStringList out;
        for (const MetadataItem& row : awaitTask(library.db.selectPage(100000, 0)))
            out << QFileInfo(row.id).fileName();
        return out;
    }
    // Reads the folder's own file and not the folder object, which may show another order while
    // the file keeps the one last saved.
    QStringList savedNames(const Folder& folder) {
        QStringList out;
        for (const auto& v : QJsonDocument::fromJson(readAll(folder.m_songIdListFile)).array())
            out << QFileInfo(v.toString()).fileName();
        return out;
    }

    // A library of the songs a and b, synced, whose folder the user ordered b, a.
    std::shared_ptr<Library> librarySavedInTheOrderBA() {
        touch("a.mp3");
        touch("b.mp3");
        auto library = newLibrary({music});
        awaitTask(library->sync());
        const FolderPtr folder = library->folderList[0];
        // The order is changed on the folder only; the library's list stays a, b. The update()
        // that follows writes the new order to the folder's file.
        folder->songs = {library->songMap.value(id("b.mp3")), library->songMap.value(id("a.mp3"))};
        awaitTask(folder->update());
        return library;
    }

    // A folder saved in the order b, a gets `change` while it is not ready: at the next
    // start before it has read its list, and during a sync while its list is emptied for
    // the rebuild. Its saved order survives both.
    void expectAChangeWhileNotReadyLeavesTheSavedOrder(const std::function<void(Folder&)>& change) {
        // The helper runs the change twice because a folder is not ready in two different
        // situations, and in both its visible list is empty or incomplete. Saving that list would
        // lose the order b, a for good.
        const auto library = librarySavedInTheOrderBA();
        const FolderPtr folder = library->folderList[0];

        // Only the folders are set up here, without a load, so the folder object exists but has
        // not read its songs yet.
        auto next = std::make_shared<Library>();
        awaitTask(next->initFolders());
        change(*next->folderList[0]);
        EXPECT_EQ(savedNames(*folder), (QStringList{"b.mp3", "a.mp3"}));

        awaitTask(folder->update());  // the saved order again, whatever happened above
        // Without a new file nothing would be read in the next sync and whileReading would not
        // run. The file also has to end up behind the two songs in their saved order.
        touch("c.mp3");
        reader.whileReading = [&] { change(*folder); };
        awaitTask(library->sync());
        EXPECT_EQ(names(folder->songs), (QStringList{"b.mp3", "a.mp3", "c.mp3"}));
        EXPECT_EQ(savedNames(*folder), (QStringList{"b.mp3", "a.mp3", "c.mp3"}));
    }

    FakeTagReader reader;
    QString music;
};

}  // namespace

TEST_F(SyncTest, RecordsWithinOneWholeSecondAreKeptOthersReadAgain) {
    // The name of the file, how far its time is moved after the first sync, and whether the old
    // record may stay.
    const struct {
        const char* name;
        qint64 shiftMs;
        bool kept;
    } cases[] = {
        {"same.mp3", 0, true},       {"later19.mp3", 1900, true},    {"earlier19.mp3", -1900, true},
        {"later2.mp3", 2000, false}, {"earlier2.mp3", -2000, false},
    };
    for (const auto& c : cases)
        touch(c.name);
    auto library = newLibrary({music});
    awaitTask(library->sync());
    ASSERT_EQ(library->songList.size(), 5);
    std::map<QString, SongPtr> before;
    for (const auto& c : cases) {
        // Each record gets a play count, a last play and a lyrics offset that are stored before
        // the file's time is moved. These come from the user and not from the file, so a new read
        // of the tags could not bring them back.
        SongPtr song = library->songMap.value(id(c.name));
        ASSERT_TRUE(song);
        // Stored as a play and a lyric offset are.
        song->playCount = 4;
        song->lastPlayed = kBase.addDays(1);
        awaitTask(library->updatePlayCount(song));
        song->lyricsTimeOffset = 300;
        awaitTask(library->updateLyricsTimeOffset(song));
        before[c.name] = song;
        // The difference counts in whole seconds, cut towards zero: 1900 ms is 1 in either
        // direction and is tolerated, 2000 ms is 2 and leads to a new read. Some file systems and
        // servers keep times only to the second or two.
        setTime(c.name, kBase.addMSecs(c.shiftMs));
    }

    reader.reads.clear();
    awaitTask(library->sync());
    QStringList reread;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SongPtr now = library->songMap.value(id(c.name));
        ASSERT_TRUE(now);
        // Compares the pointers: a kept record is the same object, while a file read again gets a
        // new one even if its tags are equal.
        EXPECT_EQ(now == before[c.name], c.kept);
        if (!c.kept)
            reread << c.name;
        // A record read again keeps what the user did with the song.
        EXPECT_EQ(now->playCount, 4);
        EXPECT_EQ(now->lastPlayed, kBase.addDays(1));
        EXPECT_EQ(now->lyricsTimeOffset, 300);
        // A kept record also keeps its old time, although the file's time may differ by 1900 ms.
        // The time is only replaced together with the tags.
        EXPECT_EQ(now->modified, c.kept ? kBase : kBase.addMSecs(c.shiftMs));
    }
    reader.reads.sort();
    reread.sort();
    EXPECT_EQ(reader.reads, reread);
    // The table holds what the library holds, play counts included.
    const QList<MetadataItem> rows = awaitTask(library->db.selectPage(100, 0));
    ASSERT_EQ(rows.size(), 5);
    for (const MetadataItem& row : rows)
        EXPECT_EQ(row.playCount, 4);
}

// A song is held in several places: the id map, the list, the folder's list and its file, and the
// table. A deletion has to reach each of them, or the song would come back at the next start from
// the one that was missed.
TEST_F(SyncTest, ADeletedFileLeavesMapListFoldersAndTable) {
    touch("a.mp3");
    touch("b.flac");
    touch("c.ogg");
    auto library = newLibrary({music});
    awaitTask(library->sync());
    ASSERT_EQ(tableNames(*library).size(), 3);

    QFile::remove(music + "/b.flac");
    awaitTask(library->sync());
    EXPECT_FALSE(library->songMap.contains(id("b.flac")));
    EXPECT_EQ(names(library->songList), (QStringList{"a.mp3", "c.ogg"}));
    EXPECT_EQ(names(library->folderList[0]->songs), (QStringList{"a.mp3", "c.ogg"}));
    EXPECT_EQ(savedNames(*library->folderList[0]), (QStringList{"a.mp3", "c.ogg"}));
    EXPECT_EQ(tableNames(*library), (QStringList{"a.mp3", "c.ogg"}));
    EXPECT_TRUE(library->isSynced);
}

// With sub-folders included, inner.mp3 is found from both folders. It must become one record and
// one row, read once, although each folder lists it.
TEST_F(SyncTest, OverlappingFoldersListAFileOnceInTheLibraryAndInBothFolders) {
    recursiveScanNotifier().setValue(true);
    touch("top.mp3");
    QDir().mkpath(music + "/sub");
    touch("sub/inner.mp3");
    auto library = newLibrary({music, music + "/sub"});
    awaitTask(library->sync());
    EXPECT_EQ(library->songList.size(), 2);
    EXPECT_EQ(tableNames(*library).size(), 2);
    // Sorted because the order in which a scan meets a sub-folder and the files beside it is not
    // what this test is about.
    QStringList outer = names(library->folderList[0]->songs);
    outer.sort();
    EXPECT_EQ(outer, (QStringList{"inner.mp3", "top.mp3"}));
    EXPECT_EQ(names(library->folderList[1]->songs), (QStringList{"inner.mp3"}));
    EXPECT_EQ(reader.reads.size(), 2);  // one read per file
}

TEST_F(SyncTest, KnownSongsComeFirstInTheirOldOrderThenNewFiles) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        touch(name);
    auto library = newLibrary({music});
    awaitTask(library->sync());
    // The user moved c to the top.
    library->songList = {library->songMap.value(id("c.mp3")), library->songMap.value(id("a.mp3")),
                         library->songMap.value(id("b.mp3"))};
    // The name would sort before the others, so its place at the end shows that new files are
    // appended behind the known songs and not sorted in among them.
    touch("0new.mp3");
    awaitTask(library->sync());
    EXPECT_EQ(names(library->songList), (QStringList{"c.mp3", "a.mp3", "b.mp3", "0new.mp3"}));
    EXPECT_EQ(tableNames(*library), names(library->songList));
}

TEST_F(SyncTest, AFileThatCannotBeReadAgainKeepsItsRecordANewOneIsDropped) {
    touch("old.mp3");
    auto library = newLibrary({music});
    awaitTask(library->sync());
    const SongPtr old = library->songMap.value(id("old.mp3"));
    ASSERT_TRUE(old);

    // One minute is far beyond the tolerated difference, so the file has to be read again, and
    // that read fails below.
    setTime("old.mp3", kBase.addSecs(60));
    touch("broken.mp3");
    reader.failing = {"old.mp3", "broken.mp3"};
    awaitTask(library->sync());
    // The old record is better than none: the song stays with the very same object. The new file
    // has no earlier record to fall back on and is left out, so it is tried again in the next
    // sync.
    EXPECT_EQ(library->songMap.value(id("old.mp3")), old);
    EXPECT_FALSE(library->songMap.contains(id("broken.mp3")));
    EXPECT_EQ(names(library->songList), (QStringList{"old.mp3"}));
    EXPECT_EQ(tableNames(*library), (QStringList{"old.mp3"}));

    // Readable again: read, with the new time.
    reader.failing.clear();
    awaitTask(library->sync());
    // The failed read left the old time in the record, so the file still counted as changed and
    // was read this time. Had the new time been taken over, the change would have been missed for
    // good.
    EXPECT_NE(library->songMap.value(id("old.mp3")), old);
    EXPECT_EQ(library->songMap.value(id("old.mp3"))->modified, kBase.addSecs(60));
    // The second song is broken.mp3, which can be read now as well and enters the library for the
    // first time.
    EXPECT_EQ(library->songList.size(), 2);
}

TEST_F(SyncTest, AFolderThatCannotBeListedIsNamedAndKeptWhileTheOthersAreScanned) {
    // The second folder is gone, is a file now, or lists nothing (a drive not mounted).
    const struct {
        const char* name;
        // Makes the folder unusable after it was synced once. Its argument is the path of the
        // second folder.
        std::function<void(const QString&)> spoil;
        FolderProblem problem;
    } cases[] = {
        {"removed", [](const QString& dir) { QDir(dir).removeRecursively(); }, FolderProblem::missing},
        {"a file now",
         [](const QString& dir) {
             QDir(dir).removeRecursively();
             writeAll(dir, "x");
         },
         FolderProblem::missing},
        {"emptied", [](const QString& dir) { QFile::remove(dir + "/o.mp3"); }, FolderProblem::empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(music).removeRecursively();
        QDir().mkpath(music);
        touch("a.mp3");
        const QString other = path("other");
        // The case before may have left a plain file in the place of the folder, which removing a
        // directory would not take away and which would stop mkpath below.
        QFile::remove(other);
        QDir(other).removeRecursively();
        QDir().mkpath(other);
        writeAll(other + "/o.mp3", "x");
        auto library = newLibrary({music, other});
        awaitTask(library->sync());
        ASSERT_EQ(library->songList.size(), 2);
        const SongPtr kept = library->songMap.value(other + "/o.mp3");
        ASSERT_TRUE(kept);
        // The bytes are kept to show afterwards that the folder's file was not rewritten at all,
        // not even with the same songs.
        const QByteArray otherOrder = readAll(library->folderList[1]->m_songIdListFile);

        c.spoil(other);
        touch("b.mp3");
        // The sync succeeds and names the folder in its result instead of throwing, because the
        // other folder could be scanned. Treating the unusable one as empty would delete its
        // songs.
        const LibrarySyncResult result = awaitTask(library->sync());
        ASSERT_EQ(result.unavailableFolders.size(), 1);
        EXPECT_EQ(result.unavailableFolders[0].path, other);
        EXPECT_EQ(result.unavailableFolders[0].problem, c.problem);
        // The readable folder was scanned; the other one's song stayed as it was.
        EXPECT_EQ(names(library->songList), (QStringList{"a.mp3", "o.mp3", "b.mp3"}));
        // The record is the same object as before, so everything that refers to it, such as a
        // playlist, stays valid.
        EXPECT_EQ(library->songMap.value(other + "/o.mp3"), kept);
        EXPECT_EQ(names(library->folderList[0]->songs), (QStringList{"a.mp3", "b.mp3"}));
        EXPECT_EQ(library->folderList[1]->songs, SongList{kept});
        // The folder counts as ready although it was not scanned, because its list was put back
        // from the kept records and may be shown and changed.
        EXPECT_TRUE(library->folderList[1]->isReady);
        EXPECT_EQ(readAll(library->folderList[1]->m_songIdListFile), otherOrder);
        EXPECT_EQ(tableNames(*library), (QStringList{"a.mp3", "o.mp3", "b.mp3"}));
        EXPECT_TRUE(library->isSynced);
        setLibrary(nullptr);
    }
}

TEST_F(SyncTest, TheUserIsToldWhichFoldersCouldNotBeUsedAndWhy) {
    LibrarySyncResult result;
    // The third value is the detail the system gave. The message the user gets is built from the
    // path and the kind of problem and leaves that detail out.
    result.unavailableFolders = {{"/mnt/usb", FolderProblem::empty, "none"},
                                 {"/srv/music", FolderProblem::permissionDenied, "EACCES"}};
    EXPECT_EQ(result.message(AppLocalizations::english()),
              "Not available, their songs were kept: /mnt/usb (lists no songs); /srv/music (permission denied)");
    EXPECT_EQ(result.message(AppLocalizations::chinese()),
              "无法访问，其中的歌曲已保留： /mnt/usb (没有任何歌曲); /srv/music (没有访问权限)");
    EXPECT_TRUE(LibrarySyncResult().message(AppLocalizations::english()).isEmpty());

    // Through the loader: one message, shown long enough to read, and kept for the screens.
    touch("a.mp3");
    const QString other = path("other");
    QDir().mkpath(other);
    writeAll(other + "/o.mp3", "x");
    newLibrary({music, other});
    awaitTask(LibraryLoader::sync());
    QDir(other).removeRecursively();
    // Set up after the first sync and the removal, so it records only what the second sync tells
    // the user.
    CenterMessageRecorder messages;
    awaitTask(LibraryLoader::sync());
    const QString expected = "Not available, their songs were kept: " + other + " (not found)";
    EXPECT_EQ(messages.messages, QStringList{expected});
    EXPECT_EQ(LibraryLoader::syncProblemNotifier().value(), expected);
    ASSERT_EQ(LibraryLoader::lastSyncResult().unavailableFolders.size(), 1);
    // The message is a notice and not a failure: the song of the missing folder is still listed
    // beside the one that was scanned.
    EXPECT_EQ(library().songList.size(), 2);
}

TEST_F(SyncTest, ALibraryReplacedDuringItsSyncKeepsItsFoldersSongLists) {
    touch("a.mp3");
    auto library = newLibrary({music});
    awaitTask(library->sync());
    touch("b.mp3");
    // A source switch puts a new, empty library in place while the old one still syncs.
    reader.whileReading = [] { setLibrary(std::make_shared<Library>()); };
    // The running sync has to work on its own library from start to end. If it looked up the
    // current one after the switch, it would find an empty song map and empty the folder lists of
    // the old library.
    awaitTask(library->sync());
    EXPECT_EQ(names(library->folderList[0]->songs), (QStringList{"a.mp3", "b.mp3"}));
    EXPECT_EQ(savedNames(*library->folderList[0]), (QStringList{"a.mp3", "b.mp3"}));
}

TEST_F(SyncTest, FoldersChangedDuringTheScanLeaveTheRunningSyncWhole) {
    touch("a.mp3");
    const QString other = path("other");
    writeAll(other + "/b.mp3", "x");
    auto library = newLibrary({music, other});
    // The sync waits in the first folder's scan; the folder list it walks is replaced.
    QCoro::Task<LibrarySyncResult> running = library->sync();
    // The second folder is taken away while the first is being scanned, which would break a loop
    // that walked the live folder list. The sync has to walk a copy of it.
    EXPECT_TRUE(awaitTask(library->updateFolders({music})));
    awaitTask(std::move(running));
    QStringList songs = names(library->songList);
    songs.sort();
    // The library still gets the song of the folder that was removed meanwhile, because the sync
    // finishes with the folders it started from. The list of folders itself shows the change at
    // once.
    EXPECT_EQ(songs, (QStringList{"a.mp3", "b.mp3"}));
    ASSERT_EQ(library->folderList.size(), 1);
    EXPECT_EQ(names(library->folderList[0]->songs), (QStringList{"a.mp3"}));
}

TEST_F(SyncTest, ATableRewriteCutShortLeavesFolderFilesThatAgreeWithEitherTable) {
    touch("a.mp3");
    touch("b.mp3");
    auto library = newLibrary({music});
    awaitTask(library->sync());
    // One file goes and one comes, so the sync has a row to delete as well as one to add, and the
    // trigger below is sure to be reached.
    QFile::remove(music + "/b.mp3");
    touch("c.mp3");

    // The rewrite of the table fails as a kill before its commit would leave it.
    const auto withRawFile = [&](const QString& sql) {
        {
            // The connection and the query live in an inner block because removeDatabase() may
            // only be called once no object uses the connection any more. The file is opened under
            // a name of its own, beside the library's connection.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(path("local/metadata.db"));
            ASSERT_TRUE(raw.open());
            QSqlQuery query(raw);
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    };
    // The trigger aborts the first deletion from the table. The statement fails and the
    // transaction is rolled back, which leaves the file as if the program had ended before the
    // commit.
    withRawFile("CREATE TRIGGER cut BEFORE DELETE ON metadata_items BEGIN SELECT RAISE(ABORT, 'cut short'); END");
    EXPECT_THROW(awaitTask(library->sync()), DatabaseException);
    EXPECT_EQ(tableNames(*library), (QStringList{"a.mp3", "b.mp3"}));
    // The folder's file is written before the table and lists the new songs first and the vanished
    // b after them. Whichever table survives, each of its songs is found in the file, and ids the
    // table does not know are passed over when it is read.
    EXPECT_EQ(savedNames(*library->folderList[0]), (QStringList{"a.mp3", "c.mp3", "b.mp3"}));

    // The next start shows in the folder exactly the songs of the library.
    auto next = std::make_shared<Library>();
    setLibrary(next);
    awaitTask(next->load());
    EXPECT_EQ(names(next->songList), (QStringList{"a.mp3", "b.mp3"}));
    // The file still names c.mp3, but the old table has no such row, so the folder leaves it out.
    // It comes back with the next sync that completes.
    EXPECT_EQ(names(next->folderList[0]->songs), (QStringList{"a.mp3", "b.mp3"}));

    // A sync that completes leaves the new songs in both.
    withRawFile("DROP TRIGGER cut");
    awaitTask(next->sync());
    EXPECT_EQ(tableNames(*next), (QStringList{"a.mp3", "c.mp3"}));
    // Once the table was written the folder's file is brought down to the songs that exist, so
    // b.mp3 no longer stands in it.
    EXPECT_EQ(savedNames(*next->folderList[0]), (QStringList{"a.mp3", "c.mp3"}));
}

// A re-sync stores only what changed: the rows of untouched songs stay as they were (the
// same rowid) and the table reads back as the new list, in its order, whatever changed.
// A table that does not hold the list the sync started from, or a row that could not be
// written since, makes it write the whole table.
TEST_F(SyncTest, AResyncWritesOnlyTheRowsThatChangedAndTheTableReadsBackAsTheList) {
    const QDateTime later = kBase.addSecs(60);
    const auto execRaw = [&](const QString& sql) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(path("local/metadata.db"));
            ASSERT_TRUE(raw.open());
            QSqlQuery query(raw);
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    };
    // The change to make between two syncs and what the table must look like after the second. An
    // empty list of untouched rows means that the whole table may be written anew, so nothing is
    // asked about rowids there.
    const struct {
        const char* name;
        std::function<void(Library&)> change;
        QStringList list;       // after the sync
        QStringList untouched;  // rows that keep their rowid
        QDateTime bModified;    // the stored time of b after the sync
        qint64 aPlays = 0;      // the stored play count of a after the sync
    } cases[] = {
        {"one file changed", [&](Library&) { setTime("b.mp3", later); }, {"a", "c", "d", "b"}, {"a", "c", "d"}, later},
        {"one file gone, one new",
         [&](Library&) {
             QFile::remove(music + "/c.mp3");
             touch("e.mp3");
         },
         {"a", "b", "d", "e"},
         {"a", "b", "d"},
         kBase},
        {"a changed file that cannot be read",
         [&](Library&) {
             // The time is moved but the read fails, so the record is kept with its old time. In
             // the order it is still treated like a changed song and goes behind the untouched
             // ones: a, c, d, b.
             setTime("b.mp3", later);
             reader.failing = {"b.mp3"};
         },
         {"a", "c", "d", "b"},
         {"a", "c", "d"},
         kBase},
        {"the list reordered in memory only",
         [&](Library& library) {
             // Turned around in memory without being stored, so the table no longer has the order
             // the sync starts from. Changing single rows would leave the old order in it, which
             // is why the whole table has to be written.
             std::reverse(library.songList.begin(), library.songList.end());
             setTime("a.mp3", later);
         },
         {"d", "c", "b", "a"},
         {},
         kBase},
        {"nothing changed", [](Library&) {}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}, kBase},
        {"a play that could not be stored, then one file changed",
         [&](Library& library) {
             // The trigger refuses updates, so the play count reaches the record but not the
             // table. The library has to remember that, because the row of a is untouched by the
             // file change and would otherwise keep its old count.
             execRaw("CREATE TRIGGER refuse BEFORE UPDATE ON metadata_items BEGIN SELECT RAISE(ABORT, 'refused'); END");
             const SongPtr a = library.songMap.value(id("a.mp3"));
             a->playCount = 7;
             EXPECT_THROW(awaitTask(library.updatePlayCount(a)), DatabaseException);
             // Removed before the sync, which is meant to succeed and to repair the row that could
             // not be written.
             execRaw("DROP TRIGGER refuse");
             setTime("b.mp3", later);
         },
         {"a", "c", "d", "b"},
         {},
         later,
         7},
    };
    // Maps the base name of each file to the rowid of its row. It uses EXPECT and not ASSERT
    // because an ASSERT returns without a value, which a function with a result does not allow.
    const auto rowids = [&] {
        QMap<QString, qint64> out;
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rowids"));
            raw.setDatabaseName(path("local/metadata.db"));
            EXPECT_TRUE(raw.open());
            QSqlQuery query(raw);
            EXPECT_TRUE(query.exec("SELECT rowid, id FROM metadata_items"));
            while (query.next())
                out.insert(QFileInfo(query.value(1).toString()).completeBaseName(), query.value(0).toLongLong());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rowids"));
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(music).removeRecursively();
        QDir().mkpath(music);
        // Each case begins with an empty table, so that the rowids compared below belong to rows
        // written in this case only.
        QFile::remove(path("local/metadata.db"));
        reader.failing.clear();
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
            touch(name);
        auto library = newLibrary({music});
        awaitTask(library->sync());
        ASSERT_EQ(tableNames(*library), (QStringList{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
        // Taken after the first sync and before the change. Contents alone could not show whether
        // a row was left in place or deleted and inserted again with the same values.
        const QMap<QString, qint64> before = rowids();

        c.change(*library);
        awaitTask(library->sync());
        QStringList list;
        for (const QString& name : c.list)
            list << name + ".mp3";
        EXPECT_EQ(names(library->songList), list);
        EXPECT_EQ(tableNames(*library), list);
        const QMap<QString, qint64> after = rowids();
        for (const QString& name : c.untouched)
            EXPECT_EQ(after.value(name), before.value(name)) << name.toStdString();
        for (const MetadataItem& row : awaitTask(library->db.selectPage(100, 0))) {
            // A file that was read again has its new time in the row, and one that could not be
            // read has the old one, so that the next sync tries it again.
            if (row.id == id("b.mp3")) {
                EXPECT_EQ(row.modified, c.bModified.toMSecsSinceEpoch());
            }
            if (row.id == id("a.mp3")) {
                EXPECT_EQ(row.playCount, c.aPlays);
            }
        }
        // And that is what the next start lists.
        auto next = std::make_shared<Library>();
        setLibrary(next);
        awaitTask(next->load());
        EXPECT_EQ(names(next->songList), list);
    }
}

// A write of the changed rows cut short by a kill before its commit leaves the table as
// it was: the deletions of the changed rows go back with the failed insertions.
TEST_F(SyncTest, AChangedRowsWriteCutShortLeavesTheOldTableWhole) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        touch(name);
    auto library = newLibrary({music});
    awaitTask(library->sync());
    // One song is changed and one is gone, so the write consists of deletions for both and an
    // insertion for the changed one.
    setTime("b.mp3", kBase.addSecs(60));
    QFile::remove(music + "/c.mp3");
    const auto withRawFile = [&](const QString& sql) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(path("local/metadata.db"));
            ASSERT_TRUE(raw.open());
            QSqlQuery query(raw);
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    };
    // This trigger lets deletions pass and aborts the first insertion. The failure therefore comes
    // when rows have already been taken out, and only a transaction around both steps brings them
    // back.
    withRawFile("CREATE TRIGGER cut BEFORE INSERT ON metadata_items BEGIN SELECT RAISE(ABORT, 'cut short'); END");
    EXPECT_THROW(awaitTask(library->sync()), DatabaseException);
    const QList<MetadataItem> rows = awaitTask(library->db.selectPage(100, 0));
    // Three rows with the old time mean that the deletion of c and that of the changed b were both
    // undone.
    ASSERT_EQ(rows.size(), 3);
    for (const MetadataItem& row : rows)
        EXPECT_EQ(row.modified, kBase.toMSecsSinceEpoch()) << row.id.toStdString();

    withRawFile("DROP TRIGGER cut");
    // The failed attempt must not leave the library believing that the table is up to date. This
    // sync writes the change after all.
    awaitTask(library->sync());
    EXPECT_EQ(tableNames(*library), (QStringList{"a.mp3", "b.mp3"}));
    EXPECT_EQ(names(library->songList), (QStringList{"a.mp3", "b.mp3"}));
}

TEST_F(SyncTest, UnreadableFolderFilesAreLeftAloneAndAnUnreadableFolderListStopsTheSync) {
    const auto library = librarySavedInTheOrderBA();
    const FolderPtr folder = library->folderList[0];
    const QByteArray order = readAll(folder->m_songIdListFile);
    const QString listFile = *library->folderIdListFile;
    const QByteArray folders = readAll(listFile);
    touch("c.mp3");
    {
        UnreadableFile locked(folder->m_songIdListFile);
        // Some accounts can read a file whatever its permissions say. The lock has no effect then
        // and the test could show nothing, so it is skipped.
        if (!locked.holds())
            GTEST_SKIP() << "files cannot be made unreadable here";
        awaitTask(library->sync());  // the folder shows the scan, its file keeps the order
        EXPECT_EQ(names(folder->songs), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
        // Both calls would normally save the folder's order. The file could not be read, so the
        // order shown is not the user's, and writing it would replace the one the file still
        // holds.
        awaitTask(folder->update());
        folder->shuffle();
    }
    // Read after the lock has gone out of scope and the file is readable again. The comparison is
    // byte by byte with the content from before the sync.
    EXPECT_EQ(readAll(folder->m_songIdListFile), order);

    // Without its folder list a library cannot tell which songs are gone: its sync stops
    // with the library kept, and the list is not replaced.
    auto next = std::make_shared<Library>();
    setLibrary(next);
    {
        UnreadableFile locked(listFile);
        // The songs come from the database and not from the folders, so the load still gives all
        // three although the folder list cannot be read.
        awaitTask(next->load());
        EXPECT_EQ(next->songList.size(), 3);
        // With the unreadable list taken as empty, the sync would see a library without folders
        // and delete all its songs. It throws instead and leaves the list as it was.
        EXPECT_THROW(awaitTask(next->sync()), LibrarySyncError);
        EXPECT_EQ(next->songList.size(), 3);
        // The new list would replace one whose content is unknown, so the call reports that
        // nothing was changed and writes nothing.
        EXPECT_FALSE(awaitTask(next->updateFolders({music, path("other")})));
    }
    EXPECT_EQ(readAll(listFile), folders);
    EXPECT_EQ(tableNames(*next).size(), 3);
}

TEST_F(SyncTest, AShuffleOfAFolderNotReadyLeavesItsSavedOrder) {
    // The shuffle acts on a list that is empty or being rebuilt, so there is no full order yet
    // that would be worth storing.
    expectAChangeWhileNotReadyLeavesTheSavedOrder([](Folder& folder) { folder.shuffle(); });
}

TEST_F(SyncTest, AReorderOfAFolderNotReadyLeavesItsSavedOrder) {
    // A move to the top in the list shown empty.
    expectAChangeWhileNotReadyLeavesTheSavedOrder([](Folder& folder) { folder.update(); });
}

TEST_F(SyncTest, EveryFixtureSyncsWithTheRealTagReader) {
    // Takes the fake reader away so that the real one is used. The files are copies of the
    // fixtures, one for each format, and their titles name the format.
    setTagReader(nullptr);
    const QStringList fixtures = QDir(fixturePath("audio")).entryList({"tagged.*"}, QDir::Files);
    ASSERT_EQ(fixtures.size(), 17);
    for (const QString& name : fixtures)
        ASSERT_TRUE(QFile::copy(fixturePath("audio/" + name), music + "/" + name));
    // A file that is not audio lies among the songs. The count must stay at 17, so the scan
    // chooses by file type and does not wait for the tag read to fail.
    writeAll(music + "/cover.jpg", "not audio");
    auto library = newLibrary({music});
    awaitTask(library->sync());
    ASSERT_EQ(library->songList.size(), 17);
    for (const SongPtr& song : library->songList) {
        SCOPED_TRACE(song->id.toStdString());
        EXPECT_EQ(song->tags.title, "Fixture " + QFileInfo(song->id).suffix());
        EXPECT_EQ(song->tags.artist, QStringLiteral("Vestrel Artist"));
        EXPECT_TRUE(song->tags.duration.has_value());
        EXPECT_EQ(song->path, song->id);
    }
    EXPECT_EQ(tableNames(*library).size(), 17);
}

// The names hold blanks, a hash, a question mark and a percent sign followed by digits. Each means
// something else inside an address, so the test follows the name through the id, the redirect
// check and the read, where it is needed in different forms.
TEST_F(SyncTest, WebDavSongsAreCheckedAndReadAtTheirEscapedAddresses) {
    // The share answers every redirect check, "moved" songs with a 302 to another server.
    FakeHttpServer share;
    // A real server on the local machine takes the requests, because what matters is the path as
    // it arrives after escaping and decoding.
    ASSERT_TRUE(share.start());
    share.setHandler([](const RecordedRequest& request) {
        ScriptedResponse r;
        if (request.path.contains("moved")) {
            r.status = 302;
            r.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://cdn.example/x%20y.mp3?sig=1")));
        }
        return r;
    });
    setSourceType(SourceType::webdav);
    webDavClient() = std::make_shared<WebDavClient>(share.url("/"), "u", "p");
    libraryServices().webDavCleanBaseUrl = [&] { return webDavClient()->cleanBaseUrl(); };
    // Stands in for the listing of the share and gives the names unescaped. The text file must be
    // left out, so neither a check nor a read is made for it.
    libraryServices().webDavList = [](QString, bool) -> QCoro::Task<std::optional<WebDavListing>> {
        co_return WebDavListing{{{"/share/a b #1.mp3", false, kBase},
                                 {"/share/moved %41?.mp3", false, kBase},
                                 {"/share/notes.txt", false, kBase}},
                                std::nullopt};
    };
    auto library = newLibrary({"/share"});
    awaitTask(library->sync());

    // The ids are built from the names as listed, without escaping. "%41" stays as it is and is
    // not turned into the letter A.
    const QString plain = share.url("/share/a b #1.mp3");
    const QString moved = share.url("/share/moved %41?.mp3");
    EXPECT_TRUE(library->songMap.contains(plain));
    EXPECT_TRUE(library->songMap.contains(moved));
    EXPECT_EQ(library->songList.size(), 2);
    // The check runs for names with blanks and asks for the name itself, with the login.
    QStringList checked;
    for (const RecordedRequest& request : share.requests()) {
        // The check asks only for the headers, which is enough to see whether a song is redirected
        // and fetches nothing of the song itself.
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(request.header("authorization"), "Basic dTpw");
        checked << request.path;
    }
    // The requests may arrive in either order, so the paths are sorted before they are compared.
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"/share/a b #1.mp3", "/share/moved %41?.mp3"}));
    // A song is read at its escaped address with the login, a redirected one at the
    // target without it.
    const QMap<QString, HttpHeaders> expected{
        {share.url("/share/a%20b%20%231.mp3"), HttpHeaders{{"authorization", "Basic dTpw"}}},
        {"http://cdn.example/x%20y.mp3?sig=1", HttpHeaders{}},
    };
    // The map is compared as a whole, so a further read, a wrongly escaped address or a login sent
    // along to the redirect's target would fail. In the first address the blank is %20 and the
    // hash %23, which would otherwise begin a fragment.
    EXPECT_EQ(reader.readWith, expected);
}

// The sizes matter here: the large file is mostly audio data, while its tags take up little. The
// sync has to ask for parts of the file, or each new song would cost a full download.
TEST_F(SyncTest, WebDavSyncOverRcloneReadsTagsWithoutFetchingWholeFiles) {
    const QString share = path("share");
    const QByteArray big = bigTaggedMp3();
    writeAll(share + "/Music/big song.mp3", big);
    writeAll(share + "/Music/sub/tagged.flac", readAll(fixturePath("audio/tagged.flac")));
    RcloneWebDavServer server(share);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    // The reader is kept in the test because it counts the bytes it fetched over HTTP. The limit
    // checked below is a tenth of the large file for both songs together.
    TagReader real;
    auto library = syncShare(server, real);
    webDavClient() = nullptr;

    ASSERT_EQ(library->songList.size(), 2);
    // The key is the server's origin with the plain path, so the blank in the name is not escaped
    // here although the request needs it escaped.
    const SongPtr song = library->songMap.value(server.origin() + "/Music/big song.mp3");
    ASSERT_TRUE(song);
    EXPECT_EQ(song->tags.title, QStringLiteral("Fixture mp3"));
    EXPECT_EQ(song->tags.lyrics, QStringLiteral("[00:00.00]la la la"));
    EXPECT_EQ(library->songMap.value(server.origin() + "/Music/sub/tagged.flac")->tags.title,
              QStringLiteral("Fixture flac"));
    // Both files together: far less than the big one alone.
    EXPECT_LT(real.httpBytesFetched(), big.size() / 10);
    EXPECT_EQ(tableNames(*library).size(), 2);
}

// The same files are read twice, over the server and directly from the disk, and the tags must
// agree. The names cover the characters that an address, a listing or a decoder could misread,
// among them percent signs that are no valid escape.
TEST_F(SyncTest, OddWebDavNamesAreAllFoundWithTheTagsOfALocalRead) {
    const QString share = path("share");
    const QStringList names = {
        "Live #2/Best%41.mp3", "Why?/What? #1.flac",  "a  b/c d .ogg",
        "中文 歌/歌 曲.m4a",   "100%/%zz%2 50%.opus", "a+b&c=d;e'f[1]/x@y,z!.wav",
    };
    for (const QString& name : names)
        writeAll(share + "/Music/" + name, readAll(fixturePath("audio/tagged." + QFileInfo(name).suffix())));
    // The share is served below a path with a blank, so the base address needs the same care as
    // the names below it.
    RcloneWebDavServer server(share, "/my dav");
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    TagReader real;
    auto library = syncShare(server, real);

    EXPECT_EQ(library->songList.size(), names.size());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const SongPtr song = library->songMap.value(server.origin() + "/my dav/Music/" + name);
        ASSERT_TRUE(song);
        // The local read is the reference. It does not depend on addresses at all, so a difference
        // can only come from the way over the server.
        const TagReadResult local = TagReader::readLocalFile(share + "/Music/" + name, false);
        ASSERT_TRUE(local.ok());
        EXPECT_EQ(song->tags.toString(), local.tags->toString());
        // The lyrics are compared separately, so a difference in them is reported as such and not
        // left to what toString() includes.
        EXPECT_EQ(song->tags.lyrics, local.tags->lyrics);
    }
    EXPECT_EQ(tableNames(*library).size(), names.size());
}

// A WebDAV server that goes away during the tag reads, killed or frozen (it still accepts
// connections but never answers), with the request time-outs far above the silence limit.
TEST_F(SyncTest, AWebDavServerLostDuringTheReadsFailsTheSyncAndKeepsTheLibrary) {
    const QString share = path("share");
    const QByteArray mp3 = readAll(fixturePath("audio/tagged.mp3"));
    // Sixty songs are more than two steps of 25, so there are still reads to come when the server
    // is lost at the first refresh.
    for (int i = 0; i < 60; ++i)
        writeAll(share + QStringLiteral("/Music/song %1.mp3").arg(i), mp3);
    RcloneWebDavServer server(share);
    QString error;
    setSourceType(SourceType::webdav);
    connectServices();
    TagReader real;
    setTagReader(&real);
    // The limit is static and shared by all libraries. It is shortened so that the test need not
    // wait for the normal one, and put back at the end.
    const auto savedLimit = Library::serverSilenceLimit;
    Library::serverSilenceLimit = 1500ms;
    CenterMessageRecorder messages;

    // The cases differ in two ways at once: whether the library was empty before, and whether the
    // connection breaks or just stays silent. Only the second kind needs the silence limit, since
    // a killed server refuses new connections.
    const struct {
        const char* name;
        bool firstSync;
        bool freeze;
    } cases[] = {{"first sync, server killed", true, false}, {"re-sync, server frozen", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        webDavClient() = std::make_shared<WebDavClient>(server.url("/"), server.user(), server.password());
        auto library = newLibrary({"/Music"});
        if (!c.firstSync) {
            awaitTask(library->sync());
            ASSERT_EQ(library->songList.size(), 60);
            // Every file changed: all are read again.
            for (int i = 0; i < 60; ++i) {
                QFile file(share + QStringLiteral("/Music/song %1.mp3").arg(i));
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // The files were written just now, so the fixed base time is far from the stored
                // one and each song counts as changed.
                ASSERT_TRUE(file.setFileTime(kBase, QFileDevice::FileModificationTime));
            }
        }
        // Snapshots of the list, the map, the table and the folder. The sync shows its progress in
        // the live library, so after the failure all of them have to be put back together.
        const SongList before = library->songList;
        const SongMap beforeMap = library->songMap;
        const QStringList beforeTable = tableNames(*library);
        const FolderPtr folder = library->folderList[0];
        const SongList beforeFolder = folder->songs;
        const bool wasReady = folder->isReady;

        // The server goes when the views are told of the first 25 songs.
        QElapsedTimer sinceLost;
        // Called at each refresh of the views during the sync. The timer doubles as a flag: once
        // it is running the server is already gone, so the server is stopped or frozen only once.
        libraryServices().updateBackground = [&] {
            if (sinceLost.isValid() || library->songList.size() < Library::webDavRefreshStep)
                return;
            sinceLost.start();
            if (c.freeze)
                server.pause();
            else
                server.stop();
        };
        messages.messages.clear();
        awaitTask(LibraryLoader::sync());
        // The function refers to the timer and other locals of this pass of the loop, so it is
        // removed before they end.
        libraryServices().updateBackground = nullptr;
        ASSERT_TRUE(sinceLost.isValid());
        // The limit of 1500 ms and 2 seconds to spare make 3500 ms. Waiting for each of the
        // remaining reads to time out on its own would take longer.
        EXPECT_LT(sinceLost.elapsed(), (Library::serverSilenceLimit + 2s).count());
        EXPECT_EQ(messages.messages, QStringList{"Library sync failed: the server cannot be reached"});
        EXPECT_EQ(library->songList, before);
        EXPECT_TRUE(library->songMap == beforeMap);
        EXPECT_EQ(folder->songs, beforeFolder);
        // The folder gets its earlier state back and is not simply marked as ready: in the first
        // case it had never been scanned.
        EXPECT_EQ(folder->isReady, wasReady);
        EXPECT_EQ(tableNames(*library), beforeTable);
        EXPECT_TRUE(library->isSynced);

        // Reads still under way end once the server is gone for good; they change nothing.
        server.stop();
        QElapsedTimer wait;
        wait.start();
        // Two owners are left when all is quiet, this test and the current library. Any more are
        // reads that still hold the library, and the event loop has to run for them to end. The
        // wait is limited to 20 seconds.
        while (library.use_count() > 2 && wait.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(library.use_count(), 2);
        // Checked again because a late read could still deliver its result after the sync had
        // given up and the library had been put back.
        EXPECT_EQ(library->songList, before);
        EXPECT_TRUE(library->songMap == beforeMap);
    }
    Library::serverSilenceLimit = savedLimit;
}

// A music folder that empties (a drive not mounted, a share answering with an empty root)
// keeps its songs, and with them every playlist entry, favourite and play count, through
// the sync that found it empty and the one after it is back.
TEST_F(SyncTest, AnEmptiedFolderKeepsEveryPlaylistFavouriteAndPlayUntilItIsBack) {
    const QString share = path("share");
    RcloneWebDavServer server(share);
    const struct {
        const char* name;
        bool webdav;
    } cases[] = {{"local folder", false}, {"WebDAV over rclone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = c.webdav ? share + "/Music" : music;
        QDir(dir).removeRecursively();
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            writeAll(dir + "/" + name, "x");
        QString origin;
        if (c.webdav) {
            QString error;
            ASSERT_TRUE(server.start(&error)) << error.toStdString();
            setSourceType(SourceType::webdav);
            connectServices();
            webDavClient() = std::make_shared<WebDavClient>(server.url("/"), server.user(), server.password());
            // The beginning of each song's id, which is an address for the share and a path for
            // the local folder. The rest of the test only adds the file name.
            origin = server.origin() + "/Music/";
        } else {
            setSourceType(SourceType::local);
            origin = music + "/";
        }
        newLibrary({c.webdav ? QStringLiteral("/Music") : music});
        awaitTask(LibraryLoader::sync());
        ASSERT_EQ(library().songList.size(), 3);
        // Looks the song up anew at each use. A sync may replace the records or the library, and a
        // pointer kept from before would then hide a loss.
        const auto song = [&](const char* name) { return library().songMap.value(origin + name); };

        // The user's own: a playlist, a favourite and plays.
        awaitTask(playlistManager().createPlaylist("Road"));
        awaitTask(playlistManager().getPlaylistByName("Road")->add({song("a.mp3"), song("c.mp3")}));
        toggleFavoriteState(song("b.mp3"));
        song("c.mp3")->playCount = 3;
        song("c.mp3")->lastPlayed = kBase;
        awaitTask(library().updatePlayCount(song("c.mp3")));
        // The toggle returns before its file is written. Without this wait the bytes read below
        // could still be those from before the star.
        playlistWriter().waitForDone();  // the star's list file is written behind the toggle
        const QString roadFile = playlistManager().getPlaylistByName("Road")->songListFile;
        const QString favoriteFile = playlistManager().favorite()->songListFile;
        const QByteArray road = readAll(roadFile), favorite = readAll(favoriteFile);

        // Compares memory and files: the lists must hold the records of the current library, and
        // the files must be the same to the byte, so they were not rewritten with fewer songs in
        // between.
        const auto expectEverythingThere = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(library().songList.size(), 3);
            ASSERT_TRUE(song("a.mp3") && song("b.mp3") && song("c.mp3"));
            const PlaylistPtr playlist = playlistManager().getPlaylistByName("Road");
            ASSERT_TRUE(playlist);
            // The songs were added as a, c and stand as c, a. The order is part of what has to
            // survive.
            EXPECT_EQ(playlist->songs, (SongList{song("c.mp3"), song("a.mp3")}));
            EXPECT_EQ(playlistManager().favorite()->songs, SongList{song("b.mp3")});
            EXPECT_EQ(readAll(roadFile), road);
            EXPECT_EQ(readAll(favoriteFile), favorite);
            EXPECT_EQ(history().frequentlyList, SongList{song("c.mp3")});
            EXPECT_EQ(song("c.mp3")->playCount, 3);
        };

        // The folder is moved to a name beside it, which lies outside the music folder, so its
        // files are not found by the scan while they are away.
        const QString away = dir + ".away";
        ASSERT_TRUE(QDir().rename(dir, away));
        ASSERT_TRUE(QDir().mkpath(dir));
        awaitTask(LibraryLoader::sync());
        ASSERT_EQ(LibraryLoader::lastSyncResult().unavailableFolders.size(), 1);
        // An existing folder without songs is reported as a problem if it held some before. To the
        // scan it looks the same as a drive that is not mounted.
        EXPECT_EQ(LibraryLoader::lastSyncResult().unavailableFolders[0].problem, FolderProblem::empty);
        expectEverythingThere("while the folder is empty");

        ASSERT_TRUE(QDir(dir).removeRecursively());
        ASSERT_TRUE(QDir().rename(away, dir));
        // The files return with their names and times, so the kept records match them and the
        // folder is no longer reported.
        awaitTask(LibraryLoader::sync());
        EXPECT_TRUE(LibraryLoader::lastSyncResult().unavailableFolders.isEmpty());
        expectEverythingThere("once the folder is back");

        // The second toggle takes the star away again. Playlist and favourite belong to the user's
        // data in the shared directory, so they are removed before the next case begins.
        awaitTask(playlistManager().deletePlaylist(playlistManager().getPlaylistByName("Road")));
        toggleFavoriteState(song("b.mp3"));
        playlistWriter().waitForDone();
        setLibrary(nullptr);
        server.stop();
    }
}

// A WebDAV server that is frozen before the sync (it accepts connections and never answers)
// or refuses the sign-in: the walk ends at its first listing, the sync within the silence
// bound, the library as it was, and the user hears why.
TEST_F(SyncTest, AFrozenOrRefusingWebDavServerEndsTheSyncAtOnceAndSaysWhy) {
    const QString share = path("share");
    // Each song lies in a folder of its own, so a full walk needs a listing for each of the
    // twelve. Waiting 1500 ms for each would take 18 seconds, which the limit of 5 seconds below
    // does not allow.
    for (int i = 0; i < 12; ++i)
        writeAll(share + QStringLiteral("/Music/dir %1/song.mp3").arg(i), "x");
    RcloneWebDavServer server(share);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    setSourceType(SourceType::webdav);
    connectServices();
    recursiveScanNotifier().setValue(true);
    // These limits are static and would otherwise stay short for later tests. They are kept
    // together in one tuple and put back in the same order at the end.
    const auto saved = std::tuple(WebDavClient::receiveTimeout, WebDavClient::connectTimeout, WebDavClient::sendTimeout,
                                  Library::serverSilenceLimit);
    WebDavClient::receiveTimeout = WebDavClient::connectTimeout = WebDavClient::sendTimeout = 1500ms;
    Library::serverSilenceLimit = 4000ms;
    webDavClient() = std::make_shared<WebDavClient>(server.url("/"), server.user(), server.password());
    newLibrary({"/Music"});
    awaitTask(LibraryLoader::sync());
    ASSERT_EQ(library().songList.size(), 12);
    // The first sync ran with the right password and a server that answered, so there is a full
    // library to lose. What it holds now must be unchanged after both failures.
    const SongList before = library().songList;
    const QStringList beforeTable = tableNames(library());

    const struct {
        const char* name;
        bool freeze;
        const char* message;
    } cases[] = {
        {"frozen", true, "Library sync failed: the server cannot be reached"},
        {"wrong password", false,
         "Library sync failed: the server refused the sign-in, check the username and password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.freeze)
            server.pause();
        else
            webDavClient() = std::make_shared<WebDavClient>(server.url("/"), server.user(), "wrong");
        // Made anew for each case, so the one expected message cannot be mixed up with that of the
        // case before.
        CenterMessageRecorder messages;
        QElapsedTimer clock;
        clock.start();
        awaitTask(LibraryLoader::sync());
        EXPECT_LT(clock.elapsed(), (Library::serverSilenceLimit + 1s).count());
        EXPECT_EQ(messages.messages, QStringList{c.message});
        // The message that flashes by is also kept in the notifier, so that a screen opened later
        // can still say why the sync failed.
        EXPECT_EQ(LibraryLoader::syncProblemNotifier().value(), c.message);
        EXPECT_EQ(library().songList, before);
        EXPECT_EQ(tableNames(library()), beforeTable);
        EXPECT_EQ(library().folderList[0]->songs.size(), 12);
        // The next case needs a server that answers, since a refusal is an answer. A server still
        // frozen would give the first message again.
        server.resume();
    }
    std::tie(WebDavClient::receiveTimeout, WebDavClient::connectTimeout, WebDavClient::sendTimeout,
             Library::serverSilenceLimit) = saved;
}

// ---------------------------------------------------------------------------------------
// Streaming sources

namespace {

// Answers from its fields and not over the network. A test sets how many songs there are and what
// should fail, and afterwards reads which pages were asked for and how many at once.
class FakeStreamClient : public StreamClient {
public:
    explicit FakeStreamClient(SourceType source)
        : StreamClient("http://127.0.0.1:9", "u", "p", source, "http://127.0.0.1:9") {}

    // The number of songs the server holds. Left at 0 with countAnswers true, the client plays a
    // server that works and is empty.
    int count = 0;
    // When false, the count comes back as 0 and the first page of an empty server fails. That is
    // how a failed count looks to the caller.
    bool countAnswers = true;
    // Counted from 0 in pages of the requested size: with a limit of 1000, page 1 is the request
    // at offset 1000.
    std::optional<int> failingPage;
    QSet<QString> repeated;  // ids sent again on the next page
    QList<int> offsets;
    // The requests waiting at this moment and the highest number there was. No lock is needed, as
    // the coroutines run in turn on one event loop.
    int inFlight = 0, peak = 0;

    QString idAt(int index) const { return QStringLiteral("s%1").arg(index); }

    // The wait gets shorter as the offset grows: with 9500 songs the page at 0 takes 19 ms and the
    // one at 5000 takes 9 ms. Songs appended as they arrive would thus be out of order.
    QCoro::Task<std::optional<SongList>> getSongs(int limit, int offset) override {
        offsets << offset;
        peak = std::max(peak, ++inFlight);
        // Later pages answer sooner, so pages arrive out of order.
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(1, (count - offset) / 500)));
        --inFlight;
        if (!countAnswers && count == 0)
            co_return std::nullopt;
        // A failed page has no value, unlike a page beyond the end, which is an empty list. The
        // sync must not take the first for the second.
        if (failingPage && offset / limit == *failingPage)
            co_return std::nullopt;
        QJsonArray items;
        const QString idKey = sourceType() == SourceType::feiniu ? "guid"
                              : sourceType() == SourceType::emby ? "Id"
                                                                 : "id";
        // The last page is cut at the number of songs: with 9500 songs the page at 9000 holds 500.
        for (int i = offset; i < std::min(count, offset + limit); ++i)
            items.append(QJsonObject{{idKey, idAt(i)}, {"title", QStringLiteral("Song %1").arg(i)}});
        // Added to pages after the first, so the ids are repeated while their first appearance,
        // with the proper title, has already been listed in page order.
        for (const QString& id : repeated) {
            if (offset > 0)
                items.append(QJsonObject{{idKey, id}, {"title", "again"}});
        }
        co_return toSongs(items);
    }
    // A count that failed also gives 0, so the number alone does not say whether the server is
    // empty. The caller has to ask for a page to find out.
    QCoro::Task<int> getSongCount() override { co_return countAnswers ? count : 0; }

    QCoro::Task<bool> ping() override { co_return true; }
    QCoro::Task<std::optional<QList<ServerPlaylist>>> getPlaylists() override { co_return std::nullopt; }
    QCoro::Task<std::optional<SongList>> getPlaylistSongs(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> createPlaylist(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> deletePlaylist(QString) override { co_return false; }
    QCoro::Task<bool> updatePlaylistSongs(QString, QStringList) override { co_return false; }
    QCoro::Task<std::optional<SongList>> getStarredSongs() override { co_return std::nullopt; }
    QCoro::Task<bool> updateStarredSongs(QStringList) override { co_return false; }
    QCoro::Task<bool> scrobble(QString) override { co_return false; }
    QCoro::Task<std::optional<QByteArray>> getPictureBytes(QString) override { co_return std::nullopt; }
    QCoro::Task<QString> getLyricsById(QString) override { co_return QString(); }
    QCoro::Task<bool> downloadSong(QString, QString) override { co_return false; }
    StreamAddress streamAddress(const QString&) const override { return {}; }
};

class StreamSyncTest : public SyncTest {
protected:
    // Makes the client current before the library is built and does not sync yet. Tests may still
    // change the client's script, or replace it later to play another state of the server.
    std::shared_ptr<Library> streamLibrary(SourceType source, int count) {
        setSourceType(source);
        client = std::make_shared<FakeStreamClient>(source);
        client->count = count;
        streamClient() = client;
        auto library = std::make_shared<Library>();
        setLibrary(library);
        return library;
    }
    // The same object as the global client, held with its own type so that tests reach the script
    // and the counters.
    std::shared_ptr<FakeStreamClient> client;
};

}  // namespace

// 9500 songs make ten requests of 1000, the last of them half full. The fake lets later pages
// arrive first, so the right order shows that the pages are put together by their place and not by
// their arrival.
TEST_F(StreamSyncTest, PagesRunSixAtATimeAndAreAppendedInPageOrder) {
    auto library = streamLibrary(SourceType::navidrome, 9500);
    int updates = 0;
    library->updateNotifier.listen(library.get(), [&] { ++updates; });
    awaitTask(library->sync());
    EXPECT_EQ(client->offsets.size(), 10);
    EXPECT_EQ(client->offsets.mid(0, 3), (QList<int>{0, 1000, 2000}));
    // The peak must be 6 exactly: less would mean that the pages are fetched more slowly than
    // intended, more that the server is asked for too much at once.
    EXPECT_EQ(client->peak, 6);
    ASSERT_EQ(library->songList.size(), 9500);
    for (int i = 0; i < 9500; ++i)
        ASSERT_EQ(library->songList[i]->id, client->idAt(i)) << i;
    EXPECT_EQ(library->songMap.size(), 9500);
    // The map and the list have to share one record for each song, or a change through one would
    // not be seen through the other.
    EXPECT_EQ(library->songMap.value("s42"), library->songList[42]);
    const QList<MetadataItem> rows = awaitTask(library->db.selectPage(100000, 0));
    ASSERT_EQ(rows.size(), 9500);
    EXPECT_EQ(rows.first().id, "s0");
    EXPECT_EQ(rows.last().id, "s9499");
    EXPECT_TRUE(library->isSynced);
    EXPECT_GE(updates, 1);
}

TEST_F(StreamSyncTest, AFailedCountOrPageKeepsTheOldLibraryAndTable) {
    auto library = streamLibrary(SourceType::navidrome, 2600);
    awaitTask(library->sync());
    // Copies of the list and the map hold the same records as the library, so the comparisons
    // below also notice records that were replaced by equal ones.
    const SongList before = library->songList;
    const SongMap beforeMap = library->songMap;
    ASSERT_EQ(before.size(), 2600);

    struct Case {
        const char* what;
        std::function<void(FakeStreamClient&)> setUp;
    } cases[] = {
        {"failed page", [](FakeStreamClient& c) { c.failingPage = 1; }},
        {"failed count",
         [](FakeStreamClient& c) {
             c.count = 0;
             c.countAnswers = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client = std::make_shared<FakeStreamClient>(SourceType::navidrome);
        // More songs than the 2600 before, so a library filled with the pages that did arrive
        // could not be mistaken for the old one.
        client->count = 4000;
        c.setUp(*client);
        streamClient() = client;
        // One missing page is enough to give up the whole sync. Songs on that page would otherwise
        // look deleted, and their rows would be removed.
        EXPECT_THROW(awaitTask(library->sync()), LibrarySyncError);
        EXPECT_EQ(library->songList, before);
        EXPECT_EQ(library->songMap, beforeMap);
        EXPECT_TRUE(library->isSynced);
        EXPECT_EQ(awaitTask(library->db.countRows()), 2600);
    }

    // A server that really is empty empties the library.
    client = std::make_shared<FakeStreamClient>(SourceType::navidrome);
    // A client with no songs whose answers work. Here the empty first page is a real answer, so
    // the library and the table are emptied, unlike in the failed count above.
    streamClient() = client;
    awaitTask(library->sync());
    EXPECT_TRUE(library->songList.isEmpty());
    EXPECT_EQ(awaitTask(library->db.countRows()), 0);
}

TEST_F(StreamSyncTest, AServerThatCountsNothingIsPagedUntilAShortPage) {
    // A Subsonic server of API 1.10 reports a scan count of 0 while it holds 2500 songs.
    FakeSubsonicServer server;
    server.api110 = true;
    ASSERT_TRUE(server.start());
    for (int i = 0; i < 2500; ++i)
        server.songs.append(FakeSubsonicServer::song(QStringLiteral("n%1").arg(i), QStringLiteral("Song %1").arg(i)));
    setSourceType(SourceType::navidrome);
    streamClient() = std::make_shared<NavidromeClient>(server.url(), server.user, server.password);
    auto library = std::make_shared<Library>();
    setLibrary(library);
    awaitTask(library->sync());
    ASSERT_EQ(library->songList.size(), 2500);
    EXPECT_EQ(library->songList.last()->id, "n2499");
    EXPECT_EQ(awaitTask(library->db.countRows()), 2500);
    QStringList offsets;
    for (const RecordedRequest& r : server.http.requests()) {
        if (r.path == "/rest/search3.view")
            offsets.append(r.queryValue("songOffset"));
    }
    // With no usable count the pages are asked for one after another. The third brings 500 songs,
    // less than the 1000 asked for, which marks the end without a further request.
    EXPECT_EQ(offsets, (QStringList{"0", "1000", "2000"}));
}

TEST_F(StreamSyncTest, RepeatedIdsAreSkippedAndEveryRecordIsNew) {
    auto library = streamLibrary(SourceType::navidrome, 1500);
    awaitTask(library->sync());
    // Kept to show that the next sync builds new records for a streaming source, even for songs
    // that have not changed.
    const SongPtr first = library->songMap.value("s3");
    client->repeated = {"s3", "s4"};  // page 1 repeats two ids of page 0
    awaitTask(library->sync());
    // A repeated id must not count as another song: two additional entries would give 1502 in the
    // list, and the ids would no longer be unique in the table.
    EXPECT_EQ(library->songList.size(), 1500);
    EXPECT_EQ(awaitTask(library->db.countRows()), 1500);
    EXPECT_NE(library->songMap.value("s3"), first);
    EXPECT_EQ(library->songList[3], library->songMap.value("s3"));
}

TEST_F(StreamSyncTest, FeiniuPlayCountsCarryOver) {
    auto library = streamLibrary(SourceType::feiniu, 3);
    awaitTask(library->sync());
    // Changed in memory only and not stored, so the value that survives has to come from the old
    // record when the new one is built.
    library->songMap.value("s1")->playCount = 5;
    library->songMap.value("s1")->lastPlayed = kBase;
    awaitTask(library->sync());
    EXPECT_EQ(library->songMap.value("s1")->playCount, 5);
    EXPECT_EQ(library->songMap.value("s1")->lastPlayed, kBase);
    // The neighbour was never played and must stay so. The old counts are matched by id and not
    // given to all songs.
    EXPECT_EQ(library->songMap.value("s2")->playCount, 0);
    EXPECT_FALSE(library->songMap.value("s2")->lastPlayed.has_value());
    const QList<MetadataItem> rows = awaitTask(library->db.selectPage(10, 0));
    ASSERT_EQ(rows.size(), 3);
    // The second row is s1, as the rows follow the order of the server. The count taken over is
    // therefore in the table too and outlasts a restart.
    EXPECT_EQ(rows[1].playCount, 5);
}

TEST_F(StreamSyncTest, NoClientEmptiesTheLibrary) {
    auto library = streamLibrary(SourceType::emby, 3);
    awaitTask(library->sync());
    ASSERT_EQ(library->songList.size(), 3);
    // No client means that no server is set up any more, which is not the same as a server that
    // fails: the sync does not throw, and the old songs are removed from the list, the map and the
    // table.
    streamClient() = nullptr;
    awaitTask(library->sync());
    EXPECT_TRUE(library->songList.isEmpty());
    EXPECT_TRUE(library->songMap.isEmpty());
    EXPECT_EQ(awaitTask(library->db.countRows()), 0);
}
