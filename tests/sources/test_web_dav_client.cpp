// The WebDAV client against a real `rclone serve webdav` and, for answers rclone never
// gives, against the scripted server.

#include "await_task.h"
#include "fake_http_server.h"
#include "rclone_webdav_server.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "library/folder.h"
#include "library/library.h"
#include "library/library_services.h"
#include "service_wiring.h"
#include "settings/folder_scan_setting.h"
#include "sources/redirect_check.h"
#include "sources/web_dav_client.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>

using namespace vestrel;
using namespace vestrel::test;

namespace {

// The log lines written since the watch began.
class LogWatch {
public:
    // Only the length of the log so far is kept, so the watch sees whatever is appended later, by
    // any part of the process, and holds as long as the log just grows.
    LogWatch() : m_start(logger().logText().size()) {}
    QStringList lines() const {
        QStringList out;
        // The text up to the first "] " is the time stamp; later ones stay, so "[time] [WebDav] x"
        // becomes "[WebDav] x".
        for (const QString& line : logger().logText().mid(m_start).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out.append(line.section(QStringLiteral("] "), 1));  // without the time stamp
        return out;
    }
    qsizetype count(const QString& prefix) const {
        // lines() builds a new list on each call, and begin() and end() must come from the same
        // one.
        const QStringList all = lines();
        return std::count_if(all.begin(), all.end(), [&](const QString& l) { return l.startsWith(prefix); });
    }

private:
    qsizetype m_start;
};

// Drains a generator into a list. It goes in as a parameter because a coroutine keeps its
// parameters in its own frame, while captures live in the lambda object. The limit stops a walk
// that would go on without end.
QList<WebDavFile> collect(QCoro::AsyncGenerator<WebDavFile> generator, qsizetype limit = 100000) {
    return test::awaitTask([](QCoro::AsyncGenerator<WebDavFile> gen, qsizetype max) -> QCoro::Task<QList<WebDavFile>> {
        QList<WebDavFile> out;
        auto it = co_await gen.begin();
        // The step is taken before the size is checked, so with a limit of 2 the generator is
        // moved on to a third item, if it has one, which is then dropped.
        while (it != gen.end() && out.size() < max) {
            out.append(*it);
            co_await ++it;
        }
        co_return out;
    }(std::move(generator), limit));
}

QStringList pathsOf(const QList<WebDavFile>& files) {
    QStringList out;
    for (const auto& f : files)
        out.append(f.path);
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT leaves this function alone, so the caller goes on after a failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(WebDavClient, BaseUrlTable) {
    // Each row is an address as typed, then its scheme, host and port without the login, then the
    // decoded path without a trailing slash. A path of "/" becomes empty, so that a server path
    // can be appended without doubling the slash.
    const struct {
        QString baseUrl, clean, initial;
    } cases[] = {
        {"http://nas.local:5005/dav/", "http://nas.local:5005", "/dav"},
        {"http://nas.local/", "http://nas.local", ""},
        {"http://nas.local", "http://nas.local", ""},
        {"https://nas.local/My Music/", "https://nas.local", "/My Music"},
        {"https://nas.local/音乐/", "https://nas.local", "/音乐"},
        {"http://nas.local/My%20Music/%E9%9F%B3%E4%B9%90", "http://nas.local", "/My Music/音乐"},
        {"http://nas.local/a%23b/c%3Fd/100%25/", "http://nas.local", "/a#b/c?d/100%"},
        // Typed without escapes, "#", "?" and "%" stay part of the folder names.
        {"http://nas.local/Hits #1/Pop?/100% Hits/", "http://nas.local", "/Hits #1/Pop?/100% Hits"},
        {"https://user:pw@nas.local:8443/dav", "https://nas.local:8443", "/dav"},
        {"  http://nas.local/dav/  ", "http://nas.local", "/dav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseUrl.toStdString());
        const WebDavClient client(c.baseUrl, "u", "p");
        EXPECT_EQ(client.cleanBaseUrl(), c.clean);
        EXPECT_EQ(client.initialPath(), c.initial);
        EXPECT_EQ(client.baseUrl, c.baseUrl);
    }

    const WebDavClient client("http://nas.local:5005/dav/", "me", "pässword");
    EXPECT_EQ(client.headers(),
              (QHash<QString, QString>{{"authorization", "Basic " + QByteArray("me:pässword").toBase64()}}));
    // Request addresses are built from decoded paths, whether a server path or a song URL.
    EXPECT_EQ(client.urlOf("/dav/Hits #1/100% a?b.mp3").toString(QUrl::FullyEncoded),
              "http://nas.local:5005/dav/Hits%20%231/100%25%20a%3Fb.mp3");
    // A full address is taken as decoded text too: "#" becomes "%23" and does not cut off the name
    // as a fragment.
    EXPECT_EQ(client.urlOf("http://nas.local:5005/dav/歌 #2.flac").toString(QUrl::FullyEncoded),
              "http://nas.local:5005/dav/%E6%AD%8C%20%232.flac");
    EXPECT_EQ(client.urlOf("").toString(QUrl::FullyEncoded), "http://nas.local:5005");
    EXPECT_EQ(WebDavClient::propfindBody.size(), 97);
}

TEST(WebDavClient, HttpDates) {
    const QDateTime instant(QDate(2015, 10, 21), QTime(7, 28), Qt::UTC);
    // The first three rows are one instant in the three date forms HTTP knows: the fixed-length
    // one, the older one with a two-digit year (15 is 2015, 99 is 1999) and the C asctime one,
    // which pads a one-digit day with a space. A wrong zone, day 32, hour 24, an unknown month or
    // text after the date gives no value instead of a corrected date.
    const struct {
        QString text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"Wed, 21 Oct 2015 07:28:00 GMT", instant},
        {"Wednesday, 21-Oct-15 07:28:00 GMT", instant},
        {"Wed Oct 21 07:28:00 2015", instant},
        {"Thu Jan  1 00:00:00 1970", QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)},
        {"Friday, 31-Dec-99 23:59:59 GMT", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC)},
        {"", std::nullopt},
        {"2015-10-21T07:28:00Z", std::nullopt},
        {"Wed, 21 Oct 2015 07:28:00 UTC", std::nullopt},
        {"Wed, 32 Oct 2015 07:28:00 GMT", std::nullopt},
        {"Wed, 21 Oct 2015 24:28:00 GMT", std::nullopt},
        {"Wed, 21 Foo 2015 07:28:00 GMT", std::nullopt},
        {"Wed, 21 Oct 2015 07:28:00 GMT trailing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(WebDavClient::parseHttpDate(c.text), c.expected);
    }
}

TEST(WebDavClient, ListingDocumentsByLocalName) {
    // Any prefix, declared or not; the directory itself in its three spellings is left out.
    const QByteArray xml = R"(<?xml version="1.0"?>
<D:multistatus xmlns:D="DAV:">
  <D:response><D:href>/dav/Music/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop></D:propstat></D:response>
  <D:response><D:href>/dav/Music</D:href></D:response>
  <D:response><D:href>http://h/dav/Music/</D:href></D:response>
  <response><href>
      /dav/Music/A%20%231/
  </href><propstat><prop><resourcetype><collection/></resourcetype>
    <getlastmodified>Wed, 21 Oct 2015 07:28:00 GMT</getlastmodified></prop></propstat></response>
  <x:response><x:href>http://h/dav/Music/%E6%AD%8C.mp3</x:href><x:getlastmodified><![CDATA[Wed Oct 21 07:28:00 2015]]></x:getlastmodified></x:response>
  <D:response><D:href>/dav/Music/100%.mp3</D:href></D:response>
</D:multistatus>)";
    LogWatch log;
    const auto entries = WebDavClient::parseListing(xml, "/dav/Music/");
    ASSERT_TRUE(entries.has_value());
    // Header dates are UTC, but an entry carries local time, so the expected value is converted
    // first.
    const QDateTime local = QDateTime(QDate(2015, 10, 21), QTime(7, 28), Qt::UTC).toLocalTime();
    // Six responses leave three entries. The line breaks around one href are trimmed, "%20%231"
    // becomes " #1", the absolute address is cut down to its path, and the date counts whether it
    // sits in prop or straight below the response.
    EXPECT_EQ(*entries, (QList<WebDavFile>{{"/dav/Music/A #1/", true, local},
                                           {"/dav/Music/歌.mp3", false, local},
                                           {"/dav/Music/100%.mp3", false, std::nullopt}}));
    EXPECT_EQ(log.count("[WebDav] Decode uri error: "), 1);  // "100%.mp3" kept raw
}

TEST(WebDavClient, HostileDocumentsNeverCrash) {
    const QByteArray good = R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/a/b.mp3</d:href>)"
                            R"(<d:getlastmodified>Wed, 21 Oct 2015 07:28:00 GMT</d:getlastmodified></d:response>)"
                            R"(<d:response><d:href>/a/c/</d:href><d:collection/></d:response></d:multistatus>)";
    ASSERT_EQ(WebDavClient::parseListing(good, "/a/")->size(), 2);
    // The loop stops one short of the whole text, so even the cut that lacks just the last ">"
    // must give no value instead of the entries read so far.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        const auto entries = WebDavClient::parseListing(good.left(cut), "/a/");
        EXPECT_FALSE(entries.has_value()) << cut;  // every truncation is a broken document
    }
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray noise = good;
        for (int i = 0; i < 5; ++i)
            noise[random.bounded(int(noise.size()))] = char(random.bounded(256));
        const auto entries = WebDavClient::parseListing(noise, "/a/");
        // A changed byte inside a name or date can leave a valid document, so a value is allowed,
        // but no more entries than the two put in.
        if (entries) {
            EXPECT_LE(entries->size(), 2);
        }
    }

    QString error;
    // The document is well-formed, so its depth is the one reason to refuse it, and the error has
    // to say so.
    const QByteArray deep = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    EXPECT_FALSE(WebDavClient::parseListing(deep, "/", &error).has_value());
    EXPECT_TRUE(error.contains("nested")) << error.toStdString();

    // "a" is 10 characters and every further entity repeats the one before ten times: b has 100, c
    // 1000, and so on up to g with 10,000,000.
    const QByteArray laughs =
        R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "aaaaaaaaaa">)"
        R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">)"
        R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">)"
        R"(<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">)"
        R"(]><multistatus><response><href>&g;</href></response></multistatus>)";
    const auto expanded = WebDavClient::parseListing(laughs, "/");
    // Refusing the document and cutting the expansion short both pass; what must not come back is
    // the whole ten million characters as a path. value(0) gives an empty entry if the list is
    // empty.
    EXPECT_TRUE(!expanded || expanded->value(0).path.size() < 10'000'000);
}

