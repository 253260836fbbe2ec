// The Emby client against a fake Emby server on 127.0.0.1.

#include "await_task.h"
#include "fake_emby_server.h"
#include "stream_client_test.h"

#include "core/app_globals.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "sources/emby_client.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace vestrel;
using namespace vestrel::test;

namespace {

// Drives a real EmbyClient over HTTP against a scripted server and checks both ends: what the
// client returns and what the server received. Tests seed the fake's state (songs, playlists,
// favourites), await a client call, then compare that state, the recorded requests and the log.
// The client signs in with its first guarded request, so the sign-in appears among the recorded
// requests; a test that indexes into them has to count it or clear the record after signing in. A
// handler in server.intercept scripts answers, and returning nullopt from it leaves the request to
// the fake.
class EmbyClientTest : public StreamClientTest {
protected:
    EmbyClientTest() : StreamClientTest(SourceType::emby) {}
    // The server has to be listening before the client is built, because its URL goes into the
    // constructor. A failed ASSERT here makes GoogleTest skip the test body, so no test runs with
    // a null client.
    void SetUp() override {
        StreamClientTest::SetUp();
        ASSERT_TRUE(server.start());
        for (int i = 1; i <= 5; ++i)
            server.songs.append(FakeEmbyServer::song(QStringLiteral("s%1").arg(i), QStringLiteral("Song %1").arg(i)));
        client = std::make_shared<EmbyClient>(server.url(), server.user, server.password);
    }
    // Gives one "METHOD target" line per recorded request, in recorded order and with the query
    // still percent-encoded, so that a whole exchange can be compared or filtered as text.
    QStringList requestLines() const {
        QStringList lines;
        for (const auto& r : server.http.requests())
            lines.append(QString::fromLatin1(r.method + ' ' + r.target));
        return lines;
    }

    // Declared before the client because members are destroyed in reverse order: the fixture lets
    // go of its client while the server still exists.
    FakeEmbyServer server;
    std::shared_ptr<EmbyClient> client;
};

}  // namespace

TEST_F(EmbyClientTest, SignsInOnceWithItsHeadersAndToken) {
    // One trailing "/" goes; of "//" one stays, which the slash collapsing absorbs.
    EXPECT_EQ(EmbyClient(server.url("/"), "", "").httpClient->baseUrl(), server.url());
    auto doubled = std::make_shared<EmbyClient>(server.url("//"), server.user, server.password);
    EXPECT_EQ(doubled->httpClient->baseUrl(), server.url("/"));
    EXPECT_TRUE(test::awaitTask(doubled->ping()));
    EXPECT_EQ(server.http.requests().last().target, "/System/Info/Public");
    // The ping above signed the other client in. Resetting the counter and the record makes
    // requests()[0] below the sign-in of the fixture's own client.
    server.logins = 0;
    server.http.clearRequests();

    // The delay holds the sign-in open while the second request starts. Both tasks are created
    // before either is awaited; awaiting the first at once would leave nothing concurrent to test.
    server.loginDelayMs = 50;
    auto first = client->getSongs(2, 0);
    auto second = client->getSongs(2, 2);
    const auto a = test::awaitTask(std::move(first));
    const auto b = test::awaitTask(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(server.logins, 1);  // concurrent requests share one sign-in
    ASSERT_EQ(a->size(), 2);
    EXPECT_EQ(a->at(0)->id, "s1");
    EXPECT_EQ(b->at(1)->id, "s4");
    EXPECT_EQ(songMap.value("s1"), a->at(0));  // records land in the library's map
    EXPECT_EQ(client->accessToken, server.token);
    EXPECT_EQ(client->userId, server.userId);

    const auto& login = server.http.requests()[0];
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.path, "/Users/AuthenticateByName");
    EXPECT_EQ(login.jsonBody(), (QJsonObject{{"Username", server.user}, {"Pw", server.password}}));
    EXPECT_EQ(login.header("x-emby-authorization"),
              R"(MediaBrowser Client="Vestrel", Device="Vestrel on Linux", DeviceId="vestrel", Version="4.6.1")");
    EXPECT_EQ(login.header("content-type"), "application/json");
    // The sign-in is what obtains the token, so it must go out without one; the page request below
    // has to carry it.
    EXPECT_TRUE(login.header("x-emby-token").isEmpty());
    // Looked up by its query, since the test does not fix which of the two concurrent pages
    // reaches the server first.
    const auto& page = *std::find_if(server.http.requests().begin(), server.http.requests().end(),
                                     [](const RecordedRequest& r) { return r.target.contains("StartIndex=0"); });
    EXPECT_EQ(page.header("x-emby-token"), server.token.toUtf8());
    EXPECT_EQ(page.target,
              "/Users/user-1/Items?SearchTerm=&IncludeItemTypes=Audio&Recursive=true&StartIndex=0&Limit=2&Fields="
              "Id%2CName%2CAlbum%2CArtists%2CArtistItems%2CAlbumArtist%2CRunTimeTicks%2CGenres%2CProductionYear%2C"
              "IndexNumber%2CParentIndexNumber%2CMediaSources%2CUserData");
    // The logged number is the offset plus the songs received: 0 + 2 for the first page and 2 + 2
    // for the second.
    EXPECT_TRUE(newLog().contains("[Emby] Fetched 2 songs...") && newLog().contains("[Emby] Fetched 4 songs..."));

    // An offset past the five songs is a success with an empty list, not a failure. Nothing was
    // fetched, so the log must not claim 50 + 0 songs either.
    const auto beyond = test::awaitTask(client->getSongs(10, 50));
    ASSERT_TRUE(beyond);
    EXPECT_TRUE(beyond->isEmpty());
    EXPECT_FALSE(newLog().contains("Fetched 50"));
    EXPECT_EQ(test::awaitTask(client->getSongCount()), 5);
    EXPECT_TRUE(test::awaitTask(client->ping()));
    EXPECT_EQ(server.logins, 1);

    // The user id and token come from the sign-in, so an address can only be checked after one.
    // The token is part of the URL, which is why the log is searched for it below.
    EXPECT_EQ(client->streamAddress("s1").url,
              server.url("/Audio/s1/stream?UserId=user-1&api_key=emby-token-1&static=true"));
    EXPECT_FALSE(newLog().contains(server.password));
    EXPECT_FALSE(newLog().contains(server.token));
}

