// Library::sync: rebuilds the library of the active source from its folders or its server.
//
// Folder sources (local, WebDAV): every folder is scanned first. A folder that cannot be
// listed, or that had songs and now lists none (a drive not mounted, a share answering
// with an empty root), is unavailable: its songs stay as they were and the result names
// it. A WebDAV server that does not answer or refuses the sign-in ends the run before
// anything was emptied. Songs whose file time moved by at
// most one whole second keep their record; the others are read again (at most six reads
// at once). A file whose tags cannot be read again keeps its old record, and a re-read
// record keeps the play count, last-played time and lyric offset of the old one.
// A WebDAV server that cannot be reached is not a file that cannot be read: the first
// read that fails for that reason, or no read ending for `serverSilenceLimit`, gives the
// run up and puts the library back as it was.
//
// Streaming sources: the song count, then pages of 1000 (at most six in flight), put
// together strictly in page order into a new list; without a count, pages one after
// another until one comes back short. Only when the count and every page
// arrived does the new list replace the library, with the table rewritten in one
// transaction; otherwise the library and its table stay as they were.
//
// A folder run writes only the rows that changed (those read again, added or gone) in
// one transaction, when the table still holds the old list; otherwise the whole list.

#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "core/logger.h"
#include "core/task_pool.h"
#include "library/library.h"
#include "library/library_services.h"
#include "library/song_row_mapper.h"
#include "library/tag_reader.h"
#include "settings/client_factories.h"
#include "sources/redirect_check.h"
#include "sources/stream_client.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QTimer>

#include <coroutine>
#include <cstdlib>
#include <map>

