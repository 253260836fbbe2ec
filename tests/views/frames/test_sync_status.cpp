// The sync line of the frames over real syncs of a folder of tagged files: a long sync
// shows its progress while it runs and then its result; a quick re-sync that changed
// nothing shows nothing; a failed sync says why; the result follows the language.

#include "center_message_recorder.h"
#include "scoped_value.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "await_task.h"
#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "library/library_hooks.h"
#include "settings/client_factories.h"
#include "views/frames/sync_status_controller.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

class SyncStatus : public test::TempAppDir {
protected:
    void SetUp() override {
        test::TempAppDir::SetUp();
        libraryHooks() = LibraryHooks{};
        setSourceType(SourceType::local);
        streamClient() = nullptr;
        isLibraryBusy() = false;
        localeNotifier().setValue(QStringLiteral("en"));
        setLibrary(std::make_shared<Library>());
        test::awaitTask(library().initFolders());
        // A music folder holding every tagged fixture.
        music = dir.filePath(QStringLiteral("music"));
        ASSERT_TRUE(QDir().mkpath(music));
        const QDir fixtures(test::fixturePath(QStringLiteral("audio")));
        for (const QString& name : fixtures.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixtures.filePath(name), music + QLatin1Char('/') + name));
        songFiles = fixtures.entryList(QDir::Files).size();
        ASSERT_GT(songFiles, 1);
        EXPECT_TRUE(test::awaitTask(library().updateFolders({music})));
    }
    void TearDown() override { localeNotifier().setValue(QStringLiteral("en")); }

    // Runs a sync to its end, noting every text the line showed on the way.
    QStringList syncWatching(SyncStatusController& status) {
        QStringList seen;
        QObject context;
        QObject::connect(&status, &SyncStatusController::changed, &context, [&] {
            if (status.shown() && (seen.isEmpty() || seen.constLast() != status.text()))
                seen.append(status.text());
        });
        test::awaitTask(LibraryLoader::sync());
        return seen;
    }

    QString music;
    qsizetype songFiles = 0;
    test::CenterMessageRecorder recorder;
    ScopedValue<std::chrono::milliseconds> poll{SyncStatusController::pollInterval, 1ms};
};

TEST_F(SyncStatus, ALongSyncShowsItsProgressThenItsResultWhichGoesAway) {
    ScopedValue<std::chrono::milliseconds> showAtOnce{SyncStatusController::showDelay, 0ms};
    ScopedValue<std::chrono::milliseconds> briefResult{SyncStatusController::resultDuration, 50ms};
    SyncStatusController status(test::services());
    EXPECT_FALSE(status.shown());
    const QStringList seen = syncWatching(status);

    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(std::any_of(seen.cbegin(), seen.cend(), [](const QString& text) {
        return text.startsWith(QStringLiteral("Reading folders: 0/1")) || text.startsWith("Reading songs: ");
    })) << seen.join(" | ").toStdString();
    EXPECT_EQ(library().songList.size(), songFiles);
    EXPECT_TRUE(status.shown());
    EXPECT_FALSE(status.running());
    EXPECT_FALSE(status.failed());
    EXPECT_EQ(status.text(), QStringLiteral("Library synced: %1 songs").arg(songFiles));
    EXPECT_DOUBLE_EQ(status.progress(), 1.0);
    // The result goes by itself, and no centred message told it twice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status.shown(); }, 5000));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(" | ").toStdString();
}

TEST_F(SyncStatus, AQuickResyncShowsNothingUnlessTheSongsChanged) {
    test::awaitTask(LibraryLoader::sync());
    ASSERT_EQ(library().songList.size(), songFiles);

    // Nothing changed and the run was quicker than the delay: not a flicker.
    ScopedValue<std::chrono::milliseconds> longDelay{SyncStatusController::showDelay, 60000ms};
    SyncStatusController status(test::services());
    QSignalSpy changes(&status, &SyncStatusController::changed);
    EXPECT_TRUE(syncWatching(status).isEmpty());
    EXPECT_FALSE(status.shown());
    EXPECT_FALSE(status.running());

    // A file fewer: the quick run tells the new count ("1 song" once only one is left).
    const QStringList names = QDir(music).entryList(QDir::Files);
    for (qsizetype i = 1; i < names.size(); ++i)
        ASSERT_TRUE(QFile::remove(music + QLatin1Char('/') + names[i]));
    const QStringList seen = syncWatching(status);
    EXPECT_EQ(library().songList.size(), 1);
    EXPECT_EQ(seen, QStringList{"Library synced: 1 song"});
    EXPECT_TRUE(status.shown());
}

TEST_F(SyncStatus, AFailedSyncSaysWhyAndTheResultFollowsTheLanguage) {
    ScopedValue<std::chrono::milliseconds> longDelay{SyncStatusController::showDelay, 60000ms};
    SyncStatusController status(test::services());
    library().m_folderListUnreadable = true;
    syncWatching(status);
    EXPECT_TRUE(status.shown());
    EXPECT_TRUE(status.failed());
    EXPECT_EQ(status.text(), QStringLiteral("Sync failed: the music folder list could not be read"));

    library().m_folderListUnreadable = false;
    syncWatching(status);
    EXPECT_FALSE(status.failed());
    EXPECT_EQ(status.text(), QStringLiteral("Library synced: %1 songs").arg(songFiles));
    localeNotifier().setValue(QStringLiteral("zh"));
    EXPECT_EQ(status.text(), QStringLiteral("曲库已同步：%1 首").arg(songFiles));
    status.dismiss();
    EXPECT_FALSE(status.shown());
}

}  // namespace
