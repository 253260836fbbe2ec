// A new user's first start, end to end under a real X server: the real program opens on
// the source choice and writes no "version.json"; the first screen (driven in-process
// through the real host and libApp.so) adds a folder of tagged files and starts; the
// songs are in the library and in "metadata.db"; the real program then starts straight
// into the library. Pictures of the first screen in English and Chinese are saved.

#include "qt_printers.h"

#include "host.h"
#include "qml_test_view.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "library/metadata_db.h"
#include "shell/single_instance.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace vestrel;

namespace {

const QString kFixtureFolder = QStringLiteral(VESTREL_FIXTURES_DIR "/audio");

qsizetype fixtureCount() { return QDir(kFixtureFolder).entryList(QDir::Files).size(); }

QStringList logFiles(const QString& appDir) {
    return QDir(appDir + QStringLiteral("/logs")).entryList(QDir::Files, QDir::Name);
}

// The text of the log files of the data directory that are not in `before`.
QString logText(const QString& appDir, const QStringList& before) {
    QString text;
    for (const QString& name : logFiles(appDir)) {
        QFile file(appDir + QStringLiteral("/logs/") + name);
        if (!before.contains(name) && file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Runs the real program on the data home `dataHome` until its log holds `line`, then
// ends it. Returns the log.
QString runProgramUntil(const QString& dataHome, const QString& line) {
    const QString appDir = dataHome + QStringLiteral("/vestrel");
    const QStringList before = logFiles(appDir);
    // Log files are named by the second of the launch.
    QTest::qWait(1100);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(VESTREL_BIN_DIR "/vestrel"), {});
    EXPECT_TRUE(process.waitForStarted());
    const bool reached = QTest::qWaitFor([&] { return logText(appDir, before).contains(line); }, 30000);
    EXPECT_TRUE(reached) << "no \"" << line.toStdString() << "\" in " << logText(appDir, before).toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);
    process.terminate();
    process.waitForFinished(10000);
    return logText(appDir, before);
}

QQuickItem* waitForItem(QQuickView* window, const QString& name) {
    QQuickItem* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = test::findVisible(window->contentItem(), name)) != nullptr; }, 10000);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Scrolls the screen (as a user would) until the item is in view, then clicks its middle.
void click(QQuickView* window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable"))
            continue;
        auto* content = up->property("contentItem").value<QQuickItem*>();
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal most = qMax(0.0, up->property("contentHeight").toReal() - up->height());
        up->setProperty("contentY", qBound(0.0, y - up->height() / 3, most));
        break;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

void saveWindow(QQuickView* window, const QString& name) {
    QTest::qWait(300);  // the cards' pictures and shadows
    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(test::screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QStringList songIdsInDatabase(const QString& file) {
    QStringList paths;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("end_to_end_check"));
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT id FROM ") + QLatin1String(MetadataItemsTable::tableName)));
        while (query.next())
            paths.append(query.value(0).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("end_to_end_check"));
    return paths;
}

TEST(FirstLaunch, ANewUserAddsAFolderOnTheFirstScreenAndGetsALibrary) {
    QTemporaryDir home;
    const QString dataHome = home.filePath(QStringLiteral("data"));
    const QString appDir = dataHome + QStringLiteral("/vestrel");

    // The real program on an empty data directory shows the source choice; closed there,
    // it leaves no version record, so the choice comes back next time.
    runProgramUntil(dataHome, QStringLiteral("App start"));
    EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("/version.json")));

    // The same start in this process, through the real host and libApp.so.
    setAppSupportDir(appDir);
    localeNotifier().setValue(QStringLiteral("en"));
    Host host;
    QString error;
    ASSERT_TRUE(host.start(&error, QStringLiteral(VESTREL_BIN_DIR "/libApp.so"))) << error.toStdString();
    QQuickView* window = host.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem* firstScreen = waitForItem(window, QStringLiteral("firstLaunchView"));
    ASSERT_NE(firstScreen, nullptr);
    QQuickItem* localCard = waitForItem(window, QStringLiteral("sourceCard_local"));
    ASSERT_NE(localCard, nullptr);
    EXPECT_TRUE(test::findVisible(localCard, QStringLiteral("sourceCardCheck"))) << "local is chosen at first";
    EXPECT_FALSE(test::findVisible(window->contentItem(), QStringLiteral("connectServerForm")));
    ASSERT_TRUE(waitForItem(window, QStringLiteral("manageMusicFolders")));
    saveWindow(window, QStringLiteral("first_launch_en"));
    localeNotifier().setValue(QStringLiteral("zh"));
    saveWindow(window, QStringLiteral("first_launch_zh"));
    localeNotifier().setValue(QStringLiteral("en"));

    // WebDAV shows the connection form above the folder manager; back to local.
    click(window, waitForItem(window, QStringLiteral("sourceCard_webdav")));
    ASSERT_TRUE(waitForItem(window, QStringLiteral("connectServerForm")));
    EXPECT_TRUE(waitForItem(window, QStringLiteral("manageMusicFolders")));
    EXPECT_EQ(sourceType(), SourceType::webdav);
    saveWindow(window, QStringLiteral("first_launch_webdav_en"));
    click(window, waitForItem(window, QStringLiteral("sourceCard_local")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !test::findVisible(window->contentItem(), QStringLiteral("connectServerForm")); }));
    EXPECT_EQ(sourceType(), SourceType::local);

    // "Add Folder" opens the folder dialog; the folder of tagged files is chosen in it.
    click(window, waitForItem(window, QStringLiteral("addFolder")));
    QQuickItem* manager = waitForItem(window, QStringLiteral("manageMusicFolders"));
    ASSERT_NE(manager, nullptr);
    QObject* dialog = manager->findChild<QObject*>(QStringLiteral("folderDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }));
    const QUrl chosen = QUrl::fromLocalFile(kFixtureFolder);
    dialog->setProperty("currentFolder", chosen);
    dialog->setProperty("selectedFolder", chosen);
    QMetaObject::invokeMethod(dialog, "accept");
    // The manager lists it and, on the first screen, hands it to the library at once.
    auto* folders = manager->property("folders").value<QObject*>();
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return folders->property("currentFolderIdList").toStringList().size() == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return library().folderList.size() == 1; }));
    EXPECT_EQ(library().folderList.first()->id, QDir::cleanPath(kFixtureFolder));

    click(window, waitForItem(window, QStringLiteral("getStartButton")));
    ASSERT_TRUE(QTest::qWaitFor([] { return !isFirstLaunch() && !isLibraryBusy(); }, 30000));
    EXPECT_EQ(library().songList.size(), fixtureCount());
    // The window turns into the desktop form.
    EXPECT_TRUE(waitForItem(window, QStringLiteral("landscapeView")));
    EXPECT_FALSE(test::findVisible(window->contentItem(), QStringLiteral("firstLaunchView")));
    EXPECT_EQ(test::readAll(appDir + QStringLiteral("/version.json")), "\"4.6.1\"");

    const QStringList stored = songIdsInDatabase(appDir + QStringLiteral("/local/metadata.db"));
    EXPECT_EQ(stored.size(), fixtureCount());
    for (const QString& path : stored)
        EXPECT_TRUE(path.startsWith(QDir::cleanPath(kFixtureFolder))) << path.toStdString();

    // The real program now starts into the library and loads the songs.
    window->hide();
    SingleInstance::end();
    const QString secondLog = runProgramUntil(dataHome, QStringLiteral("Library loaded"));
    EXPECT_TRUE(secondLog.contains(QStringLiteral("Library loaded with %1 songs").arg(fixtureCount())))
        << secondLog.toStdString();
}

}  // namespace
