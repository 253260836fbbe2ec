// Library synchronisation with real tag reads: a local folder, and a WebDAV share served
// by `rclone serve webdav`.
// Goals (warm page cache): first local sync of 10,000 files <= 1.0 s, unchanged re-sync
// of 10,000 <= 0.3 s; a re-sync of 100,000 unchanged files costs the same per file as one
// of 10,000 (within 10 %); a WebDAV sync of 10,000 files spends under 5 % of the UI
// thread's time publishing songs to the song list ("publish_share").
//
// Make the files first:  tools/gen_tagged_audio.sh /tmp/vestrel-bench-music 10000
//                        tools/gen_tagged_audio.sh /tmp/vestrel-bench-music-50k 50000 8 2000
//                        tools/gen_tagged_audio.sh /tmp/vestrel-bench-music-100k 100000 8 2000
// then run:              VESTREL_BENCH_MUSIC=/tmp/vestrel-bench-music
//                        VESTREL_BENCH_MUSIC_50K=/tmp/vestrel-bench-music-50k
//                        VESTREL_BENCH_MUSIC_LARGE=/tmp/vestrel-bench-music-100k bench_sync
// (a benchmark whose folder is missing is skipped).

#include "qt_benchmark_main.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "service_wiring.h"
#include "settings/client_factories.h"
#include "settings/folder_scan_setting.h"
#include "songs/cover_picture.h"
#include "sources/web_dav_client.h"

#ifdef VESTREL_BENCH_WEBDAV
#include "rclone_webdav_server.h"
#endif

#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace vestrel;

namespace {

QString musicDir(const char* variable = "VESTREL_BENCH_MUSIC", const char* fallback = "/tmp/vestrel-bench-music") {
    const QString dir = qEnvironmentVariable(variable);
    return dir.isEmpty() ? QString::fromLatin1(fallback) : dir;
}

QString largeMusicDir() { return musicDir("VESTREL_BENCH_MUSIC_LARGE", "/tmp/vestrel-bench-music-100k"); }

// CPU time of the calling thread, in seconds.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Measures the UI thread's time inside the song list model's refresh: the model is wired
// again between two listeners of the library's update counter, which bracket it.
class PublishClock {
public:
    explicit PublishClock(Library& library) {
        QObject::connect(&library.updateNotifier, &ValueNotifier::changed, &m_context,
                         [this] { m_start = threadCpuSeconds(); });
        Library* owner = &library;
        library.songListModel()->setSource([owner]() -> const SongList& { return owner->songList; },
                                           &library.updateNotifier);
        QObject::connect(&library.updateNotifier, &ValueNotifier::changed, &m_context,
                         [this] { seconds += threadCpuSeconds() - m_start; });
    }
    double seconds = 0;

private:
    QObject m_context;
    double m_start = 0;
};

// A fresh application directory and a library whose one folder is `folder`.
struct Fixture {
    QTemporaryDir appDir;
    std::shared_ptr<Library> library;

    explicit Fixture(const QString& folder, SourceType source = SourceType::local) {
        setAppSupportDir(appDir.path());
        setSourceType(source);
        recursiveScanNotifier().setValue(true);
        globalPictureList().clear();
        library = std::make_shared<Library>();
        setLibrary(library);
        QCoro::waitFor(library->updateFolders({folder}));
    }
    ~Fixture() {
        setLibrary(nullptr);
        globalPictureList().clear();
    }
    void sync() { QCoro::waitFor(library->sync()); }
};

bool skipWithoutFiles(benchmark::State& state, const QString& dir) {
    if (QFileInfo(dir).isDir())
        return false;
    state.SkipWithError(("no music folder at " + dir.toStdString()).c_str());
    return true;
}

// Reads every file of `dir` once, so that the page cache is warm.
void warmPageCache(const QString& dir) {
    static QSet<QString> done;
    if (done.contains(dir))
        return;
    done.insert(dir);
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            benchmark::DoNotOptimize(file.readAll().size());
    }
}

