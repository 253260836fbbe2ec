// Finding a song's lyric text: tags, sidecar files, encodings, the lyric cache and the
// server and WebDAV hooks.

#include "await_task.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "lyrics/lyrics_loader.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Runs setParsedLyrics for songs from each kind of source and checks which lyric text wins, by
// looking at the first parsed line. The fixture supplies song records with optional tag lyrics and
// a path. Server and WebDAV access is replaced by hooks that the tests fill with their own
// coroutines, which also record what was asked for. Source type, language and hooks are global
// state, so each test selects its source before it loads anything.
class LyricsLoader : public test::TempAppDir {
protected:
    // The base prepares the temporary folder first. The language is then fixed to English, because
    // the placeholder lines are compared as literal text.
    void SetUp() override {
        TempAppDir::SetUp();
        localeNotifier().setValue(QStringLiteral("en"));
    }
    // The hooks capture local variables of the test body by reference. They must be dropped here,
    // as those variables no longer exist when the next test runs.
    void TearDown() override {
        lyricSourceHooks() = {};
        localeNotifier().setValue(QString());
    }

    // Without a path the record stands for a server song known only by its id. The 60 s duration
    // is far beyond the time tags used in these tests.
    SongPtr song(const QString& id, std::optional<QString> tagLyrics = std::nullopt,
                 std::optional<QString> path = std::nullopt) {
        SongTags tags;
        tags.lyrics = std::move(tagLyrics);
        tags.duration = 60s;
        return std::make_shared<Song>(std::move(tags), id, SongFields{.path = path});
    }

    static QString firstLine(const SongPtr& s) {
        if (!s->parsedLyrics || s->parsedLyrics->lines.empty())
            return QStringLiteral("<none>");
        return s->parsedLyrics->lines.front().text;
    }

    static int countLines(const QString& text) { return int(text.count(u'\n')); }
};

// One song with the files around it. An absent tag and an empty tag are separate inputs, and both
// fall through to the sidecars.
struct LocalCase {
    const char* name;
    std::optional<QString> tagLyrics;
    const char* songFile;  // relative to the case's folder
    // Raw bytes instead of text, because several cases depend on the exact encoding of the file.
    std::vector<std::pair<const char*, QByteArray>> files;
    const char* expected;
    // Lines added to the log by this load: 1 when a file had to be read as GBK, 2 when that failed
    // too.
    int logLines;
};

