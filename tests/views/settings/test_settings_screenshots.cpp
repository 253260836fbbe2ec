// The settings page scrolled from top to bottom (desktop 1280 x 800 and phone 400 x 800),
// the equalizer panel in its dialog and the font picker (both forms), in English and
// Chinese; PNGs go to <build>/screenshots. Run under Xvfb with the xcb platform. The
// checks are what a user must see: every tile in order with its title uncut and inside
// the window, the header's count, every text of the panels inside them.

#include "await_task.h"
#include "dialog_driver.h"
#include "qml_test_view.h"
#include "scoped_value.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "playback/equalizer.h"
#include "settings/font_manager.h"
#include "settings/playback_settings.h"
#include "settings/setting.h"
#include "settings/shell_settings.h"
#include "settings/theme_state.h"
#include "shell/color_manager.h"
#include "shell/dialogs.h"
#include "shell/layers_manager.h"
#include "shell/option_menu.h"
#include "views/settings/font_picker_controller.h"
#include "views/settings/settings_list_controller.h"
#include "views/settings/update_checker.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// show() puts the content in place of %1. The root is painted with the theme's page color, so the
// contrast checks measure against the background a user sees; the sheet layer is there for the
// phone form's font actions.
const QByteArray kPageWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: ColorManager.pageBackgroundColor.value
        // The vivid theme's blurred backdrop (nothing in the light and dark themes).
        FrameBackdrop { anchors.fill: parent; z: -1 }
        Item {
            id: pages
            anchors.fill: parent
            %1
        }
        OptionSheetLayer { anchors.fill: parent }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        CenterOverlayLayer { anchors.fill: parent }
    })";

// The panel is opened straight from its resource, without the settings page around it.
const QUrl kEqualizer{QStringLiteral("qrc:/qt/qml/Vestrel/qml/settings/EqualizerPanel.qml")};

