#pragma once
// Playlists of the active source and the built-in favourites list "Favorite". Each
// playlist keeps its songs as the library's records and stores their ids in a file of its
// own; the manager keeps the list of playlists in "vestrel_playlists.json". On a streaming
// source the server is the origin: a sync takes the playlists from it and every change is
// written locally and pushed to it.

#include "core/source_type.h"
#include "core/value_notifier.h"
#include "songs/song.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QThreadPool;

namespace vestrel {

class Playlist;
using PlaylistPtr = std::shared_ptr<Playlist>;

class Playlist : public std::enable_shared_from_this<Playlist> {
public:
    static inline const QString kFavoriteName = QStringLiteral("Favorite");

    // Creates the song-list file ("[]") and the sort file ("{}") when missing and reads the
    // sort type; from then on every sort-type change is written at once.
    explicit Playlist(QString name, std::optional<QString> id = std::nullopt);
    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;

    // The file name a playlist name is stored under (without ".json"). Names that cannot be
    // a file name as they stand ("/" or NUL inside, ".", "..", too long, or the name of the
    // playlists file itself) are encoded, so the files stay directly inside their directory
    // and apart from that file; every other name is itself.
    static QString fileBaseName(const QString& name);

    // The picture of the first song; none for an empty playlist.
    CoverPicturePtr picture() const;

    // Each new song goes to the front (adding a, b to x gives b, a, x); songs already in
    // the list are skipped. Refused with a centred message while not ready.
    QCoro::Task<> add(SongList records);
    QCoro::Task<> remove(SongList records);
    // Writes the id list and, on a streaming source, pushes it to the server; then applies
    // the star toggles queued meanwhile.
    QCoro::Task<> update();
    // A save is running (the playlist is not ready until it ends).
    bool isSaving() const { return m_saving; }
    // A star toggle of `song` that arrived during a save: applied, with one more save,
    // when the save ends.
    void queueToggle(const SongPtr& song);
    // Fills the songs from the song-list file with the records of the library's id map, a
    // song listed twice twice. Ids the map does not hold are not listed but stay in the
    // file, also through later changes: a missing or new database must not empty it.
    QCoro::Task<> load(const SongMap& songMap);
    // Rebuilds the songs from their origin (the file, or the server) and saves them. On a
    // folder source ids the library did not find stay in the file, as with `load`. When
    // the server cannot be asked, the list and the file stay as the file has them.
    QCoro::Task<> sync(const SongMap& songMap);

    QString name;
    std::optional<QString> id;  // the server's id on a streaming source
    const QString songListFile;
    SongList songs;
    const bool isFavorite;
    const bool isNotFavorite;
    Notifier<int> updateNotifier{0};
    Notifier<int> sortTypeNotifier{0};
    bool isReady = true;
    const QString sortFile;
    // The source the files belong to (the active one when the playlist was built).
    const SourceType source;

    // The ids the file holds, in order: those of `songs` and those the library does not
    // hold.
    QStringList storedIds() const;
    // Its file exists but could not be read at the last load or sync.
    bool isUnreadable() const { return m_fileUnreadable; }

private:
    // Reads the song-list file into `songs`; the ids the library does not hold are kept
    // aside and written back with the list.
    QCoro::Task<> loadFromFile(const SongMap& songMap);
    // Writes the stored ids on the playlist writer; false when nothing was written.
    QCoro::Task<bool> writeSongIds() const;
    QCoro::Task<> save();
    QCoro::Task<> applyQueuedToggles();
    void setFavoriteFlag(const SongPtr& song, bool value) const;
    // Tells the views that these songs (or all of them) joined or left this playlist.
    void publishMembers(const SongList& records) const;
    void publishEveryMember() const;
    void forgetUnresolved(const SongList& records);

    // Ids of the file that the library did not hold when it was read, each with the id of
    // the listed song it stood before (empty: it stood after the last one); written back
    // in those places.
    QList<std::pair<QString, QString>> m_unresolvedIds;
    // The file exists but could not be read: it is never written and the playlist stays
    // not ready, so no change can replace what it holds.
    bool m_fileUnreadable = false;
    bool m_saving = false;
    SongList m_queuedToggles;
};

class PlaylistManager {
public:
    static inline const QString kPlaylistsFileName = QStringLiteral("vestrel_playlists.json");
    // A server playlist of this name is a leftover of an older version: it is deleted from
    // the server and never listed.
    static inline const QString kHiddenQueueName = QStringLiteral("_vestrel_play_queue_");

    PlaylistManager();

    void addPlaylist(const PlaylistPtr& playlist);
    PlaylistPtr getPlaylistByName(const QString& name) const { return playlistMap.value(name); }
    PlaylistPtr favorite() const { return playlists.first(); }

    // Writes "vestrel_playlists.json" (every playlist but the favourites) and raises the
    // counter.
    void update();
    QCoro::Task<> createPlaylist(QString name);
    QCoro::Task<> deletePlaylist(PlaylistPtr playlist);
    // A fresh favourites playlist of the now active source and nothing else, not ready
    // until the next load or sync.
    void reset();
    // Both take the id map of the library the playlists are rebuilt from.
    QCoro::Task<> load(const SongMap& songMap);
    QCoro::Task<> sync(const SongMap& songMap);
    // Every playlist and the list itself not ready, so no change writes an empty or partial
    // list over their files: from construction and every reset until a load or sync has
    // read them, and after a load that failed until one succeeds.
    void holdAfterFailedLoad();

    QString m_playlistsFile;
    QList<PlaylistPtr> playlists;
    QHash<QString, PlaylistPtr> playlistMap;
    Notifier<int> updateNotifier{0};
    // False until a load or sync succeeds: creating, deleting and reordering playlists are
    // refused.
    bool isReady = false;

    void raiseUpdate() { updateNotifier.setValue(updateNotifier.value() + 1); }

    // The names of the playlist files of `source` (the favourites' and the list's own
    // left out), by name: what a damaged list is rebuilt from.
    static QStringList namesOfPlaylistFiles(SourceType source);

private:
    // Tells the user, once per load or sync, that playlist files could not be read or
    // that the list was rebuilt.
    void tellWhatWentWrong();
    // The list file was damaged and rebuilt at the last read; told once.
    bool m_rebuiltIndex = false;
    // Writes the playlists file (unless it could not be read) and raises the counter, ready
    // or not.
    void savePlaylists();
    QCoro::Task<> prepareForSync();
    // Adds the playlists named in the playlists file (names, or {"id", "name"} objects on a
    // streaming source).
    QCoro::Task<> addPlaylistsFromFile();

    // The playlists file exists but could not be read at the last load or sync: it is left
    // as it is and the list stays not ready.
    bool m_fileUnreadable = false;
};

// The song lists of the playlists are written on this one thread, one file after another
// in the order they were asked for, so a later list never lands under an earlier one and
// the UI thread never waits for the disk. The program waits for the last write before it
// quits.
QThreadPool& playlistWriter();

// The process-wide playlist manager, created on first use.
PlaylistManager& playlistManager();

// The star toggle: removes the song from the favourites when it is starred, else adds it;
// ignored while the favourites playlist is not ready.
void toggleFavoriteState(const SongPtr& song);

}  // namespace vestrel
