/*
 * Holds the songs of one source as an ordered list and an id map over the same records, and keeps
 * the database table and the small JSON settings files in step with them. load() reads the folder
 * list, then the rows in pages, and only then the folders' own lists, which look up their songs in
 * the map. Changes go back as a whole table, as a difference between two lists, or as a single
 * row. saveMetadata() and saveMetadataChanges() lower m_tableMatchesList before they write and
 * raise it once the write succeeded. When a damaged database was replaced by an empty one, the
 * list in memory refills it if it is complete.
 */
#include "library/library.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "core/ordered_json.h"
#include "core/path_utils.h"
#include "library/library_services.h"
#include "library/song_list_model.h"
#include "library/song_row_mapper.h"
#include "songs/cover_picture.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace vestrel {

namespace {

constexpr double kBytesPerMegabyte = 1048576.0;

// Created on first use, so it does not depend on the order in which other statics are initialised.
// It holds null until setLibrary() runs.
std::shared_ptr<Library>& libraryStorage() {
    static std::shared_ptr<Library> library;
    return library;
}

// Awaits a task that was started without waiting, so that its failure is logged
// instead of lost.
QCoro::Task<> logFailure(QCoro::Task<> task, QString what) {
    // A QCoro task is already running when it arrives here. Both parameters are taken by value,
    // because this coroutine can outlive the statement that started it.
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        logger().output(what + QStringLiteral(" failed: ") + QString::fromStdString(e.what()));
    }
}

// A directory that does not exist counts as removed.
bool removeDirectory(const QString& path) {
    QDir dir(path);
    return !dir.exists() || dir.removeRecursively();
}

}  // namespace

VESTREL_DEFINE_NOTIFIER(double, cacheSizeNotifier, 0.0)
VESTREL_DEFINE_NOTIFIER(QStringList, sidebarItemsNotifier, QStringList())
VESTREL_DEFINE_NOTIFIER(QString, sidebarDefaultItemNotifier, QString())

std::shared_ptr<Library> currentLibrary() { return libraryStorage(); }
// The replaced library is not necessarily destroyed here: its running coroutines still hold it
// through their `self`.
void setLibrary(std::shared_ptr<Library> library) { libraryStorage() = std::move(library); }
// Dereferences without a check, so a library must have been set; where there may be none,
// currentLibrary() is the one to ask.
Library& library() { return *libraryStorage(); }

// The source is kept in m_source, so this library goes on using its own directories after the
// program switches to another source.
Library::Library()
    : db(openMetadataDB(sourceTypeName(sourceType()) + QStringLiteral("/metadata.db"))),
      m_sortTypeFile(getLibraryConfigPath(sourceType()) + QStringLiteral("/sort_type.json")),
      m_sidebarItemFile(getDirPathFrom(sourceType()) + QStringLiteral("/sidebar_item.json")),
      m_source(sourceType()),
      m_model(new SongListModel(this)) {
    // The model gets the list by reference through this callback, so a change to songList becomes
    // known to it through updateNotifier.
    m_model->setSource([this]() -> const SongList& { return songList; }, &updateNotifier);
    if (!isStreamSourceType(m_source)) {
        // Streaming sources leave the path unset, and initFolders() then ends with no folders.
        folderIdListFile = getFolderConfigPath(m_source) + QStringLiteral("/folder_id_list.json");
        initFile(*folderIdListFile, true);
    }
    initFile(m_sortTypeFile, false);
    loadSortType();
    // Listens only after the load, so the value just read is not written straight back.
    sortTypeNotifier.listen(this, [this] { saveSortType(); });
    initFile(m_sidebarItemFile, false);
    loadSidebarItem();
}

Library::~Library() = default;

std::shared_ptr<Library> Library::keepAlive() { return weak_from_this().lock(); }

void Library::raiseUpdate() { updateNotifier.setValue(updateNotifier.value() + 1); }

