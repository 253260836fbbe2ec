// The settings page's rules: which tiles show for each source and form, the switches and
// choices that survive a restart, the refusals while the library is busy, switching the
// source, and clearing the caches under the loading overlay; then the page driven through
// its window: tiles open their dialogs, a choice in the source, theme and language dialogs
// takes effect (and the page follows), Check Update offers a newer release from the feed.

#include "await_task.h"
#include "dialog_driver.h"
#include "fake_http_server.h"
#include "fake_media_player.h"
#include "fake_stream_client.h"
#include "playback_engine_access.h"
#include "qml_test_view.h"
#include "scoped_value.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "core/center_message.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "playback/mpv_player.h"
#include "playback/playback_engine.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "settings/playback_settings.h"
#include "settings/setting.h"
#include "settings/theme_state.h"
#include "settings/view_settings.h"
#include "shell/color_manager.h"
#include "shell/dialogs.h"
#include "shell/layer.h"
#include "shell/layers_manager.h"
#include "views/settings/settings_list_controller.h"
#include "views/settings/update_checker.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

QCoro::Task<bool> answer(bool value) { co_return value; }

class SettingsList : public test::TempAppDir {
protected:
    void SetUp() override {
        // The base goes first because config() and setting() are loaded next, and the tests later
        // read config.json and setting.json through path().
        TempAppDir::SetUp();
        test::awaitTask(config().load());
        test::awaitTask(setting().load());
        setSourceType(SourceType::local);
        setLibrary(std::make_shared<Library>());
        isLibraryBusy() = false;
        test::services().dialogStandIns() = {};
        test::services().dialogStandIns().confirm = [this](QString title) {
            confirmTitles << title;
            return answer(confirmAnswer);
        };
        // The screens' engine, over a fake player, holds a song: a cleared queue is empty.
        test::services().setEngine(engine);
        SongTags tags;
        tags.title = QStringLiteral("Queued");
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(engine.appendSongs({std::make_shared<Song>(tags, path("music/queued.mp3"))}));
        // The context object bounds the connection's life: when the fixture goes, the lambda can
        // no longer be called. Only the text is kept; the signal's int is ignored.
        QObject::connect(&centerMessages(), &CenterMessages::shown, &context,
                         [this](const QString& text, int) { messages << text; });
    }
    void TearDown() override {
        // Library work can go on after the call that started it has returned, so it gets up to
        // five seconds to end before the globals below are put back. Without this wait it could
        // run on into the next test.
        EXPECT_TRUE(QTest::qWaitFor([] { return !isLibraryBusy(); }, 5000));
        // The confirm lambda captures this fixture, so it must be gone before the fixture is
        // destroyed.
        test::services().dialogStandIns() = {};
        // The source switching test leaves global state behind; dropping the client and going back
        // to local lets the next test start without a server.
        streamClient() = nullptr;
        setSourceType(SourceType::local);
        isLibraryBusy() = false;
    }

    // With no throttling, equal messages in quick succession all arrive. BusyLibraryRefusals needs
    // this, since it counts the same refusal five times.
    ScopedValue<std::chrono::milliseconds> throttle{CenterMessages::throttle, 0ms};
    // Tells something only because SetUp queues a song: the queue is empty only after something
    // has cleared it.
    bool queueCleared() const { return engine.playQueue().isEmpty(); }

    // Not the engine that audioHandler() returns; the control center test works with that one
    // instead.
    PlaybackEngine engine{std::make_unique<test::FakeMediaPlayer>()};
    bool confirmAnswer = true;
    QStringList confirmTitles;
    QStringList messages;
    // Declared last, so it is destroyed first and cuts the connections while messages and the
    // other members they write to still exist.
    QObject context;
};

