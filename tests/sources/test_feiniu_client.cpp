// The Feiniu client against a fake Feiniu Music server on 127.0.0.1.

#include "await_task.h"
#include "fake_feiniu_server.h"
#include "stream_client_test.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "sources/feiniu_client.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

using namespace vestrel;
using namespace vestrel::test;

namespace {

// Runs a real FeiniuClient against a scripted server and checks results, recorded requests, server
// state and log lines together. The client signs in when a request first needs it, sends the token
// as a cookie, and on an expired token signs in again and repeats the request once. Rejections
// arrive in two forms, as a code inside a successful answer or as an HTTP status, and the tests
// cover both. Handlers in server.intercept replace single answers; nullopt passes a request on to
// the fake, which the sign-in needs if the failure under test is to be that of a later request.
class FeiniuClientTest : public StreamClientTest {
protected:
    FeiniuClientTest() : StreamClientTest(SourceType::feiniu) {}
    // 3000 tracks, t0 to t2999, are enough to need several pages. The user name is padded with
    // blanks on purpose, so that the sign-in test can see it trimmed.
    void SetUp() override {
        StreamClientTest::SetUp();
        ASSERT_TRUE(server.start());
        for (int i = 0; i < 3000; ++i)
            server.tracks.append(
                FakeFeiniuServer::track(QStringLiteral("t%1").arg(i), QStringLiteral("Track %1").arg(i)));
        client = std::make_shared<FeiniuClient>(server.url(), "  " + server.user + " ", server.password);
    }
    // Takes the path without the API prefix and matches it exactly, so "/track/list" does not pick
    // up "/favorite-track/list". The query plays no part in the match.
    QList<RecordedRequest> requestsTo(const QString& path) const {
        QList<RecordedRequest> list;
        for (const auto& r : server.http.requests()) {
            if (r.path == FakeFeiniuServer::kApi + path)
                list.append(r);
        }
        return list;
    }
    static QStringList ids(const SongList& songs) {
        QStringList list;
        for (const SongPtr& song : songs)
            list.append(song->id);
        return list;
    }

    // Declared before the client so that the fixture releases the client first; members are
    // destroyed in reverse order.
    FakeFeiniuServer server;
    std::shared_ptr<FeiniuClient> client;
};

}  // namespace

// Needs no server: the clients are only constructed and asked for addresses and headers, and no
// request is sent.
TEST(FeiniuAddress, BaseUrlsAndCookies) {
    const QString relay = QStringLiteral("https://abc123.") + FeiniuClient::relayDomain + "/music/api/v1";
    // A bare name becomes a host under the relay domain with https, while a full URL keeps its
    // scheme, host and port. Blanks and closing slashes go, and a path that already holds "/music"
    // or "/music/api/v1" is not extended twice. A full URL under the relay domain counts as relay
    // too.
    const struct {
        QString configured, base;
        bool relay;
    } cases[] = {
        {" abc123/ ", relay, true},
        {"abc123", relay, true},
        {"http://nas.lan:5666", "http://nas.lan:5666/music/api/v1", false},
        {"http://nas.lan:5666/music/", "http://nas.lan:5666/music/api/v1", false},
        {"http://nas.lan:5666/music/api/v1/", "http://nas.lan:5666/music/api/v1", false},
        {"https://abc123." + FeiniuClient::relayDomain + "/", relay, true},
    };
    for (const auto& c : cases) {
        FeiniuClient client(c.configured, "u", "p");
        EXPECT_EQ(client.httpClient->baseUrl(), c.base) << c.configured.toStdString();
        EXPECT_EQ(client.isRelay, c.relay) << c.configured.toStdString();
    }

    FeiniuClient direct("http://nas.lan:5666", "u", "p"), relayed("abc123", "u", "p");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(direct.m_deviceId).hasMatch());
    EXPECT_NE(direct.m_deviceId, relayed.m_deviceId);
    // With neither relay nor token there is no Cookie header at all, rather than an empty one.
    EXPECT_TRUE(direct.headers().isEmpty());
    EXPECT_EQ(relayed.headers(), (HttpHeaders{{"Cookie", "mode=relay"}}));
    relayed.userToken = "tok";
    direct.userToken = "tok";
    EXPECT_EQ(relayed.headers(), (HttpHeaders{{"Cookie", "mode=relay; music-token=tok"}}));
    EXPECT_EQ(direct.headers(), (HttpHeaders{{"Cookie", "music-token=tok"}}));
    const StreamAddress address = direct.streamAddress("a b+c");
    // The blank and the plus are both percent-encoded. A bare "+" in a query is often read as a
    // blank, which would change the id.
    EXPECT_EQ(address.url, "http://nas.lan:5666/music/api/v1/track/stream?guid=a%20b%2Bc");
    // The token travels in the cookie and not in the URL, so a player has to send these headers
    // along with the address.
    EXPECT_EQ(address.headers, direct.headers());
}

