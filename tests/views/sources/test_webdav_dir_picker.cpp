// The WebDAV directory picker: parent and base names of its paths, and walking a real
// WebDAV share below a configured path.

#include "await_task.h"
#include "rclone_webdav_server.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "settings/client_factories.h"
#include "sources/web_dav_client.h"
#include "views/sources/webdav_dir_picker_controller.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QTest>

using namespace vestrel;

namespace {

// Runs the path helpers over a table as pure string functions, then drives the controller through
// a temporary folder tree served over WebDAV. The fixture builds the tree, and each walk test puts
// its own client, or none, into the test services before it uses the controller. Loads are
// asynchronous, so the walk waits for loading() to turn false before it reads a listing.
TEST(WebdavDirPickerPaths, ParentAndBaseName) {
    struct Case {
        const char* path;
        const char* parent;
        const char* baseName;
    };
    // A trailing slash makes no difference: "/Music/Live/" and "/Music/Live" both give "/Music"
    // and "Live". Parents come back without one, except the root, which is its own parent and
    // name.
    const Case cases[] = {
        {"/", "/", "/"},
        {"/Music/", "/", "Music"},
        {"/Music", "/", "Music"},
        {"/Music/Live/", "/Music", "Live"},
        {"/Music/Live", "/Music", "Live"},
        {"/a b/c d/e/", "/a b/c d", "e"},
        {"/音乐/现场/", "/音乐", "现场"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WebdavDirPickerController::parentOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.parent));
        EXPECT_EQ(WebdavDirPickerController::baseNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.baseName));
    }
}

class WebdavDirPickerWalk : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        ASSERT_TRUE(share.isValid());
        for (const char* folder : {"Music/Live", "Music/Studio", "Books"})
            ASSERT_TRUE(QDir(share.path()).mkpath(folder));
        // Both levels that have subfolders also hold a file, so a listing that let files through
        // would fail the exact comparisons.
        test::writeAll(share.filePath("Music/song.mp3"), "x");
        test::writeAll(share.filePath("top.flac"), "x");
    }
    void TearDown() override { webDavClient() = nullptr; }

    static QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }
    // An idle picker passes at once, so whatever starts a load has to set loading() before it
    // returns.
    static void waitUntilLoaded(const WebdavDirPickerController& picker) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.loading(); }, 10000));
    }

    QTemporaryDir share;
};

TEST_F(WebdavDirPickerWalk, ListsDirectoriesRelativeToTheConfiguredPathAndGoesBack) {
    // None of the paths expected below contains "/dav", so the listing has to leave the served
    // prefix out.
    test::RcloneWebDavServer server(share.path(), "/dav");
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    test::services().webDavClient() = std::make_shared<WebDavClient>(server.url(), server.user(), server.password());

    WebdavDirPickerController picker(test::services());
    EXPECT_EQ(picker.currentPath(), "/");  // Confirm right after opening gives "/"
    picker.componentComplete();
    EXPECT_TRUE(picker.loading());
    waitUntilLoaded(picker);
    EXPECT_EQ(picker.currentName(), "/");
    EXPECT_EQ(sorted(picker.directories()), QStringList({"/Books/", "/Music/"}));
    EXPECT_FALSE(picker.canGoBack());

    picker.open("/Music/");
    waitUntilLoaded(picker);
    EXPECT_EQ(picker.currentPath(), "/Music/");
    EXPECT_EQ(picker.currentName(), "Music");
    EXPECT_EQ(sorted(picker.directories()), QStringList({"/Music/Live/", "/Music/Studio/"}));

    picker.open("/Music/Live/");
    waitUntilLoaded(picker);
    EXPECT_TRUE(picker.directories().isEmpty());
    picker.goBack();
    waitUntilLoaded(picker);
    EXPECT_EQ(picker.currentPath(), "/Music");  // no trailing "/", as Confirm returns it
    EXPECT_EQ(sorted(picker.directories()), QStringList({"/Music/Live/", "/Music/Studio/"}));
    picker.goBack();
    waitUntilLoaded(picker);
    EXPECT_EQ(picker.currentPath(), "/");
    picker.goBack();  // on "/" nothing happens
    EXPECT_FALSE(picker.loading());
    EXPECT_EQ(picker.currentPath(), "/");

    // A server that went away shows an empty list; the path can still be confirmed.
    server.stop();
    // The picker still holds the folders of "/" here, so this also shows that a failed load moves
    // the path and drops the old entries.
    test::awaitTask(picker.loadDirectories("/Music/"));
    EXPECT_EQ(picker.currentPath(), "/Music/");
    EXPECT_TRUE(picker.directories().isEmpty());
}

TEST_F(WebdavDirPickerWalk, WithoutAClientTheListIsEmpty) {
    test::services().webDavClient() = nullptr;
    // The listing is static and takes its client from the services, so no picker is needed; a null
    // client has to give an empty list.
    EXPECT_TRUE(test::awaitTask(WebdavDirPickerController::listDirectories(test::services(), "/")).isEmpty());
}

}  // namespace
