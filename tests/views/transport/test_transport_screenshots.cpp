// The transport controls in a real window, in English and Chinese, while a fixture song
// plays through libmpv (no audio output): the desktop bottom control and the phone play bar
// at two moments (the position moves between them), the queue panel and the queue page
// with the 17 tagged fixtures, the phone queue sheet, the big-picture bar at both widths
// and the sleep-timer sheet. PNGs go to <build>/screenshots; run under Xvfb with xcb.

#include "await_task.h"
#include "qml_test_view.h"
#include "scoped_value.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "core/app_globals.h"
#include "core/center_message.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "playback/keyboard_handler.h"
#include "playback/mpv_player.h"
#include "settings/theme_state.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/cover_image_provider.h"
#include "shell/dialogs.h"
#include "shell/layers_manager.h"
#include "shell/option_menu.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "songs/metadata_utils.h"
#include "views/frames/frame_timings.h"
#include "views/transport/play_queue_controller.h"
#include "views/transport/seek_bar_controller.h"
#include "views/transport/sleep_timer.h"
#include "views/transport/transport_layer.h"

#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        Item {
            id: pages
            anchors.fill: parent
            %1
            TransportOverlayLayer { anchors.fill: parent }
        }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        CenterOverlayLayer { anchors.fill: parent }
    })";

class TransportScreenshots : public test::TempAppDir, public ::testing::WithParamInterface<const char*> {
protected:
    // Each case looks for its own message; the previous case's must not throttle it.
    ScopedValue<std::chrono::milliseconds> throttle{CenterMessages::throttle, 0ms};

    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        viewModeNotifier().setValue(ViewMode::normal);
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        auto library = std::make_shared<Library>();
        const QDir fixtures(test::fixturePath(QStringLiteral("audio")));
        for (const QString& file : fixtures.entryList(QDir::Files, QDir::Name)) {
            const QString path = fixtures.filePath(file);
            SongTags tags = TagReader::readLocalFile(path, false).tags.value_or(SongTags{});
            tags.title = tags.title.value_or(QString()) + QStringLiteral(" (") + file + QLatin1Char(')');
            auto song = std::make_shared<Song>(tags, path, Song::Options{.path = path});
            library->songMap.insert(path, song);
            library->songList.append(song);
        }
        library->isSynced = true;
        songs = library->songList;
        setLibrary(library);
        // A quarter speed makes the one-second fixtures last long enough for two pictures.
        MpvPlayer::extraOptions = {{"ao", "null"}, {"speed", "0.25"}};
        PageRoutes::noSecondaryRouteDuration = 60ms;
        OptionMenu::actAfterCloseDelay = 40ms;
        auto player = std::make_unique<MpvPlayer>();
        ASSERT_TRUE(player->isValid());
        engine = std::make_unique<PlaybackEngine>(std::move(player));
        test::services().setEngine(*engine);
        colorManager().updateColors();
    }
    void TearDown() override {
        view.reset();
        QTest::qWait(2 * PlaybackEngine::lyricRefreshDelay.count());  // seeks still on their way
        test::awaitTask(layersManager().clearAll());
        engine.reset();
        songScreenHooks() = {};
        MpvPlayer::extraOptions = {};
        PageRoutes::noSecondaryRouteDuration = 300ms;
        OptionMenu::actAfterCloseDelay = 250ms;
        SleepTimer::instance().reset();
        localeNotifier().setValue(QStringLiteral("en"));
        isShiftHeld() = false;
        QTest::qWait(20);
    }

    bool zh() const { return QString::fromLatin1(GetParam()) == "zh"; }
    QString tr(const char* en, const char* zhText) const {
        return zh() ? QString::fromUtf8(zhText) : QString::fromLatin1(en);
    }
    void show(const char* content, int width, int height) {
        view = std::make_unique<test::QmlTestView>(QString::fromLatin1(kWindow).arg(QLatin1String(content)).toUtf8(),
                                                   width, height);
        ASSERT_TRUE(view->ok());
        registerCoverImageProvider(view->window().engine());
        // The songs page behind the controls, as a user would have it.
        layersManager().switchRootLayer(QStringLiteral("songs"));
    }
    void save(const QString& name, int settleMs = 300) {
        test::saveScreenshot(*view, QStringLiteral("%1_%2").arg(name, QString::fromLatin1(GetParam())), settleMs);
    }
    QString textOf(const char* name) const {
        QQuickItem* item = view->find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // Plays the queue of every fixture from entry `index`; true once the position moves.
    bool playFrom(int index) {
        test::awaitTask(engine->setPlayQueue(songs, 0, index));
        return QTest::qWaitFor([&] { return engine->getPosition() > 50ms; }, 5000);
    }
    double shownPosition(const char* seekBar) const {
        QQuickItem* bar = view->find(QString::fromLatin1(seekBar));
        auto* logic = bar ? bar->property("logic").value<SeekBarController*>() : nullptr;
        return logic ? logic->shown() : -1;
    }
    // Every entry of the queue's list model is one row; the first `visible` rows are built.
    static void expectRows(QQuickItem* list, int count) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->property("count").toInt(), count);
    }

    SongList songs;
    std::unique_ptr<PlaybackEngine> engine;
    std::unique_ptr<test::QmlTestView> view;
};

}  // namespace

