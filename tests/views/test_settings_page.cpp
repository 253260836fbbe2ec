// The settings page driven through its window as a user would: tiles open their dialogs,
// a choice in the source, theme and language dialogs takes effect (and the page follows),
// and Check Update offers a newer release from the feed in its dialog.

#include "await_task.h"
#include "dialog_driver.h"
#include "fake_http_server.h"
#include "qml_test_view.h"
#include "scoped_value.h"
#include "temp_app_dir.h"

#include "collections/loader.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "settings/setting.h"
#include "settings/theme_state.h"
#include "shell/color_manager.h"
#include "shell/dialogs.h"
#include "views/update_checker.h"
#include "views/view_hooks.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Loads the page into a QML window, clicks items found by object name, and checks both the global
// state and what the page then shows. The source, theme, language and hooks are global, so the
// fixture sets up what the page reads before it creates the window and puts values back after
// destroying it. Confirmation questions go to a hook that answers from a fixture field. In the
// window, the dialog layer comes after the page and so lies above it.
const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    Item {
        Item { id: pages; anchors.fill: parent; SettingsPage { anchors.fill: parent } }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        CenterOverlayLayer { anchors.fill: parent }
    })";

QCoro::Task<bool> answer(bool value) { co_return value; }

class SettingsPageUse : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        // Loading comes before the assignments below, so stored values can't overwrite the source
        // and language the tests start from.
        test::awaitTask(config().load());
        test::awaitTask(setting().load());
        setSourceType(SourceType::local);
        setLibrary(std::make_shared<Library>());
        localeNotifier().setValue(QStringLiteral("en"));
        viewHooks() = {};
        viewHooks().confirm = [this](QString) { return answer(confirmAnswer); };
        view = std::make_unique<test::QmlTestView>(kWindow, 1280, 800);
        ASSERT_TRUE(view->ok());
    }
    void TearDown() override {
        // The window goes first, so no page is left to react while the globals are put back.
        view.reset();
        // Switching the source can leave library work running; it has to end before the source is
        // reset.
        EXPECT_TRUE(QTest::qWaitFor([] { return !isLibraryBusy(); }, 5000));
        // The confirm hook captures this fixture, so it must not outlive it.
        viewHooks() = {};
        setSourceType(SourceType::local);
        localeNotifier().setValue(QStringLiteral("en"));
        mainPageThemeNotifier().setValue(ThemeType::vivid);
        colorManager().updateColors();
    }
    // Clicks a tile (scrolled into view first) and returns the dialog panel it opens.
    QQuickItem* openFromTile(const QString& key) {
        QQuickItem* list = view->find(QStringLiteral("settingsList"));
        QQuickItem* tile = view->find("settingsTile_" + key);
        // The tile is looked up before scrolling, so it must already exist in the list; a null
        // result fails the caller's assertion.
        if (!list || !tile)
            return nullptr;
        // Content coordinates don't depend on the current scroll offset. A tile at y 640 scrolls
        // the list to 540, leaving 100 pixels above it, while one at y 60 is clamped to 0.
        const double y = tile->mapToItem(list->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
        list->setProperty("contentY", std::max(0.0, y - 100));
        QTest::qWait(20);
        view->click(tile);
        return test::waitForOpenDialogPanel(*view);
    }
    // Waits until the dialog is really gone, so the next openFromTile() can't pick up the panel
    // that is still closing.
    void close(QQuickItem* panel) {
        test::tapOutsideDialogPanel(*view, panel);
        EXPECT_TRUE(test::waitUntilDialogsGone(*view));
    }
    QString text(const QString& objectName) const {
        QQuickItem* item = view->find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    // Read each time a question is asked, so a test can change the answer while the dialog is
    // open.
    bool confirmAnswer = true;
    std::unique_ptr<test::QmlTestView> view;
};

TEST_F(SettingsPageUse, SwitchingTheSourceFromItsDialog) {
    QQuickItem* panel = openFromTile("switchSource");
    ASSERT_NE(panel, nullptr);
    view->click(view->find("choice_local"));  // the active source: nothing happens
    confirmAnswer = false;
    view->click(view->find("choice_webdav"));
    // A switch that must not happen gives nothing to wait for, so a fixed pause gives a wrong one
    // time to show.
    QTest::qWait(50);
    EXPECT_EQ(sourceType(), SourceType::local);
    ASSERT_NE(view->find("sourceDialog"), nullptr) << "declined: the dialog stays";

    confirmAnswer = true;
    view->click(view->find("choice_navidrome"));
    EXPECT_TRUE(test::waitUntilDialogsGone(*view)) << "switched: the dialog closes";
    EXPECT_EQ(sourceType(), SourceType::navidrome);
    // The page itself has to follow the switch, not just the global source type: this tile is gone
    // with the new source.
    EXPECT_EQ(view->find("settingsTile_manageMusicFolders"), nullptr);
    EXPECT_EQ(text("settingsHeaderCount"), "15 in total");
}

TEST_F(SettingsPageUse, ThemeAndLanguageTakeEffectAtOnce) {
    QQuickItem* panel = openFromTile("theme");
    ASSERT_NE(panel, nullptr);
    view->click(view->find("mainTheme_darkMode"));
    EXPECT_EQ(mainPageThemeNotifier().value(), ThemeType::dark);
    EXPECT_TRUE(view->find("mainTheme_darkMode")->findChild<QQuickItem*>("rowCheck")->isVisible());
    close(panel);

    panel = openFromTile("language");
    ASSERT_NE(panel, nullptr);
    view->click(view->find("language_zh"));
    EXPECT_EQ(localeNotifier().value(), "zh");
    EXPECT_EQ(text("settingsHeaderTitle"), QString::fromUtf8("设置")) << "the page follows the language";
    close(panel);

    // Read after both choices, so the language save must have kept the theme saved before it. The
    // searched text has no space after the colon, so it matches compact JSON only.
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
    // Set before the tile is clicked, so the check asks the local server. Being declared after the
    // server, it is destroyed before it.
    ScopedValue<QString> feed{UpdateChecker::feedUrl, server.url("/latest")};
    QQuickItem* panel = openFromTile("checkUpdate");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text("updateTag"), "v9.0.0");
    EXPECT_EQ(text("updateNotes"), "Everything is new");
    view->click(view->find("cancelButton"));
    EXPECT_TRUE(test::waitUntilDialogsGone(*view));
    // One click makes exactly one request; showing and cancelling the dialog adds none.
    EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
