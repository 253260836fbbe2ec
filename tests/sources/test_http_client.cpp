// The program's one HTTP client against the scripted server on 127.0.0.1.

#include "await_task.h"
#include "fake_http_server.h"
#include "temp_app_dir.h"

#include "sources/http_client.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSslKey>
#include <QSslServer>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

HttpTimeouts shortTimeouts() { return HttpTimeouts{300ms, 300ms, 300ms}; }

HttpRequest requestFor(const QString& path) {
    HttpRequest request;
    request.path = path;
    return request;
}

}  // namespace

TEST(HttpClient, UrlsAndQueries) {
    const struct {
        QString base, path, expected;
    } joins[] = {
        {"http://h:1/emby", "/Items", "http://h:1/emby/Items"},
        {"http://h:1/emby/", "/Items", "http://h:1/emby/Items"},
        {"http://h:1//", "/System//Info", "http://h:1/System/Info"},
        {"https://h", "/rest/ping.view", "https://h/rest/ping.view"},
        {"http://h/base", "https://other//x//y?a=//b", "https://other/x/y?a=//b"},  // absolute path wins
    };
    for (const auto& c : joins)
        EXPECT_EQ(HttpClient::joinUrl(c.base, c.path), c.expected) << c.base.toStdString() << c.path.toStdString();

    const struct {
        HttpQuery query;
        QByteArray expected;
    } queries[] = {
        {{{"a b", "c+d&e=f"}}, "a%20b=c%2Bd%26e%3Df"},
        {{{"id", QStringList{"1", "2", "3"}}, {"x", ""}}, "id=1&id=2&id=3&x="},
        {{{"Recursive", true}, {"Limit", 1000}, {"off", false}, {"n", QVariantList{5, "z"}}},
         "Recursive=true&Limit=1000&off=false&n=5&n=z"},
        {{{"q", QStringLiteral("周杰伦/~._-")}}, "q=%E5%91%A8%E6%9D%B0%E4%BC%A6%2F~._-"},
    };
    for (const auto& c : queries)
        EXPECT_EQ(HttpClient::encodeQuery(c.query), c.expected);

    // What the server receives is exactly that encoding, "+" included.
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest&) { return ScriptedResponse::text(""); });
    HttpClient client(server.url("/base/"));
    auto response = test::awaitTask(client.get("/x", {{"t", "a+b c/?"}, {"id", QStringList{"1", "2"}}}));
    EXPECT_TRUE(response.ok());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/base/x?t=a%2Bb%20c%2F%3F&id=1&id=2");
}

TEST(HttpClient, DecodesBodiesByContentType) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest& request) {
        const QString name = request.path.mid(1);
        if (name == "json")
            return ScriptedResponse::json(R"({"a":[1,2]})");
        if (name == "json-empty")
            return ScriptedResponse::json("");
        if (name == "json-scalar")
            return ScriptedResponse::text("42", 200, "application/vnd.api+json");
        if (name == "json-bad")
            return ScriptedResponse::json("{\"a\":");
        if (name == "json-two")
            return ScriptedResponse::json("{} {}");
        if (name == "text-empty")
            return ScriptedResponse::text("");
        if (name == "no-type")
            return ScriptedResponse{200, {}, "caf\xc3\xa9 \xff"};
        if (name == "chunked") {
            auto r = ScriptedResponse::json(R"({"long":"0123456789012345678901234567890"})");
            r.chunked = true;
            return r;
        }
        return ScriptedResponse::text("missing", 404);
    });
    HttpClient client(server.url());

    auto json = test::awaitTask(client.get("/json"));
    ASSERT_TRUE(json.ok());
    EXPECT_TRUE(json.isObject());
    EXPECT_EQ(json.object().value("a").toArray().size(), 2);

    auto empty = test::awaitTask(client.get("/json-empty"));
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.isJson);
    EXPECT_FALSE(empty.hasData());  // an empty JSON body is nothing

    EXPECT_EQ(test::awaitTask(client.get("/json-scalar")).json.toInt(), 42);

    for (const char* bad : {"/json-bad", "/json-two"}) {
        auto r = test::awaitTask(client.get(bad));
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error->kind, HttpError::Kind::decodeError);
    }

    auto text = test::awaitTask(client.get("/text-empty"));
    EXPECT_TRUE(text.hasData());  // the empty text still counts as a result
    EXPECT_TRUE(text.text.isEmpty());

    auto raw = test::awaitTask(client.get("/no-type"));
    EXPECT_EQ(raw.text, QStringLiteral("café \uFFFD"));
    auto bytes = test::awaitTask(client.get("/no-type", {}, HttpResponseType::bytes));
    EXPECT_EQ(bytes.bytes, QByteArray("caf\xc3\xa9 \xff"));
    EXPECT_TRUE(bytes.text.isEmpty());

    EXPECT_EQ(test::awaitTask(client.get("/chunked")).object().value("long").toString().size(), 31);

    auto missing = test::awaitTask(client.get("/nothing"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error->kind, HttpError::Kind::badResponse);
    EXPECT_EQ(missing.error->status, 404);
    EXPECT_EQ(missing.error->body, "missing");

    HttpRequest lenient = requestFor("/nothing");
    lenient.validateStatus = [](int status) { return status < 500; };
    auto accepted = test::awaitTask(client.send(lenient));
    EXPECT_TRUE(accepted.ok());
    EXPECT_EQ(accepted.status, 404);
    EXPECT_EQ(accepted.text, "missing");
}

