#include "collections/library_loader.h"

#include "collections/artist_album_manager.h"
#include "collections/history.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "core/atomic_file.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "library/library_hooks.h"
#include "library/library_services.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "settings/font_manager.h"
#include "settings/setting.h"
#include "songs/cover_picture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

namespace vestrel {

namespace {

// One load, first sync or sync: sets the busy flag and raises the counter at its start;
// clears the flag and raises the counter at its end, however the run ends. A failed run is
// logged and told to the user.
class LibraryRun {
public:
    explicit LibraryRun(QString what) : m_what(std::move(what)) {
        isLibraryBusy() = true;
        raise();
    }
    ~LibraryRun() {
        if (m_handedOver)
            return;
        isLibraryBusy() = false;
        raise();
    }
    LibraryRun(const LibraryRun&) = delete;
    LibraryRun& operator=(const LibraryRun&) = delete;

    // Another run takes over and ends the busy state itself.
    void handOver() { m_handedOver = true; }

    // `shown` replaces the plain "Library ... failed" on screen.
    void fail(const QString& error, const QString& shown = {}) {
        logger().output(QStringLiteral("Library ") + m_what + QStringLiteral(" failed: ") + error);
        showCenterMessage(shown.isEmpty() ? QStringLiteral("Library ") + m_what + QStringLiteral(" failed") : shown);
    }

private:
    static void raise() {
        Notifier<int>& state = LibraryLoader::stateNotifier();
        state.setValue(state.value() + 1);
    }

