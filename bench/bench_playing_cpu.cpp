// CPU of the real program (bin/vestrel) while a song plays, beside mpv playing the same
// file to the same output in the same run. The program runs on a data folder of its own
// with a local library of 40 tagged songs of 3 minutes (eight albums, each with its cover
// in the tags, a word-timed ".lrc" beside the first song), synced here beforehand, its
// queue restored from the state files and started over MPRIS; both play to a silent
// PulseAudio sink the benchmark starts. Each case reads utime + stime of /proc/<pid>/stat
// over the measuring time (30 s, VESTREL_BENCH_SECONDS shortens it) and reports the share
// of one core, the frames the window drew meanwhile (QSG_RENDER_TIMING lines) and the
// ratio to mpv.
//
// Cases, all in the 1050 x 700 window of a first start: the home page, the songs page with
// the playing row in view (its sound wave moving) and scrolled out of view, the lyrics
// page, the songs page paused, and the window minimised while playing.
// Run under an X server with a session bus, e.g.
//   xvfb-run -a -s "-screen 0 1280x800x24" scripts/in_test_session.sh
//   build/relwithdebinfo/bin/bench_playing_cpu
// (one line). VESTREL_BENCH_PROGRAM names another build of the program to compare.
// (openbox is started when no window manager runs, so that the window can be minimised).

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "library/library.h"

#include "qt_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kAlbums = 8;
constexpr int kSongsPerAlbum = 5;
constexpr int kSongSeconds = 180;

double measureSeconds() {
    bool ok = false;
    const double seconds = qEnvironmentVariable("VESTREL_BENCH_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 30.0;
}

// Runs `program` to its end; true when it ended with 0.
bool run(const QString& program, const QStringList& args, QByteArray* output = nullptr, int timeoutMs = 30000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Seconds of CPU (user + system, all threads) the process has used so far.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // utime and stime are the 14th and 15th fields of the line, 12th and 13th after the name.
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Waits `ms` while the event loop runs (the children's output is read meanwhile).
void wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        wait(50);
    }
    return true;
}

// The music, the silent sink and the window manager, made once for the whole run.
class Stage {
public:
    static Stage& get() {
        static Stage stage;
        return stage;
    }

    bool ready() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    const QStringList& songs() const { return m_songs; }
    QString root() const { return m_dir.path(); }
    QString pulseServer() const { return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("pulse/native")); }

    ~Stage() {
        for (QProcess* process : {&m_pulse, &m_windowManager}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
            }
        }
    }