void Library::loadSortType() {
    const QJsonValue value = readJsonMapFileSync(m_sortTypeFile).value(QStringLiteral("sortType"));
    // Accepts whole numbers only. 2.0 passes; for 2.5 toInteger() falls back to 0, the comparison
    // fails and the sort type keeps its default.
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        sortTypeNotifier.setValue(int(value.toInteger()));
}

void Library::saveSortType() {
    writeJsonFile(m_sortTypeFile, QJsonObject{{QStringLiteral("sortType"), sortTypeNotifier.value()}});
}

void Library::loadSidebarItem() {
    const QJsonObject map = readJsonMapFileSync(m_sidebarItemFile);
    const QJsonValue items = map.value(QStringLiteral("sidebarItems"));
    // An empty array is a valid choice and is kept; the default items are for a missing or
    // malformed entry.
    if (items.isArray()) {
        QStringList texts;
        for (const QJsonValue& item : items.toArray())
            texts.append(item.toString());
        sidebarItemsNotifier().setValue(texts);
    } else {
        QStringList texts = {QStringLiteral("artists"), QStringLiteral("albums")};
        if (!isStreamSourceType(m_source))
            texts.append(QStringLiteral("folders"));
        texts << QStringLiteral("home") << QStringLiteral("songs");
        sidebarItemsNotifier().setValue(texts);
    }
    const QJsonValue defaultItem = map.value(QStringLiteral("default"));
    sidebarDefaultItemNotifier().setValue(defaultItem.isString() ? defaultItem.toString() : QStringLiteral("home"));
}

// QJsonObject sorts its keys and would put "default" first, so the text is assembled member by
// member.
void Library::saveSidebarItem() {
    // Keys in this order: the items, then the default one.
    const QList<OrderedJsonMember> members{
        {QStringLiteral("sidebarItems"), encodeJsonValue(QJsonArray::fromStringList(sidebarItemsNotifier().value()))},
        {QStringLiteral("default"), encodeJsonValue(sidebarDefaultItemNotifier().value())}};
    writeJsonText(m_sidebarItemFile, encodeOrderedObject(members));
}

QCoro::Task<> Library::initFolders() {
    auto self = keepAlive();
    if (m_foldersState == FoldersState::read)
        co_return;
    // A caller that arrives during the read waits for the signal. Reading again would append each
    // folder a second time.
    if (m_foldersState == FoldersState::reading) {
        co_await qCoro(this, &Library::foldersRead);
        co_return;
    }
    m_foldersState = FoldersState::reading;
    // Whatever happens below, later callers do not wait for ever.
    const auto done = qScopeGuard([this] {
        // The guard also runs on an early return or an exception. The state changes before the
        // signal, so a waiter resumed by it finds the folders marked as read.
        m_foldersState = FoldersState::read;
        emit foldersRead();
    });
    if (!folderIdListFile)
        co_return;
    const std::optional<QJsonArray> texts = co_await readJsonListFileIfReadable(*folderIdListFile);
    // An unreadable file leaves the folder list empty. The flag keeps updateFolders() from
    // replacing that file with a list that lacks the old folders.
    m_folderListUnreadable = !texts;
    const bool isWebdav = m_source == SourceType::webdav;
    for (const QJsonValue& text : texts.value_or(QJsonArray())) {
        if (!text.isString())
            continue;
        FolderPtr folder = co_await Folder::from(text.toString(), isWebdav);
        folderList.append(std::move(folder));
    }
}

