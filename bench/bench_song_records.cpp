// Song records at library scale: building 100,000 records of a streaming source (digests,
// cache-file tests, three pinyin keys), sorting them by title and filtering them.

#include "core/app_globals.h"
#include "songs/my_audio_metadata.h"
#include "core/path_utils.h"
#include "songs/song_sort.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace vestrel;

namespace {

constexpr int kSongs = 100000;

QString randomText(QRandomGenerator& random, bool chinese) {
    static const QString han = QStringLiteral(
        "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可"
        "她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三"
        "爱情歌夜晴雨风花雪月光梦海星");
    static const QStringList words = {"love", "night", "Rain", "city", "Blue", "dream", "Fire",
                                      "heart", "Road", "star", "Summer", "light", "home", "Time"};
    QString text;
    const int n = 2 + random.bounded(5);
    for (int i = 0; i < n; ++i) {
        if (chinese) {
            text += han[random.bounded(han.size())];
        } else {
            if (i)
                text += QLatin1Char(' ');
            text += words[random.bounded(words.size())];
        }
    }
    return text;
}

struct Item {
    SongTags tags;
    QString id;
};

const std::vector<Item>& items() {
    static const std::vector<Item> all = [] {
        QRandomGenerator random(42);
        std::vector<Item> v;
        v.reserve(kSongs);
        for (int i = 0; i < kSongs; ++i) {
            SongTags tags;
            tags.title = randomText(random, random.bounded(2));
            tags.artist = randomText(random, random.bounded(2));
            tags.album = randomText(random, random.bounded(2));
            tags.track = random.bounded(1, 15);
            tags.duration = std::chrono::milliseconds(random.bounded(60000, 400000));
            v.push_back({tags, QStringLiteral("%1").arg(random.generate64(), 16, 16, QLatin1Char('0'))});
        }
        return v;
    }();
    return all;
}

QTemporaryDir& appDir() {
    static QTemporaryDir dir;
    return dir;
}

void prepare() {
    setAppSupportDir(appDir().path());
    setSourceType(SourceType::navidrome);
    QDir().mkpath(getCachesPath(SourceType::navidrome));
    QDir().mkpath(getPicturesPath(SourceType::navidrome));
    items();
}

SongList buildAll() {
    SongList songs;
    songs.reserve(kSongs);
    for (const Item& item : items())
        songs.append(std::make_shared<MyAudioMetadata>(item.tags, item.id));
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
        state.PauseTiming();
        SongList copy = songs;
        state.ResumeTiming();
        sortSongList(type, copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Sort)->Arg(titleAscending)->Arg(artistAscending)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
    static const QString queries[] = {QStringLiteral("love"), QStringLiteral("爱"),
                                      QStringLiteral("no such song"), QStringLiteral("Unknown"),
                                      QStringLiteral("e")};
    const QString& query = queries[state.range(0)];
    state.SetLabel(query.toStdString());
    const SongList& songs = library();
    for (auto _ : state) {
        SongList found = filterSongList(songs, query);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_Filter)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
