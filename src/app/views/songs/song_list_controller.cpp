/*
 * Feeds one song page from the source it is bound to: a playlist, artist, album, folder, play
 * history, fixed list or the library. setLayer() translates a layer into a source, bind() connects
 * the notifiers of that source, and updateSongList() copies, filters and sorts its songs into
 * m_displayed and hands them to the row model. Row numbers coming from the view index m_displayed,
 * while the selection is kept by song and so survives a refresh. Moves are written to the source
 * list itself, which requires the displayed order to be the stored one. Queue actions and dialogs
 * run as coroutines that may outlast the page.
 */
#include "views/songs/song_list_controller.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "library/library.h"
#include "playback/keyboard_handler.h"
#include "shell/cover_flight_tag.h"
#include "shell/dialogs.h"
#include "shell/l10n.h"
#include "shell/layer.h"
#include "shell/layers_manager.h"
#include "shell/song_options.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"
#include "songs/song_sort.h"
#include "views/songs/song_sort_labels.h"

#include <algorithm>

namespace vestrel {

namespace {

using T = AppLocalizations::Text;

const AppLocalizations& texts() { return L10n::instance().table(); }

// Two of the names are translated and the others are fixed. The return after the switch covers a
// value outside the enum.
QString sourceDisplayName(SourceType type) {
    switch (type) {
        case SourceType::local:
            return texts().text(T::local);
        case SourceType::webdav:
            return QStringLiteral("WebDAV");
        case SourceType::navidrome:
            return QStringLiteral("Navidrome");
        case SourceType::emby:
            return QStringLiteral("Emby");
        case SourceType::feiniu:
            return texts().text(T::feiniuMusic);
    }
    return {};
}

// The key of the text goes along with the item, so an entry can be recognised without comparing
// its translated label.
SongListMenuEntry menuEntry(T text, IconGlyph icon, std::function<void()> action) {
    return {AppLocalizations::keyOf(text),
            MenuItem{.icon = icon, .text = texts().text(text), .onTap = std::move(action)}};
}

// Both arguments are taken by value: the coroutine is suspended while the question is open, and
// its frame has to keep the playlist and the songs alive until the answer.
QCoro::Task<> removeFromPlaylist(PlaylistPtr playlist, SongList songs) {
    const QString title = texts().deleteText();
    const bool confirmed = co_await showConfirmDialog(title);
    if (confirmed)
        co_await playlist->remove(songs);
}

// After songs joined the queue with nothing current: the first entry starts.
QCoro::Task<> startIfNothingCurrent(PlaybackEngine& handler, const SongList& added) {
    // An index of -1 means nothing is current. The songs come by reference, which holds because
    // playNext() and addToQueue() await this call while their own frames keep the list.
    if (handler.currentIndex() != -1 || added.isEmpty())
        co_return;
    co_await handler.skipToNext();
    co_await handler.play();
}

}  // namespace

// The row model asks back through this callback and holds no selection of its own, so a change to
// m_selected has to be announced to it with selectionChanged().
SongListController::SongListController(QObject* parent)
    : QObject(parent), m_rows(new SongListRowsModel([this](const SongPtr& song) { return isSelected(song); }, this)) {}

SongListController::SongListController(Services& services, QObject* parent)
    : QObject(parent),
      ServicesReceiver(services),
      m_rows(new SongListRowsModel([this](const SongPtr& song) { return isSelected(song); }, this)) {
    receiveServices();
}

void SongListController::receiveServices() {
    // When this timer runs out, the next tap counts as a first tap again.
    m_doubleTapTimer.setSingleShot(true);
    connect(&m_doubleTapTimer, &QTimer::timeout, this, [this] { m_tappedOnce = false; });
    m_searchTimer.setSingleShot(true);
    // A new search drops the selection as well, unlike a refresh caused by the source.
    connect(&m_searchTimer, &QTimer::timeout, this, &SongListController::resetSelectedAndUpdateSongList);
    // The title, the count line and the back label are texts of the active language.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit boundChanged();
        emit stateChanged();
    });
    // An empty library or folder says so only once no load or sync runs.
    connect(&LibraryLoader::stateNotifier(), &ValueNotifier::changed, this, &SongListController::stateChanged);
}

SongListController::~SongListController() { unbind(); }

// Drops the connections made by bind(), while those made in receiveServices() stay for the life of
// the controller. Stopping the search timer keeps a delayed search meant for the old source from
// running against the next one.
void SongListController::unbind() {
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_doubleTapTimer.stop();
    m_searchTimer.stop();
}