// A real server over a tree with spaces, Chinese names, "#" and "%" in names.
class WebDavRclone : public ::testing::Test {
protected:
    // Runs once for the suite, so the two server processes are not started again for every test.
    // Both serve the same tree, one at the root and one below "/dav", so a client can be checked
    // with and without a base path.
    static void SetUpTestSuite() {
        tree = new QTemporaryDir;
        const QString root = tree->path();
        writeFile(root + "/Music/top.mp3", "top");
        writeFile(root + "/Music/A dir/x 1.mp3", "x1");
        writeFile(root + "/Music/A dir/Deep/深 #1.flac", QByteArray(70000, 'f'));
        // The "%20" here is part of the file's real name; a path decoded once too often would look
        // for "b .ogg".
        writeFile(root + "/Music/B #2/b%20.ogg", "b");
        writeFile(root + "/Music/中文 歌/歌 100%.mp3", "song");
        QDir().mkpath(root + "/Music/中文 歌/空");
        plain = new RcloneWebDavServer(root);
        based = new RcloneWebDavServer(root, "/dav");
        QString error;
        ASSERT_TRUE(plain->start(&error)) << error.toStdString();
        ASSERT_TRUE(based->start(&error)) << error.toStdString();
        // Set last. A failed ASSERT above only leaves this function, and SetUp then fails every
        // test with a clear message instead of using a server that is not there.
        ready = true;
    }
    void SetUp() override { ASSERT_TRUE(ready) << "rclone serve webdav did not start"; }
    static void TearDownTestSuite() {
        // The servers go before the tree they serve. A pointer that was not set is null, and
        // deleting null does nothing.
        delete plain;
        delete based;
        delete tree;
    }
    static std::shared_ptr<WebDavClient> clientOf(const RcloneWebDavServer& server, const QString& typedPath = "/") {
        return std::make_shared<WebDavClient>(server.url(typedPath), server.user(), server.password());
    }

