// The home page's rows over a 100,000-song library (all 10,000 albums of the index in the
// albums row, 1,000 songs in each history list): building the rows, and the rebuild a search runs
// after its pause.

#include "bench_tag_text.h"
#include "qt_benchmark_main.h"

#include "collections/artist_album_manager.h"
#include "collections/history.h"
#include "library/library.h"
#include "views/pages/home_controller.h"

using namespace vestrel;

namespace {

constexpr int kSongs = 100000;

struct BenchLibrary {
    BenchLibrary() {
        bench::prepareStreamingAppDir();
        auto library = std::make_shared<Library>();
        QRandomGenerator random(7);
        for (int i = 0; i < kSongs; ++i) {
            SongTags tags;
            tags.title = bench::randomTagText(random, i % 4 == 0);
            tags.artist = bench::randomTagText(random, i % 4 == 1);
            // A tenth as many albums as songs: the row shows all of them.
            tags.album = QStringLiteral("Album %1").arg(i % (kSongs / 10));
            const QString id = QStringLiteral("id-%1").arg(i);
            auto song = std::make_shared<Song>(tags, id);
            library->songMap.insert(id, song);
            library->songList.append(song);
        }
        library->isSynced = true;
        setLibrary(library);
        artistAlbumManager().classify(library->songList);
        history().frequentlyList = library->songList.mid(0, 1000);
        history().recentlyList = library->songList.mid(5000, 1000);
    }
};

BenchLibrary& benchLibrary() {
    static BenchLibrary bench;
    return bench;
}

void BM_BuildRows(benchmark::State& state) {
    benchLibrary();
    for (auto _ : state) {
        HomeController home(benchServices());
        benchmark::DoNotOptimize(home.albumEntries()->rowCount());
    }
    state.counters["albums"] = double(artistAlbumManager().albums.size());
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
    benchLibrary();
    HomeController home(benchServices());
    int turn = 0;
    for (auto _ : state) {
        home.setSearchText(++turn % 2 ? QStringLiteral("album 12") : QString());
        home.applySearch();
    }
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

}  // namespace

VESTREL_QT_BENCHMARK_MAIN()
