// JSON files, log format and the small general helpers.

#include "await_task.h"
#include "temp_app_dir.h"
#include "unreadable_file.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "core/path_utils.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Checks how the program keeps its data on disk, and two pure helpers that compare version strings
// and format durations. The fixtures derive from a temporary application directory, and the tests
// read back raw bytes, modes and log text instead of trusting return values alone. The application
// directory, the global logger and the umask are process-wide state, so a test sets them before it
// calls the code that depends on them. Tasks returned by the coroutine readers are run to their
// end through awaitTask, which lets the checks read in plain order.
class JsonFiles : public test::TempAppDir {};

// One row of the table below: what is on disk before the read, which reader is used, and whether
// the old bytes must survive.
struct BadJsonCase {
    const char* name;
    QByteArray content;  // empty name of content and `missing` = no file at all
    bool missing;
    // Picks both the reader and the content expected after the reset: "[]" for true, "{}" for
    // false.
    bool list;
    bool keepsCorrupt;  // a copy of the old content is left as .corrupt
};

// All bad input ends the same way: the caller gets an empty value, the file holds valid empty JSON
// and one kind of log line names it. Only the .corrupt copy differs: a missing or empty file has
// nothing to keep, so none appears. For example, "{}" read as a list is valid JSON of the wrong
// kind, so it is copied to .corrupt and replaced by "[]".
TEST_F(JsonFiles, BadContentIsLoggedKeptAsideAndReset) {
    const BadJsonCase cases[] = {
        {"missing map", {}, true, false, false},
        {"missing list", {}, true, true, false},
        {"empty map file", "", false, false, false},
        {"list in map file", "[]", false, false, true},
        {"map in list file", "{}", false, true, true},
        {"not json", "{\"a\": ", false, false, true},
        {"scalar", "42", false, true, true},
        {"binary junk", QByteArray("\xff\xfe\x00\x01", 4), false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("cfg/%1.json").arg(QString::fromLatin1(c.name)));
        if (!c.missing)
            test::writeAll(file, c.content);
        // The logger is shared by the whole process and its text keeps growing. Remembering the
        // length here limits the search below to what this case logged.
        const qsizetype logBefore = logger().logText().size();
        if (c.list) {
            EXPECT_TRUE(test::awaitTask(readJsonListFile(file)).isEmpty());
            EXPECT_EQ(test::readAll(file), "[]");
        } else {
            EXPECT_TRUE(readJsonMapFileSync(file).isEmpty());
            EXPECT_EQ(test::readAll(file), "{}");
        }
        const QString logged = logger().logText().mid(logBefore);
        EXPECT_TRUE(logged.contains(QStringLiteral("] Corrupted JSON file ") + file + QStringLiteral(", resetting: ")))
            << logged.toStdString();
        EXPECT_EQ(QFileInfo::exists(file + ".corrupt"), c.keepsCorrupt);
        if (c.keepsCorrupt) {
            EXPECT_EQ(test::readAll(file + ".corrupt"), c.content);
        }
    }
}

// Reading good content must have no side effect, so the map is compared byte for byte afterwards,
// including its spacing, which a parse and rewrite could change.
TEST_F(JsonFiles, GoodContentIsReturnedAndLeftAlone) {
    const QString map = path("a/map.json");
    const QString list = path("a/list.json");
    test::writeAll(map, R"({"sort": 3, "name": "歌"})");
    test::writeAll(list, R"(["b", "a"])");
    const QJsonObject object = test::awaitTask(readJsonMapFile(map));
    EXPECT_EQ(object.value("sort").toInt(), 3);
    EXPECT_EQ(object.value("name").toString(), QStringLiteral("歌"));
    const QJsonArray array = test::awaitTask(readJsonListFile(list));
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].toString(), "b");
    EXPECT_EQ(test::readAll(map), R"({"sort": 3, "name": "歌"})");

    // A write puts a new file in place instead of rewriting the old one: a hard link to
    // the old file keeps the old content.
    const QString old = path("a/map.old");
    // Both names now refer to the same inode. Writing into the existing file would change the
    // content seen through both, while replacing it leaves the old inode to this second name.
    ASSERT_EQ(::link(QFile::encodeName(map).constData(), QFile::encodeName(old).constData()), 0);
    ASSERT_TRUE(writeJsonFile(map, QJsonObject{{"sort", 4}}));
    EXPECT_EQ(test::awaitTask(readJsonMapFile(map)).value("sort").toInt(), 4);
    EXPECT_EQ(test::readAll(old), R"({"sort": 3, "name": "歌"})");
}

