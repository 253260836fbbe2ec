// The single-instance guard: the first start takes the lock and serves a loopback port,
// a later start hands over and ends, the server acts on a bounded message that holds the
// show-window text, and a lock left by a dead process is taken over.

#include "scoped_value.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "shell/host_context.h"
#include "shell/single_instance.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace vestrel;

namespace {

// Checks the single-instance guard from both sides. A test either becomes the first instance
// through SingleInstance::start(), or is refused because a ForeignLock already holds the lock.
// Messages travel over real loopback sockets, and their effect is read from the host's reopened
// count, the showWindowRequested signal, the log and the port file. The guard's state is static,
// so the fixture ends it after each test.
class CountingHost : public HostApplication {
public:
    bool applicationShouldHandleReopen() override {
        ++reopened;
        return true;
    }
    int reopened = 0;
};

// The lock as another process would hold it: its own open file with the lock taken.
class ForeignLock {
public:
    // A flock belongs to the open file, not to the process, so this second open conflicts with a
    // lock taken elsewhere in the same process. That lets one test play both sides. LOCK_NB makes
    // a refused attempt return at once instead of blocking the test.
    explicit ForeignLock(const QString& path) {
        // O_CREAT lets the foreign holder exist before the guard has made the file. O_CLOEXEC
        // keeps the descriptor out of programs started by a test, which would otherwise hold the
        // lock after this object is gone.
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    // Closing the only descriptor also drops the lock. A temporary ForeignLock therefore works as
    // a probe that takes the lock and gives it back within one expression.
    ~ForeignLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Host and context are members, so they live exactly as long as one test, while the registered
// context pointer is global and has to be set and cleared around them.
class SingleInstanceGuard : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        context.application = &host;
        setHostContext(&context);
    }
    void TearDown() override {
        // The server goes first, while the context it reports to is still registered.
        SingleInstance::end();
        setHostContext(nullptr);
    }

    QString lockPath() const { return path(SingleInstance::kLockFileName); }
    QString portPath() const { return path(SingleInstance::kPortFileName); }
    static QString logText() { return logger().logText(); }

    // Sends `bytes` to the first instance's port and closes the connection; waits until
    // the server has finished with it.
    void send(const QByteArray& bytes) {
        // Read before connecting, so that the wait below is for this connection: with 3 finished
        // so far it waits for 4. A failed ASSERT in here leaves only this helper, not the test
        // that called it.
        const int finished = SingleInstance::server()->finishedConnections();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), SingleInstance::server()->port());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.flush();
        // The socket closes only after its unsent bytes are written. For a megabyte that happens
        // while the wait below runs the event loop, which also serves the server, as both ends
        // live in this process.
        socket.disconnectFromHost();
        ASSERT_TRUE(QTest::qWaitFor(
            [finished] { return SingleInstance::server()->finishedConnections() == finished + 1; }, 5000));
    }

    CountingHost host;
    HostContext context;
};

TEST_F(SingleInstanceGuard, TheFirstStartHoldsTheLockAndPublishesALoopbackPortUntilItEnds) {
    EXPECT_EQ(SingleInstance::start(), SingleInstance::Outcome::firstInstance);
    EXPECT_TRUE(logText().contains("Single instance init"));
    EXPECT_TRUE(logText().contains("Single instance server start"));
    SingleInstance* server = SingleInstance::server();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(test::readAll(portPath()), QByteArray::number(server->port()));  // no newline
    // The listener is looked up as a child object to see its real address: bound to loopback, it
    // cannot be reached from other machines.
    auto* listener = server->findChild<QTcpServer*>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->serverAddress(), QHostAddress(QHostAddress::LocalHost));

    // A fresh attempt on the lock must fail while the guard holds it. The same probe succeeds
    // after end().
    EXPECT_FALSE(ForeignLock(lockPath()).held());
    // Starting again in the same process changes nothing.
    EXPECT_EQ(SingleInstance::start(), SingleInstance::Outcome::firstInstance);
    // The same object means that the published port stays valid after the repeated start.
    EXPECT_EQ(SingleInstance::server(), server);

    SingleInstance::end();
    EXPECT_FALSE(SingleInstance::holdsLock());
    EXPECT_TRUE(ForeignLock(lockPath()).held());
    SingleInstance::end();  // without the lock: nothing happens
}