TEST(HttpClient, FailuresEndWithinTheirTimeOuts) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest& request) {
        ScriptedResponse r = ScriptedResponse::text("0123456789");
        if (request.path == "/never")
            r.never = true;
        else if (request.path == "/slow")
            r.delayMs = 150;
        else if (request.path == "/short")
            r.truncateAt = 4;
        else if (request.path.startsWith("/big")) {
            r.body = QByteArray(5000, 'x');
            r.chunked = request.path == "/big-chunked";  // no length announced
        }
        return r;
    });
    HttpClient client(server.url());
    client.setTimeouts(shortTimeouts());

    QElapsedTimer clock;
    clock.start();
    auto never = test::awaitTask(client.get("/never"));
    ASSERT_FALSE(never.ok());
    EXPECT_EQ(never.error->kind, HttpError::Kind::receiveTimeout);
    EXPECT_FALSE(never.error->hasResponse());
    EXPECT_LT(clock.elapsed(), 3000);

    EXPECT_TRUE(test::awaitTask(client.get("/slow")).ok());  // slower than nothing, within the time-out

    auto shortBody = test::awaitTask(client.get("/short"));
    ASSERT_FALSE(shortBody.ok());
    EXPECT_EQ(shortBody.error->kind, HttpError::Kind::connectionError);

    // A body of exactly its bound is read; one byte more is too large, whether the length
    // is announced or not.
    for (const char* big : {"/big", "/big-chunked"}) {
        for (const qint64 bound : {1000, 4999, 5000}) {
            SCOPED_TRACE(std::string(big) + " " + std::to_string(bound));
            HttpRequest bounded = requestFor(big);
            bounded.maxBytes = bound;
            const auto response = test::awaitTask(client.send(bounded));
            if (bound == 5000) {
                ASSERT_TRUE(response.ok());
                EXPECT_EQ(response.text.size(), 5000);
            } else {
                ASSERT_FALSE(response.ok());
                EXPECT_EQ(response.error->kind, HttpError::Kind::tooLarge);
            }
        }
    }

    // A failure's message and the address a log line shows keep neither the user info nor
    // the query.
    HttpClient closed("http://user:secret@127.0.0.1:1");
    auto refused = test::awaitTask(closed.get("/x", {{"api_key", "secret"}}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->kind, HttpError::Kind::connectionError);
    EXPECT_FALSE(refused.error->message.contains("secret"));
    EXPECT_EQ(HttpClient::loggable(refused.url), "http://127.0.0.1:1/x");

    auto invalid = test::awaitTask(HttpClient("not a url").get("/x"));
    EXPECT_FALSE(invalid.ok());

    // A client dropped while its request runs: the request still completes.
    auto dropped = std::make_unique<HttpClient>(server.url());
    auto pending = dropped->get("/slow");
    dropped.reset();
    EXPECT_EQ(test::awaitTask(std::move(pending)).text, "0123456789");
}