// Failing to read says nothing about the content, so a reset here would destroy good data. The
// plain readers still return an empty value, just as they do for a corrupt file; only the
// IfReadable variant lets a caller tell the two apart.
TEST_F(JsonFiles, UnreadableFileIsNeverOverwritten) {
    const QString map = path("locked.json");
    const QString list = path("locked-list.json");
    test::writeAll(map, R"({"keep": true})");
    test::writeAll(list, R"(["keep"])");
    {
        // The locks last until the end of this block, because the checks after it have to read the
        // files again.
        test::UnreadableFile lockedMap(map), lockedList(list);
        // Permission bits do not stop every user, root for one, so without a working lock the
        // checks would prove nothing.
        if (!lockedMap.holds())
            GTEST_SKIP() << "files cannot be made unreadable here";
        EXPECT_TRUE(readJsonMapFileSync(map).isEmpty());
        EXPECT_TRUE(test::awaitTask(readJsonListFile(list)).isEmpty());
        // The caller that must not take the empty list for the content is told.
        EXPECT_FALSE(test::awaitTask(readJsonListFileIfReadable(list)).has_value());
    }
    EXPECT_EQ(test::readAll(map), R"({"keep": true})");
    EXPECT_EQ(test::readAll(list), R"(["keep"])");
    EXPECT_FALSE(QFileInfo::exists(map + ".corrupt"));
    // An optional without a value never equals an array, so this one comparison checks both that
    // the read succeeded and what it returned.
    EXPECT_EQ(test::awaitTask(readJsonListFileIfReadable(list)), QJsonArray({"keep"}));
}

TEST_F(JsonFiles, AnUnreadablePathIsLeftAloneEvenForRoot) {
    // A directory where the file should be cannot be opened by anyone: an I/O failure, not
    // bad content, so nothing is reset or kept aside.
    const QString file = path("cfg/dir.json");
    // The directory takes the very name the readers will try to open as a file.
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_TRUE(readJsonMapFileSync(file).isEmpty());
    EXPECT_TRUE(test::awaitTask(readJsonListFile(file)).isEmpty());
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_FALSE(QFileInfo::exists(file + ".corrupt"));
}

// The flag chooses between "[]" for true and "{}" for false, and missing parent directories are
// created on the way.
TEST_F(JsonFiles, InitFileCreatesOnlyMissingFiles) {
    const QString list = path("deep/er/list.json");
    const QString empty = path("empty.json");
    initFile(list, true);
    EXPECT_EQ(test::readAll(list), "[]");
    initFile(path("map.json"), false);
    EXPECT_EQ(test::readAll(path("map.json")), "{}");
    // An existing file counts as present even with zero bytes. Unlike the readers, which reset an
    // empty file to "{}" or "[]", initFile leaves it empty.
    test::writeAll(empty, "");
    initFile(empty, false);
    EXPECT_TRUE(QFileInfo::exists(empty));
    EXPECT_EQ(test::readAll(empty), "");
}

// The per-source paths sit in a directory named after the source, below the application directory.
// The two name functions are not inverses: one returns the name with a "SourceType." prefix, the
// other accepts the bare name, with matching case.
TEST_F(JsonFiles, PerSourcePaths) {
    EXPECT_EQ(getDirPathFrom(SourceType::feiniu), dir.path() + "/feiniu");
    EXPECT_EQ(getPlaylistConfigPath(SourceType::local), dir.path() + "/local/playlist_config");
    EXPECT_EQ(getSyncedFilePath(SourceType::emby), dir.path() + "/emby/synced.keep");
    EXPECT_EQ(getCachesPath(SourceType::webdav), dir.path() + "/webdav/caches");
    EXPECT_EQ(sourceTypeToString(SourceType::navidrome), "SourceType.navidrome");
    EXPECT_EQ(sourceTypeFromName("emby"), SourceType::emby);
    EXPECT_FALSE(sourceTypeFromName("Emby").has_value());
}