private:
    Stage() {
        if (!m_dir.isValid() || !makeMusic() || !syncLibrary() || !startPulse())
            return;
        // A window manager, so that minimising works; one already running keeps its place.
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        wait(500);
    }

    bool makeMusic() {
        const QString music = m_dir.filePath(QStringLiteral("music"));
        QDir().mkpath(music);
        for (int album = 0; album < kAlbums; ++album) {
            const QString cover = m_dir.filePath(QStringLiteral("cover%1.png").arg(album));
            const QString colour =
                QStringLiteral("0x%1").arg((album * 0x2b5f13 + 0x406080) & 0xffffff, 6, 16, QChar('0'));
            if (!run(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=%1:s=300x300").arg(colour),
                      QStringLiteral("-frames:v"), QStringLiteral("1"), cover})) {
                m_error = QStringLiteral("ffmpeg could not make a cover");
                return false;
            }
            for (int track = 1; track <= kSongsPerAlbum; ++track) {
                const QString file = music + QStringLiteral("/a%1_t%2.mp3").arg(album).arg(track);
                const QStringList args{
                    QStringLiteral("-v"),
                    QStringLiteral("error"),
                    QStringLiteral("-y"),
                    QStringLiteral("-f"),
                    QStringLiteral("lavfi"),
                    QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=%1:duration=%2").arg(220 + 40 * track).arg(kSongSeconds),
                    QStringLiteral("-i"),
                    cover,
                    QStringLiteral("-map"),
                    QStringLiteral("0"),
                    QStringLiteral("-map"),
                    QStringLiteral("1"),
                    QStringLiteral("-c:a"),
                    QStringLiteral("libmp3lame"),
                    QStringLiteral("-b:a"),
                    QStringLiteral("128k"),
                    QStringLiteral("-c:v"),
                    QStringLiteral("png"),
                    QStringLiteral("-disposition:v"),
                    QStringLiteral("attached_pic"),
                    QStringLiteral("-id3v2_version"),
                    QStringLiteral("3"),
                    QStringLiteral("-metadata"),
                    QStringLiteral("title=Song %1 of album %2").arg(track).arg(album),
                    QStringLiteral("-metadata"),
                    QStringLiteral("artist=Artist %1").arg(album % 3),
                    QStringLiteral("-metadata"),
                    QStringLiteral("album=Album %1").arg(album),
                    QStringLiteral("-metadata"),
                    QStringLiteral("track=%1").arg(track),
                    file};
                if (!run(QStringLiteral("ffmpeg"), args)) {
                    m_error = QStringLiteral("ffmpeg could not make a song");
                    return false;
                }
                m_songs.append(file);
            }
        }
        // Word-timed lyrics for the first song: a line every 3 s, four words each.
        QFile lrc(QFileInfo(m_songs.first()).path() + QLatin1Char('/') + QFileInfo(m_songs.first()).completeBaseName() +
                  QStringLiteral(".lrc"));
        if (!lrc.open(QIODevice::WriteOnly))
            return false;
        auto stamp = [](int ms, char open, char close) {
            return QStringLiteral("%1%2:%3.%4%5")
                .arg(QChar(open))
                .arg(ms / 60000, 2, 10, QChar('0'))
                .arg(ms / 1000 % 60, 2, 10, QChar('0'))
                .arg(ms / 10 % 100, 2, 10, QChar('0'))
                .arg(QChar(close));
        };
        for (int line = 0; line < kSongSeconds / 3; ++line) {
            const int start = line * 3000;
            QString text = stamp(start, '[', ']');
            for (int word = 0; word < 4; ++word)
                text += stamp(start + word * 700, '<', '>') + QStringLiteral("word%1 ").arg(word);
            text += stamp(start + 2800, '<', '>') + QLatin1Char('\n');
            lrc.write(text.toUtf8());
        }
        return true;
    }

    // The program's data folder with the music folder synced into its database, copied for
    // each case.
    bool syncLibrary() {
        using namespace vestrel;
        setAppSupportDir(appTemplate());
        setLibrary(std::make_shared<Library>());
        QCoro::waitFor(library().updateFolders({QFileInfo(m_songs.first()).path()}));
        QCoro::waitFor(LibraryLoader::sync());
        if (library().songList.size() != m_songs.size()) {
            m_error = QStringLiteral("the library synced %1 songs").arg(library().songList.size());
            return false;
        }
        return true;
    }

public:
    QString appTemplate() const { return m_dir.filePath(QStringLiteral("template/vestrel")); }

private:
    bool startPulse() {
        const QString runtime = m_dir.filePath(QStringLiteral("pulse"));
        QDir().mkpath(runtime);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_pulse.setProcessEnvironment(env);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pulse.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
                       QStringLiteral("--load=module-null-sink"),
                       QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + runtime +
                           QStringLiteral("/native")});
        if (!waitFor([&] { return QFile::exists(runtime + QStringLiteral("/native")); }, 10000)) {
            m_error = QStringLiteral("pulseaudio did not start");
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    QStringList m_songs;
    QProcess m_pulse;
    QProcess m_windowManager;
    QString m_error;
};

// The share of one core the process uses over the measuring time, in percent.
double cpuPercent(qint64 pid, double seconds) {
    const double before = cpuSeconds(pid);
    QElapsedTimer clock;
    clock.start();
    wait(int(seconds * 1000));
    const double after = cpuSeconds(pid);
    return 100.0 * (after - before) / (double(clock.nsecsElapsed()) / 1e9);
}

std::optional<double> g_mpvPercent;

