// The library at 100,000 songs: loading metadata.db (rows read on the database worker,
// records built, id map filled), rewriting the whole table in library order, and the
// local folder scan that a synchronisation starts with.

#include "core/app_globals.h"
#include "library/folder.h"
#include "library/library.h"
#include "library/metadata_item_mapper.h"
#include "core/path_utils.h"
#include "songs/my_picture.h"

#include "qt_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace vestrel;

namespace {

constexpr int kSongs = 100000;

QString randomText(QRandomGenerator& random) {
    static const QStringList words = {"love", "night", "Rain", "city", "Blue", "dream", "Fire", "heart",
                                      "Road", "star", "Summer", "light", "home", "Time", "夜", "雨", "爱情"};
    QString text;
    const int n = 1 + random.bounded(4);
    for (int i = 0; i < n; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += words[random.bounded(words.size())];
    }
    return text;
}

QTemporaryDir& appDir() {
    static QTemporaryDir dir;
    return dir;
}

// Fills "<source>/metadata.db" once with 100,000 rows shaped like a real library.
void prepare(SourceType source) {
    setAppSupportDir(appDir().path());
    setSourceType(source);
    static QSet<SourceType> done;
    if (done.contains(source))
        return;
    done.insert(source);
    QDir().mkpath(getCachesPath(source));
    QDir().mkpath(getPicturesPath(source));  // as once covers have been shown
    QRandomGenerator random(7);
    QList<MetadataItemsCompanion> rows;
    rows.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) {
        const QString id = isStreamSourceType(source) ? QStringLiteral("%1").arg(random.generate64(), 16, 16, QLatin1Char('0'))
                                                      : QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 - %4.flac")
                                                            .arg(i % 900)
                                                            .arg(i % 70)
                                                            .arg(i % 20)
                                                            .arg(i);
        auto row = MetadataItemsCompanion::insert(id);
        row.path = isStreamSourceType(source) ? std::optional<QString>(id + ".mp3") : std::nullopt;
        row.modified = std::optional<qint64>(1700000000000 + i);
        row.format = std::optional<QString>(QStringLiteral("flac"));
        row.title = randomText(random);
        row.artist = randomText(random);
        row.album = randomText(random);
        row.albumArtist = randomText(random);
        row.genre = std::optional<QString>(QStringLiteral("Pop"));
        row.year = std::optional<qint64>(1990 + i % 30);
        row.track = std::optional<qint64>(1 + i % 15);
        row.disc = std::optional<qint64>(1);
        row.bitrate = std::optional<qint64>(900);
        row.samplerate = std::optional<qint64>(44100);
        row.duration = std::optional<qint64>(120000 + i % 200000);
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
        QCoro::waitFor(library->_saveMetadata());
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

VESTREL_QT_BENCHMARK_MAIN()
