/*
 * Lists the audio files of one music folder, on disk or through a WebDAV listing, and turns them
 * into an ordered song list stored as a JSON array of ids. A sync needs a fixed order:
 * setFileAndModified() fills the scan, rebuildFromScan() uses it up by removing the paths of songs
 * already saved, and finishSync() stores the list and makes the folder ready. load() takes the
 * shorter way, from the id file alone. Local directories are walked on a pool thread that touches
 * no member of the folder. Coroutines that use members after a suspension hold a shared pointer to
 * their folder, so it outlives the wait.
 */
#include "library/folder.h"

#include "core/app_globals.h"
#include "core/local_time.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "library/library_services.h"
#include "settings/folder_scan_setting.h"
#include "songs/cover_picture.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace vestrel {

// Built once, on first use. C++ makes the initialisation of a local static thread-safe, which
// matters because the pool thread's walk calls this too.
const QSet<QString>& supportedAudioExtensions() {
    static const QSet<QString> exts = {
        QStringLiteral(".mp2"),  QStringLiteral(".mp3"),  QStringLiteral(".flac"), QStringLiteral(".m4a"),
        QStringLiteral(".m4b"),  QStringLiteral(".m4r"),  QStringLiteral(".mp4"),  QStringLiteral(".aac"),
        QStringLiteral(".wav"),  QStringLiteral(".aiff"), QStringLiteral(".aif"),  QStringLiteral(".ogg"),
        QStringLiteral(".opus"), QStringLiteral(".ape"),  QStringLiteral(".mpc"),  QStringLiteral(".wv"),
        QStringLiteral(".spx"),
    };
    return exts;
}

// For "/m/v1.2/Song.FLAC" the last slash is at 7 and the last dot at 12, which gives ".flac".
// "/m/v1.2/README" has its dot at 5, before the slash, and "/m/.mp3" has it right after the slash,
// so both give an empty text. With neither character both positions are -1 and the result is empty
// too.
QString lowerExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name or at the start of the file name starts no extension.
    if (dot <= slash + 1)
        return {};
    return path.mid(dot).toLower();
}

// ---- FileAndModified ----

void FileAndModified::insert(const QString& path, const QDateTime& modified) {
    // One lookup: a new path finds its slot at 0 and gets the position plus one.
    qsizetype& slot = m_slot[path];
    if (slot > 0) {
        m_entries[slot - 1].modified = modified;
        return;
    }
    // After a and b are added and a is removed, the list holds a hole and b. Adding a again
    // appends a third entry and stores slot 3, so a now comes after b. Nothing may touch m_slot
    // before `slot` is written, because a rehash would leave the reference dangling.
    m_entries.append({path, modified, true});
    slot = m_entries.size();
}

// Marks the entry as a hole instead of erasing it: erasing would shift the later entries and make
// every slot behind it wrong. The holes stay until clear().
bool FileAndModified::remove(const QString& path) {
    const auto it = m_slot.constFind(path);
    if (it == m_slot.constEnd())
        return false;
    m_entries[it.value() - 1].held = false;
    m_slot.erase(it);
    return true;
}

// A path that is not held yields slot 0 from the hash and so an invalid QDateTime.
QDateTime FileAndModified::value(const QString& path) const {
    const qsizetype slot = m_slot.value(path);
    return slot > 0 ? m_entries[slot - 1].modified : QDateTime();
}

void FileAndModified::clear() {
    m_entries.clear();
    m_slot.clear();
}

// Reserves by m_slot, which counts only held paths; m_entries also counts the holes.
QStringList FileAndModified::keys() const {
    QStringList out;
    out.reserve(m_slot.size());
    forEach([&out](const QString& path, const QDateTime&) { out.append(path); });
    return out;
}

// ---- local scan ----