void SongListController::setLayer(Layer* layer) {
    if (layer == m_layer)
        return;
    m_layer = layer;
    // A source left with no field set means the library, see isLibrary(). That is what a null
    // layer and the layer kinds without a case below end up with.
    SongListSource source;
    if (layer) {
        source.isRootLayer = layer->isRootLayer();
        source.fromHome = layer->fromHome();
        const LayerItem& item = layer->item();
        switch (layer->kind()) {
            case Layer::Kind::frequently:
                source.isFrequently = true;
                break;
            case Layer::Kind::recently:
                source.isRecently = true;
                break;
            case Layer::Kind::singlePlaylist:
                if (const auto* playlist = std::get_if<PlaylistPtr>(&item))
                    source.playlist = *playlist;
                break;
            case Layer::Kind::singleAlbum:
                if (const auto* album = std::get_if<AlbumPtr>(&item))
                    source.album = *album;
                break;
            case Layer::Kind::singleArtist:
                if (const auto* artist = std::get_if<ArtistPtr>(&item))
                    source.artist = *artist;
                break;
            case Layer::Kind::singleFolder:
                // The layer hands out a const folder, but sorting, shuffling and reordering change
                // it, so the const is cast away. The pointer still shares ownership with the
                // layer's item.
                if (const auto* folder = std::get_if<std::shared_ptr<const Folder>>(&item))
                    source.folder = std::const_pointer_cast<Folder>(*folder);
                break;
            default:
                break;
        }
    }
    bind(std::move(source));
}

// Switches the page to another source. The old connections go first, so no signal of the former
// source can arrive once m_source has changed; the later steps read the new m_source through
// isLibrary() and the notifier getters.
void SongListController::bind(SongListSource source) {
    unbind();
    m_source = std::move(source);
    m_bound = true;
    m_library = services().currentLibrary();
    // The fixed songs are copied into a member because sourceSongs() has to return a reference to
    // a list that lives as long as the binding.
    m_fixedSongs = m_source.fixedSongs.value_or(SongList());
    m_isFirstFillPending = true;
    m_selected.clear();
    m_lastSelectedIndex = 0;
    // A playlist opened as a root layer has no parent page, so it gets no back label unless it was
    // opened from home.
    if (m_source.playlist && !m_source.isRootLayer)
        m_backLabel = QStringLiteral("playlists");
    else if (m_source.artist)
        m_backLabel = QStringLiteral("artists");
    else if (m_source.album)
        m_backLabel = QStringLiteral("albums");
    else if (m_source.folder)
        m_backLabel = QStringLiteral("folders");
    else
        m_backLabel.clear();
    // Home wins over the label chosen above: an album opened from home leads back to home, not to
    // the albums.
    if (m_source.fromHome)
        m_backLabel = QStringLiteral("home");
    // Hide-others follows the parent's page-visible flag from its next change on.
    if (m_hideOthers) {
        m_hideOthers = false;
        emit hideOthersChanged();
    }
    if (Notifier<bool>* parentVisible = m_backLabel.isEmpty() ? nullptr : LayersManager::visibleNotifierOf(m_backLabel))
        m_connections.append(connect(parentVisible, &ValueNotifier::changed, this, [this, parentVisible] {
            if (m_hideOthers == parentVisible->value())
                return;
            m_hideOthers = parentVisible->value();
            emit hideOthersChanged();
        }));

    // Artists, albums and fixed lists have no update notifier chosen below, so the controller's
    // own one stands in and the connect has a sender in each case.
    ValueNotifier* update = &m_ownUpdate;
    if (m_source.playlist)
        update = &m_source.playlist->updateNotifier;
    else if (m_source.folder)
        update = &m_source.folder->updateNotifier;
    else if (m_source.isFrequently)
        update = &services().history().frequentlyNotifier;
    else if (m_source.isRecently)
        update = &services().history().recentlyNotifier;
    else if (isLibrary() && m_library)
        update = &m_library->updateNotifier;
    m_connections.append(connect(update, &ValueNotifier::changed, this, &SongListController::updateSongList));
    // A new sort order moves the rows, so the selection and the shift anchor start over. The
    // update connection above keeps both.
    m_connections.append(connect(&sortTypeNotifier(), &ValueNotifier::changed, this, [this] {
        emit sortTypeChanged();
        resetSelectedAndUpdateSongList();
    }));
    m_connections.append(connect(&engine().currentSongNotifier(), &ValueNotifier::changed, this,
                                 &SongListController::currentSongIndexChanged));
    m_connections.append(
        connect(&engine().isPlayingNotifier(), &ValueNotifier::changed, this, &SongListController::playingChanged));
    m_connections.append(connect(&engine(), &PlaybackEngine::positionChanged, this, [this] {
        // Position reports are reduced to whole steps, and the signal goes out only when the step
        // number changes, which spares the view a redraw for each report.
        const int step = int(engine().getPosition() / waveStepLength);
        if (step == m_waveStep)
            return;
        m_waveStep = step;
        emit waveStepChanged();
    }));
    // The first fill waits for the page's first frame to be drawn.
    QTimer::singleShot(0, this, [this] {
        // An update of the source may have filled the list already, and then this does nothing.
        // After two quick binds two of these calls are queued: the first fills from the latest
        // source and the second finds the flag cleared.
        if (m_isFirstFillPending)
            updateSongList();
    });
    emit boundChanged();
    emit sortTypeChanged();
    emit stateChanged();
}

