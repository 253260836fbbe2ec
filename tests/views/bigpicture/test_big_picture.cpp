// The big-picture form's rules: the focus regions' answers to keys and gamepad intents,
// which pages have an options button, the accent-colour hand-off of the detail pages as
// they stack, and the Songs panel's paging of server songs (one request at a time, none
// while the library is busy or on Feiniu, pages of an earlier source dropped, one id one
// record).

#include "await_task.h"
#include "fake_media_player.h"
#include "fake_stream_client.h"
#include "gate.h"
#include "model_tester.h"
#include "qml_test_view.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/library_loader.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "playback/playback_engine.h"
#include "settings/client_factories.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/layers_manager.h"
#include "shell/song_options.h"
#include "songs/song_changes.h"
#include "views/bigpicture/big_cards_model.h"
#include "views/bigpicture/big_detail.h"
#include "views/bigpicture/big_picture_controller.h"
#include "views/bigpicture/big_picture_rules.h"
#include "views/bigpicture/big_song_feed.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace vestrel;

namespace {

using I = Gamepad::Intent;
using R = BigRegion;

TEST(BigPictureRegions, IntentTable) {
    struct Case {
        R region;
        I intent;
        RegionStep step;
    };
    const RegionStep proceed{};
    const Case cases[] = {
        // Top: down enters the panels, up jumps to the bottom bar; both end there.
        {R::top, I::FocusDown, {R::content, true}},
        {R::top, I::FocusUp, {R::bottom, true}},
        {R::top, I::Dismiss, proceed},
        {R::top, I::FocusLeft, proceed},
        {R::top, I::Activate, proceed},
        // Content: B jumps to the tab strip; moves and activation go to the panel.
        {R::content, I::Dismiss, {R::top, true}},
        {R::content, I::FocusUp, proceed},
        {R::content, I::FocusDown, proceed},
        {R::content, I::ScrollDown, proceed},
        {R::content, I::Activate, proceed},
        // Bottom: down wraps to the top bar, up returns to the panels, B to the top bar.
        {R::bottom, I::FocusDown, {R::top, true}},
        {R::bottom, I::FocusUp, {R::content, true}},
        {R::bottom, I::Dismiss, {R::top, true}},
        {R::bottom, I::FocusRight, proceed},
        {R::bottom, I::Activate, proceed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regionIntentStep(c.region, c.intent), c.step) << int(c.region) << " " << int(c.intent);
}

TEST(BigPictureRegions, KeyTable) {
    struct Case {
        R region;
        int key;
        RegionStep step;
    };
    const RegionStep nothing{};
    const Case cases[] = {
        {R::top, Qt::Key_Down, {R::content, true}},
        {R::top, Qt::Key_Up, {R::bottom, true}},
        {R::top, Qt::Key_Left, nothing},
        {R::top, Qt::Key_T, nothing},
        {R::content, Qt::Key_T, {R::top, true}},
        {R::content, Qt::Key_Back, {R::top, true}},
        {R::content, Qt::Key_Down, nothing},
        {R::content, Qt::Key_Up, nothing},
        {R::content, Qt::Key_Escape, nothing},
        {R::bottom, Qt::Key_Down, {R::top, true}},
        {R::bottom, Qt::Key_Up, {R::content, true}},
        {R::bottom, Qt::Key_T, nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regionKeyStep(c.region, c.key), c.step) << int(c.region) << " " << c.key;
}

TEST(BigPictureRegions, OptionsButtonPerPageAndSource) {
    // Pages: home songs artists albums folders mostPlayed recently playlists settings.
    const QList<bool> local{false, true, true, true, false, true, true, false, false};
    const QList<bool> navidrome{false, true, true, true, false, false, false, false, false};
    for (int page = 0; page < kBigPageCount; ++page) {
        EXPECT_EQ(bigPageHasOptions(page, SourceType::local), local[page]) << page;
        EXPECT_EQ(bigPageHasOptions(page, SourceType::emby), local[page]) << page;
        EXPECT_EQ(bigPageHasOptions(page, SourceType::navidrome), navidrome[page]) << page;
    }
}

SongPtr makeSong(const QString& id, const QString& artist = QStringLiteral("A"),
                 const QString& album = QStringLiteral("Album")) {
    SongTags tags;
    tags.title = id;
    tags.artist = artist;
    tags.album = album;
    auto song = std::make_shared<Song>(tags, id);
    song->setPicture(std::make_shared<CoverPicture>(QStringLiteral("pic-") + id, QStringLiteral("d-") + id));
    return song;
}

class BigPictureHandOff : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        test::services().setEngine(engine);
        useCurrentSongForBg().setValue(true);
        colorManager().updateBigPictureRelatedColors(nullptr);
    }
    void TearDown() override { useCurrentSongForBg().setValue(true); }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QTest::qWait(5);
    }
    void play(const SongPtr& song) {
        test::awaitTask(engine.setPlayQueue(SongList{song}, 0, 0));
        settle();
    }
    QString accents() const {
        const CoverPicturePtr& picture = colorManager().backgroundPicture();
        return picture ? picture->key : QStringLiteral("none");
    }
    PlaybackEngine engine{std::make_unique<test::FakeMediaPlayer>()};
};

