#pragma once
// What the big-picture panels and detail pages show: song rows, cover cards, the detail
// record of an album, artist, folder or playlist, and the colour hand-off those pages take
// part in. QML lays them out; the rules live here.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "library/folder.h"
#include "songs/cover_picture.h"
#include "songs/song.h"
#include "songs/song_changes.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class Library;

// Rows of songs (shared records, never copied per change) that mark the playing song.
class BigSongRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the big-picture controllers")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    enum Role {
        SongRole = Qt::UserRole + 1,
        TitleRole,
        ArtistRole,
        AlbumRole,
        DurationTextRole,
        PictureRole,
        TrackTextRole,
        PlayCountRole,
        CurrentRole
    };

    explicit BigSongRowsModel(QObject* parent = nullptr);

    void setSongs(SongList songs);
    void appendSongs(const SongList& songs);
    const SongList& songs() const { return m_songs; }
    SongPtr songAt(int row) const { return row >= 0 && row < m_songs.size() ? m_songs.at(row) : nullptr; }
    bool playing() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void playingChanged();

private:
    void currentSongChanged();

    SongList m_songs;
    SongPtr m_current;
};

// The accent-colour hand-off of one detail page. An album page remembers the flag and
// the accents' picture and turns the flag off, an artist page turns it on, a folder or
// playlist page turns it off; each recolours the accents after the frame of every step.
class BigColorHandOff {
public:
    enum class Kind { album, artist, list };

    explicit BigColorHandOff(Kind kind) : m_kind(kind) {}
    // `ownPicture`: the album's or the list's first cover (unused for an artist).
    void open(QObject* page, CoverPicturePtr ownPicture);
    void close();

private:
    Kind m_kind;
    bool m_savedFlag = true;
    CoverPicturePtr m_savedPicture;
    bool m_open = false;
};

// The accents from `picture` after the next frame.
void recolorAccentsAfterFrame(CoverPicturePtr picture);
// The playing song's cover, none without one.
CoverPicturePtr currentSongPicture();

// Adds songs a server page returned to the library: a record the library's id map already
// holds stays that record, and a song already listed is not listed twice. The songs
// actually appended, in order.
SongList addPagedSongs(Library& library, const SongList& songs);

// The record one detail page shows: an album, an artist, a music folder or a playlist.
class BigDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the big-picture controllers")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString yearText READ yearText CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString sourceText READ sourceText CONSTANT)
    Q_PROPERTY(QVariant picture READ pictureHandle NOTIFY changed)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY changed)
    Q_PROPERTY(QColor baseColor READ baseColor NOTIFY changed)
    Q_PROPERTY(vestrel::BigSongRowsModel* rows READ rows CONSTANT)
    // Artist pages: one entry per album with songs, {name, yearText, picture, rows}.
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(int listVersion READ listVersion NOTIFY changed)

public:
    static BigDetail* forAlbum(AlbumPtr album, QColor baseColor);
    static BigDetail* forArtist(ArtistPtr artist);
    static BigDetail* forFolder(std::shared_ptr<Folder> folder, QColor baseColor);
    static BigDetail* forPlaylist(PlaylistPtr playlist, QColor baseColor);
    ~BigDetail() override;

    QString kind() const { return m_kind; }
    QString title() const;
    QString yearText() const;
    QString countText() const;
    QString sourceText() const;
    QVariant pictureHandle() const;
    QString heroTag() const;
    QColor baseColor() const { return m_baseColor; }
    BigSongRowsModel* rows() { return &m_rows; }
    QVariantList sections() const { return m_sections; }
    int listVersion() const { return m_listVersion; }

    // The page shows / has closed: the colour hand-off.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void closed();
    // All songs of the page, in order or shuffled; `section` >= 0 plays one album of an
    // artist page (all of its songs, also those by other artists).
    Q_INVOKABLE void play(bool shuffled, int section = -1);
    // The multi-select page over the page's songs.
    Q_INVOKABLE void select();
    // The option menu of one song; `section` >= 0 picks a row of an artist page's album.
    Q_INVOKABLE void activate(int row, QObject* context, int section = -1);

    // The folder or playlist changed: new base colour (awaited), accents, redraw. A run that
    // ends after the page closed changes nothing.
    static QCoro::Task<> updateSongList(QPointer<BigDetail> page);

signals:
    void changed();

private:
    explicit BigDetail(QString kind);
    SongList ownSongs() const;
    CoverPicturePtr firstPicture() const;

    QString m_kind;
    AlbumPtr m_album;
    ArtistPtr m_artist;
    std::shared_ptr<Folder> m_folder;
    PlaylistPtr m_playlist;
    QColor m_baseColor;
    BigSongRowsModel m_rows;
    QVariantList m_sections;
    QList<BigSongRowsModel*> m_sectionRows;
    QList<AlbumPtr> m_sectionAlbums;
    int m_listVersion = 0;
    BigColorHandOff m_handOff;
    bool m_open = false;
};

