// The Navidrome (Subsonic) client against a fake Subsonic server on 127.0.0.1, and the
// structured-lyrics converter.

#include "await_task.h"
#include "fake_subsonic_server.h"
#include "stream_client_test.h"

#include "core/app_globals.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "sources/navidrome_client.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace vestrel;
using namespace vestrel::test;

namespace {

class NavidromeClientTest : public StreamClientTest {
protected:
    NavidromeClientTest() : StreamClientTest(SourceType::navidrome) {}
    void SetUp() override {
        StreamClientTest::SetUp();
        server.prefix = "/navidrome";
        ASSERT_TRUE(server.start());
        for (int i = 1; i <= 5; ++i)
            server.songs.append(
                FakeSubsonicServer::song(QStringLiteral("n%1").arg(i), QStringLiteral("Song %1").arg(i)));
        client = std::make_shared<NavidromeClient>(server.url("/navidrome"), server.user, server.password);
    }
    // The request's query without the six authentication parameters.
    static QString ownQuery(const RecordedRequest& r) {
        QStringList parts;
        for (const auto& [key, value] : r.queryItems()) {
            if (!QStringList{"u", "t", "s", "v", "c", "f"}.contains(key))
                parts.append(key + '=' + value);
        }
        return parts.join('&');
    }

    FakeSubsonicServer server;
    std::shared_ptr<NavidromeClient> client;
};

QJsonArray parse(const char* json) { return QJsonDocument::fromJson(json).array(); }

}  // namespace

TEST_F(NavidromeClientTest, SignsEveryRequestWithAFreshSalt) {
    EXPECT_TRUE(test::awaitTask(client->ping()));
    const auto songs = test::awaitTask(client->getSongs(3, 0));
    ASSERT_TRUE(songs);
    ASSERT_EQ(songs->size(), 3);
    EXPECT_EQ(songs->at(2)->id, "n3");
    EXPECT_EQ(test::awaitTask(client->getSongCount()), 5);
    EXPECT_TRUE(newLog().contains("[Navidrome] Fetched 3 songs..."));
    const auto beyond = test::awaitTask(client->getSongs(10, 100));
    ASSERT_TRUE(beyond);
    EXPECT_TRUE(beyond->isEmpty());

    ASSERT_EQ(server.http.requests().size(), 4);
    QSet<QString> salts;
    for (const auto& r : server.http.requests()) {
        const QString salt = r.queryValue("s");
        EXPECT_TRUE(QRegularExpression("^[0-9a-z]{8}$").match(salt).hasMatch()) << salt.toStdString();
        EXPECT_EQ(r.queryValue("t"),
                  QCryptographicHash::hash((server.password + salt).toUtf8(), QCryptographicHash::Md5).toHex());
        salts.insert(salt);
    }
    EXPECT_EQ(salts.size(), 4);  // a new salt for every request
    const auto& search = server.http.requests()[1];
    EXPECT_EQ(search.path, "/navidrome/rest/search3.view");
    EXPECT_EQ(ownQuery(search), "query=&albumCount=0&artistCount=0&songCount=3&songOffset=0");
    EXPECT_TRUE(search.rawQuery.startsWith("u=bob&t="));
    EXPECT_TRUE(search.rawQuery.contains("&v=1.16.1&c=Vestrel&f=json&query="));

    // Own parameters follow the six; one of the same name replaces it in place.
    QStringList keys;
    for (const auto& [key, value] : client->params({{"id", "7"}, {"c", "Other"}}))
        keys.append(key + (key == "c" ? "=" + value.toString() : QString()));
    EXPECT_EQ(keys, (QStringList{"u", "t", "s", "v", "c=Other", "f", "id"}));

    // Stream and download addresses keep the base URL's path, with or without a final "/".
    for (const QString& base : {server.url("/navidrome"), server.url("/navidrome/")}) {
        const QUrl stream(NavidromeClient(base, server.user, server.password).getStreamUrl("n1"));
        EXPECT_EQ(stream.path(), "/navidrome/rest/stream.view");
        EXPECT_TRUE(stream.query().endsWith("&f=json&id=n1"));
    }
    EXPECT_NE(client->getStreamUrl("n1"), client->getStreamUrl("n1"));
    const QString target = path("caches/n1.part");
    EXPECT_TRUE(test::awaitTask(client->downloadSong("n1", target)));
    EXPECT_EQ(readAll(target), server.audio);

    for (const auto& r : server.http.requests())
        EXPECT_FALSE(newLog().contains(r.queryValue("t")));
    EXPECT_FALSE(newLog().contains(server.password));
}

