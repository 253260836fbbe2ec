// The playback engine at 100,000 songs: a whole library set as the play queue in shuffle
// mode (copy, shuffle with its backup, load, both state files written), and restoring a
// saved queue of that size with its backup at start-up. The media player is a stand-in
// that answers at once, so only the engine's own work is measured.
//
// Then the time from "play" of a local song to its position moving, through the real
// engine, libmpv and the cover colours, beside libmpv alone loading the same files in the
// same run.

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "playback/mpv_player.h"
#include "playback/playback_engine.h"
#include "playback/playback_hooks.h"
#include "playback/playback_state_files.h"
#include "shell/colors_and_pictures.h"

#include "qt_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <mpv/client.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>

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

// ---------------------------------------------------------------------------------------
// Play latency

constexpr int kLatencySongs = 40;

// kLatencySongs copies of a 20 s FLAC with an embedded 1000x1000 JPEG cover, each with a
// sidecar LRC, as a local library; each copy has a cover of its own in the colour cache,
// so every play reads and averages a picture, as a song played for the first time does.
struct LatencyLibrary {
    QTemporaryDir dir;
    QStringList files;
    QString error;
};

LatencyLibrary& latencyLibrary() {
    static LatencyLibrary made = [] {
        LatencyLibrary l;
        const QString cover = l.dir.filePath(QStringLiteral("cover.jpg"));
        const QString base = l.dir.filePath(QStringLiteral("base.flac"));
        const auto ffmpeg = [&](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                l.error = QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(p.readAllStandardError());
        };
        ffmpeg({"-f", "lavfi", "-i", "testsrc=size=1000x1000", "-frames:v", "1", cover});
        ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=20", "-i", cover, "-map", "0", "-map", "1", "-c:a",
                "flac", "-c:v", "copy", "-disposition:v", "attached_pic", base});
        QString lyrics;
        for (int s = 0; s < 20; ++s)
            lyrics += QStringLiteral("[00:%1.00]Line %2\n").arg(s, 2, 10, QLatin1Char('0')).arg(s);
        for (int i = 0; i < kLatencySongs && l.error.isEmpty(); ++i) {
            const QString file = l.dir.filePath(QStringLiteral("song%1.flac").arg(i));
            QFile::copy(base, file);
            QFile lrc(l.dir.filePath(QStringLiteral("song%1.lrc").arg(i)));
            lrc.open(QIODevice::WriteOnly);
            lrc.write(lyrics.toUtf8());
            l.files << file;
        }
        return l;
    }();
    return made;
}

// Runs the event loop until `done` holds or 5 s passed; whether it held.
bool spinUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// libmpv alone, with the program's output and video settings: from "loadfile" of the next
// file (the previous one loaded and paused) to its position moving.
class BareMpv {
public:
    BareMpv() {
        std::setlocale(LC_NUMERIC, "C");
        m_mpv = mpv_create();
        for (const auto& [name, value] : {std::pair{"ao", "null"},
                                          {"vid", "no"},
                                          {"vo", "null"},
                                          {"idle", "yes"},
                                          {"load-scripts", "no"},
                                          {"osc", "no"},
                                          {"ytdl", "no"}})
            mpv_set_option_string(m_mpv, name, value);
        mpv_initialize(m_mpv);
        mpv_observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    }
    ~BareMpv() { mpv_terminate_destroy(m_mpv); }