    static inline QTemporaryDir* tree = nullptr;
    static inline RcloneWebDavServer* plain = nullptr;
    static inline RcloneWebDavServer* based = nullptr;
    static inline bool ready = false;
};

TEST_F(WebDavRclone, ListsOneDirectory) {
    for (const RcloneWebDavServer* server : {plain, based}) {
        const auto client = clientOf(*server);
        const QString prefix = client->initialPath();
        EXPECT_EQ(prefix, server == based ? "/dav" : "");
        // list() takes a path below the configured folder, while the entries it returns hold full
        // server paths: "/Music/" on the second server gives "/dav/Music/top.mp3".
        auto entries = test::awaitTask(client->list("/Music/"));
        // The order of a listing is up to the server, so it is sorted; by code unit the Chinese
        // name comes after "top.mp3".
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        QStringList expected{"/Music/A dir/", "/Music/B #2/", "/Music/top.mp3", "/Music/中文 歌/"};
        for (QString& p : expected)
            p.prepend(prefix);
        EXPECT_EQ(pathsOf(entries), expected);
        for (const auto& e : entries) {
            EXPECT_EQ(e.isDir, e.path.endsWith('/')) << e.path.toStdString();
            ASSERT_TRUE(e.modified.has_value());
            EXPECT_EQ(e.modified->timeSpec(), Qt::LocalTime);
            // The files were written moments ago, so ten minutes leaves ample room, while a time
            // zone mistake would show wherever local time is not UTC.
            EXPECT_LT(qAbs(e.modified->secsTo(QDateTime::currentDateTime())), 600);
        }
        // A relative path without the trailing "/" lists the same; "/" lists the top.
        EXPECT_EQ(test::awaitTask(client->list("/Music")).size(), 4);
        EXPECT_EQ(pathsOf(test::awaitTask(client->list("/"))), QStringList{prefix + "/Music/"});
    }
}

TEST_F(WebDavRclone, ConfiguredPathWithEscapesAndSpaces) {
    // The share configured at a folder with a space and Chinese letters, typed escaped.
    const auto client = clientOf(*based, "/Music/%E4%B8%AD%E6%96%87%20%E6%AD%8C/");
    EXPECT_EQ(client->initialPath(), "/dav/Music/中文 歌");
    EXPECT_TRUE(test::awaitTask(client->ping()));
    auto entries = test::awaitTask(client->list("/"));
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    EXPECT_EQ(pathsOf(entries), (QStringList{"/dav/Music/中文 歌/歌 100%.mp3", "/dav/Music/中文 歌/空/"}));
}