// The modes of what the program creates, whatever the process's umask lets through.
class PrivateFiles : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        // With this mask an ordinary new file gets 0666 & ~022 = 0644 and a directory 0755. A mode
        // of 0600 or 0700 can then only come from the code under test, not from the environment of
        // the test run.
        m_umask = ::umask(022);
        setAppSupportDir(path("data"));  // made by the code under test
    }
    void TearDown() override { ::umask(m_umask); }

    // Returns just the nine permission bits, without the file type. A failed stat is reported here
    // and yields 0 from the zeroed struct, which matches none of the expected modes. EXPECT is
    // needed because ASSERT cannot be used in a function that returns a value.
    static unsigned modeOf(const QString& file) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        return st.st_mode & 0777;
    }

    // The mask belongs to the whole process, so the previous one is kept here and put back for the
    // tests that follow.
    mode_t m_umask = 0;
};

// Privacy depends on the place and on whether the file is new: new entries below the data
// directory get 0700 or 0600, while entries outside it follow the umask.
TEST_F(PrivateFiles, DirectoriesAndFilesArePrivateFromTheFirstWrite) {
    const QString data = appSupportDir();
    ASSERT_TRUE(writeFileAtomically(data + "/local/playlist_config/a.json", "[]"));
    // The single write above had to create all three levels, so each is checked, not just the
    // innermost.
    for (const QString& dir : {data, data + "/local", data + "/local/playlist_config"})
        EXPECT_EQ(modeOf(dir), 0700u) << dir.toStdString();
    EXPECT_EQ(modeOf(data + "/local/playlist_config/a.json"), 0600u);

    // A copy kept aside is new, so private too.
    const QString old = data + "/setting.json";
    test::writeAll(old, "{");
    ASSERT_TRUE(keepCorruptCopy(old));
    EXPECT_EQ(modeOf(old + ".corrupt"), 0600u);

    Logger log;
    log.initSync();
    EXPECT_EQ(modeOf(data + "/logs"), 0700u);
    EXPECT_EQ(modeOf(log.filePath()), 0600u);

    // A file that exists keeps its mode (a song whose tags are rewritten), and outside the
    // data directory nothing new is made private.
    const QString song = path("music/a.mp3");
    test::writeAll(song, "old");
    // Fixes the starting mode, so that the same value after the rewrite shows it was preserved.
    ASSERT_EQ(modeOf(song), 0644u);
    ASSERT_TRUE(writeFileAtomically(song, "new"));
    EXPECT_EQ(modeOf(song), 0644u);
    ASSERT_TRUE(writeFileAtomically(path("music/new/b.mp3"), "new"));
    EXPECT_EQ(modeOf(path("music/new")), 0755u);
    EXPECT_EQ(modeOf(path("music/new/b.mp3")), 0644u);
}

TEST_F(PrivateFiles, StartUpClosesWhatAnEarlierVersionLeftOpenOnce) {
    // As an earlier version left it: everything readable by others.
    const QString data = appSupportDir();
    test::writeAll(data + "/config.json", "{}");
    test::writeAll(data + "/local/caches/song", "x");
    for (const QString& dir : {data, data + "/local", data + "/local/caches"})
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    const QString outside = path("music.mp3");
    test::writeAll(outside, "x");
    // The link lies inside the data directory but its target does not. A chmod through the link
    // would turn the target's 0644 into 0600.
    ASSERT_TRUE(QFile::link(outside, data + "/link.mp3"));

    makeAppSupportDirPrivate();
    for (const QString& dir : {data, data + "/local", data + "/local/caches"})
        EXPECT_EQ(modeOf(dir), 0700u) << dir.toStdString();
    EXPECT_EQ(modeOf(data + "/config.json"), 0600u);
    EXPECT_EQ(modeOf(data + "/local/caches/song"), 0600u);
    EXPECT_EQ(modeOf(outside), 0644u);  // a link is not followed

    // Once private, later starts walk nothing: a file opened since stays as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/config.json").constData(), 0644), 0);
    makeAppSupportDirPrivate();
    EXPECT_EQ(modeOf(data + "/config.json"), 0644u);
}

class LoggerFormat : public test::TempAppDir {};

// The file name has a resolution of one second and drops the 204 milliseconds, while the timestamp
// keeps them. Single digits are padded, so 9:05:01 becomes 09_05_01.
TEST_F(LoggerFormat, FileNameAndLineFormat) {
    const QDateTime start(QDate(2031, 3, 7), QTime(9, 5, 1, 204));
    EXPECT_EQ(Logger::fileNameFor(start), "2031_03_07_09_05_01.txt");
    EXPECT_EQ(Logger::timestamp(start), "2031-03-07T09:05:01.204");

    Logger log;
    log.initSync();
    // A line break inside a message is written as it is; the second line gets no timestamp of its
    // own.
    log.output("two\nlines");
    EXPECT_TRUE(log.filePath().startsWith(dir.path() + "/logs/"));
    EXPECT_TRUE(QRegularExpression(R"(/\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d\.txt$)").match(log.filePath()).hasMatch());
    const QString text = QString::fromUtf8(test::readAll(log.filePath()));
    EXPECT_EQ(text, log.logText());
    // Without the multiline option, ^ and $ anchor the whole text, so it must consist of exactly
    // the init entry and this one message.
    const QRegularExpression line(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\] App init\n\[[^\]]+\] two\nlines\n$)");
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
}