TEST_F(FeiniuClientTest, SignsInOnceForConcurrentRequests) {
    // The delay keeps the first sign-in pending while the other two requests start, so all three
    // have to wait for the same one.
    server.loginDelayMs = 50;
    auto ping = client->ping();
    auto count = client->getSongCount();
    auto playlists = client->getPlaylists();
    EXPECT_TRUE(test::awaitTask(std::move(ping)));
    EXPECT_EQ(test::awaitTask(std::move(count)), 3000);
    EXPECT_TRUE(test::awaitTask(std::move(playlists)).has_value());
    EXPECT_EQ(server.logins, 1);

    const auto login = requestsTo("/user/password-login");
    ASSERT_EQ(login.size(), 1);
    const QJsonObject body = login[0].jsonBody();
    EXPECT_EQ(body.value("username").toString(), server.user);  // trimmed
    // The password goes out as the hex form of its SHA-256 hash, which is why the log is searched
    // below for the hash as well as for the plain text.
    EXPECT_EQ(body.value("password").toString(),
              QCryptographicHash::hash(server.password.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(body.value("deviceId").toString(), client->m_deviceId);
    EXPECT_EQ(requestsTo("/user/me")[0].cookie("music-token"), server.validTokens.value(0));
    // Counting asks for a page of a single track, yet the result above is 3000, so the number is
    // not taken from the length of the list.
    EXPECT_EQ(requestsTo("/track/list")[0].rawQuery, "sort=title%2Casc&page=1&size=1");

    // A rejected sign-in: logged with its code, no password anywhere.
    auto wrong = std::make_shared<FeiniuClient>(server.url(), server.user, "bad");
    EXPECT_FALSE(test::awaitTask(wrong->ping()));
    EXPECT_TRUE(newLog().contains("[FeiniuClient] Login rejected: 10001"));
    EXPECT_FALSE(newLog().contains(server.password));
    EXPECT_FALSE(newLog().contains(body.value("password").toString()));

    // Through the relay every request, the sign-in included, carries "mode=relay".
    const QString savedDomain = FeiniuClient::relayDomain;
    // The relay domain is static and shared by all clients. It is changed just long enough for the
    // constructor to take the local server for a relay, then restored so that other tests are not
    // affected.
    FeiniuClient::relayDomain = "127.0.0.1";
    auto relayed = std::make_shared<FeiniuClient>(server.url(), server.user, server.password);
    FeiniuClient::relayDomain = savedDomain;
    server.http.clearRequests();
    EXPECT_TRUE(test::awaitTask(relayed->ping()));
    // One sign-in and one "/user/me"; both must carry the relay cookie.
    ASSERT_EQ(server.http.requests().size(), 2);
    for (const auto& r : server.http.requests())
        EXPECT_EQ(r.cookie("mode"), "relay");
}

TEST_F(FeiniuClientTest, ExpiredTokensCostOneRetry) {
    ASSERT_TRUE(test::awaitTask(client->ping()));
    server.expireTokens();
    EXPECT_TRUE(test::awaitTask(client->ping()));  // 99999, sign in again, ask once more
    EXPECT_EQ(server.logins, 2);
    server.expireTokens();
    // The same expiry, now reported as HTTP status 401 instead of code 99999, must lead to the
    // same new sign-in.
    server.expireWith401 = true;
    EXPECT_TRUE(test::awaitTask(client->ping()));
    EXPECT_EQ(server.logins, 3);

    // A server that expires every token: one retry, then none without a log line.
    server.expireWith401 = false;
    // Only "/user/me" is scripted, so signing in keeps working and every new token is turned down
    // at once. Without a limit on retries this would loop.
    server.intercept = [](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        if (r.path.endsWith("/user/me"))
            return FakeFeiniuServer::code(99999, "token expired");
        return std::nullopt;
    };
    const qsizetype before = logger().logText().size();
    server.http.clearRequests();
    EXPECT_FALSE(test::awaitTask(client->ping()));
    // The request and its single repeat.
    EXPECT_EQ(requestsTo("/user/me").size(), 2);
    EXPECT_EQ(logger().logText().size(), before);

    // Other rejections are logged with the path and code.
    server.intercept = [](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        // The sign-in is let through so that the code 42 belongs to the playlist request, whose
        // path the log line has to name.
        if (r.path.endsWith("password-login"))
            return std::nullopt;
        return FakeFeiniuServer::code(42, "no");
    };
    EXPECT_FALSE(test::awaitTask(client->createPlaylist("x")).has_value());
    EXPECT_TRUE(newLog().contains("[FeiniuClient] Request rejected: /playlist/create (42)"));
    server.intercept = [](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        if (r.path.endsWith("password-login"))
            return std::nullopt;
        return ScriptedResponse::text("oops", 500);
    };
    EXPECT_FALSE(test::awaitTask(client->deletePlaylist("x")));
    EXPECT_TRUE(newLog().contains("[FeiniuClient] Request failed: /playlist/delete (badResponse, 500)"));
}

TEST_F(FeiniuClientTest, PagesCoverTheAskedRange) {
    // The arguments are count and offset. Pages start at 1 and hold at most 500 tracks: 2000 / 500
    // = 4 full pages lie before the range, so pages 5 and 6 give t2000 to t2999.
    const auto songs = test::awaitTask(client->getSongs(1000, 2000));
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->size(), 1000);
    EXPECT_EQ(songs->first()->id, "t2000");
    EXPECT_EQ(songs->last()->id, "t2999");
    auto pages = requestsTo("/track/list");
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].queryValue("page"), "5");
    EXPECT_EQ(pages[1].queryValue("page"), "6");
    EXPECT_EQ(pages[1].queryValue("size"), "500");

    server.http.clearRequests();
    // The offset is no multiple of the page size. With pages of 100, page 3 holds t200 to t299 and
    // page 4 t300 to t399; the first 50 are dropped and the list ends at t349 after 100 songs.
    const auto middle = test::awaitTask(client->getSongs(100, 250));
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->size(), 100);
    EXPECT_EQ(middle->first()->id, "t250");
    EXPECT_EQ(middle->last()->id, "t349");
    pages = requestsTo("/track/list");
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].queryValue("page"), "3");
    EXPECT_EQ(pages[1].queryValue("page"), "4");
    EXPECT_EQ(pages[0].queryValue("size"), "100");
    EXPECT_TRUE(test::awaitTask(client->getSongs(10, 5000))->isEmpty());

    // "hasMore" true with a short page goes on unless "total" says the end is reached;
    // a failing page drops everything.
    int calls = 0;
    server.intercept = [&calls](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        if (!r.path.endsWith("/favorite-track/list"))
            return std::nullopt;
        ++calls;
        const int page = r.queryValue("page").toInt();
        // Pages 1 and 2 bring one track each and page 3 none, while "hasMore" stays true and
        // "total" is absent. The empty page is what ends the loop, after three calls.
        QJsonArray list{FakeFeiniuServer::track(QStringLiteral("f%1").arg(page), "x")};
        if (page == 3)
            list = QJsonArray();
        return FakeFeiniuServer::ok(QJsonObject{{"list", list}, {"hasMore", true}});
    };
    const auto starred = test::awaitTask(client->getStarredSongs());
    ASSERT_TRUE(starred);
    EXPECT_EQ(ids(*starred), (QStringList{"f1", "f2"}));
    EXPECT_EQ(calls, 3);
    server.intercept = [](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        if (r.path.endsWith("/track/list") && r.queryValue("page") == "2")
            return ScriptedResponse::text("down", 502);
        return std::nullopt;
    };
    // 600 songs need pages 1 and 2 of 500 each. Page 2 fails, and the 500 songs already read are
    // not passed off as the whole result.
    EXPECT_FALSE(test::awaitTask(client->getSongs(600, 0)).has_value());
}