    // Milliseconds until the position of `file` moved, or a negative number.
    double play(const QString& file) {
        const QByteArray path = file.toUtf8();
        QElapsedTimer clock;
        clock.start();
        const char* load[] = {"loadfile", path.constData(), "replace", nullptr};
        mpv_command_async(m_mpv, 0, load);
        mpv_set_property_string(m_mpv, "pause", "no");
        bool loaded = false;
        while (clock.elapsed() < 5000) {
            const mpv_event* event = mpv_wait_event(m_mpv, 1.0);
            if (event->event_id == MPV_EVENT_FILE_LOADED)
                loaded = true;
            if (loaded && event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
                const auto* property = static_cast<const mpv_event_property*>(event->data);
                if (property->format == MPV_FORMAT_DOUBLE && *static_cast<const double*>(property->data) > 0.0) {
                    const double ms = double(clock.nsecsElapsed()) / 1e6;
                    mpv_set_property_string(m_mpv, "pause", "yes");
                    return ms;
                }
            }
        }
        return -1;
    }

private:
    mpv_handle* m_mpv = nullptr;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// "Play" of a song: from paused (a double click in a list: the queue entry loads, then
// plays) or while playing (skip to the next song). Each iteration times libmpv alone on
// one file and the program on another, so both see the same machine at the same moment.
void BM_PlayLatency(benchmark::State& state) {
    const bool whilePlaying = state.range(0) == 1;
    state.SetLabel(whilePlaying ? "next while playing" : "play from paused");
    LatencyLibrary& files = latencyLibrary();
    if (!files.error.isEmpty()) {
        state.SkipWithError(files.error.toStdString().c_str());
        return;
    }
    QTemporaryDir support;
    setAppSupportDir(support.path());
    setSourceType(SourceType::local);
    auto library = std::make_shared<Library>();
    SongList songs;
    for (const QString& file : files.files) {
        SongTags tags;
        tags.title = QFileInfo(file).baseName();
        tags.duration = std::chrono::milliseconds(20000);
        auto song = std::make_shared<Song>(tags, file, Song::Options{.path = file});
        library->songMap.insert(file, song);
        songs.append(song);
    }
    library->songList = songs;
    setLibrary(library);
    installColorsAndPictures();
    playbackHooks().updateSongColors = updateSongColors;

    MpvPlayer::extraOptions = {{"ao", "null"}};
    auto owned = std::make_unique<MpvPlayer>();
    MpvPlayer* player = owned.get();
    PlaybackEngine engine(std::move(owned));
    QCoro::waitFor(engine.loadStates());
    QCoro::waitFor(engine.setPlayQueue(songs, 0));
    QCoro::waitFor(engine.pause());
    BareMpv bare;

    std::vector<double> program, baseline;
    int next = 0;
    for (auto _ : state) {
        // A fresh record each time: the song has been neither played nor coloured.
        const int index = next++ % kLatencySongs;
        songs[index]->parsedLyrics.reset();
        QFile::remove(songs[index]->picture()->filePath());
        songs[index]->picture()->reset();

        const double mpvMs = bare.play(files.files[(index + 1) % kLatencySongs]);
        if (whilePlaying) {
            QCoro::waitFor(engine.play());
            spinUntil([&] { return player->position() > std::chrono::microseconds(0); });
        }
        bool loaded = false;
        const auto watch = QObject::connect(player, &MediaPlayer::fileLoaded, [&] { loaded = true; });
        QElapsedTimer clock;
        clock.start();
        // While playing, the song before this one is current (the previous round played it).
        if (whilePlaying && engine.currentIndex() == (index + kLatencySongs - 1) % kLatencySongs) {
            engine.skipNext();
        } else {
            engine.playIndex(index);
        }
        const bool moved = spinUntil([&] { return loaded && player->position() > std::chrono::microseconds(0); });
        const double programMs = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(watch);
        QCoro::waitFor(engine.pause());
        if (!moved || mpvMs < 0) {
            state.SkipWithError("the position did not move within 5 s");
            break;
        }
        state.SetIterationTime(programMs / 1000.0);
        program.push_back(programMs);
        baseline.push_back(mpvMs);
        // The colours of the song land too, before the next one (not timed).
        spinUntil([&] { return songs[index]->picture()->averageColor.has_value(); });
    }
    state.counters["program_ms"] = median(program);
    state.counters["mpv_ms"] = median(baseline);
    state.counters["ratio"] = median(baseline) > 0 ? median(program) / median(baseline) : 0.0;
    engine.shutdown();
    playbackHooks().updateSongColors = nullptr;
}
BENCHMARK(BM_PlayLatency)->Arg(0)->Arg(1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

VESTREL_QT_OFFSCREEN_BENCHMARK_MAIN();