// The library is the case where no other source is set, so a new kind of source must be added here
// too, or its pages would count as the library.
bool SongListController::isLibrary() const {
    return !m_source.playlist && !m_source.artist && !m_source.album && !m_source.folder && !m_source.isFrequently &&
           !m_source.isRecently && !m_source.fixedSongs;
}

// Returns the live list of the source, not a copy: a move made through this reference reorders the
// playlist, folder or library itself. Readers that want to sort or filter must copy first, as
// updateSongList() does.
SongList& SongListController::sourceSongs() const {
    if (m_source.playlist)
        return m_source.playlist->songs;
    if (m_source.artist)
        return m_source.artist->songs;
    if (m_source.album)
        return m_source.album->songs;
    if (m_source.folder)
        return m_source.folder->songs;
    if (m_source.isFrequently)
        return services().history().frequentlyList;
    if (m_source.isRecently)
        return services().history().recentlyList;
    if (m_source.fixedSongs)
        return m_fixedSongs;
    if (m_library)
        return m_library->songList;
    static SongList none;
    // The shared fallback list is emptied on each call, so nothing written through an earlier
    // reference shows up.
    none.clear();
    return none;
}

// Playlists, folders and the library carry their own sort order, so two pages on the same one
// change together. The other sources use an order that belongs to this controller alone.
Notifier<int>& SongListController::sortTypeNotifier() const {
    if (m_source.playlist)
        return m_source.playlist->sortTypeNotifier;
    if (m_source.folder)
        return m_source.folder->sortTypeNotifier;
    if (isLibrary() && m_library)
        return m_library->sortTypeNotifier;
    return m_ownSortType;
}

int SongListController::sortType() const { return sortTypeNotifier().value(); }

// Sources without a ready flag report false, which also keeps them from being reordered.
bool SongListController::readSourceReady() const {
    if (m_source.playlist)
        return m_source.playlist->isReady;
    if (m_source.folder)
        return m_source.folder->isReady;
    if (isLibrary() && m_library)
        return m_library->isSynced;
    return false;
}

void SongListController::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    // Sent before the filter has run, because reorderable() turns false as soon as there is typed
    // text.
    emit stateChanged();
    startNewSearchIfNeed();
}

void SongListController::startNewSearchIfNeed() {
    // Text typed before the first fill is applied by that fill.
    if (m_isFirstFillPending)
        return;
    // Starting a running timer restarts it, so a burst of key strokes leads to one filter run
    // after the last of them.
    m_searchTimer.start(searchDebounce);
}

// Rebuilds the displayed songs from the source: filter first, then sort. The selection stays as it
// is, so callers that want it cleared go through resetSelectedAndUpdateSongList().
void SongListController::updateSongList() {
    if (!m_bound)
        return;
    m_isFirstFillPending = false;
    // Compared before the applied text is overwritten, so newFilterShown goes out for a changed
    // search but not for a refresh under the same one.
    const bool newFilter = m_appliedSearch != m_searchText;
    m_appliedSearch = m_searchText;
    const SongList& source = sourceSongs();
    SongList list = m_appliedSearch.isEmpty() ? source : filterSongList(source, m_appliedSearch);
    m_sourceReady = readSourceReady();
    const int type = sortType();
    if (type != SongSortType::defaultOrder) {
        // Without a filter the copy can still share its storage with the source through implicit
        // sharing. It gets its own storage before being sorted in place, and the stored order
        // stays untouched.
        list.detach();
        sortSongList(type, list);
    }
    m_displayed = std::move(list);
    m_rows->setSongs(m_displayed);
    // The shift anchor is a row number and may lie past the end of a shorter list: with anchor 9
    // and 5 songs left it returns to row 0.
    if (m_lastSelectedIndex >= m_displayed.size())
        m_lastSelectedIndex = 0;
    emit stateChanged();
    emit selectionChanged();
    emit currentSongIndexChanged();
    if (newFilter)
        emit newFilterShown();
}

void SongListController::resetSelectedAndUpdateSongList() {
    m_selected.clear();
    m_lastSelectedIndex = 0;
    updateSongList();
}

// Rows may be moved only while they match the stored order one to one. Both search texts must be
// empty, since they differ during the typing delay: after clearing the field the rows are still
// filtered until the timer fires. The ready flag is the cached one, so the move methods refresh it
// before they ask.
bool SongListController::reorderable() const {
    if (!m_sourceReady || !m_searchText.isEmpty() || !m_appliedSearch.isEmpty() ||
        sortType() != SongSortType::defaultOrder)
        return false;
    return m_source.playlist || m_source.folder || (isLibrary() && isNotStreamSource());
}