TEST_F(EmbyClientTest, RejectedSignInFailsEveryRequest) {
    QSignalSpy messages(&centerMessages(), &CenterMessages::shown);
    auto wrong = std::make_shared<EmbyClient>(server.url(), server.user, "wrong");
    EXPECT_FALSE(test::awaitTask(wrong->ping()));
    EXPECT_FALSE(test::awaitTask(wrong->getSongs(10, 0)).has_value());
    EXPECT_EQ(test::awaitTask(wrong->getSongCount()), 0);
    // A rejected sign-in is not remembered: ping, getSongs and getSongCount each send their own
    // attempt, which also gives three log lines.
    EXPECT_EQ(server.logins, 3);  // every guarded request tries again
    ASSERT_GE(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "[EmbyClient] Login failed");
    EXPECT_EQ(newLog().count("[EmbyClient] Login failed: "), 3);
    EXPECT_FALSE(newLog().contains("wrong"));
    EXPECT_FALSE(wrong->accessToken.has_value());

    // A server that goes away: guarded requests give their empty results with a log entry.
    ASSERT_TRUE(test::awaitTask(client->ping()));
    // The ping before this gave the client its token, so the 500 hits the playlist request itself
    // and not a sign-in.
    server.intercept = [](const RecordedRequest&) { return ScriptedResponse::text("boom", 500); };
    EXPECT_FALSE(test::awaitTask(client->getPlaylists()).has_value());
    EXPECT_TRUE(newLog().contains("\n[EmbyClient]\n[error]HttpError: "));
    EXPECT_TRUE(newLog().contains("(500\n[data]boom)"));
}

