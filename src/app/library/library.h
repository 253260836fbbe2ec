#pragma once
// Every song of the active source: the id map that owns the records, the song list in
// display order, the song database, the music folders (local and WebDAV), the sort type
// and sidebar files, and the song, lyric and picture caches.

#include "core/value_notifier.h"
#include "library/folder.h"
#include "library/metadata_db.h"
#include "library/song_list_model.h"
#include "songs/song.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vestrel {

struct TagReadResult;
class AppLocalizations;

// A music folder that a sync could not use. Its songs stayed in the library as they were,
// and so did every playlist entry, favourite and play count that names them.
struct UnavailableFolder {
    QString path;  // as the user added it
    FolderProblem problem = FolderProblem::unreadable;
    QString detail;  // the system's or server's words, for the log

    bool operator==(const UnavailableFolder&) const = default;
};

// What a sync that ran to its end has to tell.
struct LibrarySyncResult {
    QList<UnavailableFolder> unavailableFolders;

    // The line the user is shown: every unavailable folder and why, in the language of
    // `texts`; empty when every folder was used.
    QString message(const AppLocalizations& texts) const;
};

class Library : public QObject, public std::enable_shared_from_this<Library> {
    Q_OBJECT
    Q_PROPERTY(vestrel::SongListModel* songListModel READ songListModel CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* updateNotifier READ updateNotifierObject CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* sortTypeNotifier READ sortTypeNotifierObject CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* foldersNotifier READ foldersNotifierObject CONSTANT)

public:
    // Reads the active source: opens its "metadata.db" lazily, creates the folder list,
    // sort type and sidebar files when missing and reads the last two.
    Library();
    ~Library() override;

    // Rows read per page when loading.
    static constexpr int pageSize = 1000;

    MetadataDB db;
    SongMap songMap;
    SongList songList;
    Notifier<int> updateNotifier{0};
    std::optional<QString> folderIdListFile;  // local and WebDAV only
    QList<FolderPtr> folderList;
    Notifier<int> foldersNotifier{0};
    Notifier<int> sortTypeNotifier{0};
    const QString m_sortTypeFile;
    const QString m_sidebarItemFile;
    bool isSynced = false;

    // Reads the folder list once; a second call waits for the first read to finish.
    QCoro::Task<> initFolders();
    // False (and nothing written) when `texts` equal the folder ids in number and order,
    // and when the folder list file could not be read.
    QCoro::Task<bool> updateFolders(QStringList texts);
    // The folder list file exists but could not be read: the folders are unknown, so the
    // file is left alone and a sync (which would drop every song) is refused.
    bool m_folderListUnreadable = false;
    enum class FoldersState { unread, reading, read };
    FoldersState m_foldersState = FoldersState::unread;
    QCoro::Task<> load();
    // Rebuilds the library from its folders (local, WebDAV) or its server (streaming
    // sources); see library_sync.cpp. Throws LibrarySyncError when the run was given up,
    // after putting the library back as it was.
    QCoro::Task<LibrarySyncResult> sync();
    // Songs found between two redraws during a folder sync, and the page size of a
    // server sync.
    static constexpr int localRefreshStep = 1000;
    static constexpr int webDavRefreshStep = 25;
    static constexpr int syncPageSize = 1000;
    // A WebDAV sync during which no tag read ended for this long counts the server as
    // gone and is given up.
    static inline std::chrono::milliseconds serverSilenceLimit{30000};
    // How far the running sync has come, for the screens that show it. A folder source
    // walks its folders (`foldersWalked` of `folders`, `songsFound` audio files so far),
    // then lists the songs (`songList` grows towards `songsFound`); a streaming source
    // knows the server's count (`songsFound`, 0 when it has none) and walks no folders.
    struct SyncProgress {
        int folders = 0;
        int foldersWalked = 0;
        qsizetype songsFound = 0;
    };
    SyncProgress syncProgress;
    // The list changed (moved or reordered): redraw, and on a folder source store the
    // new order without waiting.
    void update();
    void shuffle();

    QCoro::Task<> saveMetadata();
    // Stores `songList` over a table that holds `before` in order: the rows of `before`
    // that `songList` keeps in their order stay, the others are deleted, and the rest of
    // `songList` is appended, in one transaction. A table that turns out to hold anything
    // else, or a damaged file, gets the whole list.
    QCoro::Task<> saveMetadataChanges(SongList before);
    QCoro::Task<> saveBatchMetadata(SongList songs);
    QCoro::Task<> clearMetadata();
    QCoro::Task<> updatePlayCount(SongPtr song);
    QCoro::Task<> updateLyricsTimeOffset(SongPtr song);
    QCoro::Task<> updateMetadata(SongPtr song);

