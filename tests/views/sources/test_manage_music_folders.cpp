// The music-folder manager: adding local and WebDAV folders without duplicates, the local
// subfolder listing through link cycles, Confirm, and the first-launch form that applies
// every change at once.

#include "await_task.h"
#include "center_message_recorder.h"
#include "qt_printers.h"
#include "rclone_webdav_server.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "settings/client_factories.h"
#include "settings/folder_scan_setting.h"
#include "settings/setting.h"
#include "sources/web_dav_client.h"
#include "views/sources/manage_music_folders_controller.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace vestrel;

namespace {

QCoro::Task<bool> answer(bool yes) { co_return yes; }
QCoro::Task<std::optional<QString>> picked(std::optional<QString> path) { co_return path; }

// Fixture that replaces both dialogs the controller may open with scripted replies. A test changes
// confirmAnswer or pickedPath between calls and reads the outcome from the recorder, the library
// and the controller itself.
class MusicFolders : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        // Source type, library and busy flag are reached through free functions and outlive a
        // single test, so each starts from a known value here instead of what the previous test
        // left.
        setSourceType(SourceType::local);
        setLibrary(std::make_shared<Library>());
        isLibraryBusy() = false;
        test::awaitTask(setting().load());  // the settings file of this directory
        // Set after the load, so that a value the load puts there cannot decide the starting
        // state.
        recursiveScanNotifier().setValue(false);
        test::services().dialogStandIns() = {};
        // Both lambdas capture the fixture and read its members when called, not now, so a test
        // can change the reply at any point before the dialog would open.
        test::services().dialogStandIns().confirm = [this](QString) { return answer(confirmAnswer); };
        test::services().dialogStandIns().pickWebdavDirectory = [this] {
            ++pickerOpened;
            return picked(pickedPath);
        };
    }
    void TearDown() override {
        test::services().dialogStandIns() = {};
        webDavClient() = nullptr;
    }

    // Uses EXPECT because a function that returns a value cannot contain ASSERT; the path is
    // therefore returned even when the directory could not be made.
    QString mkdir(const QString& relative) {
        EXPECT_TRUE(QDir(dir.path()).mkpath(relative));
        return dir.filePath(relative);
    }
    // Keeps the library's own order, so comparisons against it check the order of the folders as
    // well as their presence.
    static QStringList libraryFolders() {
        QStringList ids;
        for (const FolderPtr& folder : library().folderList)
            ids << folder->id;
        return ids;
    }
    // The value runs on from test to test, so only the difference between two readings means
    // anything.
    static int counter() { return LibraryLoader::stateNotifier().value(); }

    test::CenterMessageRecorder recorder;
    bool confirmAnswer = true;
    int pickerOpened = 0;
    // Empty stands for a picker closed without a choice, which is different from picking the root
    // "/".
    std::optional<QString> pickedPath;
};

TEST_F(MusicFolders, LocalFoldersAreAddedOnceAndSubfoldersSurviveLinkCycles) {
    const QString a = mkdir("music/A");
    const QString b = mkdir("music/B/C");
    const QString root = dir.filePath("music");
    // A link back to the root (a cycle) and a second way to A.
    ASSERT_TRUE(QFile::link(root, root + "/A/loop"));
    ASSERT_TRUE(QFile::link(a, root + "/D"));
    // The root itself is not listed, and neither A/loop nor D appears: each real directory comes
    // once, under its real path, with B ahead of its child B/C.
    EXPECT_EQ(listLocalSubdirectories(root), QStringList({a, root + "/B", b}));

    ManageMusicFoldersController form(test::services());
    QSignalSpy changes(&form, &ManageMusicFoldersController::foldersChanged);
    test::awaitTask(form.addFolderAsync(root + "/B"));
    test::awaitTask(form.addFolderAsync(root + "/B"));
    test::awaitTask(form.addFolderAsync(QString()));  // the dialog was dismissed
    // Three calls give one message: the repeated folder is reported, while the null path is
    // dropped without a word.
    EXPECT_EQ(recorder.messages, QStringList({"The folder already exist"}));
    EXPECT_EQ(form.currentFolderIdList(), QStringList({root + "/B"}));

    // With all subfolders: the chosen folder first, then the others in listing order; the
    // one already present is skipped silently.
    recorder.messages.clear();
    test::awaitTask(form.addFoldersAsync(root));
    EXPECT_EQ(form.currentFolderIdList(), QStringList({root + "/B", root, a, b}));
    EXPECT_TRUE(recorder.messages.isEmpty());
    // One signal for the first add and one for the whole batch, although the batch added three
    // folders. The duplicate and the dismissed dialog count for nothing.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(form.changeCounter(), 2);

    form.removeAt(0);
    form.removeAt(7);  // no such row
    EXPECT_EQ(form.currentFolderIdList(), QStringList({root, a, b}));
    EXPECT_TRUE(libraryFolders().isEmpty());  // the dialog applies nothing before Confirm
}

