/*
 * Filters albums, playlists and two song histories by one search text and holds the results in the
 * form QML shows. receiveServices() connects the sources to the rebuilds of the rows they feed,
 * then fills all four rows. Each rebuild refills a list of records and its display form together,
 * so an index from QML picks the right record when a card is opened or a song is played. Typed
 * text waits in m_searchText until applySearch() copies it to m_appliedText, the only text the
 * rebuilds read.
 */
#include "views/pages/home_controller.h"

#include "collections/history.h"
#include "core/app_localizations.h"
#include "playback/playback_engine.h"
#include "shell/cover_flight_tag.h"
#include "shell/l10n.h"
#include "shell/layer.h"
#include "shell/layers_manager.h"
#include "shell/picture_loader.h"
#include "shell/song_options.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"
#include "songs/song_changes.h"
#include "songs/song_sort.h"

#include <QQmlEngine>
#include <QSet>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace vestrel {

namespace {

using T = AppLocalizations::Text;

const QString kHome = QStringLiteral("home");

// No picture gives an invalid QVariant, which QML sees as undefined, and not a handle around null.
QVariant handleOf(const CoverPicturePtr& picture) {
    return picture ? QVariant::fromValue(CoverPictureHandle(picture)) : QVariant();
}

// Seven songs give three columns with the indexes 0 to 2, 3 to 5 and 6. Each index counts through
// the whole list and does not restart per column, because playSong() and showSongOptions() look
// the song up in that same list.
QVariantList columnsOf(const SongList& songs) {
    QVariantList columns;
    for (int start = 0; start < songs.size(); start += 3) {
        QVariantList column;
        for (int i = start; i < std::min<int>(start + 3, songs.size()); ++i) {
            const SongPtr& song = songs.at(i);
            column.append(QVariantMap{
                {QStringLiteral("index"), i},
                {QStringLiteral("title"), getTitle(song)},
                {QStringLiteral("subtitle"), getArtist(song) + QStringLiteral(" - ") + getAlbum(song)},
                {QStringLiteral("picture"), handleOf(song->picture())},
            });
        }
        columns.append(QVariantMap{{QStringLiteral("songs"), column}});
    }
    return columns;
}

// Only the name is lowered here, so the query must come in lower case already; applySearch() sees
// to that. An empty query matches every name.
bool matches(const QString& name, const QString& query) { return query.isEmpty() || name.toLower().contains(query); }

// Opens the shown album or playlist at `index` on the home root.
template <typename Record>
QCoro::Task<> openOnHome(Services& services, QList<std::shared_ptr<Record>> shown, int index) {
    // The list is taken by value, so a rebuild that runs while the cover loads cannot change what
    // this coroutine holds. An index outside the list opens nothing.
    if (index < 0 || index >= shown.size())
        co_return;
    const std::shared_ptr<Record> record = shown.at(index);
    LayerItem item = record;
    CoverPicturePtr picture = record->picture();
    QString key = kHome;
    co_await openDetailWhenLoaded(services, key, item, picture);
}

}  // namespace

void HomeCoverEntries::reset(QList<Entry> entries) {
    // The swap must stay between the two reset calls: they tell the attached views to drop what
    // they know of the old rows and read the model afresh.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// This is a flat list, so a valid parent, meaning one of the cards, has no children.
int HomeCoverEntries::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant HomeCoverEntries::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& entry = m_entries.at(index.row());
    switch (role) {
        case nameRole:
            return entry.name;
        case pictureRole:
            // The picture is asked for at this point and not in the rebuilds, which store only the
            // song. An album or playlist without songs has no cover and gives an empty value.
            return handleOf(entry.cover ? entry.cover->picture() : nullptr);
        case flightTagRole:
            return coverFlightTag(entry.cover ? entry.cover->picture() : nullptr, kHome, entry.name);
        default:
            return {};
    }
}

