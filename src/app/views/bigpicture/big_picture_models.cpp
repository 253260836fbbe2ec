/*
 * Fills the big-picture cards and song lists and opens the detail pages behind them. A chosen card
 * goes from BigCardsModel to BigPicturePages, which for albums, folders and playlists first awaits
 * a base colour, then builds a BigDetail and asks QML to push it. While open, that page borrows
 * the shared background flag and accent colours through BigColorHandOff and gives them back on
 * closing. BigSongFeed shows the library or history lists and pages further songs from a stream
 * source into the shared library. Objects may vanish during a wait, so the coroutines hold them by
 * QPointer and check again afterwards.
 */
#include "views/bigpicture/big_picture_models.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "playback/playback_engine.h"
#include "playback/song_handle.h"
#include "settings/client_factories.h"
#include "settings/setting.h"
#include "shell/color_manager.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"
#include "sources/stream_client.h"
#include "views/bigpicture/big_picture_rules.h"
#include "views/songs/song_list_selection_controller.h"

#include <QQmlEngine>
#include <QRandomGenerator>

#include <algorithm>
#include <unordered_set>

namespace vestrel {

namespace {

const AppLocalizations& texts() { return L10n::instance().table(); }

QString sourceName() { return getSourceTypeDisplayName(texts(), sourceType()); }

// A card and its detail page each build this tag for themselves, so they match only if both pass
// the same cover and the same name. A missing cover simply drops its key from the middle.
QString heroTagOf(const CoverPicturePtr& picture, const QString& name) {
    return QStringLiteral("big") + (picture ? picture->key : QString()) + name;
}

CoverPicturePtr firstPictureOf(const SongList& songs) {
    return songs.isEmpty() ? nullptr : songs.constFirst()->picture;
}

QString playlistTitle(const Playlist& playlist) { return playlist.isFavorite ? texts().favorites() : playlist.name; }

template <typename T>
void shuffleList(QList<T>& list) {
    // Works in place, so callers pass a copy of a manager's list. The non-const begin() detaches
    // QList's shared data, which leaves the manager's own order alone.
    std::shuffle(list.begin(), list.end(), *QRandomGenerator::global());
}

}  // namespace

// ---- rows -------------------------------------------------------------------------------

BigSongRowsModel::BigSongRowsModel(QObject* parent) : QAbstractListModel(parent) {
    PlaybackEngine& engine = songScreensEngine();
    // Remembered so that currentSongChanged() still knows the song that has to lose its mark after
    // the notifier holds the new one.
    m_current = engine.currentSongNotifier.value();
    engine.currentSongNotifier.listen(this, [this] { currentSongChanged(); });
    engine.isPlayingNotifier.listen(this, [this] { emit playingChanged(); });
    // Collects only the roles a change can affect. A change of plays alone, for instance, signals
    // PlayCountRole and leaves titles and covers as they are.
    connect(&songChangeBus(), &SongChangeBus::songsChanged, this, [this](const ChangedSongs& songs, SongChanges what) {
        QList<int> roles;
        if (what & SongChange::tags)
            roles << TitleRole << ArtistRole << AlbumRole << DurationTextRole << TrackTextRole;
        if (what & SongChange::picture)
            roles << PictureRole;
        if (what & SongChange::plays)
            roles << PlayCountRole;
        signalRowsOf(*this, m_songs, songs, roles);
    });
}

// A full reset, because the new list may share nothing with the old one. To add songs at the end
// use appendSongs(), which leaves the existing rows in place.
void BigSongRowsModel::setSongs(SongList songs) {
    beginResetModel();
    m_songs = std::move(songs);
    endResetModel();
    emit countChanged();
}

void BigSongRowsModel::appendSongs(const SongList& songs) {
    // An empty insertion would give a last row before the first one, which beginInsertRows() does
    // not allow.
    if (songs.isEmpty())
        return;
    // Both bounds are inclusive: 40 rows plus 20 new songs announce rows 40 to 59. The call must
    // come before the list grows.
    beginInsertRows(QModelIndex(), int(m_songs.size()), int(m_songs.size() + songs.size() - 1));
    m_songs.append(songs);
    endInsertRows();
    emit countChanged();
}

bool BigSongRowsModel::playing() const { return songScreensEngine().isPlayingNotifier.value(); }

// Redraws the mark of the song that was playing and of the one that is now. When both are the same
// song it is listed once, and with nothing playing only the old one is.
void BigSongRowsModel::currentSongChanged() {
    const SongPtr before = m_current;
    m_current = songScreensEngine().currentSongNotifier.value();
    SongList changed;
    if (before)
        changed.append(before);
    if (m_current && m_current != before)
        changed.append(m_current);
    signalRowsOf(*this, m_songs, {changed, false}, {CurrentRole});
}

int BigSongRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_songs.size()); }

