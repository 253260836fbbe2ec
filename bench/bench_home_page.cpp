// The home page's rows over a 100,000-song library (every album of the index in the albums
// row, 1,000 songs in each history list): building the rows, and the rebuild a search runs
// after its pause.

#include "qt_benchmark_main.h"

#include "collections/artist_album_manager.h"
#include "collections/history.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "views/home_controller.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace vestrel;

namespace {

constexpr int kSongs = 100000;

struct BenchLibrary {
    QTemporaryDir dir;
    BenchLibrary() {
        setAppSupportDir(dir.path());
        setSourceType(SourceType::navidrome);
        auto library = std::make_shared<Library>();
        QRandomGenerator random(7);
        static const QStringList words = {"love", "night", "Rain", "city", "Blue", "dream", "Fire",
                                          "heart", "Road", "star", "Summer", "light", "home", "Time"};
        const auto text = [&](int most) {
            QString t;
            for (int i = 0, n = 1 + random.bounded(most); i < n; ++i)
                t += (i ? QStringLiteral(" ") : QString()) + words[random.bounded(words.size())];
            return t;
        };
        for (int i = 0; i < kSongs; ++i) {
            SongTags tags;
            tags.title = text(4);
            tags.artist = text(2);
            tags.album = text(3);
            const QString id = QStringLiteral("id-%1").arg(i);
            auto song = std::make_shared<MyAudioMetadata>(tags, id);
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
        HomeController home;
        benchmark::DoNotOptimize(home.albumEntries().size());
    }
    state.counters["albums"] = double(artistAlbumManager().albums.size());
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
    benchLibrary();
    HomeController home;
    int turn = 0;
    for (auto _ : state) {
        home.setSearchText(++turn % 2 ? QStringLiteral("night") : QString());
        home.applySearch();
    }
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

}  // namespace

VESTREL_QT_BENCHMARK_MAIN()
