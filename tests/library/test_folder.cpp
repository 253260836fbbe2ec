// Music folders: scanning, the id list file, load, sync and shuffle.

#include "await_task.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "library/folder.h"
#include "library/library.h"
#include "library/library_services.h"
#include "settings/folder_scan_setting.h"
#include "songs/cover_picture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <unistd.h>

using namespace vestrel;

// Stands in the global namespace, where QString is declared, because googletest finds PrintTo by
// argument-dependent lookup. Failed comparisons then show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Every test works in an empty `music` folder with a local source and recursion off. The helpers
// cut `music` and the slash after it from paths and ids, so that tests compare short names; they
// suit only files below that folder.
class FolderTest : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        recursiveScanNotifier().setValue(false);
        music = path("music");
        QDir().mkpath(music);
    }
    void TearDown() override {
        setLibrary(nullptr);
        // The services are shared by the whole process. Resetting them also drops the lambdas of
        // the WebDAV test, which refer to local variables that no longer exist by now.
        libraryServices() = {};
        globalPictureList().clear();
        recursiveScanNotifier().setValue(false);
        setSourceType(SourceType::local);
    }
    // The content is not real audio, which is enough because the scan goes by name and file type
    // and does not read the tags.
    void touch(const QString& relative) { test::writeAll(music + "/" + relative, "x"); }
    // Keeps the order of the scan and does not sort, so comparing the result checks the order as
    // well as the set of files.
    QStringList scannedNames(Folder& folder) {
        QStringList names;
        for (const QString& p : folder.fileAndModified.keys())
            names << p.mid(music.size() + 1);
        return names;
    }
    // A library whose id map holds a record for each of these files of `music`.
    std::shared_ptr<Library> libraryWith(const QStringList& names) {
        auto library = std::make_shared<Library>();
        for (const QString& name : names) {
            const QString id = music + "/" + name;
            SongTags tags;
            library->songMap.insert(id, std::make_shared<Song>(tags, id, Song::Options{.path = id}));
        }
        // load() takes no song map, so the library has to be the current one for the folder to
        // find its songs.
        setLibrary(library);
        return library;
    }
    QStringList songNames(const Folder& folder) {
        QStringList names;
        for (const auto& song : folder.songs)
            names << song->id.mid(music.size() + 1);
        return names;
    }
    // Reads the file itself, not the folder's songs, to show what was really written. A missing or
    // malformed file gives an empty list.
    QStringList savedNames(const Folder& folder) {
        QStringList names;
        for (const auto& v : QJsonDocument::fromJson(test::readAll(folder.m_songIdListFile)).array())
            names << v.toString().mid(music.size() + 1);
        return names;
    }
    void save(const Folder& folder, const QStringList& names) {
        QJsonArray ids;
        for (const QString& name : names)
            ids << music + "/" + name;
        test::writeAll(folder.m_songIdListFile, QJsonDocument(ids).toJson());
    }
    QString music;
};

TEST_F(FolderTest, ScanPicksTheSupportedExtensionsCaseInsensitively) {
    // The first letters run from a to r, so this list is also the expected scan order.
    const QStringList all = {"a.mp2",  "b.mp3", "c.flac", "d.m4a",  "e.m4b", "f.m4r", "g.mp4", "h.aac", "i.wav",
                             "j.aiff", "k.aif", "l.ogg",  "m.opus", "n.ape", "o.mpc", "p.wv",  "q.spx", "r.MP3"};
    for (const QString& name : all)
        touch(name);
    // Only the text after the last dot counts, and it must match in full: "s.mp3.part" and
    // "v.mp3x" both fail. ".mp3" has no name in front of its extension.
    for (const char* skipped : {"s.mp3.part", "t.jpg", ".mp3", "u.wma", "noext", "v.mp3x"})
        touch(skipped);
    QDir().mkpath(music + "/dir.mp3");  // a directory with an audio name
    auto folder = std::make_shared<Folder>(music, music, false);
    test::awaitTask(folder->setFileAndModified());
    EXPECT_EQ(scannedNames(*folder), all);
    // One less than the 18 files above, as "r.MP3" repeats mp3 in capitals.
    EXPECT_EQ(supportedAudioExtensions().size(), 17);
    const QFileInfo info(music + "/b.mp3");
    EXPECT_EQ(folder->fileAndModified.value(music + "/b.mp3"), info.lastModified());
}