QString SongListController::titleText() const {
    if (isLibrary())
        return texts().text(T::songs);
    // Favorites and the history lists come before the plain playlist name, so they show a
    // translated title. A fixed list reaches the end and has none.
    if (m_source.playlist && m_source.playlist->isFavorite)
        return texts().text(T::favorites);
    if (m_source.isFrequently)
        return texts().text(T::mostPlayed);
    if (m_source.isRecently)
        return texts().text(T::recentlyPlayed);
    if (m_source.playlist)
        return m_source.playlist->name;
    if (m_source.artist)
        return m_source.artist->name;
    if (m_source.album)
        return m_source.album->name;
    if (m_source.folder)
        return m_source.folder->path;
    return {};
}

QString SongListController::flightTag() const {
    if (!m_bound || m_source.isRootLayer || m_backLabel.isEmpty())
        return {};
    // Taken from the source and not from the displayed songs, so searching or sorting the page
    // does not change the tag.
    const SongList& source = sourceSongs();
    return coverFlightTag(source.isEmpty() ? nullptr : source.first()->picture(), m_backLabel, titleText());
}

bool SongListController::showsPlayCount() const { return m_source.isFrequently && sourceType() != SourceType::emby; }

// Counts the displayed songs, so during a search the number is that of the matches.
QString SongListController::countText() const {
    return sourceDisplayName(sourceType()) + QStringLiteral(": ") + texts().songCount(m_displayed.size());
}

QVariant SongListController::mainPicture() const {
    if (!m_bound)
        return QVariant::fromValue(CoverPictureHandle());
    const SongList& source = sourceSongs();
    return QVariant::fromValue(CoverPictureHandle(source.isEmpty() ? nullptr : source.first()->picture()));
}

bool SongListController::offersModifiedSorts() const { return m_source.folder || (isLibrary() && isNotStreamSource()); }

QString SongListController::listKind() const {
    if (m_source.playlist)
        return m_source.playlist->isFavorite ? QStringLiteral("favorites") : QStringLiteral("playlist");
    if (m_source.artist)
        return QStringLiteral("artist");
    if (m_source.album)
        return QStringLiteral("album");
    if (m_source.folder)
        return QStringLiteral("folder");
    if (m_source.isFrequently)
        return QStringLiteral("frequently");
    if (m_source.isRecently)
        return QStringLiteral("recently");
    if (m_source.fixedSongs)
        return QStringLiteral("songs");
    return QStringLiteral("library");
}

QString SongListController::emptyTitle() const {
    if (!m_bound || m_isFirstFillPending || !m_displayed.isEmpty())
        return {};
    using T = AppLocalizations::Text;
    // "No match" needs a search with more than blanks and a source that has songs. With an empty
    // source the checks below give the message of that source instead, even while a search is
    // applied.
    if (!m_appliedSearch.trimmed().isEmpty() && !sourceSongs().isEmpty())
        return texts().text(T::noSongsMatch);
    const QString kind = listKind();
    // While a load or sync runs the list may be empty just for the moment, so no text is given.
    // Artists, albums and fixed lists fall through to an empty title.
    if (kind == QLatin1String("library"))
        return isLibraryBusy() ? QString() : texts().text(T::noSongsYet);
    if (kind == QLatin1String("playlist") || kind == QLatin1String("favorites"))
        return texts().text(T::playlistIsEmpty);
    if (kind == QLatin1String("folder"))
        return isLibraryBusy() ? QString() : texts().text(T::folderHasNoSongs);
    if (kind == QLatin1String("frequently") || kind == QLatin1String("recently"))
        return texts().text(T::nothingPlayedYet);
    return {};
}

QString SongListController::emptyHint() const {
    using T = AppLocalizations::Text;
    // The hint is chosen by comparing the title with texts from the same table, so it follows each
    // decision made in emptyTitle() without repeating the conditions.
    const QString title = emptyTitle();
    if (title == texts().text(T::noSongsYet))
        return texts().text(T::noSongsYetHint);
    if (title == texts().text(T::playlistIsEmpty))
        return texts().text(T::playlistIsEmptyHint);
    return {};
}

bool SongListController::offersSourceActions() const {
    return emptyTitle() == texts().text(AppLocalizations::Text::noSongsYet);
}

// Counts over the displayed songs instead of taking the size of m_selected, because a refresh
// keeps selected songs that have since left the list.
int SongListController::selectedCount() const {
    return int(
        std::count_if(m_displayed.cbegin(), m_displayed.cend(), [this](const SongPtr& s) { return isSelected(s); }));
}

// The result follows the displayed order, not the order in which the rows were selected.
SongList SongListController::selectedSongs() const {
    SongList songs;
    for (const SongPtr& song : m_displayed)
        if (isSelected(song))
            songs.append(song);
    return songs;
}

QString SongListController::currentSongId() const {
    const SongPtr current = engine().currentSongNotifier().value();
    return current ? current->id : QString();
}

bool SongListController::playing() const { return engine().isPlayingNotifier().value(); }

int SongListController::currentSongIndex() const {
    const SongPtr current = engine().currentSongNotifier().value();
    if (!current)
        return -1;
    // Songs are compared by id, so another object for the same song still matches. If the song is
    // listed twice, the first row is returned.
    for (qsizetype i = 0; i < m_displayed.size(); ++i)
        if (m_displayed.at(i)->id == current->id)
            return int(i);
    return -1;
}