QCoro::Task<bool> Library::updateFolders(QStringList texts) {
    auto self = keepAlive();
    QStringList current;
    for (const FolderPtr& folder : folderList)
        current.append(folder->id);
    // Compares order as well as content, so a mere reordering counts as a change and is stored.
    if (current == texts)
        co_return false;
    if (m_folderListUnreadable) {
        logger().output(QStringLiteral("Not changing the music folders: ") + folderIdListFile.value_or(QString()) +
                        QStringLiteral(" could not be read"));
        co_return false;
    }

    const bool isWebdav = m_source == SourceType::webdav;
    // With folders A, B and the texts B, C, the list becomes the existing B and a new C, and A's
    // id file is deleted. Reusing B keeps its songs and scan.
    QList<FolderPtr> next;
    for (const QString& text : texts) {
        const auto existing = std::find_if(folderList.cbegin(), folderList.cend(),
                                           [&](const FolderPtr& folder) { return folder->id == text; });
        if (existing != folderList.cend())
            next.append(*existing);
        else
            next.append(co_await Folder::from(text, isWebdav));
    }
    for (const FolderPtr& old : folderList) {
        if (!next.contains(old)) {
            old->deleteFolder();
            if (libraryServices().removeLayerIfNeed)
                libraryServices().removeLayerIfNeed(*old);
        }
    }
    folderList = std::move(next);
    if (folderIdListFile)
        writeJsonFile(*folderIdListFile, QJsonArray::fromStringList(texts));
    foldersNotifier.setValue(foldersNotifier.value() + 1);
    co_return true;
}

QCoro::Task<> Library::load() {
    auto self = keepAlive();
    co_await initFolders();
    // Rows are turned into constructor arguments on the database worker, and the next
    // page is read there while this page's records are built.
    const bool isStream = isStreamSourceType(m_source);
    // Pages are mapped one after another on the worker; they share one text pool.
    auto shared = std::make_shared<SharedTexts>();
    // The lambdas hold `shared` by shared pointer, so the pool lives as long as a page is still
    // being mapped.
    auto readPage = [this, isStream, shared](qsizetype offset) {
        std::function<MetadataRecordParts(MetadataItem &&)> map = [isStream, shared](MetadataItem&& row) {
            return MetadataItemMapper::toParts(std::move(row), isStream, shared.get());
        };
        return db.selectPageMapped(pageSize, int(offset), std::move(map));
    };
    m_loadingRows = true;
    bool damaged = false;
    try {
        QCoro::Task<QList<MetadataRecordParts>> next = readPage(songList.size());
        while (true) {
            QList<MetadataRecordParts> page = co_await std::move(next);
            if (page.isEmpty())
                break;
            // This page is not in songList yet, so its size is added: with 1000 songs held and 500
            // in the page, the next read starts at 1500. The loop ends on an empty page, not on a
            // short one.
            next = readPage(songList.size() + page.size());
            for (MetadataRecordParts& parts : page) {
                // One record per id: a record the map already holds is reused, never rebuilt.
                SongPtr& record = songMap[parts.id];
                if (!record)
                    record = MetadataItemMapper::build(std::move(parts));
                songList.append(record);
            }
            const qsizetype count = songList.size();
            // The first full page is shown at once; later redraws wait for totals that are a
            // multiple of 10000, so a long load does not redraw for every page.
            if (count == pageSize || count % 10000 == 0) {
                raiseUpdate();
                callService(libraryServices().updateBackground);
            }
        }
    } catch (const DatabaseException& e) {
        // Lowered before the rethrow too, otherwise update() would go on postponing its saves.
        m_loadingRows = false;
        if (!e.isDamagedFile())
            throw;
        damaged = true;
    }
    if (damaged) {
        // The rows read so far came from the damaged file, which has been moved aside: the
        // library starts as empty as the new file, and the next sync fills both.
        songList.clear();
        songMap.clear();
    }
    noticeSetAsideDatabase();
    songList.squeeze();  // grown a page at a time; held for the whole run
    m_loadingRows = false;
    isSynced = true;
    // Must follow noticeSetAsideDatabase(), which lowers the flag. After a damaged file, list and
    // table are both empty and so match.
    m_tableMatchesList = true;
    if (std::exchange(m_storeWhenLoaded, false))
        logFailure(saveMetadata(), QStringLiteral("Saving the library order"));
    raiseUpdate();
    callService(libraryServices().updateBackground);
    // Comes after the rows, because Folder::load() drops ids that it does not find in the current
    // library's songMap.
    for (const FolderPtr& folder : folderList)
        co_await folder->load();
    co_await accumulateCache();
}