TEST_F(LyricsLoader, LocalTagsAndSidecars) {
    setSourceType(SourceType::local);
    const QByteArray ttml = "<tt><body><p begin=\"1s\">ttml</p></body></tt>";
    // Tag lyrics come first, then .lrc, .ttml and .xml. A sidecar that is blank or cannot be
    // decoded does not end the search, so a .ttml next to it is still used. Text that decodes but
    // has no time tags does end it, with the parsing failure as the result. In the GBK case the
    // bytes C4 E3 BA C3 are the two characters 你好.
    const LocalCase cases[] = {
        {"tag first",
         QStringLiteral("[00:01.00]from tag"),
         "song.flac",
         {{"song.lrc", "[00:01.00]from file"}},
         "from tag",
         0},
        {"empty tag uses the sidecar", QString(), "song.flac", {{"song.lrc", "[00:01.00]lrc"}}, "lrc", 0},
        {"lrc before ttml", std::nullopt, "song.flac", {{"song.lrc", "[00:01.00]lrc"}, {"song.ttml", ttml}}, "lrc", 0},
        {"blank lrc falls to ttml", std::nullopt, "song.flac", {{"song.lrc", " \n\t"}, {"song.ttml", ttml}}, "ttml", 0},
        {"xml last",
         std::nullopt,
         "song.mp3",
         {{"song.xml", "<?xml version=\"1.0\"?>\n<tt><p begin=\"1s\">xml</p></tt>"}},
         "xml",
         0},
        {"GBK", std::nullopt, "song.flac", {{"song.lrc", "[00:01.00]\xC4\xE3\xBA\xC3"}}, "你好", 1},
        {"neither UTF-8 nor GBK",
         std::nullopt,
         "song.flac",
         {{"song.lrc", "[00:01.00]\x81\x7F"}},
         "There are no lyrics",
         2},
        // Bytes GBK does not define (0x80, 0xFF): a UTF-16 file with its byte-order mark is
        // no GBK text and leaves the next sidecar its turn.
        {"UTF-16 is not GBK",
         std::nullopt,
         "song.flac",
         {{"song.lrc", QByteArray("\xFF\xFE[\x00"
                                  "0\x00"
                                  "0\x00:\x00"
                                  "0\x00"
                                  "1\x00]\x00x\x00",
                                  20)},
          {"song.ttml", ttml}},
         "ttml",
         2},
        {"a lone 0x80 is not GBK",
         std::nullopt,
         "song.flac",
         {{"song.lrc", "[00:01.00]\x80"}},
         "There are no lyrics",
         2},
        {"extension only in the last segment",
         std::nullopt,
         "My.Album/track",
         {{"My.Album/track.lrc", "[00:01.00]dotted"}, {"My.lrc", "[00:01.00]wrong"}},
         "dotted",
         0},
        {"no sidecar", std::nullopt, "song.flac", {{"other.lrc", "[00:01.00]x"}}, "There are no lyrics", 0},
        {"byte-order mark in a sidecar",
         std::nullopt,
         "song.flac",
         {{"song.lrc", "\xEF\xBB\xBF[00:01.00]first\n[00:02.00]second"}},
         "first",
         0},
        {"byte-order mark in the tag",
         QString(QChar(0xFEFF)) + QStringLiteral("[00:01.00]first"),
         "song.flac",
         {},
         "first",
         0},
        {"unparsable text", std::nullopt, "song.flac", {{"song.lrc", "just words"}}, "Lyrics parsing failed", 0},
    };
    for (const LocalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so that the sidecars of one case cannot be found by
        // another.
        const QString folder = path(QStringLiteral("music/") + QString::fromUtf8(c.name));
        for (const auto& [file, bytes] : c.files)
            test::writeAll(folder + u'/' + QString::fromUtf8(file), bytes);
        // For "My.Album/track" the folder name holds the only dot. Cutting at it would look for
        // "My.lrc", which is there as a decoy with the text "wrong".
        const QString songPath = folder + u'/' + QString::fromUtf8(c.songFile);
        const SongPtr s = song(songPath, c.tagLyrics, songPath);
        // The log is shared by all the cases, so only its growth during this load is counted.
        const QString logBefore = logger().logText();
        test::awaitTask(setParsedLyrics(s));
        EXPECT_EQ(firstLine(s), QString::fromUtf8(c.expected));
        EXPECT_EQ(countLines(logger().logText()) - countLines(logBefore), c.logLines);
    }
}

TEST_F(LyricsLoader, PlaceholdersInTheActiveLanguageAndParsedOnce) {
    setSourceType(SourceType::local);
    // Replaces the English set in SetUp, so both placeholders must follow the language in force
    // when the lyrics are parsed.
    localeNotifier().setValue(QStringLiteral("zh"));
    const SongPtr none = song(path("a.flac"), std::nullopt, path("a.flac"));
    test::awaitTask(setParsedLyrics(none));
    EXPECT_EQ(firstLine(none), "暂无歌词");
    // The tag holds text but no time tag, which is a parsing failure and not a lack of lyrics.
    const SongPtr bad = song(path("b.flac"), QStringLiteral("words"), path("b.flac"));
    test::awaitTask(setParsedLyrics(bad));
    EXPECT_EQ(firstLine(bad), "歌词解析失败");

    // Parsed lyrics stay until someone clears them.
    const auto parsed = bad->parsedLyrics;
    // Changing the text alone does not trigger a new parse.
    bad->setLyrics(QStringLiteral("[00:01.00]new"));
    test::awaitTask(setParsedLyrics(bad));
    // Compares the pointers, so a fresh parse with an equal result would fail here too.
    EXPECT_EQ(bad->parsedLyrics, parsed);
}