TEST_F(WebDavRclone, RecursiveWalksAreDepthFirstAndSubDirectoriesBreadthFirst) {
    const auto client = clientOf(*based);
    const QList<WebDavFile> flat = collect(client->listStream("/Music/", false));
    EXPECT_EQ(flat.size(), 4);

    // The walk reports a directory it could not list through this flag, since the items themselves
    // cannot show that something is missing.
    bool failed = false;
    const QList<WebDavFile> walk = collect(client->listStream("/Music/", true, &failed));
    EXPECT_FALSE(failed);
    const QStringList paths = pathsOf(walk);
    // A sorted copy compares the set of paths, as the order between siblings is up to the server.
    // The walk's own order is checked afterwards.
    QStringList sorted = paths;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"/dav/Music/A dir/", "/dav/Music/A dir/Deep/", "/dav/Music/A dir/Deep/深 #1.flac",
                                   "/dav/Music/A dir/x 1.mp3", "/dav/Music/B #2/", "/dav/Music/B #2/b%20.ogg",
                                   "/dav/Music/top.mp3", "/dav/Music/中文 歌/", "/dav/Music/中文 歌/歌 100%.mp3",
                                   "/dav/Music/中文 歌/空/"}));
    // Each directory comes right before everything below it.
    for (qsizetype i = 0; i < walk.size(); ++i) {
        if (!walk[i].isDir)
            continue;
        // Counts the items below directory i by prefix. "/dav/Music/A dir/" has three ("Deep/",
        // the file in it and "x 1.mp3"), so the next three items must be those; a walk that gave
        // all siblings first would fail.
        const auto below = std::count_if(paths.begin(), paths.end(),
                                         [&](const QString& p) { return p != paths[i] && p.startsWith(paths[i]); });
        for (qsizetype j = i + 1; j <= i + below; ++j)
            EXPECT_TRUE(paths[j].startsWith(paths[i])) << paths[j].toStdString() << " after " << paths[i].toStdString();
    }
    // The receiver may stop early.
    EXPECT_EQ(collect(client->listStream("/Music/", true), 2).size(), 2);

    // Unlike listStream, this gives paths relative to the configured folder, without "/dav", which
    // is the form list() takes.
    const QStringList dirs = test::awaitTask(client->listSubDirectories("/Music/"));
    QStringList sortedDirs = dirs;
    sortedDirs.sort();
    EXPECT_EQ(sortedDirs, (QStringList{"/Music/A dir/", "/Music/A dir/Deep/", "/Music/B #2/", "/Music/中文 歌/",
                                       "/Music/中文 歌/空/"}));
    // Depth is the number of slashes: "/Music/A dir/" has 3 and "/Music/A dir/Deep/" has 4.
    for (qsizetype i = 1; i < dirs.size(); ++i)  // breadth first: never shallower than before
        EXPECT_GE(dirs[i].count('/'), dirs[i - 1].count('/')) << dirs.join(", ").toStdString();
}

TEST_F(WebDavRclone, PingAndDownload) {
    const auto client = clientOf(*based);
    EXPECT_TRUE(test::awaitTask(client->ping()));

    QTemporaryDir out;
    // By song URL (clean base + decoded server path) and by server path.
    const QString songUrl = client->cleanBaseUrl() + "/dav/Music/A dir/Deep/深 #1.flac";
    EXPECT_TRUE(test::awaitTask(client->download(out.filePath("a.flac"), songUrl)));
    EXPECT_EQ(readAll(out.filePath("a.flac")), QByteArray(70000, 'f'));
    EXPECT_TRUE(test::awaitTask(client->download(out.filePath("b.ogg"), "/dav/Music/B #2/b%20.ogg")));
    EXPECT_EQ(readAll(out.filePath("b.ogg")), "b");
    EXPECT_TRUE(test::awaitTask(
        client->download(out.filePath("c.mp3"), client->cleanBaseUrl() + "/dav/Music/中文 歌/歌 100%.mp3")));
    EXPECT_EQ(readAll(out.filePath("c.mp3")), "song");

    LogWatch log;
    // A failed download returns false, leaves no file at the target and logs one line naming the
    // path.
    EXPECT_FALSE(test::awaitTask(client->download(out.filePath("missing.mp3"), "/dav/Music/missing.mp3")));
    EXPECT_FALSE(QFile::exists(out.filePath("missing.mp3")));
    EXPECT_EQ(log.count("[WebDavClient] [download /dav/Music/missing.mp3] HttpError: "), 1);

    const auto wrong = std::make_shared<WebDavClient>(based->url("/"), based->user(), "wrong");
    EXPECT_FALSE(test::awaitTask(wrong->ping()));
    // list() answers a refused login with an empty list, which looks the same as an empty folder;
    // the failure arguments of listStream tell the two apart.
    EXPECT_TRUE(test::awaitTask(wrong->list("/Music/")).isEmpty());
    EXPECT_FALSE(test::awaitTask(wrong->download(out.filePath("w.mp3"), songUrl)));
    EXPECT_FALSE(QFile::exists(out.filePath("w.mp3")));
    EXPECT_FALSE(log.lines().join('\n').contains("wrong"));
}