// One full list in display order is the reference; each source and form removes keys from it, so
// the comparisons check the order as well as the presence of tiles.
TEST_F(SettingsList, TilesFollowTheSourceAndTheForm) {
    const QStringList all{"switchSource",
                          "manageServers",
                          "manageMusicFolders",
                          "synchronizeLibrary",
                          "clearCache",
                          "theme",
                          "language",
                          "fonts",
                          "controlCenterLyrics",
                          "waveScrollEffect",
                          "equalizer",
                          "autoPlayOnStartup",
                          "closeAction",
                          "checkUpdate",
                          "viewLog",
                          "about"};
    for (SourceType source :
         {SourceType::local, SourceType::webdav, SourceType::navidrome, SourceType::emby, SourceType::feiniu}) {
        SCOPED_TRACE(sourceTypeName(source).toStdString());
        setSourceType(source);
        // Streaming sources have no music folders to manage, which is the one difference between
        // the sources: 16 tiles with folders, 15 without.
        const bool folders = !isStreamSourceType(source);
        // A new controller for each source, so the big picture form set at the end of one round
        // does not carry over to the next.
        SettingsListController list(test::services());
        QStringList expected = all;
        if (!folders)
            expected.removeAll("manageMusicFolders");
        EXPECT_EQ(list.tileKeys(), expected);
        EXPECT_EQ(list.tileCount(), folders ? 16 : 15);
        EXPECT_EQ(list.tiles().size(), expected.size());

        // The form's rule comes on top of the source's rule: fonts and about go too, which leaves
        // 14 tiles with folders and 13 without.
        list.setBigPicture(true);
        expected.removeAll("fonts");
        expected.removeAll("about");
        EXPECT_EQ(list.tileKeys(), expected);
    }
}

// Runs a table of tiles through activate() and checks all four possible effects for each one, so a
// tile that does its own job and also triggers another's fails.
TEST_F(SettingsList, EachTileDoesItsOwnThing) {
    using D = SettingsListController::Dialog;
    SettingsListController list(test::services());
    QSignalSpy dialogs(&list, &SettingsListController::dialogRequested);
    QSignalSpy updateChecks(&list, &SettingsListController::updateCheckRequested);
    const LayerPtr settings = layersManager().getRootLayer(QStringLiteral("settings"));
    // Reads the top detail page of the settings layer and pops it again, so the next case starts
    // from an empty stack. An empty stack gives an empty string, which equals the table's default
    // for tiles that open no page.
    const auto openedDetail = [&]() -> QString {
        const QList<LayerPtr> stack = layersManager().detailStackOf(settings.get());
        if (stack.isEmpty())
            return {};
        // The name is copied out before the pop removes the layer.
        const QString item = std::get<QString>(stack.last()->item());
        test::awaitTask(layersManager().popDetail(QStringLiteral("settings")));
        return item;
    };
    confirmAnswer = false;  // the confirmations are declined: nothing is synchronised or cleared
    const auto& t = getAppLocalizations();
    // What tapping each tile does: the dialog asked of the page, the confirmation asked,
    // the detail page opened, or an update check.
    const struct {
        // An empty dialog, confirm or detail means that this effect must not happen. The last row,
        // an unknown key, expects none of them, and activate() has to ignore it.
        const char* key;
        std::optional<D> dialog;
        QString confirm;
        QString detail;
        bool checksForUpdate = false;
    } cases[] = {
        {"switchSource", D::source, {}, {}},
        {"manageServers", D::servers, {}, {}},
        {"manageMusicFolders", D::musicFolders, {}, {}},
        {"synchronizeLibrary", std::nullopt, t.synchronizeLibrary(), {}},
        {"clearCache", std::nullopt, t.clear(), {}},
        {"theme", D::theme, {}, {}},
        {"language", D::language, {}, {}},
        {"fonts", std::nullopt, {}, "font_picker"},
        {"controlCenterLyrics", std::nullopt, {}, {}},
        {"waveScrollEffect", std::nullopt, {}, {}},
        {"equalizer", D::equalizer, {}, {}},
        {"autoPlayOnStartup", std::nullopt, {}, {}},
        {"closeAction", std::nullopt, {}, {}},
        {"checkUpdate", std::nullopt, {}, {}, true},
        {"viewLog", D::log, {}, {}},
        {"about", std::nullopt, {}, "about"},
        {"noSuchTile", std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The spies and the titles are emptied for each case, so the sizes checked below count
        // this tile's effects alone.
        dialogs.clear();
        updateChecks.clear();
        confirmTitles.clear();
        list.activate(QString::fromLatin1(c.key));
        // A library still busy from one tile would make the next one refuse, so each case waits
        // for it to be idle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !isLibraryBusy(); }, 5000));
        // Has to be fatal, because the next check reads the first recorded signal.
        ASSERT_EQ(dialogs.size(), c.dialog ? 1 : 0);
        if (c.dialog) {
            EXPECT_EQ(dialogs[0][0].value<D>(), *c.dialog);
        }
        EXPECT_EQ(confirmTitles, c.confirm.isEmpty() ? QStringList() : QStringList{c.confirm});
        EXPECT_EQ(openedDetail(), c.detail);
        EXPECT_EQ(updateChecks.size(), c.checksForUpdate ? 1 : 0);
    }
    // The clearCache tile was among the cases but its question was declined, so the queued song
    // must still be there.
    EXPECT_FALSE(queueCleared());

    // Switch Source is refused while the library is busy; the other dialogs still open.
    isLibraryBusy() = true;
    dialogs.clear();
    list.activate(QStringLiteral("switchSource"));
    list.activate(QStringLiteral("theme"));
    // Two activations but one signal: the refused source dialog emits nothing. The messages were
    // never cleared in this test, so the check after this also shows that no earlier case produced
    // one.
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0][0].value<D>(), D::theme);
    EXPECT_EQ(messages, QStringList{t.syncingLibraryTryAgainLater()});
    isLibraryBusy() = false;

    // The switch tiles flip their settings; the others have none.
    EXPECT_EQ(list.switchValue("controlCenterLyrics"), &controlCenterLyricsNotifier());
    EXPECT_EQ(list.switchValue("waveScrollEffect"), &lyricWaveEnabledNotifier());
    EXPECT_EQ(list.switchValue("autoPlayOnStartup"), &autoPlayOnStartupNotifier());
    EXPECT_EQ(list.switchValue("closeAction"), &exitOnCloseNotifier());
    // The checks above compare addresses, so a tile must hand out the shared notifier itself and
    // not a copy. A tile without a switch gives null.
    EXPECT_EQ(list.switchValue("theme"), nullptr);
}