TEST_F(MusicFolders, WebDavFoldersNeedAClientThatAnswers) {
    setSourceType(SourceType::webdav);
    // Replaces the library that SetUp made while the source was still local.
    setLibrary(std::make_shared<Library>());
    QTemporaryDir share;
    for (const char* folder : {"Music/Live", "Music/Studio", "Books"})
        ASSERT_TRUE(QDir(share.path()).mkpath(folder));
    // Served under a prefix, yet the ids expected below start at "/Music/": the path part of the
    // base URL must not end up in a folder id.
    test::RcloneWebDavServer server(share.path(), "/dav");
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    ManageMusicFoldersController form(test::services());
    EXPECT_FALSE(form.isLocal());
    pickedPath = "/Music/";
    test::awaitTask(form.addWebdavFolderAsync());
    // A client now exists, but nothing is expected to answer at this address, so the second
    // message differs from the one for having no client.
    webDavClient() = std::make_shared<WebDavClient>("http://127.0.0.1:9/dav", server.user(), server.password());
    test::awaitTask(form.addWebdavFoldersAsync());
    EXPECT_EQ(recorder.messages, QStringList({"Please connect to WebDAV first", "Can not connect to WebDAV"}));
    // Both failures are found before the picker is opened, so the user is not asked to choose from
    // a server that cannot be listed.
    EXPECT_EQ(pickerOpened, 0);

    recorder.messages.clear();
    webDavClient() = std::make_shared<WebDavClient>(server.url(), server.user(), server.password());
    test::awaitTask(form.addWebdavFolderAsync());
    test::awaitTask(form.addWebdavFolderAsync());
    EXPECT_EQ(recorder.messages, QStringList({"The folder already exist"}));
    pickedPath.reset();  // the picker was closed without Confirm
    test::awaitTask(form.addWebdavFolderAsync());
    EXPECT_EQ(form.currentFolderIdList(), QStringList({"/Music/"}));

    pickedPath = "/";
    test::awaitTask(form.addWebdavFoldersAsync());
    // Skips "/Music/", which was there already, and "/", the folder just picked. The rest is
    // sorted because the order in which the server lists directories is not part of the check.
    QStringList below = form.currentFolderIdList().mid(2);
    below.sort();
    EXPECT_EQ(form.currentFolderIdList().mid(0, 2), QStringList({"/Music/", "/"}));
    EXPECT_EQ(below, QStringList({"/Books/", "/Music/Live/", "/Music/Studio/"}));
    // Two picks of "/Music/", one closed picker and one pick of "/" make four.
    EXPECT_EQ(pickerOpened, 4);
}

