#pragma once
// The three collection root pages (artists, albums, playlists) share one state: the shown
// items as parallel lists (cover, name, song count, what a tap runs), the search text, the
// view switches and the texts of the page. A page state fills the lists from its store on
// every change of that store, of the search text and of the random-order switch; QML sees
// the items as a list model that every refill updates in place.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/value_notifier.h"
#include "shell/layer.h"
#include "songs/cover_picture.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

namespace vestrel {

class CollectionListController : public QAbstractListModel, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a page state")
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    Q_PROPERTY(int updateCounter READ updateCounter NOTIFY updated)
    Q_PROPERTY(int count READ count NOTIFY updated)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY textsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countTextChanged)
    Q_PROPERTY(QString kindWord READ kindWord CONSTANT)
    Q_PROPERTY(QString headerIcon READ headerIcon CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* randomizeNotifier READ randomizeNotifier CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* isAscendingNotifier READ isAscendingNotifier CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* largePictureNotifier READ largePictureNotifier CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* isListViewNotifier READ isListViewNotifier CONSTANT)
    // The sort-direction switch shows while the page has one and random order is off.
    Q_PROPERTY(bool showsSortDirection READ showsSortDirection NOTIFY switchesChanged)
    Q_PROPERTY(bool showsList READ showsList NOTIFY switchesChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, PictureRole, SongCountRole, SubtitleRole, FlightTagRole };

    // Blank cells after the items of the phone grid, for large and for small pictures.
    static constexpr int kPhoneExtraCellsLarge = 2;
    static constexpr int kPhoneExtraCellsSmall = 3;

    // The parallel lists of the shown items; item i of each belongs to the same entry.
    QList<CoverPicturePtr> pictures;
    QStringList names;
    std::optional<QList<int>> songCounts;
    QList<std::function<void()>> actions;

    // Keeps the entries whose name contains `searchText` ignoring case (an empty text keeps
    // all), in their order, then shuffles them when `randomize` is set.
    template <typename T>
    static QList<T> filterEntries(const QList<T>& entries, const QString& searchText, bool randomize,
                                  const std::function<QString(const T&)>& nameOf);
    // Rows of a grid of `cells` cells in `columns` columns.
    static int gridRowCount(int cells, int columns);
    // The phone grid's cells: the items and the blank cells after them.
    static int phoneGridCellCount(int itemCount, bool largePictures);
    // The rows the blank cells of the phone grid add below the shown items.
    Q_INVOKABLE int phoneGridTailRows(int columns, bool largePictures) const;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool isLoading() const { return m_isLoading; }
    int updateCounter() const { return m_updateCounter; }
    int count() const { return static_cast<int>(names.size()); }
    virtual QString title() const = 0;
    virtual QString searchHint() const = 0;
    // The number of shown items followed by the page's unit.
    virtual QString countText() const = 0;
    virtual QString kindWord() const = 0;
    virtual QString headerIcon() const = 0;
    // The observables of the view switches; null where the page has no such switch.
    ValueNotifier* randomizeNotifier() const { return m_randomize; }
    ValueNotifier* isAscendingNotifier() const { return m_isAscending; }
    ValueNotifier* largePictureNotifier() const { return m_largePicture; }
    ValueNotifier* isListViewNotifier() const { return m_isListView; }
    bool showsSortDirection() const;
    bool showsList() const;

    // Refills the lists from the store; ends by raising the update counter.
    Q_INVOKABLE virtual void updateCurrentList() = 0;
    // Runs the action of item `index`.
    Q_INVOKABLE void activate(int index);
    // After a switch of size, list or sort direction: stores the settings.
    Q_INVOKABLE void saveSettings();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void searchTextChanged();
    // The entries now show another search text: the list starts at the top.
    void newFilterShown();
    void updated();
    void textsChanged();
    void countTextChanged();
    void switchesChanged();