TEST_F(NavidromeClientTest, FailuresLogTheirRequestAndShowTheirMessage) {
    QSignalSpy messages(&centerMessages(), &CenterMessages::shown);
    auto wrong = std::make_shared<NavidromeClient>(server.url("/navidrome"), server.user, "nope");
    EXPECT_FALSE(test::awaitTask(wrong->ping()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Wrong username or password");  // the server's own text
    EXPECT_EQ(messages[0][1].toInt(), 3000);
    EXPECT_TRUE(
        newLog().contains("\n[NavidromeClient]\n[request]/rest/ping.view\n[query]null\n[options]null\n[error]Wrong "
                          "username or password"));
    EXPECT_FALSE(test::awaitTask(wrong->getPlaylists()).has_value());  // silent for the user
    EXPECT_EQ(messages.size(), 1);

    // Transport failures of a song page and of a scrobble show their own messages.
    server.intercept = [](const RecordedRequest&) { return ScriptedResponse::text("down", 503); };
    centerMessages().lastCenterMessageTime.reset();
    EXPECT_FALSE(test::awaitTask(client->getSongs(10, 0)).has_value());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1][0].toString(), "Failed to fetch songs");
    EXPECT_TRUE(newLog().contains("[query]{query: , albumCount: 0, artistCount: 0, songCount: 10, songOffset: 0}"));
    EXPECT_TRUE(newLog().contains("(503\n[data]down)"));
    centerMessages().lastCenterMessageTime.reset();
    EXPECT_FALSE(test::awaitTask(client->scrobble("n1")));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[2][0].toString(), "Failed to scrobble");
    EXPECT_EQ(test::awaitTask(client->getSongCount()), 0);

    // A server that echoes the request into its error page: neither the salted token nor
    // the salt reach the log, and the page shows on one line, cut to 200 characters.
    server.intercept = [](const RecordedRequest& r) {
        return ScriptedResponse::text("<h1>Error</h1>\n<pre>GET " + r.target +
                                          "\nAuthorization: Basic Ym9iOnB3\n{\"t\": \"" + r.queryValue("t").toUtf8() +
                                          "\"}</pre>\n" + QByteArray(300, '-'),
                                      500, "text/html");
    };
    EXPECT_FALSE(test::awaitTask(client->getPlaylists()).has_value());
    const RecordedRequest echoed = server.http.requests().last();
    const QString data = newLog().section("\n[data]", -1).section('\n', 0, 0).chopped(1);  // without ")"
    EXPECT_TRUE(data.startsWith("<h1>Error</h1> <pre>GET /navidrome/rest/getPlaylists.view?u=***&t=***&s=***&v=1.16.1"))
        << data.toStdString();
    EXPECT_TRUE(data.contains("Authorization: *** {\"t\": \"***\"}</pre> ---")) << data.toStdString();
    EXPECT_EQ(data.size(), 200);
    EXPECT_FALSE(newLog().contains(echoed.queryValue("t")));
    EXPECT_FALSE(newLog().contains("s=" + echoed.queryValue("s")));
    EXPECT_FALSE(newLog().contains("Ym9iOnB3"));
    server.intercept = {};
    EXPECT_FALSE(newLog().contains("nope"));

    // Subsonic reports errors with status 200: a JSON answer is no song and no picture.
    EXPECT_FALSE(test::awaitTask(client->downloadSong("missing", path("caches/missing.part"))));
    EXPECT_FALSE(QFile::exists(path("caches/missing.part")));
    EXPECT_TRUE(newLog().contains("[NavidromeClient] Download failed: "));
    EXPECT_FALSE(test::awaitTask(client->getPictureBytes("n1")).has_value());
    server.withCover.insert("n1");
    EXPECT_EQ(test::awaitTask(client->getPictureBytes("n1")), QByteArray("\xff\xd8\xffn1"));
}

