/*
 * Holds the rows of the artists, albums and playlists lists for QML, reading the entries from the
 * application's services. A controller can be made with its services or receive them later; in
 * both cases receiveServices calls initState, which does the first fill and follows the source's
 * change counter. Refills filter the entries by the search text, build parallel lists of pictures,
 * names, counts and actions, and pass them to publish, which updates the rows step by step. The
 * switches are set in the constructors, before any fill can read them.
 */
#include "views/collections/collection_list_controller.h"

#include "core/app_localizations.h"
#include "settings/setting.h"
#include "shell/cover_flight_tag.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "songs/cover_picture_handle.h"
#include "views/open_detail.h"

namespace vestrel {

namespace {

using T = AppLocalizations::Text;

const AppLocalizations& texts() { return L10n::instance().table(); }

const QString kArtistsKey = QStringLiteral("artists");
const QString kAlbumsKey = QStringLiteral("albums");
const QString kPlaylistsKey = QStringLiteral("playlists");

}  // namespace

// The action keeps only the address of the services, so they must outlive it, while the item and
// picture are held by the action itself.
std::function<void()> openCollectionAction(Services& services, const QString& rootKey, LayerItem item,
                                           CoverPicturePtr picture) {
    return [services = &services, rootKey, item = std::move(item), picture = std::move(picture)]() {
        openDetailWhenLoaded(*services, rootKey, item, picture);
    };
}

// Without services nothing can be filled yet, so the list stays empty until receiveServices runs.
CollectionListController::CollectionListController(QObject* parent) : QAbstractListModel(parent) {
    m_largePicture = &m_privateLargePicture;
    followLanguage();
}

// Does not fill the list either: the derived part does not exist yet at this point, so each
// derived constructor calls receiveServices itself.
CollectionListController::CollectionListController(Services& services, QObject* parent)
    : QAbstractListModel(parent), ServicesReceiver(services) {
    m_largePicture = &m_privateLargePicture;
    followLanguage();
}

// Names and subtitles are translated when read, so a signal is enough to refresh them. Only an
// active search needs a refill, since other entries may match in the new language.
void CollectionListController::followLanguage() {
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit countTextChanged();
        if (!names.isEmpty())
            emit dataChanged(index(0), index(static_cast<int>(names.size()) - 1), {NameRole, SubtitleRole});
        // A search matches the names as shown, which the language may have just changed.
        if (!searchText().isEmpty())
            onSearch();
    });
}

// Counts a partly filled row as a whole one: 10 cells in 4 columns give (10 + 3) / 4 = 3 rows. No
// cells give 0 rows, and a column count below 1 is treated as 1.
int CollectionListController::gridRowCount(int cells, int columns) {
    if (cells <= 0)
        return 0;
    const int across = std::max(1, columns);
    return (cells + across - 1) / across;
}

// A negative item count is taken as 0, so the result never drops below the extra cells.
int CollectionListController::phoneGridCellCount(int itemCount, bool largePictures) {
    return std::max(0, itemCount) + (largePictures ? kPhoneExtraCellsLarge : kPhoneExtraCellsSmall);
}

// How many rows the extra cells add beyond those the items fill. With 5 items in 4 columns, up to
// 3 extra cells share the second row and add none; a fourth makes 9 cells and adds one row.
int CollectionListController::phoneGridTailRows(int columns, bool largePictures) const {
    return gridRowCount(phoneGridCellCount(count(), largePictures), columns) - gridRowCount(count(), columns);
}

// Needs the services, as the fill reads from them. Every call connects to the counter again, so a
// second call would make each change refill the list twice.
void CollectionListController::initState(ValueNotifier& changeCounter) {
    updateCurrentList();
    connect(&changeCounter, &ValueNotifier::changed, this, [this] { updateCurrentList(); });
}

// Null stands for a switch the list lacks, and the large-picture switch is a reference because
// every list has one. The notifiers are not owned and must outlive the controller. Changes of the
// large-picture switch are not forwarded through switchesChanged.
void CollectionListController::setNotifiers(Notifier<bool>* randomize, Notifier<bool>* isAscending,
                                            Notifier<bool>& largePicture, Notifier<bool>* isListView) {
    m_randomize = randomize;
    m_isAscending = isAscending;
    m_largePicture = &largePicture;
    m_isListView = isListView;
    for (ValueNotifier* notifier : {static_cast<ValueNotifier*>(randomize), static_cast<ValueNotifier*>(isAscending),
                                    static_cast<ValueNotifier*>(isListView)}) {
        if (notifier)
            connect(notifier, &ValueNotifier::changed, this, &CollectionListController::switchesChanged);
    }
}

void CollectionListController::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    onSearch();
    // Announced only after onSearch has refilled the rows. While the list is loading onSearch
    // leaves the rows alone, so there is no new result to announce.
    if (!m_isLoading)
        emit newFilterShown();
}

// During loading the text just waits in m_searchText, and the refill that follows applies it.
void CollectionListController::onSearch() {
    if (!m_isLoading)
        updateCurrentList();
}

// Needs an ascending switch, and random order has to be off, as a direction has no effect there.
bool CollectionListController::showsSortDirection() const { return m_isAscending && !randomizeOn(); }