TEST(WebDavClient, PingAnswers) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest& r) {
        // The client is configured with "/dav/ok/" but pings "/dav/ok", so the slash has to be
        // dropped for this branch to match.
        if (r.path == "/dav/ok")
            return ScriptedResponse::text("<multistatus/>", 207, "application/xml");
        // A 401 page of some length that echoes the request's headers.
        return ScriptedResponse::text(
            "<html>\n  <body>Unauthorized\n  <pre>Authorization: " + r.header("authorization") + "\n</pre>\n" +
                QByteArray(300, '.') + "</body></html>",
            401, "text/html");
    });
    LogWatch log;
    WebDavClient ok(server.url("/dav/ok/"), "u", "p");
    EXPECT_TRUE(test::awaitTask(ok.ping()));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "PROPFIND");
    // Depth 0 asks about the folder itself, not its content, which is enough to show that address
    // and login work.
    EXPECT_EQ(server.requests()[0].header("depth"), "0");
    EXPECT_EQ(server.requests()[0].header("authorization"), "Basic dTpw");

    WebDavClient denied(server.url("/dav/denied"), "u", "p");
    EXPECT_FALSE(test::awaitTask(denied.ping()));
    const QStringList lines = log.lines();
    // A refused ping logs two lines, the error with its status and then an excerpt of the page;
    // the count must hold before either is read.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("[WebDavClient] [ping /dav/denied] HttpError: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" (401)")) << lines[0].toStdString();
    // The page on one line, its first 200 characters, the login masked.
    EXPECT_TRUE(lines[1].startsWith("<html> <body>Unauthorized <pre>Authorization: *** </pre> ..."))
        << lines[1].toStdString();
    EXPECT_EQ(lines[1].size(), 200);
    EXPECT_FALSE(log.lines().join('\n').contains("dTpw"));

    // A port where nothing listens gives no HTTP status at all, so the line ends in "(null)" where
    // a status would stand.
    WebDavClient closed("http://127.0.0.1:1/", "u", "p");
    EXPECT_FALSE(test::awaitTask(closed.ping()));
    EXPECT_TRUE(log.lines().last().endsWith("(null)")) << log.lines().last().toStdString();
}