    // Downloads a song of a non-local source into its cache file. One download per song
    // at a time: a call for a song already being downloaded returns at once.
    QCoro::Task<> tryAddCache(SongPtr song);
    QCoro::Task<> clearCache();
    QCoro::Task<> clearLrcCache();
    QCoro::Task<> clearPicture();
    QCoro::Task<> accumulateCache();

    void loadSortType();
    void saveSortType();
    void loadSidebarItem();
    void saveSidebarItem();

    // The song list for QML, in display order; follows `updateNotifier`.
    SongListModel* songListModel() const { return m_model; }

    void syncNotify();
    // The tags of a scanned file: a local path read from disk, a WebDAV song's URL read
    // from its redirect target or its own address. A failure tells a file that cannot be
    // read from a server that cannot be reached (`TagReadResult::unreachable`).
    QCoro::Task<TagReadResult> readTags(QString path);
    // `old` has a stored time within one whole second of `modified`.
    static bool isUnchanged(const SongPtr& old, const QDateTime& modified);
    // The record after a tag read: a new one (taking over the old one's plays and lyric
    // offset), or the old one when the read failed; null for a new file that failed.
    SongPtr recordFromRead(const QString& id, const QString& path, const QDateTime& modified,
                           const TagReadResult& result);
    // The table holds exactly `songList`, in order, as of the last load or rewrite; a sync
    // that changed nothing then skips its rewrite.
    bool m_tableMatchesList = false;

    // Shown once when a damaged "metadata.db" was moved aside and a new one started.
    static inline const QString kDamagedDatabaseMessage =
        QStringLiteral("The song database was damaged, a new one was started");

signals:
    // The folder list has been read.
    void foldersRead();

private:
    QCoro::Task<LibrarySyncResult> syncFolders();
    QCoro::Task<> syncStream();
    ValueNotifier* updateNotifierObject() { return &updateNotifier; }
    ValueNotifier* sortTypeNotifierObject() { return &sortTypeNotifier; }
    ValueNotifier* foldersNotifierObject() { return &foldersNotifier; }
    void raiseUpdate();
    std::shared_ptr<Library> keepAlive();
    // Deletes every row and inserts `rows`; when the file turns out damaged, once more
    // into the new file that replaced it.
    QCoro::Task<> replaceTable(QList<MetadataRowChanges> rows);
    // Sets columns of one row. When the file turns out damaged, the new file gets the
    // whole list (this change included) once the list is whole.
    QCoro::Task<> updateRow(QString id, MetadataRowChanges changes);
    // True (once) when the database moved a damaged file aside since the last call: logged
    // and told to the user.
    bool noticeSetAsideDatabase();

    const SourceType m_source;
    // While `load` reads the table the list holds only the pages read so far: an `update`
    // then stores nothing (a rewrite would delete the unread rows) and the order is stored
    // once the list is whole.
    bool m_loadingRows = false;
    bool m_storeWhenLoaded = false;
    int m_seenSetAside = 0;
    QSet<QString> m_downloading;
    SongListModel* m_model;
};

// A synchronisation that was given up; the library and its table are as before it.
class LibrarySyncError : public std::runtime_error {
public:
    enum class Cause {
        other,
        serverUnreachable,  // the server did not answer, refused or closed the connection
        signInRefused,      // the server did not accept the user name or password
    };
    explicit LibrarySyncError(const QString& message, Cause cause = Cause::other)
        : std::runtime_error(message.toStdString()), cause(cause) {}
    Cause cause;

    // "Library sync failed", with the cause when it is one the user can act on, in the
    // language of `texts`.
    QString userMessage(const AppLocalizations& texts) const;
};

// The library of the active source, replaced as a whole on a source switch. Null before
// the first one is made.
std::shared_ptr<Library> currentLibrary();
void setLibrary(std::shared_ptr<Library> library);
// The current library; there must be one.
Library& library();

// Song cache size in megabytes (bytes / 1048576).
Notifier<double>& cacheSizeNotifier();
// The sidebar entries in order, and the key of the entry opened at start.
Notifier<QStringList>& sidebarItemsNotifier();
Notifier<QString>& sidebarDefaultItemNotifier();

}  // namespace vestrel
