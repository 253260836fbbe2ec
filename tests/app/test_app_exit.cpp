// The end of a run: what the exit writes and finishes before the single-instance lock goes,
// and the real program quitting from the desktop's media controls without leaving a
// process, a bus name or a held lock behind.

#include "playback_fixture.h"
#include "scoped_value.h"

#include "playback/app_exit.h"
#include "playback/now_playing_service.h"
#include "playback/playback_hooks.h"
#include "settings/setting.h"
#include "settings/view_state.h"
#include "shell/tray_icon.h"
#include "shell/window_geometry_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickView>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vestrel;
using namespace vestrel::test;
using namespace std::chrono_literals;

namespace {

class Exit : public PlaybackFixture {};

// Whether another process could take the single-instance lock now.
bool lockIsFree(const QString& path) {
    // Opened without O_CREAT, so a lock file that was never made fails the check instead of being
    // created by it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << "no lock file at " << path.toStdString();
    if (fd < 0)
        return false;
    // flock belongs to the open file description, so this fresh open competes with the holder's,
    // even inside one process. LOCK_NB turns a held lock into an immediate failure, and closing
    // the descriptor gives back a lock taken by the probe.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// The environment of a program run whose home and XDG folders are all in `home`.
QProcessEnvironment privateHome(const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        // Each folder is named after its variable, so the data folder of a run is
        // XDG_DATA_HOME/vestrel under `home`, the path the tests build for the lock and the log.
        const QString folder = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(variable), folder);
    }
    return environment;
}

// The text of the program's log in its data folder, empty before it writes one.
QByteArray programLog(const QString& data) {
    // A logs folder that does not exist yet lists as empty, so this can be polled while the
    // program starts. Only the first file by name is read.
    const QStringList files = QDir(data + "/logs").entryList({QStringLiteral("*.txt")}, QDir::Files);
    return files.isEmpty() ? QByteArray() : readAll(data + "/logs/" + files.first());
}

// What an orderly end leaves in the data folder: the engine's state written whole, no write
// cut short, the lock free.
void expectEndedInOrder(const QString& data) {
    EXPECT_TRUE(lockIsFree(data + "/vestrel.lock"));
    // The bracket and the line end are part of the match, so a longer message that merely starts
    // with "Exit" does not count.
    EXPECT_TRUE(programLog(data).contains("] Exit\n"));
    QJsonParseError error{};
    QJsonDocument::fromJson(readAll(data + "/local/play_state.json"), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    // A leftover such as play_state.json.x1 matches this pattern; the finished play_state.json has
    // nothing after its suffix and does not.
    EXPECT_TRUE(QDir(data + "/local").entryList({QStringLiteral("*.json.*")}, QDir::Files).isEmpty())
        << "a write was cut short";
}

// Takes a snapshot at the moment the lock is released. Work that finishes only later is missing
// from it, even if it is complete by the time finishRun returns.
TEST_F(Exit, EverythingIsWrittenAndFinishedBeforeTheLockGoes) {
    run(engine->loadStates());
    const SongList songs = addSongs(2);
    run(engine->setPlayQueue(songs, 0));
    player->setTimes(42s, 200s);
    // A queue change whose file is still being written, and a database job still running.
    const SongPtr added = addSong(QStringLiteral("added last"));
    engine->add2Last(added);
    engine->saveAllStates();
    // Atomic, so the job may set it on another thread than the one that reads it.
    std::atomic<bool> jobDone{false};
    // A named variable, so the function stays alive until the job is collected at the end of the
    // test. The 50 ms pause makes it likely that the job is still running when the exit begins.
    std::function<void(QSqlDatabase&)> slowJob = [&jobDone](QSqlDatabase&) {
        QThread::msleep(50);
        jobDone = true;
    };
    // A QCoro task starts when it is created, so the job is under way from here on; the final
    // run() only waits for its result.
    QCoro::Task<> job = library->db.connection().execute(slowJob);

    struct AtRelease {
        bool jobDone;
        bool playerEnded;
        QByteArray position;
        QByteArray queue;
    };
    // Stays empty if the hook is never called, which keeps "the lock was not released" apart from
    // "released too early".
    std::optional<AtRelease> seen;
    playbackHooks().releaseInstanceLock = [&] {
        // The files are read inside the hook: reading them after finishRun would also accept
        // writes made after the release.
        seen = AtRelease{jobDone, player->calls.contains(QStringLiteral("shutdown")),
                         readAll(engine->positionStatePath()), readAll(engine->playQueueStatePath())};
    };
    finishRun(*engine);

    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->jobDone);
    EXPECT_TRUE(seen->playerEnded);
    // The position is stored in milliseconds: the 42 s set on the player become 42000.
    EXPECT_EQ(seen->position, "42000");
    EXPECT_TRUE(seen->queue.contains("added last"));
    EXPECT_FALSE(engine->isPositionTimerActive());
    run(std::move(job));
}

