// The logger's last line of defence: no secret reaches a log line, whoever wrote it, and
// a log that cannot be written goes to stderr after saying why.

#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/logger.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

using namespace vestrel;

namespace {

TEST(LogSecrets, EverySecretIsMaskedAndTheRestKept) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"Failed to open http://h:8096/Audio/1/stream?UserId=u1&api_key=abc123&static=true.",
         "Failed to open http://h:8096/Audio/1/stream?UserId=u1&api_key=***&static=true."},
        {"GET https://nd.example/rest/stream.view?u=alice&t=26719a1196d2a940705a59634eb18eab&s=c19b2d&v=1.16.1&c=app&"
         "id=7",
         "GET https://nd.example/rest/stream.view?u=***&t=***&s=***&v=1.16.1&c=app&id=7"},
        {"ping /rest/ping.view?u=bob&p=enc:736563726574&f=json", "ping /rest/ping.view?u=***&p=***&f=json"},
        {"a?apiKey=K1&ApiKey=K2&TOKEN=K3&password=hunter2&x-emby-token=K4",
         "a?apiKey=***&ApiKey=***&TOKEN=***&password=***&x-emby-token=***"},
        {"https://user:pa%40ss@dav.example/music/a.mp3", "https://***@dav.example/music/a.mp3"},
        {"dav http://alice@127.0.0.1:8080/x and https://bob:pw@h/y",
         "dav http://***@127.0.0.1:8080/x and https://***@h/y"},
        {"headers: X-Emby-Token: 0123abcd", "headers: X-Emby-Token: ***"},
        {"Authorization: Basic dTpw", "Authorization: ***"},
        {R"(headers {"X-Emby-Token":"tok","Id":"1"})", R"(headers {"X-Emby-Token":"***","Id":"1"})"},
        // What holds no secret stays as it was.
        {"player error:tcp: connection refused", "player error:tcp: connection refused"},
        {"Cannot open file '/music/a=b&t.mp3': No such file", "Cannot open file '/music/a=b&t.mp3': No such file"},
        {"set volume=0.3 at 12:00, songs=4", "set volume=0.3 at 12:00, songs=4"},
        {"mail me at a@b.example", "mail me at a@b.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(maskSecrets(QString::fromUtf8(c.line)), QString::fromUtf8(c.expected));
    }
}

class LogFile : public test::TempAppDir {};

TEST_F(LogFile, SecretsNeverReachTheFile) {
    Logger log;
    log.initSync();
    log.output("Failed to open https://u:pw@h/rest/stream.view?u=alice&t=T0K3N&s=5A1T&id=1");
    const QByteArray written = test::readAll(log.filePath());
    for (const char* secret : {"alice", "T0K3N", "5A1T", "pw@"})
        EXPECT_FALSE(written.contains(secret)) << secret;
    EXPECT_TRUE(written.contains("stream.view?u=***&t=***&s=***&id=1"));
    EXPECT_FALSE(log.logText().contains("T0K3N"));
}

// What this process writes to stderr while it lives.
class CapturedStderr {
public:
    CapturedStderr() {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() { restore(); }
    QByteArray text() {
        restore();
        return test::readAll(m_file.fileName());
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST_F(LogFile, AnUnwritableLogsFolderSendsTheLinesToStderrAfterSayingWhyOnce) {
    // "logs" is a plain file, so the folder cannot be made (whoever runs the test).
    test::writeAll(path("logs"), "not a folder");
    CapturedStderr captured;
    Logger log;
    log.initSync();
    log.output("first line");
    log.output("second line with ?api_key=hidden");
    const QByteArray err = captured.text();

    EXPECT_TRUE(log.writesToStderr());
    EXPECT_EQ(err.count("Cannot write the log file " + log.filePath().toUtf8()), 1) << err.toStdString();
    EXPECT_TRUE(err.indexOf("Cannot write the log file") < err.indexOf("] App init"));
    EXPECT_TRUE(err.contains("] first line\n"));
    EXPECT_TRUE(err.contains("] second line with ?api_key=***\n"));
    EXPECT_FALSE(err.contains("hidden"));
    EXPECT_TRUE(log.logText().contains("Cannot write the log file"));
    EXPECT_TRUE(log.logText().endsWith("] second line with ?api_key=***\n"));
    EXPECT_EQ(test::readAll(path("logs")), "not a folder");
}

}  // namespace
