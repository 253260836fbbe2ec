// The HEAD probe that turns a 302 into the address to open.

#include "fake_http_server.h"

#include "settings/client_factories.h"
#include "sources/redirect_check.h"
#include "sources/web_dav_client.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace vestrel;
using namespace vestrel::test;

TEST(RedirectCheck, OnlyA302WithLocationRedirects) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    // "/<status>" answers that status with a location, "/<status>-bare" without one.
    server.setHandler([](const RecordedRequest& request) {
        ScriptedResponse r;
        const QString name = request.path.section('/', -1);
        if (name == "plain")
            return r;
        r.status = name.left(3).toInt();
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(QCoro::waitFor(covertToRedirectPathIfNeed(server.url(c.path))), c.expected);
    }
    ASSERT_EQ(server.requests().size(), static_cast<qsizetype>(std::size(cases)));
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(request.header("authorization"), "Basic dTpw");
    }

    webDavClient().reset();
    server.clearRequests();
    QCoro::waitFor(covertToRedirectPathIfNeed(server.url("/plain")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].header("authorization").isEmpty());
}

TEST(RedirectCheck, FailuresYieldNone) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    const QString refused = server.url("/x");
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse r;
        r.never = true;
        return r;
    });
    const auto saved = redirectCheckTimeout;
    redirectCheckTimeout = std::chrono::milliseconds(300);
    EXPECT_FALSE(QCoro::waitFor(covertToRedirectPathIfNeed(server.url("/hang"))).has_value());
    redirectCheckTimeout = saved;
    EXPECT_FALSE(QCoro::waitFor(covertToRedirectPathIfNeed("not a url")).has_value());
    EXPECT_FALSE(QCoro::waitFor(covertToRedirectPathIfNeed("http://127.0.0.1:1/closed")).has_value());
}
