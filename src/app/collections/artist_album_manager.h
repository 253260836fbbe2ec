#pragma once
// Artists and albums derived from the tags of the library's songs. Nothing of them is
// stored: the index is rebuilt after every load or sync and after a tag edit.

#include "core/value_notifier.h"
#include "songs/song.h"
#include "songs/song_sort.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace vestrel {

class Album;
class Artist;
using AlbumPtr = std::shared_ptr<Album>;
using ArtistPtr = std::shared_ptr<Artist>;

class ArtistAlbumBase {
public:
    explicit ArtistAlbumBase(QString name);
    virtual ~ArtistAlbumBase() = default;

    // The picture of the first song; every artist and album holds at least one song.
    CoverPicturePtr picture() const;

    QString name;
    const QString compareName;  // pinyin sort key of the name
    SongList songs;
};

class Album : public ArtistAlbumBase {
public:
    using ArtistAlbumBase::ArtistAlbumBase;

    // The first year tag met among the album's songs in library order.
    std::optional<int> year;
};

class Artist : public ArtistAlbumBase {
public:
    using ArtistAlbumBase::ArtistAlbumBase;

    // Adds an album once, keeping the order of first insertion.
    void addAlbum(const AlbumPtr& album);
    // Builds `albumList` (year, then title; undated albums last) and `songs` (the songs of
    // those albums, in album order, whose raw artist text names this artist).
    void combineAlbums();

    QList<AlbumPtr> albumSet;  // insertion ordered, no repeats
    QList<AlbumPtr> albumList;

private:
    friend class ArtistAlbumManager;

    // Drops albums left without songs and builds `albumList`.
    void orderAlbums();

    QSet<const Album*> m_albumKeys;
};

class ArtistAlbumManager : public QObject {
    Q_OBJECT

public:
    // A number that is missing sorts as this: songs without disc or track and albums
    // without a year come last.
    static constexpr int kMissingNumber = 9999;

    // Re-sorts the lists whenever one of the two direction settings changes.
    ArtistAlbumManager(Notifier<bool>& artistsIsAscending, Notifier<bool>& albumsIsAscending,
                       QObject* parent = nullptr);

    // Classifies the library's songs, given in library order. Does all its work before it
    // returns; callers do not wait for it. An index left from before is emptied first.
    void classify(const SongList& songList);
    // Empties lists and maps; the counter is not raised.
    void clear();
    // After a tag edit: closes the open artist and album pages, then classifies anew.
    void updateArtistAlbum(const SongList& songList);
    // After a tag edit of `song`, one of `songList`: closes the open artist and album
    // pages, then files the song under the album and artists its tags name now. The index
    // ends as classifying `songList` anew would leave it, but only the song's old and new
    // album and the artists on them are rebuilt. `previousAlbum`, the album title the song
    // had before the edit when the caller knows it, saves looking for it.
    void updateArtistAlbum(const SongList& songList, const SongPtr& song, const QString& previousAlbum = {});

    Notifier<bool>& getIsAscendingNotifier(bool isArtist);
    void sortArtists();
    void sortAlbums();

    ArtistPtr artistByName(const QString& name) const { return artistMap.value(name); }
    AlbumPtr albumByTitle(const QString& title) const { return albumMap.value(title); }
    // What the artist sorts of the song lists need of the album of a display album title
    // (its identity, year and pinyin key); none when the index holds no such album.
    std::optional<AlbumSortEntry> albumSortEntry(const QString& title) const;

    QList<ArtistPtr> artists;
    QHash<QString, ArtistPtr> artistMap;
    QList<AlbumPtr> albums;
    QHash<QString, AlbumPtr> albumMap;
    Notifier<int> updateNotifier{0};
    bool isClassified = false;

private:
    // Moves `song` within the index as `updateArtistAlbum` says; false, with nothing
    // changed, when that cannot be done exactly (the song is not filed, or an album or
    // artist it touches shares its sort key with another, whose order then depends on
    // where in the list each first appears).
    bool moveSong(const SongList& songList, const SongPtr& song, const QString& previousAlbum);

    Notifier<bool>& m_artistsIsAscending;
    Notifier<bool>& m_albumsIsAscending;
};

// The process-wide index, following the user's two direction settings; created on first
// use.
ArtistAlbumManager& artistAlbumManager();

}  // namespace vestrel