// Gives the scroll offset that brings the current song near the middle of the window, or -1 when
// there is nowhere to scroll. With nothing current it stays silent; a current song that is missing
// from this list brings up a message.
double SongListController::locateOffset(double windowHeight) const {
    if (!engine().currentSongNotifier().value())
        return -1;
    const int index = currentSongIndex();
    if (index < 0) {
        showCenterMessage(texts().currentSongNotFound());
        return -1;
    }
    // With a window height of 800, row 10 gives 600 + 355 - 400 = 555, while row 0 gives -45 and
    // is held at 0.
    return std::max(0.0, index * 60.0 + 355 - windowHeight / 2);
}

// ---- sorting ----

void SongListController::chooseSortType(int type) {
    // The permanent shuffle rewrites the stored order and is not a sort type to remember, so it
    // leaves before the range check and the notifier.
    if (type == SongSortType::randomPermanent) {
        permanentShuffle();
        return;
    }
    if (type < 0 || type > SongSortType::randomTemporary)
        return;
    // Choosing the temporary shuffle again does not change the sort value, so the list is refilled
    // directly. This way the selection is kept.
    if (type == SongSortType::randomTemporary && sortType() == type) {
        updateSongList();
        return;
    }
    sortTypeNotifier().setValue(type);
}

void SongListController::cycleColumnSort(int column) {
    if (!isSortable())
        return;
    const int current = sortType();
    int next = current;
    switch (column) {
        case 0:  // title and artist: 0 -> 1 -> 2 -> 3 -> 4 -> 0, anything else -> 1
            next = current < 4 ? current + 1 : current == 4 ? 0 : 1;
            break;
        case 1:  // album: 5 -> 6 -> 0, anything else -> 5
            next = current == 5 ? 6 : current == 6 ? 0 : 5;
            break;
        case 2:  // duration: 7 -> 8 -> 0, anything else -> 7
            next = current == 7 ? 8 : current == 8 ? 0 : 7;
            break;
        default:
            return;
    }
    sortTypeNotifier().setValue(next);
}

// The queue is built from the displayed songs, so an applied search limits it and the sort order
// carries over.
void SongListController::playAll(bool shuffle) {
    if (!m_displayed.isEmpty())
        engine().setPlayQueue(m_displayed, shuffle ? 1 : 0);
}

QVariantList SongListController::sortTypeEntries() const {
    QVariantList entries;
    // Types 0 to 8 are offered for each source; 9 to 12 are added for folders and for a library
    // that is not streamed.
    const int count = offersModifiedSorts() ? 13 : 9;
    for (int type = 0; type < count; ++type)
        entries.append(QVariantMap{{QStringLiteral("type"), type},
                                   {QStringLiteral("textKey"), SongSortLabels::instance().textKeyOf(type)}});
    return entries;
}

QCoro::Task<> SongListController::permanentShuffle() {
    // The page may be closed while the question is open. The controller is therefore watched
    // through a QPointer, and the folder or library is held by a shared pointer.
    const QPointer<SongListController> self(this);
    const std::shared_ptr<Folder> folder = m_source.folder;
    const std::shared_ptr<Library> library = isLibrary() ? m_library : nullptr;
    if (!folder && !library)
        co_return;
    // Shuffling a source that is still loading or syncing would store a partial order.
    const auto refused = [self] { return !self || !self->readSourceReady() || isLibraryBusy(); };
    if (refused()) {
        showCenterMessage(texts().text(T::syncingLibraryTryAgainLater));
        co_return;
    }
    const QString title = texts().text(T::cannotBeUndone);
    const bool confirmed = co_await showConfirmDialog(title);
    if (!confirmed || !self)
        co_return;
    // Asked a second time because a load or sync can start while the dialog is open.
    if (refused()) {
        showCenterMessage(texts().text(T::syncingLibraryTryAgainLater));
        co_return;
    }
    // The shuffle changes the stored order, which shows only under the default sort, so any other
    // sort is switched off first.
    self->sortTypeNotifier().setValue(SongSortType::defaultOrder);
    if (folder)
        folder->shuffle();
    else
        library->shuffle();
}

// ---- selection and taps ----

void SongListController::setSelectedFlags(const std::function<bool(int row)>& isOn) {
    // Goes through the displayed songs alone, so selected songs that are not displayed keep their
    // state. The model hears of the change once, for the whole range.
    for (int row = 0; row < int(m_displayed.size()); ++row) {
        if (isOn(row))
            m_selected.insert(m_displayed.at(row));
        else
            m_selected.erase(m_displayed.at(row));
    }
    m_rows->selectionChanged(0, int(m_displayed.size()) - 1);
    emit selectionChanged();
}

// Empties the whole set, including songs that are no longer displayed, which setAllSelected(false)
// would leave in it.
void SongListController::clearSelection() {
    m_selected.clear();
    m_rows->selectionChanged(0, int(m_displayed.size()) - 1);
    emit selectionChanged();
}