protected:
    // QML makes a page state with no services; C++ hands them over.
    explicit CollectionListController(QObject* parent);
    CollectionListController(Services& services, QObject* parent);

    // Called by the page state once its observables are set and its services are known: the
    // first refill, then a refill on every change of `changeCounter`. The subscriptions end
    // with the state.
    void initState(ValueNotifier& changeCounter);
    // Sets the observables of the view switches (none: the page has no such switch).
    void setNotifiers(Notifier<bool>* randomize, Notifier<bool>* isAscending, Notifier<bool>& largePicture,
                      Notifier<bool>* isListView);
    // Replaces the lists as a whole (the model's rows in place) and raises the update
    // counter.
    void publish(bool loading, QList<CoverPicturePtr> newPictures, QStringList newNames,
                 std::optional<QList<int>> newSongCounts, QList<std::function<void()>> newActions);
    bool randomizeOn() const { return m_randomize && m_randomize->value(); }
    // The refill of the artists or albums page from the index's list `entries` (in its
    // order): the entries that match, each opening its page on `rootKey`.
    template <typename Ptr>
    void refillFromIndex(const QList<Ptr>& entries, const QString& rootKey);
    // The text of item `index` as shown; the stored name unless a page says otherwise.
    virtual QString displayName(int index) const { return names.value(index); }

private:
    void followLanguage();
    void onSearch();

    QString m_searchText;
    bool m_isLoading = true;
    int m_updateCounter = 0;
    Notifier<bool>* m_randomize = nullptr;
    Notifier<bool>* m_isAscending = nullptr;
    Notifier<bool>* m_largePicture = nullptr;
    Notifier<bool>* m_isListView = nullptr;
    // Holds false until a page replaces it.
    Notifier<bool> m_privateLargePicture{false};
};

// The artists page: the index's artists; a tap opens the artist once its cover is loaded.
// (The pages name their base with its namespace, so that Qt's QML type tools find it.)
class ArtistsLayerController : public vestrel::CollectionListController {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ArtistsLayerController(QObject* parent = nullptr);
    explicit ArtistsLayerController(Services& services, QObject* parent = nullptr);
    QString title() const override;
    QString searchHint() const override;
    QString countText() const override;
    QString kindWord() const override { return QStringLiteral("artists"); }
    QString headerIcon() const override { return QStringLiteral("person"); }
    void updateCurrentList() override;

private:
    void receiveServices() override;
};

// The albums page: the index's albums; a tap opens the album once its cover is loaded.
class AlbumsLayerController : public vestrel::CollectionListController {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AlbumsLayerController(QObject* parent = nullptr);
    explicit AlbumsLayerController(Services& services, QObject* parent = nullptr);
    QString title() const override;
    QString searchHint() const override;
    QString countText() const override;
    QString kindWord() const override { return QStringLiteral("albums"); }
    QString headerIcon() const override { return QStringLiteral("album"); }
    void updateCurrentList() override;

private:
    void receiveServices() override;
};

// The playlists page: favourites first, then the others in stored order, each with its
// song count; the favourites show under their display name.
class PlaylistsLayerController : public vestrel::CollectionListController {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PlaylistsLayerController(QObject* parent = nullptr);
    explicit PlaylistsLayerController(Services& services, QObject* parent = nullptr);
    QString title() const override;
    QString searchHint() const override;
    QString countText() const override;
    QString kindWord() const override { return QStringLiteral("playlists"); }
    QString headerIcon() const override { return QStringLiteral("queue_music"); }
    void updateCurrentList() override;

protected:
    QString displayName(int index) const override;

private:
    void receiveServices() override;

    // Lives as long as the page; the phone form starts with the list.
    Notifier<bool> m_isListView{true};
    QList<bool> m_isFavorite;
};

// The action of an item: opens its page on the root `rootKey` of the layers of `services`,
// once the cover of its first song has loaded when it is still loading.
std::function<void()> openCollectionAction(Services& services, const QString& rootKey, LayerItem item,
                                           CoverPicturePtr picture);

template <typename T>
QList<T> CollectionListController::filterEntries(const QList<T>& entries, const QString& searchText, bool randomize,
                                                 const std::function<QString(const T&)>& nameOf) {
    const QString needle = searchText.toLower();
    QList<T> kept;
    for (const T& entry : entries) {
        if (needle.isEmpty() || nameOf(entry).toLower().contains(needle))
            kept.append(entry);
    }
    if (randomize)
        std::shuffle(kept.begin(), kept.end(), *QRandomGenerator::global());
    return kept;
}

}  // namespace vestrel