TEST_F(FeiniuClientTest, PlaylistsFavouritesAndPlays) {
    const auto id = test::awaitTask(client->createPlaylist("Morning"));
    ASSERT_TRUE(id);
    server.playlists[*id].ids = {"t1", "t2"};
    EXPECT_EQ(*test::awaitTask(client->getPlaylists()), (QList<ServerPlaylist>{{"Morning", *id}}));
    EXPECT_TRUE(test::awaitTask(client->updatePlaylistSongs(*id, {"t3", "t1"})));
    EXPECT_EQ(server.playlists[*id].ids, (QStringList{"t3", "t1"}));
    // t1 is removed although it is wanted again: the old content goes completely and the new list
    // is added, which gives the order t3, t1.
    EXPECT_EQ(requestsTo("/playlist/remove-track").last().jsonBody().value("trackGUIDs").toArray(),
              (QJsonArray{"t1", "t2"}));
    EXPECT_EQ(ids(*test::awaitTask(client->getPlaylistSongs(*id))), (QStringList{"t3", "t1"}));
    EXPECT_TRUE(test::awaitTask(client->deletePlaylist(*id)));

    server.favourites = {"t1", "t2"};
    server.http.clearRequests();
    EXPECT_TRUE(test::awaitTask(client->updateStarredSongs({"t2", "t7"})));
    // Favourites change by difference, unlike playlists: t1 goes, t7 comes, and t2 causes no
    // request.
    EXPECT_EQ(requestsTo("/favorite-track/delete").size(), 1);
    EXPECT_EQ(requestsTo("/favorite-track/create").size(), 1);
    EXPECT_EQ(requestsTo("/favorite-track/create")[0].jsonBody().value("trackGUID").toString(), "t7");
    EXPECT_EQ(server.favourites, (QStringList{"t7", "t2"}));
    // A malformed favourite makes no song here but is one there: it is removed too.
    server.tracks.append(QJsonObject{{"guid", "bad"}, {"title", 5}});
    server.favourites = {"bad", "t2"};
    ASSERT_EQ(test::awaitTask(client->getStarredSongs())->size(), 1);
    // The comparison has to use the ids the server sent. Going by the songs built from them would
    // miss "bad" and leave it marked.
    EXPECT_TRUE(test::awaitTask(client->updateStarredSongs({"t2"})));
    EXPECT_EQ(server.favourites, QStringList{"t2"});

    EXPECT_TRUE(test::awaitTask(client->scrobble("t5")));
    ASSERT_EQ(server.events.size(), 1);
    EXPECT_EQ(server.events[0].value("eventType").toString(), "track_play");
    // The time is in milliseconds since the epoch and may be off by a minute; a value in seconds
    // would fail.
    EXPECT_NEAR(server.events[0].value("occurredAt").toDouble(), QDateTime::currentMSecsSinceEpoch(), 60000);
    EXPECT_EQ(ids(*test::awaitTask(client->getRecentlySongs())), QStringList{"t5"});
    EXPECT_EQ(requestsTo("/play-history/list").last().queryValue("size"), "100");
}

