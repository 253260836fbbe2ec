#pragma once
// The rules of the home page: its four rows (albums, most played, recently played,
// playlists), the one search that filters all four after a pause, the sizes that grow with
// the window, the double click that plays a row's songs and the taps that open an album or
// a playlist on the home root.
//
// One controller belongs to the home root layer (a child of it, so it lives and dies with
// the layer) and is shared by the desktop and the phone form, which keep the search text
// and the rows when the window changes form.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "shell/layer.h"
#include "songs/song.h"
#include "views/open_detail.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <QVariantList>

#include <chrono>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class Layer;

// The cards of a cover row, a name and a picture each ("name" and "picture" roles, and the
// "flightTag" of the cover that flies to the page the card opens on home). A row
// of ten thousand albums shows a dozen cards: only those are asked for their values.
class HomeCoverEntries : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    struct Entry {
        QString name;
        // The song whose picture the card shows (an album's or playlist's first song):
        // the picture is made only when the card is shown.
        SongPtr cover;
    };
    enum Role { nameRole = Qt::UserRole + 1, pictureRole, flightTagRole };

    using QAbstractListModel::QAbstractListModel;

    void reset(QList<Entry> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Entry> m_entries;
};

class HomeController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per home layer: HomePages.controllerOf(layer)")
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Raised when a search takes effect: the rows jump back to their start.
    Q_PROPERTY(int searchVersion READ searchVersion NOTIFY searchVersionChanged)
    // A card per shown album and per shown playlist, in the rows' order.
    Q_PROPERTY(vestrel::HomeCoverEntries* albumEntries READ albumEntries CONSTANT)
    Q_PROPERTY(vestrel::HomeCoverEntries* playlistEntries READ playlistEntries CONSTANT)
    // The song rows in columns of up to three songs: {songs: [{index, title, subtitle,
    // picture}]} per column.
    Q_PROPERTY(QVariantList frequentlyColumns READ frequentlyColumns NOTIFY frequentlyChanged)
    Q_PROPERTY(QVariantList recentlyColumns READ recentlyColumns NOTIFY recentlyChanged)

public:
    // A search takes effect this long after the last change of its text. Tests shorten it.
    static inline std::chrono::milliseconds searchDebounce{300};

    // The two song rows (0 and 1 in QML).
    enum class SongRow { frequently, recently };

    explicit HomeController(Services& services, QObject* parent = nullptr);

    // The controller of the home layer `layer`, made the first time over `services`.
    static HomeController* of(Services& services, Layer* layer);

    // What the cover rows grow by in a window of that size: a fifth of what the shorter
    // side has beyond 750, never less than 0.
    static double extraSize(double width, double height);
    // The columns of a song row of `count` songs: one per started group of three.
    static int columnCount(int count);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int searchVersion() const { return m_searchVersion; }

    HomeCoverEntries* albumEntries() { return &m_albumEntries; }
    HomeCoverEntries* playlistEntries() { return &m_playlistEntries; }
    QVariantList frequentlyColumns() const { return m_frequentlyColumns; }
    QVariantList recentlyColumns() const { return m_recentlyColumns; }

    // What the rows show now (filtered).
    const QList<AlbumPtr>& albums() const { return m_albums; }
    const QList<PlaylistPtr>& playlists() const { return m_playlists; }
    const SongList& songs(SongRow row) const { return row == SongRow::frequently ? m_frequently : m_recently; }

    // The name a playlist is shown under: the favourites in the active language.
    static QString displayName(const Playlist& playlist);

    // A tap on a cover: opens the album or playlist on the home root once its cover has
    // loaded (an empty playlist opens at once). Completes when the page was asked for.
    QCoro::Task<> openAlbum(int index);
    QCoro::Task<> openPlaylist(int index);
    // A double click: the row's shown songs become the queue, starting at `index`.
    void playSong(SongRow row, int index);
    Q_INVOKABLE void playSong(int row, int index) { playSong(SongRow(row), index); }
    // The more button of a song: its options with "Go to Artist" and "Go to Album", as a
    // dialog on the desktop or a bottom sheet on the phone.
    Q_INVOKABLE void showSongOptions(QObject* context, int row, int index, bool useDialog);

    // For QML: the same without waiting.
    Q_INVOKABLE void tapAlbum(int index) { openAlbum(index); }
    Q_INVOKABLE void tapPlaylist(int index) { openPlaylist(index); }
    // The search takes effect now (tests; the debounce does it otherwise).
    void applySearch();

signals:
    void searchTextChanged();
    void searchVersionChanged();
    void albumsChanged();
    void playlistsChanged();
    void frequentlyChanged();
    void recentlyChanged();

private:
    void receiveServices() override;
    void rebuildAlbums();
    void rebuildPlaylists();
    void rebuildSongs(SongRow row);
    void watchPlaylists();

    QString m_searchText;
    QString m_appliedText;
    int m_searchVersion = 0;
    QTimer m_searchTimer;
    QList<AlbumPtr> m_albums;
    QList<PlaylistPtr> m_playlists;
    SongList m_frequently;
    SongList m_recently;
    HomeCoverEntries m_albumEntries;
    HomeCoverEntries m_playlistEntries;
    QVariantList m_frequentlyColumns;
    QVariantList m_recentlyColumns;
    QList<QMetaObject::Connection> m_playlistWatches;
};

// The QML singleton `HomePages`: hands each home layer its controller, over the services of
// the engine that made the singleton.
class HomePages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit HomePages(Services& services, QObject* parent = nullptr) : QObject(parent), m_services(services) {}
    static HomePages* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE vestrel::HomeController* controllerOf(vestrel::Layer* layer) const {
        return HomeController::of(m_services, layer);
    }
    Q_INVOKABLE static double extraSize(double width, double height) {
        return HomeController::extraSize(width, height);
    }

private:
    Services& m_services;
};

}  // namespace vestrel