TEST(WebDavClient, OddListings) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    const QByteArray origin = server.url().toUtf8();
    server.setHandler([origin](const RecordedRequest& r) {
        QByteArray body;
        if (r.path == "/dav/Music/") {
            body =
                "<d:multistatus xmlns:d=\"DAV:\">"
                "<d:response><d:href>/dav/Music</d:href><d:collection/></d:response>"  // itself, no slash
                "<d:response><d:propstat/></d:response>"                               // no href
                "<d:response><d:href>" +
                origin +
                "/dav/Music/a.mp3</d:href>"  // absolute
                "<d:getlastmodified>yesterday</d:getlastmodified></d:response>"
                "<d:response><d:href>/dav/Music/b.mp3</d:href>"
                "<d:getlastmodified>Wed, 21 Oct 2015 07:28:00 GMT</d:getlastmodified></d:response>"
                "</d:multistatus>";
        } else if (r.path == "/dav/broken/") {
            body = "<d:multistatus><d:response>";
        } else if (r.path == "/dav/huge/") {
            body = "<multistatus>" + QByteArray(4096, ' ') + "</multistatus>";
        } else if (r.path == "/dav/hang/") {
            ScriptedResponse never;
            never.never = true;
            return never;
        }
        return ScriptedResponse::text(body, 207, "application/xml; charset=utf-8");
    });
    WebDavClient client(server.url("/dav"), "u", "p");
    LogWatch log;
    // The handler knows this folder with its trailing slash only, so list() must add the one left
    // out here.
    const auto entries = test::awaitTask(client.list("/Music"));
    EXPECT_EQ(pathsOf(entries), (QStringList{"/dav/Music/a.mp3", "/dav/Music/b.mp3"}));
    EXPECT_FALSE(entries.value(0).modified.has_value());
    EXPECT_TRUE(entries.value(1).modified.has_value());
    // The response without an address is logged and skipped; those after it are still read.
    EXPECT_EQ(log.count("[WebDav] Parse item error: "), 1);
    EXPECT_EQ(log.count("[WebDav] Parse modified time error: "), 1);

    const RecordedRequest& request = server.requests().value(0);
    EXPECT_EQ(request.method, "PROPFIND");
    // Depth 1 covers the folder and its direct children; a recursive walk sends such a request for
    // each directory it enters.
    EXPECT_EQ(request.header("depth"), "1");
    EXPECT_EQ(request.header("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.body, WebDavClient::propfindBody);

    EXPECT_TRUE(test::awaitTask(client.list("/broken")).isEmpty());
    // The HTTP exchange went well and just the document is bad, hence another kind of log line
    // than for a failed request.
    EXPECT_EQ(log.count("[WebDavClient] [list /dav/broken/] Unknown error: "), 1);

    const auto savedMax = WebDavClient::maxListingBytes;
    // The body is 13 + 4096 + 14 = 4123 bytes, above the lowered limit of 1024. The limit is
    // static and put back right after the call.
    WebDavClient::maxListingBytes = 1024;
    EXPECT_TRUE(test::awaitTask(client.list("/huge")).isEmpty());
    WebDavClient::maxListingBytes = savedMax;
    EXPECT_EQ(log.count("[WebDavClient] [list /dav/huge/] HttpError: "), 1);

    const auto savedReceive = WebDavClient::receiveTimeout;
    WebDavClient::receiveTimeout = std::chrono::milliseconds(200);
    WebDavClient impatient(server.url("/dav"), "u", "p");
    // The time-out can be put back before the request is sent, because a client keeps the value it
    // was made with.
    WebDavClient::receiveTimeout = savedReceive;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(test::awaitTask(impatient.list("/hang/")).isEmpty());
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(log.count("[WebDavClient] [list /dav/hang/] HttpError: "), 1);
}

TEST(WebDavClient, WalksEndOnLoopingListings) {
    // Every directory names itself without its slash, its parent and a child that names
    // its grandparent again.
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest& r) {
        auto dir = [](const QByteArray& href) {
            return "<response><href>" + href + "</href><resourcetype><collection/></resourcetype></response>";
        };
        QByteArray body = "<multistatus>";
        if (r.path == "/loop/") {
            body += dir("/loop") + dir("/") + dir("/loop/sub/") + dir("/loop/other/");
        } else if (r.path == "/loop/sub/") {
            body += dir("/loop/sub") + dir("/loop/") + dir("/loop/other/");
        } else if (r.path == "/loop/other/") {
            body += dir("/loop/sub/");
        }
        return ScriptedResponse::text(body + "</multistatus>", 207, "text/xml");
    });
    WebDavClient client(server.url("/"), "u", "p");
    // The limit of 1000 matters if the walk fails to end; the comparison below then fails instead
    // of the test running forever.
    const QList<WebDavFile> walk = collect(client.listStream("/loop/", true), 1000);
    // Every name is given, even a repeated one or "/", but a directory is entered once:
    // "/loop/other/" comes first from "/loop/sub/" and then from "/loop/", and its own content
    // follows after the second.
    EXPECT_EQ(pathsOf(walk), (QStringList{"/", "/loop/sub/", "/loop/", "/loop/other/", "/loop/other/", "/loop/sub/"}));
    const QStringList dirs = test::awaitTask(client.listSubDirectories("/loop/"));
    EXPECT_EQ(dirs, (QStringList{"/loop/sub/", "/loop/other/"}));
    // Three listings for each of the two walks: "/loop/", "/loop/sub/" and "/loop/other/". "/"
    // lies above the start and is not asked for.
    EXPECT_EQ(server.requests().size(), 6);
}

// A server frozen in the middle of a walk (SIGSTOP: connections are accepted, nothing is
// answered) ends the walk at the first listing that times out, instead of waiting that
// long again for every directory left.
TEST(WebDavClient, AWalkEndsAtTheFirstListingOfAFrozenServer) {
    QTemporaryDir tree;
    for (int i = 0; i < 8; ++i)
        writeFile(tree.path() + QStringLiteral("/m/d%1/s.mp3").arg(i), "x");
    RcloneWebDavServer server(tree.path());
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const auto saved = WebDavClient::receiveTimeout;
    WebDavClient::receiveTimeout = std::chrono::milliseconds(1000);
    WebDavClient client(server.url("/"), server.user(), server.password());
    WebDavClient::receiveTimeout = saved;
    const qsizetype whole = collect(client.listStream("/m/", true)).size();
    ASSERT_GE(whole, 16);  // eight directories and a file in each

    bool failed = false;
    WebDavListFailure why;
    QElapsedTimer sinceFrozen;
    const QList<WebDavFile> seen =
        test::awaitTask([&](QCoro::AsyncGenerator<WebDavFile> walk) -> QCoro::Task<QList<WebDavFile>> {
            QList<WebDavFile> out;
            for (auto it = co_await walk.begin(); it != walk.end(); co_await ++it) {
                out.append(*it);
                // The timer starts once, so the server is frozen at the first item and not again
                // at later ones.
                if (!sinceFrozen.isValid()) {
                    server.pause();  // right after the first listing
                    sinceFrozen.start();
                }
            }
            co_return out;
        }(client.listStream("/m/", true, &failed, &why)));
    // Read before the server goes on. One wait is 1000 ms, so eight would take about 8 s, far over
    // the 3 s allowed below.
    const qint64 elapsed = sinceFrozen.elapsed();
    // Resumed before the checks, and so whatever they find; a stopped process could not answer or
    // end as usual.
    server.resume();
    EXPECT_TRUE(failed);
    EXPECT_EQ(why.kind, WebDavListFailure::Kind::unreachable);
    // One time-out, not one per directory left (eight of them).
    EXPECT_LT(elapsed, 3000);
    // The walk stopped at the frozen listing: what the server had answered before it froze
    // (at least the first directory) and nothing after it.
    EXPECT_GE(seen.size(), 1);
    EXPECT_LT(seen.size(), whole);
}

