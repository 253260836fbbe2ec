// Song records at library scale: building 100,000 records of a streaming source (digests,
// cache-file tests, three pinyin keys), sorting them by title and filtering them.

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "songs/song.h"
#include "songs/song_sort.h"

#include "bench_tag_text.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace vestrel;

namespace {

// Random tags and ids are generated once and kept apart from the records, so that building records
// can be timed without the cost of making up their text. The construction benchmark builds and
// drops a full set in each iteration. Sorting and filtering share one set, built on first use and
// never changed: the sort works on a copy and the filter returns a new list.
constexpr int kSongs = 100000;

struct Item {
    SongTags tags;
    QString id;
};

const std::vector<Item>& items() {
    static const std::vector<Item> all = [] {
        // With a fixed seed the data depends only on the order of the draws; adding or moving one
        // changes the songs after it.
        QRandomGenerator random(42);
        std::vector<Item> v;
        v.reserve(kSongs);
        for (int i = 0; i < kSongs; ++i) {
            SongTags tags;
            tags.title = bench::randomTagText(random, random.bounded(2));
            tags.artist = bench::randomTagText(random, random.bounded(2));
            tags.album = bench::randomTagText(random, random.bounded(2));
            // The upper bound is excluded: tracks run from 1 to 14, and durations below from
            // 60,000 to 399,999 ms.
            tags.track = random.bounded(1, 15);
            tags.duration = std::chrono::milliseconds(random.bounded(60000, 400000));
            // Padded to 16 hexadecimal digits, so 255 would become "00000000000000ff" and all ids
            // have the same length.
            v.push_back({tags, QStringLiteral("%1").arg(random.generate64(), 16, 16, QLatin1Char('0'))});
        }
        return v;
    }();
    return all;
}

void prepare() {
    bench::prepareStreamingAppDir();
    items();
}

SongList buildAll() {
    SongList songs;
    songs.reserve(kSongs);
    for (const Item& item : items())
        songs.append(std::make_shared<Song>(item.tags, item.id));
    return songs;
}

const SongList& library() {
    static const SongList songs = [] {
        prepare();
        SongList s = buildAll();
        globalPictureList() = {};
        return s;
    }();
    return songs;
}

void BM_ConstructRecords(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        SongList songs = buildAll();
        benchmark::DoNotOptimize(songs.data());
        // Freeing the records and emptying the global picture list stay untimed, and each build
        // starts from the same empty list.
        state.PauseTiming();
        songs.clear();
        globalPictureList() = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_ConstructRecords)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_Sort(benchmark::State& state) {
    const int type = int(state.range(0));
    state.SetLabel(type == titleAscending ? "title" : "artist");
    const SongList& songs = library();
    for (auto _ : state) {
        // Each iteration needs a fresh unsorted copy; otherwise every sort after the first would
        // get a list already in order.
        state.PauseTiming();
        SongList copy = songs;
        state.ResumeTiming();
        sortSongList(type, copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Sort)->Arg(titleAscending)->Arg(artistAscending)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
    static const QString queries[] = {QStringLiteral("love"), QStringLiteral("爱"), QStringLiteral("no such song"),
                                      QStringLiteral("Unknown"), QStringLiteral("e")};
    const QString& query = queries[state.range(0)];
    state.SetLabel(query.toStdString());
    const SongList& songs = library();
    for (auto _ : state) {
        SongList found = filterSongList(songs, query);
        benchmark::DoNotOptimize(found.data());
    }
}
// Both ends are included, so 0 to 4 picks each of the five queries; a query added there needs a
// higher end here.
BENCHMARK(BM_Filter)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