QCoro::Task<> Library::accumulateCache() {
    cacheSizeNotifier().setValue(0.0);
    qint64 bytes = 0;
    // Looks at the top level only, without subdirectories. Names ending in ".part" are downloads
    // in progress, which tryAddCache() counts once they are finished.
    QDirIterator it(getCachesPath(m_source), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!it.filePath().endsWith(QStringLiteral(".part")))
            bytes += it.fileInfo().size();
    }
    // 5242880 bytes add 5.0.
    cacheSizeNotifier().setValue(cacheSizeNotifier().value() + double(bytes) / kBytesPerMegabyte);
    co_return;
}

void Library::update() {
    raiseUpdate();
    callService(libraryServices().updateBackground);
    if (isStreamSourceType(m_source))
        return;
    // While pages are arriving the list is partial, and storing it would delete the rows not read
    // yet. The save is put off until load() has them all.
    if (m_loadingRows)
        m_storeWhenLoaded = true;
    else
        logFailure(saveMetadata(), QStringLiteral("Saving the library order"));
}

void Library::shuffle() {
    std::shuffle(songList.begin(), songList.end(), *QRandomGenerator::global());
    update();
}

// The rows are built before the first suspension, so one write holds one consistent state even if
// the list changes during it.
QCoro::Task<> Library::saveMetadata() {
    auto self = keepAlive();
    QList<MetadataRowChanges> rows;
    rows.reserve(songList.size());
    for (const SongPtr& song : songList)
        rows.append(SongRowMapper::toCompanion(*song));
    // If the write throws, the flag stays down, and the table is not taken for a copy of the list.
    m_tableMatchesList = false;
    co_await replaceTable(std::move(rows));
    m_tableMatchesList = true;
}

QCoro::Task<> Library::saveMetadataChanges(SongList before) {
    auto self = keepAlive();
    // The longest run of `songList` that `before` holds in the same order, from the front:
    // those rows stay where they are. Records are compared by identity: a record read
    // again is a new one.
    // Both lists are only read: a write access would copy the list it shares its rows
    // with.
    const SongList& old = before;
    const SongList& now = songList;
    QStringList deleted;
    qsizetype from = 0;  // in `before`
    qsizetype kept = 0;  // in `songList`
    // With before a, b, c, d and now a, c, e: a matches, c is found two places on so b is deleted,
    // and e is not found, which ends the run at 2 kept rows. Then d is deleted and e appended.
    // `from` only moves forward, which is what keeps the order; moving c to the front of a, b, c
    // deletes a and b and appends them again.
    for (; kept < now.size(); ++kept) {
        const Song* song = now[kept].get();
        qsizetype at = from;
        while (at < old.size() && old[at].get() != song)
            ++at;
        if (at == old.size())
            break;
        for (qsizetype i = from; i < at; ++i)
            deleted.append(old[i]->id);
        from = at + 1;
    }
    for (qsizetype i = from; i < old.size(); ++i)
        deleted.append(old[i]->id);
    QList<MetadataRowChanges> appended;
    appended.reserve(now.size() - kept);
    for (qsizetype i = kept; i < now.size(); ++i)
        appended.append(SongRowMapper::toCompanion(*now[i]));
    if (deleted.isEmpty() && appended.isEmpty())
        co_return;

    // The former order goes along in full, so that the change is applied only to a table that
    // still has it.
    QStringList expected;
    expected.reserve(old.size());
    for (const SongPtr& song : old)
        expected.append(song->id);

    m_tableMatchesList = false;
    bool written = false;
    try {
        written = co_await db.replaceSome(std::move(expected), std::move(deleted), std::move(appended));
    } catch (const DatabaseException& e) {
        if (!e.isDamagedFile())
            throw;
        // `written` is still false here, so the code below fills the new file from the whole list.
        noticeSetAsideDatabase();
    }
    if (!written) {
        // The table was not what the list said (or a new, empty file replaced a damaged
        // one): it gets the whole list.
        co_await saveMetadata();
        co_return;
    }
    m_tableMatchesList = true;
}