// Changes every choice through the controller, spoils the values in memory, loads the settings
// again and expects the choices back. Only the file can have carried them.
TEST_F(SettingsList, ChoicesSurviveARestart) {
    SettingsListController list(test::services());
    struct Switch {
        const char* key;
        // A reference, so setting it changes the application's own notifier.
        Notifier<bool>& value;
    };
    const Switch switches[] = {{"controlCenterLyrics", controlCenterLyricsNotifier()},
                               {"waveScrollEffect", lyricWaveEnabledNotifier()},
                               {"autoPlayOnStartup", autoPlayOnStartupNotifier()},
                               {"closeAction", exitOnCloseNotifier()}};
    QList<bool> flipped;
    for (const Switch& s : switches) {
        // Flipping the present value, rather than setting a fixed one, guarantees a real change
        // whatever the default is.
        flipped << !s.value.value();
        s.value.setValue(flipped.last());
        // The order a switch tile needs: the notifier changes first, then switchChanged() is told
        // which key to save.
        list.switchChanged(QString::fromLatin1(s.key));
    }
    list.setLanguage("zh");
    // The themes are passed as the number of their enum value.
    list.setMainPageTheme(int(ThemeType::dark));
    list.setLyricsPageTheme(int(ThemeType::light));
    // The size has one decimal and two trailing spaces, even at zero.
    EXPECT_EQ(list.cacheSizeText(), "0.0MB  ");

    // A new run: the values in memory start from their defaults and the file is read.
    for (const Switch& s : switches)
        s.value.setValue(!s.value.value());
    // These differ from what was chosen above (an empty locale, vivid instead of dark and light),
    // so a load that restored nothing would fail the checks below.
    localeNotifier().setValue(QString());
    mainPageThemeNotifier().setValue(ThemeType::vivid);
    lyricsPageThemeNotifier().setValue(ThemeType::vivid);
    test::awaitTask(setting().load());
    // The order of flipped is that of switches, so one index serves both; the key is printed to
    // name the switch that failed.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(switches[i].value.value(), flipped[i]) << switches[i].key;
    EXPECT_EQ(localeNotifier().value(), "zh");
    EXPECT_EQ(mainPageThemeNotifier().value(), ThemeType::dark);
    EXPECT_EQ(lyricsPageThemeNotifier().value(), ThemeType::light);
    // The locale is global, so English is put back for the tests that follow.
    localeNotifier().setValue("en");
}