TEST_F(FolderTest, RecursionFollowsTheSettingAndSurvivesLinkLoops) {
    touch("top.mp3");
    touch("sub/inner.flac");
    touch("sub/deeper/deep.ogg");
    // `up` leads from `sub` back to `music`, so a walk that did not remember its directories would
    // go round through sub/up/sub/up.
    ASSERT_EQ(::symlink("..", QFile::encodeName(music + "/sub/up").constData()), 0);  // loop
    ASSERT_EQ(::symlink(QFile::encodeName(music + "/sub").constData(), QFile::encodeName(music + "/again").constData()),
              0);
    // Has an audio extension but no file behind it, so it must appear in neither scan.
    ASSERT_EQ(::symlink("missing.mp3", QFile::encodeName(music + "/broken.mp3").constData()), 0);
    auto folder = std::make_shared<Folder>(music + "/", music + "/", false);  // trailing slash as chosen

    test::awaitTask(folder->setFileAndModified());
    // The chosen path ends in a slash, yet the key has just one slash between folder and file.
    EXPECT_EQ(folder->fileAndModified.keys(), QStringList({music + "/top.mp3"}));

    recursiveScanNotifier().setValue(true);
    // "again" comes before "sub" in name order, so the shared directory is entered through the
    // link and its files are listed under again/. When the walk gets to `sub` it has already been
    // there and adds nothing.
    test::awaitTask(folder->setFileAndModified());
    // Each directory is walked once, whichever name reaches it first.
    EXPECT_EQ(folder->fileAndModified.keys(),
              QStringList({music + "/again/deeper/deep.ogg", music + "/again/inner.flac", music + "/top.mp3"}));
}