// Album over the main form, artist then album over it, and a playlist page: the flag and
// the accents while each shows and after each closes.
TEST_F(BigPictureHandOff, PagesStackAndRestore) {
    const SongPtr first = makeSong(QStringLiteral("one"));
    const SongPtr second = makeSong(QStringLiteral("two"));
    auto album = std::make_shared<Album>(QStringLiteral("Album"));
    album->songs = {makeSong(QStringLiteral("albumSong"))};
    auto artist = std::make_shared<Artist>(QStringLiteral("A"));
    artist->songs = album->songs;
    play(first);

    {  // Album from the main form: its own accents; a song change does not recolour them.
        std::unique_ptr<BigDetail> page(BigDetail::forAlbum(test::services(), album, Qt::gray));
        page->opened();
        settle();
        EXPECT_FALSE(useCurrentSongForBg().value());
        EXPECT_EQ(accents(), "pic-albumSong");
        play(second);
        page->closed();
        settle();
        EXPECT_TRUE(useCurrentSongForBg().value());
        EXPECT_EQ(accents(), "pic-two");  // the song playing when it closed
    }
    {  // Artist, then an album from it, closed in reverse order.
        std::unique_ptr<BigDetail> artistPage(BigDetail::forArtist(test::services(), artist));
        artistPage->opened();
        settle();
        EXPECT_TRUE(useCurrentSongForBg().value());
        EXPECT_EQ(accents(), "pic-two");
        std::unique_ptr<BigDetail> albumPage(BigDetail::forAlbum(test::services(), album, Qt::gray));
        albumPage->opened();
        settle();
        EXPECT_EQ(accents(), "pic-albumSong");
        albumPage.reset();  // closing happens with the page
        settle();
        EXPECT_TRUE(useCurrentSongForBg().value());
        EXPECT_EQ(accents(), "pic-two");
        artistPage->closed();
        settle();
        EXPECT_TRUE(useCurrentSongForBg().value());
    }
    {  // A playlist page turns the flag off; an album over it restores the playlist's accents.
        auto playlist = std::make_shared<Playlist>(QStringLiteral("Mix"));
        playlist->songs = {makeSong(QStringLiteral("listSong"))};
        std::unique_ptr<BigDetail> listPage(BigDetail::forPlaylist(test::services(), playlist, Qt::gray));
        listPage->opened();
        settle();
        EXPECT_FALSE(useCurrentSongForBg().value());
        EXPECT_EQ(accents(), "pic-listSong");
        std::unique_ptr<BigDetail> albumPage(BigDetail::forAlbum(test::services(), album, Qt::gray));
        albumPage->opened();
        settle();
        albumPage->closed();
        settle();
        EXPECT_FALSE(useCurrentSongForBg().value());
        EXPECT_EQ(accents(), "pic-listSong");
        listPage->closed();
        settle();
        EXPECT_TRUE(useCurrentSongForBg().value());
        EXPECT_EQ(accents(), "pic-two");
    }
}