QHash<int, QByteArray> HomeCoverEntries::roleNames() const {
    return {{nameRole, "name"}, {pictureRole, "picture"}, {flightTagRole, "flightTag"}};
}

HomeController::HomeController(Services& services, QObject* parent) : QObject(parent), ServicesReceiver(services) {
    receiveServices();
}

void HomeController::receiveServices() {
    m_searchTimer.setSingleShot(true);
    connect(&m_searchTimer, &QTimer::timeout, this, &HomeController::applySearch);
    connect(&services().artistsAlbums().updateNotifier, &ValueNotifier::changed, this, &HomeController::rebuildAlbums);
    connect(&services().playlists().updateNotifier, &ValueNotifier::changed, this, [this] {
        // The signal may mean that playlists came or went, so the connections to the single
        // playlists are renewed before the row is rebuilt.
        watchPlaylists();
        rebuildPlaylists();
    });
    connect(&services().history().frequentlyNotifier, &ValueNotifier::changed, this,
            [this] { rebuildSongs(SongRow::frequently); });
    connect(&services().history().recentlyNotifier, &ValueNotifier::changed, this,
            [this] { rebuildSongs(SongRow::recently); });
    // A song row shown here follows an edit of its song; other edits cost nothing.
    connect(&songChangeBus(), &SongChangeBus::songsChanged, this,
            [this](const ChangedSongs& changed, SongChanges what) {
                // An edit that touches neither the tags nor the picture cannot change what a song
                // cell shows.
                if (!(what & (SongChange::tags | SongChange::picture)))
                    return;
                const auto shows = [&](const SongList& row) {
                    return changed.everySong || std::any_of(changed.songs.cbegin(), changed.songs.cend(),
                                                            [&](const SongPtr& song) { return row.contains(song); });
                };
                if (shows(m_frequently))
                    rebuildSongs(SongRow::frequently);
                if (shows(m_recently))
                    rebuildSongs(SongRow::recently);
            });
    // The favourites are shown and found under their name in the active language.
    connect(&L10n::instance(), &L10n::languageChanged, this, &HomeController::rebuildPlaylists);
    // The first fill runs with an empty m_appliedText, so all four rows start unfiltered.
    watchPlaylists();
    rebuildAlbums();
    rebuildPlaylists();
    rebuildSongs(SongRow::frequently);
    rebuildSongs(SongRow::recently);
}