TEST_F(LyricsLoader, ServerLyricsAreCachedUnlessEmpty) {
    setSourceType(SourceType::navidrome);
    QString answer;
    QStringList asked;
    // Reads the answer at the time of the call, so the test can change what the server says
    // between loads. The recorded ids show how often it was really asked.
    lyricSourceHooks().getLyricsById = [&](QString id) -> QCoro::Task<QString> {
        asked.append(id);
        co_return QString(answer);
    };
    const SongPtr s = song(QStringLiteral("nd-1"));
    // The cache path is dereferenced below, so it has to exist for a song of this source.
    ASSERT_TRUE(s->lyricCachePath());

    // An empty answer shows the placeholder but writes no cache file, so lyrics added on the
    // server later can still be found.
    test::awaitTask(setParsedLyrics(s));
    EXPECT_EQ(firstLine(s), "There are no lyrics");
    EXPECT_FALSE(QFileInfo::exists(*s->lyricCachePath()));

    answer = QString(QChar(0xFEFF)) + QStringLiteral("[00:01.00]served\n[00:02.00]more");
    // Loading returns early while parsed lyrics are present, so they are cleared to force a new
    // lookup.
    s->parsedLyrics.reset();
    test::awaitTask(setParsedLyrics(s));
    EXPECT_EQ(firstLine(s), "served");
    // The cache holds the answer as it came, byte-order mark included, although the parsed first
    // line is free of it.
    EXPECT_EQ(test::readAll(*s->lyricCachePath()), answer.toUtf8());

    answer = QStringLiteral("[00:01.00]changed");
    s->parsedLyrics.reset();
    test::awaitTask(setParsedLyrics(s));
    EXPECT_EQ(firstLine(s), "served");
    // Two requests for three loads: the empty answer and the first real one. The third load took
    // the cached text, so "changed" was never seen.
    EXPECT_EQ(asked, (QStringList{"nd-1", "nd-1"}));

    // Without a client there is nothing to ask.
    lyricSourceHooks().getLyricsById = nullptr;
    // A new id, because nd-1 would be answered from its cache file even without a hook.
    const SongPtr other = song(QStringLiteral("nd-2"));
    test::awaitTask(setParsedLyrics(other));
    EXPECT_EQ(firstLine(other), "There are no lyrics");
}

TEST_F(LyricsLoader, EmbyUsesTagLyricsOnly) {
    setSourceType(SourceType::emby);
    int asked = 0;
    // Would supply usable lyrics if it were called, so a wrong lookup shows up both in the text
    // and in the counter.
    lyricSourceHooks().getLyricsById = [&](QString) -> QCoro::Task<QString> {
        ++asked;
        co_return QStringLiteral("[00:01.00]server");
    };
    const SongPtr tagged = song(QStringLiteral("e1"), QStringLiteral("[00:01.00]emby"));
    const SongPtr untagged = song(QStringLiteral("e2"));
    test::awaitTask(setParsedLyrics(tagged));
    test::awaitTask(setParsedLyrics(untagged));
    EXPECT_EQ(firstLine(tagged), "emby");
    EXPECT_EQ(firstLine(untagged), "There are no lyrics");
    EXPECT_EQ(asked, 0);
}