void SongListController::selectAll() {
    setSelectedFlags([](int) { return true; });
}

void SongListController::setRowSelected(int row, bool selected) {
    if (row < 0 || row >= m_displayed.size())
        return;
    if (selected)
        m_selected.insert(m_displayed.at(row));
    else
        m_selected.erase(m_displayed.at(row));
    m_rows->selectionChanged(row, row);
    emit selectionChanged();
}

void SongListController::toggleRow(int row) {
    if (row >= 0 && row < m_displayed.size())
        setRowSelected(row, !isSelected(m_displayed.at(row)));
}

// An empty list counts as not fully selected, although 0 of 0 would match.
bool SongListController::allSelected() const { return !m_displayed.isEmpty() && selectedCount() == m_displayed.size(); }

void SongListController::setAllSelected(bool selected) {
    if (selected)
        selectAll();
    else
        setSelectedFlags([](int) { return false; });
}

void SongListController::runSelectionAction(const QString& key) {
    // Hidden songs are left out, and with nothing selected among the displayed ones no message
    // appears.
    const SongList selected = selectedSongs();
    if (selected.isEmpty())
        return;
    if (key == QLatin1String("playNext") || key == QLatin1String("addToQueue")) {
        showCenterMessage(texts().addedToPlayQueue());
        if (key == QLatin1String("playNext"))
            playNext(engine(), selected);
        else
            addToQueue(engine(), selected);
    } else if (key == QLatin1String("addToPlaylist")) {
        // The slot is tested because it may be unset. It receives the songs in reverse display
        // order, as the context menu entry does.
        if (const auto& slot = services().songScreens().showAddPlaylistDialog)
            slot(SongList(selected.crbegin(), selected.crend()));
    } else if (key == QLatin1String("delete") && m_source.playlist) {
        removeFromPlaylist(m_source.playlist, selected);
    }
}

// Selects on each tap right away and plays on the second tap within the window, so a single tap
// does not have to wait for the window to end. Ctrl toggles one row, shift selects a range, and a
// plain tap selects that row alone.
void SongListController::tapRow(int row) {
    if (row < 0 || row >= m_displayed.size())
        return;
    const SongPtr song = m_displayed.at(row);
    if (isCtrlHeld()) {
        setRowSelected(row, !isSelected(song));
        m_lastSelectedIndex = row;
    } else if (isShiftHeld()) {
        // The anchor stays where it is during shift taps: with anchor 5, a tap on row 2 selects
        // rows 2 to 5, and a following tap on row 8 selects 5 to 8.
        const int low = std::min(m_lastSelectedIndex, row);
        const int high = std::max(m_lastSelectedIndex, row);
        setSelectedFlags([low, high](int j) { return j >= low && j <= high; });
    } else {
        m_selected.clear();
        setRowSelected(row, true);
        // setRowSelected() announces just the tapped row, but the clear above may have changed
        // others, so the whole range is announced.
        m_rows->selectionChanged(0, int(m_displayed.size()) - 1);
        m_lastSelectedIndex = row;
    }
    if (m_tappedOnce) {
        m_tappedOnce = false;
        m_doubleTapTimer.stop();
        playFromRow(row);
    } else {
        m_tappedOnce = true;
        m_doubleTapTimer.start(doubleTapWindow);
    }
}

void SongListController::playFromRow(int row) {
    if (row < 0 || row >= m_displayed.size())
        return;
    // The whole displayed list becomes the queue, starting at this row, so the songs above it are
    // in the queue too.
    engine().setPlayQueue(m_displayed, 0, row);
}

void SongListController::singlePlayRow(int row) {
    if (row < 0 || row >= m_displayed.size())
        return;
    engine().singlePlay(m_displayed.at(row));
    engine().saveAllStates();
}

void SongListController::toggleFavorite(int row) {
    if (row < 0 || row >= m_displayed.size())
        return;
    toggleFavoriteState(m_displayed.at(row));
    m_rows->rowsChanged(row, row, {SongListRowsModel::FavoriteRole});
}

void SongListController::rightClickRow(int row) {
    if (row < 0 || row >= m_displayed.size())
        return;
    // A right click inside the selection keeps it, so the menu acts on all selected songs. Outside
    // of it, the clicked row becomes the new selection.
    if (!isSelected(m_displayed.at(row))) {
        m_selected.clear();
        setRowSelected(row, true);
        m_rows->selectionChanged(0, int(m_displayed.size()) - 1);
        m_lastSelectedIndex = row;
    }
}