TEST(HttpClient, MethodsHeadersAndInterceptors) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const RecordedRequest&) { return ScriptedResponse::text("ok"); });
    HttpClient client(server.url(), {{"X-Default", "1"}, {"Content-Type", "application/json"}});
    int calls = 0;
    client.addInterceptor([&calls](HttpRequest& request) {
        ++calls;
        request.header("X-Token", "tok");
    });

    HttpRequest propfind = requestFor("/dav/");
    propfind.method = "PROPFIND";
    propfind.text("<propfind/>", "application/xml").header("Depth", "1");
    EXPECT_TRUE(test::awaitTask(client.send(propfind)).ok());
    HttpRequest post = requestFor("/p");
    post.method = "POST";
    post.json(QJsonObject{{"Username", "u"}});
    EXPECT_TRUE(test::awaitTask(client.send(post)).ok());
    HttpRequest del = requestFor("/d");
    del.method = "DELETE";
    EXPECT_TRUE(test::awaitTask(client.send(del)).ok());

    ASSERT_EQ(server.requests().size(), 3);
    const auto& r0 = server.requests()[0];
    EXPECT_EQ(r0.method, "PROPFIND");
    EXPECT_EQ(r0.body, "<propfind/>");
    EXPECT_EQ(r0.header("content-type"), "application/xml");  // the request's own replaces the default
    EXPECT_EQ(r0.header("depth"), "1");
    EXPECT_EQ(r0.header("x-default"), "1");
    EXPECT_EQ(r0.header("x-token"), "tok");
    EXPECT_TRUE(r0.header("cookie").isEmpty());
    EXPECT_EQ(server.requests()[1].body, R"({"Username":"u"})");
    EXPECT_EQ(server.requests()[2].method, "DELETE");
    EXPECT_EQ(calls, 3);
}

TEST(HttpClient, RedirectsKeepCredentialsAtHome) {
    FakeHttpServer home, other;
    ASSERT_TRUE(home.start());
    ASSERT_TRUE(other.start());
    const QByteArray away = other.url("/file").toUtf8();
    home.setHandler([away](const RecordedRequest& request) {
        ScriptedResponse r;
        r.status = 302;
        if (request.path == "/local")
            r.headers.append(qMakePair(QByteArray("Location"), QByteArray("/final")));
        else if (request.path == "/away")
            r.headers.append(qMakePair(QByteArray("Location"), away));
        else if (request.path == "/loop")
            r.headers.append(qMakePair(QByteArray("Location"), QByteArray("/loop")));
        else
            r = ScriptedResponse::text("home");
        return r;
    });
    other.setHandler([](const RecordedRequest&) { return ScriptedResponse::text("other"); });
    HttpClient client(home.url(), {{"Authorization", "Basic dTpw"}});
    client.addCredentialHeader("X-Emby-Token");
    HttpRequest local = requestFor("/local");
    local.header("X-Emby-Token", "tok");
    EXPECT_EQ(test::awaitTask(client.send(local)).text, "home");
    EXPECT_EQ(home.requests().last().path, "/final");
    EXPECT_EQ(home.requests().last().header("authorization"), "Basic dTpw");
    EXPECT_EQ(home.requests().last().header("x-emby-token"), "tok");

    HttpRequest toOther = requestFor("/away");
    toOther.header("X-Emby-Token", "tok").header("Cookie", "music-token=t");
    EXPECT_EQ(test::awaitTask(client.send(toOther)).text, "other");
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_TRUE(other.requests()[0].header("authorization").isEmpty());
    EXPECT_TRUE(other.requests()[0].header("x-emby-token").isEmpty());
    EXPECT_TRUE(other.requests()[0].header("cookie").isEmpty());

    auto loop = test::awaitTask(client.get("/loop"));
    ASSERT_FALSE(loop.ok());
    EXPECT_EQ(loop.error->kind, HttpError::Kind::redirectError);

    // HEAD does not follow: the 302 and its location come back.
    auto head = test::awaitTask(client.head("/away"));
    EXPECT_TRUE(head.ok() || head.status == 302);
    EXPECT_EQ(head.status, 302);
    EXPECT_EQ(head.header("location"), away);
    EXPECT_EQ(home.requests().last().method, "HEAD");
}