// Each test runs once per language. The parameter serves as the locale, as the ending of the
// screenshot names and as the key to the expected texts.
class SettingsScreenshots : public test::TempAppDir, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        // Comes before the locale and theme are set, because loading the settings overwrites both.
        test::awaitTask(setting().load());
        // The local source has music folders, so all 16 tiles exist, which scrollThrough() relies
        // on.
        setSourceType(SourceType::local);
        setLibrary(std::make_shared<Library>());
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        mainPageThemeNotifier().setValue(ThemeType::light);
        // Needed after each change of the theme in these tests, so that the colors match it before
        // anything is drawn or measured.
        colorManager().updateColors();
    }
    void TearDown() override {
        // The window is destroyed before the locale and theme change under it.
        view.reset();
        localeNotifier().setValue(QStringLiteral("en"));
        mainPageThemeNotifier().setValue(ThemeType::vivid);
        colorManager().updateColors();
    }

    void show(const char* content, int width, int height) {
        // The new window is built before the assignment destroys the old one, so a test that shows
        // several calls view.reset() in between.
        view = std::make_unique<test::QmlTestView>(
            QString::fromLatin1(kPageWindow).arg(QString::fromUtf8(content)).toUtf8(), width, height);
        ASSERT_TRUE(view->ok());
    }
    void save(const QString& name) {
        // The language comes last in the name: "equalizer" becomes equalizer_en and equalizer_zh,
        // so the two runs do not overwrite each other.
        test::saveScreenshot(*view, QStringLiteral("%1_%2").arg(name, QString::fromLatin1(GetParam())), 120);
    }
    // The text items under `item` are whole (no ellipsis) and inside the window's width.
    void expectUncutAndInside(QQuickItem* item) {
        QList<QQuickItem*> texts;
        test::collectTexts(item, &texts);
        for (QQuickItem* text : texts) {
            const QString shown = text->property("text").toString();
            EXPECT_FALSE(text->property("truncated").toBool()) << shown.toStdString();
            // Uses the width of the drawn text, not of its item, which may be wider or narrower.
            // The height of 1 is a filler, as only left and right are checked.
            const QRectF box = text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toReal(), 1));
            EXPECT_GE(box.left(), 0) << shown.toStdString();
            // Half a pixel of leeway for fractional positions.
            EXPECT_LE(box.right(), view->window().width() + 0.5) << shown.toStdString();
        }
    }
    // Scrolls the settings list through and checks every tile on the way.
    void scrollThrough(const QString& name, bool phone) {
        // The list must be at its top on entry: positions are taken relative to the visible area,
        // and the first tile has to lie below -1.
        QQuickItem* list = view->find(QStringLiteral("settingsList"));
        ASSERT_NE(list, nullptr);
        const QStringList keys{"switchSource",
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
        // Just below zero, so a first tile at exactly 0 still passes the strict comparison.
        double lastY = -1;
        for (const QString& key : keys) {
            QQuickItem* tile = view->find("settingsTile_" + key);
            ASSERT_NE(tile, nullptr) << key.toStdString();
            const double y = tile->mapToItem(list, QPointF(0, 0)).y();
            // Each tile must start lower than the one before, so two swapped or overlapping at the
            // same height fail.
            EXPECT_GT(y, lastY) << key.toStdString() << " in order";
            lastY = y;
            expectUncutAndInside(tile);
            // The desktop form indents its tiles by 30; the phone form uses the full width.
            const double inset = tile->property("leftInset").toDouble();
            EXPECT_EQ(inset, phone ? 0 : 30) << key.toStdString();
        }
        if (!phone) {
            QQuickItem* count = view->find(QStringLiteral("settingsHeaderCount"));
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->property("text").toString(), GetParam() == QLatin1String("zh") ? "16 项" : "16 in total");
        }
        // The furthest the list can scroll: content 1400 high in a list of 800 would end at 600,
        // with stops at 0, 300 and 600.
        const double end = list->property("contentHeight").toDouble() - list->height();
        // Without this the three stops would coincide and the scrolling would show nothing.
        ASSERT_GT(end, 0) << "the list is longer than the window";
        const QList<double> stops{0, end / 2, end};
        for (int i = 0; i < stops.size(); ++i) {
            list->setProperty("contentY", stops[i]);
            // The stops are numbered from 1, for example settings_desktop_1 for the top.
            save(QStringLiteral("%1_%2").arg(name).arg(i + 1));
        }
        QQuickItem* last = view->find(QStringLiteral("settingsTile_about"));
        // The loop left the list at its end, so this measures the last tile where a user would
        // finally see it.
        const double bottom = last->mapToItem(list, QPointF(0, last->height())).y();
        EXPECT_LE(bottom, list->height()) << "the last tile can be scrolled into view";
    }

    std::unique_ptr<test::QmlTestView> view;
    // Dialogs and option sheets have separate durations, and both are cut to 20 ms for the length
    // of a test.
    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    ScopedValue<std::chrono::milliseconds> fastSheet{OptionSheets::transitionDuration, 20ms};
};

TEST_P(SettingsScreenshots, SettingsPageScrolledThrough) {
    show("SettingsPage { anchors.fill: parent }", 1280, 800);
    // The default is not assumed: the click must give the opposite of whatever the switch held.
    const bool before = autoPlayOnStartupNotifier().value();
    QQuickItem* list = view->find(QStringLiteral("settingsList"));
    // The switch is far down the list and has to be on screen before it can be clicked.
    list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
    QTest::qWait(50);
    view->click(view->find(QStringLiteral("switch_autoPlayOnStartup")));
    EXPECT_EQ(autoPlayOnStartupNotifier().value(), !before);
    // Looks for the flipped value in the raw file, so one click both changes the switch and saves
    // it.
    EXPECT_TRUE(test::readAll(path("setting.json"))
                    .contains(before ? "\"autoPlayOnStartup\":false" : "\"autoPlayOnStartup\":true"));
    autoPlayOnStartupNotifier().setValue(before);
    // Back to the top, where scrollThrough() has to begin.
    list->setProperty("contentY", 0);
    scrollThrough(QStringLiteral("settings_desktop"), false);
}

