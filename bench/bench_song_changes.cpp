// A change of one song reaching the open lists, on the realistic 100,000-song library: the
// songs page of the whole library (its rows shown by a ListView in an offscreen window),
// the play queue holding the whole library and a big-picture list. Each iteration is what
// the UI thread does for one change, until the delegates hold the new values:
//   - Edit: a tag edit's new title published (the song on a row that shows, or far
//     below the rows that show).
//   - TagEdit: the whole of what a tag edit does on the UI thread once the file is
//     written: the song moved within the artist and album index, then its change published
//     (the old way, a new classification of the whole library, for comparison).
//   - Favorite: one star toggle (the favourites list changes, its file is written and
//     the rows are told). The write runs on a thread of its own: "ui_cpu_us" is the UI
//     thread's time, and each iteration waits (untimed) for the write to end.
// The goal for each: under 5 ms.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "shell/l10n.h"
#include "songs/metadata_utils.h"
#include "songs/song_changes.h"
#include "views/bigpicture/big_song_rows_model.h"
#include "views/songs/song_list_controller.h"
#include "views/transport/play_queue_rows_model.h"

#include "bench_library_shape.h"

#include "qt_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QThreadPool>

#include <ctime>

using namespace vestrel;

namespace {

struct OpenLists {
    std::unique_ptr<SongListController> page;
    std::unique_ptr<PlayQueueRowsModel> queue;
    std::unique_ptr<BigSongRowsModel> big;
    std::unique_ptr<QQuickView> view;
};

OpenLists& openLists() {
    static OpenLists* lists = nullptr;
    if (lists)
        return *lists;
    lists = new OpenLists();
    const std::shared_ptr<Library> library = bench::installLibrary(bench::kSongs);
    setSourceType(SourceType::local);
    playlistManager().reset();
    QCoro::waitFor(playlistManager().load(library->songMap));

    lists->page = std::make_unique<SongListController>(benchServices());
    lists->page->bind({});
    lists->page->updateSongList();
    lists->queue = std::make_unique<PlayQueueRowsModel>(nullptr);
    lists->queue->resetTo(lists->page->displayedSongs());
    lists->big = std::make_unique<BigSongRowsModel>(benchServices().engine());
    lists->big->setSongs(lists->page->displayedSongs());

    lists->view = std::make_unique<QQuickView>();
    lists->view->rootContext()->setContextProperty(QStringLiteral("rows"), lists->page->rows());
    lists->view->setResizeMode(QQuickView::SizeRootObjectToView);
    lists->view->resize(1280, 800);
    QQmlComponent component(lists->view->engine());
    component.setData(R"(
        import QtQuick
        ListView {
            model: rows
            delegate: Row {
                required property string title
                required property string artist
                required property bool favorite
                required property int playCount
                height: 40
                Text { width: 400; text: title }
                Text { width: 300; text: artist }
                Text { text: (favorite ? "*" : "") + playCount }
            }
        })",
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create(lists->view->rootContext()));
    if (!root)
        qFatal("%s", qPrintable(component.errorString()));
    lists->view->setContent(QUrl(), &component, root);
    lists->view->show();
    QCoreApplication::processEvents();
    return *lists;
}

void BM_Edit(benchmark::State& state) {
    OpenLists& lists = openLists();
    const bool shown = state.range(0) == 0;
    const SongPtr song = lists.page->displayedSongs().at(shown ? 3 : bench::kSongs / 2);
    int edits = 0;
    for (auto _ : state) {
        song->setTitle(QStringLiteral("Edited %1").arg(++edits));
        publishSongChange(song, SongChange::tags);
        QCoreApplication::processEvents();
    }
    state.SetLabel(shown ? "song on a row that shows" : "song far below the rows that show");
}
BENCHMARK(BM_Edit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TagEdit(benchmark::State& state) {
    OpenLists& lists = openLists();
    const bool rebuild = state.range(0) == 1;
    const SongPtr song = lists.page->displayedSongs().at(3);
    const std::optional<QString> album = song->tags.album;
    int edits = 0;
    for (auto _ : state) {
        // The album moves to a title of its own and back: an album made and one emptied.
        const QString previous = getAlbum(song);
        song->setAlbum(++edits % 2 ? std::optional<QString>(QStringLiteral("Edited Album")) : album);
        if (rebuild)
            artistAlbumManager().updateArtistAlbum(currentLibrary()->songList);
        else
            artistAlbumManager().updateArtistAlbum(currentLibrary()->songList, song, previous);
        publishSongChange(song, SongChange::tags);
        QCoreApplication::processEvents();
    }
    const QString previous = getAlbum(song);
    song->setAlbum(album);
    artistAlbumManager().updateArtistAlbum(currentLibrary()->songList, song, previous);
    state.SetLabel(rebuild ? "index classified anew (the old way)" : "song moved within the index");
}
BENCHMARK(BM_TagEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// CPU time of the calling thread, in seconds.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_Favorite(benchmark::State& state) {
    OpenLists& lists = openLists();
    const SongPtr song = lists.page->displayedSongs().at(3);
    const PlaylistPtr favorite = playlistManager().favorite();
    double uiSeconds = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        toggleFavoriteState(song);
        QCoreApplication::processEvents();
        uiSeconds += threadCpuSeconds() - before;
        state.PauseTiming();
        playlistWriter().waitForDone();
        while (!favorite->isReady)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ui_cpu_us"] = uiSeconds / double(state.iterations()) * 1e6;
    state.SetLabel("star toggle of a song on a row that shows");
}
BENCHMARK(BM_Favorite)->Unit(benchmark::kMicrosecond);

}  // namespace

VESTREL_QT_OFFSCREEN_BENCHMARK_MAIN()