TEST_F(FeiniuClientTest, DownloadsAndCoversMustBeMedia) {
    const QString target = path("caches/t1.part");
    EXPECT_TRUE(test::awaitTask(client->downloadSong("t1", target)));
    EXPECT_EQ(readAll(target), server.audio);

    // The HTML page comes with status 200 and an audio type, so only its body, after leading
    // blanks, gives it away. The text type is turned down by its header, and the short body breaks
    // off after 100 of 2000 bytes.
    const struct {
        const char* name;
        ScriptedResponse answer;
        const char* log;  // empty: no log line
    } failures[] = {
        {"html page", ScriptedResponse::text("  <html>error</html>", 200, "audio/flac"),
         "[FeiniuClient] Download failed: unexpectedText"},
        {"short body",
         [] {
             auto r = ScriptedResponse::text(QByteArray(2000, 'a'), 200, "audio/flac");
             r.truncateAt = 100;
             return r;
         }(),
         ""},
        {"empty body", ScriptedResponse::text("", 200, "audio/flac"), ""},
        {"text type", ScriptedResponse::text("denied", 200, "text/plain"),
         "[FeiniuClient] Resource rejected: /track/stream (200)"},
        {"server error", ScriptedResponse::text("boom", 503, "audio/flac"),
         "[FeiniuClient] Download failed: badResponse (503)"},
    };
    for (const auto& f : failures) {
        const ScriptedResponse answer = f.answer;
        server.intercept = [answer](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
            if (r.path.endsWith("/track/stream"))
                return answer;
            return std::nullopt;
        };
        // Each case has a file name of its own, so the check for a leftover file concerns this
        // download only.
        const QString file = path(QStringLiteral("caches/") + f.name);
        const qsizetype logBefore = newLog().size();
        EXPECT_FALSE(test::awaitTask(client->downloadSong("t2", file))) << f.name;
        EXPECT_FALSE(QFile::exists(file)) << f.name;
        const QString logged = newLog().mid(logBefore);
        if (*f.log)
            EXPECT_TRUE(logged.contains(f.log)) << f.name;
        else
            EXPECT_FALSE(logged.contains("[FeiniuClient]")) << f.name << logged.toStdString();
    }
    server.intercept = {};

    // A cover answered with code 99999 signs in again and asks once more.
    server.covers.insert("c1");
    // Signs in first, so that there is a token to expire and the cover request is the one that
    // meets code 99999.
    ASSERT_TRUE(test::awaitTask(client->ping()));
    server.expireTokens();
    EXPECT_EQ(test::awaitTask(client->getPictureBytes("c1")), QByteArray("\x89PNGc1"));
    EXPECT_EQ(server.logins, 2);
    EXPECT_EQ(requestsTo("/static/cover").size(), 2);
    EXPECT_FALSE(test::awaitTask(client->getPictureBytes("missing")).has_value());
    // The refusal came with status 200, so a cover cannot be accepted on its status alone.
    EXPECT_TRUE(newLog().contains("[FeiniuClient] Resource rejected: /static/cover (200)"));
}

