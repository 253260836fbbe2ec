#pragma once
// A music folder of a local or WebDAV source: scans its directory for audio files,
// keeps its own ordered list of the library's songs and remembers that order in an id
// list file.

#include "core/value_notifier.h"
#include "songs/song.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace vestrel {

// The 17 extensions that a scan picks up, lower case with the dot.
const QSet<QString>& supportedAudioExtensions();

// The extension of the last segment of `path`, from its last dot, lower-cased; empty
// when the name has no dot or only a leading one.
QString lowerExtension(const QString& path);

// File path to modification time, in the order the paths were first added. A path added
// again keeps its place and takes the new time; one removed and added again goes last.
class FileAndModified {
public:
    void insert(const QString& path, const QDateTime& modified);
    bool remove(const QString& path);
    bool contains(const QString& path) const { return m_slot.contains(path); }
    QDateTime value(const QString& path) const;
    qsizetype size() const { return m_slot.size(); }
    bool isEmpty() const { return m_slot.isEmpty(); }
    void clear();
    // The paths still held, in order.
    QStringList keys() const;
    // Calls f(path, time) for every path still held, in order.
    template <typename F>
    void forEach(F&& f) const {
        forEachAt([&f](qsizetype, const QString& path, const QDateTime& modified) { f(path, modified); });
    }
    // Positions let a caller mark paths without changing the map: every held path has one
    // below `positions()`, which stays until the path is removed.
    qsizetype positionOf(const QString& path) const { return m_slot.value(path) - 1; }  // -1: not held
    const QDateTime& modifiedAt(qsizetype position) const { return m_entries[position].modified; }
    qsizetype positions() const { return m_entries.size(); }
    // Calls f(position, path, time) for every path still held, in order.
    template <typename F>
    void forEachAt(F&& f) const {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const Entry& entry = m_entries[i];
            if (entry.held)
                f(i, entry.path, entry.modified);
        }
    }

private:
    struct Entry {
        QString path;
        QDateTime modified;
        bool held = true;  // false once removed: the entry stays as a hole
    };
    QList<Entry> m_entries;            // in order, with holes where paths were removed
    QHash<QString, qsizetype> m_slot;  // a held path's position in m_entries, plus one
};

// Why a music folder could not be used by a sync.
enum class FolderProblem {
    empty,             // it had songs and now lists none (a drive not mounted, say)
    missing,           // it, or a part of its path, does not exist
    permissionDenied,  // it may not be read
    unreadable,        // any other failure to list it
};

// A folder could not be listed; the scan changed nothing.
class FolderScanError : public std::runtime_error {
public:
    explicit FolderScanError(const QString& message, FolderProblem problem = FolderProblem::unreadable)
        : std::runtime_error(message.toStdString()), problem(problem) {}
    FolderProblem problem;
};

// The server of a WebDAV folder cannot be used (it does not answer, or refuses the
// sign-in): no other folder of it can be listed either.
class FolderServerError : public std::runtime_error {
public:
    FolderServerError(const QString& message, bool signInRefused)
        : std::runtime_error(message.toStdString()), signInRefused(signInRefused) {}
    bool signInRefused;
};

// Lists `root` for files with a supported extension (links followed, each directory at
// most once, so a link back to a parent ends). Throws FolderScanError when `root` or a
// directory below it cannot be read. Runs on any thread.
FileAndModified scanLocalFolder(const QString& root, bool recursive);

class Folder : public std::enable_shared_from_this<Folder> {
public:
    Folder(QString id, QString path, bool isWebdav);
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    static QCoro::Task<std::shared_ptr<Folder>> from(QString path, bool isWebdav);

    // Fills `fileAndModified` from a scan; on a listing failure throws FolderScanError
    // (FolderServerError when the WebDAV server itself cannot be used) and leaves the
    // previous scan in place.
    QCoro::Task<> setFileAndModified();
    // Rebuilds `songs` from the saved order and the last scan, then saves the list.
    // `songMap` is the id map of the library that runs the sync (it may no longer be the
    // current one when a source switch replaced it meanwhile).
    QCoro::Task<> sync(SongMap songMap);
    // The two halves of `sync`, for a library sync that rewrites its table between them.
    // The first rebuilds `songs` and, when the saved list lacks some of them, stores the
    // saved ids together with the new ones; read with the old table or the new one, that
    // file then lists every song of the folder, whenever the run is cut short. The second
    // stores the new list (when `store`) and makes the folder ready.
    QCoro::Task<> rebuildFromScan(SongMap songMap);
    QCoro::Task<> finishSync(bool store);
    // Fills `songs` from the id list file.
    QCoro::Task<> load();
    // Redraws and stores the list after a reorder; does nothing while the folder is not
    // ready.
    QCoro::Task<> update();
    QCoro::Task<> saveSongIdList();
    // Does nothing while the folder is not ready.
    void shuffle();
    // Deletes the id list file (the folder left the library's list); errors are logged.
    void deleteFolder();

    const QString id;
    const QString path;
    const bool isWebdav;
    const QString m_songIdListFile;
    SongList songs;
    FileAndModified fileAndModified;
    Notifier<int> sortTypeNotifier{0};
    Notifier<int> updateNotifier{0};
    bool isReady = false;

    // The id list file of a folder text: "<md5 of id>.json" in the folder configuration
    // directory of the local or WebDAV source.
    static QString songIdListFileFor(const QString& id, bool isWebdav);

private:
    // Redraws and stores the list (the end of a sync, and `update`).
    QCoro::Task<> storeSongs();
    // Writes `ids` to the id list file, unless the file could not be read.
    void writeIds(const QStringList& ids);
    QStringList songIds() const;
    // The song id of a scanned path, and the scanned path of a song.
    QString songIdOf(const QString& scannedPath) const;
    QString scannedPathOf(const Song& song) const;
    std::shared_ptr<Folder> keepAlive();

    // The id list file exists but could not be read at the last load or sync: it is left
    // as it is, the list in memory is never stored over it.
    bool m_fileUnreadable = false;
    // The last rebuild from a scan gave exactly the saved order: nothing to store.
    bool m_matchesFile = false;
};

using FolderPtr = std::shared_ptr<Folder>;

}  // namespace vestrel
