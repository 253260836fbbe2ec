// What every streaming client promises: hostile, broken or missing answers give the
// empty results, never a crash or a hang.

#include "fake_http_server.h"
#include "stream_client_test.h"

#include "core/app_globals.h"
#include "sources/feiniu_client.h"
#include "sources/stream_client.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

class StreamClients : public StreamClientTest {
protected:
    StreamClients() : StreamClientTest(SourceType::emby) {}
    void SetUp() override {
        StreamClientTest::SetUp();
        ASSERT_TRUE(server.start());
    }

    // Starts every operation at once and waits for all; checks the failure values.
    void runAll(SourceType source, bool expectFailure) {
        setSourceType(source);
        auto client = makeStreamClient(source, server.url(), "user", "pass");
        ASSERT_TRUE(client);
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
        const bool pinged = QCoro::waitFor(std::move(ping));
        QCoro::waitFor(std::move(songs));
        const int songCount = QCoro::waitFor(std::move(count));
        QCoro::waitFor(std::move(playlists));
        QCoro::waitFor(std::move(playlistSongs));
        QCoro::waitFor(std::move(created));
        QCoro::waitFor(std::move(deleted));
        QCoro::waitFor(std::move(updated));
        QCoro::waitFor(std::move(starred));
        QCoro::waitFor(std::move(starredUpdate));
        QCoro::waitFor(std::move(scrobbled));
        const auto bytes = QCoro::waitFor(std::move(picture));
        QCoro::waitFor(std::move(lyrics));
        const bool downloaded = QCoro::waitFor(std::move(download));
        if (expectFailure) {
            EXPECT_FALSE(pinged);
            EXPECT_EQ(songCount, 0);
            EXPECT_FALSE(bytes.has_value());
            EXPECT_FALSE(downloaded);
        }
    }

    FakeHttpServer server;
};

}  // namespace

TEST_F(StreamClients, HostileAnswersGiveEmptyResults) {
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
    FeiniuClient::maxPages = 20;
    for (const QByteArray& body : bodies) {
        for (const QByteArray& type : {QByteArray("application/json"), QByteArray("text/html"), QByteArray("image/png")}) {
            server.setHandler([body, type](const RecordedRequest&) { return ScriptedResponse::text(body, 200, type); });
            for (SourceType source : {SourceType::emby, SourceType::navidrome, SourceType::feiniu}) {
                SCOPED_TRACE(body.toStdString() + " as " + type.toStdString());
                runAll(source, false);
            }
        }
    }
    FeiniuClient::maxPages = 2000;
}

TEST_F(StreamClients, ServersThatNeverAnswerTimeOut) {
    const HttpTimeouts saved = HttpClient::defaultTimeouts;
    HttpClient::defaultTimeouts = HttpTimeouts{200ms, 200ms, 200ms};
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse r;
        r.never = true;
        return r;
    });
    QElapsedTimer clock;
    clock.start();
    for (SourceType source : {SourceType::emby, SourceType::navidrome, SourceType::feiniu})
        runAll(source, true);
    EXPECT_LT(clock.elapsed(), 10000);
    HttpClient::defaultTimeouts = saved;
}

TEST_F(StreamClients, AReplacedClientFinishesItsRequests) {
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse r = ScriptedResponse::json(R"({"subsonic-response": {"status": "ok"}})");
        r.delayMs = 50;
        return r;
    });
    setSourceType(SourceType::navidrome);
    auto client = makeStreamClient(SourceType::navidrome, server.url(), "user", "pass");
    auto ping = client->ping();
    client.reset();  // as when the connection is saved again
    EXPECT_TRUE(QCoro::waitFor(std::move(ping)));
}

TEST(StreamClientFactory, MakesTheClientOfEachKind) {
    EXPECT_EQ(makeStreamClient(SourceType::emby, "http://h", "u", "p")->sourceType(), SourceType::emby);
    EXPECT_EQ(makeStreamClient(SourceType::navidrome, "http://h", "u", "p")->sourceType(), SourceType::navidrome);
    EXPECT_EQ(makeStreamClient(SourceType::feiniu, "http://h", "u", "p")->sourceType(), SourceType::feiniu);
    EXPECT_EQ(makeStreamClient(SourceType::local, "http://h", "u", "p"), nullptr);
    EXPECT_EQ(makeStreamClient(SourceType::webdav, "http://h", "u", "p"), nullptr);
}
