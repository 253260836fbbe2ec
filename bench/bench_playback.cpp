// The playback engine at 100,000 songs: a whole library set as the play queue in shuffle
// mode (copy, shuffle with its backup, load, both state files written), and restoring a
// saved queue of that size with its backup at start-up. The media player is a stand-in
// that answers at once, so only the engine's own work is measured.

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "playback/playback_engine.h"
#include "playback/playback_state_files.h"

#include "qt_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vestrel;

namespace {

constexpr int kSongs = 100000;

class InstantPlayer : public MediaPlayer {
public:
    QCoro::Task<bool> open(QString, HttpHeaders, std::optional<std::chrono::milliseconds>, bool) override {
        co_return true;
    }
    QCoro::Task<> play() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> seek(std::chrono::milliseconds) override { co_return; }
    QCoro::Task<> setVolume(double) override { co_return; }
    QCoro::Task<bool> setAudioFilter(QString) override { co_return true; }
    void shutdown() override {}
    std::chrono::microseconds position() const override { return {}; }
    std::chrono::microseconds duration() const override { return {}; }
};

// A local library of 100,000 songs (all sharing one audio file) and an engine whose
// state files live beside it.
PlaybackEngine& engine() {
    static QTemporaryDir dir;
    static PlaybackEngine* handler = [] {
        setAppSupportDir(dir.path());
        setSourceType(SourceType::local);
        auto library = std::make_shared<Library>();
        const QString file = dir.filePath(QStringLiteral("song.mp3"));
        QFile(file).open(QIODevice::WriteOnly);
        for (int i = 0; i < kSongs; ++i) {
            const QString id = QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 - Title %4.flac")
                                   .arg(i % 997)
                                   .arg(i % 89)
                                   .arg(i % 20 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(i);
            SongTags tags;
            tags.title = QStringLiteral("Title %1").arg(i);
            auto song = std::make_shared<Song>(tags, id, Song::Options{.path = file});
            library->songMap.insert(id, song);
            library->songList.append(song);
        }
        setLibrary(library);
        auto* h = new PlaybackEngine(std::make_unique<InstantPlayer>());
        QCoro::waitFor(h->loadStates());
        return h;
    }();
    return *handler;
}

void BM_SetPlayQueueShuffled(benchmark::State& state) {
    PlaybackEngine& handler = engine();
    const SongList songs = library().songList;
    for (auto _ : state)
        QCoro::waitFor(handler.setPlayQueue(songs, 1));
    state.counters["queue"] = double(handler.playQueue().size());
    state.counters["backup"] = double(handler.playQueueTmp().size());
}
BENCHMARK(BM_SetPlayQueueShuffled)->Unit(benchmark::kMillisecond);

void BM_RestoreSavedQueue(benchmark::State& state) {
    PlaybackEngine& handler = engine();
    QCoro::waitFor(handler.setPlayQueue(library().songList, 1));  // saves both lists
    state.counters["file_MiB"] = double(QFile(handler.playQueueStatePath()).size()) / (1024.0 * 1024.0);
    for (auto _ : state) {
        state.PauseTiming();
        handler.justClear();
        state.ResumeTiming();
        QCoro::waitFor(handler.loadStates());
    }
    state.counters["queue"] = double(handler.playQueue().size());
    state.counters["backup"] = double(handler.playQueueTmp().size());
}
BENCHMARK(BM_RestoreSavedQueue)->Unit(benchmark::kMillisecond);

// What the background writer does for each save of such a queue (both lists).
void BM_EncodeQueueFile(benchmark::State& state) {
    engine();
    const SongList songs = library().songList;
    for (auto _ : state)
        benchmark::DoNotOptimize(encodePlayQueueState(songs, songs));
}
BENCHMARK(BM_EncodeQueueFile)->Unit(benchmark::kMillisecond);

}  // namespace

VESTREL_QT_BENCHMARK_MAIN();
