// The song list controller over a 100,000-song library: the first fill of the songs page,
// the refresh a search runs after its pause, and a re-sort by title.

#include "qt_benchmark_main.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "views/songs/song_list_controller.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace vestrel;

namespace {

// Times the controller's work on a library of generated songs, built on first use and installed as
// the current one. The benchmarks share that library, but each works with controllers of its own,
// bound and then filled. The first-fill benchmark times these steps; the others finish them before
// their loop starts.
constexpr int kSongs = 100000;

struct BenchLibrary {
    QTemporaryDir dir;
    std::shared_ptr<Library> library;
    BenchLibrary() {
        setAppSupportDir(dir.path());
        setSourceType(SourceType::navidrome);
        library = std::make_shared<Library>();
        // The fixed seed gives the same tags on every run, so timings stay comparable.
        QRandomGenerator random(7);
        static const QStringList words = {"love",  "night", "Rain", "city",   "Blue",  "dream", "Fire",
                                          "heart", "Road",  "star", "Summer", "light", "home",  "Time"};
        const auto text = [&] {
            QString t;
            // bounded(4) yields 0 to 3, so a text has 2 to 5 words; n is drawn once, not on each
            // pass.
            for (int i = 0, n = 2 + random.bounded(4); i < n; ++i)
                t += (i ? QStringLiteral(" ") : QString()) + words[random.bounded(words.size())];
            return t;
        };
        for (int i = 0; i < kSongs; ++i) {
            SongTags tags;
            tags.title = text();
            tags.artist = text();
            tags.album = text();
            const QString id = QStringLiteral("id-%1").arg(i);
            auto song = std::make_shared<Song>(tags, id);
            library->songMap.insert(id, song);
            library->songList.append(song);
        }
        library->isSynced = true;
        setLibrary(library);
    }
};

BenchLibrary& benchLibrary() {
    static BenchLibrary bench;
    return bench;
}

void BM_FirstFill(benchmark::State& state) {
    // Called before the loop so that building the library is never part of the first fill's time.
    benchLibrary();
    for (auto _ : state) {
        SongListController list(benchServices());
        list.bind({});
        list.updateSongList();
        benchmark::DoNotOptimize(list.displayedSongs().size());
    }
}
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond);

void BM_SearchRefresh(benchmark::State& state) {
    benchLibrary();
    SongListController list(benchServices());
    list.bind({});
    list.updateSongList();
    int i = 0;
    for (auto _ : state) {
        // Even i searches "blue", odd i "love nig", so no refresh repeats the search before it.
        list.setSearchText(i++ % 2 ? QStringLiteral("love nig") : QStringLiteral("blue"));
        list.resetSelectedAndUpdateSongList();  // what the debounce timer runs
        benchmark::DoNotOptimize(list.displayedSongs().size());
    }
}
BENCHMARK(BM_SearchRefresh)->Unit(benchmark::kMillisecond);

void BM_SortByTitle(benchmark::State& state) {
    BenchLibrary& bench = benchLibrary();
    SongListController list(benchServices());
    list.bind({});
    list.updateSongList();
    int i = 0;
    // The values run 1, 2, 1, 2, so each iteration sets a sort type other than the current one.
    for (auto _ : state)
        bench.library->sortTypeNotifier.setValue(1 + (i++ % 2));
    // The library outlives this benchmark, so the sort type goes back to 0 for whatever runs next.
    bench.library->sortTypeNotifier.setValue(0);
}
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);

}  // namespace

VESTREL_QT_BENCHMARK_MAIN()