TEST_F(FolderTest, AFolderThatCannotBeListedFailsAndKeepsTheLastScan) {
    touch("a.mp3");
    auto folder = std::make_shared<Folder>(music, music, false);
    test::awaitTask(folder->setFileAndModified());
    QDir(music).removeRecursively();
    EXPECT_THROW(test::awaitTask(folder->setFileAndModified()), FolderScanError);
    // The failed scan threw before replacing the map, so the entry for a.mp3 from the first scan
    // is still there.
    EXPECT_EQ(folder->fileAndModified.size(), 1);

    if (geteuid() != 0) {  // root reads every folder
        touch("locked/b.mp3");
        QFile::setPermissions(music + "/locked", QFileDevice::WriteOwner);
        // Without recursion the scan would not open `locked` and would succeed. With it, a single
        // unreadable subfolder fails the whole scan instead of being left out.
        recursiveScanNotifier().setValue(true);
        EXPECT_THROW(test::awaitTask(folder->setFileAndModified()), FolderScanError);
        // Gives the rights back so that the folder can be listed and deleted during clean-up.
        QFile::setPermissions(music + "/locked",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(FolderTest, SyncKeepsTheSavedOrderAndAppendsNewSongsInScanOrder) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
        touch(name);
    const auto library = libraryWith({"a.mp3", "b.mp3", "c.mp3"});  // d was not read into the library
    auto folder = std::make_shared<Folder>(music, music, false);
    save(*folder, {"b.mp3", "gone.mp3", "a.mp3"});
    test::awaitTask(folder->setFileAndModified());
    // Saved b, gone, a against scanned a, b, c, d: b and a keep their saved order, gone.mp3 is
    // dropped because the scan did not find it, c is appended, and d stays out because the library
    // has no record of it.
    test::awaitTask(folder->sync(library->songMap));
    EXPECT_EQ(songNames(*folder), QStringList({"b.mp3", "a.mp3", "c.mp3"}));
    EXPECT_EQ(savedNames(*folder), QStringList({"b.mp3", "a.mp3", "c.mp3"}));
    EXPECT_TRUE(folder->isReady);
    // sync() takes out of the map the files that the saved list already named, here a and b. What
    // remains is what was new to the list: c, although it is now a song of the folder, and d.
    EXPECT_EQ(folder->fileAndModified.keys(), QStringList({music + "/c.mp3", music + "/d.mp3"}));

    // Load reads the saved order back; ids the library no longer holds are skipped.
    save(*folder, {"c.mp3", "zz.mp3", "a.mp3"});
    // A second Folder on the same path starts with no songs in memory, and creating it leaves the
    // existing list file as it is.
    auto loaded = std::make_shared<Folder>(music, music, false);
    test::awaitTask(loaded->load());
    EXPECT_EQ(songNames(*loaded), QStringList({"c.mp3", "a.mp3"}));
    // Compares pointers: the folder shares the library's Song objects and does not make its own.
    EXPECT_EQ(loaded->songs[0], currentLibrary()->songMap.value(music + "/c.mp3"));
}

TEST_F(FolderTest, ShuffleChangesOnlyTheFolderAndItsFile) {
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
    auto library = libraryWith(names);
    auto folder = std::make_shared<Folder>(music, music, false);
    // No music files are created in this test: load() needs only the id list and the library's
    // records.
    save(*folder, names);
    test::awaitTask(folder->load());
    folder->shuffle();
    // With 30 songs, the chance that a shuffle gives back the same order is 1 in 30!, so this
    // check does not fail by luck in practice.
    EXPECT_NE(songNames(*folder), names);
    EXPECT_EQ(savedNames(*folder), songNames(*folder));
    // libraryWith() fills only the song map, so anything in this list would have come from the
    // folder.
    EXPECT_TRUE(library->songList.isEmpty());
}

// The file name is the MD5 of the path exactly as given, so the same directory with and without a
// final slash has two separate lists. The flag, not the current source type, selects the webdav
// directory: the source is still local here.
TEST_F(FolderTest, IdListFilesAreNamedByTheTextAsChosenAndDeleted) {
    auto plain = std::make_shared<Folder>(music, music, false);
    auto slash = std::make_shared<Folder>(music + "/", music + "/", false);
    auto dav = test::awaitTask(Folder::from("/share/music", true));
    EXPECT_NE(plain->m_songIdListFile, slash->m_songIdListFile);
    EXPECT_EQ(plain->m_songIdListFile, appSupportDir() + "/local/folder_config/" + md5Hex(music) + ".json");
    EXPECT_EQ(dav->m_songIdListFile, appSupportDir() + "/webdav/folder_config/" + md5Hex("/share/music") + ".json");
    // Creating a Folder writes an empty list if there is none yet.
    EXPECT_EQ(test::readAll(plain->m_songIdListFile), "[]");
    plain->deleteFolder();
    EXPECT_FALSE(QFile::exists(plain->m_songIdListFile));
    plain->deleteFolder();  // already gone: nothing happens
}

TEST_F(FolderTest, WebDavScanGoesThroughTheClient) {
    setSourceType(SourceType::webdav);
    libraryServices().webDavCleanBaseUrl = [&] { return QStringLiteral("http://127.0.0.1:9"); };
    bool listable = true;
    bool askedRecursive = false;
    // Stands in for the client. A failure comes back inside the listing, not as an exception, so
    // it is the folder that has to turn it into a FolderScanError.
    libraryServices().webDavList = [&](QString path, bool recursive) -> QCoro::Task<std::optional<WebDavListing>> {
        askedRecursive = recursive;
        if (!listable)
            co_return WebDavListing{{}, WebDavListFailure{WebDavListFailure::Kind::notFound, 404, "gone"}};
        co_return WebDavListing{{
                                    {path + "/sub", true, std::nullopt},
                                    {path + "/sub/b.FLAC", false, QDateTime::fromMSecsSinceEpoch(5000)},
                                    {path + "/a.mp3", false, std::nullopt},
                                    {path + "/c.txt", false, std::nullopt},
                                },
                                std::nullopt};
    };
    auto library = std::make_shared<Library>();
    setLibrary(library);
    for (const char* p : {"/dav/m/a.mp3", "/dav/m/sub/b.FLAC"}) {
        // Library ids are the base address followed by the server path, while the scan's map is
        // keyed by the path alone. sync() has to bridge the two.
        const QString id = QStringLiteral("http://127.0.0.1:9") + QLatin1String(p);
        library->songMap.insert(id, std::make_shared<Song>(SongTags{}, id, Song::Options{.path = id}));
    }
    auto folder = test::awaitTask(Folder::from("/dav/m", true));
    recursiveScanNotifier().setValue(true);
    test::awaitTask(folder->setFileAndModified());
    EXPECT_TRUE(askedRecursive);
    // The directory and c.txt are dropped, and .FLAC passes in capitals. The order is the
    // server's, with sub/b.FLAC ahead of a.mp3, so nothing is sorted here.
    EXPECT_EQ(folder->fileAndModified.keys(), QStringList({"/dav/m/sub/b.FLAC", "/dav/m/a.mp3"}));
    // The listing gave no time for this file, and the scan stores the epoch in its place.
    EXPECT_EQ(folder->fileAndModified.value("/dav/m/a.mp3"), QDateTime::fromMSecsSinceEpoch(0));

    test::writeAll(folder->m_songIdListFile, R"(["http://127.0.0.1:9/dav/m/a.mp3"])");
    // The saved list names only a.mp3, so that song comes first although the scan found it second,
    // and b.FLAC is appended. Only b.FLAC, which was new to the list, stays in the map.
    test::awaitTask(folder->sync(library->songMap));
    ASSERT_EQ(folder->songs.size(), 2);
    EXPECT_EQ(folder->songs[0]->id, "http://127.0.0.1:9/dav/m/a.mp3");
    EXPECT_EQ(folder->songs[1]->id, "http://127.0.0.1:9/dav/m/sub/b.FLAC");
    EXPECT_EQ(folder->fileAndModified.keys(), QStringList({"/dav/m/sub/b.FLAC"}));

    listable = false;
    EXPECT_THROW(test::awaitTask(folder->setFileAndModified()), FolderScanError);
    // The one entry is the b.FLAC that sync() left; the failed listing did not clear it.
    EXPECT_EQ(folder->fileAndModified.size(), 1);
}

}  // namespace

namespace {

// The map keeps insertion order. Writing to an existing key changes the time but not the place, so
// "a" stays first; a removed key loses its place, so "b" comes back after "c".
TEST(FileAndModifiedOrder, ReplacingKeepsThePlaceAndReaddingGoesLast) {
    FileAndModified map;
    const QDateTime t1 = QDateTime::fromMSecsSinceEpoch(1000), t2 = QDateTime::fromMSecsSinceEpoch(2000);
    map.insert("a", t1);
    map.insert("b", t1);
    map.insert("c", t1);
    map.insert("a", t2);  // a later entry with the same path replaces the time
    EXPECT_EQ(map.keys(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(map.value("a"), t2);
    EXPECT_TRUE(map.remove("b"));
    // Removing a key that is not there returns false and changes nothing.
    EXPECT_FALSE(map.remove("b"));
    map.insert("b", t1);
    EXPECT_EQ(map.keys(), QStringList({"a", "c", "b"}));
    EXPECT_EQ(map.size(), 3);
}

}  // namespace