QVariant BigSongRowsModel::data(const QModelIndex& index, int role) const {
    // Stands in for a bounds check: a row that yields no song gives an empty value for every role.
    const SongPtr song = songAt(index.row());
    if (!song)
        return {};
    switch (role) {
        case SongRole:
            return QVariant::fromValue(SongHandle(song));
        case TitleRole:
            return getTitle(song);
        case ArtistRole:
            return getArtist(song);
        case AlbumRole:
            return getAlbum(song);
        case DurationTextRole:
            return formatDuration(getDuration(song));
        case PictureRole:
            return QVariant::fromValue(CoverPictureHandle(song->picture));
        case TrackTextRole:
            return song->tags.track ? QString::number(*song->tags.track) : QStringLiteral("#");
        case PlayCountRole:
            return song->playCount;
        case CurrentRole:
            // Compares objects, not ids, so the mark needs the list and the engine to share the
            // same song object. addPagedSongs() keeps to this by reusing known objects.
            return song == m_current;
        default:
            return {};
    }
}

QHash<int, QByteArray> BigSongRowsModel::roleNames() const {
    return {{SongRole, "song"},
            {TitleRole, "title"},
            {ArtistRole, "artist"},
            {AlbumRole, "album"},
            {DurationTextRole, "durationText"},
            {PictureRole, "picture"},
            {TrackTextRole, "trackText"},
            {PlayCountRole, "playCount"},
            {CurrentRole, "isCurrent"}};
}

// ---- colour hand-off -------------------------------------------------------------------

CoverPicturePtr currentSongPicture() {
    const SongPtr& song = songScreensEngine().currentSongNotifier.value();
    return song ? song->picture : nullptr;
}

// Bound to the colour manager and not to a page, because close() can run from a page's destructor,
// when that page can no longer carry a delayed call.
void recolorAccentsAfterFrame(CoverPicturePtr picture) {
    runAfterNextFrame(&colorManager(), [picture] { colorManager().updateBigPictureRelatedColors(picture); });
}

void BigColorHandOff::open(QObject* page, CoverPicturePtr ownPicture) {
    // A second open() would save the values this hand-off has set itself, and the original flag
    // and picture would be lost.
    if (m_open)
        return;
    m_open = true;
    // Flag and picture are saved before the next lines overwrite the flag; close() relies on them
    // for album and artist pages.
    m_savedFlag = useCurrentSongForBg().value();
    m_savedPicture = colorManager().backgroundPicture();
    useCurrentSongForBg().setValue(m_kind == Kind::artist);
    // An artist page follows the playing song, in its flag as well as its accents, and ignores the
    // picture passed in. The other kinds use their own cover.
    CoverPicturePtr accents = m_kind == Kind::artist ? currentSongPicture() : std::move(ownPicture);
    runAfterNextFrame(page, [accents] { colorManager().updateBigPictureRelatedColors(accents); });
}

void BigColorHandOff::close() {
    if (!m_open)
        return;
    m_open = false;
    // A folder or playlist page goes back to the playing song whatever was saved. An album page
    // may lie over another page, so it restores what it found: with a saved flag of false the
    // earlier background picture supplies the accents, with true the playing song's cover does.
    if (m_kind == Kind::list) {
        useCurrentSongForBg().setValue(true);
        recolorAccentsAfterFrame(currentSongPicture());
        return;
    }
    useCurrentSongForBg().setValue(m_savedFlag);
    recolorAccentsAfterFrame(m_savedFlag ? currentSongPicture() : m_savedPicture);
}

// ---- paged songs -----------------------------------------------------------------------