QCoro::Task<> Library::replaceTable(QList<MetadataRowChanges> rows) {
    auto self = keepAlive();
    const QList<MetadataRowChanges> again = rows;  // shared, not copied
    bool damaged = false;
    try {
        co_await db.replaceAll(std::move(rows));
    } catch (const DatabaseException& e) {
        if (!e.isDamagedFile())
            throw;
        // C++ forbids co_await inside a catch block, so the handler only notes the damage and the
        // retry comes after it. There is one retry; a failure of the second write goes to the
        // caller.
        damaged = true;
    }
    if (!damaged)
        co_return;
    noticeSetAsideDatabase();
    co_await db.replaceAll(again);
}

QCoro::Task<> Library::updateRow(QString id, MetadataRowChanges changes) {
    auto self = keepAlive();
    bool damaged = false;
    try {
        co_await db.updateById(std::move(id), std::move(changes));
    } catch (const DatabaseException& e) {
        if (!e.isDamagedFile()) {
            // The row no longer holds what the record does: the next sync writes the
            // whole table, not only the rows it changed.
            m_tableMatchesList = false;
            throw;
        }
        damaged = true;
    }
    // Several updates may fail on the same damaged file. The first to get here sees the new count
    // and refills the table; the others find it already noticed and return. A library that is
    // neither loading nor synced writes nothing, since its list is not known to be complete.
    if (!damaged || !noticeSetAsideDatabase())
        co_return;
    // The new file is empty; the records in memory already hold this change.
    if (m_loadingRows)
        m_storeWhenLoaded = true;
    else if (isSynced)
        co_await saveMetadata();
}

bool Library::noticeSetAsideDatabase() {
    DatabaseConnection& connection = db.connection();
    const int count = connection.setAsideCount();
    if (count == m_seenSetAside)
        return false;
    // Remembers the total, so two files set aside since the last look give one message and not
    // two.
    m_seenSetAside = count;
    m_tableMatchesList = false;
    const QString file = connection.filePath();
    logger().output(QStringLiteral("Damaged song database ") + file + QStringLiteral(" kept as ") + file +
                    QStringLiteral(".corrupt, a new one was started: ") + connection.lastSetAsideReason());
    showCenterMessage(kDamagedDatabaseMessage);
    return true;
}

QCoro::Task<> Library::saveBatchMetadata(SongList songs) {
    auto self = keepAlive();
    QList<MetadataRowChanges> rows;
    rows.reserve(songs.size());
    for (const SongPtr& song : songs)
        rows.append(SongRowMapper::toCompanion(*song));
    co_await db.insertBatch(std::move(rows));
}

QCoro::Task<> Library::clearMetadata() {
    auto self = keepAlive();
    co_await db.deleteAll();
}

// The record must hold its new values before the call: after a damaged file, updateRow() may write
// the whole list from memory instead of these changes. The same goes for the next two methods.
QCoro::Task<> Library::updatePlayCount(SongPtr song) {
    auto self = keepAlive();
    MetadataRowChanges changes;
    changes.playCount = qint64(song->playCount);
    changes.lastPlayed = song->lastPlayed ? std::optional<qint64>(song->lastPlayed->toMSecsSinceEpoch()) : std::nullopt;
    co_await updateRow(song->id, std::move(changes));
}

QCoro::Task<> Library::updateLyricsTimeOffset(SongPtr song) {
    auto self = keepAlive();
    MetadataRowChanges changes;
    changes.lyricsTimeOffset = qint64(song->lyricsTimeOffset);
    co_await updateRow(song->id, std::move(changes));
}

QCoro::Task<> Library::updateMetadata(SongPtr song) {
    auto self = keepAlive();
    MetadataRowChanges changes = SongRowMapper::editedTags(song->tags);
    co_await updateRow(song->id, std::move(changes));
}