bool CollectionListController::showsList() const { return m_isListView && m_isListView->value(); }

void CollectionListController::publish(bool loading, QList<CoverPicturePtr> newPictures, QStringList newNames,
                                       std::optional<QList<int>> newSongCounts,
                                       QList<std::function<void()>> newActions) {
    // The rows in common change in place and the difference is inserted or removed at the
    // end, so a refill (a playlist edit, a search) keeps the views where they were scrolled.
    // The rows in common take their new entries on their own, after the surplus rows are
    // removed or before the new ones are inserted: an insert or a removal never changes the
    // rows that stay.
    const auto oldCount = static_cast<int>(names.size());
    // The row count comes from the names; the other new lists must match them entry for entry.
    const auto newCount = static_cast<int>(newNames.size());
    const int common = std::min(oldCount, newCount);
    // Set before the first signal goes out, so whatever reacts to the row changes already sees the
    // new loading state.
    m_isLoading = loading;
    // Going from 5 rows to 3 removes rows 3 to 4 by trimming the old lists. Rows 0 to 2 still hold
    // their old entries when the removal ends, and get the new ones in the next step.
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        pictures = pictures.mid(0, newCount);
        names = names.mid(0, newCount);
        if (songCounts)
            songCounts = songCounts->mid(0, newCount);
        actions = actions.mid(0, newCount);
        endRemoveRows();
    }
    // The first `rows` entries of the new lists.
    const auto showNew = [&](int rows) {
        // Takes copies and does not move, because a growing list calls this twice and needs the
        // new lists intact the second time.
        pictures = newPictures.mid(0, rows);
        names = newNames.mid(0, rows);
        songCounts = newSongCounts ? std::optional(newSongCounts->mid(0, rows)) : std::nullopt;
        actions = newActions.mid(0, rows);
    };
    // The row count stays the same here: a longer old list has already been cut to this length,
    // and a shorter one is only extended below.
    showNew(common);
    if (common > 0)
        emit dataChanged(index(0), index(common - 1));
    // Going from 3 rows to 5 announces rows 3 to 4, then fills all five. The first three receive
    // the entries they were just given, so for the views only the inserted rows are new.
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        showNew(newCount);
        endInsertRows();
    }
    // Counted up before updated() is emitted, so listeners read the new number.
    ++m_updateCounter;
    emit updated();
    emit countTextChanged();
}

// An index outside the list is ignored, for example one from a view that has not caught up with a
// shorter list.
void CollectionListController::activate(int index) {
    if (index < 0 || index >= actions.size())
        return;
    // A copy: the action may lead to a refill that replaces the list.
    const std::function<void()> action = actions.at(index);
    if (action)
        action();
}

void CollectionListController::saveSettings() { setting().save(); }

int CollectionListController::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : static_cast<int>(names.size());
}

QVariant CollectionListController::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= names.size())
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return displayName(row);
        case PictureRole:
            return QVariant::fromValue(CoverPictureHandle(pictures.value(row)));
        case SongCountRole:
            // -1 means that the list carries no counts, which is not the same as an entry with 0
            // songs.
            return songCounts ? songCounts->value(row) : -1;
        case SubtitleRole:
            return songCounts ? texts().songCount(songCounts->value(row)) : QString();
        case FlightTagRole:
            return coverFlightTag(pictures.value(row), kindWord(), displayName(row));
        default:
            return {};
    }
}

QHash<int, QByteArray> CollectionListController::roleNames() const {
    return {{NameRole, "name"},
            {PictureRole, "picture"},
            {SongCountRole, "songCount"},
            {SubtitleRole, "subtitle"},
            {FlightTagRole, "flightTag"}};
}

// Shared by artists and albums, whose entries both offer a name and a picture. The random order is
// passed to the filter along with the search text, and the kept entries are turned into rows in
// the order it returns.
template <typename Ptr>
void CollectionListController::refillFromIndex(const QList<Ptr>& entries, const QString& rootKey) {
    const QList<Ptr> kept =
        filterEntries<Ptr>(entries, searchText(), randomizeOn(), [](const Ptr& entry) { return entry->name; });
    QList<CoverPicturePtr> newPictures;
    QStringList newNames;
    QList<std::function<void()>> newActions;
    newPictures.reserve(kept.size());
    newNames.reserve(kept.size());
    newActions.reserve(kept.size());
    for (const Ptr& entry : kept) {
        // One fetch serves both the row and its action, so the detail page opens with the picture
        // the row was given.
        const CoverPicturePtr picture = entry->picture();
        newPictures.append(picture);
        newNames.append(entry->name);
        newActions.append(openCollectionAction(services(), rootKey, LayerItem(entry), picture));
    }
    // An index that is not yet classified is published as loading. Its entries are shown, but
    // searches wait for the next refill.
    publish(!services().artistsAlbums().isClassified, std::move(newPictures), std::move(newNames), std::nullopt,
            std::move(newActions));
}

// Artists.