void BM_FirstSync(benchmark::State& state) {
    const QString dir = musicDir();
    if (skipWithoutFiles(state, dir))
        return;
    warmPageCache(dir);
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>(dir);
        state.ResumeTiming();
        fixture->sync();
        state.PauseTiming();
        state.counters["songs"] = double(fixture->library->songList.size());
        fixture.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// An unchanged re-sync of the folder the named variable gives; "per_file" is the time of
// one file, which stays the same from 10,000 to 100,000 files when the run is linear.
void BM_UnchangedResync(benchmark::State& state, const QString& dir) {
    if (skipWithoutFiles(state, dir))
        return;
    warmPageCache(dir);
    Fixture fixture(dir);
    fixture.sync();
    PublishClock publish(*fixture.library);
    const double cpuBefore = threadCpuSeconds();
    for (auto _ : state)
        fixture.sync();
    const double songs = double(fixture.library->songList.size());
    state.counters["songs"] = songs;
    state.counters["per_file"] = benchmark::Counter(songs * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["publish_share"] = publish.seconds / (threadCpuSeconds() - cpuBefore);
}
BENCHMARK_CAPTURE(BM_UnchangedResync, files_10k, musicDir())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_UnchangedResync, files_100k, largeMusicDir())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// One changed file against an unchanged re-sync of the same library, measured turn about
// in one run: the file's time moves by ten seconds, so it is read again and its row
// written. "ratio" is the changed run's time over the unchanged one's (goal: at most 1.2
// at 50,000 songs); "ui_ms" and "ui_unchanged_ms" are the UI thread's CPU time in each.
void BM_OneChangedFile(benchmark::State& state, const QString& dir) {
    if (skipWithoutFiles(state, dir))
        return;
    warmPageCache(dir);
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    QString changing;
    while (it.hasNext() && changing.isEmpty())
        changing = it.next();
    QFile file(changing);
    if (!file.open(QIODevice::ReadWrite)) {
        state.SkipWithError("the music folder cannot be written");
        return;
    }
    const QDateTime original = file.fileTime(QFileDevice::FileModificationTime);
    Fixture fixture(dir);
    fixture.sync();
    double unchangedSeconds = 0, changedSeconds = 0, uiSeconds = 0, uiUnchangedSeconds = 0;
    int turn = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        const double unchangedCpuBefore = threadCpuSeconds();
        clock.start();
        fixture.sync();
        unchangedSeconds += double(clock.nsecsElapsed()) * 1e-9;
        uiUnchangedSeconds += threadCpuSeconds() - unchangedCpuBefore;
        file.setFileTime(original.addSecs(++turn % 2 ? 10 : 0), QFileDevice::FileModificationTime);
        state.ResumeTiming();
        const double cpuBefore = threadCpuSeconds();
        clock.start();
        fixture.sync();
        changedSeconds += double(clock.nsecsElapsed()) * 1e-9;
        uiSeconds += threadCpuSeconds() - cpuBefore;
    }
    file.setFileTime(original, QFileDevice::FileModificationTime);
    const double n = double(state.iterations());
    state.counters["songs"] = double(fixture.library->songList.size());
    state.counters["unchanged_ms"] = unchangedSeconds / n * 1e3;
    state.counters["changed_ms"] = changedSeconds / n * 1e3;
    state.counters["ui_ms"] = uiSeconds / n * 1e3;
    state.counters["ui_unchanged_ms"] = uiUnchangedSeconds / n * 1e3;
    state.counters["ratio"] = changedSeconds / unchangedSeconds;
}
BENCHMARK_CAPTURE(BM_OneChangedFile, files_50k, musicDir("VESTREL_BENCH_MUSIC_50K", "/tmp/vestrel-bench-music-50k"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_OneChangedFile, files_100k, largeMusicDir())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

#ifdef VESTREL_BENCH_WEBDAV
// A first sync of a WebDAV share (the 10,000 files, served by rclone on 127.0.0.1): every
// file is checked for a redirect and read with range requests. "publish_share" is the part
// of the UI thread's time spent handing songs to the song list.
void BM_WebDavFirstSync(benchmark::State& state) {
    const QString dir = musicDir();
    if (skipWithoutFiles(state, dir))
        return;
    warmPageCache(dir);
    test::RcloneWebDavServer server(dir);
    QString error;
    if (!server.start(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    connectServices();
    webDavClient() = std::make_shared<WebDavClient>(server.url("/"), server.user(), server.password());
    double publishSeconds = 0, cpuSeconds = 0, songs = 0;
    for (auto _ : state) {
        Fixture fixture(QStringLiteral("/"), SourceType::webdav);
        PublishClock publish(*fixture.library);
        const double cpuBefore = threadCpuSeconds();
        fixture.sync();
        cpuSeconds += threadCpuSeconds() - cpuBefore;
        publishSeconds += publish.seconds;
        songs = double(fixture.library->songList.size());
    }
    webDavClient() = nullptr;
    state.counters["songs"] = songs;
    state.counters["ui_cpu_s"] = cpuSeconds / double(state.iterations());
    state.counters["publish_share"] = publishSeconds / cpuSeconds;
}
BENCHMARK(BM_WebDavFirstSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

// One tag read of every file on this thread, without the library around it.
void BM_TagReadsOnly(benchmark::State& state) {
    const QString dir = musicDir();
    if (skipWithoutFiles(state, dir))
        return;
    warmPageCache(dir);
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    for (auto _ : state) {
        for (const QString& file : files)
            benchmark::DoNotOptimize(TagReader::readLocalFile(file, false).ok());
    }
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_TagReadsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

VESTREL_QT_BENCHMARK_MAIN()