TEST_F(EmbyClientTest, PlaylistsAreEditedInBatches) {
    const auto id = test::awaitTask(client->createPlaylist("Road trip"));
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(server.http.requests().last().target, "/Playlists?Name=Road%20trip&Ids=&MediaType=Audio");
    // The two lists run in parallel: a playlist holds song ids, but each place in it has an entry
    // id of its own. Removal goes by entry id (e1), addition by song id (x0).
    server.playlists[*id].ids = {"s1", "s2", "s3"};
    server.playlists[*id].entryIds = {"e1", "e2", "e3"};
    const auto playlists = test::awaitTask(client->getPlaylists());
    ASSERT_TRUE(playlists);
    EXPECT_EQ(*playlists, (QList<ServerPlaylist>{{"Road trip", *id}}));

    // 250 songs do not fit in one request. They go out as x0 to x99, x100 to x199 and x200 to
    // x249, so the batches hold 100, 100 and 50.
    QStringList wanted;
    for (int i = 0; i < 250; ++i)
        wanted.append(QStringLiteral("x%1").arg(i));
    server.http.clearRequests();
    EXPECT_TRUE(test::awaitTask(client->updatePlaylistSongs(*id, wanted)));
    EXPECT_EQ(server.playlists[*id].ids, wanted);
    const QStringList lines = requestLines();
    // Two reads of the entries, one removal and three additions. Both reads come before the
    // removal, so a failed read leaves the playlist as it was.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "GET /Playlists/" + *id + "/Items");
    EXPECT_EQ(lines[1], "GET /Playlists/" + *id + "/Items");
    EXPECT_EQ(lines[2], "DELETE /Playlists/" + *id + "/Items?EntryIds=e1%2Ce2%2Ce3");
    EXPECT_EQ(server.http.requests()[3].queryValue("Ids").split(',').size(), 100);
    EXPECT_EQ(server.http.requests()[4].queryValue("Ids").split(',').first(), "x100");
    EXPECT_EQ(server.http.requests()[5].queryValue("Ids").split(',').size(), 50);

    // Emptying sends only the removal; filling an empty playlist only the addition.
    server.http.clearRequests();
    EXPECT_TRUE(test::awaitTask(client->updatePlaylistSongs(*id, {})));
    EXPECT_TRUE(server.playlists[*id].ids.isEmpty());
    EXPECT_EQ(requestLines().filter("DELETE").size(), 1);
    EXPECT_TRUE(requestLines().filter("POST").isEmpty());
    server.http.clearRequests();
    EXPECT_TRUE(test::awaitTask(client->updatePlaylistSongs(*id, {"s5"})));
    EXPECT_TRUE(requestLines().filter("DELETE").isEmpty());
    EXPECT_EQ(requestLines().filter("POST").size(), 1);

    // The entries cannot be read a second time: nothing is added on top of them.
    int reads = 0;
    // The counter goes up only for reads of this playlist's entries, because && stops at the first
    // false condition. The first read gets the fake's normal answer and the second a 503.
    server.intercept = [&reads, path = "/Playlists/" + *id +
                                       "/Items"](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        if (r.method == "GET" && r.path == path && ++reads == 2)
            return ScriptedResponse::text("busy", 503);
        return std::nullopt;
    };
    server.http.clearRequests();
    EXPECT_FALSE(test::awaitTask(client->updatePlaylistSongs(*id, {"s1", "s2"})));
    EXPECT_EQ(server.playlists[*id].ids, QStringList{"s5"});
    EXPECT_TRUE(requestLines().filter("POST").isEmpty());
    // The handler refers to the local counter, so it is dropped before later requests run.
    server.intercept = nullptr;

    EXPECT_TRUE(test::awaitTask(client->deletePlaylist(*id)));  // 204 without body counts
    EXPECT_FALSE(test::awaitTask(client->deletePlaylist("missing")));
    EXPECT_FALSE(test::awaitTask(client->updatePlaylistSongs("missing", {"s1"})));
}

TEST_F(EmbyClientTest, FavouritesChangeByDifference) {
    server.favourites = {"s1", "s2", "s3"};
    server.http.clearRequests();
    EXPECT_TRUE(test::awaitTask(client->updateStarredSongs({"s3", "s4"})));
    EXPECT_EQ(server.favourites, (QStringList{"s3", "s4"}));
    // The first two lines are skipped: the sign-in, which this test has not done before, and the
    // read of the current favourites. From s1, s2, s3 to s3, s4 only s1 and s2 go and s4 comes; s3
    // is left alone.
    EXPECT_EQ(requestLines().mid(2),
              (QStringList{"DELETE /Users/user-1/FavoriteItems/s1", "DELETE /Users/user-1/FavoriteItems/s2",
                           "POST /Users/user-1/FavoriteItems/s4"}));

    // A failure halfway leaves the favourites that were wanted anyway.
    server.intercept = [](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        if (r.method == "POST" && r.path.contains("FavoriteItems"))
            return ScriptedResponse::text("no", 500);
        return std::nullopt;
    };
    // Removals are sent before additions: s4 is deleted, then the POST for s5 fails, and s3 alone
    // remains.
    EXPECT_FALSE(test::awaitTask(client->updateStarredSongs({"s3", "s5"})));
    EXPECT_EQ(server.favourites, (QStringList{"s3"}));
    server.intercept = {};
    const auto starred = test::awaitTask(client->getStarredSongs());
    ASSERT_TRUE(starred);
    ASSERT_EQ(starred->size(), 1);
    EXPECT_EQ(starred->at(0)->id, "s3");

    // A 2xx answer that is not the JSON object an operation reads (a proxy's sign-in page,
    // an empty body declared as JSON) is a failure with its log entry: the edits send
    // nothing and the history lists are none.
    const ScriptedResponse notObjects[] = {ScriptedResponse::text("<html>Sign in</html>", 200, "text/html"),
                                           ScriptedResponse::json("")};
    for (const ScriptedResponse& page : notObjects) {
        SCOPED_TRACE(page.body.toStdString());
        // Matches the reads of favourites, playlist entries and history alike, so "p1" need not
        // exist on the server.
        server.intercept = [page](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
            if (r.method == "GET" && r.path.endsWith("/Items"))
                return page;
            return std::nullopt;
        };
        server.http.clearRequests();
        const qsizetype logBefore = newLog().size();
        EXPECT_FALSE(test::awaitTask(client->updateStarredSongs({"s1"})));
        EXPECT_FALSE(test::awaitTask(client->updatePlaylistSongs("p1", {"s1"})));
        EXPECT_FALSE(test::awaitTask(client->getRecentlySongs()).has_value());
        // The client already holds a token, so no sign-in POST can appear here; any POST or DELETE
        // would be an edit based on an unreadable list.
        EXPECT_EQ(requestLines().filter(QRegularExpression("^(POST|DELETE) ")), QStringList());
        EXPECT_EQ(newLog().mid(logBefore).count("\n[EmbyClient]\n[error]FormatException: "), 3);
    }
    // A favourite answered with an empty JSON body is not marked.
    server.intercept = [](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        if (r.method == "POST")
            return ScriptedResponse::json("");
        return std::nullopt;
    };
    // s3 is already marked, so the one POST is for s4. The handler answers in place of the fake,
    // whose favourites therefore stay at s3.
    EXPECT_FALSE(test::awaitTask(client->updateStarredSongs({"s3", "s4"})));
    server.intercept = {};
    EXPECT_EQ(server.favourites, (QStringList{"s3"}));
}