QList<SongListMenuEntry> SongListController::contextMenuEntries(int row) {
    QList<SongListMenuEntry> entries;
    if (row < 0 || row >= m_displayed.size())
        return entries;
    const SongPtr song = m_displayed.at(row);
    SongList selected = selectedSongs();
    // With nothing selected the menu acts on the song of the given row, so it can be built without
    // rightClickRow() having run.
    if (selected.isEmpty())
        selected = {song};
    const bool single = selected.size() == 1;
    // The menu can outlast the page. Moving a song needs the controller and checks this pointer
    // first; the other actions capture the services and their own copy of the songs and work
    // without it.
    const QPointer<SongListController> self(this);
    Services* const svc = &services();
    if (single && reorderable())
        entries.append(menuEntry(T::moveToTop, icons::verticalAlignTopRounded(), [self, song] {
            if (self)
                self->moveSongToTop(song);
        }));
    entries.append(
        menuEntry(T::playNow, icons::playArrowRounded(), [svc, selected] { playNow(svc->engine(), selected); }));
    entries.append(
        menuEntry(T::playNext, icons::navigateNextRounded(), [svc, selected] { playNext(svc->engine(), selected); }));
    entries.append(menuEntry(T::addToQueue, icons::playlistAddRounded(),
                             [svc, selected] { addToQueue(svc->engine(), selected); }));
    entries.append(menuEntry(T::addToPlaylist, icons::addRounded(), [svc, selected] {
        SongList reversed(selected.crbegin(), selected.crend());
        if (const auto& slot = svc->songScreens().showAddPlaylistDialog)
            slot(reversed);
    }));
    entries.append({QStringLiteral("divider"), MenuItem::divider()});
    const ArtistPtr artist = m_source.artist;
    // The entry is left out where it would lead back to the same page. On the page of artist A, a
    // song whose artist text is "A, B" still gets it, with A passed along as the excluded name.
    if (single && (!artist || artist->name != getArtist(song))) {
        const std::optional<QString> excluded = artist ? std::optional<QString>(artist->name) : std::nullopt;
        entries.append(menuEntry(T::goToArtist, icons::people(), [song, excluded] { goToArtist(song, excluded); }));
    }
    if (single && !m_source.album)
        entries.append(menuEntry(T::goToAlbum, icons::albumRounded(), [song] { goToAlbum(song); }));
    if (single)
        entries.append(menuEntry(T::songInfo, icons::infoOutlineRounded(), [svc, song] {
            if (const auto& slot = svc->songScreens().showSongInfo)
                slot(song);
        }));
    if (single && sourceType() == SourceType::local && !m_source.artist && !m_source.album)
        entries.append(menuEntry(T::editMetadata, icons::editRounded(), [svc, song] {
            if (const auto& slot = svc->songScreens().showEditMetadata)
                slot(song);
        }));
    if (const PlaylistPtr playlist = m_source.playlist)
        entries.append(menuEntry(T::deleteText, icons::deleteRounded(),
                                 [playlist, selected] { removeFromPlaylist(playlist, selected); }));
    // With several songs selected outside a playlist, nothing follows the divider, so it is
    // removed. The list cannot be empty here, since the play entries above are added without a
    // condition.
    if (entries.constLast().item.isDivider)
        entries.removeLast();
    return entries;
}

void SongListController::popContextMenu(int row) {
    // Must come first, because the entries are built from the selection it sets. For a row out of
    // range both calls do nothing and no menu opens.
    rightClickRow(row);
    QList<MenuItem> items;
    for (const SongListMenuEntry& entry : contextMenuEntries(row))
        items.append(entry.item);
    if (!items.isEmpty())
        NativeMenu::show(std::move(items));
}

void SongListController::showSongOptions(QObject* context, int row) {
    if (row < 0 || row >= m_displayed.size())
        return;
    const SongPtr song = m_displayed.at(row);
    // The request covers this one song, whatever is selected. moveToTop stays unset when the list
    // cannot be reordered.
    SongOptionsRequest request;
    request.song = song;
    request.includeGoToArtist = !m_source.artist || m_source.artist->name != getArtist(song);
    if (reorderable()) {
        const QPointer<SongListController> self(this);
        request.moveToTop = [self, song] {
            if (self)
                self->moveSongToTop(song);
        };
    }
    if (m_source.artist)
        request.excludedArtist = m_source.artist->name;
    request.includeGoToAlbum = !m_source.album;
    request.includeEdit = sourceType() == SourceType::local && !m_source.artist && !m_source.album;
    request.playlist = m_source.playlist;
    request.useDialog = false;
    // The namespace is needed because the member of the same name hides the free function.
    vestrel::showSongOptions(request, ScreenElement(context));
}

QStringList SongListController::moreEntries() const {
    QStringList entries{QStringLiteral("select")};
    if (isSortable())
        entries.append(QStringLiteral("sort"));
    // The favorites playlist cannot be deleted, and deletePlaylist() checks the same again.
    if (m_source.playlist && !m_source.playlist->isFavorite)
        entries.append(QStringLiteral("delete"));
    return entries;
}