// The way to the big-picture detail pages, as the QML singleton `BigPicturePages`: the
// form listens to `pushRequested`. Opening waits for the cover colour where the page needs
// one; while one open is pending another is ignored, and an opener that is gone by then
// (its panel closed, the form left) pushes nothing.
class BigPicturePages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static BigPicturePages& instance();
    static BigPicturePages* create(QQmlEngine*, QJSEngine*);

    void openAlbum(AlbumPtr album, QPointer<QObject> opener);
    void openArtist(ArtistPtr artist);
    void openFolder(std::shared_ptr<Folder> folder, QPointer<QObject> opener);
    void openPlaylist(PlaylistPtr playlist, QPointer<QObject> opener);
    // Hands a made page to the form (the album jump of a song menu comes with its colour).
    void push(BigDetail* detail);
    bool isPending() const { return m_pending; }

signals:
    void pushRequested(vestrel::BigDetail* detail);

private:
    BigPicturePages() = default;
    enum class Target { album, folder, playlist };
    static QCoro::Task<> openWithColor(Target target, AlbumPtr album, std::shared_ptr<Folder> folder,
                                       PlaylistPtr playlist, QPointer<QObject> opener);
    bool m_pending = false;
};

// The cards of one home row or collection panel: "artists", "albums", "folders",
// "frequently", "recently" or "playlists".
class BigCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // The collection panels follow the desktop's random-order settings; the home rows do not.
    Q_PROPERTY(bool followRandomOrder MEMBER m_followRandomOrder NOTIFY kindChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool isSongRow READ isSongRow NOTIFY kindChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, SubtitleRole, PictureRole, HeroTagRole };

    explicit BigCardsModel(QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    bool isSongRow() const { return m_kind == QLatin1String("frequently") || m_kind == QLatin1String("recently"); }

    // Refills from the collection (also run by the collection's counters).
    Q_INVOKABLE void refill();
    // Opens card `row`'s page, or a song card's option menu.
    Q_INVOKABLE void activate(int row, QObject* context);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void kindChanged();
    void countChanged();

private:
    struct Card {
        QString name;
        QString subtitle;
        CoverPicturePtr picture;
        QString heroTag;
        AlbumPtr album;
        ArtistPtr artist;
        std::shared_ptr<Folder> folder;
        PlaylistPtr playlist;
        SongPtr song;
    };
    void listen();
    void listenItems();
    // Song cards take the song's new texts; song and folder cards redraw their cover.
    void songsChanged(const ChangedSongs& changed, SongChanges what);

    QString m_kind;
    bool m_followRandomOrder = false;
    QList<Card> m_cards;
    std::unique_ptr<QObject> m_listenContext;
    std::unique_ptr<QObject> m_itemContext;
};

// The songs of the Songs, Most Played or Recently Played panel ("songs", "frequently",
// "recently"). The Songs panel of a streaming source (not Feiniu) with an empty library
// fetches the server's songs a page at a time as the list nears its end.
class BigSongFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(vestrel::BigSongRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Most Played shows play counts, except on Emby.
    Q_PROPERTY(bool showsPlayCount READ showsPlayCount NOTIFY kindChanged)

public:
    static constexpr int kPageSize = 100;
    // How near the end of the list (in pixels) the next page is asked for.
    static constexpr double kNearEnd = 200;

    explicit BigSongFeed(QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    BigSongRowsModel* rows() { return &m_rows; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool endReached() const { return m_endReached; }
    bool showsPlayCount() const;

    // The first fetch, after the panel's first frame.
    Q_INVOKABLE void start();
    // The list moved: `position` and `maxExtent` are its content offset and largest offset.
    Q_INVOKABLE void scrolled(double position, double maxExtent);
    Q_INVOKABLE void activate(int row, QObject* context);
    Q_INVOKABLE void showOptions(QObject* context);

signals:
    void kindChanged();
    void loadingChanged();

private:
    void reload();
    bool pagingSource() const;
    static QCoro::Task<> fetchFirst(QPointer<BigSongFeed> feed);
    static QCoro::Task<> fetchMore(QPointer<BigSongFeed> feed);
    void setLoading(bool loading);

    QString m_kind;
    BigSongRowsModel m_rows;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_endReached = false;
    std::unique_ptr<QObject> m_listenContext;
};

}  // namespace vestrel