// The artist page lists a song when its display artist contains the name (letter case
// significant), and counts albums and songs.
TEST_F(BigPictureHandOff, ArtistSectionsFilterByCredit) {
    auto album = std::make_shared<Album>(QStringLiteral("Shared"));
    album->year = 2001;
    album->songs = {makeSong(QStringLiteral("s1"), QStringLiteral("Ann")),
                    makeSong(QStringLiteral("s2"), QStringLiteral("Ann & Bo")),
                    makeSong(QStringLiteral("s3"), QStringLiteral("ann")),
                    makeSong(QStringLiteral("s4"), QStringLiteral("Cy"))};
    auto artist = std::make_shared<Artist>(QStringLiteral("Ann"));
    artist->albumList = {album};
    artist->songs = {album->songs[0], album->songs[1]};
    std::unique_ptr<BigDetail> page(BigDetail::forArtist(test::services(), artist));
    ASSERT_EQ(page->sections().size(), 1);
    const QVariantMap section = page->sections().constFirst().toMap();
    EXPECT_EQ(section.value("yearText").toString(), "2001");
    auto* rows = qobject_cast<BigSongRowsModel*>(section.value("rows").value<QObject*>());
    ASSERT_TRUE(rows);
    const test::ModelTester rowsTester = test::testModel(rows);
    EXPECT_EQ(rows->songs(), (SongList{album->songs[0], album->songs[1]}));
    EXPECT_EQ(page->countText(), "Local: 1 Albums, 2 songs");
}

// A list page that closes while its colour is computed changes nothing afterwards; the
// folders row follows the folder list and each folder's changes.
TEST_F(BigPictureHandOff, LateColourAndFolderRow) {
    test::Gate gate;
    layersHooks().computeColor = [&gate](CoverPicturePtr) -> QCoro::Task<QColor> {
        co_await gate.wait();
        co_return QColor(Qt::red);
    };
    auto playlist = std::make_shared<Playlist>(QStringLiteral("Mix"));
    playlist->songs = {makeSong(QStringLiteral("listSong"))};
    {
        std::unique_ptr<BigDetail> page(BigDetail::forPlaylist(test::services(), playlist, Qt::gray));
        page->opened();
        settle();
        playlist->songs.prepend(makeSong(QStringLiteral("newFirst")));
        playlist->updateNotifier.setValue(1);  // the page now waits for the colour
    }
    settle();
    const QString afterClose = accents();
    gate.open();
    settle();
    EXPECT_EQ(accents(), afterClose);
    layersHooks().computeColor = nullptr;

    setLibrary(std::make_shared<Library>());
    BigCardsModel folders(test::services());
    const test::ModelTester foldersTester = test::testModel(&folders);
    folders.setKind(QStringLiteral("folders"));
    EXPECT_EQ(folders.rowCount(), 0);
    auto folder = std::make_shared<Folder>(QStringLiteral("/m"), QStringLiteral("/m"), false);
    library().folderList.append(folder);
    library().foldersNotifier.setValue(library().foldersNotifier.value() + 1);
    ASSERT_EQ(folders.rowCount(), 1);
    EXPECT_FALSE(folders.data(folders.index(0), BigCardsModel::PictureRole).isValid());  // music note
    folder->songs = {makeSong(QStringLiteral("f1"))};
    folder->updateNotifier.setValue(1);
    EXPECT_EQ(folders.data(folders.index(0), BigCardsModel::HeroTagRole).toString(), "bigpic-f1/m");
    // A tag edit of the first song gives the card its new cover.
    folder->songs.constFirst()->setPicture(
        std::make_shared<CoverPicture>(QStringLiteral("edited"), QStringLiteral("e")));
    QSignalSpy resets(&folders, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&folders, &QAbstractItemModel::dataChanged);
    publishSongChange(folder->songs.constFirst(), SongChange::tags | SongChange::picture);
    EXPECT_EQ(folders.data(folders.index(0), BigCardsModel::HeroTagRole).toString(), "bigedited/m");
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 0);
}