// With nothing queued the queue and play-mode buttons do nothing; the tile has no subtitle.
TEST_P(TransportScreenshots, BottomControlWhilePlaying) {
    show("LandscapeView { anchors.fill: parent }", 1280, 800);
    QQuickItem* bar = view->find(QStringLiteral("bottomControl"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), 75);
    EXPECT_EQ(textOf("bottomTitle"), "");
    EXPECT_EQ(view->find(QStringLiteral("bottomSubtitle")), nullptr);
    view->click(view->find(QStringLiteral("showPlayQueueButton")));
    view->click(view->find(QStringLiteral("playModeButton")));
    QTest::qWait(100);
    EXPECT_EQ(view->find(QStringLiteral("playQueuePanel")), nullptr);
    EXPECT_EQ(view->find(QStringLiteral("playModeChooser")), nullptr);
    save(QStringLiteral("desktop_bottom_control_empty"));

    ASSERT_TRUE(playFrom(9));
    EXPECT_EQ(textOf("bottomTitle"), getTitle(songs[9]));
    EXPECT_EQ(textOf("bottomSubtitle"), getArtist(songs[9]) + " - " + getAlbum(songs[9]));
    EXPECT_EQ(textOf("seekBarTotal"), "00:01");
    test::expectInside(*view, bar);
    save(QStringLiteral("desktop_bottom_control_1"), 30);
    const double first = shownPosition("bottomSeekBar");
    // While playing, the track moves by whole pixels only: the position reports in between
    // change no item, so they draw no frame.
    QQuickItem* active = test::findItem(view->find(QStringLiteral("bottomSeekBar")), QStringLiteral("activeTrack"));
    ASSERT_NE(active, nullptr);
    QList<qreal> widths;
    QObject::connect(active, &QQuickItem::widthChanged, active, [&] { widths.append(active->width()); });
    save(QStringLiteral("desktop_bottom_control_2"), 300);
    // (A busy machine may have let the one-second song end meanwhile.)
    EXPECT_TRUE(shownPosition("bottomSeekBar") > first || engine->currentIndex() != 9);
    EXPECT_FALSE(widths.isEmpty()) << "the track did not move";
    for (const qreal width : widths)
        EXPECT_EQ(width, std::round(width)) << "a fraction of a pixel";

    // A tap on the seek bar seeks there (paused, so the short song stays put).
    test::awaitTask(engine->pause());
    QQuickItem* band = test::findVisible(view->find(QStringLiteral("bottomSeekBar")), QStringLiteral("seekTouchBand"));
    ASSERT_NE(band, nullptr);
    QTest::mouseClick(&view->window(), Qt::LeftButton, Qt::NoModifier,
                      band->mapToScene(QPointF(45 + 0.8 * (band->width() - 90), band->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->getPosition() > 700ms; }, 3000)) << engine->getPosition().count();
    // The chosen position stays shown until the engine has finished seeking.
    auto* logic = view->find(QStringLiteral("bottomSeekBar"))->property("logic").value<SeekBarController*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logic->dragValue(); }, 3000));

    // A sideways drag seeks where the finger is lifted, even off the band; a vertical drag
    // seeks nothing, wherever it goes after.
    const auto at = [&](double fraction, double dy) {
        return band->mapToScene(QPointF(45 + fraction * (band->width() - 90), band->height() / 2 + dy)).toPoint();
    };
    QTest::mousePress(&view->window(), Qt::LeftButton, Qt::NoModifier, at(0.8, 0));
    QTest::mouseMove(&view->window(), at(0.7, 0));
    for (const double fraction : {0.5, 0.3})
        QTest::mouseMove(&view->window(), at(fraction, 15));
    QTest::mouseRelease(&view->window(), Qt::LeftButton, Qt::NoModifier, at(0.3, 15));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->getPosition() < 500ms && !logic->dragValue(); }, 3000))
        << engine->getPosition().count();
    // The player may first report the nearest frame before the exact one: take the position
    // once it has held still for a while.
    auto dragged = engine->getPosition();
    for (int still = 0, tries = 0; still < 3 && tries < 30; ++tries) {
        QTest::qWait(100);
        const auto now = engine->getPosition();
        still = now == dragged ? still + 1 : 0;
        dragged = now;
    }
    QTest::mousePress(&view->window(), Qt::LeftButton, Qt::NoModifier, at(0.3, 0));
    for (const double fraction : {0.3, 0.6, 0.9})
        QTest::mouseMove(&view->window(), at(fraction, 30));
    QTest::mouseRelease(&view->window(), Qt::LeftButton, Qt::NoModifier, at(0.9, 30));
    QTest::qWait(300);
    EXPECT_EQ(engine->getPosition(), dragged);
    EXPECT_FALSE(logic->isPressed());

    // The desktop-lyrics button only says it is gone.
    view->click(view->find(QStringLiteral("desktopLyricsButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("centerMessage")) != nullptr; }, 2000));
}

// The slider track sits on whole pixels: a fraction that moves the thumb by less than a
// pixel changes neither part of the track (nothing to redraw); one that crosses a pixel
// moves both together. Out-of-range fractions stop at the ends.
TEST_P(TransportScreenshots, SliderTrackMovesByWholePixels) {
    show("FullWidthTrackShape { objectName: \"track\"; width: 301; height: 10 }", 400, 100);
    QQuickItem* track = view->find(QStringLiteral("track"));
    ASSERT_NE(track, nullptr);
    QQuickItem* active = test::findItem(track, QStringLiteral("activeTrack"));
    QQuickItem* inactive = test::findItem(track, QStringLiteral("inactiveTrack"));
    ASSERT_TRUE(active && inactive);
    QSignalSpy activeMoves(active, &QQuickItem::widthChanged);
    QSignalSpy inactiveMoves(inactive, &QQuickItem::xChanged);
    const struct {
        double fraction;
        qreal thumb;
        bool moves;
    } steps[] = {
        {0.5, 151, true},      // 150.5 rounds up
        {0.501, 151, false},   // 150.8
        {0.5025, 151, false},  // 151.25
        {0.504, 152, true},    // 151.7
        {1.2, 301, true},      // past the end
        {-0.1, 0, true},       // before the start
        {0.001, 0, false},     // 0.3
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fraction);
        activeMoves.clear();
        inactiveMoves.clear();
        track->setProperty("fraction", step.fraction);
        EXPECT_EQ(active->width(), step.thumb);
        EXPECT_EQ(inactive->x(), step.thumb);
        EXPECT_EQ(inactive->width(), 301 - step.thumb);
        EXPECT_EQ(activeMoves.size(), step.moves ? 1 : 0);
        EXPECT_EQ(inactiveMoves.size(), step.moves ? 1 : 0);
    }
}

TEST_P(TransportScreenshots, QueuePanelAndPage) {
    show("LandscapeView { anchors.fill: parent }", 1280, 800);
    ASSERT_TRUE(playFrom(2));
    test::awaitTask(engine->pause());
    view->click(view->find(QStringLiteral("showPlayQueueButton")));
    QQuickItem* panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = view->find(QStringLiteral("playQueuePage"))) != nullptr; }));
    QTest::qWait(400);
    // The panel slides in; a loaded machine can take longer than the animation is long.
    const auto sceneBox = [&] { return panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height())); };
    (void)QTest::qWaitFor([&] { return qAbs(sceneBox().right() - 1280) < 0.01; }, 3000);
    EXPECT_EQ(panel->width(), 350);  // 20 % of 1280 is less than 350
    const QRectF box = sceneBox();
    EXPECT_NEAR(box.top(), 75, 0.01);
    EXPECT_NEAR(box.bottom(), 800 - 100, 0.01);
    EXPECT_NEAR(box.right(), 1280, 0.01) << box.left() << " " << box.width();
    EXPECT_EQ(textOf("playQueueTitle"), tr("Play Queue", "播放列表"));
    expectRows(view->find(QStringLiteral("playQueueList")), 17);
    test::expectInside(*view, panel);
    save(QStringLiteral("desktop_queue_panel"));

    // The play-mode chooser from the panel's header.
    QQuickItem* modeButton = test::findVisible(panel, QStringLiteral("playModeButton"));
    ASSERT_NE(modeButton, nullptr);
    view->click(modeButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("playModeChooser")) != nullptr; }));
    QTest::qWait(300);
    test::expectInside(*view, view->find(QStringLiteral("playModeChooser")));
    save(QStringLiteral("desktop_play_mode_chooser"));

    // Choosing "Shuffle" closes the chooser and shuffles; the panel stays open.
    QList<QQuickItem*> rows;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("playModeRow"))
            rows.append(item);
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(view->find(QStringLiteral("playModeChooser")));
    ASSERT_EQ(rows.size(), 3);
    view->click(rows[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->playModeNotifier().value() == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("playModeChooser")) == nullptr; }));
    EXPECT_NE(view->find(QStringLiteral("playQueuePage")), nullptr);
}

