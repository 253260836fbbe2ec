#pragma once
// The record one big-picture detail page shows (an album, an artist, a music folder or a
// playlist) and what its buttons and rows do.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/services.h"
#include "library/folder.h"
#include "songs/cover_picture.h"
#include "songs/song.h"
#include "views/bigpicture/big_color_hand_off.h"
#include "views/bigpicture/big_song_rows_model.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace vestrel {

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
    static BigDetail* forAlbum(Services& services, AlbumPtr album, QColor baseColor);
    static BigDetail* forArtist(Services& services, ArtistPtr artist);
    static BigDetail* forFolder(Services& services, std::shared_ptr<Folder> folder, QColor baseColor);
    static BigDetail* forPlaylist(Services& services, PlaylistPtr playlist, QColor baseColor);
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
    BigDetail(Services& services, QString kind);
    SongList ownSongs() const;
    CoverPicturePtr firstPicture() const;

    Services& m_services;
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

}  // namespace vestrel