ArtistsLayerController::ArtistsLayerController(QObject* parent) : CollectionListController(parent) {
    // The switches do not depend on the services, so they are set here and are ready when the
    // services arrive.
    setNotifiers(&artistsRandomizeNotifier(), &artistsIsAscendingNotifier(), artistsUseLargePictureNotifier(),
                 &artistsIsListViewNotifier());
}

ArtistsLayerController::ArtistsLayerController(Services& services, QObject* parent)
    : CollectionListController(services, parent) {
    setNotifiers(&artistsRandomizeNotifier(), &artistsIsAscendingNotifier(), artistsUseLargePictureNotifier(),
                 &artistsIsListViewNotifier());
    // Called in the constructor body, where the call reaches this class's version and the switches
    // it relies on are in place.
    receiveServices();
}

// Artists and albums follow the same counter, so one change of the index refills both lists.
void ArtistsLayerController::receiveServices() { initState(services().artistsAlbums().updateNotifier); }

QString ArtistsLayerController::title() const { return texts().text(T::artists); }
QString ArtistsLayerController::searchHint() const { return texts().text(T::searchArtists); }
QString ArtistsLayerController::countText() const { return texts().artistCount(count()); }

void ArtistsLayerController::updateCurrentList() { refillFromIndex(services().artistsAlbums().artists, kArtistsKey); }

// Albums.

AlbumsLayerController::AlbumsLayerController(QObject* parent) : CollectionListController(parent) {
    // The last null leaves albums without a list view switch, so showsList() is false.
    setNotifiers(&albumsRandomizeNotifier(), &albumsIsAscendingNotifier(), albumsUseLargePictureNotifier(), nullptr);
}

AlbumsLayerController::AlbumsLayerController(Services& services, QObject* parent)
    : CollectionListController(services, parent) {
    setNotifiers(&albumsRandomizeNotifier(), &albumsIsAscendingNotifier(), albumsUseLargePictureNotifier(), nullptr);
    receiveServices();
}

void AlbumsLayerController::receiveServices() { initState(services().artistsAlbums().updateNotifier); }

QString AlbumsLayerController::title() const { return texts().text(T::albums); }
QString AlbumsLayerController::searchHint() const { return texts().text(T::searchAlbums); }
QString AlbumsLayerController::countText() const { return texts().albumCount(count()); }

void AlbumsLayerController::updateCurrentList() { refillFromIndex(services().artistsAlbums().albums, kAlbumsKey); }

// Playlists.

PlaylistsLayerController::PlaylistsLayerController(QObject* parent) : CollectionListController(parent) {
    // Playlists have no random or ascending switch, so showsSortDirection() is false. The address
    // is that of this class's own notifier, which hides the base class's pointer of the same name.
    setNotifiers(nullptr, nullptr, playlistsUseLargePictureNotifier(), &m_isListView);
}

PlaylistsLayerController::PlaylistsLayerController(Services& services, QObject* parent)
    : CollectionListController(services, parent) {
    setNotifiers(nullptr, nullptr, playlistsUseLargePictureNotifier(), &m_isListView);
    receiveServices();
}

// Playlists follow their own counter, not the one of the artists and albums index.
void PlaylistsLayerController::receiveServices() { initState(services().playlists().updateNotifier); }

QString PlaylistsLayerController::title() const { return texts().text(T::playlists); }
QString PlaylistsLayerController::searchHint() const { return texts().text(T::searchPlaylists); }
QString PlaylistsLayerController::countText() const { return texts().playlistCount(count()); }

// The favourites flag decides between the translated title and the stored name. Both lookups fall
// back to a default for an index out of range, which then gives an empty name.
QString PlaylistsLayerController::displayName(int index) const {
    return m_isFavorite.value(index) ? texts().text(T::favorites) : names.value(index);
}

void PlaylistsLayerController::updateCurrentList() {
    // Each playlist is found by the name it is shown under: the favourites by theirs in the
    // current language.
    const QList<PlaylistPtr> kept = filterEntries<PlaylistPtr>(
        services().playlists().playlists, searchText(), false,
        [](const PlaylistPtr& playlist) { return playlist->isFavorite ? texts().text(T::favorites) : playlist->name; });
    QList<CoverPicturePtr> newPictures;
    QStringList newNames;
    QList<int> newSongCounts;
    QList<std::function<void()>> newActions;
    QList<bool> isFavorite;
    for (const PlaylistPtr& playlist : kept) {
        const CoverPicturePtr picture = playlist->picture();
        newPictures.append(picture);
        // The stored name is kept even for the favourites; displayName() translates it on reading,
        // so the row follows the language.
        newNames.append(playlist->name);
        newSongCounts.append(static_cast<int>(playlist->songs.size()));
        isFavorite.append(playlist->isFavorite);
        newActions.append(openCollectionAction(services(), kPlaylistsKey, LayerItem(playlist), picture));
    }
    // Stored before publish, because the signals sent there lead the views back to displayName(),
    // which reads these flags.
    m_isFavorite = std::move(isFavorite);
    // The playlists are passed as loaded every time, so a search always refills them immediately.
    publish(false, std::move(newPictures), std::move(newNames), std::move(newSongCounts), std::move(newActions));
}

}  // namespace vestrel