// The page alone, tall enough for all 17 fixtures, with rows 3 to 5 selected.
TEST_P(TransportScreenshots, QueuePageWithSeventeenSongs) {
    test::awaitTask(engine->setPlayQueue(songs, 0, 4));
    test::awaitTask(engine->pause());
    show("PlayQueuePanel { anchors.fill: parent }", 460, 1200);
    QQuickItem* page = view->find(QStringLiteral("playQueuePage"));
    ASSERT_NE(page, nullptr);
    auto* controller = page->property("controller").value<PlayQueueController*>();
    ASSERT_NE(controller, nullptr);
    controller->clickRow(3);
    isShiftHeld() = true;
    controller->clickRow(5);
    isShiftHeld() = false;
    expectRows(view->find(QStringLiteral("playQueueList")), 17);
    QList<QQuickItem*> texts;
    test::collectTexts(page, &texts);
    QStringList shown;
    for (QQuickItem* text : texts)
        shown.append(text->property("text").toString());
    for (const SongPtr& song : songs)
        EXPECT_TRUE(shown.contains(getTitle(song))) << getTitle(song).toStdString();
    test::expectInside(*view, page);
    save(QStringLiteral("queue_page_17"), 800);  // the covers decode off the UI thread

    // Real pointer input: a click selects only its row; dragging row 0 onto row 3 moves it
    // there and keeps the current song current.
    const auto rowCentre = [](int row) { return QPoint(230, 60 + row * 64 + 32); };
    QTest::mouseClick(&view->window(), Qt::LeftButton, Qt::NoModifier, rowCentre(7));
    EXPECT_EQ(controller->selectedRows(), QList<int>{7});
    const SongPtr current = engine->currentSongNotifier().value();
    const SongPtr dragged = engine->playQueue()[0];
    QTest::mousePress(&view->window(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(&view->window(), rowCentre(0) + QPoint(0, step * 3 * 64 / 12));
    QTest::mouseRelease(&view->window(), Qt::LeftButton, Qt::NoModifier, rowCentre(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->playQueue()[3] == dragged; }, 2000));
    EXPECT_EQ(engine->playQueue()[engine->currentIndex()], current);
    EXPECT_EQ(controller->selectedCount(), 0);

    // The play button on a hovered cover plays that entry from its start.
    QTest::mouseMove(&view->window(), QPoint(40, rowCentre(10).y()));
    QQuickItem* hoverPlay = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (hoverPlay = view->find(QStringLiteral("hoverPlay"))) != nullptr; }, 2000));
    const SongPtr hovered = engine->playQueue()[10];
    view->click(hoverPlay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->currentSongNotifier().value() == hovered; }, 3000));
    // The song becomes current before the engine has opened it and plays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->isPlayingNotifier().value(); }, 3000));
    test::awaitTask(engine->pause());

    // Enter on a focused row opens the entry's options; "Remove" takes that song out.
    QQuickItem* list = view->find(QStringLiteral("playQueueList"));
    QQuickItem* focusRow = nullptr;
    for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems())
        if (item->objectName() == QLatin1String("playQueueRow") && item->property("index").toInt() == 6)
            focusRow = item;
    ASSERT_NE(focusRow, nullptr);
    const SongPtr removed = engine->playQueue()[6];
    focusRow->forceActiveFocus();
    QTest::keyClick(&view->window(), Qt::Key_Return);
    QQuickItem* removeEntry = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (removeEntry = view->find(QStringLiteral("option_remove"))) != nullptr; }));
    QTest::qWait(300);
    for (const char* key : {"option_playNow", "option_playNext", "option_addToPlaylist", "option_songInfo"})
        EXPECT_NE(view->find(QString::fromLatin1(key)), nullptr) << key;
    view->click(removeEntry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->playQueue().contains(removed); }, 3000));
    EXPECT_EQ(engine->playQueue().size(), 16);
}