// mpv alone, playing the first song to the same sink, is the baseline of every case.
void BM_Mpv(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.ready()) {
        state.SkipWithError(stage.error().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QProcess mpv;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), stage.pulseServer());
        mpv.setProcessEnvironment(env);
        mpv.start(QStringLiteral("mpv"),
                  {QStringLiteral("--no-config"), QStringLiteral("--no-video"), QStringLiteral("--ao=pulse"),
                   QStringLiteral("--really-quiet"), QStringLiteral("--loop-file=inf"), stage.songs().first()});
        if (!mpv.waitForStarted()) {
            state.SkipWithError("mpv did not start");
            return;
        }
        wait(2000);
        const double percent = cpuPercent(mpv.processId(), measureSeconds());
        const bool stillRunning = mpv.state() == QProcess::Running;
        mpv.terminate();
        mpv.waitForFinished(5000);
        if (!stillRunning) {
            state.SkipWithError("mpv ended early");
            return;
        }
        g_mpvPercent = percent;
        state.counters["cpu_percent"] = percent;
    }
}
BENCHMARK(BM_Mpv)->Iterations(1)->Unit(benchmark::kSecond);

enum class Scene { homePage, songsPage, songsScrolled, lyricsPage, paused, minimised };

QByteArray mpris(const QString& member, const QStringList& args = {}) {
    QByteArray reply;
    run(QStringLiteral("dbus-send"),
        QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.mpris.MediaPlayer2.vestrel"), QStringLiteral("/org/mpris/MediaPlayer2"),
                    member} +
            args,
        &reply, 5000);
    return reply;
}

// The MPRIS position in microseconds, or -1.
qint64 position() {
    const QByteArray reply =
        mpris(QStringLiteral("org.freedesktop.DBus.Properties.Get"),
              {QStringLiteral("string:org.mpris.MediaPlayer2.Player"), QStringLiteral("string:Position")});
    const qsizetype at = reply.indexOf("int64 ");
    return at < 0 ? -1 : reply.mid(at + 6).trimmed().toLongLong();
}