TEST_F(SettingsList, ControlCenterLyricsTurnedOffGivesTheTitleBack) {
    // The mpv null output plays to no device, so a machine without sound can run this. It is set
    // before audioHandler() is first used in the test.
    MpvPlayer::extraOptions = {{"ao", "null"}};
    PlaybackEngine& handler = audioHandler();
    SongTags tags;
    tags.title = QStringLiteral("Night Drive");
    const SongPtr song = std::make_shared<Song>(tags, QStringLiteral("/music/night.flac"));
    // Sets the song directly, without playing it, because the update expected below has to name
    // the current song.
    PlaybackEngineTestAccess::setCurrentSong(handler, song);
    // The optional keeps two cases apart: no lyric at all, which shows the song's own title, and a
    // lyric line that happens to be empty.
    QList<std::pair<SongPtr, std::optional<QString>>> published;
    QObject::connect(&handler, &PlaybackEngine::serviceMediaItemUpdated, &context,
                     [&](SongPtr item, std::optional<QString> lyric) {
                         published.append({item, lyric});
                     });
    SettingsListController list(test::services());
    controlCenterLyricsNotifier().setValue(true);
    list.switchChanged("controlCenterLyrics");
    EXPECT_TRUE(published.isEmpty()) << "turned on: the next lyric line shows";
    controlCenterLyricsNotifier().setValue(false);
    list.switchChanged("controlCenterLyrics");
    // Turning the switch off sends exactly one update at once, for the current song and without a
    // lyric. Waiting for the next lyric line would not do, as none is shown any more.
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0].first, song);
    EXPECT_EQ(published[0].second, std::nullopt);
    // Compares the raw text, so the file must be written by the time switchChanged() returns, with
    // no space after the colon.
    EXPECT_TRUE(test::readAll(path("setting.json")).contains(R"("controlCenterLyrics":false)"));
    // The handler is not the fixture's own, so the song is taken out of it again.
    PlaybackEngineTestAccess::setCurrentSong(handler, nullptr);
}

// confirmAnswer stays true here, so a refusal comes from the busy library and not from a declined
// question.
TEST_F(SettingsList, BusyLibraryRefusals) {
    SettingsListController list(test::services());
    const QString refusal = getAppLocalizations().syncingLibraryTryAgainLater();
    isLibraryBusy() = true;
    EXPECT_TRUE(list.refuseWhileBusy());
    EXPECT_FALSE(test::awaitTask(list.clearCache()));
    EXPECT_FALSE(test::awaitTask(list.switchSource("webdav")));
    EXPECT_TRUE(confirmTitles.isEmpty()) << "both refuse before asking";
    EXPECT_FALSE(queueCleared());
    EXPECT_FALSE(list.refuseServerWhileBusy("navidrome")) << "only the active source's server refuses";
    EXPECT_TRUE(list.refuseServerWhileBusy("local"));
    test::awaitTask(list.synchronize());
    EXPECT_EQ(confirmTitles, QStringList{getAppLocalizations().synchronizeLibrary()}) << "asks, then refuses";
    // The five are refuseWhileBusy, clearCache, switchSource, refuseServerWhileBusy for local, and
    // synchronize. The call for navidrome adds none.
    EXPECT_EQ(messages, QStringList(5, refusal));
    EXPECT_EQ(sourceType(), SourceType::local);
    // TearDown waits for an idle library and would fail after five seconds if this stayed set.
    isLibraryBusy() = false;
}

TEST_F(SettingsList, SwitchingTheSource) {
    SettingsListController list(test::services());
    // Records what the switch asks the factory for: the kind of server and the login, in order.
    QList<std::pair<SourceType, ServerCredentials>> created;
    // Sets the factories to a copy of themselves, just so that the originals come back when the
    // test ends. The replacement below is then undone without more code.
    ScopedValue<ClientFactories> factories{clientFactories(), clientFactories()};
    clientFactories().createStreamClient = [&](SourceType kind, const ServerCredentials& login) {
        created.append({kind, login});
        return std::make_shared<test::FakeStreamClient>(kind);
    };
    *config().fieldsOf(SourceType::emby).baseUrl = QStringLiteral("http://127.0.0.1:9/emby");
    *config().fieldsOf(SourceType::emby).username = QStringLiteral("listener");

    EXPECT_FALSE(test::awaitTask(list.switchSource("local"))) << "the active source: nothing happens";
    confirmAnswer = false;
    EXPECT_FALSE(test::awaitTask(list.switchSource("emby")));
    // A declined question must leave the source as it was, not switch it and then go back.
    EXPECT_EQ(sourceType(), SourceType::local);

    confirmAnswer = true;
    struct Case {
        const char* kind;
        SourceType source;
        // Whether a stream client must exist after the switch. Emby has a saved address and user
        // name; navidrome has none here, so it is selected without a client.
        bool client;
    };
    // The order matters: webdav follows emby, so the check for no client also shows that emby's
    // client is dropped on leaving.
    for (const Case& c : {Case{"navidrome", SourceType::navidrome, false}, Case{"emby", SourceType::emby, true},
                          Case{"webdav", SourceType::webdav, false}}) {
        SCOPED_TRACE(c.kind);
        created.clear();
        // The previous round's switch may still be loading the library, and a busy library refuses
        // to switch.
        ASSERT_TRUE(QTest::qWaitFor([] { return !isLibraryBusy(); }, 5000));
        EXPECT_TRUE(test::awaitTask(list.switchSource(c.kind)));
        EXPECT_EQ(sourceType(), c.source);
        // The same controller is used throughout, so its count has to follow the source by itself.
        EXPECT_EQ(list.tileCount(), isStreamSourceType(c.source) ? 15 : 16);
        EXPECT_EQ(streamClient() != nullptr, c.client);
        if (c.client) {
            // Exactly one client is made, with the address and user name from the config and an
            // empty password, as none was set.
            EXPECT_EQ(created, (QList<std::pair<SourceType, ServerCredentials>>{
                                   {SourceType::emby, {"http://127.0.0.1:9/emby", "listener", ""}}}));
        }
        // The config may reach the disk after switchSource() has finished, so the file is read
        // again until it names the new source.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QJsonDocument::fromJson(test::readAll(path("config.json"))).object().value("sourceType") ==
                       QString::fromLatin1(c.kind);
            },
            5000));
    }
}