// A server that answers but refuses the sign-in, or does not have the folder, says which.
TEST(WebDavClient, AFailedWalkSaysWhy) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest& r) {
        if (r.path.startsWith("/locked/"))
            return ScriptedResponse::text("no", 401);
        if (r.path.startsWith("/forbidden/"))
            return ScriptedResponse::text("no", 403);
        return ScriptedResponse::text("none", 404);
    });
    WebDavClient client(server.url("/"), "u", "p");
    // 401 refuses the login itself, so the other folders would be refused as well and the sync has
    // to end. 403 and 404 concern the one folder, and others may still work.
    const struct {
        const char* path;
        WebDavListFailure::Kind kind;
        bool endsSync;
    } cases[] = {{"/locked/", WebDavListFailure::Kind::signInRefused, true},
                 {"/forbidden/", WebDavListFailure::Kind::forbidden, false},
                 {"/gone/", WebDavListFailure::Kind::notFound, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool failed = false;
        WebDavListFailure why;
        EXPECT_TRUE(collect(client.listStream(c.path, true, &failed, &why)).isEmpty());
        EXPECT_TRUE(failed);
        EXPECT_EQ(why.kind, c.kind);
        EXPECT_EQ(why.endsSync(), c.endsSync);
    }
}

TEST(WebDavClient, AWalkThatLosesADirectorySaysSo) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest& r) {
        if (r.path == "/m/bad/")
            return ScriptedResponse::text("boom", 500);
        return ScriptedResponse::text(
            "<multistatus><response><href>/m/bad/</href><collection/></response>"
            "<response><href>/m/a.mp3</href></response></multistatus>",
            207, "text/xml");
    });
    WebDavClient client(server.url("/"), "u", "p");
    bool failed = false;
    // The directory that fails is still given, since its parent named it, and the walk goes on to
    // the next item: a 500 for one folder does not stop it as a silent server does.
    EXPECT_EQ(pathsOf(collect(client.listStream("/m/", true, &failed))), (QStringList{"/m/bad/", "/m/a.mp3"}));
    EXPECT_TRUE(failed);
    // The test clears the flag itself. Without recursion "/m/bad/" is named but not listed, so
    // nothing fails.
    failed = false;
    collect(client.listStream("/m/", false, &failed));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(collect(client.listStream("/m/bad/", true, &failed)).isEmpty());
    EXPECT_TRUE(failed);
}

TEST(WebDavClient, RedirectsKeepCredentialsAtHome) {
    FakeHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.start());
    elsewhere.setHandler([](const RecordedRequest&) { return ScriptedResponse::text("far", 200, "audio/mpeg"); });
    FakeHttpServer home;
    ASSERT_TRUE(home.start());
    const QByteArray away = elsewhere.url("/cdn/song.mp3").toUtf8();
    home.setHandler([away](const RecordedRequest& r) {
        ScriptedResponse response;
        if (r.path == "/dav/old.mp3") {
            response.status = 301;
            response.headers.append(qMakePair(QByteArray("Location"), QByteArray("/dav/new.mp3")));
        } else if (r.path == "/dav/new.mp3") {
            return ScriptedResponse::text("near", 200, "audio/mpeg");
        } else {
            response.status = 302;
            response.headers.append(qMakePair(QByteArray("Location"), away));
        }
        return response;
    });
    WebDavClient client(home.url("/dav/"), "u", "p");
    QTemporaryDir out;
    EXPECT_TRUE(test::awaitTask(client.download(out.filePath("near.mp3"), client.cleanBaseUrl() + "/dav/old.mp3")));
    EXPECT_EQ(readAll(out.filePath("near.mp3")), "near");
    EXPECT_TRUE(test::awaitTask(client.download(out.filePath("far.mp3"), "/dav/song.mp3")));
    EXPECT_EQ(readAll(out.filePath("far.mp3")), "far");
    // "old", "new" and "song": the redirect within the server costs a second request, which must
    // carry the login again.
    ASSERT_EQ(home.requests().size(), 3);
    for (const auto& request : home.requests())
        EXPECT_EQ(request.header("authorization"), "Basic dTpw") << request.path.toStdString();
    // The second server gets its request without the login, though it was the first server that
    // sent the client there.
    ASSERT_EQ(elsewhere.requests().size(), 1);
    EXPECT_TRUE(elsewhere.requests()[0].header("authorization").isEmpty());

    // A full URL of another server (a song of a server configured before) goes there
    // without this server's credentials.
    EXPECT_TRUE(test::awaitTask(client.download(out.filePath("other.mp3"), elsewhere.url("/cdn/other.mp3"))));
    EXPECT_EQ(readAll(out.filePath("other.mp3")), "far");
    ASSERT_EQ(elsewhere.requests().size(), 2);
    EXPECT_TRUE(elsewhere.requests()[1].header("authorization").isEmpty());
}