TEST_F(FeiniuClientTest, ChoosesAndShiftsLyrics) {
    // The preferred entry wins although it has no time tags and v1 has them.
    server.lyricData["a"] =
        QJsonObject{{"preferred", "v2"},
                    {"list", QJsonArray{QJsonObject{{"guid", "v1"}, {"source", 1}, {"content", "[00:01.00]timed"}},
                                        QJsonObject{{"guid", "v2"}, {"source", 4}, {"content", "plain preferred"}},
                                        QJsonObject{{"guid", "v3"}, {"content", "   "}}}}};
    // Without a preferred entry, source 1 beats source 9 even though "web" is the most recent.
    // Between the two entries of source 1 the later "updatedAt" decides, 200 over 100.
    server.lyricData["b"] = QJsonObject{
        {"list",
         QJsonArray{QJsonObject{{"guid", "old"}, {"source", 1}, {"updatedAt", 100}, {"content", "[00:01.00]old"}},
                    QJsonObject{{"guid", "new"},
                                {"source", 1},
                                {"updatedAt", 200},
                                {"offset", 500},
                                {"content", "[ti:x]\n[00:00.300]a <01:02.5>b [1:2]"}},
                    QJsonObject{{"guid", "web"}, {"source", 9}, {"updatedAt", 999}, {"content", "[00:09.00]web"}}}}};
    // Time tags count for more than the source: the tagged text of source 9 beats the plain one of
    // source 2.
    server.lyricData["c"] =
        QJsonObject{{"list", QJsonArray{QJsonObject{{"guid", "p"}, {"source", 2}, {"content", "no tags"}},
                                        QJsonObject{{"guid", "q"}, {"source", 9}, {"content", "[00:02]tagged"}}}}};
    EXPECT_EQ(test::awaitTask(client->getLyricsById("a")), "plain preferred");
    // The offset of 500 ms is subtracted: 0.300 s would fall below zero and stops at 0, and 1:02.5
    // becomes 1:02.000. "[ti:x]" and "[1:2]" are not taken for time tags and stay as they are.
    EXPECT_EQ(test::awaitTask(client->getLyricsById("b")), "[ti:x]\n[00:00.000]a <01:02.000>b [1:2]");
    EXPECT_EQ(test::awaitTask(client->getLyricsById("c")), "[00:02.000]tagged");
    EXPECT_EQ(test::awaitTask(client->getLyricsById("none")), "");
    // A negative offset moves the tags later. Fractions are decimal, so .5 is 500 ms and .01 is 10
    // ms; adding 100 gives .600 and .110, written with three digits.
    EXPECT_EQ(FeiniuClient::shiftTimeTags("[12:34.5][00:00.01]", -100), "[12:34.600][00:00.110]");
}