// The program's X window and its top left.
std::pair<QString, QPoint> windowOf(qint64 pid) {
    QByteArray out;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)},
        &out, 5000);
    const QString id = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts).value(0);
    run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &out, 5000);
    QPoint origin;
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("X="))
            origin.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            origin.setY(line.mid(2).toInt());
    }
    return {id, origin};
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void BM_Program(benchmark::State& state) {
    Stage& stage = Stage::get();
    if (!stage.ready()) {
        state.SkipWithError(stage.error().toStdString().c_str());
        return;
    }
    const auto scene = Scene(state.range(0));
    const char* const labels[] = {"home page, playing",
                                  "songs page, playing row in view",
                                  "songs page, playing row out of view",
                                  "lyrics page, playing",
                                  "songs page, paused",
                                  "minimised, playing"};
    state.SetLabel(labels[state.range(0)]);
    for (auto _ : state) {
        // A data folder of its own: the synced library, the queue and the first song current.
        QTemporaryDir data(stage.root() + QStringLiteral("/data-XXXXXX"));
        const QString appDir = data.filePath(QStringLiteral("vestrel"));
        if (!run(QStringLiteral("cp"), {QStringLiteral("-r"), stage.appTemplate(), data.path()})) {
            state.SkipWithError("the data folder could not be copied");
            return;
        }
        writeFile(appDir + QStringLiteral("/version.json"), "\"4.6.1\"");
        QByteArray ids;
        for (const QString& song : stage.songs())
            ids += (ids.isEmpty() ? "\"" : ",\"") + song.toUtf8() + "\"";
        writeFile(appDir + QStringLiteral("/local/play_queue_state.json"),
                  "{\"playQueueTmp\":[" + ids + "],\"playQueue\":[" + ids + "]}");
        writeFile(appDir + QStringLiteral("/local/play_state.json"),
                  "{\"currentIndex\":0,\"playMode\":0,\"tmpPlayMode\":0,\"volume\":0.3}");

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("PULSE_SERVER"), stage.pulseServer());
        env.insert(QStringLiteral("QSG_RENDER_TIMING"), QStringLiteral("1"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QObject::connect(&program, &QProcess::readyRead, [&] { output += program.readAll(); });
        const QString other = qEnvironmentVariable("VESTREL_BENCH_PROGRAM");
        program.start(other.isEmpty() ? QStringLiteral(VESTREL_BIN_DIR "/vestrel") : other, {});
        if (!program.waitForStarted()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const auto fail = [&](const char* why) {
            program.terminate();
            program.waitForFinished(10000);
            state.SkipWithError(why);
        };
        // The library loaded, the song playing.
        const auto libraryLoaded = [&] {
            const QDir logs(appDir + QStringLiteral("/logs"));
            for (const QString& name : logs.entryList(QDir::Files)) {
                QFile log(logs.filePath(name));
                if (log.open(QIODevice::ReadOnly) && log.readAll().contains("Library loaded"))
                    return true;
            }
            return false;
        };
        if (!waitFor(libraryLoaded, 60000))
            return fail("the library did not load");
        if (!waitFor(
                [&] { return mpris(QStringLiteral("org.mpris.MediaPlayer2.Player.Play")).contains("method return"); },
                30000) ||
            !waitFor([&] { return position() > 500000; }, 30000))
            return fail("the song did not start");
        wait(2000);  // covers decoded, colours settled
        const auto [windowId, origin] = windowOf(program.processId());
        const auto click = [&, origin = origin](int x, int y) {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(origin.x() + x), QString::number(origin.y() + y),
                 QStringLiteral("click"), QStringLiteral("1")});
        };
        if (scene != Scene::homePage && scene != Scene::lyricsPage) {
            click(92, 254);  // "Songs" in the sidebar
            wait(1500);
        }
        if (scene == Scene::songsScrolled) {
            // The wheel over the list, down to its end.
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(origin.x() + 600), QString::number(origin.y() + 450),
                 QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("30"), QStringLiteral("5")});
        } else if (scene == Scene::lyricsPage) {
            click(42, 662);  // the current song at the left of the play bar
        } else if (scene == Scene::paused) {
            mpris(QStringLiteral("org.mpris.MediaPlayer2.Player.Pause"));
        } else if (scene == Scene::minimised) {
            run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), windowId});
        }
        // Away from the window, so that no hover is drawn.
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
        wait(3000);  // page transitions finished
        if (qEnvironmentVariableIsSet("VESTREL_BENCH_SHOT"))
            run(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"),
                 qEnvironmentVariable("VESTREL_BENCH_SHOT") + QStringLiteral("_%1.png").arg(state.range(0))});

        const qint64 startPosition = position();
        output.clear();
        const double seconds = measureSeconds();
        const double percent = cpuPercent(program.processId(), seconds);
        const qint64 endPosition = position();
        const double frames = double(output.count("frame rendered"));
        // VESTREL_BENCH_LOG keeps the program's output of the measuring time (its frame
        // timings among it) in <value>_<case>.txt.
        if (qEnvironmentVariableIsSet("VESTREL_BENCH_LOG")) {
            QFile log(qEnvironmentVariable("VESTREL_BENCH_LOG") + QStringLiteral("_%1.txt").arg(state.range(0)));
            if (log.open(QIODevice::WriteOnly))
                log.write(output);
        }
        program.terminate();
        program.waitForFinished(10000);
        const double moved = double(endPosition - startPosition) / 1e6;
        if (scene != Scene::paused && moved < seconds * 0.8) {
            state.SkipWithError("the song did not play through the measuring time");
            return;
        }
        state.counters["cpu_percent"] = percent;
        state.counters["frames_per_s"] = frames / seconds;
        // CPU time of the whole process per frame drawn (all threads, llvmpipe's among them).
        if (frames > 0)
            state.counters["cpu_ms_per_frame"] = percent * 10.0 * seconds / frames;
        if (g_mpvPercent && *g_mpvPercent > 0)
            state.counters["x_mpv"] = percent / *g_mpvPercent;
    }
}
BENCHMARK(BM_Program)
    ->Arg(int(Scene::homePage))
    ->Arg(int(Scene::songsPage))
    ->Arg(int(Scene::songsScrolled))
    ->Arg(int(Scene::lyricsPage))
    ->Arg(int(Scene::paused))
    ->Arg(int(Scene::minimised))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

VESTREL_QT_BENCHMARK_MAIN()