// A row QML makes is given its kind before its services may be known: it fills itself once
// it has both, and follows its collection from then on.
TEST_F(BigPictureHandOff, RowMadeByQmlFillsFromItsEngine) {
    playlistManager().reset();
    test::awaitTask(playlistManager().load(SongMap()));
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Road")));
    test::QmlTestView view(
        QByteArrayLiteral("import QtQuick\nimport Vestrel\n"
                          "Item { property BigCardsModel cards: BigCardsModel { kind: \"playlists\" } }"));
    ASSERT_TRUE(view.ok());
    auto* cards = view.root()->property("cards").value<BigCardsModel*>();
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->rowCount(), 2);
    EXPECT_EQ(cards->data(cards->index(1), BigCardsModel::NameRole).toString(), "Road");
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Night")));
    ASSERT_EQ(cards->rowCount(), 3);
    EXPECT_EQ(cards->data(cards->index(2), BigCardsModel::NameRole).toString(), "Night");
    playlistManager().reset();
}

// Leaving the form: nothing without the confirmation; with it, after the wait, the
// desktop form.
TEST_F(BigPictureHandOff, LeavingAsksFirst) {
    const auto delay = BigPictureController::exitDelay;
    BigPictureController::exitDelay = std::chrono::milliseconds(1);
    for (const bool confirmed : {false, true}) {
        viewModeNotifier().setValue(ViewMode::bigPicture);
        test::services().dialogStandIns().confirm = [confirmed](QString title) -> QCoro::Task<bool> {
            EXPECT_EQ(title, "Switch Mode");
            co_return confirmed;
        };
        EXPECT_EQ(test::awaitTask(BigPictureController::leave(test::services())), confirmed);
        EXPECT_EQ(viewModeNotifier().value(), confirmed ? ViewMode::normal : ViewMode::bigPicture);
    }
    test::services().dialogStandIns().confirm = nullptr;
    BigPictureController::exitDelay = delay;
}

// A streaming client whose answers wait for the test, recording each offset asked.
class GatedClient : public test::FakeStreamClient {
public:
    using FakeStreamClient::FakeStreamClient;
    QCoro::Task<std::optional<SongList>> getSongs(int limit, int offset) override {
        offsets.append(offset);
        test::Gate* gate = gates.isEmpty() ? nullptr : gates.takeFirst();
        if (gate)
            co_await gate->wait();
        if (!songs)
            co_return std::nullopt;
        co_return songs->mid(offset, limit);
    }
    QList<int> offsets;
    QList<test::Gate*> gates;
};

class BigSongsPaging : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::navidrome);
        setLibrary(std::make_shared<Library>());
        client = std::make_shared<GatedClient>(SourceType::navidrome);
        SongList server;
        for (int i = 0; i < 230; ++i)
            server.append(makeSong(QStringLiteral("id%1").arg(i)));
        client->songs = server;
        streamClient() = client;
        isLibraryBusy() = false;
    }
    void TearDown() override {
        streamClient() = nullptr;
        isLibraryBusy() = false;
        setSourceType(SourceType::local);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    std::shared_ptr<GatedClient> client;
};

