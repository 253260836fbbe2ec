/*
 * Holds the rows of the artists, albums and playlists lists and serves them to views as a flat
 * model. Each derived constructor first names its switches with setNotifiers, then calls
 * initState, which fills the list and refills it whenever the source's change counter fires. A
 * refill runs through updateCurrentList: it filters the source entries by the search text, builds
 * parallel lists of pictures, names, counts and actions, and hands them to publish. publish swaps
 * them in and tells the views which rows came, went or changed; activate later runs the action
 * stored for a row.
 */
#include "views/collection_list_state.h"

#include "core/app_localizations.h"
#include "settings/setting.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "songs/picture_handle.h"
#include "views/open_detail.h"

namespace vestrel {

namespace {

using T = AppLocalizations::Text;

const AppLocalizations& texts() { return L10n::instance().table(); }

const QString kArtistsKey = QStringLiteral("artists");
const QString kAlbumsKey = QStringLiteral("albums");
const QString kPlaylistsKey = QStringLiteral("playlists");

}  // namespace

// The returned action holds its own copies of the key, item and picture, so it still works after
// the list it came from has been refilled.
std::function<void()> openCollectionAction(const QString& rootKey, LayerItem item, PicturePtr picture) {
    return [rootKey, item = std::move(item), picture = std::move(picture)]() {
        openDetailWhenLoaded(rootKey, item, picture);
    };
}

CollectionListState::CollectionListState(QObject* parent) : QAbstractListModel(parent) {
    // Points at a notifier of its own until setNotifiers supplies the shared one, so the pointer
    // is valid from the start.
    m_largePicture = &m_privateLargePicture;
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit countTextChanged();
        // An empty list has no last row to name, so it is skipped. Names are included because the
        // favourites playlist is shown under a translated name.
        if (!names.isEmpty())
            emit dataChanged(index(0), index(static_cast<int>(names.size()) - 1), {NameRole, SubtitleRole});
    });
}

// Rounds up, so a partly filled row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows. A
// column count below 1 is treated as 1, which also avoids a division by zero.
int CollectionListState::gridRowCount(int cells, int columns) {
    if (cells <= 0)
        return 0;
    const int across = std::max(1, columns);
    return (cells + across - 1) / across;
}

int CollectionListState::phoneGridCellCount(int itemCount, bool largePictures) {
    return std::max(0, itemCount) + (largePictures ? kPhoneExtraCellsLarge : kPhoneExtraCellsSmall);
}

// The rows that exist only because of the extra cells. With 4 items in 3 columns, 2 extra cells
// still fit in the second row and give 0, while 3 extra cells start a third row and give 1.
int CollectionListState::phoneGridTailRows(int columns, bool largePictures) const {
    return gridRowCount(phoneGridCellCount(count(), largePictures), columns) - gridRowCount(count(), columns);
}

// To be called from a derived constructor's body or later, since updateCurrentList has to reach
// the derived class's version. Each call adds another connection to the counter.
void CollectionListState::initState(ValueNotifier& changeCounter) {
    updateCurrentList();
    connect(&changeCounter, &ValueNotifier::changed, this, [this] { updateCurrentList(); });
}

// A null pointer means the list does not have that switch; only the large-picture one is required.
// The pointers are kept but not owned, so the notifiers must outlive this object.
void CollectionListState::setNotifiers(Notifier<bool>* randomize, Notifier<bool>* isAscending,
                                       Notifier<bool>& largePicture, Notifier<bool>* isListView) {
    m_randomize = randomize;
    m_isAscending = isAscending;
    m_largePicture = &largePicture;
    m_isListView = isListView;
    for (ValueNotifier* notifier : {static_cast<ValueNotifier*>(randomize), static_cast<ValueNotifier*>(isAscending),
                                    static_cast<ValueNotifier*>(isListView)}) {
        if (notifier)
            connect(notifier, &ValueNotifier::changed, this, &CollectionListState::switchesChanged);
    }
}

void CollectionListState::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    onSearch();
}

