// A new user's first start, end to end under a real X server: the real program opens on
// the source choice and writes no "version.json"; the first screen (driven in-process
// through the real host and libApp.so, with the mouse and keys) adds a folder of tagged
// files through the folder dialog, which opens inside the window, and starts; the songs
// are in the library and in "metadata.db"; the real program then starts straight into the
// library. The same clicks and keys, sent through the X server, then take the real
// program on an empty data folder through the same journey. Pictures of the first screen
// in English and Chinese are saved.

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
#include <QFileInfo>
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

// What a user does, done in this process's window and noted, to be done again to the real
// program through the X server (xdotool) at the same points of its window.
class UserInput {
public:
    explicit UserInput(QQuickView* window) : m_window(window) {}

    void click(QPointF at) {
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at.toPoint());
        m_steps.append({QStringLiteral("click"), at.toPoint(), {}, {}});
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& xName) {
        QTest::keyClick(m_window, key, modifiers);
        m_steps.append({QStringLiteral("key"), {}, xName, {}});
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
        m_steps.append({QStringLiteral("type"), {}, text, {}});
    }
    // The replay waits this long here: the program answers without a sign outside it.
    void pause(int ms) {
        QTest::qWait(ms);
        m_steps.append({QStringLiteral("pause"), {ms, 0}, {}, {}});
    }
    // A step after which the replay waits until `done` holds.
    void waitHere(std::function<bool()> done) { m_steps.append({QStringLiteral("wait"), {}, {}, std::move(done)}); }

    // Does every step again in the X window whose top left is `origin` (keys go where the
    // pointer is, as the last click left it).
    void replay(QPoint origin) const {
        for (const Step& step : m_steps) {
            if (step.kind == QLatin1String("pause")) {
                QTest::qWait(step.at.x());
                continue;
            }
            if (step.kind == QLatin1String("wait")) {
                EXPECT_TRUE(QTest::qWaitFor(step.done, 20000)) << "a replayed step had no effect";
                continue;
            }
            QStringList args;
            if (step.kind == QLatin1String("click")) {
                const QPoint at = origin + step.at;
                args = {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                        QString::number(at.y()),     QStringLiteral("click"),  QStringLiteral("1")};
            } else if (step.kind == QLatin1String("key")) {
                args = {QStringLiteral("key"), step.text};
            } else {
                args = {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), step.text};
            }
            EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(' ').toStdString();
            QTest::qWait(150);  // the program draws the answer to each input
        }
    }

private:
    struct Step {
        QString kind;
        QPoint at;
        QString text;
        std::function<bool()> done;
    };
    QQuickView* m_window;
    QList<Step> m_steps;
};

QQuickItem* waitForItem(QQuickView* window, const QString& name) {
    QQuickItem* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = test::findVisible(window->contentItem(), name)) != nullptr; }, 10000);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Scrolls the screen (as a user would) until the item is in view, then clicks its middle.
void click(QQuickView* window, QQuickItem* item, UserInput* input = nullptr) {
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
    if (input)
        input->click(centre);
    else
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// The first visible item below `item` whose class is `className` and whose `text` is not
// one of `except`.
QQuickItem* findButton(QQuickItem* item, const char* className, const QStringList& except) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->inherits(className) && !except.contains(item->property("text").toString()))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findButton(child, className, except))
            return found;
    }
    return nullptr;
}