TEST_F(BigSongsPaging, PagesOneAtATimeUntilTheServerRunsOut) {
    BigSongFeed feed(test::services());
    const test::ModelTester rowsTester = test::testModel(feed.rows());
    feed.setKind(QStringLiteral("songs"));
    feed.start();
    settle();
    EXPECT_EQ(library().songList.size(), 100);
    EXPECT_EQ(feed.rows()->rowCount(), 100);
    feed.scrolled(100, 1000);  // far from the end: nothing
    EXPECT_EQ(client->offsets, QList<int>{0});

    test::Gate gate;
    client->gates = {&gate};
    feed.scrolled(850, 1000);
    feed.scrolled(900, 1000);  // a request is under way: nothing more
    EXPECT_EQ(client->offsets, (QList<int>{0, 100}));
    gate.open();
    settle();
    EXPECT_EQ(feed.rows()->rowCount(), 200);
    feed.scrolled(1000, 1000);
    settle();
    feed.scrolled(1000, 1000);  // the page of 30 came; then the empty page ends it
    settle();
    EXPECT_EQ(client->offsets, (QList<int>{0, 100, 200, 230}));
    EXPECT_TRUE(feed.endReached());
    feed.scrolled(1000, 1000);
    settle();
    EXPECT_EQ(client->offsets.size(), 4);
    EXPECT_EQ(library().songList.size(), 230);
}

TEST_F(BigSongsPaging, GuardsAgainstBusyLibraryFeiniuFailuresAndSourceSwitch) {
    {  // A busy library (a sync under way) is not paged.
        isLibraryBusy() = true;
        BigSongFeed feed(test::services());
        const test::ModelTester rowsTester = test::testModel(feed.rows());
        feed.setKind(QStringLiteral("songs"));
        feed.start();
        feed.scrolled(1000, 1000);
        settle();
        EXPECT_TRUE(client->offsets.isEmpty());
        isLibraryBusy() = false;
    }
    {  // Feiniu never pages, nor do the history panels.
        setSourceType(SourceType::feiniu);
        BigSongFeed feed(test::services());
        const test::ModelTester rowsTester = test::testModel(feed.rows());
        feed.setKind(QStringLiteral("songs"));
        feed.start();
        feed.scrolled(1000, 1000);
        setSourceType(SourceType::navidrome);
        BigSongFeed history(test::services());
        history.setKind(QStringLiteral("recently"));
        history.start();
        history.scrolled(1000, 1000);
        settle();
        EXPECT_TRUE(client->offsets.isEmpty());
    }
    {  // A failed request adds nothing and leaves the end open for the next try.
        const std::optional<SongList> server = client->songs;
        client->songs = std::nullopt;
        BigSongFeed feed(test::services());
        const test::ModelTester rowsTester = test::testModel(feed.rows());
        feed.setKind(QStringLiteral("songs"));
        feed.scrolled(1000, 1000);
        settle();
        EXPECT_FALSE(feed.endReached());
        client->songs = server;
        feed.scrolled(1000, 1000);
        settle();
        EXPECT_EQ(client->offsets, (QList<int>{0, 0}));
        EXPECT_EQ(library().songList.size(), 100);
    }
    {  // A page that arrives after a source switch is dropped.
        test::Gate gate;
        client->gates = {&gate};
        BigSongFeed feed(test::services());
        const test::ModelTester rowsTester = test::testModel(feed.rows());
        feed.setKind(QStringLiteral("songs"));
        feed.scrolled(1000, 1000);
        const std::shared_ptr<Library> before = currentLibrary();
        setLibrary(std::make_shared<Library>());
        gate.open();
        settle();
        EXPECT_TRUE(library().songList.isEmpty());
        EXPECT_EQ(before->songList.size(), 100);
    }
}

TEST_F(BigSongsPaging, OneIdStaysOneRecord) {
    const SongPtr known = makeSong(QStringLiteral("id1"));
    library().songMap.insert(known->id, known);
    library().songList.append(known);
    const SongList added = addPagedSongs(
        library(),
        SongList{makeSong(QStringLiteral("id1")), makeSong(QStringLiteral("id2")), makeSong(QStringLiteral("id2"))});
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.constFirst()->id, "id2");
    EXPECT_EQ(library().songList.size(), 2);
    EXPECT_EQ(library().songList.constFirst(), known);
    EXPECT_EQ(library().songMap.value(QStringLiteral("id2")), added.constFirst());
}

}  // namespace