void SongListController::deletePlaylist(QObject* sheet) {
    const PlaylistPtr playlist = m_source.playlist;
    if (!playlist || playlist->isFavorite)
        return;
    // Everything the coroutine needs is passed as a parameter and nothing is captured: the lambda
    // object is gone after this statement, while parameters live on in the coroutine frame.
    [](Services& services, PlaylistPtr playlist, QPointer<QObject> sheet) -> QCoro::Task<> {
        // The sheet stays open while the question is asked (out of the dialog's way), so a
        // "no" leaves it as it was; a "yes" closes it.
        if (sheet)
            sheet->setProperty("stepAside", true);
        const QString title = texts().deleteText();
        const bool confirmed = co_await showConfirmDialog(title);
        // The sheet may have been destroyed during the wait, so the pointer is tested again. A
        // confirmed question closes it even if the deletion is then refused below.
        if (sheet) {
            sheet->setProperty("stepAside", false);
            if (confirmed)
                QMetaObject::invokeMethod(sheet, "close");
        }
        if (!confirmed)
            co_return;
        // Deleting while the library loads or syncs would race its rebuild of the playlists.
        if (isLibraryBusy()) {
            showCenterMessage(texts().text(T::syncingLibraryTryAgainLater));
            co_return;
        }
        // Awaited so that the deletion starts only after the layer call has completed.
        co_await services.layers().removeLayerIfNeed(playlist);
        services.playlists().deletePlaylist(playlist);
    }(services(), playlist, QPointer<QObject>(sheet));
}

// ---- moves ----

bool SongListController::saveSource() {
    // Stores the order that a move has just changed. A false result means nothing was stored, and
    // the callers then undo their move. The library has no ready check here because both callers
    // have passed reorderable(), which requires it to be synced.
    if (m_source.playlist) {
        if (!m_source.playlist->isReady)
            return false;
        m_source.playlist->update();
    } else if (m_source.folder) {
        if (!m_source.folder->isReady)
            return false;
        m_source.folder->update();
    } else if (isLibrary() && m_library) {
        m_library->update();
    } else {
        return false;
    }
    return true;
}

void SongListController::moveToTop(int row) {
    if (row >= 0 && row < m_displayed.size())
        moveSongToTop(m_displayed.at(row));
}

void SongListController::moveSongToTop(const SongPtr& song) {
    // The list may have changed since the menu opened: look at it as it is now.
    m_sourceReady = readSourceReady();
    if (!reorderable()) {
        logger().output(QStringLiteral("[SongList] Move to top refused: the list cannot be reordered now"));
        updateSongList();
        return;
    }
    SongList& source = sourceSongs();
    // The position is looked up in the source by song, since the row from the time the menu opened
    // may be outdated. Both -1, for a song that is gone, and 0, for one already on top, end here.
    const qsizetype index = source.indexOf(song);
    if (index <= 0)
        return;
    source.move(index, 0);
    if (!saveSource()) {
        // Moving from 0 back to the old index restores the exact order: A, B, C becomes C, A, B
        // and then A, B, C again.
        source.move(0, index);
        updateSongList();
    }
}

void SongListController::moveSong(int from, int to) {
    m_sourceReady = readSourceReady();
    SongList& source = sourceSongs();
    // The row numbers must fit both lists and name the same song in both. If the source changed
    // after the last fill, the same number could point at another song, and the wrong one would be
    // moved.
    const bool valid = from >= 0 && to >= 0 && from < m_displayed.size() && to < m_displayed.size() &&
                       from < source.size() && to < source.size() && source.at(from) == m_displayed.at(from);
    if (!valid || !reorderable()) {
        // Puts a dragged row back where the stored order has it.
        updateSongList();
        return;
    }
    if (from == to)
        return;
    // The same move is applied to the source and to the displayed copy, so the two stay equal and
    // the model can report one moved row instead of a full reset.
    source.move(from, to);
    m_displayed.move(from, to);
    m_rows->moveRow(from, to, m_displayed);
    if (!saveSource()) {
        // Undoing the source is enough, because the refill copies the displayed songs from it
        // again.
        source.move(to, from);
        updateSongList();
    }
}

// ---- batch queue actions ----

QCoro::Task<> SongListController::playNow(PlaybackEngine& handler, SongList songs) {
    // The first song is read below, which an empty list does not have.
    if (songs.isEmpty())
        co_return;
    handler.insertSongsNext(songs);
    // Skipping is left out when the first song is already current, since it would then move past
    // the song that was asked for.
    if (handler.currentSongNotifier().value() != songs.first())
        co_await handler.skipToNext();
    co_await handler.play();
}

// Leaves a current song alone and starts playback only if there was none. The songs go in first,
// so that skipToNext() has an entry to go to, and they are taken by value because the coroutine
// may be suspended.
QCoro::Task<> SongListController::playNext(PlaybackEngine& handler, SongList songs) {
    handler.insertSongsNext(songs);
    co_await startIfNothingCurrent(handler, songs);
}

QCoro::Task<> SongListController::addToQueue(PlaybackEngine& handler, SongList songs) {
    // Differs from playNext() in where the songs go: they are appended to the queue instead of
    // being inserted next.
    handler.appendSongs(songs);
    co_await startIfNothingCurrent(handler, songs);
}

}  // namespace vestrel