// Runs the real program as a child process and ends it through its media-player bus interface,
// probing the lock while it runs and again after it has ended.
TEST_F(Exit, QuitFromTheDesktopEndsTheProgramAndFreesTheLock) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the test needs a session bus (scripts/in_test_session.sh)";
    const QString name = NowPlayingService::kServiceName;
    // If another program held the name, the wait below would succeed at once and Quit would go to
    // that program.
    ASSERT_FALSE(bus.interface()->isServiceRegistered(name).value()) << "another player holds the name";

    QTemporaryDir home;
    QProcessEnvironment environment = privateHome(home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VESTREL_BIN_DIR "/vestrel"), {});
    ASSERT_TRUE(program.waitForStarted());

    // Also stops when the program ends, so a failed start is reported without using up the whole
    // wait; the check that follows tells the two outcomes apart.
    const bool up = waitUntil(
        [&] { return bus.interface()->isServiceRegistered(name).value() || program.state() == QProcess::NotRunning; },
        30000);
    ASSERT_TRUE(up && program.state() == QProcess::Running) << "the program did not offer itself on the bus";
    const QString lock = home.filePath(QStringLiteral("XDG_DATA_HOME/vestrel/vestrel.lock"));
    // Shows that the lock is really held during the run; without this, a program that never took
    // it would pass the last check.
    EXPECT_FALSE(lockIsFree(lock));

    const QDBusMessage quit = QDBusMessage::createMethodCall(name, NowPlayingService::kObjectPath,
                                                             NowPlayingService::kRootInterface, QStringLiteral("Quit"));
    // A proper reply means that the program still answered the caller before its exit closed the
    // bus connection.
    const QDBusMessage reply = bus.call(quit, QDBus::Block, 10000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

    ASSERT_TRUE(program.waitForFinished(20000)) << "the program is still running";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(bus.interface()->isServiceRegistered(name).value());
    EXPECT_TRUE(lockIsFree(lock));
}

// Whatever ends the run writes the window's last geometry, while its own delayed save still
// waits, and before the engine ends: the close button (with exit on close) and the tray's
// Quit, wired as start-up wires them.
TEST_F(Exit, EveryWayOutWritesTheLastWindowGeometryFirst) {
    // Only the exit can have written the file.
    ScopedValue<std::chrono::milliseconds> lateSave{WindowGeometryStore::saveDelay, std::chrono::hours(1)};
    viewModeNotifier().setValue(ViewMode::normal);
    const QString file = path(WindowGeometryStore::kFileName);
    // Each entry pairs a name for the failure trace with the action that ends the run, so both
    // ways go through the same steps and checks.
    const struct {
        const char* way;
        std::function<void(QQuickView&)> quit;
    } ways[] = {
        {"the close button",
         [](QQuickView& window) {
             exitOnCloseNotifier().setValue(true);
             window.close();
         }},
        {"the tray's Quit",
         [](QQuickView&) {
             TrayEventHandler().onTrayMenuItemClick({QStringLiteral("exit"), QStringLiteral("normal"), {}, true});
         }},
    };
    // Raised by 100 per pass, giving 600 for the close button and 700 for the tray. Both passes
    // use the same file, so the second cannot pass on the size the first one left there.
    int width = 500;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        newEngine();
        WindowGeometryStore store(file);
        playbackHooks().keepWindowGeometry = [&store] { store.flushPendingSave(); };
        store.exitApp = [this] { finishRun(*engine); };
        trayActions().exitApp = [this] { finishRun(*engine); };
        // Has three states: empty when nothing was written, false when the write came before the
        // engine's end, true when it came after.
        std::optional<bool> engineEndedAtWrite;
        // The player's calls are looked at when the store reports its write, since after the exit
        // the shutdown would be found there in either order.
        QObject::connect(&store, &WindowGeometryStore::configSaved, &store,
                         [&] { engineEndedAtWrite = player->calls.contains(QStringLiteral("shutdown")); });
        QQuickView window;
        window.setGeometry(100, 100, 400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        store.attach(&window);

        width += 100;
        window.resize(width, 333);
        // The store has to notice the resize before the exit starts. With the delay set to an hour
        // the save then stays pending, and only a flush can write it.
        ASSERT_TRUE(waitUntil([&] { return store.hasPendingSave(); }, 5000));
        way.quit(window);

        // Stops here when there was no write, because the next line dereferences the optional.
        ASSERT_TRUE(engineEndedAtWrite) << "the exit did not write the geometry";
        EXPECT_FALSE(*engineEndedAtWrite) << "the geometry was written after the engine ended";
        const QJsonObject size = QJsonDocument::fromJson(readAll(file)).object().value("mainSize").toObject();
        EXPECT_EQ(size.value("width").toDouble(), width);
        EXPECT_EQ(size.value("height").toDouble(), 333);
    }
    // The notifier and the tray actions are shared by the whole process, and the action holds the
    // `this` of a fixture that is about to go.
    exitOnCloseNotifier().setValue(false);
    trayActions().exitApp = {};
}