TEST_P(TransportScreenshots, PhonePlayBarAndSheet) {
    show("PortraitView { anchors.fill: parent }", 400, 800);
    EXPECT_EQ(view->find(QStringLiteral("playBar")), nullptr) << "no song, no bar";
    ASSERT_TRUE(playFrom(0));
    QQuickItem* bar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (bar = view->find(QStringLiteral("playBar"))) != nullptr; }));
    EXPECT_EQ(bar->height(), 50);
    EXPECT_EQ(textOf("marqueeText"), getTitle(songs[0]) + " - " + getArtist(songs[0]));
    // The text scrolls inside its box (clipped), which lies inside the bar, inside the window.
    QQuickItem* marquee = view->find(QStringLiteral("playBarMarquee"));
    ASSERT_NE(marquee, nullptr);
    EXPECT_TRUE(marquee->property("scrolls").toBool());
    EXPECT_TRUE(marquee->clip());
    const QRectF barBox = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    EXPECT_TRUE(barBox.contains(marquee->mapRectToScene(QRectF(0, 0, marquee->width(), marquee->height()))));
    EXPECT_TRUE(QRectF(0, 0, 400, 800).contains(barBox));
    save(QStringLiteral("phone_play_bar_1"), 30);
    const double first = engine->getPosition().count();
    save(QStringLiteral("phone_play_bar_2"), 300);
    EXPECT_GT(engine->getPosition().count(), first);

    // In the light and dark themes the glass is opaque, so the rows beneath never show
    // through the title: its base is whole, and the drawn colour is the tint over it.
    QQuickItem* glass = view->find(QStringLiteral("playBarGlass"));
    ASSERT_NE(glass, nullptr);
    for (const ThemeType theme : {ThemeType::light, ThemeType::dark}) {
        SCOPED_TRACE(int(theme));
        mainPageThemeNotifier().setValue(theme);
        colorManager().updateColors();
        const QColor tint = colorManager().glassColor()->value();
        QColor base;
        const auto over = [&](int top, int below) { return qRound(top * tint.alphaF() + below * (1 - tint.alphaF())); };
        QColor drawn;
        // The tint and the base change with an animation: wait until the drawn colour is
        // the tint over the base; a bar that lets the rows through never gets there, and the
        // checks below say how far it is.
        (void)QTest::qWaitFor(
            [&] {
                base = glass->property("color").value<QColor>();
                drawn = test::colorAt(*view, glass, {glass->width() / 2, 6});
                return std::abs(drawn.red() - over(tint.red(), base.red())) <= 3 &&
                       std::abs(drawn.green() - over(tint.green(), base.green())) <= 3 &&
                       std::abs(drawn.blue() - over(tint.blue(), base.blue())) <= 3;
            },
            3000);
        EXPECT_DOUBLE_EQ(base.alphaF(), 1.0) << base.name(QColor::HexArgb).toStdString();
        EXPECT_LE(std::abs(drawn.red() - over(tint.red(), base.red())), 3) << drawn.name().toStdString();
        EXPECT_LE(std::abs(drawn.green() - over(tint.green(), base.green())), 3) << drawn.name().toStdString();
        EXPECT_LE(std::abs(drawn.blue() - over(tint.blue(), base.blue())), 3) << drawn.name().toStdString();
        save(QStringLiteral("phone_play_bar_%1").arg(theme == ThemeType::light ? "light" : "dark"), 30);
    }
    mainPageThemeNotifier().setValue(ThemeType::vivid);
    colorManager().updateColors();

    view->click(view->find(QStringLiteral("playBarQueueButton")));
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = view->find(QStringLiteral("playQueueSheetList"))) != nullptr; }));
    QTest::qWait(400);
    expectRows(sheet, 17);
    EXPECT_EQ(textOf("playQueueTitle"), tr("Play Queue", "播放列表"));
    // The sheet lies inside the window with its whole header; its list scrolls (rows at its
    // lower edge are cut).
    QQuickItem* sheetBody = view->find(QStringLiteral("playQueueSheet"));
    ASSERT_NE(sheetBody, nullptr);
    EXPECT_TRUE(QRectF(0, 0, 400, 800.5)
                    .contains(sheetBody->mapRectToScene(QRectF(0, 0, sheetBody->width(), sheetBody->height()))));
    test::expectInside(*view, test::findVisible(sheetBody, QStringLiteral("playQueueTopBar")));
    save(QStringLiteral("phone_queue_sheet"));
}