    QString m_what;
    bool m_handedOver = false;
};

QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool isNormalViewMode() {
    const auto& hook = libraryHooks().isNormalViewMode;
    return !hook || hook();
}

// Classification does its whole work before it returns; nothing waits for it.
void startClassify() { artistAlbumManager().classify(library().songList); }

// Rebuilds the history and the playlists from the current library's records. The
// library is held for the whole step: its id map is read while the playlists load.
QCoro::Task<> rebuildHistoryAndPlaylists(bool syncPlaylists) {
    const std::shared_ptr<Library> current = currentLibrary();
    co_await history().load(current->songList);
    if (syncPlaylists)
        co_await playlistManager().sync(current->songMap);
    else
        co_await playlistManager().load(current->songMap);
}

// "synced.keep" marks a streaming source as synchronised once; it goes with the connection.
void updateSyncedMarker() {
    if (!isStreamSource())
        return;
    const QString marker = getSyncedFilePath(sourceType());
    if (streamClient()) {
        if (!QFile::exists(marker) && !writeFileAtomically(marker, {}))
            logger().output(QStringLiteral("Could not create ") + marker);
    } else if (QFile::exists(marker)) {
        QFile::remove(marker);
    }
}

// After a failed sync the library is the one from before (a given-up sync keeps it): the
// index, the history and the playlists, emptied for the sync, are rebuilt from it and from
// the local files. Left empty, the favourites would reach the server empty with the next
// star; when the rebuild fails too they stay not ready.
QCoro::Task<> restoreStores() {
    try {
        history().clear();
        playlistManager().reset();
        startClassify();
        co_await rebuildHistoryAndPlaylists(false);
    } catch (...) {
        logger().output(QStringLiteral("Library stores could not be rebuilt: ") + errorText(std::current_exception()));
        // The playlists are reset or partly read: a change now would write that over
        // their files.
        playlistManager().holdAfterFailedLoad();
    }
}

// How long the names of folders a sync could not use stay on screen: long enough to read
// a few paths.
constexpr int kSyncProblemMessageMs = 6000;

// The common road of a first sync and a sync: `prepare` empties what the sync rebuilds;
// then the library is synchronised, the playback engine restores or remaps its queue, and
// the index, the history and the playlists are rebuilt from the new records. A failed run
// is told to the user and the emptied stores are rebuilt from the kept library.
LibraryLoader::SyncOutcome& syncOutcome() {
    static LibraryLoader::SyncOutcome outcome;
    return outcome;
}

bool& syncing() {
    static bool running = false;
    return running;
}

// Marks a sync as running for as long as it lives; at its end the outcome is recorded
// (failed or not, with the songs of the library then) and the sync counter raised.
class SyncRunMark {
public:
    SyncRunMark() {
        const std::shared_ptr<Library> current = currentLibrary();
        m_songsBefore = current ? current->songList.size() : 0;
        syncing() = true;
        raise();
    }
    ~SyncRunMark() {
        const std::shared_ptr<Library> current = currentLibrary();
        syncOutcome() = {m_error.has_value(), m_error.value_or(QString()), m_songsBefore,
                         current ? current->songList.size() : 0};
        logger().output(QStringLiteral("Library sync ended with %1 songs").arg(syncOutcome().songs));
        syncing() = false;
        raise();
    }
    SyncRunMark(const SyncRunMark&) = delete;
    SyncRunMark& operator=(const SyncRunMark&) = delete;
    void fail(const QString& error) { m_error = error; }

private:
    static void raise() {
        Notifier<int>& state = LibraryLoader::syncNotifier();
        state.setValue(state.value() + 1);
    }
    qsizetype m_songsBefore = 0;
    std::optional<QString> m_error;
};

QCoro::Task<> syncRun(const std::function<void()>& prepare, const std::function<void()>& playQueueStep) {
    SyncRunMark mark;
    LibraryRun run(QStringLiteral("sync"));
    bool failed = false;
    LibraryLoader::lastSyncResult() = {};
    LibraryLoader::syncProblemNotifier().setValue(QString());
    const AppLocalizations& texts = getAppLocalizations();
    try {
        prepare();
        LibraryLoader::lastSyncResult() = co_await library().sync();
        callService(playQueueStep);
        startClassify();
        co_await rebuildHistoryAndPlaylists(true);
        updateSyncedMarker();
        // Folders that could not be used are named, with why, once the stores are whole.
        const QString problem = LibraryLoader::lastSyncResult().message(texts);
        if (!problem.isEmpty()) {
            showCenterMessage(problem, kSyncProblemMessageMs);
            LibraryLoader::syncProblemNotifier().setValue(problem);
        }
    } catch (const LibrarySyncError& e) {
        const QString shown = e.userMessage(texts);
        run.fail(QString::fromStdString(e.what()), shown);
        LibraryLoader::syncProblemNotifier().setValue(shown);
        switch (e.cause) {
            case LibrarySyncError::Cause::serverUnreachable:
                mark.fail(texts.serverCannotBeReached());
                break;
            case LibrarySyncError::Cause::signInRefused:
                mark.fail(texts.serverRefusedSignIn());
                break;
            case LibrarySyncError::Cause::other:
                mark.fail(QString::fromStdString(e.what()));
                break;
        }
        failed = true;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        run.fail(error);
        mark.fail(error);
        LibraryLoader::syncProblemNotifier().setValue(texts.librarySyncFailed());
        failed = true;
    }
    if (failed)
        co_await restoreStores();
}

// The version held by the text of "version.json": a JSON string. None when it holds
// anything else.
std::optional<QString> parseStoredVersion(const QByteArray& text) {
    // Wrapped in an array, since a bare JSON string is not a document.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
    const QJsonArray array = doc.array();
    if (array.size() != 1 || !array.first().isString())
        return std::nullopt;
    const QString version = array.first().toString();
    if (!compareVersion(version, LibraryLoader::kVersion))
        return std::nullopt;
    return version;
}

bool isOlder(const QString& version, const QString& than) { return compareVersion(version, than) == -1; }

// Versions before 4.0.1 stored the favourites first in the playlists file.
void dropLeadingFavorite(SourceType source) {
    const QString path = getPlaylistConfigPath(source) + QLatin1Char('/') + PlaylistManager::kPlaylistsFileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    file.close();
    if (entries.isEmpty() || entries.first() != QJsonValue(Playlist::kFavoriteName))
        return;
    entries.removeFirst();
    writeJsonFile(path, entries);
}

}  // namespace

bool& isLibraryBusy() {
    static bool busy = false;
    return busy;
}

bool& isFirstLaunch() {
    static bool first = true;
    return first;
}

LibrarySyncResult& LibraryLoader::lastSyncResult() {
    static LibrarySyncResult result;
    return result;
}

Notifier<QString>& LibraryLoader::syncProblemNotifier() {
    static auto* notifier = new Notifier<QString>(QString());
    return *notifier;
}

const LibraryLoader::SyncOutcome& LibraryLoader::lastSyncOutcome() { return syncOutcome(); }

bool LibraryLoader::isSyncing() { return syncing(); }

Notifier<int>& LibraryLoader::syncNotifier() {
    static auto* notifier = new Notifier<int>(0);
    return *notifier;
}

Notifier<int>& LibraryLoader::stateNotifier() {
    static auto* notifier = new Notifier<int>(0);
    return *notifier;
}

void LibraryLoader::handleLegacyVersionData() {
    const QString path = appSupportDir() + QLatin1Char('/') + kVersionFileName;
    // On a first start the file is written once the source is chosen, so a first screen
    // closed without a choice comes back next time.
    if (!QFile::exists(path))
        return;
    {
        isFirstLaunch() = false;
        QFile file(path);
        const bool opened = file.open(QIODevice::ReadOnly);
        const QByteArray text = opened ? file.readAll() : QByteArray();
        if (!opened || file.error() != QFileDevice::NoError) {
            // An I/O error is not a corrupt file: it is left as it is, so that a later start
            // that can read it still migrates from the version it holds.
            logger().output(QStringLiteral("Could not read ") + path + QStringLiteral(": ") + file.errorString() +
                            QStringLiteral("; it is left as it is and nothing is migrated"));
            return;
        }
        file.close();
        if (const std::optional<QString> version = parseStoredVersion(text)) {
            if (isOlder(*version, QStringLiteral("4.0.1"))) {
                dropLeadingFavorite(SourceType::local);
                dropLeadingFavorite(SourceType::webdav);
            }
            if (isOlder(*version, QStringLiteral("4.2.0"))) {
                for (const char* dir : {"subsonic", "navidrome", "emby"}) {
                    QDir old(appSupportDir() + QLatin1Char('/') + QLatin1String(dir));
                    if (old.exists())
                        old.removeRecursively();
                }
            }
        } else {
            keepCorruptCopy(path);
            logger().output(QStringLiteral("Corrupted JSON file ") + path +
                            QStringLiteral(", resetting: not a version text"));
        }
    }
    writeVersionFile();
}

void LibraryLoader::writeVersionFile() {
    const QString path = appSupportDir() + QLatin1Char('/') + kVersionFileName;
    QString error;
    if (!writeFileAtomically(path, "\"" + kVersion.toUtf8() + "\"", &error))
        logger().output(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + error);
}

QCoro::Task<> LibraryLoader::init() {
    handleLegacyVersionData();
    co_await config().load();
    co_await setting().load();
    callService(libraryHooks().updateColors);
    co_await fontManager().loadFonts();
    setLibrary(std::make_shared<Library>());
}

QCoro::Task<> LibraryLoader::load() {
    LibraryRun run(QStringLiteral("load"));
    try {
        if (isStreamSource() && streamClient() && !QFile::exists(getSyncedFilePath(sourceType()))) {
            run.handOver();
            co_await firstSync();
            co_return;
        }
        co_await library().load();
        callService(libraryHooks().loadPlaybackStates);
        startClassify();
        co_await rebuildHistoryAndPlaylists(false);
    } catch (...) {
        run.fail(errorText(std::current_exception()));
        playlistManager().holdAfterFailedLoad();
    }
}

QCoro::Task<> LibraryLoader::firstSync() {
    const std::function<void()> prepare = [] {
        logger().output(sourceTypeName(sourceType()) + QStringLiteral(" first sync"));
        callService(libraryHooks().switchRootLayer, QStringLiteral("songs"));
        playlistManager().reset();
    };
    co_await syncRun(prepare, libraryHooks().loadPlaybackStates);
}

QCoro::Task<> LibraryLoader::sync() {
    const std::function<void()> prepare = [] {
        if (isNormalViewMode())
            callService(libraryHooks().clearDataLayers);
        globalPictureList() = {};
        artistAlbumManager().clear();
        history().clear();
        playlistManager().reset();
    };
    co_await syncRun(prepare, libraryHooks().syncPlayQueue);
}

QCoro::Task<> LibraryLoader::reload() {
    if (isNormalViewMode())
        callService(libraryHooks().clearDataLayers);
    callService(libraryServices().clearPictureScheduler);
    callService(libraryHooks().justClearPlayQueue);
    globalPictureList() = {};
    setLibrary(std::make_shared<Library>());
    artistAlbumManager().clear();
    history().clear();
    playlistManager().reset();
    co_await load();
}

}  // namespace vestrel
