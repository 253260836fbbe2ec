#pragma once
// The cover cards of one big-picture home row or collection panel.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "library/folder.h"
#include "songs/cover_picture.h"
#include "songs/song.h"
#include "songs/song_changes.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>

#include <memory>

namespace vestrel {

// The cards of one home row or collection panel: "artists", "albums", "folders",
// "frequently", "recently" or "playlists".
class BigCardsModel : public QAbstractListModel, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // The collection panels follow the desktop's random-order settings; the home rows do not.
    Q_PROPERTY(bool followRandomOrder MEMBER m_followRandomOrder NOTIFY kindChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool isSongRow READ isSongRow NOTIFY kindChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, SubtitleRole, PictureRole, HeroTagRole };

    // QML makes it with no services; C++ hands them over.
    explicit BigCardsModel(QObject* parent = nullptr);
    explicit BigCardsModel(Services& services, QObject* parent = nullptr);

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
    // The kind takes effect once the services are known (QML sets it before).
    void receiveServices() override;
    void followChanges();
    void listen();
    void listenItems();
    // Song cards take the song's new texts; song and folder cards redraw their cover.
    void songsChanged(const ChangedSongs& changed, SongChanges what);

    QString m_kind;
    bool m_servicesReceived = false;
    bool m_followRandomOrder = false;
    QList<Card> m_cards;
    std::unique_ptr<QObject> m_listenContext;
    std::unique_ptr<QObject> m_itemContext;
};

}  // namespace vestrel