TEST_P(TransportScreenshots, BigPlayBarAndSleepTimer) {
    test::awaitTask(engine->setPlayQueue(songs, 0, 5));
    test::awaitTask(engine->pause());  // the short song stays current
    show(R"(Column {
                y: 40; spacing: 30; anchors.horizontalCenter: parent.horizontalCenter
                BigPlayBar { objectName: "wideBar"; width: 750 }
                BigPlayBar { objectName: "narrowBar"; width: 450 }
            }
            Component.onCompleted: TransportLayer.displayTimedPauseSetting())",
         900, 800);
    QQuickItem* wide = view->find(QStringLiteral("wideBar"));
    QQuickItem* narrow = view->find(QStringLiteral("narrowBar"));
    ASSERT_TRUE(wide && narrow);
    EXPECT_TRUE(wide->property("showsButtons").toBool());
    EXPECT_FALSE(narrow->property("showsButtons").toBool());
    QTest::qWait(400);
    for (const char* name : {"sleepTimerClose", "sleepTimerConfirm", "pauseAfterSwitch", "hoursWheel"})
        EXPECT_NE(view->find(QString::fromLatin1(name)), nullptr) << name;
    QList<QQuickItem*> texts;
    test::collectTexts(view->root(), &texts);
    QStringList shown;
    for (QQuickItem* text : texts)
        shown.append(text->property("text").toString());
    for (const QString& expected : {tr("Pause After Current Track", "播完整首歌再关闭"), tr("Close", "关闭"),
                                    tr("Confirm", "确认"), getTitle(songs[5])})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString();
    test::expectInside(*view, view->root());
    save(QStringLiteral("big_play_bar_and_sleep_timer"));

    // Confirming 1:02:03 on the wheels starts the countdown once the sheet has closed.
    SleepTimer& timer = SleepTimer::instance();
    EXPECT_FALSE(timer.running());
    view->find(QStringLiteral("hoursWheel"))->setProperty("currentIndex", 1);
    view->find(QStringLiteral("minutesWheel"))->setProperty("currentIndex", 2);
    view->find(QStringLiteral("secondsWheel"))->setProperty("currentIndex", 3);
    view->click(view->find(QStringLiteral("sleepTimerConfirm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer.running(); }, 2000));
    EXPECT_EQ(timer.remainTimes(), 3723);
    EXPECT_EQ(view->find(QStringLiteral("sleepTimerSheet")), nullptr);
    // Reopened, it stands still; "Close" ends the countdown.
    TransportLayer::instance().displayTimedPauseSetting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("sleepTimerClose")) != nullptr; }, 2000));
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(view->find(QStringLiteral("hoursWheel"))->property("currentIndex").toInt(), 1);
    QTest::qWait(150);
    view->click(view->find(QStringLiteral("sleepTimerClose")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("sleepTimerSheet")) == nullptr; }, 2000));
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.remainTimesText(), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, TransportScreenshots, ::testing::Values("en", "zh"));