TEST_F(MusicFolders, ConfirmAppliesWhatChangedAndSynchronisesOnlyThen) {
    const QString kept = mkdir("kept");
    const QString added = mkdir("added");
    struct Case {
        const char* name;
        bool confirm;
        bool busy;
        QStringList folders;
        bool recursive;
        bool closes;
        bool synced;
        QString message;
    };
    // The two rows that must not apply change both the folders and the switch, so a partial apply
    // would show. "only the switch" keeps the same folder and still expects a sync.
    const Case cases[] = {
        {"nothing changed", true, false, {kept}, false, true, false, {}},
        {"only the switch", true, false, {kept}, true, true, true, {}},
        {"a folder added", true, false, {kept, added}, false, true, true, {}},
        {"declined", false, false, {added}, true, false, false, {}},
        {"library busy", true, true, {added}, true, false, false, "Syncing library, try again later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recursiveScanNotifier().setValue(false);
        // Undoes what the previous row applied, for example the second folder from "a folder
        // added". It must precede the form, which takes its starting list from the library.
        test::awaitTask(library().updateFolders({kept}));
        ManageMusicFoldersController form(test::services());
        // The form already holds the kept folder, and adding it again would raise the duplicate
        // message. The loop only adds, so the rows listing just the added folder in fact propose
        // both.
        for (const QString& folder : c.folders) {
            if (!form.currentFolderIdList().contains(folder))
                test::awaitTask(form.addFolderAsync(folder));
        }
        form.setRecursiveScan(c.recursive);
        QSignalSpy closed(&form, &ManageMusicFoldersController::closeRequested);
        confirmAnswer = c.confirm;
        // Raised only around Confirm and lowered right after it, so the setup of the next row runs
        // with an idle library.
        isLibraryBusy() = c.busy;
        recorder.messages.clear();
        // Read after the setup, which may move the counter too, so that the difference belongs to
        // Confirm alone.
        const int before = counter();

        test::awaitTask(form.confirmAction());
        isLibraryBusy() = false;

        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
        // A sync moves the counter by two. There is no polling here, so both steps must be over
        // when confirmAction finishes.
        EXPECT_EQ(counter() - before, c.synced ? 2 : 0);
        // value(0) gives a null string for an empty list, which equals the empty message of the
        // rows that expect none.
        EXPECT_EQ(recorder.messages.value(0), c.message);
        const bool applied = c.closes;
        EXPECT_EQ(libraryFolders(), applied ? c.folders : QStringList{kept});
        EXPECT_EQ(recursiveScanNotifier().value(), applied && c.recursive);
        if (applied && c.recursive) {
            // Reads the file itself, since the notifier would show the new value even if nothing
            // had been saved.
            const QJsonObject saved = QJsonDocument::fromJson(test::readAll(path("setting.json"))).object();
            EXPECT_EQ(saved["recursiveScan"], true);
        }
    }
}

TEST_F(MusicFolders, OnTheFirstScreenEveryChangeTakesEffectAtOnce) {
    const QString one = mkdir("one");
    const QString two = mkdir("two");
    ManageMusicFoldersController form(test::services());
    form.setFirstLaunch(true);
    test::awaitTask(form.addFolderAsync(one));
    test::awaitTask(form.addFolderAsync(two));
    // Polls because the library may be updated after the add has finished; confirmAction is not
    // called anywhere in this test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return libraryFolders() == QStringList({one, two}); }, 5000));
    form.removeAt(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return libraryFolders() == QStringList({two}); }, 5000));

    form.setRecursiveScan(true);
    // Checked without waiting: the setter must have changed the notifier and written the file by
    // the time it returns.
    EXPECT_TRUE(recursiveScanNotifier().value());
    const QJsonObject saved = QJsonDocument::fromJson(test::readAll(path("setting.json"))).object();
    EXPECT_EQ(saved["recursiveScan"], true);
}

// A manager QML makes on the first screen starts from the library's folders (no edit
// yet), then applies each edit at once.
TEST_F(MusicFolders, AManagerQmlMakesStartsFromTheLibrarysFolders) {
    const QString kept = mkdir("kept");
    const QString other = mkdir("other");
    // Filled before the component is created, because the manager reads the library when it is
    // made.
    test::awaitTask(library().updateFolders({kept, other}));
    // Engine, component and object are declared in this order so that they are destroyed in
    // reverse, with the engine last.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Vestrel\nManageMusicFoldersController { firstLaunch: true }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* form = qobject_cast<ManageMusicFoldersController*>(object.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->currentFolderIdList(), QStringList({kept, other}));
    EXPECT_EQ(form->changeCounter(), 0);
    form->removeAt(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return libraryFolders() == QStringList({other}); }, 5000));
}

}  // namespace