namespace vestrel {

namespace {

bool isHttpUrl(const QString& path) {
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Points the streaming clients' record builders at `map` for as long as this lives, and
// back at what they used before (the current library's own map) afterwards.
class SongMapForBuilders {
public:
    explicit SongMapForBuilders(SongMap* map) : m_saved(streamClientHooks().songMap) {
        streamClientHooks().songMap = [map] { return map; };
    }
    ~SongMapForBuilders() { streamClientHooks().songMap = std::move(m_saved); }
    SongMapForBuilders(const SongMapForBuilders&) = delete;
    SongMapForBuilders& operator=(const SongMapForBuilders&) = delete;

private:
    std::function<SongMap*()> m_saved;
};

// What a run waits for between its reads. `notify` resumes the waiting coroutine from the
// event loop (never inside the caller), once however often it is called meanwhile.
class RunWake {
public:
    void notify() {
        if (!m_waiter || m_posted)
            return;
        m_posted = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_posted = false;
                if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }
    auto wait() {
        struct Awaiter {
            RunWake& wake;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { wake.m_waiter = handle; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    QObject m_context;  // pending resumptions go with it
    std::coroutine_handle<> m_waiter;
    bool m_posted = false;
};

// State of one folder run, shared by its jobs, which may outlive a run given up.
struct FolderRun {
    int refreshStep = Library::localRefreshStep;
    // Set when the run is given up: why. Reads that end later change nothing.
    std::optional<QString> stopped;
    // Notified when a read ends, the pool runs dry or the run is given up.
    RunWake wake;
    // Restarted by every read that ends; when it fires the server counts as gone.
    QTimer silence;

    void stop(const QString& why) {
        if (!stopped)
            stopped = why;
        wake.notify();
    }
    void readEnded() {
        if (silence.isActive())
            silence.start();
        wake.notify();
    }
};

// The pool of a folder run's reads. A run given up leaves it while reads still run: it
// then drops the reads not started and goes once the others ended.
class ReadPool {
public:
    ReadPool() : m_pool(new TaskPool) {}
    ~ReadPool() {
        m_pool->dropQueued();
        if (m_pool->isIdle())
            m_pool->deleteLater();
        else
            QObject::connect(m_pool, &TaskPool::idle, m_pool, &QObject::deleteLater);
    }
    ReadPool(const ReadPool&) = delete;
    ReadPool& operator=(const ReadPool&) = delete;
    TaskPool* operator->() const { return m_pool; }
    TaskPool& operator*() const { return *m_pool; }

private:
    TaskPool* m_pool;
};

// State of one streaming run, shared by its page jobs.
struct StreamRun {
    std::shared_ptr<StreamClient> client;
    bool isFeiniu = false;
    SongMap kept;    // Feiniu: earlier records with plays, by id
    SongMap newMap;  // the records of this run, one per id
    SongList newList;
    QSet<QString> seen;
    std::map<int, SongList> pending;  // pages that arrived before an earlier one
    int nextPage = 0;
    int duplicates = 0;
    std::optional<QString> failure;
};

// A file whose tags are to be read in this run.
struct PendingRead {
    QString id;
    QString path;
    QDateTime modified;
};

// Local files are read in batches of this many on one worker; each batch is one job of
// the pool, so at most six reads still run at once, while the workers are not woken for
// every single file.
constexpr qsizetype kLocalReadBatch = 32;

// A kept or read record joins the new list; every id joins it at most once (the scan
// holds each path once).
void accept(Library& library, FolderRun& run, const SongPtr& song) {
    if (!song)
        return;
    library.songList.append(song);
    if (library.songList.size() % run.refreshStep == 0)
        library.syncNotify();
}

// A job holds the library: a run given up does not wait for its jobs.
QCoro::Task<> readBatch(std::shared_ptr<Library> library, std::shared_ptr<FolderRun> run, QList<PendingRead> batch) {
    if (run->stopped)
        co_return;
    QList<TagReadResult> results;
    if (batch.size() == 1) {
        const QString path = batch.first().path;
        TagReadResult one = co_await library->readTags(path);
        results.append(std::move(one));
    } else {
        QStringList paths;
        for (const PendingRead& read : batch)
            paths.append(read.path);
        results = co_await tagReader().readMany(paths);
    }
    if (run->stopped)
        co_return;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const PendingRead& read = batch[i];
        const TagReadResult result =
            i < results.size() ? results[i] : TagReadResult::failure(QStringLiteral("not read"));
        if (result.unreachable) {
            run->stop(QStringLiteral("the server cannot be reached: ") + result.error);
            co_return;
        }
        accept(*library, *run, library->recordFromRead(read.id, read.path, read.modified, result));
    }
    run->readEnded();
}

// Completes when every job of `pool` ended or the run was given up.
QCoro::Task<> awaitReads(TaskPool& pool, std::shared_ptr<FolderRun> run) {
    while (!pool.isIdle() && !run->stopped)
        co_await run->wake.wait();
    if (!run->stopped)
        co_await pool.wait();  // passes on what a job threw
}

// Adds jobs that read `reads`: HTTP files one by one, local files in batches.
void addReads(TaskPool& pool, const std::shared_ptr<Library>& library, const std::shared_ptr<FolderRun>& run,
              const QList<PendingRead>& reads) {
    QList<PendingRead> batch;
    const auto flush = [&] {
        if (!batch.isEmpty())
            pool.add([library, run, batch] { return readBatch(library, run, batch); });
        batch.clear();
    };
    for (const PendingRead& read : reads) {
        if (isHttpUrl(read.path)) {
            flush();
            batch.append(read);
            flush();
            continue;
        }
        batch.append(read);
        if (batch.size() == kLocalReadBatch)
            flush();
    }
    flush();
}

// Appends every page that is next in order. Runs on the UI thread right after a page
// arrived; the list grows strictly in page order.
void appendReadyPages(StreamRun& run) {
    while (!run.pending.empty() && run.pending.begin()->first == run.nextPage) {
        SongList page = std::move(run.pending.begin()->second);
        run.pending.erase(run.pending.begin());
        for (const SongPtr& song : page) {
            // A repeated id (on this page or an earlier one) is skipped: one row per id.
            if (!song || run.seen.contains(song->id)) {
                ++run.duplicates;
                continue;
            }
            run.seen.insert(song->id);
            if (run.isFeiniu) {
                const SongPtr old = run.kept.value(song->id);
                song->playCount = old ? old->playCount : 0;
                song->lastPlayed = old ? old->lastPlayed : std::nullopt;
            }
            run.newList.append(song);
        }
        ++run.nextPage;
    }
}

QCoro::Task<> fetchPage(std::shared_ptr<StreamRun> run, int page) {
    if (run->failure)
        co_return;  // an earlier page failed: the run is given up anyway
    std::optional<SongList> songs = co_await run->client->getSongs(Library::syncPageSize, page * Library::syncPageSize);
    if (!songs) {
        if (!run->failure)
            run->failure = QStringLiteral("page %1 could not be fetched").arg(page);
        co_return;
    }
    run->pending[page] = std::move(*songs);
    appendReadyPages(*run);
}

}  // namespace

void Library::syncNotify() {
    raiseUpdate();
    callService(libraryServices().updateBackground);
}

QCoro::Task<LibrarySyncResult> Library::sync() {
    auto self = keepAlive();
    LibrarySyncResult result;
    if (isStreamSourceType(m_source))
        co_await syncStream();
    else
        result = co_await syncFolders();
    m_loadingRows = false;  // the list is whole again, also after a load that failed half way
    co_return result;
}

QString LibrarySyncResult::message(const AppLocalizations& texts) const {
    if (unavailableFolders.isEmpty())
        return {};
    QStringList parts;
    for (const UnavailableFolder& folder : unavailableFolders) {
        QString why;
        switch (folder.problem) {
            case FolderProblem::empty:
                why = texts.folderListsNoSongs();
                break;
            case FolderProblem::missing:
                why = texts.folderNotFound();
                break;
            case FolderProblem::permissionDenied:
                why = texts.folderPermissionDenied();
                break;
            case FolderProblem::unreadable:
                why = texts.folderCannotBeRead();
                break;
        }
        parts.append(folder.path + QStringLiteral(" (") + why + QLatin1Char(')'));
    }
    return texts.foldersUnavailableSongsKept() + QLatin1Char(' ') + parts.join(QStringLiteral("; "));
}

QString LibrarySyncError::userMessage(const AppLocalizations& texts) const {
    switch (cause) {
        case Cause::serverUnreachable:
            return texts.librarySyncFailed() + QStringLiteral(": ") + texts.serverCannotBeReached();
        case Cause::signInRefused:
            return texts.librarySyncFailed() + QStringLiteral(": ") + texts.serverRefusedSignIn();
        case Cause::other:
            break;
    }
    return texts.librarySyncFailed();
}

bool Library::isUnchanged(const SongPtr& old, const QDateTime& modified) {
    if (!old || !old->modified)
        return false;                                                 // counts as a difference of 2 seconds
    return std::llabs(old->modified->msecsTo(modified) / 1000) <= 1;  // whole seconds
}

SongPtr Library::recordFromRead(const QString& id, const QString& path, const QDateTime& modified,
                                const TagReadResult& result) {
    const SongPtr old = songMap.value(id);
    if (!result.ok()) {
        logger().output(path + QStringLiteral(": ") + result.error);
        // A file that cannot be read this time keeps the record it had.
        return old;
    }
    Song::Options options;
    options.path = path;
    options.modified = modified;
    if (old) {
        options.playCount = old->playCount;
        options.lastPlayed = old->lastPlayed;
        options.lyricsTimeOffset = old->lyricsTimeOffset;
    }
    auto song = std::make_shared<Song>(*result.tags, id, options);
    songMap.insert(id, song);
    return song;
}

QCoro::Task<TagReadResult> Library::readTags(QString path) {
    HttpHeaders headers;
    QString readPath = path;
    if (isHttpUrl(path)) {
        const SongSource source = co_await resolveWebDavSong(path);
        if (source.unreachable)
            co_return TagReadResult::unreachableServer(*source.unreachable);
        readPath = source.request.url;
        headers = source.request.headers;
    }
    TagReadResult result = co_await tagReader().read(readPath, headers);
    co_return result;
}

QCoro::Task<LibrarySyncResult> Library::syncFolders() {
    auto self = keepAlive();
    if (m_folderListUnreadable) {
        const QString why = QStringLiteral("the music folder list could not be read");
        logger().output(QStringLiteral("Library sync stopped, the library is kept: ") + why);
        throw LibrarySyncError(why);
    }
    isSynced = false;
    // The run works on the folders it started with: `updateFolders` may replace the list
    // while the run waits.
    const QList<FolderPtr> folders = folderList;
    const bool webdav = m_source == SourceType::webdav;

    // Scan every folder before anything changes. One that cannot be listed, or that had
    // songs and lists none, is left out with its songs kept; a server that cannot be used
    // ends the run with the library as it was.
    LibrarySyncResult result;
    QList<bool> unavailable(folders.size(), false);
    FileAndModified scan;
    std::optional<LibrarySyncError> serverFailure;
    syncProgress = {int(folders.size()), 0, 0};
    for (qsizetype i = 0; i < folders.size() && !serverFailure; ++i) {
        const FolderPtr& folder = folders[i];
        std::optional<FolderProblem> problem;
        QString detail;
        try {
            co_await folder->setFileAndModified();
        } catch (const FolderScanError& e) {
            problem = e.problem;
            detail = QString::fromStdString(e.what());
        } catch (const FolderServerError& e) {
            serverFailure.emplace(QString::fromStdString(e.what()), e.signInRefused
                                                                        ? LibrarySyncError::Cause::signInRefused
                                                                        : LibrarySyncError::Cause::serverUnreachable);
            break;
        } catch (...) {
            problem = FolderProblem::unreadable;
            detail = errorText(std::current_exception());
        }
        if (!problem && folder->fileAndModified.isEmpty() && !folder->songs.isEmpty()) {
            problem = FolderProblem::empty;
            detail = QStringLiteral("it had %1 songs and now lists none").arg(folder->songs.size());
        }
        ++syncProgress.foldersWalked;
        if (problem) {
            unavailable[i] = true;
            folder->fileAndModified.clear();
            result.unavailableFolders.append({folder->path, *problem, detail});
            logger().output(QStringLiteral("Music folder not available, its songs are kept: ") + folder->path +
                            QStringLiteral(": ") + detail);
            continue;
        }
        if (scan.isEmpty()) {
            scan = folder->fileAndModified;  // shared until the run takes from it
        } else {
            folder->fileAndModified.forEach(
                [&scan](const QString& path, const QDateTime& time) { scan.insert(path, time); });
        }
        syncProgress.songsFound = scan.size();
    }
    if (serverFailure) {
        for (const FolderPtr& folder : folders)
            folder->fileAndModified.clear();
        isSynced = true;
        logger().output(QStringLiteral("Library sync stopped, the library is kept: ") +
                        QString::fromStdString(serverFailure->what()));
        throw *serverFailure;
    }
    // The songs of unavailable folders stay as they are: those their folder lists, and on
    // a local source every song below the folder's path.
    QSet<QString> keptIds;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (!unavailable[i])
            continue;
        for (const SongPtr& song : std::as_const(folders[i]->songs))
            keptIds.insert(song->id);
        if (!webdav) {
            const QString below =
                folders[i]->path.endsWith(QLatin1Char('/')) ? folders[i]->path : folders[i]->path + QLatin1Char('/');
            for (const SongPtr& song : std::as_const(songList)) {
                if (song->id.startsWith(below))
                    keptIds.insert(song->id);
            }
        }
    }

    auto run = std::make_shared<FolderRun>();
    run->refreshStep = webdav ? webDavRefreshStep : localRefreshStep;
    std::optional<QString> cleanBaseUrl;
    if (webdav && libraryServices().webDavCleanBaseUrl) {
        cleanBaseUrl = libraryServices().webDavCleanBaseUrl();
        if (cleanBaseUrl->isEmpty())
            cleanBaseUrl.reset();  // no client: old songs cannot be looked up
    }
    if (webdav) {
        // A server that stops answering ends the run within the limit, however long the
        // single requests may wait.
        run->silence.setSingleShot(true);
        run->silence.setInterval(serverSilenceLimit);
        QObject::connect(&run->silence, &QTimer::timeout, &run->silence, [weak = std::weak_ptr<FolderRun>(run)] {
            if (const auto r = weak.lock())
                r->stop(QStringLiteral("the server did not answer for %1 s").arg(serverSilenceLimit.count() / 1000.0));
        });
    }

    // What the run empties, to be put back when it is given up.
    const SongList oldList = songList;
    const SongMap oldMap = songMap;
    // The table holds `oldList` now: then only the rows that changed need writing (the
    // write checks that it still does).
    const bool tableHoldsOld = m_tableMatchesList && !m_loadingRows;
    QList<QPair<SongList, bool>> oldFolders;
    for (const FolderPtr& folder : folders) {
        oldFolders.append({folder->songs, folder->isReady});
        folder->isReady = false;  // until its own sync has rebuilt the list
        folder->songs.clear();
        folder->updateNotifier.setValue(folder->updateNotifier.value() + 1);
    }
    songList.clear();
    raiseUpdate();

    // Known songs (the old list's records are the map's): an unchanged one is kept at
    // once, in the old order; the others are read again and land as their reads finish.
    bool changed = false;
    ReadPool pool;
    QList<PendingRead> reads;
    // Scanned files that belong to a known song, by their position in the scan; the scan
    // itself stays as it is (and shared with the folder's own).
    QList<bool> known(scan.positions(), false);
    for (const SongPtr& old : oldList) {
        const QString& id = old->id;
        qsizetype at = -1;
        if (!webdav)
            at = scan.positionOf(id);
        else if (cleanBaseUrl)
            at = scan.positionOf(id.mid(cleanBaseUrl->size()));
        if (at < 0 || known[at]) {
            if (at < 0 && keptIds.contains(id))
                accept(*this, *run, old);  // its folder could not be used this time
            else
                changed = true;  // the file is gone
            continue;
        }
        known[at] = true;
        const QDateTime& time = scan.modifiedAt(at);
        if (isUnchanged(old, time))
            accept(*this, *run, old);
        else
            reads.append({id, id, time});
    }
    QObject::connect(&*pool, &TaskPool::idle, &run->silence, [weak = std::weak_ptr<FolderRun>(run)] {
        if (const auto r = weak.lock())
            r->wake.notify();
    });
    if (webdav)
        run->silence.start();
    addReads(*pool, self, run, reads);
    co_await awaitReads(*pool, run);
    // New files, in scan order.
    changed = changed || !reads.isEmpty();
    reads.clear();
    scan.forEachAt([&](qsizetype at, const QString& path, const QDateTime& time) {
        if (known[at])
            return;
        const QString id = webdav ? cleanBaseUrl.value_or(QString()) + path : path;
        reads.append({id, id, time});
    });
    scan.clear();  // the folders' maps are their own again
    if (!run->stopped) {
        addReads(*pool, self, run, reads);
        changed = changed || !reads.isEmpty();
        co_await awaitReads(*pool, run);
    }
    run->silence.stop();

    if (run->stopped) {
        songList = oldList;
        songMap = oldMap;
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const FolderPtr& folder = folders[i];
            std::tie(folder->songs, folder->isReady) = oldFolders[i];
            folder->fileAndModified.clear();
            folder->updateNotifier.setValue(folder->updateNotifier.value() + 1);
        }
        isSynced = true;
        syncNotify();
        logger().output(QStringLiteral("Library sync stopped, the library is kept: ") + *run->stopped);
        throw LibrarySyncError(*run->stopped, LibrarySyncError::Cause::serverUnreachable);
    }

    // Records that were neither kept nor read go. Every listed record is in the map under
    // its own id, so when both hold as many, none goes.
    if (songMap.size() != songList.size()) {
        QSet<QString> listed;
        listed.reserve(songList.size());
        for (const SongPtr& song : std::as_const(songList))
            listed.insert(song->id);
        songMap.removeIf([&listed](const SongMap::iterator& it) { return !listed.contains(it.key()); });
    }
    // The folders' files and the table are written in an order that a kill cannot leave
    // disagreeing: first every file lists the songs of both the old and the new library,
    // then the table is rewritten, then the files keep only the new songs.
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const FolderPtr& folder = folders[i];
        if (unavailable[i]) {
            // As it was, its file untouched; a song another folder had read again is the
            // new record.
            for (const SongPtr& song : std::as_const(oldFolders[i].first)) {
                if (const SongPtr now = songMap.value(song->id))
                    folder->songs.append(now);
            }
        } else {
            co_await folder->rebuildFromScan(songMap);
        }
        folder->fileAndModified.clear();
    }
    // The table gets the new list; when nothing changed it already holds it.
    std::exception_ptr tableFailure;
    try {
        if (tableHoldsOld && m_tableMatchesList) {
            if (changed)
                co_await saveMetadataChanges(oldList);
        } else {
            co_await saveMetadata();
        }
    } catch (...) {
        tableFailure = std::current_exception();
    }
    // The old table stays when its rewrite failed, and so do the files that match it.
    for (qsizetype i = 0; i < folders.size(); ++i)
        co_await folders[i]->finishSync(!tableFailure && !unavailable[i]);
    if (tableFailure)
        std::rethrow_exception(tableFailure);
    isSynced = true;
    syncNotify();
    co_return result;
}

QCoro::Task<> Library::syncStream() {
    auto self = keepAlive();
    isSynced = false;
    syncProgress = {};
    auto run = std::make_shared<StreamRun>();
    run->client = streamClient();
    run->isFeiniu = m_source == SourceType::feiniu;
    if (run->isFeiniu) {
        for (auto it = songMap.cbegin(); it != songMap.cend(); ++it) {
            if (it.value()->playCount > 0)
                run->kept.insert(it.key(), it.value());
        }
    }

    std::optional<QString> failure;
    if (run->client) {
        // The server's records are built into a map of this run, so that every record is
        // new and the library keeps its own until the run succeeded.
        SongMapForBuilders builders(&run->newMap);
        const int count = co_await run->client->getSongCount();
        syncProgress.songsFound = qMax(count, 0);
        if (count <= 0) {
            // Clients answer 0 for a failed count, and servers of older API versions count
            // nothing: the pages are fetched one after another until one comes back short.
            // An empty first page is an empty server.
            for (int page = 0;; ++page) {
                std::optional<SongList> songs = co_await run->client->getSongs(syncPageSize, page * syncPageSize);
                if (!songs) {
                    failure = page == 0 ? QStringLiteral("neither the song count nor the first page could be fetched")
                                        : QStringLiteral("page %1 could not be fetched").arg(page);
                    break;
                }
                const bool last = songs->size() < syncPageSize;
                const qsizetype before = run->newList.size();
                run->pending[page] = std::move(*songs);
                appendReadyPages(*run);
                // A server that ignores the offset would send its first page for ever.
                if (last || run->newList.size() == before)
                    break;
            }
        } else {
            TaskPool pool;
            for (int page = 0; qint64(page) * syncPageSize < count; ++page)
                pool.add([run, page] { return fetchPage(run, page); });
            co_await pool.wait();
            failure = run->failure;
        }
    }

    if (failure) {
        isSynced = true;
        logger().output(QStringLiteral("Library sync stopped, the library is kept: ") + *failure);
        throw LibrarySyncError(*failure);
    }
    if (run->duplicates > 0)
        logger().output(QStringLiteral("Library sync skipped %1 repeated songs").arg(run->duplicates));

    // Replace the table first: when that fails the library is still the old one.
    QList<MetadataRowChanges> rows;
    rows.reserve(run->newList.size());
    for (const SongPtr& song : run->newList)
        rows.append(SongRowMapper::toCompanion(*song));
    try {
        m_tableMatchesList = false;
        co_await replaceTable(std::move(rows));
        m_tableMatchesList = true;
    } catch (...) {
        const QString why = errorText(std::current_exception());
        isSynced = true;
        logger().output(QStringLiteral("Library sync stopped, the library is kept: ") + why);
        throw LibrarySyncError(why);
    }
    // Only the records that made it into the list stay.
    SongMap newMap;
    newMap.reserve(run->newList.size());
    for (const SongPtr& song : run->newList)
        newMap.insert(song->id, song);
    songMap = std::move(newMap);
    songList = std::move(run->newList);
    isSynced = true;
    syncNotify();
}

}  // namespace vestrel
