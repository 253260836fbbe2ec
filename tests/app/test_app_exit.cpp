// The end of a run: what the exit writes and finishes before the single-instance lock goes,
// and the real program quitting from the desktop's media controls without leaving a
// process, a bus name or a held lock behind.

#include "playback_fixture.h"

#include "playback/app_exit.h"
#include "playback/now_playing_service.h"
#include "playback/playback_hooks.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << "no lock file at " << path.toStdString();
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST_F(Exit, EverythingIsWrittenAndFinishedBeforeTheLockGoes) {
    run(engine->loadStates());
    const SongList songs = addSongs(2);
    run(engine->setPlayQueue(songs, 0));
    player->setTimes(42s, 200s);
    // A queue change whose file is still being written, and a database job still running.
    const SongPtr added = addSong(QStringLiteral("added last"));
    engine->add2Last(added);
    engine->saveAllStates();
    std::atomic<bool> jobDone{false};
    std::function<void(QSqlDatabase&)> slowJob = [&jobDone](QSqlDatabase&) {
        QThread::msleep(50);
        jobDone = true;
    };
    QCoro::Task<> job = library->db.connection().execute(slowJob);

    struct AtRelease {
        bool jobDone;
        bool playerEnded;
        QByteArray position;
        QByteArray queue;
    };
    std::optional<AtRelease> seen;
    playbackHooks().releaseInstanceLock = [&] {
        seen = AtRelease{jobDone, player->calls.contains(QStringLiteral("shutdown")), readAll(engine->m_positionState),
                         readAll(engine->m_playQueueState)};
    };
    finishRun(*engine);

    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->jobDone);
    EXPECT_TRUE(seen->playerEnded);
    EXPECT_EQ(seen->position, "42000");
    EXPECT_TRUE(seen->queue.contains("added last"));
    EXPECT_FALSE(engine->m_positionTimer.isActive());
    run(std::move(job));
}

TEST_F(Exit, QuitFromTheDesktopEndsTheProgramAndFreesTheLock) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the test needs a session bus (scripts/in_test_session.sh)";
    const QString name = NowPlayingService::kServiceName;
    ASSERT_FALSE(bus.interface()->isServiceRegistered(name).value()) << "another player holds the name";

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(variable), folder);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VESTREL_BIN_DIR "/vestrel"), {});
    ASSERT_TRUE(program.waitForStarted());

    const bool up = waitUntil(
        [&] { return bus.interface()->isServiceRegistered(name).value() || program.state() == QProcess::NotRunning; },
        30000);
    ASSERT_TRUE(up && program.state() == QProcess::Running) << "the program did not offer itself on the bus";
    const QString lock = home.filePath(QStringLiteral("XDG_DATA_HOME/vestrel/vestrel.lock"));
    EXPECT_FALSE(lockIsFree(lock));

    const QDBusMessage quit = QDBusMessage::createMethodCall(name, NowPlayingService::kObjectPath,
                                                             NowPlayingService::kRootInterface, QStringLiteral("Quit"));
    const QDBusMessage reply = bus.call(quit, QDBus::Block, 10000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

    ASSERT_TRUE(program.waitForFinished(20000)) << "the program is still running";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(bus.interface()->isServiceRegistered(name).value());
    EXPECT_TRUE(lockIsFree(lock));
}

}  // namespace