TEST(WebDavClient, ProcessWideClientFeedsTheRedirectCheck) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest&) { return ScriptedResponse{}; });
    // Fills the factories and library services used below, which is why both are emptied at the
    // end.
    connectServices();
    webDavClient() = clientFactories().createWebDavClient({server.url("/dav"), "u", "p"});
    ASSERT_TRUE(webDavClient());
    EXPECT_EQ(clientFactories().webDavCredentials(*webDavClient()), (ServerCredentials{server.url("/dav"), "u", "p"}));
    test::awaitTask(covertToRedirectPathIfNeed(server.url("/dav/a.mp3")));
    // webDavSongRequest decides from the address and sends nothing, as the count of two requests
    // below shows.
    EXPECT_FALSE(webDavSongRequest(server.url("/dav/a.mp3")).headers.isEmpty());

    // A song URL of another origin (a server configured before) is probed and read without
    // this server's login.
    FakeHttpServer other;
    ASSERT_TRUE(other.start());
    other.setHandler([](const RecordedRequest&) { return ScriptedResponse{}; });
    test::awaitTask(covertToRedirectPathIfNeed(other.url("/dav/a.mp3")));
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_TRUE(other.requests()[0].header("authorization").isEmpty());
    EXPECT_TRUE(webDavSongRequest(other.url("/dav/a.mp3")).headers.isEmpty());

    // From here on no client is set. The probe still goes out, but without a login.
    webDavClient().reset();
    test::awaitTask(covertToRedirectPathIfNeed(server.url("/dav/a.mp3")));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Basic dTpw");
    EXPECT_TRUE(server.requests()[1].header("authorization").isEmpty());
    // The services look the client up when called, so after the reset they report failure: false
    // for the download and no value, not an empty list, for the listing.
    EXPECT_FALSE(test::awaitTask(libraryServices().webDavDownload("/nowhere", "/dav/a.mp3")));
    EXPECT_FALSE(test::awaitTask(libraryServices().webDavList("/", true)).has_value());
    libraryServices() = {};
    clientFactories() = {};
}

TEST_F(WebDavRclone, FolderScanAndSongCacheGoThroughTheClient) {
    QTemporaryDir app;
    setAppSupportDir(app.path());
    setSourceType(SourceType::webdav);
    connectServices();
    webDavClient() = clientOf(*based);
    const QString base = webDavClient()->cleanBaseUrl();
    auto library = std::make_shared<Library>();
    setLibrary(library);
    // A song's id is the origin plus the decoded server path, so "#" and spaces stand in it
    // unescaped.
    const QString deepId = base + "/dav/Music/A dir/Deep/深 #1.flac";
    for (const QString& id : {base + "/dav/Music/top.mp3", deepId}) {
        library->songMap.insert(id, std::make_shared<Song>(SongTags{}, id, Song::Options{.path = id}));
    }

    auto folder = test::awaitTask(Folder::from("/Music/", true));
    // Set before the scan, which would otherwise stay in the top folder and find "top.mp3" alone.
    recursiveScanNotifier().setValue(true);
    test::awaitTask(folder->setFileAndModified());
    QStringList scanned = folder->fileAndModified.keys();
    scanned.sort();
    EXPECT_EQ(scanned,
              (QStringList{"/dav/Music/A dir/Deep/深 #1.flac", "/dav/Music/A dir/x 1.mp3", "/dav/Music/B #2/b%20.ogg",
                           "/dav/Music/top.mp3", "/dav/Music/中文 歌/歌 100%.mp3"}));
    // Files without a song in the map add nothing, so the five scanned files give the two songs
    // put into the library above.
    test::awaitTask(folder->sync(library->songMap));
    EXPECT_EQ(folder->songs.size(), 2);

    const SongPtr song = library->songMap.value(deepId);
    test::awaitTask(library->tryAddCache(song));
    EXPECT_TRUE(song->isCached);
    EXPECT_EQ(readAll(*song->cachePath()), QByteArray(70000, 'f'));

    // A song that went away from the server is not cached, and leaves no partial file.
    const QString goneId = base + "/dav/Music/gone.mp3";
    const auto gone = std::make_shared<Song>(SongTags{}, goneId, Song::Options{.path = goneId});
    test::awaitTask(library->tryAddCache(gone));
    EXPECT_FALSE(gone->isCached);
    // cachePath() still names a place for a song that has no cached file, so the flag and not the
    // path tells whether there is one.
    EXPECT_FALSE(QFile::exists(*gone->cachePath()));
    EXPECT_FALSE(QFile::exists(*gone->cachePath() + ".part"));

    // Process-wide state is undone here, so that a later test does not meet this library, client
    // or source type.
    recursiveScanNotifier().setValue(false);
    setLibrary(nullptr);
    webDavClient().reset();
    libraryServices() = {};
    clientFactories() = {};
    setSourceType(SourceType::local);
}