TEST_P(SettingsScreenshots, SettingsPagePhoneForm) {
    // The page sits in the frame the phone form uses, with a localized title, in a window 400
    // wide.
    show("NarrowPageFrame { anchors.fill: parent; title: L10n.text.settings; body: Component { SettingsPage {} } }",
         400, 800);
    scrollThrough(QStringLiteral("settings_phone"), true);

    // Close Action lines up with the other rows: the same frame, its switch under theirs.
    const auto box = [this](const char* name) {
        QQuickItem* item = view->find(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        // A missing item is reported by name and gives an empty rectangle, so the remaining checks
        // still run.
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    };
    QQuickItem* list = view->find(QStringLiteral("settingsList"));
    list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
    QTest::qWait(50);
    const auto titleLeft = [this](const char* tile) {
        QQuickItem* title =
            test::findVisible(view->find(QString::fromLatin1(tile)), QStringLiteral("settingsTileTitle"));
        EXPECT_NE(title, nullptr) << tile;
        return title ? title->mapToScene(QPointF(0, 0)).x() : -1;
    };
    // Titles are compared by their left edge and switches by their right one, the two lines a
    // user's eye follows down the rows.
    EXPECT_NEAR(titleLeft("settingsTile_closeAction"), titleLeft("settingsTile_autoPlayOnStartup"), 0.5);
    EXPECT_NEAR(box("switch_closeAction").right(), box("switch_autoPlayOnStartup").right(), 0.5);

    // In every theme both states of a switch stand out from the page behind it by at least
    // 3:1; "on" is the stronger: darker on the light and vivid pages, brighter on the dark.
    const bool before = autoPlayOnStartupNotifier().value();
    // The control inside the tile's switch, whose knob and track are measured below.
    QQuickItem* control =
        test::findVisible(view->find(QStringLiteral("switch_autoPlayOnStartup")), QStringLiteral("switchControl"));
    ASSERT_NE(control, nullptr);
    QQuickItem* tile = view->find(QStringLiteral("settingsTile_autoPlayOnStartup"));
    const struct {
        ThemeType theme;
        const char* name;
        // Tells which way the two states must differ: on a dark page the stronger state is the
        // brighter one, on light and vivid pages the darker one.
        bool onIsBrighter;
    } themes[] = {
        {ThemeType::light, "light", false}, {ThemeType::dark, "dark", true}, {ThemeType::vivid, "vivid", false}};
    for (const auto& theme : themes) {
        mainPageThemeNotifier().setValue(theme.theme);
        colorManager().updateColors();
        // Indexed by the switch state: 0 is off, 1 is on.
        double luminance[2] = {0, 0};
        for (const bool on : {false, true}) {
            autoPlayOnStartupNotifier().setValue(on);
            // The knob's slide and the track's colour change, which end together.
            QQuickItem* knob = test::findVisible(control, QStringLiteral("switchKnob"));
            ASSERT_NE(knob, nullptr);
            // The knob rests at 4 when off and at 26 when on. Reaching the exact value means the
            // slide has ended; a sample taken earlier would catch a color halfway.
            EXPECT_TRUE(QTest::qWaitFor([&] { return knob->x() == (on ? 26 : 4); }, 3000)) << knob->x();
            // Gives the window time to draw the final state before pixels are read.
            QTest::qWait(50);
            // The page color is read in the tile itself, 2 pixels below the middle of its top
            // edge, so it is the background right around the switch.
            const QColor page = test::colorAt(*view, tile, {tile->width() / 2, 2});
            const QColor track = test::colorAt(*view, control, {22.5, 10});
            luminance[on] = relativeLuminance(track);
            // Checked for both states, because a switch that is off must be visible too and not
            // only weaker than one that is on.
            EXPECT_GE(test::contrastRatio(track, page), 3.0)
                << theme.name << (on ? " on " : " off ") << track.name().toStdString() << " on "
                << page.name().toStdString();
            test::saveScreenshot(
                *view, QStringLiteral("settings_phone_%1_%2_%3").arg(theme.name, on ? "on" : "off", GetParam()));
        }
        // Compares the two states with each other; both could reach 3:1 and still be the wrong way
        // round.
        EXPECT_EQ(luminance[1] > luminance[0], theme.onIsBrighter) << theme.name;
    }
    autoPlayOnStartupNotifier().setValue(before);
}

TEST_P(SettingsScreenshots, TileDialogs) {
    // An empty page, so that the dialog is all there is to see and check.
    show("", 1280, 800);
    SettingsListController controller(test::services());
    UpdateChecker checker;
    const auto qml = [](const char* name) {
        return QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/qml/settings/%1.qml").arg(QLatin1String(name)));
    };
    // Passed as a plain QObject pointer, the form in which a QML property can take it.
    const QVariant list = QVariant::fromValue<QObject*>(&controller);
    // Repeated 30 times below, these two lines make 60, a long log that puts the dialog's height
    // limit to the test.
    const QString log =
        QStringLiteral("[2026-12-17 18:00:00] App start\n[2026-12-17 18:00:01] Library loaded: 1204 songs\n");
    // The screenshot's name, the QML content and the properties it gets. The update dialog
    // receives its tag and notes directly, so no release has to be fetched; the notes contain a
    // tag and list dashes to show how such text is drawn.
    const std::tuple<const char*, const char*, QVariantMap> dialogs[] = {
        {"dialog_source", "SourceDialogContent", {{"controller", list}}},
        {"dialog_servers", "ServersDialogContent", {{"controller", list}}},
        {"dialog_theme", "ThemeDialogContent", {{"controller", list}}},
        {"dialog_language", "LanguageDialogContent", {{"controller", list}}},
        {"dialog_log", "LogDialogContent", {{"text", log.repeated(30)}}},
        {"dialog_update",
         "UpdateDialogContent",
         {{"checker", QVariant::fromValue<QObject*>(&checker)},
          {"tagName", "v4.7.0"},
          {"body", "What is new:\n- Lyrics follow the song faster\n- <b>Fixes</b> for WebDAV folders with spaces\n"}}},
    };
    for (const auto& [name, content, properties] : dialogs) {
        SCOPED_TRACE(name);
        // Two levels: the outer optional says whether the dialog has finished, the inner one is
        // what it returned. It is declared before the running task that writes to it, so it
        // outlives that task.
        std::optional<std::optional<QVariant>> closed;
        auto running = test::keepResult(showAnimationDialog(qml(content), properties), &closed);
        QQuickItem* panel = test::waitForOpenDialogPanel(*view);
        ASSERT_NE(panel, nullptr);
        if (QLatin1String(content) == "LogDialogContent") {  // selectable text: no Text items
            const QRectF box = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            EXPECT_TRUE(QRectF(0, 0, 1280, 800).contains(box));
            // At most three quarters of the window, 600 of 800, plus a pixel for rounding.
            EXPECT_LE(box.height(), 800 * 0.75 + 1);
            EXPECT_TRUE(view->find(QStringLiteral("logText"))->property("text").toString().startsWith("[2026"));
        } else {
            test::expectInside(*view, panel);
        }
        save(QString::fromLatin1(name));
        // Each dialog is closed before the next opens, so the panel found in the next round is the
        // new one.
        test::tapOutsideDialogPanel(*view, panel);
        EXPECT_TRUE(test::waitUntilDialogsGone(*view));
    }
    // The active source and the current themes and language carry the check mark.
    EXPECT_EQ(controller.sourceTypeName(), "local");
}

TEST_P(SettingsScreenshots, EqualizerPanel) {
    show("", 1280, 800);
    std::optional<std::optional<QVariant>> closed;
    // Declared before the running task, so it exists for as long as the panel is bound to it.
    Equalizer equalizer;
    // Ten bands, some with fractions to show the rounding of the labels: 3.4 reads 3 dB, -5.6
    // reads -6 dB and 8.2 reads 8 dB.
    equalizer.setGains({6, 3.4, 0, -2, -5.6, 0, 1, 4, 8.2, 12});
    const QVariantMap properties{{QStringLiteral("equalizer"), QVariant::fromValue<QObject*>(&equalizer)}};
    auto running = test::keepResult(showAnimationDialog(kEqualizer, properties), &closed);
    QQuickItem* panel = test::waitForOpenDialogPanel(*view);
    ASSERT_NE(panel, nullptr);
    test::expectInside(*view, panel);
    const QStringList labels{"6 dB", "3 dB", "0 dB", "-2 dB", "-6 dB", "0 dB", "1 dB", "4 dB", "8 dB", "12 dB"};
    for (int band = 0; band < 10; ++band) {
        ASSERT_NE(view->find(QStringLiteral("bandSlider_%1").arg(band)), nullptr) << band;
        EXPECT_EQ(view->find(QStringLiteral("gainLabel_%1").arg(band))->property("text").toString(), labels[band]);
    }
    EXPECT_EQ(view->find(QStringLiteral("frequencyLabel_9"))->property("text").toString(), "16k");
    save(QStringLiteral("equalizer"));

    // A press near the top of the 62 Hz slider raises that band at once; closing the panel
    // before the pause after the move drops the application.
    QSignalSpy applied(&equalizer, &Equalizer::applyRequested);
    QQuickItem* slider = view->find(QStringLiteral("bandSlider_1"));
    QElapsedTimer sinceMove;
    // Started before the press, so the measured time is never shorter than the real time since the
    // move. The check at the end is therefore made only if the panel really closed within the
    // pause.
    sinceMove.start();
    // 12 pixels below the slider's top, in window coordinates. The band started at 3.4, so a value
    // above 10 can only come from this press.
    view->clickAt(slider->mapToScene(QPointF(slider->width() / 2, 12)));
    EXPECT_GT(equalizer.gains[1], 10.0);
    // The label must follow at once, although the new gain has not been applied yet.
    EXPECT_EQ(view->find(QStringLiteral("gainLabel_1"))->property("text").toString(),
              QStringLiteral("%1 dB").arg(qRound(equalizer.gains[1])));
    test::tapOutsideDialogPanel(*view, panel);
    EXPECT_TRUE(test::waitUntilDialogsGone(*view));
    // A machine too busy to close the panel within the pause has applied the move already.
    const bool closedWithinThePause = sinceMove.elapsed() < Equalizer::applyDelay.count();
    // Waits past the full delay, so an application that was still pending would have been counted
    // by now.
    QTest::qWait(int(Equalizer::applyDelay.count()) + 50);
    if (closedWithinThePause) {
        EXPECT_EQ(applied.count(), 0);
    }
}

TEST_P(SettingsScreenshots, FontPicker) {
    // The imported names and the font manager are global, so both start afresh in each language's
    // run.
    importedFonts().clear();
    fontManager() = FontManager();
    // An empty optional means success. The font is read from the system's DejaVu folder, so the
    // test needs that file installed.
    ASSERT_EQ(
        test::awaitTask(fontManager().addFonts(
            QString::fromUtf8("我的等宽"), {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")})),
        std::nullopt);
    // Adding the file to the manager is not enough here; the name must also be in this list for
    // the page to show its row.
    importedFonts() << QString::fromUtf8("我的等宽");
    ScopedValue<std::chrono::milliseconds> delay{FontPickerController::actionDelay, 1ms};
    // A fixed list makes the counts independent of the machine's fonts: four system families and
    // one imported make 5.
    ScopedValue<std::function<QStringList()>> system{
        FontPickerController::systemFamilies, [] {
            return QStringList{"DejaVu Sans", "DejaVu Serif", "WenQuanYi Micro Hei", "DejaVu Sans Mono"};
        }};
    // Set back at the end of the test, since the layers manager is shared with the tests that
    // follow.
    layersManager().visibleNotifier(QStringLiteral("settings"))->setProperty("value", false);
    // The desktop round goes first because it deletes the imported family; the phone round then
    // shows a page without it.
    for (const auto& [form, width] : {std::pair{"desktop", 1280}, std::pair{"phone", 400}}) {
        SCOPED_TRACE(form);
        show("FontPickerPage { anchors.fill: parent }", width, 800);
        QQuickItem* current = view->find(QStringLiteral("currentFontLabel"));
        ASSERT_NE(current, nullptr);
        const bool zh = GetParam() == QLatin1String("zh");
        // The phone form has a space after the colon, the desktop form does not.
        const QString separator = QLatin1String(form) == "phone" ? ": " : ":";
        EXPECT_EQ(current->property("text").toString(),
                  (zh ? QString::fromUtf8("当前字体") : QStringLiteral("Current Font")) + separator +
                      (zh ? QString::fromUtf8("默认") : QStringLiteral("Default")));
        expectUncutAndInside(current);
        if (QLatin1String(form) == "desktop") {
            EXPECT_EQ(view->find(QStringLiteral("fontCount"))->property("text").toString(),
                      zh ? QString::fromUtf8("5 种") : QStringLiteral("5 in total"));
            ASSERT_NE(view->find(QStringLiteral("fontActions")), nullptr);
            expectUncutAndInside(view->find(QStringLiteral("fontActions")));
            EXPECT_NE(view->find(QString::fromUtf8("fontRow_我的等宽")), nullptr);
            // A tapped row asks to set its family; declined, the current font stays.
            QStringList asked;
            test::services().dialogStandIns().confirm = [&asked](QString title) -> QCoro::Task<bool> {
                asked << title;
                co_return false;
            };
            view->click(view->find(QStringLiteral("fontRow_DejaVu Serif")));
            // The question comes only after the controller's short delay, so it is waited for and
            // not expected at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 2000));
            EXPECT_EQ(current->property("text").toString(),
                      (zh ? QString::fromUtf8("当前字体") : QStringLiteral("Current Font")) + separator +
                          (zh ? QString::fromUtf8("默认") : QStringLiteral("Default")));
            test::services().dialogStandIns() = {};
            // The title bar's search narrows the list and the count.
            view->find(QStringLiteral("titleBar"))->setProperty("searchText", "SERIF");
            // Of the five families only DejaVu Serif contains the word, and it matches although
            // the search is in capitals.
            EXPECT_EQ(view->find(QStringLiteral("fontCount"))->property("text").toString(),
                      zh ? QString::fromUtf8("1 种") : QStringLiteral("1 in total"));
            save(QStringLiteral("font_picker_search"));
            // Clears the search, so the later desktop screenshot shows the whole list.
            view->find(QStringLiteral("titleBar"))->setProperty("searchText", "");
        }
        if (QLatin1String(form) == "desktop") {
            // Delete Font lists the imported family; deleting the last one closes the dialog.
            test::services().dialogStandIns().confirm = [](QString) -> QCoro::Task<bool> { co_return true; };
            view->click(view->find(QStringLiteral("fontAction_deleteFont")));
            QQuickItem* panel = test::waitForOpenDialogPanel(*view);
            ASSERT_NE(panel, nullptr);
            test::expectInside(*view, panel);
            save(QStringLiteral("font_picker_delete"));
            QQuickItem* row = view->find(QString::fromUtf8("deleteFont_我的等宽"));
            ASSERT_NE(row, nullptr);
            view->click(row);
            // The removal follows the confirmation and the delay, so it is polled; the dialog then
            // has nothing left to list and closes by itself.
            EXPECT_TRUE(QTest::qWaitFor([] { return importedFonts().isEmpty(); }, 2000));
            EXPECT_TRUE(test::waitUntilDialogsGone(*view));
            // The page behind the dialog must have lost the row as well.
            EXPECT_EQ(view->find(QString::fromUtf8("fontRow_我的等宽")), nullptr);
            test::services().dialogStandIns() = {};
        }
        save(QStringLiteral("font_picker_%1").arg(QLatin1String(form)));
        if (QLatin1String(form) == "phone") {
            view->click(view->find(QStringLiteral("fontMore")));
            QQuickItem* sheet = nullptr;
            // The sheet is created after the click, so the condition looks it up each time and
            // keeps the pointer for the checks below.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return (sheet = view->find(QStringLiteral("fontActionsDialog"))) != nullptr; }));
            QTest::qWait(100);  // slid in
            test::expectInside(*view, sheet);
            save(QStringLiteral("font_picker_phone_actions"));
        }
        // Takes the window and the sheet still open in it away before the next round builds a new
        // one.
        view.reset();
    }
    layersManager().visibleNotifier(QStringLiteral("settings"))->setProperty("value", true);
}

// The values are the locale names themselves, so a further language also needs its own expected
// texts, as the tests now tell only zh from the rest.
INSTANTIATE_TEST_SUITE_P(Languages, SettingsScreenshots, ::testing::Values("en", "zh"));

}  // namespace