// An X server of the test's own, on a display number it picks itself.
class OwnXServer {
public:
    bool start() {
        m_server.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd, Xvfb picks a free display and writes its number to the given descriptor
        // once it is ready. Descriptor 1 is its standard output, which QProcess reads, so parallel
        // runs need not agree on a number.
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1280x800x24")});
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        // Output can arrive in pieces, so this waits for a whole line; ten seconds without new
        // output, or the server ending, counts as a failure.
        while (!m_server.canReadLine()) {
            if (!m_server.waitForReadyRead(10000))
                return false;
        }
        // A line holding 99 gives ":99". An empty line leaves just ":", whose size of 1 makes
        // start() report failure.
        m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
        return m_display.size() > 1;
    }
    const QString& display() const { return m_display; }
    void kill() {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    // Also runs after a test has killed the server itself; with no process left, both calls have
    // nothing to do. It keeps a failed assertion from leaving a server behind.
    ~OwnXServer() { kill(); }

private:
    QProcess m_server;
    QString m_display;
};

TEST_F(Exit, LosingTheDisplayEndsTheRunInOrder) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    OwnXServer x;
    ASSERT_TRUE(x.start());

    QTemporaryDir home;
    QProcessEnvironment environment = privateHome(home);
    // The program must really depend on the X server here; on the offscreen platform the loss of
    // the display would go unnoticed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), x.display());
    const QString data = home.filePath(QStringLiteral("XDG_DATA_HOME/vestrel"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VESTREL_BIN_DIR "/vestrel"), {});
    ASSERT_TRUE(program.waitForStarted());

    const auto log = [&] { return programLog(data); };
    // Waits for the log line about the library, so the display is lost in a program that is up and
    // not in the middle of its start. A program that ends early stops the wait too.
    const bool loaded = waitUntil(
        [&] { return log().contains("Library loaded with") || program.state() == QProcess::NotRunning; }, 60000);
    ASSERT_TRUE(loaded && program.state() == QProcess::Running) << log().toStdString();
    EXPECT_FALSE(lockIsFree(data + "/vestrel.lock"));

    // The server vanishes without a goodbye, so the program learns of it only through its broken
    // connection.
    x.kill();
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program is still running";
    // A normal exit with code 0 rules out both a crash and an abrupt end with an error code.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program crashed";
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray ended = log();
    EXPECT_TRUE(ended.contains("The display is gone")) << ended.toStdString();
    expectEndedInOrder(data);
}

// A logout's or shutdown's SIGTERM, Ctrl+C in the starting terminal and that terminal closing
// end the run as Quit does, not at once.
TEST_F(Exit, StopSignalsEndTheRunInOrder) {
    for (const auto& [number, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        // A new home for each signal, so the log and the lock file of one run cannot answer for
        // the next.
        QTemporaryDir home;
        QProcessEnvironment environment = privateHome(home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString data = home.filePath(QStringLiteral("XDG_DATA_HOME/vestrel"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VESTREL_BIN_DIR "/vestrel"), {});
        ASSERT_TRUE(program.waitForStarted());
        const bool loaded = waitUntil(
            [&] { return programLog(data).contains("Library loaded with") || program.state() == QProcess::NotRunning; },
            60000);
        // The signal goes only to a program that has loaded its library and is still running;
        // otherwise the process id used below would no longer be its own.
        ASSERT_TRUE(loaded && program.state() == QProcess::Running) << programLog(data).toStdString();
        EXPECT_FALSE(lockIsFree(data + "/vestrel.lock"));

        ::kill(static_cast<pid_t>(program.processId()), number);
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program is still running";
        // QProcess reports a process killed by a signal's default action as CrashExit, so
        // NormalExit shows that the program handled the signal and left by itself.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the signal ended the program at once";
        EXPECT_EQ(program.exitCode(), 0);
        // The name is part of the match, so each pass proves that its own signal caused the end,
        // for example "Asked to stop by SIGHUP".
        EXPECT_TRUE(programLog(data).contains(QByteArray("Asked to stop by ") + name))
            << programLog(data).toStdString();
        expectEndedInOrder(data);
    }
}

}  // namespace
