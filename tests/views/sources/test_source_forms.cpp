// The connection form, the music-folder manager and the WebDAV directory picker in a real
// Qt Quick window with the shared dialogs, driven as a user would: typing and clicking,
// a picker opened above the manager, the confirm dialog before the folders apply.

#include "dialog_driver.h"
#include "qt_printers.h"
#include "rclone_webdav_server.h"
#include "scoped_value.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "settings/client_factories.h"
#include "shell/dialogs.h"
#include "sources/web_dav_client.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// The dialog layer is declared after the rectangle and so is drawn above it. Its backdrop comes
// from that sibling and not from the parent item, which contains the layer itself.
const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    Item {
        Rectangle { id: pages; anchors.fill: parent; color: "#202124" }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
    })";

const QUrl kConnectForm{QStringLiteral("qrc:/qt/qml/Vestrel/qml/sources/ConnectServerForm.qml")};
const QUrl kFolderManager{QStringLiteral("qrc:/qt/qml/Vestrel/qml/sources/ManageMusicFolders.qml")};

// Fixture with a live WebDAV server and the real dialogs in a window. Input goes in as clicks and
// keys, and results are polled because dialogs, listings and the sync finish later, while events
// are processed.
class SourceForms : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without a
        // window or a server.
        ASSERT_TRUE(view.ok());
        test::services().dialogStandIns() = {};  // the real dialogs
        isLibraryBusy() = false;
        for (const char* folder : {"Music/Live", "Books"})
            ASSERT_TRUE(QDir(share.path()).mkpath(folder));
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
    }
    void TearDown() override {
        // Runs while the server member still exists, so the global client is let go before its
        // server stops.
        webDavClient() = nullptr;
        setSourceType(SourceType::local);
    }

    // The lambda stores each lookup in item, so the pointer that ended the wait is the one
    // returned. On a timeout the failure is recorded and null comes back, which the caller then
    // passes on.
    QQuickItem* waitFor(const QString& objectName) {
        QQuickItem* item = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (item = view.find(objectName)) != nullptr; }, 5000))
            << objectName.toStdString();
        QTest::qWait(50);  // the panel has slid into place
        return item;
    }
    // The named item is a wrapper; the click must land on the text field inside it to give it
    // focus, since keys go to the window. A character outside Latin-1 would turn into a null
    // character, so pass plain text only.
    void type(const QString& fieldName, const QString& text) {
        QQuickItem* field = view.find(fieldName)->findChild<QQuickItem*>("customTextField");
        ASSERT_NE(field, nullptr);
        view.click(field);
        for (const QChar c : text)
            QTest::keyClick(&view.window(), c.toLatin1());
    }

    // Declared ahead of the view, so the short transition is in force when the window is built.
    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    test::QmlTestView view{kWindow, 1050, 700};
    QTemporaryDir share;
    // Declared after share, whose path it needs; it is also destroyed first, before the directory
    // is removed.
    test::RcloneWebDavServer server{share.path(), QStringLiteral("/dav")};
};

TEST_F(SourceForms, TheConnectionFormSavesWhatIsTypedAndClosesItsDialog) {
    // The outer optional stays empty while the dialog is open; the inner one is empty if it closed
    // without a result. It is declared before the task that writes to it, so it outlives that
    // task.
    std::optional<std::optional<QVariant>> closed;
    QVariantMap properties{{"source", "webdav"}};
    auto running = test::keepResult(showAnimationDialog(kConnectForm, properties), &closed);
    ASSERT_NE(test::waitForOpenDialogPanel(view), nullptr);
    EXPECT_EQ(view.find("connectTitle")->property("text").toString(), "WebDAV");
    EXPECT_EQ(view.find("connectButton"), nullptr);
    type("urlField", server.url());
    type("usernameField", server.user());
    type("passwordField", server.password());
    view.click(view.find("saveButton"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.has_value(); }, 10000));
    ASSERT_TRUE(*closed);
    // The test sets no client itself, so this one comes from Save, and its fields show that the
    // typed text arrived whole.
    ASSERT_NE(webDavClient(), nullptr);
    EXPECT_EQ(webDavClient()->baseUrl, server.url());
    EXPECT_EQ(webDavClient()->password, server.password());
    EXPECT_TRUE(test::waitUntilDialogsGone(view));

    // On the first-launch screen: no title, no Delete, a Connect card.
    closed.reset();
    properties = {{"source", "emby"}, {"firstLaunch", true}};
    auto firstLaunch = test::keepResult(showAnimationDialog(kConnectForm, properties), &closed);
    QQuickItem* panel = test::waitForOpenDialogPanel(view);
    EXPECT_EQ(view.find("connectTitle"), nullptr);
    EXPECT_EQ(view.find("deleteButton"), nullptr);
    EXPECT_NE(view.find("connectButton"), nullptr);
    test::tapOutsideDialogPanel(view, panel);
    EXPECT_TRUE(test::waitUntilDialogsGone(view));
}

TEST_F(SourceForms, AWebDavFolderIsPickedAboveTheManagerAndAppliedOnConfirm) {
    setSourceType(SourceType::webdav);
    setLibrary(std::make_shared<Library>());
    // Set before the manager is used, because adding a WebDAV folder is refused without a client
    // that answers.
    webDavClient() = std::make_shared<WebDavClient>(server.url(), server.user(), server.password());

    std::optional<std::optional<QVariant>> closed;
    auto running = test::keepResult(showAnimationDialog(kFolderManager), &closed);
    ASSERT_NE(test::waitForOpenDialogPanel(view), nullptr);
    // Reaches the controller through the QML property, so its list can be read while the dialog is
    // open.
    QObject* folders = view.find("manageMusicFolders")->property("folders").value<QObject*>();
    ASSERT_NE(folders, nullptr);

    view.click(view.find("addFolder"));
    view.click(waitFor("directory:/Music/"));
    // Clicking an entry enters that directory. Seeing its child listed shows that the move has
    // happened before the picker is confirmed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find("directory:/Music/Live/") != nullptr; }, 5000));
    EXPECT_EQ(view.find("currentName")->property("text").toString(), "Music");
    view.click(view.find("pickerConfirmButton"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return folders->property("currentFolderIdList").toStringList() == QStringList{"/Music/"}; }, 5000));
    // One row left means the picker is gone and only the manager remains, so the next click cannot
    // land on a closing picker.
    ASSERT_TRUE(QTest::qWaitFor([] { return Dialogs::instance().rowCount() == 1; }, 2000));
    EXPECT_TRUE(library().folderList.isEmpty());  // nothing applied before Confirm

    const int before = LibraryLoader::stateNotifier().value();
    // Two confirmations follow each other: the manager's button opens the confirm dialog, and only
    // the button there applies the folders.
    view.click(waitFor("confirmFoldersButton"));
    view.click(waitFor("confirmButton"));  // the confirm dialog
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.has_value(); }, 5000));
    // ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(library().folderList.size(), 1);
    EXPECT_EQ(library().folderList.first()->id, "/Music/");
    // The manager may close before the sync is over, so the counter is polled until it has moved
    // by two.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LibraryLoader::stateNotifier().value() == before + 2; }, 10000));
    EXPECT_TRUE(test::waitUntilDialogsGone(view));
}

}  // namespace