TEST_F(LoggerFormat, SameSecondAppendsAndFailingWriteKeepsText) {
    Logger first;
    first.initSync();
    Logger second;
    second.initSync();
    // The clock may pass into the next second between the two initSync calls, which gives two
    // different names. The count is therefore checked only when the names agree; two init lines
    // then show that the second logger appended instead of truncating.
    if (first.filePath() == second.filePath()) {
        EXPECT_EQ(QString::fromUtf8(test::readAll(first.filePath())).count("] App init\n"), 2);
    }

    // "logs" cannot be created below a plain file: the line still reaches logText.
    test::writeAll(dir.path() + "/plain-file", "x");
    setAppSupportDir(dir.path() + "/plain-file");
    Logger blocked;
    blocked.initSync();
    blocked.output("still kept");
    EXPECT_TRUE(blocked.logText().endsWith("] still kept\n"));
}

// What writes cut short by a kill leave behind goes at the next start; the files they
// were writing, and anything else that merely looks alike, stay.
TEST_F(JsonFiles, StaleTemporariesOfOurWritersAreRemovedAtStartUp) {
    const QString data = appSupportDir();
    const QString digest = "0123456789abcdef0123456789abcdef";
    // Names a cut-off write can leave: a known file name or a 32-digit digest followed by a dot
    // and six letters or digits, or a digest with plain ".part".
    const QStringList stale{"play_state.json.Ab12Cd",
                            "local/playlist_config/Road.json.x9Y8z7",
                            "webdav/caches/" + digest + ".part",
                            "webdav/caches/" + digest + ".part.Q1w2E3",
                            "local/lyrics/" + digest + ".abc123",
                            "local/library_config/metadata.db.corrupt.Zz00Zz",
                            "fonts/Nice.ttf.AbCdEf",
                            "synced.keep.000000"};
    // Near misses: "toolong7" has eight characters and "sh0rt" five, "notes" is not a name the
    // program writes, and in "Mix.abcdef.json" the six characters are not at the end.
    const QStringList kept{"play_state.json",
                           "local/playlist_config/Road.json",
                           "local/playlist_config/Mix.abcdef.json",  // a playlist named "Mix.abcdef"
                           "webdav/caches/" + digest,
                           "local/library_config/metadata.db",
                           "local/library_config/metadata.db-journal",
                           "notes.abcdef",
                           "play_state.json.toolong7",
                           "play_state.json.sh0rt"};
    for (const QString& name : stale + kept)
        test::writeAll(data + "/" + name, "x");
    // The result is the number of files removed, here 8, so a wrongly removed file would show up
    // in the count as well.
    EXPECT_EQ(removeStaleTemporaries(), stale.size());
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(data + "/" + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(data + "/" + name)) << name.toStdString();
    EXPECT_EQ(removeStaleTemporaries(), 0);
}

TEST(GeneralHelpers, CompareVersion) {
    const struct {
        const char* a;
        const char* b;
        std::optional<int> expected;
    } cases[] = {
        {"4.6", "4.6.0", 0}, {"4.10.0", "4.9.9", 1},   {"4.0.1", "4.2.0", -1},       {"4.6.1", "4.6.1", 0},
        {"5", "4.99.99", 1}, {"4.6.1", "4.6.1.1", -1}, {"4.x", "4.6", std::nullopt}, {"", "1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersion(c.a, c.b), c.expected);
    }
}

// Fractions of a second are cut, not rounded: 59999 ms gives 00:59. Minutes do not carry over into
// hours, so 125 minutes gives 125:00.
TEST(GeneralHelpers, FormatDuration) {
    const struct {
        std::chrono::milliseconds duration;
        const char* text;
    } cases[] = {
        {0ms, "00:00"}, {3min + 5900ms, "03:05"}, {65min + 3s, "65:03"}, {125min, "125:00"}, {59999ms, "00:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDuration(c.duration), c.text);
}

}  // namespace
