// Pictures of the connection form, the music-folder manager (wide and narrow) and the
// WebDAV directory picker in their dialogs, in English and Chinese, saved under
// <build>/screenshots. Run under Xvfb with the xcb platform when xvfb-run exists. The
// checks are what a user must see: every text inside its panel, the panel inside the window.

#include "await_task.h"
#include "dialog_driver.h"
#include "rclone_webdav_server.h"
#include "scoped_value.h"
#include "screenshot_checks.h"
#include "test_services.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "settings/theme_state.h"
#include "shell/color_manager.h"
#include "shell/dialogs.h"
#include "sources/web_dav_client.h"
#include "views/view_dialogs.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

const QUrl kConnectForm{QStringLiteral("qrc:/qt/qml/Vestrel/qml/sources/ConnectServerForm.qml")};
const QUrl kFolderManager{QStringLiteral("qrc:/qt/qml/Vestrel/qml/sources/ManageMusicFolders.qml")};

class SourceFormScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(appDir.isValid());
        setAppSupportDir(appDir.path());
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        test::services().dialogStandIns() = {};
    }
    void TearDown() override {
        localeNotifier().setValue(QStringLiteral("en"));
        webDavClient() = nullptr;
        setSourceType(SourceType::local);
    }

    // Opens `content` in a window of `width` x 700, checks and saves it, then closes it.
    void shoot(const QString& name, const QUrl& content, const QVariantMap& properties, int width = 1050,
               const std::function<void(test::QmlTestView&)>& arrange = {}) {
        SCOPED_TRACE(name.toStdString());
        test::QmlTestView view(test::kScreenshotWindow, width, 700);
        ASSERT_TRUE(view.ok());
        std::optional<std::optional<QVariant>> closed;
        auto running = test::keepResult(showAnimationDialog(content, properties), &closed);
        QQuickItem* panel = test::waitForOpenDialogPanel(view);
        if (arrange)
            arrange(view);
        test::expectInside(view, panel);
        test::saveScreenshot(view, name + QLatin1Char('_') + QString::fromLatin1(GetParam()));
        test::tapOutsideDialogPanel(view, panel);
        EXPECT_TRUE(test::waitUntilDialogsGone(view));
    }

    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    QTemporaryDir appDir;
};

TEST_P(SourceFormScreenshots, ConnectionForms) {
    *config().fieldsOf(SourceType::navidrome).baseUrl = QStringLiteral("https://music.example.org/navidrome");
    *config().fieldsOf(SourceType::navidrome).username = QStringLiteral("listener");
    *config().fieldsOf(SourceType::navidrome).password = QStringLiteral("secret");
    shoot(QStringLiteral("connect_dialog"), kConnectForm, {{"source", "navidrome"}});
    shoot(QStringLiteral("connect_first_launch"), kConnectForm, {{"source", "feiniu"}, {"firstLaunch", true}});
    config().fieldsOf(SourceType::navidrome).baseUrl->reset();
}

TEST_P(SourceFormScreenshots, FolderManagerWideAndNarrow) {
    setSourceType(SourceType::local);
    setLibrary(std::make_shared<Library>());
    const QStringList folders{QStringLiteral("/home/listener/Music"),
                              QStringLiteral("/media/archive/Recordings/Live concerts 1998-2004/Disc 1"),
                              QString::fromUtf8("/home/listener/音乐/现场")};
    test::awaitTask(library().updateFolders(folders));
    shoot(QStringLiteral("folders_wide"), kFolderManager, {});
    shoot(QStringLiteral("folders_narrow"), kFolderManager, {}, 700);

    // "Scan Subfolders" is a switch like every other: both its states stand out from the
    // row behind it by at least 3:1 in the light theme, where a pale grey would vanish.
    const ThemeType before = mainPageThemeNotifier().value();
    mainPageThemeNotifier().setValue(ThemeType::light);
    colorManager().updateColors();
    shoot(QStringLiteral("folders_light"), kFolderManager, {}, 1050, [](test::QmlTestView& view) {
        QQuickItem* track = view.find("scanSubfoldersTrack");
        QQuickItem* knob = view.find("scanSubfoldersKnob");
        ASSERT_NE(track, nullptr);
        ASSERT_NE(knob, nullptr);
        for (const bool on : {false, true}) {
            if (on)
                view.click(view.find("scanSubfoldersSwitch"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return knob->x() == (on ? 26 : 4); }, 3000)) << knob->x();
            QTest::qWait(50);  // the colour ends with the slide
            const QColor row = test::colorAt(view, track, {-12, 10});
            const QColor shown = test::colorAt(view, track, {22.5, 10});
            EXPECT_GE(test::contrastRatio(shown, row), 3.0)
                << (on ? "on " : "off ") << shown.name().toStdString() << " on " << row.name().toStdString();
        }
    });
    mainPageThemeNotifier().setValue(before);
    colorManager().updateColors();
}

TEST_P(SourceFormScreenshots, DirectoryPicker) {
    QTemporaryDir share;
    for (const char* folder : {"Music/Live", "Music/Studio", "Audiobooks", "Podcasts"})
        ASSERT_TRUE(QDir(share.path()).mkpath(QString::fromLatin1(folder)));
    test::RcloneWebDavServer server(share.path());
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    webDavClient() = std::make_shared<WebDavClient>(server.url(), server.user(), server.password());
    shoot(QStringLiteral("webdav_picker"), kWebdavDirPickerContent, {}, 1050, [](test::QmlTestView& view) {
        view.click(view.find("webdavDirPicker"));  // nothing there: the list is still loading or shown
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.find("directory:/Music/") != nullptr; }, 20000));
        view.click(view.find("directory:/Music/"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.find("directory:/Music/Live/") != nullptr; }, 20000));
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, SourceFormScreenshots, ::testing::Values("en", "zh"));

}  // namespace
