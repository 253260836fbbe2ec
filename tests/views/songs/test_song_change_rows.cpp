// A change of one song reaches every open list as a change of the rows that hold it: a tag
// edit of a real file and a favourite toggle with two song pages, the queue and a
// big-picture list open, each list under QAbstractItemModelTester. No list is reset, no
// other row is touched. Also the big-picture "current" mark moving between rows.

#include "audio_fixtures.h"
#include "await_task.h"
#include "playback_engine_access.h"
#include "playback_fixture.h"
#include "qt_printers.h"
#include "test_services.h"

#include "collections/playlist.h"
#include "shell/song_options.h"
#include "views/bigpicture/big_song_rows_model.h"
#include "views/songs/edit_metadata_controller.h"
#include "views/songs/song_list_controller.h"
#include "views/transport/play_queue_rows_model.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <span>

using namespace vestrel;

namespace {

// What one list signalled: the rows of each dataChanged (first..last) with their roles, and
// whether anything rebuilt it.
class RowWatch {
public:
    explicit RowWatch(QAbstractItemModel* model)
        : m_model(model), m_tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal) {
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                             for (int row = first.row(); row <= last.row(); ++row)
                                 changed.append({row, roles});
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { ++rebuilds; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [this] { ++rebuilds; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this] { ++rebuilds; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [this] { ++rebuilds; });
    }
    QList<int> rows() const {
        QList<int> rows;
        for (const auto& [row, roles] : changed)
            rows.append(row);
        return rows;
    }
    bool everyChangeHas(int role) const {
        return std::all_of(changed.cbegin(), changed.cend(), [&](const auto& c) { return c.second.contains(role); });
    }
    QVariant value(int row, int role) const { return m_model->data(m_model->index(row, 0), role); }
    void clear() {
        changed.clear();
        rebuilds = 0;
    }

    QList<std::pair<int, QList<int>>> changed;
    int rebuilds = 0;

private:
    QAbstractItemModel* m_model;
    QAbstractItemModelTester m_tester;
};

class SongChangeRows : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        test::services().setEngine(*engine);
        test::services().dialogStandIns().confirm = [](QString) -> QCoro::Task<bool> { co_return true; };
        // Three songs, the edited one a real tagged file.
        const QString file = path(QStringLiteral("music/edited.flac"));
        test::writeAll(file, test::readAll(test::fixturePath(QStringLiteral("audio/tagged.flac"))));
        SongTags tags = test::readBack(file);
        tags.picture.reset();
        edited = std::make_shared<Song>(tags, file, Song::Options{.path = file});
        library->songMap.insert(file, edited);
        library->songList.append(edited);
        other = addSong(QStringLiteral("other"));
        third = addSong(QStringLiteral("third"));
        test::awaitTask(playlistManager().load(library->songMap));
        ASSERT_TRUE(playlistManager().favorite()->isReady);
    }
    void TearDown() override {
        playlistManager().reset();
        test::services().dialogStandIns() = {};
        songScreenHooks() = {};
        PlaybackFixture::TearDown();
    }

    std::unique_ptr<SongListController> page(const SongList& songs) {
        auto controller = std::make_unique<SongListController>(test::services());
        SongListSource source;
        source.fixedSongs = songs;
        controller->bind(std::move(source));
        controller->updateSongList();
        return controller;
    }

    SongPtr edited, other, third;
};

TEST_F(SongChangeRows, AnEditAndAStarRedrawOnlyTheSongsRowsInEveryOpenList) {
    // Two song pages (the song at different rows, once twice), the queue and a big-picture list.
    const auto library = page({other, edited, third});
    const auto mix = page({edited, third, edited});
    PlayQueueRowsModel queue(nullptr);
    queue.resetTo({third, other, edited});
    BigSongRowsModel big(test::services().engine());
    big.setSongs({edited, other});

    struct Open {
        const char* name;
        RowWatch watch;
        QList<int> rows;  // where the song is
        int titleRole;
    };
    Open lists[] = {
        {"library page", RowWatch(library->rows()), {1}, SongListRowsModel::TitleRole},
        {"playlist page", RowWatch(mix->rows()), {0, 2}, SongListRowsModel::TitleRole},
        {"queue", RowWatch(&queue), {2}, PlayQueueRowsModel::TitleRole},
        {"big picture", RowWatch(&big), {0}, BigSongRowsModel::TitleRole},
    };

    MetadataEdit edit = metadataEditOf(*edited);
    edit.title = QStringLiteral("A New Title");
    ASSERT_EQ(test::awaitTask(tryWriteMetadata(test::services(), edited, edit)), MetadataEditOutcome::updated);
    for (Open& list : lists) {
        SCOPED_TRACE(list.name);
        EXPECT_EQ(list.watch.rebuilds, 0);
        EXPECT_EQ(list.watch.rows(), list.rows);
        EXPECT_TRUE(list.watch.everyChangeHas(list.titleRole));
        for (int row : list.rows)
            EXPECT_EQ(list.watch.value(row, list.titleRole).toString(), "A New Title");
        list.watch.clear();
    }

    // The star, from elsewhere (the lyrics page, a menu): the song pages show it.
    toggleFavoriteState(edited);
    ASSERT_TRUE(edited->favoriteNotifier().value());
    for (Open& list : std::span(lists, 2)) {
        SCOPED_TRACE(list.name);
        EXPECT_EQ(list.watch.rebuilds, 0);
        EXPECT_EQ(list.watch.rows(), list.rows);
        EXPECT_TRUE(list.watch.everyChangeHas(SongListRowsModel::FavoriteRole));
        for (int row : list.rows)
            EXPECT_TRUE(list.watch.value(row, SongListRowsModel::FavoriteRole).toBool());
        list.watch.clear();
    }
    // Lists that show no star are not disturbed.
    for (Open& list : std::span(lists + 2, 2))
        EXPECT_TRUE(list.watch.changed.isEmpty()) << list.name;

    // Unstarred by removing it from the favourites page: the same rows again.
    test::awaitTask(playlistManager().favorite()->remove({edited}));
    EXPECT_EQ(lists[1].watch.rows(), lists[1].rows);
    EXPECT_FALSE(lists[1].watch.value(0, SongListRowsModel::FavoriteRole).toBool());
}

TEST_F(SongChangeRows, TheCurrentMarkMovesBetweenTwoRows) {
    BigSongRowsModel big(test::services().engine());
    big.setSongs({edited, other, third});
    PlayQueueRowsModel queue(nullptr);
    queue.resetTo({edited, other, third});
    RowWatch bigRows(&big), queueRows(&queue);

    const struct {
        SongPtr current;
        QList<int> rows;
    } steps[] = {{other, {1}}, {third, {1, 2}}, {nullptr, {2}}, {edited, {0}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.rows.size());
        PlaybackEngineTestAccess::setCurrentSong(*engine, step.current);
        queue.setCurrentSong(step.current);
        for (RowWatch* watch : {&bigRows, &queueRows}) {
            EXPECT_EQ(watch->rebuilds, 0);
            QList<int> rows = watch->rows();
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(rows, step.rows);
            watch->clear();
        }
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(big.data(big.index(row), BigSongRowsModel::CurrentRole).toBool(),
                      big.songAt(row) == step.current);
        }
    }
}

}  // namespace
