// What every streaming client promises: hostile, broken or missing answers give the
// empty results, never a crash or a hang.

#include "await_task.h"
#include "fake_http_server.h"
#include "stream_client_test.h"

#include "core/app_globals.h"
#include "sources/feiniu_client.h"
#include "sources/stream_client.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

// What every operation of a client gave.
struct Results {
    bool pinged = false;
    // An optional without a value is a failed call, while an empty list is a valid answer; the
    // tests depend on that difference.
    std::optional<SongList> songs;
    int songCount = 0;
    std::optional<QList<ServerPlaylist>> playlists;
    std::optional<SongList> playlistSongs;
    std::optional<QString> created;
    bool deleted = false;
    bool updated = false;
    std::optional<SongList> starred;
    bool starredUpdated = false;
    bool scrobbled = false;
    std::optional<QByteArray> picture;
    QString lyrics;
    bool downloaded = false;
    std::optional<SongList> recent;
};

// The reading operations and edits gave their failure values.
void expectReadsAndEditsFailed(const Results& r) {
    // Ping, delete, scrobble, picture and download are left to the callers, because the clients
    // differ there on a bad answer.
    EXPECT_FALSE(r.songs.has_value());
    EXPECT_EQ(r.songCount, 0);
    EXPECT_FALSE(r.playlists.has_value());
    EXPECT_FALSE(r.playlistSongs.has_value());
    EXPECT_FALSE(r.created.has_value());
    EXPECT_FALSE(r.updated);
    EXPECT_FALSE(r.starred.has_value());
    EXPECT_FALSE(r.starredUpdated);
    // QString compares a null and an empty string as equal, so both pass.
    EXPECT_EQ(r.lyrics, QString());
    EXPECT_FALSE(r.recent.has_value());
}

class StreamClients : public StreamClientTest {
protected:
    StreamClients() : StreamClientTest(SourceType::emby) {}
    void SetUp() override {
        StreamClientTest::SetUp();
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // a server.
        ASSERT_TRUE(server.start());
    }

    // Starts every operation at once and waits for all.
    Results runAll(SourceType source) {
        setSourceType(source);
        auto client = makeStreamClient(source, server.url(), "user", "pass");
        // EXPECT, because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(client);
        // QCoro tasks run from the call up to their first wait, so the fifteen operations overlap
        // and their time-outs can run side by side instead of adding up.
        auto ping = client->ping();
        auto songs = client->getSongs(10, 0);
        auto count = client->getSongCount();
        auto playlists = client->getPlaylists();
        auto playlistSongs = client->getPlaylistSongs("p");
        auto created = client->createPlaylist("n");
        auto deleted = client->deletePlaylist("p");
        auto updated = client->updatePlaylistSongs("p", {"a", "b"});
        auto starred = client->getStarredSongs();
        auto starredUpdate = client->updateStarredSongs({"a"});
        auto scrobbled = client->scrobble("a");
        auto picture = client->getPictureBytes("a");
        auto lyrics = client->getLyricsById("a");
        auto download = client->downloadSong("a", path("caches/a.part"));
        auto recent = client->getRecentlySongs();
        Results r;
        r.pinged = test::awaitTask(std::move(ping));
        r.songs = test::awaitTask(std::move(songs));
        r.songCount = test::awaitTask(std::move(count));
        r.playlists = test::awaitTask(std::move(playlists));
        r.playlistSongs = test::awaitTask(std::move(playlistSongs));
        r.created = test::awaitTask(std::move(created));
        r.deleted = test::awaitTask(std::move(deleted));
        r.updated = test::awaitTask(std::move(updated));
        r.starred = test::awaitTask(std::move(starred));
        r.starredUpdated = test::awaitTask(std::move(starredUpdate));
        r.scrobbled = test::awaitTask(std::move(scrobbled));
        r.picture = test::awaitTask(std::move(picture));
        r.lyrics = test::awaitTask(std::move(lyrics));
        r.downloaded = test::awaitTask(std::move(download));
        r.recent = test::awaitTask(std::move(recent));
        return r;
    }

    FakeHttpServer server;
};

// Whether `body` of `type` is what the client's server answers when all is well: a JSON
// object for Emby, a Subsonic answer with status "ok", a Feiniu answer with code 0 that
// signs in.
bool answersAsItsServer(SourceType source, const QByteArray& body, const QByteArray& type) {
    // Invalid JSON gives a null document, which is no object, so the empty body, the broken bytes
    // and "[]" end at the next check.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (type != "application/json" || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    switch (source) {
        case SourceType::navidrome:
            return object.value("subsonic-response").toObject().value("status") == QJsonValue("ok");
        case SourceType::feiniu:
            // The code must be the number 0, as "0" in quotes does not compare equal, and
            // toString() of the number 5 is empty, so such a token does not count as signed in.
            return object.value("code") == QJsonValue(0) &&
                   !object.value("data").toObject().value("userToken").toString().isEmpty();
        default:
            return true;
    }
}

}  // namespace