SongList addPagedSongs(Library& library, const SongList& songs) {
    // Songs already listed are told apart by object address, so each incoming id is first
    // exchanged for the object the library knows. If song 7 is listed and a page brings 7, 9 and
    // 9, then 7 is passed over, the first 9 enters map and list, the second 9 resolves to that
    // same object, and the result holds just 9.
    std::unordered_set<const Song*> listed;
    for (const SongPtr& song : std::as_const(library.songList))
        listed.insert(song.get());
    SongList added;
    for (const SongPtr& incoming : songs) {
        if (!incoming)
            continue;
        // A song may be in the map without being in the list. The known object is then kept and
        // still appended, and the incoming copy is dropped.
        SongPtr song = library.songMap.value(incoming->id);
        if (!song) {
            song = incoming;
            library.songMap.insert(song->id, song);
        }
        if (listed.insert(song.get()).second)
            added.append(song);
    }
    // The caller gets exactly the songs that were appended, so a view can insert the matching rows
    // without a reset.
    library.songList.append(added);
    return added;
}

// ---- detail pages ----------------------------------------------------------------------

BigDetail::BigDetail(QString kind)
    : m_kind(std::move(kind)),
      m_handOff(m_kind == QLatin1String("album")    ? BigColorHandOff::Kind::album
                : m_kind == QLatin1String("artist") ? BigColorHandOff::Kind::artist
                                                    : BigColorHandOff::Kind::list) {
    // The page has no parent; QML's garbage collector deletes it once nothing in QML refers to it.
    // C++ code must therefore hold it by QPointer across a wait.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::JavaScriptOwnership);
}

// Returns the colours if the page is destroyed while still open. After a normal closed() this does
// nothing.
BigDetail::~BigDetail() { closed(); }

BigDetail* BigDetail::forAlbum(AlbumPtr album, QColor baseColor) {
    auto* page = new BigDetail(QStringLiteral("album"));
    page->m_album = std::move(album);
    page->m_baseColor = baseColor;
    // Reads through the page's member, because the parameter was moved from two lines above.
    page->m_rows.setSongs(page->m_album->songs);
    return page;
}

// An artist page takes no colour, so m_baseColor stays a default, invalid QColor and the page can
// be built without waiting.
BigDetail* BigDetail::forArtist(ArtistPtr artist) {
    auto* page = new BigDetail(QStringLiteral("artist"));
    page->m_artist = std::move(artist);
    page->m_rows.setSongs(page->m_artist->songs);
    for (const AlbumPtr& album : std::as_const(page->m_artist->albumList)) {
        // The section lists only songs whose artist text contains this artist's name. On the page
        // of "Ada", an album with songs by "Ada", "Ada & Bo" and "Cy" shows the first two, while
        // play() with that section queues all three.
        SongList shown;
        for (const SongPtr& song : std::as_const(album->songs)) {
            if (getArtist(song).contains(page->m_artist->name, Qt::CaseSensitive))
                shown.append(song);
        }
        // Skipped before anything is appended, so m_sectionRows, m_sectionAlbums and m_sections
        // stay the same length and one section number fits all three.
        if (album->songs.isEmpty())
            continue;
        // The page is the parent and deletes the model; m_sectionRows only refers to it.
        auto* rows = new BigSongRowsModel(page);
        rows->setSongs(shown);
        page->m_sectionRows.append(rows);
        page->m_sectionAlbums.append(album);
        page->m_sections.append(
            QVariantMap{{QStringLiteral("name"), album->name},
                        {QStringLiteral("yearText"), album->year ? QString::number(*album->year) : QString()},
                        {QStringLiteral("picture"), QVariant::fromValue(CoverPictureHandle(album->picture()))},
                        {QStringLiteral("rows"), QVariant::fromValue(static_cast<QObject*>(rows))}});
    }
    return page;
}

BigDetail* BigDetail::forFolder(std::shared_ptr<Folder> folder, QColor baseColor) {
    auto* page = new BigDetail(QStringLiteral("folder"));
    page->m_folder = std::move(folder);
    page->m_baseColor = baseColor;
    page->m_rows.setSongs(page->m_folder->songs);
    // The page is the listening context, so the connection ends with it. The task is not awaited
    // here; QCoro lets it finish on its own.
    page->m_folder->updateNotifier.listen(page, [page] { updateSongList(page); });
    return page;
}

BigDetail* BigDetail::forPlaylist(PlaylistPtr playlist, QColor baseColor) {
    auto* page = new BigDetail(QStringLiteral("playlist"));
    page->m_playlist = std::move(playlist);
    page->m_baseColor = baseColor;
    page->m_rows.setSongs(page->m_playlist->songs);
    page->m_playlist->updateNotifier.listen(page, [page] { updateSongList(page); });
    return page;
}