// While the list is loading the text is only remembered. The next refill reads it through
// searchText(), so the search takes effect then.
void CollectionListState::onSearch() {
    if (!m_isLoading)
        updateCurrentList();
}

// A direction means nothing in random order, so it is hidden then, as it is for lists without an
// ascending switch.
bool CollectionListState::showsSortDirection() const { return m_isAscending && !randomizeOn(); }

bool CollectionListState::showsList() const { return m_isListView && m_isListView->value(); }

// The new lists run in parallel, one entry per row, and the length of newNames decides the row
// count. Passing no song counts leaves the rows without a count or subtitle.
void CollectionListState::publish(bool loading, QList<PicturePtr> newPictures, QStringList newNames,
                                  std::optional<QList<int>> newSongCounts,
                                  QList<std::function<void()>> newActions) {
    // The rows in common change in place and the difference is inserted or removed at the
    // end, so a refill (a playlist edit, a search) keeps the views where they were scrolled.
    const auto oldCount = static_cast<int>(names.size());
    // Both counts are taken before replace() runs, because it moves newNames away.
    const auto newCount = static_cast<int>(newNames.size());
    // Has to run between the begin and end calls when the length changes, since rowCount() reads
    // names and the views expect the old count before and the new one after.
    const auto replace = [&] {
        m_isLoading = loading;
        pictures = std::move(newPictures);
        names = std::move(newNames);
        songCounts = std::move(newSongCounts);
        actions = std::move(newActions);
    };
    if (newCount > oldCount) {
        // Growing from 3 rows to 5 inserts rows 3 to 4; shrinking from 5 to 3 removes the same
        // two.
        beginInsertRows({}, oldCount, newCount - 1);
        replace();
        endInsertRows();
    } else if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        replace();
        endRemoveRows();
    } else {
        replace();
    }
    // The shared rows may hold other entries now, so they are announced as changed: going from 5
    // rows to 3 signals rows 0 to 2.
    if (const int common = std::min(oldCount, newCount); common > 0)
        emit dataChanged(index(0), index(common - 1));
    // Raised before updated() is emitted, so a listener reading the counter sees the new value.
    ++m_updateCounter;
    emit updated();
    emit countTextChanged();
}

void CollectionListState::activate(int index) {
    if (index < 0 || index >= actions.size())
        return;
    // A copy: the action may lead to a refill that replaces the list.
    const std::function<void()> action = actions.at(index);
    // Calling an empty std::function would throw.
    if (action)
        action();
}

void CollectionListState::saveSettings() { setting().save(); }

int CollectionListState::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names.size());
}

QVariant CollectionListState::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= names.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return displayName(row);
    case PictureRole:
        return QVariant::fromValue(PictureHandle(pictures.value(row)));
    case SongCountRole:
        // -1 tells a list without counts apart from an entry with 0 songs.
        return songCounts ? songCounts->value(row) : -1;
    case SubtitleRole:
        return songCounts ? texts().songCount(songCounts->value(row)) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> CollectionListState::roleNames() const {
    return {{NameRole, "name"},
            {PictureRole, "picture"},
            {SongCountRole, "songCount"},
            {SubtitleRole, "subtitle"}};
}

// The common refill of artists and albums. Their index counts as loading until isClassified is
// set; in the meantime the entries present are still published, but a search does not trigger a
// refill.
template <typename Ptr>
void CollectionListState::refillFromIndex(const QList<Ptr>& entries, const QString& rootKey) {
    const QList<Ptr> kept =
        filterEntries<Ptr>(entries, searchText(), randomizeOn(), [](const Ptr& entry) { return entry->name; });
    QList<PicturePtr> newPictures;
    QStringList newNames;
    QList<std::function<void()>> newActions;
    newPictures.reserve(kept.size());
    newNames.reserve(kept.size());
    newActions.reserve(kept.size());
    for (const Ptr& entry : kept) {
        // Fetched once, so the row and the detail page it opens are given the same picture.
        const PicturePtr picture = entry->picture();
        newPictures.append(picture);
        newNames.append(entry->name);
        newActions.append(openCollectionAction(rootKey, LayerItem(entry), picture));
    }
    publish(!artistAlbumManager().isClassified, std::move(newPictures), std::move(newNames), std::nullopt,
            std::move(newActions));
}

