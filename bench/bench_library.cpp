// The library at 100,000 songs: loading metadata.db (rows read on the database worker,
// records built, id map filled), rewriting the whole table in library order, the local
// folder scan that a synchronisation starts with, and a launch of the real program on
// that library and on an empty one (first frame, songs loaded, resident memory; needs a
// display), each beside a bare Qt Quick window launched in the same iteration.

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "library/folder.h"
#include "library/library.h"
#include "library/song_row_mapper.h"
#include "songs/cover_picture.h"

#include "qt_benchmark_main.h"

#include "bench_library_shape.h"
#include "bench_tag_text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

using namespace vestrel;

namespace {

constexpr int kSongs = 100000;

// The word soup (every song on an album and by artists of its own, the index at its
// largest), the realistic library (about 10,000 albums by about 3,000 artists) and no
// songs at all.
enum Shape { soup, realistic, empty };

QTemporaryDir& appDir(Shape shape = soup) {
    static QTemporaryDir dirs[3];
    return dirs[shape];
}

int songCount(Shape shape) { return shape == empty ? 0 : kSongs; }

// Fills "<source>/metadata.db" once with 100,000 rows.
void prepare(SourceType source, Shape shape = soup) {
    setAppSupportDir(appDir(shape).path());
    setSourceType(source);
    static QSet<QPair<int, int>> done;
    if (done.contains({int(source), int(shape)}))
        return;
    done.insert({int(source), int(shape)});
    QDir().mkpath(getCachesPath(source));
    QDir().mkpath(getPicturesPath(source));  // as once covers have been shown
    QRandomGenerator random(7);
    const std::vector<SongTags> realisticTags =
        shape == realistic ? bench::realisticTags(kSongs) : std::vector<SongTags>();
    QList<MetadataRowChanges> rows;
    rows.reserve(songCount(shape));
    for (int i = 0; i < songCount(shape); ++i) {
        QString id;
        if (isStreamSourceType(source))
            id = QStringLiteral("%1").arg(random.generate64(), 16, 16, QLatin1Char('0'));
        else if (shape == realistic)
            id = QStringLiteral("/home/user/Music/%1/%2/%3 - %4 %5.flac")
                     .arg(realisticTags[std::size_t(i)].albumArtist.value_or(QStringLiteral("Various")),
                          realisticTags[std::size_t(i)].album.value_or(QStringLiteral("Singles")))
                     .arg(realisticTags[std::size_t(i)].track.value_or(0))
                     .arg(realisticTags[std::size_t(i)].title.value_or(QString()))
                     .arg(i);
        else
            id = QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 - %4.flac")
                     .arg(i % 900)
                     .arg(i % 70)
                     .arg(i % 20)
                     .arg(i);
        auto row = MetadataRowChanges::insert(id);
        row.path = isStreamSourceType(source) ? std::optional<QString>(id + ".mp3") : std::nullopt;
        row.modified = std::optional<qint64>(1700000000000 + i);
        row.format = std::optional<QString>(QStringLiteral("flac"));
        if (shape == realistic) {
            const SongTags& tags = realisticTags[std::size_t(i)];
            static const QStringList genres = {"Pop", "Rock", "Jazz", "Classical", "Folk", "Electronic"};
            row.title = tags.title;
            row.artist = tags.artist;
            row.album = tags.album;
            row.albumArtist = tags.albumArtist;
            row.genre = genres[qHash(tags.album.value_or(QString())) % genres.size()];
            row.year = tags.year ? std::optional<qint64>(*tags.year) : std::nullopt;
            row.track = tags.track ? std::optional<qint64>(*tags.track) : std::nullopt;
            row.disc = tags.disc ? std::optional<qint64>(*tags.disc) : std::nullopt;
            row.duration = std::optional<qint64>(tags.duration->count());
        } else {
            row.title = bench::wordSoupText(random);
            row.artist = bench::wordSoupText(random);
            row.album = bench::wordSoupText(random);
            row.albumArtist = bench::wordSoupText(random);
            row.genre = std::optional<QString>(QStringLiteral("Pop"));
            row.year = std::optional<qint64>(1990 + i % 30);
            row.track = std::optional<qint64>(1 + i % 15);
            row.disc = std::optional<qint64>(1);
            row.duration = std::optional<qint64>(120000 + i % 200000);
        }
        row.bitrate = std::optional<qint64>(900);
        row.samplerate = std::optional<qint64>(44100);
        row.playCount = qint64(i % 5);
        rows.append(std::move(row));
    }
    auto library = std::make_shared<Library>();
    QCoro::waitFor(library->db.replaceAll(std::move(rows)));
}

void BM_LoadLibrary(benchmark::State& state) {
    const auto source = SourceType(state.range(0));
    state.SetLabel(sourceTypeName(source).toStdString());
    prepare(source);
    for (auto _ : state) {
        auto library = std::make_shared<Library>();
        QCoro::waitFor(library->load());
        if (library->songMap.size() != kSongs)
            state.SkipWithError("not every row was loaded");
        state.PauseTiming();
        library.reset();
        globalPictureList() = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLibrary)
    ->Arg(int(SourceType::local))
    ->Arg(int(SourceType::navidrome))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

void BM_RewriteLibrary(benchmark::State& state) {
    prepare(SourceType::local);
    auto library = std::make_shared<Library>();
    QCoro::waitFor(library->load());
    for (auto _ : state)
        QCoro::waitFor(library->saveMetadata());
}
BENCHMARK(BM_RewriteLibrary)->Unit(benchmark::kMillisecond)->MinTime(3);

// The database worker's share of a load: every row read and decoded, no records built.
void BM_ReadRowsOnly(benchmark::State& state) {
    prepare(SourceType::local);
    for (auto _ : state) {
        MetadataDB db(openMetadataDB(QStringLiteral("local/metadata.db")));
        int total = 0;
        while (true) {
            auto page = QCoro::waitFor(db.selectPage(1000, total));
            if (page.isEmpty())
                break;
            total += int(page.size());
        }
    }
}
BENCHMARK(BM_ReadRowsOnly)->Unit(benchmark::kMillisecond);

// The local folder scan that a synchronisation starts with: 10,000 files in 100 folders.
void BM_ScanFolder(benchmark::State& state) {
    static QTemporaryDir music;
    static bool made = false;
    if (!made) {
        for (int d = 0; d < 100; ++d) {
            const QString dir = music.path() + QStringLiteral("/Artist %1/Album").arg(d);
            QDir().mkpath(dir);
            for (int f = 0; f < 100; ++f) {
                QFile file(dir + QStringLiteral("/%1 - Title.%2").arg(f).arg(f % 3 ? "mp3" : "flac"));
                file.open(QIODevice::WriteOnly);
            }
            QFile(dir + QStringLiteral("/cover.jpg")).open(QIODevice::WriteOnly);
        }
        made = true;
    }
    for (auto _ : state) {
        FileAndModified scanned = scanLocalFolder(music.path(), true);
        if (scanned.size() != 10000)
            state.SkipWithError("wrong file count");
    }
}
BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond);

}  // namespace