// The factories set exactly one of the four records, so the order of the tests does not matter.
// The list is read from the live record each time and may be newer than m_rows.
SongList BigDetail::ownSongs() const {
    if (m_album)
        return m_album->songs;
    if (m_artist)
        return m_artist->songs;
    if (m_folder)
        return m_folder->songs;
    if (m_playlist)
        return m_playlist->songs;
    return {};
}

CoverPicturePtr BigDetail::firstPicture() const { return firstPictureOf(ownSongs()); }

QString BigDetail::title() const {
    if (m_album)
        return m_album->name;
    if (m_artist)
        return m_artist->name;
    if (m_folder)
        return m_folder->path;
    return m_playlist ? playlistTitle(*m_playlist) : QString();
}

QString BigDetail::yearText() const { return m_album && m_album->year ? QString::number(*m_album->year) : QString(); }

QString BigDetail::sourceText() const { return sourceName(); }

QString BigDetail::countText() const {
    // Albums are counted by section, so those without songs are left out, whereas the song count
    // comes from the artist's whole list.
    if (m_artist) {
        return sourceName() + QStringLiteral(": ") + QString::number(m_sectionAlbums.size()) + QLatin1Char(' ') +
               texts().albums() + QStringLiteral(", ") + texts().songCount(m_artist->songs.size());
    }
    return sourceName() + QStringLiteral(": ") + texts().songCount(ownSongs().size());
}

// An artist page shows the playing song's cover here, though its hero tag is still built from the
// artist's first song.
QVariant BigDetail::pictureHandle() const {
    return QVariant::fromValue(CoverPictureHandle(m_artist ? currentSongPicture() : firstPicture()));
}

QString BigDetail::heroTag() const { return heroTagOf(firstPicture(), title()); }

void BigDetail::opened() {
    if (m_open)
        return;
    // Set before the hand-off because updateSongList() drops its result unless the page is open.
    m_open = true;
    m_handOff.open(this, firstPicture());
}

void BigDetail::closed() {
    if (!m_open)
        return;
    m_open = false;
    m_handOff.close();
}

void BigDetail::play(bool shuffled, int section) {
    // The default of -1, like any section out of range, plays the whole page. A valid section
    // takes the album's full list and not the filtered rows on screen.
    const SongList songs =
        section >= 0 && section < m_sectionAlbums.size() ? m_sectionAlbums.at(section)->songs : ownSongs();
    if (songs.isEmpty())
        return;
    songScreensEngine().setPlayQueue(songs, shuffled ? 1 : 0);
}

void BigDetail::select() {
    // A folder's or playlist's own list, which the selection page may reorder (not a
    // Feiniu playlist); the songs of an album or artist as a fixed list.
    SongListSource source;
    source.folder = m_folder;
    source.playlist = m_playlist;
    // ownSongs() returns a copy, so this fixed list does not follow later changes to the album or
    // artist.
    if (!m_folder && !m_playlist)
        source.fixedSongs = ownSongs();
    SongListSelectionController::instance().openSource(std::move(source));
}

void BigDetail::activate(int row, QObject* context, int section) {
    // The row number counts within the section's filtered model, so it must be looked up there and
    // not in the album's song list.
    const BigSongRowsModel* rows = section >= 0 && section < m_sectionRows.size() ? m_sectionRows.at(section) : &m_rows;
    const SongPtr song = rows->songAt(row);
    if (!song)
        return;
    SongOptionsRequest request;
    request.song = song;
    request.useDialog = true;
    request.includeGoToAlbum = !m_album;
    // On an artist page the entry appears only if the song's artist text differs from the page's
    // name. On the page of "Ada" a song by "Ada" has no such entry, but one by "Ada & Bo" does,
    // with "Ada" excluded.
    request.includeGoToArtist = !m_artist || getArtist(song) != m_artist->name;
    if (m_artist)
        request.excludedArtist = m_artist->name;
    const bool feiniuPlaylist = m_playlist && sourceType() == SourceType::feiniu;
    if (m_playlist)
        request.playlist = m_playlist;
    // For a playlist of this one source the request still names the playlist but carries no move
    // action.
    if ((m_folder || m_playlist) && !feiniuPlaylist) {
        // The action may be chosen after the page is gone, and the QPointer then turns it into a
        // no-op. The song is captured as a shared pointer and stays alive with the request.
        const QPointer<BigDetail> self(this);
        request.moveToTop = [self, song] {
            if (!self)
                return;
            SongList& songs = self->m_folder ? self->m_folder->songs : self->m_playlist->songs;
            // Looked up when the action runs, since the list may have changed while the menu was
            // open. In a, b, c, d, moving d gives d, a, b, c; a song no longer listed changes
            // nothing.
            const qsizetype at = songs.indexOf(song);
            if (at < 0)
                return;
            // Changes the record's own list and not m_rows. The rows follow through
            // updateSongList() once the record's notifier fires.
            songs.move(at, 0);
            if (self->m_folder)
                self->m_folder->update();
            else
                self->m_playlist->update();
        };
    }
    showSongOptions(request, ScreenElement(context));
}