// Artists.

ArtistsLayerState::ArtistsLayerState(QObject* parent) : CollectionListState(parent) {
    // The switches must be set before initState, because the first fill already asks
    // randomizeOn().
    setNotifiers(&artistsRandomizeNotifier(), &artistsIsAscendingNotifier(), artistsUseLargePictureNotifier(),
                 &artistsIsListViewNotifier());
    initState(artistAlbumManager().updateNotifier);
}

QString ArtistsLayerState::title() const { return texts().text(T::artists); }
QString ArtistsLayerState::searchHint() const { return texts().text(T::searchArtists); }
QString ArtistsLayerState::countText() const { return texts().artistCount(count()); }

void ArtistsLayerState::updateCurrentList() { refillFromIndex(artistAlbumManager().artists, kArtistsKey); }

// Albums.

AlbumsLayerState::AlbumsLayerState(QObject* parent) : CollectionListState(parent) {
    // Albums have no list view switch, so showsList() stays false for them.
    setNotifiers(&albumsRandomizeNotifier(), &albumsIsAscendingNotifier(), albumsUseLargePictureNotifier(), nullptr);
    initState(artistAlbumManager().updateNotifier);
}

QString AlbumsLayerState::title() const { return texts().text(T::albums); }
QString AlbumsLayerState::searchHint() const { return texts().text(T::searchAlbums); }
QString AlbumsLayerState::countText() const { return texts().albumCount(count()); }

void AlbumsLayerState::updateCurrentList() { refillFromIndex(artistAlbumManager().albums, kAlbumsKey); }

// Playlists.

PlaylistsLayerState::PlaylistsLayerState(QObject* parent) : CollectionListState(parent) {
    // Playlists have neither random order nor a sort direction. The list view switch is this
    // class's own member, not the base class's pointer of the same name.
    setNotifiers(nullptr, nullptr, playlistsUseLargePictureNotifier(), &m_isListView);
    initState(playlistManager().updateNotifier);
}

QString PlaylistsLayerState::title() const { return texts().text(T::playlists); }
QString PlaylistsLayerState::searchHint() const { return texts().text(T::searchPlaylists); }
QString PlaylistsLayerState::countText() const { return texts().playlistCount(count()); }

// The favourites keep their stored name in names and are translated only when read, so a change of
// language needs no refill. An index out of range gives an empty string.
QString PlaylistsLayerState::displayName(int index) const {
    return m_isFavorite.value(index) ? texts().text(T::favorites) : names.value(index);
}

void PlaylistsLayerState::updateCurrentList() {
    // The favourites are matched by their stored name.
    const QList<PlaylistPtr> kept = filterEntries<PlaylistPtr>(
        playlistManager().playlists, searchText(), false, [](const PlaylistPtr& playlist) { return playlist->name; });
    QList<PicturePtr> newPictures;
    QStringList newNames;
    QList<int> newSongCounts;
    QList<std::function<void()>> newActions;
    QList<bool> isFavorite;
    for (const PlaylistPtr& playlist : kept) {
        const PicturePtr picture = playlist->picture();
        newPictures.append(picture);
        newNames.append(playlist->name);
        newSongCounts.append(static_cast<int>(playlist->songs.size()));
        isFavorite.append(playlist->isFavorite);
        newActions.append(openCollectionAction(kPlaylistsKey, LayerItem(playlist), picture));
    }
    // Must be set before publish, whose signals make the views read displayName().
    m_isFavorite = std::move(isFavorite);
    // Playlists are never marked as loading, so a search refills them at once.
    publish(false, std::move(newPictures), std::move(newNames), std::move(newSongCounts), std::move(newActions));
}

}  // namespace vestrel