// The X window of the process `pid` and its top left.
std::pair<QString, QPoint> xWindowOf(qint64 pid) {
    // Asked again until the window shows: xdotool gives up on the whole search when a window
    // of another program goes away while it looks through them.
    QString id;
    (void)QTest::qWaitFor(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--pid"), QString::number(pid)});
            search.waitForFinished(5000);
            id = QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
            return !id.isEmpty();
        },
        30000);
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    geometry.waitForFinished(5000);
    QPoint origin;
    for (const QString& line : QString::fromUtf8(geometry.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("X=")))
            origin.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            origin.setY(line.mid(2).toInt());
    }
    return {id, origin};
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

    // "Add Folder" opens the folder dialog inside the window; the folder of tagged files is
    // typed into its path field and chosen with its button, as a user would.
    UserInput input(window);
    click(window, waitForItem(window, QStringLiteral("addFolder")), &input);
    input.pause(1000);  // the dialog opens and lists the folder it starts in
    QQuickItem* folderList = waitForItem(window, QStringLiteral("folderDialogListView"));
    ASSERT_NE(folderList, nullptr) << "the folder dialog did not open in the window";
    const QRectF shown = folderList->mapRectToScene(folderList->boundingRect());
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    saveWindow(window, QStringLiteral("first_launch_folder_dialog_en"));
    // The path of the folder above it goes into the path field (Control+L), then the
    // folder is picked from the dialog's list.
    const QString chosenPath = QDir::cleanPath(kFixtureFolder);
    const QString parentPath = QFileInfo(chosenPath).path();
    input.key(Qt::Key_L, Qt::ControlModifier, QStringLiteral("ctrl+l"));
    input.pause(300);
    input.type(parentPath);
    input.key(Qt::Key_Return, {}, QStringLiteral("Return"));
    input.pause(1000);
    QQuickItem* manager = waitForItem(window, QStringLiteral("manageMusicFolders"));
    ASSERT_NE(manager, nullptr);
    auto* dialog = manager->property("folderDialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("currentFolder").toUrl().toLocalFile() == parentPath; }))
        << dialog->property("currentFolder").toUrl().toString().toStdString();
    QQuickItem* entry = nullptr;
    const QString entryName = QFileInfo(chosenPath).fileName();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (int i = 0; i < 20 && !entry; ++i) {
            QQuickItem* row = test::findVisible(folderList, QStringLiteral("folderDialogDelegate%1").arg(i));
            if (row && row->property("fileName").toString() == entryName)
                entry = row;
        }
        return entry != nullptr;
    })) << "no "
        << entryName.toStdString() << " in the dialog's list";
    ASSERT_NE(entry, nullptr);
    click(window, entry, &input);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("selectedFolder").toUrl().toLocalFile() == chosenPath; }))
        << dialog->property("selectedFolder").toUrl().toString().toStdString();
    // The dialog's own button: in its button box, the one that is not "Cancel".
    QQuickItem* choose = nullptr;
    for (QQuickItem* up = folderList; up && !choose; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem"))
            choose = findButton(findButton(up, "QQuickDialogButtonBox", {}), "QQuickAbstractButton",
                                {QStringLiteral("Cancel")});
    }
    ASSERT_NE(choose, nullptr) << "no button that chooses the folder";
    click(window, choose, &input);
    // The manager lists it and, on the first screen, hands it to the library at once.
    auto* folders = manager->property("folders").value<QObject*>();
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return folders->property("currentFolderIdList").toStringList().size() == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return library().folderList.size() == 1; }));
    EXPECT_EQ(library().folderList.first()->id, chosenPath);
    EXPECT_FALSE(test::findVisible(window->contentItem(), QStringLiteral("folderDialogListView")));

    const QString replayDataHome = home.filePath(QStringLiteral("replay"));
    const QString replayFolders = replayDataHome + QStringLiteral("/vestrel/local/folder_config/folder_id_list.json");
    input.waitHere([replayFolders, chosenPath] { return test::readAll(replayFolders).contains(chosenPath.toUtf8()); });
    click(window, waitForItem(window, QStringLiteral("getStartButton")), &input);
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

    // The real program on another empty data folder, taken through the same clicks and
    // keys by the X server: the folder is added through its dialog and the songs synced.
    const QString replayAppDir = replayDataHome + QStringLiteral("/vestrel");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), replayDataHome);
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VESTREL_BIN_DIR "/vestrel"), {});
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return logText(replayAppDir, {}).contains(QStringLiteral("First frame")); }, 30000));
    const auto [windowId, origin] = xWindowOf(program.processId());
    ASSERT_FALSE(windowId.isEmpty()) << "the program shows no window";
    QTest::qWait(1500);  // the first frame and the folder form
    input.replay(origin);
    const QString synced = QStringLiteral("Library sync ended with %1 songs").arg(fixtureCount());
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText(replayAppDir, {}).contains(synced); }, 30000))
        << logText(replayAppDir, {}).toStdString();
    QTest::qWait(1500);  // the list and the sync result drawn
    const QString shot = test::screenshotDir() + QStringLiteral("/first_launch_real_program_songs.png");
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
    EXPECT_EQ(songIdsInDatabase(replayAppDir + QStringLiteral("/local/metadata.db")).size(), fixtureCount());
    EXPECT_EQ(test::readAll(replayAppDir + QStringLiteral("/version.json")), "\"4.6.1\"");
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
}

}  // namespace