QCoro::Task<> BigDetail::updateSongList(QPointer<BigDetail> page) {
    if (!page)
        co_return;
    const CoverPicturePtr picture = page->firstPicture();
    const QColor color = co_await colorOf(picture);
    // The page may have been deleted or closed during the wait. A closed page has already handed
    // the accents back, and recolouring now would overwrite them.
    if (!page || !page->m_open)
        co_return;
    page->m_baseColor = color;
    colorManager().updateBigPictureRelatedColors(picture);
    // Rows, colour and version are all in place before changed() is emitted, because bindings read
    // the properties again right in that signal.
    page->m_rows.setSongs(page->ownSongs());
    ++page->m_listVersion;
    emit page->changed();
}

// ---- opening pages ---------------------------------------------------------------------

BigPicturePages& BigPicturePages::instance() {
    // Created on first use and not deleted, so it stays valid even for objects that are destroyed
    // late at shutdown.
    static auto* pages = new BigPicturePages();
    return *pages;
}

BigPicturePages* BigPicturePages::create(QQmlEngine*, QJSEngine*) {
    // Without this the QML engine could take ownership of the shared object and delete it while
    // C++ still uses it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void BigPicturePages::push(BigDetail* detail) {
    if (detail)
        emit pushRequested(detail);
}

void BigPicturePages::openArtist(ArtistPtr artist) {
    // Refused while another page is waiting for its colour, so two quick taps cannot push two
    // pages.
    if (artist && !m_pending)
        push(BigDetail::forArtist(std::move(artist)));
}

void BigPicturePages::openAlbum(AlbumPtr album, QPointer<QObject> opener) {
    if (album)
        openWithColor(Target::album, std::move(album), nullptr, nullptr, std::move(opener));
}

void BigPicturePages::openFolder(std::shared_ptr<Folder> folder, QPointer<QObject> opener) {
    if (folder)
        openWithColor(Target::folder, nullptr, std::move(folder), nullptr, std::move(opener));
}

void BigPicturePages::openPlaylist(PlaylistPtr playlist, QPointer<QObject> opener) {
    if (playlist)
        openWithColor(Target::playlist, nullptr, nullptr, std::move(playlist), std::move(opener));
}

QCoro::Task<> BigPicturePages::openWithColor(Target target, AlbumPtr album, std::shared_ptr<Folder> folder,
                                             PlaylistPtr playlist, QPointer<QObject> opener) {
    BigPicturePages& pages = instance();
    // On a double tap the first call sets the flag and waits, and the second returns here, so one
    // page is pushed. The flag has to be set before the wait for this to work.
    if (pages.m_pending)
        co_return;
    pages.m_pending = true;
    // The callers have checked the one record that belongs to the target and pass null for the
    // others, so the last branch can rely on the playlist. Held in the coroutine's frame, the
    // record outlives the wait.
    const SongList songs = album ? album->songs : folder ? folder->songs : playlist->songs;
    const CoverPicturePtr picture = firstPictureOf(songs);
    const QColor color = co_await colorOf(picture);
    // Cleared before the opener is checked. Otherwise an opener that vanished during the wait
    // would block every later page.
    pages.m_pending = false;
    if (!opener)
        co_return;
    switch (target) {
        case Target::album:
            pages.push(BigDetail::forAlbum(album, color));
            break;
        case Target::folder:
            pages.push(BigDetail::forFolder(folder, color));
            break;
        case Target::playlist:
            pages.push(BigDetail::forPlaylist(playlist, color));
            break;
    }
}

