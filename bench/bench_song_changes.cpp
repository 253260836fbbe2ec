// A change of one song reaching the open lists, on the realistic 100,000-song library: the
// songs page of the whole library (its rows shown by a ListView in an offscreen window),
// the play queue holding the whole library and a big-picture list. Each iteration is what
// the UI thread does for one change, until the delegates hold the new values:
//   - Edit: a tag edit's new title published (the song on a row that shows, or far
//     below the rows that show).
//   - Favorite: one star toggle (the favourites list changes, its file is written and
//     the rows are told).
// The goal for each: under 5 ms.

#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "shell/l10n.h"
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
    auto library = std::make_shared<Library>();
    library->songList = bench::buildLibrary(bench::kSongs);
    for (const SongPtr& song : library->songList)
        library->songMap.insert(song->id, song);
    library->isSynced = true;
    setLibrary(library);
    setSourceType(SourceType::local);
    playlistManager().reset();
    QCoro::waitFor(playlistManager().load(library->songMap));

    lists->page = std::make_unique<SongListController>();
    lists->page->bind({});
    lists->page->updateSongList();
    lists->queue = std::make_unique<PlayQueueRowsModel>(nullptr);
    lists->queue->resetTo(lists->page->displayedSongs());
    lists->big = std::make_unique<BigSongRowsModel>();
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

void BM_Favorite(benchmark::State& state) {
    OpenLists& lists = openLists();
    const SongPtr song = lists.page->displayedSongs().at(3);
    for (auto _ : state) {
        toggleFavoriteState(song);
        QCoreApplication::processEvents();
    }
    state.SetLabel("star toggle of a song on a row that shows");
}
BENCHMARK(BM_Favorite)->Unit(benchmark::kMicrosecond);

}  // namespace

VESTREL_QT_OFFSCREEN_BENCHMARK_MAIN()