// When a log line of the program's log directory `logs` was written (its local time
// stamp), or none yet.
std::optional<QDateTime> loggedAt(const QString& logs, const QString& line) {
    for (const QString& name : QDir(logs).entryList(QDir::Files)) {
        QFile file(logs + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype at = text.indexOf(QStringLiteral("] ") + line);
        if (at < 0)
            continue;
        const qsizetype open = text.lastIndexOf(QLatin1Char('['), at);
        return QDateTime::fromString(text.mid(open + 1, at - open - 1), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    return std::nullopt;
}

// A kilobyte figure of /proc/<pid>/status: VmRSS (all resident memory), RssAnon (the
// process's own) or RssFile (mapped files, mostly shared libraries).
qint64 residentKilobytes(qint64 pid, const QString& field = QStringLiteral("VmRSS")) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression rss(field + QStringLiteral(":\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// What a bare Qt Quick window showed: the local time stamp of its first frame and its
// resident memory (VmRSS, kilobytes) 500 ms later, as the program's is read once loaded.
struct BareWindow {
    QDateTime firstFrame;
    qint64 residentKilobytes = 0;
};

// Launches the bare window; none when it showed no frame within 30 s.
std::optional<BareWindow> launchBareWindow() {
    QProcess bare;
    bare.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bare_quick_window"), {QStringLiteral("500")});
    if (!bare.waitForFinished(30000))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(bare.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QString framePrefix = QStringLiteral("First frame ");
    const QString residentPrefix = QStringLiteral("Resident ");
    BareWindow window;
    for (const QString& line : lines) {
        if (line.startsWith(framePrefix))
            window.firstFrame = QDateTime::fromString(line.mid(framePrefix.size()).trimmed(),
                                                      QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        else if (line.startsWith(residentPrefix))
            window.residentKilobytes = line.mid(residentPrefix.size()).trimmed().toLongLong();
    }
    if (!window.firstFrame.isValid())
        return std::nullopt;
    return window;
}

// One launch of the program: launch to first frame, to the songs shown and to the whole
// load, and the resident memory (kilobytes) 500 ms after the load.
struct ProgramLaunch {
    double firstFrameMs = 0;
    std::optional<double> songsShownMs;
    double loadedMs = 0;
    qint64 residentKilobytes = 0;
    qint64 anonymousKilobytes = 0;
    qint64 fileKilobytes = 0;
};

// Starts build/<type>/bin/vestrel on the library of `shape` (the data home's "vestrel" is
// the benchmark's data directory) and reads its log; none when it did not log its first
// frame and the loaded library within 30 s.
std::optional<ProgramLaunch> launchProgram(Shape shape) {
    prepare(SourceType::local, shape);
    static QTemporaryDir homes[3];
    QTemporaryDir& home = homes[shape];
    const QString link = home.filePath(QStringLiteral("vestrel"));
    if (!QFileInfo::exists(link)) {
        QFile version(appDir(shape).filePath(QStringLiteral("version.json")));
        version.open(QIODevice::WriteOnly);
        version.write("\"4.6.1\"");
        version.close();
        QFile::link(appDir(shape).path(), link);
    }
    const QString logs = appDir(shape).filePath(QStringLiteral("logs"));
    const QString count = QString::number(songCount(shape));
    QDir(logs).removeRecursively();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    program.setProcessEnvironment(env);
    const QDateTime launched = QDateTime::currentDateTime();
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vestrel"), {});
    QElapsedTimer waited;
    waited.start();
    std::optional<QDateTime> frame, loaded;
    while (!(frame && loaded) && waited.elapsed() < 30000) {
        QThread::msleep(5);
        frame = loggedAt(logs, QStringLiteral("First frame"));
        loaded = loggedAt(logs, QStringLiteral("Library loaded with ") + count + QStringLiteral(" songs"));
    }
    const std::optional<QDateTime> shown = loggedAt(logs, QStringLiteral("Songs shown: ") + count);
    std::optional<ProgramLaunch> result;
    if (frame && loaded) {
        QThread::msleep(500);  // settled
        ProgramLaunch launch;
        launch.firstFrameMs = double(launched.msecsTo(*frame));
        if (shown)
            launch.songsShownMs = double(launched.msecsTo(*shown));
        launch.loadedMs = double(launched.msecsTo(*loaded));
        launch.residentKilobytes = residentKilobytes(program.processId());
        launch.anonymousKilobytes = residentKilobytes(program.processId(), QStringLiteral("RssAnon"));
        launch.fileKilobytes = residentKilobytes(program.processId(), QStringLiteral("RssFile"));
        result = launch;
    }
    program.terminate();
    program.waitForFinished();
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}

// Launches the program on a local library of 100,000 songs of either shape, or an empty
// one, and reports launch to first frame, to the songs shown, to the whole load (index,
// history, playlists), and the resident memory once loaded. Each iteration also launches a
// bare Qt Quick window (first frame, and resident memory once settled) and, for a library
// with songs, the program on the empty library, so that every figure has its baseline from
// the same iteration: the program's ratio to the bare window's first frame, the empty
// program's memory over the bare window's, and the songs' memory over the empty program's
// (per song). Memory figures are medians over the iterations, in MB of 2^20 bytes.
void BM_LaunchProgram(benchmark::State& state) {
    const auto shape = Shape(state.range(0));
    state.SetLabel(shape == soup ? "word soup" : shape == realistic ? "realistic" : "empty");
    std::vector<double> frames, bareFrames, shownTimes, loadedTimes, rss, anon, file, bareRss, emptyRss;
    for (auto _ : state) {
        const std::optional<ProgramLaunch> launch = launchProgram(shape);
        if (!launch) {
            state.SkipWithError("the program did not log its first frame and the loaded library");
            break;
        }
        frames.push_back(launch->firstFrameMs);
        if (launch->songsShownMs)
            shownTimes.push_back(*launch->songsShownMs);
        loadedTimes.push_back(launch->loadedMs);
        rss.push_back(double(launch->residentKilobytes) / 1024.0);
        anon.push_back(double(launch->anonymousKilobytes) / 1024.0);
        file.push_back(double(launch->fileKilobytes) / 1024.0);

        if (shape == empty) {
            emptyRss.push_back(rss.back());
        } else {
            const std::optional<ProgramLaunch> emptyLaunch = launchProgram(empty);
            if (!emptyLaunch) {
                state.SkipWithError("the program did not load the empty library");
                break;
            }
            emptyRss.push_back(double(emptyLaunch->residentKilobytes) / 1024.0);
        }

        const QDateTime bareLaunched = QDateTime::currentDateTime();
        const std::optional<BareWindow> bare = launchBareWindow();
        if (!bare) {
            state.SkipWithError("the bare Qt Quick window showed no frame");
            break;
        }
        bareFrames.push_back(double(bareLaunched.msecsTo(bare->firstFrame)));
        bareRss.push_back(double(bare->residentKilobytes) / 1024.0);
    }
    state.counters["first_frame_ms"] = median(frames);
    state.counters["songs_shown_ms"] = median(shownTimes);
    state.counters["stores_loaded_ms"] = median(loadedTimes);
    state.counters["bare_first_frame_ms"] = median(bareFrames);
    state.counters["first_frame_ratio"] = median(bareFrames) > 0 ? median(frames) / median(bareFrames) : -1.0;
    state.counters["rss_MB"] = median(rss);
    state.counters["rss_anon_MB"] = median(anon);
    state.counters["rss_file_MB"] = median(file);
    state.counters["bare_rss_MB"] = median(bareRss);
    state.counters["empty_rss_MB"] = median(emptyRss);
    state.counters["empty_over_bare_MB"] = median(emptyRss) - median(bareRss);
    if (shape != empty) {
        state.counters["songs_over_empty_MB"] = median(rss) - median(emptyRss);
        state.counters["bytes_per_song"] = (median(rss) - median(emptyRss)) * 1048576.0 / songCount(shape);
    }
}
BENCHMARK(BM_LaunchProgram)->Arg(empty)->Arg(soup)->Arg(realistic)->Unit(benchmark::kMillisecond)->Iterations(5);

VESTREL_QT_BENCHMARK_MAIN()