TEST_F(LyricsLoader, WebDavSidecarIsDownloadedOnceAndFailuresLeaveNothing) {
    setSourceType(SourceType::webdav);
    QStringList remotes;
    lyricSourceHooks().webDavDownload = [&](QString savePath, QString remote) -> QCoro::Task<bool> {
        remotes.append(remote);
        // Writes a file and still reports failure. The loader has to go by the returned value,
        // since the mere presence of a file proves nothing.
        if (remote.endsWith(QLatin1String(".lrc"))) {
            test::writeAll(savePath, "<html>half an error page");  // a broken transfer
            co_return false;
        }
        test::writeAll(savePath, "<tt><p begin=\"1s\">from webdav</p></tt>");
        co_return true;
    };
    // The hook stands in for the transfer, so nothing has to listen at this address.
    const QString url = QStringLiteral("http://127.0.0.1:1/dav/My.Album/song.flac");
    const SongPtr s = song(url, std::nullopt, url);
    test::awaitTask(setParsedLyrics(s));
    EXPECT_EQ(firstLine(s), "from webdav");
    // The .lrc is tried first and the .ttml only after it failed. The dot in "My.Album" stays, as
    // only the last segment loses its extension.
    EXPECT_EQ(remotes,
              (QStringList{"http://127.0.0.1:1/dav/My.Album/song.lrc", "http://127.0.0.1:1/dav/My.Album/song.ttml"}));
    const QString cache = *s->lyricCachePath();
    EXPECT_EQ(test::readAll(cache), "<tt><p begin=\"1s\">from webdav</p></tt>");
    // The cache file is alone in its folder, so neither the broken .lrc nor a temporary file was
    // left behind.
    EXPECT_EQ(QDir(QFileInfo(cache).absolutePath()).entryList(QDir::Files), QStringList{QFileInfo(cache).fileName()});

    // A new record of the same song (a restart) reads the cache without downloading.
    const SongPtr again = song(url, std::nullopt, url);
    // The second record has no parsed lyrics but the same URL, and so finds the same cache file.
    // The count below stays at 2.
    test::awaitTask(setParsedLyrics(again));
    EXPECT_EQ(firstLine(again), "from webdav");
    EXPECT_EQ(remotes.size(), 2);

    // Every download failing leaves no cache file at all; tag lyrics need no download.
    const QString other = QStringLiteral("http://127.0.0.1:1/dav/other.flac");
    lyricSourceHooks().webDavDownload = [&](QString savePath, QString remote) -> QCoro::Task<bool> {
        remotes.append(remote);
        test::writeAll(savePath, "partial");
        co_return false;
    };
    const SongPtr failing = song(other, std::nullopt, other);
    test::awaitTask(setParsedLyrics(failing));
    EXPECT_EQ(firstLine(failing), "There are no lyrics");
    // Two requests from before plus three new ones, one for each sidecar extension.
    EXPECT_EQ(remotes.size(), 5);
    EXPECT_FALSE(QFileInfo::exists(*failing->lyricCachePath()));
    EXPECT_FALSE(QFileInfo::exists(*failing->lyricCachePath() + ".part"));
    // Uses the URL that has just failed and has no cache, so the text can only come from the tag.
    // The count stays at 5.
    const SongPtr tagged = song(other, QStringLiteral("[00:01.00]tag"), other);
    test::awaitTask(setParsedLyrics(tagged));
    EXPECT_EQ(firstLine(tagged), "tag");
    EXPECT_EQ(remotes.size(), 5);
}

// Works on the string alone, so neither the temporary folder nor a source type is needed. Only the
// last extension goes: "x.y.mp3" becomes "x.y", and dots in a folder or host name are left alone.
TEST(SidecarBase, StripsOnlyInTheLastSegment) {
    EXPECT_EQ(sidecarBase(QStringLiteral("/music/a.b/song.flac")), "/music/a.b/song");
    EXPECT_EQ(sidecarBase(QStringLiteral("/music/My.Album/track")), "/music/My.Album/track");
    EXPECT_EQ(sidecarBase(QStringLiteral("http://host.example/dav/x.y.mp3")), "http://host.example/dav/x.y");
    EXPECT_EQ(sidecarBase(QStringLiteral("http://host.example/dav/track")), "http://host.example/dav/track");
}

}  // namespace
