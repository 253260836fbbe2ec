// The update check against a local server standing in for the release feed: each kind of
// answer ends in the right message (or the offer of the release), a slow feed is given up
// after the time limit, taps while a check runs start nothing, and a page that went away
// shows nothing.

#include "await_task.h"
#include "fake_http_server.h"
#include "scoped_value.h"

#include "core/center_message.h"
#include "views/settings/update_checker.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// One message as the signal delivered it, kept so a test can compare text and duration after the
// check has ended.
struct Shown {
    QString text;
    int durationMs = 0;
};

// Runs the checker against a local server: SetUp points the static feed URL at it and collects the
// emitted center messages in `shown`. gtest builds a new fixture for each test, so the server and
// the list start fresh.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        UpdateChecker::feedUrl = server.url(QStringLiteral("/repos/vestrel/releases/latest"));
        // Tying the connection to `context` ends it with the fixture; otherwise a later message
        // would call the lambda with a dangling `this`.
        QObject::connect(&centerMessages(), &CenterMessages::shown, &context, [this](const QString& text, int ms) {
            shown.append({text, ms});
        });
    }
    // The body holds a line break and angle brackets so that the table test can tell whether the
    // notes arrive unaltered.
    static test::ScriptedResponse release(const char* tag) {
        return test::ScriptedResponse::json(QJsonObject{{"tag_name", tag}, {"body", "Fixes\n<b>not markup</b>"}});
    }

    test::FakeHttpServer server;
    // The table test runs checks back to back and expects a message from each failed or up-to-date
    // one, hence no throttling.
    ScopedValue<std::chrono::milliseconds> throttle{CenterMessages::throttle, 0ms};
    // Longer than the 100 ms delay of the slow answers, so those still arrive, yet short enough
    // for the silent case to end quickly. The number reappears in the expected time-out text.
    ScopedValue<std::chrono::milliseconds> limit{UpdateChecker::timeLimit, 300ms};
    QObject context;
    QList<Shown> shown;
};