QCoro::Task<> Library::tryAddCache(SongPtr song) {
    if (m_source == SourceType::local || song->isCached || !song->cachePath())
        co_return;
    if (m_downloading.contains(song->id))
        co_return;
    auto self = keepAlive();
    // Entered before the first suspension, so a second call for the same song returns early. Two
    // downloads would otherwise write to the same ".part" file.
    m_downloading.insert(song->id);
    const QString id = song->id;
    const QString cachePath = *song->cachePath();
    // The download goes to a separate name, so a half-written file never stands under the final
    // one.
    const QString temporary = cachePath + QStringLiteral(".part");
    makeDirectories(QFileInfo(cachePath).absolutePath());

    bool ok = false;
    callService(libraryServices().beginBackgroundTask);
    // Exceptions end here, so that the background task is closed, the partial file removed and the
    // id taken out of m_downloading after a failure as well.
    try {
        if (m_source == SourceType::webdav) {
            std::function<QCoro::Task<bool>(QString, QString)> download = libraryServices().webDavDownload;
            if (download)
                ok = co_await download(temporary, song->path.value_or(id));
        } else {
            std::function<QCoro::Task<bool>(QString, QString)> download = libraryServices().streamDownloadSong;
            if (download)
                ok = co_await download(id, temporary);
        }
    } catch (const std::exception& e) {
        logger().output(QStringLiteral("Cache download failed: ") + QString::fromStdString(e.what()));
        ok = false;
    }
    callService(libraryServices().endBackgroundTask);

    QFile part(temporary);
    // A download that reports success but leaves no file changes nothing, and the song stays
    // uncached.
    if (part.exists()) {
        if (ok) {
            const qint64 size = part.size();
            // QFile::rename() refuses to overwrite, so an older copy has to go first.
            QFile::remove(cachePath);
            if (part.rename(cachePath)) {
                cacheSizeNotifier().setValue(cacheSizeNotifier().value() + double(size) / kBytesPerMegabyte);
                song->isCached = true;
            } else {
                logger().output(QStringLiteral("Cannot move the cached song into place: ") + part.errorString());
                part.remove();
            }
        } else {
            part.remove();
        }
    }
    m_downloading.remove(id);
}

QCoro::Task<> Library::clearCache() {
    removeDirectory(getCachesPath(m_source));
    cacheSizeNotifier().setValue(0.0);
    // Without this, tryAddCache() would skip these songs as already cached. std::as_const keeps
    // the loop from detaching the shared map.
    for (const SongPtr& song : std::as_const(songMap))
        song->isCached = false;
    co_return;
}

QCoro::Task<> Library::clearLrcCache() {
    removeDirectory(getLrcPath(m_source));
    // The records hold parsed lyrics of their own, so deleting the files alone would leave the old
    // text in use.
    for (const SongPtr& song : std::as_const(songMap))
        song->parsedLyrics.reset();
    co_return;
}

QCoro::Task<> Library::clearPicture() {
    // The files go first, so a picture loaded again after its reset cannot come from the old ones.
    // A picture found both in the process-wide list and on a record is reset twice.
    removeDirectory(getPicturesPath(m_source));
    callService(libraryServices().clearPictureScheduler);
    for (const CoverPicturePtr& picture : globalPictureList())
        picture->reset();
    // Records whose pictures left the process-wide list (after a resync) still show
    // pictures; they are reset too.
    for (const SongPtr& song : std::as_const(songMap)) {
        if (song->picture())
            song->picture()->reset();
    }
    callService(libraryServices().clearImageCache);
    co_return;
}

}  // namespace vestrel

namespace vestrel {

// One set of callbacks for the whole process. An entry may be unset, so the code above tests a
// function before calling it directly.
LibraryServices& libraryServices() {
    static LibraryServices services;
    return services;
}

}  // namespace vestrel