// ---- cards -----------------------------------------------------------------------------

BigCardsModel::BigCardsModel(QObject* parent) : QAbstractListModel(parent) {
    // Card names can be localized, as with the favourites playlist, so a language change rebuilds
    // them.
    connect(&L10n::instance(), &L10n::languageChanged, this, &BigCardsModel::refill);
    connect(&songChangeBus(), &SongChangeBus::songsChanged, this, &BigCardsModel::songsChanged);
}

// Patches song and folder cards in place without a reset. Artist, album and playlist cards find no
// song here and are passed over, and a change of plays alone is ignored because no card shows a
// count.
void BigCardsModel::songsChanged(const ChangedSongs& changed, SongChanges what) {
    if (!(what & (SongChange::tags | SongChange::picture)))
        return;
    for (qsizetype row = 0; row < m_cards.size(); ++row) {
        Card& card = m_cards[row];
        // A song card shows its song; a folder card the cover of its first song.
        const SongPtr shown = card.song                                      ? card.song
                              : card.folder && !card.folder->songs.isEmpty() ? card.folder->songs.constFirst()
                                                                             : nullptr;
        if (!shown || !(changed.everySong || changed.songs.contains(shown)))
            continue;
        QList<int> roles{PictureRole, HeroTagRole};
        card.picture = shown->picture;
        // The tag contains the cover's key, so a folder card needs a new one along with its new
        // picture.
        if (card.folder)
            card.heroTag = heroTagOf(card.picture, card.name);
        if (card.song && (what & SongChange::tags)) {
            card.name = getTitle(card.song);
            card.subtitle = getArtist(card.song) + QStringLiteral(" - ") + getAlbum(card.song);
            roles << NameRole << SubtitleRole;
        }
        emit dataChanged(index(int(row)), index(int(row)), roles);
    }
}

void BigCardsModel::setKind(const QString& kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    listen();
    refill();
    emit kindChanged();
}

void BigCardsModel::listen() {
    // Replacing the context destroys the old one and with it the previous kind's connections, so a
    // model listens for one kind at a time.
    m_listenContext = std::make_unique<QObject>();
    QObject* context = m_listenContext.get();
    const auto refresh = [this] { refill(); };
    if (m_kind == QLatin1String("artists") || m_kind == QLatin1String("albums"))
        artistAlbumManager().updateNotifier.listen(context, refresh);
    else if (m_kind == QLatin1String("frequently"))
        history().frequentlyNotifier.listen(context, refresh);
    else if (m_kind == QLatin1String("recently"))
        history().recentlyNotifier.listen(context, refresh);
    else if (m_kind == QLatin1String("playlists"))
        playlistManager().updateNotifier.listen(context, refresh);
    else if (m_kind == QLatin1String("folders") && currentLibrary())
        library().foldersNotifier.listen(context, refresh);
    // Loader state counts for every kind, since the lists behind the cards can change with a load.
    LibraryLoader::stateNotifier().listen(context, refresh);
}

void BigCardsModel::refill() {
    // Cards are gathered in a local list and swapped in at the end, so views keep reading
    // consistent old rows until the reset.
    QList<Card> cards;
    if (m_kind == QLatin1String("artists")) {
        QList<ArtistPtr> artists = artistAlbumManager().artists;
        // The shuffle works on the local copy and runs on each refill, so any update draws a new
        // order.
        if (m_followRandomOrder && artistsRandomizeNotifier().value())
            shuffleList(artists);
        for (const ArtistPtr& artist : std::as_const(artists)) {
            Card card;
            card.name = artist->name;
            card.picture = artist->picture();
            card.artist = artist;
            cards.append(card);
        }
    } else if (m_kind == QLatin1String("albums")) {
        QList<AlbumPtr> albums = artistAlbumManager().albums;
        if (m_followRandomOrder && albumsRandomizeNotifier().value())
            shuffleList(albums);
        for (const AlbumPtr& album : std::as_const(albums)) {
            Card card;
            card.name = album->name;
            card.picture = album->picture();
            card.heroTag = heroTagOf(card.picture, card.name);
            card.album = album;
            cards.append(card);
        }
    } else if (m_kind == QLatin1String("folders")) {
        if (currentLibrary()) {
            for (const FolderPtr& folder : std::as_const(library().folderList)) {
                Card card;
                card.name = folder->path;
                card.picture = firstPictureOf(folder->songs);
                card.heroTag = heroTagOf(card.picture, card.name);
                card.folder = folder;
                cards.append(card);
            }
        }
    } else if (isSongRow()) {
        const SongList& songs =
            m_kind == QLatin1String("frequently") ? history().frequentlyList : history().recentlyList;
        for (const SongPtr& song : songs) {
            Card card;
            card.name = getTitle(song);
            card.subtitle = getArtist(song) + QStringLiteral(" - ") + getAlbum(song);
            card.picture = song->picture;
            card.song = song;
            cards.append(card);
        }
    } else if (m_kind == QLatin1String("playlists")) {
        for (const PlaylistPtr& playlist : std::as_const(playlistManager().playlists)) {
            Card card;
            card.name = playlistTitle(*playlist);
            card.picture = playlist->picture();
            card.heroTag = heroTagOf(card.picture, card.name);
            card.playlist = playlist;
            cards.append(card);
        }
    }
    // Compared before the move, while m_cards still has its old size. A refill from 12 to 12 cards
    // resets the model but does not emit countChanged.
    const bool countChanges = cards.size() != m_cards.size();
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
    if (countChanges)
        emit countChanged();
    // Must follow the swap, because it connects to the records of the cards now in m_cards.
    listenItems();
}