TEST_F(UpdateCheck, EachAnswerEndsInItsMessage) {
    using Outcome = UpdateChecker::Outcome;
    struct Case {
        const char* name;
        test::ScriptedResponse answer;
        Outcome outcome;
        QString message;  // a prefix; empty: no message
        int durationMs;
    };
    const QString failed = QStringLiteral("Failed to fetch GitHub release: ");
    test::ScriptedResponse silent;
    silent.never = true;
    // The rows are laid out around version 4.6.1, the tag of the row "same": v5 with its parts
    // left out is newer, v4.6 is older, and the leading v is optional.
    const Case cases[] = {
        {"newer patch", release("v4.6.10"), Outcome::newer, {}, 0},
        {"newer major", release("v5"), Outcome::newer, {}, 0},
        {"newer without v", release("4.7.0"), Outcome::newer, {}, 0},
        {"same", release("v4.6.1"), Outcome::upToDate, "Already on the latest version", 2000},
        {"older, short", release("v4.6"), Outcome::upToDate, "Already on the latest version", 2000},
        {"bad tag", release("v4.7.0-beta"), Outcome::failed, failed, 5000},
        {"tag not text", test::ScriptedResponse::json(QJsonObject{{"tag_name", 5}, {"body", ""}}), Outcome::failed,
         failed, 5000},
        {"not JSON", test::ScriptedResponse::text("<html>rate limited</html>"), Outcome::failed, failed, 5000},
        {"403", test::ScriptedResponse::json(QJsonObject{{"message", "API rate limit"}}, 403), Outcome::httpStatus,
         failed + "403", 2000},
        {"time-out", silent, Outcome::failed, failed + "could not reach the server (no answer within 300 ms)", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        server.setHandler([&](const test::RecordedRequest&) { return c.answer; });
        UpdateChecker checker;
        // A spy records nothing emitted before it exists, so it has to be created ahead of run().
        QSignalSpy offered(&checker, &UpdateChecker::newerRelease);
        EXPECT_EQ(test::awaitTask(checker.run()), c.outcome);
        // Must be false after failures and time-outs too, since a check that still counts as
        // running turns the next one away as busy.
        EXPECT_FALSE(checker.checking());
        if (c.outcome == Outcome::newer) {
            ASSERT_EQ(offered.count(), 1);
            // The tag is offered exactly as the feed sent it: "v5" keeps its v and "4.7.0" gains
            // none.
            EXPECT_EQ(offered.at(0).at(0).toString(),
                      QJsonDocument::fromJson(c.answer.body).object().value("tag_name").toString());
            EXPECT_EQ(offered.at(0).at(1).toString(), QStringLiteral("Fixes\n<b>not markup</b>"));
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        EXPECT_EQ(offered.count(), 0);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.startsWith(c.message)) << shown[0].text.toStdString();
        // For an HTTP status the whole text is fixed, so the prefix comparison is tightened to
        // equality; nothing may follow "403".
        if (c.outcome == Outcome::httpStatus) {
            EXPECT_EQ(shown[0].text, c.message);
        }
        EXPECT_EQ(shown[0].durationMs, c.durationMs);
    }
}

TEST_F(UpdateCheck, AFeedThatCannotBeReachedIsSaidSo) {
    // Listening without a port number lets the system pick a free one; after close() nobody
    // listens there, so the connection fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateChecker::feedUrl = QStringLiteral("http://127.0.0.1:%1/repos/vestrel/releases/latest").arg(port);
    UpdateChecker checker;
    EXPECT_EQ(test::awaitTask(checker.run()), UpdateChecker::Outcome::failed);
    ASSERT_EQ(shown.size(), 1);
    const QString text = shown[0].text;
    EXPECT_TRUE(text.startsWith("Failed to fetch GitHub release: could not reach the server (")) << text.toStdString();
    // The fixed prefix has 60 characters and the closing bracket makes 61, so a size above 62
    // demands a reason of at least two characters between the brackets.
    EXPECT_TRUE(text.endsWith(')') && text.size() > 62) << text.toStdString();
}

TEST_F(UpdateCheck, OneCheckAtATimeAndNothingShownOnceThePageIsGone) {
    test::ScriptedResponse slow = release("v4.6.1");
    // The delay keeps the first check in flight while the next three calls are made.
    slow.delayMs = 100;
    server.setHandler([&](const test::RecordedRequest&) { return slow; });
    UpdateChecker checker;
    auto first = checker.run();
    EXPECT_TRUE(checker.checking());
    checker.check();
    checker.check();
    EXPECT_EQ(test::awaitTask(checker.run()), UpdateChecker::Outcome::busy);
    EXPECT_EQ(test::awaitTask(std::move(first)), UpdateChecker::Outcome::upToDate);
    // One request for four calls proves that neither check() nor the second run() reached the
    // server.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(shown.size(), 1);

    shown.clear();
    server.setHandler([&](const test::RecordedRequest&) {
        test::ScriptedResponse newer = release("v5.0.0");
        newer.delayMs = 100;
        return newer;
    });
    QSignalSpy offered(&checker, &UpdateChecker::newerRelease);
    auto late = checker.run();
    // The page goes while the answer is still on its way. The outcome is still computed, but the
    // offer must not be emitted.
    checker.setProperty("pageShown", false);
    EXPECT_EQ(test::awaitTask(std::move(late)), UpdateChecker::Outcome::newer);
    EXPECT_EQ(offered.count(), 0);
    // pageShown is still false here, so this covers the other way out: a failure whose message
    // must stay unshown.
    server.setHandler([&](const test::RecordedRequest&) { return test::ScriptedResponse::empty(403); });
    EXPECT_EQ(test::awaitTask(checker.run()), UpdateChecker::Outcome::httpStatus);
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