namespace {

// Seconds and nanoseconds become whole milliseconds, the rest cut off: 1700000000 s and 123456789
// ns give 1700000000123.
QDateTime modificationTime(const struct stat& st) {
    return localDateTime(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// State of a single walk. Files gather in `result`; a failure leaves by exception, so a partial
// result is never handed out.
class LocalScan {
public:
    explicit LocalScan(bool recursive) : m_recursive(recursive) {}

    void walk(const QString& dirPath) {
        struct stat dirStat {};
        if (::stat(QFile::encodeName(dirPath).constData(), &dirStat) != 0)
            fail(dirPath, errno);
        // Device and inode identify a directory whatever path led to it. The pair is entered
        // before the children are walked, so a link to an ancestor stops here instead of recursing
        // without end.
        if (!m_visited.insert({dirStat.st_dev, dirStat.st_ino}).second)
            return;  // reached again through a link
        const QByteArray encoded = QFile::encodeName(dirPath);
        DIR* dir = ::opendir(encoded.constData());
        if (!dir)
            fail(dirPath, errno);
        QList<std::pair<QByteArray, unsigned char>> entries;
        // readdir() returns null both at the end and on an error, and only errno tells them apart,
        // so it starts at 0. It is saved before closedir(), which may change it. The handle is
        // closed before anything is thrown or any child is walked, so deep trees do not pile up
        // open directories.
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            entries.append({QByteArray(entry->d_name), entry->d_type});
        }
        const int readError = errno;
        ::closedir(dir);
        if (readError != 0)
            fail(dirPath, readError);
        // readdir() promises no order. Sorting by the raw name bytes makes new songs arrive in the
        // same order on every run; "B.mp3" comes before "a.mp3".
        std::sort(entries.begin(), entries.end());

        // Keeps a root of "/" from giving paths that start with two slashes.
        const QString base = dirPath.endsWith(QLatin1Char('/')) ? dirPath : dirPath + QLatin1Char('/');
        for (const auto& [rawName, type] : entries) {
            const QString child = base + QFile::decodeName(rawName);
            bool isDir = type == DT_DIR;
            bool isFile = type == DT_REG;
            if (!isDir && !isFile) {
                // Links and unknown kinds: follow to what they name; a broken link is skipped.
                struct stat st {};
                if (::stat(QFile::encodeName(child).constData(), &st) != 0)
                    continue;
                isDir = S_ISDIR(st.st_mode);
                isFile = S_ISREG(st.st_mode);
            }
            // A subdirectory that cannot be listed throws out of the whole walk, so its songs are
            // not mistaken for deleted ones.
            if (isDir) {
                if (m_recursive)
                    walk(child);
                continue;
            }
            if (!isFile || !supportedAudioExtensions().contains(lowerExtension(child)))
                continue;
            struct stat st {};
            if (::stat(QFile::encodeName(child).constData(), &st) != 0)
                fail(child, errno);
            result.insert(child, modificationTime(st));
        }
    }

    FileAndModified result;

private:
    // Takes the error number as an argument, since building the message could change errno.
    [[noreturn]] static void fail(const QString& path, int error) {
        FolderProblem problem = FolderProblem::unreadable;
        if (error == ENOENT || error == ENOTDIR)
            problem = FolderProblem::missing;
        else if (error == EACCES || error == EPERM)
            problem = FolderProblem::permissionDenied;
        throw FolderScanError(
            QStringLiteral("Cannot list ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)),
            problem);
    }

    bool m_recursive;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};

}  // namespace

// A member of a local object is not moved implicitly on return, hence the explicit move.
FileAndModified scanLocalFolder(const QString& root, bool recursive) {
    LocalScan scan(recursive);
    scan.walk(root);
    return std::move(scan.result);
}

// ---- Folder ----

QString Folder::songIdListFileFor(const QString& id, bool isWebdav) {
    // The id is a path and may hold slashes, so its hash serves as the file name. The same id
    // gives the same file on the next run, which is how the order is found again.
    return getFolderConfigPath(isWebdav ? SourceType::webdav : SourceType::local) + QLatin1Char('/') + md5Hex(id) +
           QStringLiteral(".json");
}

// The file name is computed from the member `id`, because the parameter has been moved from by
// then. This relies on `id` and `isWebdav` being declared before m_songIdListFile.
Folder::Folder(QString id_, QString path_, bool isWebdav_)
    : id(std::move(id_)),
      path(std::move(path_)),
      isWebdav(isWebdav_),
      m_songIdListFile(songIdListFileFor(id, isWebdav)) {
    initFile(m_songIdListFile, true);
}

QCoro::Task<std::shared_ptr<Folder>> Folder::from(QString path, bool isWebdav) {
    co_return std::make_shared<Folder>(path, path, isWebdav);
}

// Gives null, rather than throwing, when no shared_ptr owns the folder.
std::shared_ptr<Folder> Folder::keepAlive() { return weak_from_this().lock(); }

QString Folder::songIdOf(const QString& scannedPath) const {
    if (!isWebdav)
        return scannedPath;
    const auto& base = libraryServices().webDavCleanBaseUrl;
    return (base ? base() : QString()) + scannedPath;
}

// Reverses songIdOf() by length alone, without comparing the prefix, so both need the same base
// URL. A song without a path gives an empty text, which matches no scanned file.
QString Folder::scannedPathOf(const Song& song) const {
    const QString songPath = song.path.value_or(QString());
    if (!isWebdav)
        return songPath;
    const auto& base = libraryServices().webDavCleanBaseUrl;
    return songPath.mid(base ? base().size() : 0);
}

QCoro::Task<> Folder::setFileAndModified() {
    auto self = keepAlive();
    const bool recursive = recursiveScanNotifier().value();
    if (isWebdav) {
        const auto& list = libraryServices().webDavList;
        if (!list)
            throw FolderScanError(QStringLiteral("No WebDAV client to list ") + path);
        // The function is copied into the coroutine frame, so the callable survives the await even
        // if the service is replaced meanwhile.
        std::function<QCoro::Task<std::optional<WebDavListing>>(QString, bool)> listing = list;
        const std::optional<WebDavListing> entries = co_await listing(path, recursive);
        if (!entries)
            throw FolderScanError(QStringLiteral("No WebDAV client to list ") + path);
        if (const std::optional<WebDavListFailure>& failure = entries->failure) {
            using Kind = WebDavListFailure::Kind;
            const QString why = QStringLiteral("Cannot list ") + path + QStringLiteral(": ") + failure->message;
            // FolderServerError does not derive from FolderScanError, so a handler for one
            // folder's failure lets it pass on.
            if (failure->endsSync())
                throw FolderServerError(why, failure->kind == Kind::signInRefused);
            throw FolderScanError(why, failure->kind == Kind::notFound    ? FolderProblem::missing
                                       : failure->kind == Kind::forbidden ? FolderProblem::permissionDenied
                                                                          : FolderProblem::unreadable);
        }
        // Filled apart from the member and moved in at the end; a throw before that cannot disturb
        // the previous scan.
        FileAndModified scanned;
        for (const WebDavFile& entry : entries->entries) {
            if (entry.isDir || !supportedAudioExtensions().contains(lowerExtension(entry.path)))
                continue;
            // A file without a usable time gets the epoch, the same on every scan, so an
            // unchanged file still counts as unchanged.
            scanned.insert(entry.path, entry.modified.value_or(localDateTime(0)));
        }
        fileAndModified = std::move(scanned);
        co_return;
    }
    // The walk runs on a pool thread; its error comes back as text and is thrown here.
    // The result is moved out of the future's keeping: a copy left there (until the event
    // loop drops it) would share the map, and the first change would copy it whole.
    struct Scan {
        FileAndModified files;
        QString error;
        FolderProblem problem = FolderProblem::unreadable;
    };
    const QString root = path;
    QFuture<std::shared_ptr<Scan>> future = QtConcurrent::run([root, recursive] {
        auto scan = std::make_shared<Scan>();
        try {
            scan->files = scanLocalFolder(root, recursive);
        } catch (const FolderScanError& e) {
            scan->error = QString::fromStdString(e.what());
            scan->problem = e.problem;
        }
        return scan;
    });
    const std::shared_ptr<Scan> scanned = co_await future;
    // An empty text means success, as the messages built by the walk start with a fixed phrase.
    if (!scanned->error.isEmpty())
        throw FolderScanError(scanned->error, scanned->problem);
    fileAndModified = std::move(scanned->files);
}

namespace {

QStringList textsOf(const QJsonArray& values) {
    QStringList texts;
    texts.reserve(values.size());
    for (const QJsonValue& value : values) {
        if (value.isString())
            texts.append(value.toString());
    }
    return texts;
}

}  // namespace

QCoro::Task<> Folder::sync(SongMap songMap) {
    auto self = keepAlive();
    co_await rebuildFromScan(std::move(songMap));
    co_await finishSync(true);
}

// Saved ids come first, in their order, then the new files in scan order; a file without a record
// in `songMap` is skipped. Songs are appended, not cleared, so `songs` must be empty at the start.
QCoro::Task<> Folder::rebuildFromScan(SongMap songMap) {
    auto self = keepAlive();
    // Lowered before the first suspension, so update() and shuffle() leave the half-built list
    // alone.
    isReady = false;
    const std::optional<QJsonArray> read = co_await readJsonListFileIfReadable(m_songIdListFile);
    m_fileUnreadable = !read;
    const QStringList saved = textsOf(read.value_or(QJsonArray()));
    for (const QString& id : saved) {
        const auto it = songMap.constFind(id);
        if (it == songMap.constEnd())
            continue;
        songs.append(it.value());
        // Leaves only unsaved files for the second pass, which would otherwise add this song
        // again.
        fileAndModified.remove(scannedPathOf(*it.value()));
    }
    const qsizetype found = songs.size();
    fileAndModified.forEach([&](const QString& scanned, const QDateTime&) {
        const auto it = songMap.constFind(songIdOf(scanned));
        if (it != songMap.constEnd())
            songs.append(it.value());
    });
    // Every saved song, in order, and nothing else: the file already holds the new list.
    m_matchesFile = found == saved.size() && songs.size() == found;
    if (m_matchesFile)
        co_return;
    // The new songs with the saved ones the new list has dropped, until the table that
    // drops them is written.
    QStringList both = songIds();
    // Say a, b, c are saved, b has left the map and d is new: `songs` is a, c, d and `both`
    // becomes a, c, d, b.
    const QSet<QString> kept(both.cbegin(), both.cend());
    for (const QString& id : saved) {
        if (!kept.contains(id))
            both.append(id);
    }
    // The file may already hold this union, as when only its last songs were dropped. The write is
    // then spared, but m_matchesFile stays false and finishSync() still stores the shorter list.
    if (both != saved)
        writeIds(both);
}

QCoro::Task<> Folder::finishSync(bool store) {
    auto self = keepAlive();
    if (store && !m_matchesFile) {
        co_await storeSongs();
    } else {
        updateNotifier.setValue(updateNotifier.value() + 1);
        callService(libraryServices().updateBackground);
    }
    // Set before the last raise, so a listener that checks isReady sees it true.
    isReady = true;
    updateNotifier.setValue(updateNotifier.value() + 1);
}

// Ids that the current library does not know are skipped in memory, while the file keeps them. The
// library is looked up after the await, so it is the one current at that moment.
QCoro::Task<> Folder::load() {
    auto self = keepAlive();
    const std::optional<QJsonArray> read = co_await readJsonListFileIfReadable(m_songIdListFile);
    m_fileUnreadable = !read;
    if (const auto lib = currentLibrary()) {
        for (const QString& id : textsOf(read.value_or(QJsonArray()))) {
            const auto it = lib->songMap.constFind(id);
            if (it != lib->songMap.constEnd())
                songs.append(it.value());
        }
    }
    isReady = true;
    updateNotifier.setValue(updateNotifier.value() + 1);
    callService(libraryServices().updateBackground);
}

QCoro::Task<> Folder::update() {
    // Before its list is read, or while a sync rebuilds it, the list is empty or partial
    // and storing it would replace the saved order.
    if (!isReady)
        co_return;
    co_await storeSongs();
}

QCoro::Task<> Folder::storeSongs() {
    auto self = keepAlive();
    updateNotifier.setValue(updateNotifier.value() + 1);
    callService(libraryServices().updateBackground);
    co_await saveSongIdList();
}

// Unlike update(), this does not check isReady, so the caller must know that `songs` is complete.
QCoro::Task<> Folder::saveSongIdList() {
    writeIds(songIds());
    co_return;
}

QStringList Folder::songIds() const {
    QStringList ids;
    ids.reserve(songs.size());
    for (const SongPtr& song : songs)
        ids.append(song->id);
    return ids;
}

void Folder::writeIds(const QStringList& ids) {
    if (m_fileUnreadable) {
        logger().output(QStringLiteral("Not saving ") + m_songIdListFile +
                        QStringLiteral(": it could not be read, the folder's order holds for this run only"));
        return;
    }
    writeJsonFile(m_songIdListFile, QJsonArray::fromStringList(ids));
}

void Folder::shuffle() {
    // Before its list is read, or while a sync rebuilds it, the list is empty or partial
    // and storing it would replace the saved order.
    if (!isReady)
        return;
    std::shuffle(songs.begin(), songs.end(), *QRandomGenerator::global());
    // Not awaited: a QCoro task starts running when called, and storeSongs() holds the folder
    // itself.
    update();
}

void Folder::deleteFolder() {
    QFile file(m_songIdListFile);
    if (file.exists() && !file.remove())
        logger().output(file.errorString());
}

}  // namespace vestrel