void BigCardsModel::listenItems() {
    // A card is rebuilt when its folder or playlist changes. The old connections may be the
    // ones running now, so their context goes once this turn is over.
    if (m_itemContext)
        m_itemContext.release()->deleteLater();
    if (m_kind != QLatin1String("folders") && m_kind != QLatin1String("playlists"))
        return;
    m_itemContext = std::make_unique<QObject>();
    QObject* context = m_itemContext.get();
    for (const Card& card : std::as_const(m_cards)) {
        // The kind was checked above, so a card without a folder has a playlist and the reference
        // is valid.
        Notifier<int>& counter = card.folder ? card.folder->updateNotifier : card.playlist->updateNotifier;
        counter.listen(context, [this] { refill(); });
    }
}

void BigCardsModel::activate(int row, QObject* context) {
    if (row < 0 || row >= m_cards.size())
        return;
    const Card& card = m_cards.at(row);
    // The model itself is the opener: if it is destroyed while the colour is awaited, no page
    // opens. Artists need none because their page opens at once.
    const QPointer<QObject> opener(this);
    BigPicturePages& pages = BigPicturePages::instance();
    if (card.artist) {
        pages.openArtist(card.artist);
    } else if (card.album) {
        pages.openAlbum(card.album, opener);
    } else if (card.folder) {
        pages.openFolder(card.folder, opener);
    } else if (card.playlist) {
        pages.openPlaylist(card.playlist, opener);
    } else if (card.song) {
        SongOptionsRequest request;
        request.song = card.song;
        request.includeGoToArtist = true;
        request.includeGoToAlbum = true;
        request.useDialog = true;
        showSongOptions(request, ScreenElement(context));
    }
}

int BigCardsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cards.size()); }

QVariant BigCardsModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= m_cards.size())
        return {};
    const Card& card = m_cards.at(index.row());
    switch (role) {
        case NameRole:
            return card.name;
        case SubtitleRole:
            return card.subtitle;
        case PictureRole:
            return card.picture ? QVariant::fromValue(CoverPictureHandle(card.picture)) : QVariant();
        case HeroTagRole:
            return card.heroTag;
        default:
            return {};
    }
}

QHash<int, QByteArray> BigCardsModel::roleNames() const {
    return {{NameRole, "name"}, {SubtitleRole, "subtitle"}, {PictureRole, "picture"}, {HeroTagRole, "heroTag"}};
}

// ---- song panels -----------------------------------------------------------------------

BigSongFeed::BigSongFeed(QObject* parent) : QObject(parent) {}

void BigSongFeed::setKind(const QString& kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_listenContext = std::make_unique<QObject>();
    QObject* context = m_listenContext.get();
    if (m_kind == QLatin1String("songs"))
        LibraryLoader::stateNotifier().listen(context, [this] { reload(); });
    else if (m_kind == QLatin1String("frequently"))
        history().frequentlyNotifier.listen(context, [this] { reload(); });
    else if (m_kind == QLatin1String("recently"))
        history().recentlyNotifier.listen(context, [this] { reload(); });
    // The rows are filled before kindChanged is emitted, so handlers already find the new list.
    reload();
    emit kindChanged();
}

