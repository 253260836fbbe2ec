// The HEAD probe that turns a 302 into the address to open, and what a WebDAV song is read
// from.

#include "await_task.h"
#include "fake_http_server.h"

#include "settings/client_factories.h"
#include "sources/redirect_check.h"
#include "sources/web_dav_client.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>

using namespace vestrel;
using namespace vestrel::test;

// Checks how a song address is turned into the address and headers to read from, by sending HEAD
// to a scripted local server and comparing both the outcome and the requests it recorded. The
// first test runs through statuses and locations, then resolves whole songs with and without a
// configured client; the second makes the probe fail in several ways. They lean on process-wide
// state, the WebDAV client and the probe's time-out, which must be put back so that later tests do
// not inherit it.
TEST(RedirectCheck, OnlyA302WithLocationRedirects) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    // "/<status>" answers that status with a location, "/<status>-bare" without one.
    server.setHandler([](const RecordedRequest& request) {
        ScriptedResponse r;
        const QString name = request.path.section('/', -1);
        if (name == "plain")
            return r;
        // "302-bare" is cut to "302", so the name selects the status and its ending selects
        // whether a location comes with it.
        r.status = name.left(3).toInt();
        // Against "/music/album/302" the relative location drops "album" and gives
        // "/music/other/song.mp3", the address expected below.
        if (request.path.startsWith("/music/"))
            r.headers.append(qMakePair(QByteArray("Location"), QByteArray("../other/song.mp3")));
        else if (!name.endsWith("-bare"))
            r.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://cdn.example/a%20b.flac?sig=1")));
        return r;
    });
    // The configured WebDAV server's login rides along to its own origin.
    webDavClient() = std::make_shared<WebDavClient>(server.url("/"), "u", "p");

    const struct {
        QString path;
        std::optional<QString> expected;
    } cases[] = {
        {"/302", QStringLiteral("http://cdn.example/a%20b.flac?sig=1")},
        {"/music/album/302", server.url("/music/other/song.mp3")},  // relative: resolved
        {"/302-bare", std::nullopt},
        {"/301", std::nullopt},
        {"/303", std::nullopt},
        {"/307", std::nullopt},
        {"/308", std::nullopt},
        {"/plain", std::nullopt},
        // Song URLs hold decoded paths: the name is asked for as it is, never re-parsed.
        {"/Live #2/Best%41 a?b 歌.mp3/302", QStringLiteral("http://cdn.example/a%20b.flac?sig=1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const RedirectCheck check = test::awaitTask(covertToRedirectPathIfNeed(server.url(c.path)));
        EXPECT_EQ(check.target, c.expected);
        EXPECT_FALSE(check.unreachable);
    }
    // One request a case: the relative redirect points back at this server, so following it would
    // add a request here and break the count.
    ASSERT_EQ(server.requests().size(), static_cast<qsizetype>(std::size(cases)));
    for (qsizetype i = 0; i < server.requests().size(); ++i) {
        const RecordedRequest& request = server.requests()[i];
        EXPECT_EQ(request.path, cases[i].path);
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(request.header("authorization"), "Basic dTpw");
    }
    // The target is the path as sent. "%41" goes out as "%2541" rather than turning into "A", and
    // "?" as "%3F", so it does not start a query.
    EXPECT_EQ(server.requests().last().target, "/Live%20%232/Best%2541%20a%3Fb%20%E6%AD%8C.mp3/302");

    // The song is then read from the target without the login, else from its own
    // address with it.
    const SongSource redirected = test::awaitTask(resolveWebDavSong(server.url("/302")));
    EXPECT_EQ(redirected.request.url, "http://cdn.example/a%20b.flac?sig=1");
    EXPECT_TRUE(redirected.request.headers.isEmpty());
    const SongSource own = test::awaitTask(resolveWebDavSong(server.url("/plain #1")));
    EXPECT_EQ(own.request.url, server.url("/plain%20%231"));
    EXPECT_EQ(own.request.headers, (HttpHeaders{{"authorization", "Basic dTpw"}}));

    // Without a configured client there is no login to send, and clearing the record makes this
    // probe the first entry.
    webDavClient().reset();
    server.clearRequests();
    test::awaitTask(covertToRedirectPathIfNeed(server.url("/plain")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].header("authorization").isEmpty());
}

TEST(RedirectCheck, FailuresYieldNoneAndTellAServerThatCannotBeReached) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest& request) {
        ScriptedResponse r;
        if (request.path == "/busy")
            r.status = 503;
        else if (request.path == "/missing")
            r.status = 404;
        else
            r.never = true;
        return r;
    });
    // The time-out is shared by the whole process. At 300 ms the silent server ends its case
    // quickly.
    const auto saved = redirectCheckTimeout;
    redirectCheckTimeout = std::chrono::milliseconds(300);
    const struct {
        QString url;
        bool unreachable;
    } cases[] = {
        {server.url("/hang"), true}, {"http://127.0.0.1:1/closed", true},
        {server.url("/busy"), true}, {server.url("/missing"), false},  // the file's own fault: the read tells
        {"not a url", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const RedirectCheck check = test::awaitTask(covertToRedirectPathIfNeed(c.url));
        EXPECT_FALSE(check.target.has_value());
        // A missing target does not tell the cases apart; a 404 and an unparsable address leave
        // unreachable unset, while a 503 sets it just as a closed port does.
        EXPECT_EQ(check.unreachable.has_value(), c.unreachable);
        EXPECT_EQ(test::awaitTask(resolveWebDavSong(c.url)).unreachable.has_value(), c.unreachable);
    }
    redirectCheckTimeout = saved;
}
