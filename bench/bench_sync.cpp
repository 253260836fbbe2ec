// Library synchronisation of a local folder with real tag reads.
// Goals (warm page cache, 10,000 files): first sync <= 1.0 s, unchanged re-sync <= 0.3 s.
//
// Make the files first:  tools/gen_tagged_audio.sh /tmp/vestrel-bench-music 10000
// then run:              VESTREL_BENCH_MUSIC=/tmp/vestrel-bench-music bench_sync

#include "qt_benchmark_main.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "songs/my_picture.h"
#include "settings/folder_scan_setting.h"

#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vestrel;

namespace {

QString musicDir() {
    const QString dir = qEnvironmentVariable("VESTREL_BENCH_MUSIC");
    return dir.isEmpty() ? QStringLiteral("/tmp/vestrel-bench-music") : dir;
}

// A fresh application directory and a library whose one folder is the music directory.
struct Fixture {
    QTemporaryDir appDir;
    std::shared_ptr<Library> library;

    Fixture() {
        setAppSupportDir(appDir.path());
        setSourceType(SourceType::local);
        recursiveScanNotifier().setValue(true);
        globalPictureList().clear();
        library = std::make_shared<Library>();
        setLibrary(library);
        QCoro::waitFor(library->updateFolders({musicDir()}));
    }
    ~Fixture() {
        setLibrary(nullptr);
        globalPictureList().clear();
    }
    void sync() { QCoro::waitFor(library->sync()); }
};

// Reads every file once, so that the page cache is warm.
void warmPageCache() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QDirIterator it(musicDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            benchmark::DoNotOptimize(file.readAll().size());
    }
}

void BM_FirstSync(benchmark::State& state) {
    warmPageCache();
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        state.ResumeTiming();
        fixture->sync();
        state.PauseTiming();
        state.counters["songs"] = double(fixture->library->songList.size());
        fixture.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_UnchangedResync(benchmark::State& state) {
    warmPageCache();
    Fixture fixture;
    fixture.sync();
    for (auto _ : state)
        fixture.sync();
    state.counters["songs"] = double(fixture.library->songList.size());
}
BENCHMARK(BM_UnchangedResync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One tag read of every file on this thread, without the library around it.
void BM_TagReadsOnly(benchmark::State& state) {
    warmPageCache();
    QStringList files;
    QDirIterator it(musicDir(), QDir::Files, QDirIterator::Subdirectories);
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