TEST_F(StreamClients, HostileAnswersGiveEmptyResults) {
    // The thirteen bodies put wrong types, nulls and failures where the servers' lists, ids and
    // tokens belong. With three content types and three clients that makes 117 runs of fifteen
    // operations.
    const QByteArray bodies[] = {
        "",
        "null",
        "[]",
        "{}",
        "\xff\xfe{not json",
        R"({"Items": 5, "AccessToken": 7, "User": []})",
        R"({"Items": [1, "x", null, {"Id": 5, "Name": []}], "SongCount": "many", "Id": {}})",
        R"({"subsonic-response": {"status": "ok", "searchResult3": {"song": [1, {"id": []}]},
            "playlists": {"playlist": {"id": 1}}, "lyricsList": {"structuredLyrics": [{"line": 3}]}}})",
        R"({"subsonic-response": {"status": "failed", "error": 3}})",
        R"({"code": 0, "data": {"userToken": "t", "list": [{"guid": 1}, 2], "hasMore": true, "total": "x"}})",
        R"({"code": 0, "data": {"userToken": 5, "list": "x"}})",
        R"({"code": "0", "data": null})",
        R"({"code": 0, "data": {"userToken": "t", "list": [{"content": 5}, {"content": "[99999999999999999999:00]"}], "preferred": {}}})",
    };
    // A body that says "hasMore" every time keeps a paging client asking until this limit; 20
    // keeps those runs short.
    FeiniuClient::maxPages = 20;
    for (const QByteArray& body : bodies) {
        for (const QByteArray& type :
             {QByteArray("application/json"), QByteArray("text/html"), QByteArray("image/png")}) {
            // Both are captured by value, as the server keeps the handler beyond this pass of the
            // loop.
            server.setHandler([body, type](const RecordedRequest&) { return ScriptedResponse::text(body, 200, type); });
            for (SourceType source : {SourceType::emby, SourceType::navidrome, SourceType::feiniu}) {
                SCOPED_TRACE(body.toStdString() + " as " + type.toStdString() + " to " +
                             sourceTypeName(source).toStdString());
                const Results r = runAll(source);
                // No hostile answer holds a count, a new playlist or a playlist with name and id.
                EXPECT_EQ(r.songCount, 0);
                EXPECT_FALSE(r.created.has_value());
                EXPECT_TRUE(!r.playlists || r.playlists->isEmpty());
                // Entries such as a bare 1 or an object whose id is a list must be dropped, not
                // turned into null songs or songs without an id.
                for (const auto* list : {&r.songs, &r.playlistSongs, &r.starred, &r.recent}) {
                    for (const SongPtr& song : list->value_or(SongList()))
                        EXPECT_TRUE(song && !song->id.isEmpty());
                }
                // "{}" as JSON is a fair answer for Emby, so its lists may be empty instead of
                // failed; to Navidrome and Feiniu the same body is a failure.
                if (answersAsItsServer(source, body, type))
                    continue;
                // Anything else is no answer of that server: every read and edit failed.
                expectReadsAndEditsFailed(r);
                if (source != SourceType::emby) {  // Emby reports every play and downloads unguarded
                    EXPECT_FALSE(r.pinged);
                    EXPECT_FALSE(r.deleted);
                    EXPECT_FALSE(r.scrobbled);
                    // Under an image type Navidrome's picture and download are left unchecked,
                    // since there the content type alone can make the body pass.
                    if (type != "image/png" || source == SourceType::feiniu) {
                        EXPECT_FALSE(r.picture.has_value());
                        EXPECT_FALSE(r.downloaded);
                    }
                }
            }
        }
    }
    FeiniuClient::maxPages = 2000;
}

TEST_F(StreamClients, ServersThatNeverAnswerTimeOut) {
    const HttpTimeouts saved = HttpClient::defaultTimeouts;
    // The defaults are changed before runAll makes its clients and put back at the end; the checks
    // between are EXPECTs, so a failure does not skip that.
    HttpClient::defaultTimeouts = HttpTimeouts{200ms, 200ms, 200ms};
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse r;
        r.never = true;
        return r;
    });
    QElapsedTimer clock;
    clock.start();
    for (SourceType source : {SourceType::emby, SourceType::navidrome, SourceType::feiniu}) {
        SCOPED_TRACE(sourceTypeName(source).toStdString());
        const Results r = runAll(source);
        expectReadsAndEditsFailed(r);
        // Silence fails these for Emby as well; scrobble alone stays unchecked, as Emby reports
        // every play.
        EXPECT_FALSE(r.pinged);
        EXPECT_FALSE(r.deleted);
        EXPECT_FALSE(r.picture.has_value());
        EXPECT_FALSE(r.downloaded);
    }
    EXPECT_LT(clock.elapsed(), 10000);
    HttpClient::defaultTimeouts = saved;
}

TEST_F(StreamClients, AReplacedClientFinishesItsRequests) {
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse r = ScriptedResponse::json(R"({"subsonic-response": {"status": "ok"}})");
        // The delay keeps the answer outstanding until after the client is dropped below.
        r.delayMs = 50;
        return r;
    });
    setSourceType(SourceType::navidrome);
    auto client = makeStreamClient(SourceType::navidrome, server.url(), "user", "pass");
    auto ping = client->ping();
    // The test gives up the pointer it was handed, so the running ping has to keep alive whatever
    // it still needs. The result must be true: ending without a crash is not enough.
    client.reset();  // as when the connection is saved again
    EXPECT_TRUE(test::awaitTask(std::move(ping)));
}

TEST(StreamClientFactory, MakesTheClientOfEachKind) {
    EXPECT_EQ(makeStreamClient(SourceType::emby, "http://h", "u", "p")->sourceType(), SourceType::emby);
    EXPECT_EQ(makeStreamClient(SourceType::navidrome, "http://h", "u", "p")->sourceType(), SourceType::navidrome);
    EXPECT_EQ(makeStreamClient(SourceType::feiniu, "http://h", "u", "p")->sourceType(), SourceType::feiniu);
    // Neither of these two kinds is a streaming server, so callers have to expect null here.
    EXPECT_EQ(makeStreamClient(SourceType::local, "http://h", "u", "p"), nullptr);
    EXPECT_EQ(makeStreamClient(SourceType::webdav, "http://h", "u", "p"), nullptr);
}