TEST_F(SettingsList, ClearingTheCacheEmptiesTheSourcesCaches) {
    SettingsListController list(test::services());
    const QStringList dirs{getCachesPath(SourceType::local), getPicturesPath(SourceType::local),
                           getLrcPath(SourceType::local)};
    // The files lie in a subfolder, so clearing must reach below the top level of each directory.
    for (const QString& dir : dirs)
        test::writeAll(dir + "/some/file.bin", "bytes");
    // Set by hand, independent of the few bytes written above; 12.34 shows as 12.3 with one
    // decimal.
    cacheSizeNotifier().setValue(12.34);
    EXPECT_EQ(list.cacheSizeText(), "12.3MB  ");

    confirmAnswer = false;
    EXPECT_FALSE(test::awaitTask(list.clearCache()));
    // Declined: the file and the queue must both be untouched.
    EXPECT_TRUE(QFileInfo::exists(dirs[0] + "/some/file.bin"));
    EXPECT_FALSE(queueCleared());

    confirmAnswer = true;
    bool overlaySeen = false;
    // Only ever turns true: the overlay has gone again by the time the task ends, so its brief
    // appearance has to be remembered.
    QObject::connect(&centerMessages(), &CenterMessages::loadingChanged, &context,
                     [&](bool up) { overlaySeen = overlaySeen || up; });
    EXPECT_TRUE(test::awaitTask(list.clearCache()));
    // Two titles, one for the declined attempt and one for the accepted one: each call asks anew.
    EXPECT_EQ(confirmTitles, (QStringList{getAppLocalizations().clear(), getAppLocalizations().clear()}));
    EXPECT_TRUE(overlaySeen);
    EXPECT_FALSE(centerMessages().isLoading());
    EXPECT_TRUE(queueCleared());
    for (const QString& dir : dirs)
        EXPECT_FALSE(QFileInfo::exists(dir + "/some/file.bin")) << dir.toStdString();
    // The size was 12.34 before, so the notifier must have been updated after the files were
    // removed.
    EXPECT_EQ(list.cacheSizeText(), "0.0MB  ");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Siblings are drawn in order, so dialogs lie over the page and the center overlay lies over both.
// The page has its own item because the dialog layer takes it as its backdrop.
const QByteArray kPageWindow = R"(
    import QtQuick
    import Vestrel
    Item {
        Item { id: pages; anchors.fill: parent; SettingsPage { anchors.fill: parent } }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        CenterOverlayLayer { anchors.fill: parent }
    })";

