// The artist and album index at library scale: classifying 100,000 songs (about 10,000
// albums by about 3,000 artists, Chinese and Latin names, some songs by several artists,
// some without album or artist tags), as every load and sync does on the UI thread; and
// the word-soup library of bench_library, whose few album titles are each shared by
// thousands of artists.

#include "collections/artist_album_manager.h"
#include "core/app_globals.h"
#include "core/path_utils.h"
#include "songs/song.h"

#include "bench_library_shape.h"
#include "bench_tag_text.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vestrel;

namespace {

using bench::buildLibrary;
using bench::kSongs;
using bench::record;

SongList buildWordSoup(int count) {
    bench::prepareStreamingAppDir();
    QRandomGenerator random(7);
    SongList songs;
    songs.reserve(count);
    for (int i = 0; i < count; ++i) {
        SongTags tags;
        tags.title = bench::wordSoupText(random);
        tags.artist = bench::wordSoupText(random);
        tags.album = bench::wordSoupText(random);
        tags.year = 1990 + i % 30;
        tags.track = 1 + i % 15;
        tags.disc = 1;
        songs.append(record(std::move(tags), random));
    }
    return songs;
}

enum Shape { realistic, soup };

const SongList& library(Shape shape, int count) {
    static QHash<QPair<int, int>, SongList> built;
    const QPair<int, int> key(shape, count);
    auto it = built.find(key);
    if (it == built.end())
        it = built.insert(key, shape == soup ? buildWordSoup(count) : buildLibrary(count));
    return *it;
}

void BM_Classify(benchmark::State& state) {
    const auto shape = Shape(state.range(0));
    state.SetLabel(shape == soup ? "word soup" : "realistic");
    const SongList& songs = library(shape, int(state.range(1)));
    Notifier<bool> artistsAscending(true), albumsAscending(true);
    ArtistAlbumManager manager(artistsAscending, albumsAscending);
    for (auto _ : state) {
        // A start-up classifies into an empty index; a sync empties it beforehand.
        state.PauseTiming();
        manager.clear();
        state.ResumeTiming();
        manager.classify(songs);
        benchmark::DoNotOptimize(manager.albums.data());
    }
    state.counters["artists"] = double(manager.artists.size());
    state.counters["albums"] = double(manager.albums.size());
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_Classify)->ArgsProduct({{realistic, soup}, {10000, kSongs}})->Unit(benchmark::kMillisecond);

// Resident memory in megabytes, from /proc/self/status.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+)")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

// What the records and the index add to the resident memory (run alone for clean figures:
// --benchmark_filter=Memory).
void BM_Memory(benchmark::State& state) {
    const auto shape = Shape(state.range(0));
    state.SetLabel(shape == soup ? "word soup" : "realistic");
    for (auto _ : state) {
        const double start = residentMegabytes();
        SongList songs = shape == soup ? buildWordSoup(kSongs) : buildLibrary(kSongs);
        const double records = residentMegabytes();
        Notifier<bool> artistsAscending(true), albumsAscending(true);
        ArtistAlbumManager manager(artistsAscending, albumsAscending);
        manager.classify(songs);
        state.counters["records_mb"] = records - start;
        state.counters["index_mb"] = residentMegabytes() - records;
        state.counters["record_bytes"] = double(sizeof(Song));
    }
}
BENCHMARK(BM_Memory)->Arg(realistic)->Arg(soup)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