TEST_F(EmbyClientTest, PlaysHistoryPicturesAndDownloads) {
    for (const char* id : {"s2", "s4", "s2"})
        EXPECT_TRUE(test::awaitTask(client->scrobble(id)));
    const QStringList lines = requestLines();
    EXPECT_EQ(lines.mid(1, 3), (QStringList{"POST /Sessions/Playing", "POST /Sessions/Playing/Stopped",
                                            "POST /Users/user-1/PlayedItems/s2"}));
    EXPECT_EQ(server.http.requests()[1].jsonBody().value("PlayMethod").toString(), "DirectPlay");

    // History takes only played items that the library holds.
    ASSERT_TRUE(test::awaitTask(client->getSongs(3, 0)));  // the library holds s1..s3
    const auto recent = test::awaitTask(client->getRecentlySongs());
    ASSERT_TRUE(recent);
    // s2 and s4 were played, but the library holds s1 to s3, so s4 is dropped; s2 appears once
    // despite its two plays.
    ASSERT_EQ(recent->size(), 1);
    EXPECT_EQ(recent->at(0), songMap.value("s2"));
    EXPECT_EQ(server.http.requests().last().queryValue("SortBy"), "DatePlayed");
    server.songs.append(FakeEmbyServer::song("s9", "not in the library"));
    // The highest play count must not bring in a song that the library does not hold, so s2 stays
    // the only result.
    server.playCounts["s9"] = 9;
    const auto frequent = test::awaitTask(client->getFrequentlySongs());
    ASSERT_TRUE(frequent);
    EXPECT_EQ(frequent->size(), 1);

    server.withImage.insert("s1");
    EXPECT_EQ(test::awaitTask(client->getPictureBytes("s1")), QByteArray("\x89PNG\r\ns1"));
    const qsizetype before = logger().logText().size();
    EXPECT_FALSE(test::awaitTask(client->getPictureBytes("s2")).has_value());
    EXPECT_EQ(logger().logText().size(), before);  // a missing picture is no failure worth a line
    EXPECT_EQ(test::awaitTask(client->getLyricsById("s1")), QString());

    const QString target = path("caches/song.part");
    EXPECT_TRUE(test::awaitTask(client->downloadSong("s1", target)));
    EXPECT_EQ(readAll(target), server.audio);
    EXPECT_EQ(server.http.requests().last().target, "/Items/s1/Download?api_key=emby-token-1");
    // A 206 is a success status, but it announces only part of the file. The download must fail,
    // leave no file behind and keep the token in its URL out of the log.
    server.intercept = [](const RecordedRequest&) { return ScriptedResponse::text("partial", 206, "audio/mpeg"); };
    EXPECT_FALSE(test::awaitTask(client->downloadSong("s2", path("caches/other.part"))));
    EXPECT_FALSE(QFile::exists(path("caches/other.part")));
    EXPECT_TRUE(newLog().contains("[EmbyClient] Download failed: "));
    EXPECT_FALSE(newLog().contains(server.token));
}