// The page in its window, driven as a user would.
class SettingsPageUse : public SettingsList {
protected:
    void SetUp() override {
        SettingsList::SetUp();
        // Set before the window is made, since the tests compare English texts.
        localeNotifier().setValue(QStringLiteral("en"));
        view = std::make_unique<test::QmlTestView>(kPageWindow, 1280, 800);
        ASSERT_TRUE(view->ok());
    }
    void TearDown() override {
        // The window goes first, while the services and globals its items are bound to are still
        // in place.
        view.reset();
        SettingsList::TearDown();
        localeNotifier().setValue(QStringLiteral("en"));
        mainPageThemeNotifier().setValue(ThemeType::vivid);
        // Follows the theme change, so that the colors are worked out again for the vivid theme.
        colorManager().updateColors();
    }
    // Clicks a tile (scrolled into view first) and returns the dialog panel it opens.
    QQuickItem* openFromTile(const QString& key) {
        QQuickItem* list = view->find(QStringLiteral("settingsList"));
        QQuickItem* tile = view->find("settingsTile_" + key);
        // A missing item gives null, so the caller's assertion fails instead of the test crashing.
        if (!list || !tile)
            return nullptr;
        // Measured in the list's content, so the result does not depend on how far the list is
        // scrolled.
        const double y = tile->mapToItem(list->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
        // Leaves 100 pixels above the tile: one at 900 scrolls to 800, while one at 40 would give
        // -60 and is held at 0.
        list->setProperty("contentY", std::max(0.0, y - 100));
        QTest::qWait(20);
        view->click(tile);
        return test::waitForOpenDialogPanel(*view);
    }
    void close(QQuickItem* panel) {
        test::tapOutsideDialogPanel(*view, panel);
        EXPECT_TRUE(test::waitUntilDialogsGone(*view));
    }
    QString text(const QString& objectName) const {
        QQuickItem* item = view->find(objectName);
        // A missing item gives a text that no label has, so the comparison fails with a readable
        // message.
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    // Short transitions keep the waits for opening and closing dialogs brief; the old duration
    // returns with the fixture.
    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    std::unique_ptr<test::QmlTestView> view;
};

TEST_F(SettingsPageUse, SwitchingTheSourceFromItsDialog) {
    QQuickItem* panel = openFromTile("switchSource");
    ASSERT_NE(panel, nullptr);
    view->click(view->find("choice_local"));  // the active source: nothing happens
    confirmAnswer = false;
    view->click(view->find("choice_webdav"));
    // Nothing signals that a switch did not happen, so a wrong one gets a moment to show itself.
    QTest::qWait(50);
    EXPECT_EQ(sourceType(), SourceType::local);
    ASSERT_NE(view->find("sourceDialog"), nullptr) << "declined: the dialog stays";

    confirmAnswer = true;
    view->click(view->find("choice_navidrome"));
    EXPECT_TRUE(test::waitUntilDialogsGone(*view)) << "switched: the dialog closes";
    EXPECT_EQ(sourceType(), SourceType::navidrome);
    // The open page drops the folders tile and counts 15 instead of 16 without being opened again.
    EXPECT_EQ(view->find("settingsTile_manageMusicFolders"), nullptr);
    EXPECT_EQ(text("settingsHeaderCount"), "15 in total");
}

TEST_F(SettingsPageUse, ThemeAndLanguageTakeEffectAtOnce) {
    QQuickItem* panel = openFromTile("theme");
    ASSERT_NE(panel, nullptr);
    view->click(view->find("mainTheme_darkMode"));
    EXPECT_EQ(mainPageThemeNotifier().value(), ThemeType::dark);
    // The check mark has to move in the dialog that is still open, which is why the row is looked
    // up after the click.
    EXPECT_TRUE(view->find("mainTheme_darkMode")->findChild<QQuickItem*>("rowCheck")->isVisible());
    close(panel);

    panel = openFromTile("language");
    ASSERT_NE(panel, nullptr);
    view->click(view->find("language_zh"));
    EXPECT_EQ(localeNotifier().value(), "zh");
    EXPECT_EQ(text("settingsHeaderTitle"), QString::fromUtf8("设置")) << "the page follows the language";
    close(panel);

    // Read once after both dialogs, so this also shows that saving the language kept the theme.
    const QByteArray saved = test::readAll(path("setting.json"));
    EXPECT_TRUE(saved.contains(R"("mainPageTheme":"dark")")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"("language":"zh")")) << saved.toStdString();
}

TEST_F(SettingsPageUse, CheckUpdateOffersANewerRelease) {
    test::FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.setHandler([](const test::RecordedRequest&) {
        return test::ScriptedResponse::json(QJsonObject{{"tag_name", "v9.0.0"}, {"body", "Everything is new"}});
    });
    // Has to be in place before the tile is clicked, because the click starts the request. The
    // server answers every path with the same release.
    ScopedValue<QString> feed{UpdateChecker::feedUrl, server.url("/latest")};
    QQuickItem* panel = openFromTile("checkUpdate");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text("updateTag"), "v9.0.0");
    EXPECT_EQ(text("updateNotes"), "Everything is new");
    view->click(view->find("cancelButton"));
    EXPECT_TRUE(test::waitUntilDialogsGone(*view));
    // One click makes one request; opening and cancelling the dialog must not ask the feed again.
    EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