class HttpDownload : public TempAppDir {};

TEST_F(HttpDownload, WritesOnlyWholeFiles) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    const QByteArray audio = QByteArray("ID3") + QByteArray(300000, '\x01');
    server.setHandler([audio](const RecordedRequest& request) {
        ScriptedResponse r = ScriptedResponse::text(audio, 200, "audio/mpeg");
        if (request.path == "/short")
            r.truncateAt = 1000;
        else if (request.path == "/error")
            r = ScriptedResponse::json(R"({"subsonic-response":{"status":"failed"}})");
        else if (request.path == "/missing")
            r = ScriptedResponse::text("gone", 404);
        else if (request.path == "/never")
            r.never = true;
        else if (request.path == "/mislabelled") {  // a length the chunked body does not keep
            r.body = audio.left(5000);
            r.chunked = true;
            r.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("6000")));
        }
        return r;
    });
    HttpClient client(server.url());
    client.setTimeouts(shortTimeouts());

    const QString target = path("cache/song.mp3.part");
    auto ok = test::awaitTask(client.download(requestFor("/song"), target, true));
    ASSERT_TRUE(ok.ok()) << ok.error->message.toStdString();
    EXPECT_EQ(readAll(target), audio);
    EXPECT_FALSE(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));  // private
    EXPECT_EQ(server.requests()[0].header("accept-encoding"), "identity");

    for (const char* failing : {"/short", "/error", "/missing", "/never", "/mislabelled"}) {
        const QString file = path(QStringLiteral("cache/x") + QString::fromLatin1(failing).mid(1));
        auto r = test::awaitTask(client.download(requestFor(failing), file, true));
        EXPECT_FALSE(r.ok()) << failing;
        EXPECT_FALSE(QFile::exists(file)) << failing;
    }
    // A failed download over an existing file leaves that file as it was.
    writeAll(path("cache/old"), "old");
    EXPECT_FALSE(test::awaitTask(client.download(requestFor("/short"), path("cache/old"))).ok());
    EXPECT_EQ(readAll(path("cache/old")), "old");
}

TEST(HttpClient, StreamsTheBodyInChunks) {
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    const QByteArray image = QByteArray("\x89PNG") + QByteArray(100, 'p');
    server.setHandler([image](const RecordedRequest&) {
        auto r = ScriptedResponse::text(image, 200, "image/png");
        r.chunked = true;
        return r;
    });
    HttpClient client(server.url());
    HttpRequest request = requestFor("/cover");
    request.responseType = HttpResponseType::stream;
    auto response = test::awaitTask(client.send(request));
    ASSERT_TRUE(response.ok());
    ASSERT_TRUE(response.stream);
    EXPECT_EQ(response.contentType(), "image/png");
    QByteArray all;
    for (;;) {
        const QByteArray chunk = test::awaitTask(response.stream->next());
        if (chunk.isEmpty())
            break;
        all += chunk;
    }
    EXPECT_FALSE(response.stream->error().has_value());
    EXPECT_EQ(all, image);
}

TEST(HttpClient, RefusesUntrustedCertificates) {
    // A TLS server with a self-signed certificate: the handshake must fail, nothing is sent.
    QSslServer server;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readAll(fixturePath("tls/self_signed.crt"))));
    config.setPrivateKey(QSslKey(readAll(fixturePath("tls/self_signed.key")), QSsl::Rsa));
    server.setSslConfiguration(config);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    HttpClient client(QStringLiteral("https://me:secret@127.0.0.1:%1/base").arg(server.serverPort()));
    client.setTimeouts(shortTimeouts());
    const auto response = test::awaitTask(client.get("/x", {{"api_key", "secret"}, {"t", "s e/cret"}}));
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error->kind, HttpError::Kind::badCertificate) << response.error->message.toStdString();
    EXPECT_FALSE(response.error->message.contains("secret"));
    EXPECT_EQ(HttpClient::loggable(response.url),
              QStringLiteral("https://127.0.0.1:%1/base/x").arg(server.serverPort()));
}