bool BigSongFeed::showsPlayCount() const {
    return m_kind == QLatin1String("frequently") && sourceType() != SourceType::emby;
}

void BigSongFeed::reload() {
    if (m_kind == QLatin1String("songs"))
        m_rows.setSongs(currentLibrary() ? library().songList : SongList());
    else if (m_kind == QLatin1String("frequently"))
        m_rows.setSongs(history().frequentlyList);
    else if (m_kind == QLatin1String("recently"))
        m_rows.setSongs(history().recentlyList);
}

void BigSongFeed::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

bool BigSongFeed::pagingSource() const {
    // Every condition has to hold, and the library test also protects start() and scrolled()'s
    // fetch from reading a library that is not there.
    return m_kind == QLatin1String("songs") && isStreamSource() && sourceType() != SourceType::feiniu &&
           currentLibrary() && !isLibraryBusy();
}

void BigSongFeed::start() {
    if (pagingSource() && library().songList.isEmpty())
        fetchFirst(this);
}

void BigSongFeed::scrolled(double position, double maxExtent) {
    // m_loadingMore keeps one request running at a time. Two at once would ask for the same
    // offset, as the offset grows only when a page has been added.
    if (!pagingSource() || m_loading || m_loadingMore || m_endReached)
        return;
    // With a kNearEnd of 500 and an extent of 5000, for example, loading starts at position 4500,
    // before the end is reached.
    if (position < maxExtent - kNearEnd)
        return;
    fetchMore(this);
}

QCoro::Task<> BigSongFeed::fetchFirst(QPointer<BigSongFeed> feed) {
    const std::shared_ptr<StreamClient> client = streamClient();
    const std::shared_ptr<Library> asked = currentLibrary();
    feed->setLoading(true);
    std::optional<SongList> songs;
    if (client) {
        const int limit = kPageSize;
        const int offset = 0;
        songs = co_await client->getSongs(limit, offset);
    }
    // A source switch meanwhile: the page belongs to the library that asked.
    if (songs && asked == currentLibrary() && asked)
        addPagedSongs(*asked, *songs);
    // Tested only after the songs are stored, because the library keeps them even if the feed has
    // gone.
    if (!feed)
        co_return;
    feed->setLoading(false);
    feed->reload();
}

QCoro::Task<> BigSongFeed::fetchMore(QPointer<BigSongFeed> feed) {
    const std::shared_ptr<StreamClient> client = streamClient();
    if (!client)
        co_return;
    const std::shared_ptr<Library> asked = currentLibrary();
    feed->m_loadingMore = true;
    const int limit = kPageSize;
    // The list's present length is the next offset: with 100 songs listed, the request begins at
    // offset 100.
    const int offset = int(asked->songList.size());
    const std::optional<SongList> songs = co_await client->getSongs(limit, offset);
    if (!feed)
        co_return;
    // Cleared before the exits below, so that after a failed or outdated request the next scroll
    // can try again.
    feed->m_loadingMore = false;
    if (!songs || asked != currentLibrary())
        co_return;
    // Only an empty page marks the end. A failed request has no value and left above, so it does
    // not stop paging.
    if (songs->isEmpty())
        feed->m_endReached = true;
    const SongList added = addPagedSongs(*asked, *songs);
    // Adds just the new songs as rows. If a page of 50 holds 3 that are already listed, 47 rows
    // appear and those above stay put.
    feed->m_rows.appendSongs(added);
}

void BigSongFeed::activate(int row, QObject* context) {
    const SongPtr song = m_rows.songAt(row);
    if (!song)
        return;
    SongOptionsRequest request;
    request.song = song;
    request.includeGoToArtist = true;
    request.includeGoToAlbum = true;
    request.useDialog = true;
    showSongOptions(request, ScreenElement(context));
}

void BigSongFeed::showOptions(QObject* context) {
    // Takes the list from its source and not from m_rows, so the menu gets the current songs. Any
    // kind other than "songs" or "frequently" falls back to the recently played list.
    SongList songs;
    if (m_kind == QLatin1String("songs"))
        songs = currentLibrary() ? library().songList : SongList();
    else
        songs = m_kind == QLatin1String("frequently") ? history().frequentlyList : history().recentlyList;
    showSongListOptions(songs, ScreenElement(context));
}

}  // namespace vestrel