TEST_F(NavidromeClientTest, PlaylistsAndStarsAreEditedInBatches) {
    const auto id = test::awaitTask(client->createPlaylist("Mix"));
    ASSERT_TRUE(id);
    QStringList original, wanted;
    for (int i = 0; i < 250; ++i)
        original.append(QStringLiteral("o%1").arg(i));
    for (int i = 0; i < 120; ++i)
        wanted.append(QStringLiteral("w%1").arg(i));
    server.playlists[*id].ids = original;
    server.http.clearRequests();
    EXPECT_TRUE(test::awaitTask(client->updatePlaylistSongs(*id, wanted)));
    EXPECT_EQ(server.playlists[*id].ids, wanted);
    const auto& requests = server.http.requests();
    ASSERT_EQ(requests.size(), 6);  // read, three removals, two additions
    const auto positions = [](int from, int to) {
        QStringList list;
        for (int i = from; i >= to; --i)
            list.append(QString::number(i));
        return list;
    };
    EXPECT_EQ(requests[1].queryValues("songIndexToRemove"), positions(249, 150));
    EXPECT_EQ(requests[2].queryValues("songIndexToRemove"), positions(149, 50));
    EXPECT_EQ(requests[3].queryValues("songIndexToRemove"), positions(49, 0));
    EXPECT_EQ(requests[4].queryValues("songIdToAdd"), wanted.mid(0, 100));
    EXPECT_EQ(requests[5].queryValues("songIdToAdd"), wanted.mid(100));
    EXPECT_EQ(requests[5].queryValue("playlistId"), *id);

    const auto playlists = test::awaitTask(client->getPlaylists());
    ASSERT_TRUE(playlists);
    EXPECT_EQ(*playlists, (QList<ServerPlaylist>{{"Mix", *id}}));
    EXPECT_EQ(test::awaitTask(client->getPlaylistSongs(*id))->size(), 120);
    EXPECT_TRUE(test::awaitTask(client->deletePlaylist(*id)));
    EXPECT_FALSE(test::awaitTask(client->updatePlaylistSongs(*id, wanted)));

    server.starred = {"x"};
    server.http.clearRequests();
    EXPECT_TRUE(test::awaitTask(client->updateStarredSongs({"a", "b", "c"})));
    ASSERT_EQ(server.http.requests().size(), 3);
    EXPECT_EQ(server.http.requests()[1].queryValues("id"), QStringList{"x"});
    EXPECT_EQ(server.http.requests()[2].path, "/navidrome/rest/star.view");
    EXPECT_EQ(server.http.requests()[2].queryValues("id"), (QStringList{"c", "b", "a"}));
    QStringList starred;
    const auto starredSongs = test::awaitTask(client->getStarredSongs());
    ASSERT_TRUE(starredSongs);
    for (const SongPtr& song : *starredSongs)
        starred.append(song->id);
    EXPECT_EQ(starred, (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(test::awaitTask(client->scrobble("n2")));
    EXPECT_EQ(server.scrobbles.value("n2"), 1);

    // A malformed entry makes no song here but holds a position and a star there: the
    // edits count and unstar it too.
    server.songs.append(QJsonObject{{"id", "bad"}, {"title", 5}});
    const auto mixed = test::awaitTask(client->createPlaylist("Mixed"));
    ASSERT_TRUE(mixed);
    server.playlists[*mixed].ids = {"n1", "bad", "n2"};
    ASSERT_EQ(test::awaitTask(client->getPlaylistSongs(*mixed))->size(), 2);
    EXPECT_TRUE(test::awaitTask(client->updatePlaylistSongs(*mixed, {"n3"})));
    EXPECT_EQ(server.playlists[*mixed].ids, QStringList{"n3"});
    server.starred = {"bad", "n1"};
    EXPECT_TRUE(test::awaitTask(client->updateStarredSongs({"n2"})));
    EXPECT_EQ(server.starred, QStringList{"n2"});
}

TEST_F(NavidromeClientTest, OlderServersDescribeLess) {
    // API 1.10: no playlists is an empty object; a creation answers without the playlist,
    // which is then found by its name (the newest of that name).
    server.api110 = true;
    const auto none = test::awaitTask(client->getPlaylists());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
    const auto first = test::awaitTask(client->createPlaylist("Mix"));
    const auto second = test::awaitTask(client->createPlaylist("Mix"));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(server.playlists.contains(*first));
    EXPECT_TRUE(server.playlists.contains(*second));
    EXPECT_NE(*first, *second);
    EXPECT_EQ(test::awaitTask(client->getPlaylists())->size(), 2);
}

TEST_F(NavidromeClientTest, LyricsFromTheServer) {
    server.lyrics["n1"] = QJsonObject{{"lyricsList", QJsonObject{{"structuredLyrics", QJsonArray()}}},
                                      {"lyrics", QJsonObject{{"value", "plain words"}}}};
    server.lyrics["n2"] = QJsonObject{{"lyricsList", QJsonObject{{"structuredLyrics", parse(R"([
        {"kind": "main", "offset": 0, "line": [{"start": 1000, "value": "Hello"}]}])")}}}};
    server.lyrics["n3"] = QJsonObject{{"other", 1}};
    EXPECT_EQ(test::awaitTask(client->getLyricsById("n1")), "plain words");
    EXPECT_EQ(test::awaitTask(client->getLyricsById("n2")), "[00:01.000]Hello\n");
    EXPECT_EQ(test::awaitTask(client->getLyricsById("n3")), "");
    EXPECT_EQ(server.http.requests().last().queryValue("enhanced"), "true");
}

TEST_F(NavidromeClientTest, AnOlderServerIsAskedInItsOwnVersionAndGivesLyricsByArtistAndTitle) {
    // API 1.10, enforcing its version: the newer lyrics method is unknown to it.
    server.api110 = true;
    server.enforceVersion = true;
    server.songs[0].insert("artist", "Ann");
    server.plainLyrics["Ann|Song 1"] = "[00:01.00]old words";
    QSignalSpy shown(&centerMessages(), &CenterMessages::shown);

    EXPECT_TRUE(test::awaitTask(client->ping()));
    EXPECT_EQ(client->apiVersion(), "1.10.2");
    EXPECT_EQ(test::awaitTask(client->getLyricsById("n1")), "[00:01.00]old words");
    EXPECT_EQ(test::awaitTask(client->getLyricsById("n2")), "");  // none for that song
    EXPECT_EQ(shown.count(), 0);

    QStringList methods;
    for (const RecordedRequest& r : server.http.requests()) {
        methods.append(r.path.section('/', -1));
        if (methods.size() > 1) {
            EXPECT_EQ(r.queryValue("v"), "1.10.2") << r.path.toStdString();
        }
    }
    EXPECT_EQ(methods, (QStringList{"ping.view", "ping.view", "getLyricsBySongId.view", "getSong.view",
                                    "getLyrics.view", "getSong.view", "getLyrics.view"}));
}

TEST(StructuredLyrics, ConvertsToLrc) {
    EXPECT_EQ(NavidromeClient::formatLrcTime(1000), "00:01.000");
    EXPECT_EQ(NavidromeClient::formatLrcTime(61500), "01:01.500");
    EXPECT_EQ(NavidromeClient::formatLrcTime(6000000), "100:00.000");

    const struct {
        const char* name;
        const char* json;
        QString lrc;
    } cases[] = {
        {"worked example", R"([
            {"kind": "main", "offset": 0, "line": [{"start": 1000, "value": "Hello world"}],
             "cueLine": [{"index": 0, "start": 1000, "value": "Hello world",
                          "cue": [{"start": 1000, "byteStart": 0, "byteEnd": 5},
                                  {"start": 1500, "byteStart": 6, "byteEnd": 10}]}]},
            {"kind": "translation", "line": [{"start": 1000, "value": "你好世界"}]}])",
         "[00:01.000]<00:01.000>Hello <00:01.500>world\n[00:01.000]你好世界\n"},
        {"longer first line wins",
         R"([{"line": [{"start": 0, "value": "abc"}]}, {"line": [{"start": 0, "value": "abcd"}]}])",
         "[00:00.000]abcd\n"},
        {"equal length keeps the first",
         R"([{"line": [{"start": 0, "value": "abcd"}]}, {"line": [{"start": 0, "value": "wxyz"}]}])",
         "[00:00.000]abcd\n"},
        {"offset and translations", R"([
            {"kind": "main", "offset": 200, "line": [{"start": 1000, "value": "abcd"}, {"value": "b"}]},
            {"kind": "translation", "offset": 200, "line": [{"start": 1000, "value": "   "}, {"start": 1000, "value": " hi "}]}])",
         "[00:01.200]abcd\n[00:01.200] hi \n[00:00.200]b\n"},
        {"cue index beyond the lines", R"([
            {"line": [{"start": 0, "value": "x"}],
             "cueLine": [{"index": 5, "start": 2000, "value": "yo", "cue": [{"start": 2000, "value": "yo"}]}]}])",
         "[00:02.000]<00:02.000>yo\n"},
        {"byteEnd at the end falls back to the cue value", R"([
            {"cueLine": [{"index": 0, "start": 0, "value": "abc",
                          "cue": [{"start": 0, "byteStart": 0, "byteEnd": 3, "value": "whole"}]}]}])",
         "[00:00.000]<00:00.000>whole\n"},
        {"translation entry cues are not the main line", R"([
            {"kind": "translation", "cueLine": [{"index": 0, "start": 0, "value": "t", "cue": [{"start": 0, "value": "t"}]}],
             "line": [{"start": 0, "value": "tr"}]}])",
         "[00:00.000]tr\n[00:00.000]tr\n"},
        {"nothing usable", R"([1, "x", {"line": []}, {"cueLine": []}])", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavidromeClient::structuredLyricsToLrc(parse(c.json)), c.lrc) << c.name;
}

TEST(StructuredLyrics, SurvivesHostileInput) {
    const QByteArray valid = R"([{"kind":"main","offset":-50,"line":[{"start":10,"value":"é漢"}],
        "cueLine":[{"index":0,"start":1e300,"value":"é漢","cue":[{"start":-5,"byteStart":1,"byteEnd":2},{"start":"x"}]}]},
        {"kind":"translation","line":{"start":1}}])";
    for (qsizetype cut = 0; cut <= valid.size(); ++cut)
        NavidromeClient::structuredLyricsToLrc(QJsonDocument::fromJson(valid.left(cut)).array());
    EXPECT_FALSE(NavidromeClient::structuredLyricsToLrc(QJsonDocument::fromJson(valid).array()).isEmpty());
}