TEST_F(SingleInstanceGuard, AMessageHoldingTheTextWithinTheBoundShowsTheWindow) {
    ScopedValue shortRead(SingleInstance::readTimeout, std::chrono::milliseconds(300));
    ASSERT_EQ(SingleInstance::start(), SingleInstance::Outcome::firstInstance);
    QSignalSpy shown(SingleInstance::server(), &SingleInstance::showWindowRequested);
    const QByteArray message = SingleInstance::kShowWindowMessage;
    const qsizetype bound = SingleInstance::kMaxMessageBytes;
    struct Case {
        const char* name;
        QByteArray bytes;
        int shows;
    };
    // The three cases at the bound differ only in padding. With a bound of B bytes and a message
    // of m, B - m spaces make the message end exactly on byte B, so it counts; B - 5 spaces leave
    // just its first five bytes inside; B spaces leave none. The noise passes its length of 4
    // explicitly because it begins with a zero byte, which would otherwise end the string at once.
    const Case cases[] = {
        {"the message", message, 1},
        {"the message with a newline (echo | nc)", message + "\n", 1},
        {"the message inside a longer text", "hello " + message + " world", 1},
        {"the message ending right at the bound", QByteArray(bound - message.size(), ' ') + message, 1},
        {"the message followed by a megabyte", message + QByteArray(1 << 20, 'x'), 1},
        {"the message beyond the bound", QByteArray(bound, ' ') + message, 0},
        {"the message cut by the bound", QByteArray(bound - 5, ' ') + message, 0},
        {"oversized garbage", QByteArray(1 << 20, 'x'), 0},
        {"a prefix of it", message.left(10), 0},
        {"nothing", QByteArray(), 0},
        {"binary noise", QByteArray("\x00\xff\xfe\x01", 4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = host.reopened;
        send(c.bytes);
        EXPECT_EQ(host.reopened - before, c.shows);
    }
    // Five of the cases show the window, so the signal must have fired exactly as often as the
    // host was called.
    EXPECT_EQ(shown.count(), 5);

    // Unlike send(), this leaves the connection open, so the server sees no end of stream and has
    // to decide from the bytes alone. The caller owns the socket, which must outlive the waits
    // that follow.
    const auto keepOpen = [](QTcpSocket& peer, const QByteArray& bytes) {
        peer.connectToHost(QHostAddress(QHostAddress::LocalHost), SingleInstance::server()->port());
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(bytes);
        peer.flush();
    };
    // A peer that keeps its side open after the message is served at once, long before the
    // read time-out.
    ScopedValue longRead(SingleInstance::readTimeout, std::chrono::milliseconds(60000));
    QTcpSocket waiting;
    keepOpen(waiting, message + "\n");
    // The wait of 5 seconds is far below the read time-out of 60, so a server that answered only
    // on time-out would fail here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 6; }, 5000));
    // The client never closes its side, so reaching the unconnected state shows that the server
    // did.
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting.state() == QAbstractSocket::UnconnectedState; }, 5000));

    // One that never sends the message is dropped after the read time-out, without effect.
    SingleInstance::readTimeout = std::chrono::milliseconds(300);
    QTcpSocket idle;
    keepOpen(idle, "hello");
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(shown.count(), 6);
}

TEST_F(SingleInstanceGuard, ConnectionsBeyondTheCapAreClosedAtOnce) {
    // This must stay longer than the 500 ms wait below. Otherwise peers dropped by the time-out
    // would be counted as closed by the cap.
    ScopedValue shortRead(SingleInstance::readTimeout, std::chrono::milliseconds(800));
    ASSERT_EQ(SingleInstance::start(), SingleInstance::Outcome::firstInstance);
    const quint16 port = SingleInstance::server()->port();
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < SingleInstance::kMaxConnections + 3; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        peers.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        // Peers beyond the cap connect as well, because the system completes the handshake before
        // the server looks at the connection. Being turned away shows as a close afterwards, not
        // as a failed connect.
        ASSERT_TRUE(peers.back()->waitForConnected(2000));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto closed = std::count_if(peers.begin(), peers.end(), [](const auto& peer) {
                return peer->state() == QAbstractSocket::UnconnectedState;
            });
            return closed == 3;
        },
        500));
    EXPECT_EQ(SingleInstance::server()->openConnections(), SingleInstance::kMaxConnections);

    // Once the idle peers are dropped, a proper hand-over is served again.
    ASSERT_TRUE(QTest::qWaitFor([] { return SingleInstance::server()->openConnections() == 0; }, 5000));
    // send() waits for its count to rise by exactly one, which is why the idle peers had to be
    // gone before it takes its starting value.
    send(SingleInstance::kShowWindowMessage);
    EXPECT_EQ(host.reopened, 1);
}