HomeController* HomeController::of(Services& services, Layer* layer) {
    if (!layer)
        return nullptr;
    // The layer's direct children serve as the registry: a second call for the same layer finds
    // the controller made by the first, with its search text and rows.
    if (auto* found = layer->findChild<HomeController*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    auto* controller = new HomeController(services, layer);
    // The QML engine may take ownership of an object that an invokable method returns. Fixing it
    // to C++ leaves the deletion to the parent layer.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}

HomePages* HomePages::create(QQmlEngine* engine, QJSEngine*) {
    Services* services = Services::of(engine);
    Q_ASSERT(services);
    return new HomePages(*services);
}

double HomeController::extraSize(double width, double height) {
    // A window of 1250 by 950 gives (950 - 750) * 0.2 = 40; one of 1000 by 700 would give -10 and
    // is held at 0.
    return std::max(0.0, (std::min(width, height) - 750) * 0.2);
}

// Adding 2 before the integer division rounds up, in step with columnsOf(): 7 songs give 9 / 3 =
// 3, 6 give 8 / 3 = 2 and none gives 0. A negative count is treated as 0.
int HomeController::columnCount(int count) { return (std::max(count, 0) + 2) / 3; }

void HomeController::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    // Starting a running timer restarts it, so a burst of typing leads to one search, after the
    // last change.
    m_searchTimer.start(searchDebounce);
}

void HomeController::applySearch() {
    // When this is called directly, a pending timeout would otherwise run the same search a second
    // time.
    m_searchTimer.stop();
    m_appliedText = m_searchText.toLower();
    rebuildAlbums();
    rebuildPlaylists();
    rebuildSongs(SongRow::frequently);
    rebuildSongs(SongRow::recently);
    // The version goes up only after all four rows are rebuilt, so whoever reacts to it finds the
    // new rows in place.
    ++m_searchVersion;
    emit searchVersionChanged();
}

QString HomeController::displayName(const Playlist& playlist) {
    return playlist.isFavorite ? L10n::instance().table().text(T::favorites) : playlist.name;
}

void HomeController::rebuildAlbums() {
    m_albums.clear();
    QList<HomeCoverEntries::Entry> entries;
    for (const AlbumPtr& album : services().artistsAlbums().albums) {
        if (!matches(album->name, m_appliedText))
            continue;
        // The record and its card are appended together and skipped together, so card 2 is
        // m_albums[2] even when the filter has dropped albums before it.
        m_albums.append(album);
        entries.append({album->name, album->songs.isEmpty() ? nullptr : album->songs.first()});
    }
    m_albumEntries.reset(std::move(entries));
    emit albumsChanged();
}

void HomeController::watchPlaylists() {
    // The old connections go first; otherwise a playlist that stays in the list would trigger one
    // more rebuild after each renewal.
    for (const QMetaObject::Connection& watch : m_playlistWatches)
        disconnect(watch);
    m_playlistWatches.clear();
    // A playlist's cover is its first song's.
    for (const PlaylistPtr& playlist : services().playlists().playlists)
        m_playlistWatches.append(
            connect(&playlist->updateNotifier, &ValueNotifier::changed, this, &HomeController::rebuildPlaylists));
}

void HomeController::rebuildPlaylists() {
    m_playlists.clear();
    QList<HomeCoverEntries::Entry> entries;
    for (const PlaylistPtr& playlist : services().playlists().playlists) {
        // The search tests the shown name, and the card carries that same name, which also goes
        // into its flight tag.
        const QString name = displayName(*playlist);
        if (!matches(name, m_appliedText))
            continue;
        m_playlists.append(playlist);
        entries.append({name, playlist->songs.isEmpty() ? nullptr : playlist->songs.first()});
    }
    m_playlistEntries.reset(std::move(entries));
    emit playlistsChanged();
}

void HomeController::rebuildSongs(SongRow row) {
    if (row == SongRow::frequently) {
        m_frequently = filterSongList(services().history().frequentlyList, m_appliedText);
        // The columns are cut from the filtered list, so their indexes fit songs(row) and must be
        // remade whenever that list changes.
        m_frequentlyColumns = columnsOf(m_frequently);
        emit frequentlyChanged();
    } else {
        m_recently = filterSongList(services().history().recentlyList, m_appliedText);
        m_recentlyColumns = columnsOf(m_recently);
        emit recentlyChanged();
    }
}

QCoro::Task<> HomeController::openAlbum(int index) { return openOnHome(services(), m_albums, index); }

QCoro::Task<> HomeController::openPlaylist(int index) { return openOnHome(services(), m_playlists, index); }

void HomeController::playSong(SongRow row, int index) {
    const SongList& list = songs(row);
    if (index < 0 || index >= list.size())
        return;
    // The list passed on is the filtered one, so during a search the queue holds only the matching
    // songs, and the index needs no translation.
    services().engine().setPlayQueue(list, 0, index);
}

void HomeController::showSongOptions(QObject* context, int row, int index, bool useDialog) {
    // songs() compares only with the first row, so 0 selects the frequently played songs and any
    // other number the recently played ones.
    const SongList& list = songs(SongRow(row));
    if (index < 0 || index >= list.size())
        return;
    SongOptionsRequest request;
    request.song = list.at(index);
    request.includeGoToArtist = true;
    request.includeGoToAlbum = true;
    request.useDialog = useDialog;
    // The namespace is needed: inside this method the plain name finds the member, which hides the
    // free function.
    vestrel::showSongOptions(request, ScreenElement(context));
}

}  // namespace vestrel