TEST_F(SingleInstanceGuard, ALaterStartHandsOverToTheHolderOrEndsWhenItCannotBeReached) {
    ForeignLock holder(lockPath());
    ASSERT_TRUE(holder.held());
    QTcpServer mainInstance;
    ASSERT_TRUE(mainInstance.listen(QHostAddress(QHostAddress::LocalHost), 0));
    QTcpServer gone;
    // Listening on port 0 lets the system pick a free port. Closing the server again leaves a
    // well-formed number that nobody serves.
    ASSERT_TRUE(gone.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray gonePort = QByteArray::number(gone.serverPort());
    gone.close();

    struct Case {
        const char* name;
        QByteArray portFile;
        const char* logged;
        bool contacted;
    };
    const Case cases[] = {
        {"a serving port", QByteArray::number(mainInstance.serverPort()), "Successfully contacted the main instance",
         true},
        {"an empty port file", "", "has published no port yet", false},
        {"not a number", "port?", "has published no port yet", false},
        {"a port nobody serves", gonePort, "Failed to contact main instance: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeAll(portPath(), c.portFile);
        // The log grows across the cases, so each one looks only at the text added after this
        // point.
        const qsizetype logBefore = logText().size();
        EXPECT_EQ(SingleInstance::start(), SingleInstance::Outcome::anotherInstanceRuns);
        EXPECT_FALSE(SingleInstance::holdsLock());
        const QString logged = logText().mid(logBefore);
        EXPECT_TRUE(logged.contains("A process already exists")) << logged.toStdString();
        EXPECT_TRUE(logged.contains(c.logged)) << logged.toStdString();
        if (c.contacted) {
            // start() has already returned although nothing here has accepted the connection yet:
            // it waits in the listener until this loop runs.
            ASSERT_TRUE(QTest::qWaitFor([&] { return mainInstance.hasPendingConnections(); }, 2000));
            QTcpSocket* peer = mainInstance.nextPendingConnection();
            QByteArray received;
            // The message carries no length, so it is complete only when the sender closes. Bytes
            // are gathered until then, and the read after the wait picks up what came together
            // with the close.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    received += peer->readAll();
                    return peer->state() == QAbstractSocket::UnconnectedState;
                },
                2000));
            received += peer->readAll();
            EXPECT_EQ(received, SingleInstance::kShowWindowMessage);
        }
    }
    // The later start must leave its own host alone: showing the window is the job of the instance
    // that holds the lock.
    EXPECT_EQ(host.reopened, 0);
}

TEST_F(SingleInstanceGuard, ALockLeftByADeadProcessIsTakenOver) {
    // A stale port from the dead holder, which the new first instance must replace with its own.
    test::writeAll(portPath(), "1");
    // The holder keeps the locked descriptor itself (flock(1) would hand it to a child).
    QProcess holder;
    // The lock path arrives as $0. The shell opens it on descriptor 9, flock locks that
    // descriptor, and the last exec turns the shell into sleep, which inherits it. One process
    // thus holds the lock, and killing it releases the lock.
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -n 9 && exec sleep 60"), lockPath()});
    ASSERT_TRUE(holder.waitForStarted());
    // waitForStarted() only says that the shell runs, so the lock is probed until it is really
    // taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ForeignLock(lockPath()).held(); }, 5000));
    holder.kill();
    // The lock is dropped when the process is gone, not when the kill is sent, so its end is
    // awaited before starting.
    holder.waitForFinished();

    EXPECT_EQ(SingleInstance::start(), SingleInstance::Outcome::firstInstance);
    EXPECT_EQ(test::readAll(portPath()), QByteArray::number(SingleInstance::server()->port()));
}

TEST_F(SingleInstanceGuard, ALockFileThatCannotBeOpenedLeavesTheProgramRunningWithoutTheGuard) {
    ASSERT_TRUE(QDir().mkpath(lockPath()));  // a directory cannot be opened for writing
    const qsizetype logBefore = logText().size();
    // holdsLock() is false here just as it is when another instance runs, so the two can be told
    // apart only by the outcome.
    EXPECT_EQ(SingleInstance::start(), SingleInstance::Outcome::unguarded);
    EXPECT_FALSE(SingleInstance::holdsLock());
    const QString logged = logText().mid(logBefore);
    EXPECT_TRUE(logged.contains("running without the single-instance guard")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("A process already exists"));
}

// The real program, started while this process holds the lock, hands over and ends.
TEST_F(SingleInstanceGuard, TheProgramStartedASecondTimeHandsOverAndExitsWithZero) {
    QTemporaryDir xdgData;
    // Both processes have to use the same folder, or they would not compete for one lock and the
    // child could not find the port. The child gets there through XDG_DATA_HOME, set below.
    setAppSupportDir(xdgData.filePath(QStringLiteral("vestrel")));  // where `vestrel` keeps its files
    ASSERT_EQ(SingleInstance::start(), SingleInstance::Outcome::firstInstance);
    QSignalSpy shown(SingleInstance::server(), &SingleInstance::showWindowRequested);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), xdgData.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VESTREL_BIN_DIR "/vestrel"), {});
    ASSERT_TRUE(second.waitForStarted());
    // The event loop has to run while the child does, because the server that takes its hand-over
    // lives in this process. A blocking wait would leave the child unanswered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 5000));
    EXPECT_EQ(host.reopened, 1);
    const QStringList logs = QDir(xdgData.filePath(QStringLiteral("vestrel/logs"))).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    const QByteArray log = test::readAll(xdgData.filePath(QStringLiteral("vestrel/logs/")) + logs.first());
    EXPECT_TRUE(log.contains("A process already exists")) << log.toStdString();
    EXPECT_TRUE(log.contains("Successfully contacted the main instance")) << log.toStdString();
    // This line would mean that the child had become a server itself instead of handing over.
    EXPECT_FALSE(log.contains("Single instance server start"));
}

}  // namespace
