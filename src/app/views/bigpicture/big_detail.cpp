/*
 * Backs one album, artist, folder or playlist page with its texts, covers, song rows and actions.
 * A factory sets exactly one subject pointer and fills the rows, and the other methods choose
 * their answer by which pointer is set. opened() and closed() bracket the time the page shows and
 * drive the colour hand-off. Folder and playlist pages also listen to their subject's counter, and
 * updateSongList() then renews colours and rows while the page is open.
 */
#include "views/bigpicture/big_detail.h"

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
#include "views/bigpicture/big_picture_labels.h"
#include "views/bigpicture/big_picture_pages.h"
#include "views/bigpicture/big_picture_rules.h"
#include "views/songs/song_list_selection_controller.h"

#include <QQmlEngine>

namespace vestrel {

namespace {

const AppLocalizations& texts() { return L10n::instance().table(); }

QString sourceName() { return getSourceTypeDisplayName(texts(), sourceType()); }

}  // namespace

BigDetail::BigDetail(Services& services, QString kind)
    : m_services(services),
      m_kind(std::move(kind)),
      m_rows(services.engine()),
      m_handOff(m_kind == QLatin1String("album")    ? BigColorHandOff::Kind::album
                : m_kind == QLatin1String("artist") ? BigColorHandOff::Kind::artist
                                                    : BigColorHandOff::Kind::list,
                services) {
    // The factories return the page without a parent, so QML's garbage collector is what deletes
    // it once script no longer refers to it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::JavaScriptOwnership);
}

// Gives the colours back if the page is deleted while still open; after an earlier closed() this
// does nothing.
BigDetail::~BigDetail() { closed(); }

BigDetail* BigDetail::forAlbum(Services& services, AlbumPtr album, QColor baseColor) {
    auto* page = new BigDetail(services, QStringLiteral("album"));
    page->m_album = std::move(album);
    page->m_baseColor = baseColor;
    // Read through the member, as the parameter has been moved from. The album must not be null;
    // the other factories rely on the same for their subject.
    page->m_rows.setSongs(page->m_album->songs);
    return page;
}

BigDetail* BigDetail::forArtist(Services& services, ArtistPtr artist) {
    auto* page = new BigDetail(services, QStringLiteral("artist"));
    page->m_artist = std::move(artist);
    page->m_rows.setSongs(page->m_artist->songs);
    for (const AlbumPtr& album : std::as_const(page->m_artist->albumList)) {
        SongList shown;
        for (const SongPtr& song : std::as_const(album->songs)) {
            // A containment test, so a song credited to "Ann & Bob" appears on the pages of both
            // Ann and Bob.
            if (getArtist(song).contains(page->m_artist->name, Qt::CaseSensitive))
                shown.append(song);
        }
        if (album->songs.isEmpty())
            continue;
        // Parented to the page, which deletes it; QML's garbage collector leaves objects with a
        // parent alone.
        auto* rows = new BigSongRowsModel(services.engine(), page);
        rows->setSongs(shown);
        // The three section lists grow together, so one index means the same album in each. play()
        // and activate() depend on that, which is why an album is skipped before the first append.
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

BigDetail* BigDetail::forFolder(Services& services, std::shared_ptr<Folder> folder, QColor baseColor) {
    auto* page = new BigDetail(services, QStringLiteral("folder"));
    page->m_folder = std::move(folder);
    page->m_baseColor = baseColor;
    page->m_rows.setSongs(page->m_folder->songs);
    // The page is the listening context, so the connection ends with it. The returned task is
    // dropped and the coroutine finishes on its own.
    page->m_folder->updateNotifier.listen(page, [page] { updateSongList(page); });
    return page;
}

BigDetail* BigDetail::forPlaylist(Services& services, PlaylistPtr playlist, QColor baseColor) {
    auto* page = new BigDetail(services, QStringLiteral("playlist"));
    page->m_playlist = std::move(playlist);
    page->m_baseColor = baseColor;
    page->m_rows.setSongs(page->m_playlist->songs);
    page->m_playlist->updateNotifier.listen(page, [page] { updateSongList(page); });
    return page;
}

// Returns a copy, so changes to the result do not reach the subject; activate() therefore takes a
// reference to the real list when it reorders.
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
    if (m_artist) {
        // Counts the sections, not albumList, so albums without songs are left out: three albums
        // with one empty give 2.
        return sourceName() + QStringLiteral(": ") + QString::number(m_sectionAlbums.size()) + QLatin1Char(' ') +
               texts().albums() + QStringLiteral(", ") + texts().songCount(m_artist->songs.size());
    }
    return sourceName() + QStringLiteral(": ") + texts().songCount(ownSongs().size());
}

QVariant BigDetail::pictureHandle() const {
    // An artist page shows the playing song's cover, the same picture from which its hand-off
    // takes the accents.
    return QVariant::fromValue(CoverPictureHandle(m_artist ? currentSongPicture(m_services.engine()) : firstPicture()));
}

// For a folder these are the same inputs as on its card, the first cover and the path, so both
// sides arrive at the same tag.
QString BigDetail::heroTag() const { return bigHeroTag(firstPicture(), title()); }

void BigDetail::opened() {
    if (m_open)
        return;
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
    // A section outside the list means the whole page: with two sections, 1 plays the second
    // album, while -1 or 2 plays ownSongs(). The section's album is played from its own list, not
    // from the filtered rows.
    const SongList songs =
        section >= 0 && section < m_sectionAlbums.size() ? m_sectionAlbums.at(section)->songs : ownSongs();
    // An empty list leaves the current play queue as it is.
    if (songs.isEmpty())
        return;
    m_services.engine().setPlayQueue(songs, shuffled ? 1 : 0);
}

void BigDetail::select() {
    // A folder's or playlist's own list, which the selection page may reorder (not a
    // Feiniu playlist); the songs of an album or artist as a fixed list.
    SongListSource source;
    source.folder = m_folder;
    source.playlist = m_playlist;
    if (!m_folder && !m_playlist)
        source.fixedSongs = ownSongs();
    SongListSelectionController::instance().openSource(std::move(source));
}

void BigDetail::activate(int row, QObject* context, int section) {
    // The row counts within the section's filtered rows, so the song must be looked up there and
    // not in the album's song list.
    const BigSongRowsModel* rows = section >= 0 && section < m_sectionRows.size() ? m_sectionRows.at(section) : &m_rows;
    const SongPtr song = rows->songAt(row);
    if (!song)
        return;
    SongOptionsRequest request;
    request.song = song;
    request.useDialog = true;
    request.includeGoToAlbum = !m_album;
    // On Ann's page a song by "Ann" alone offers no jump to the artist, while "Ann & Bob" does,
    // with Ann excluded below.
    request.includeGoToArtist = !m_artist || getArtist(song) != m_artist->name;
    if (m_artist)
        request.excludedArtist = m_artist->name;
    const bool feiniuPlaylist = m_playlist && sourceType() == SourceType::feiniu;
    if (m_playlist)
        request.playlist = m_playlist;
    if ((m_folder || m_playlist) && !feiniuPlaylist) {
        // The menu may outlive the page, so the callback holds a guarded pointer and gives up once
        // the page is gone.
        const QPointer<BigDetail> self(this);
        request.moveToTop = [self, song] {
            if (!self)
                return;
            SongList& songs = self->m_folder ? self->m_folder->songs : self->m_playlist->songs;
            // Looked up when the action runs, as the list may have changed while the menu was
            // open; a song no longer in it is ignored. In [a, b, c], choosing b finds 1 and gives
            // [b, a, c].
            const qsizetype at = songs.indexOf(song);
            if (at < 0)
                return;
            songs.move(at, 0);
            if (self->m_folder)
                self->m_folder->update();
            else
                self->m_playlist->update();
        };
    }
    showSongOptions(request, ScreenElement(context));
}

// Static with a guarded pointer, because the page can be deleted while the coroutine is suspended
// and a member function would then resume on a dead object.
QCoro::Task<> BigDetail::updateSongList(QPointer<BigDetail> page) {
    if (!page)
        co_return;
    const CoverPicturePtr picture = page->firstPicture();
    const QColor color = co_await colorOf(picture);
    // Checked again after the wait: a page closed meanwhile has already handed its colours back,
    // and recolouring now would override that.
    if (!page || !page->m_open)
        co_return;
    page->m_baseColor = color;
    page->m_services.colors().updateBigPictureRelatedColors(picture);
    // The songs are read after the wait, so the rows show the list as it is now and not as it was
    // when the update began.
    page->m_rows.setSongs(page->ownSongs());
    ++page->m_listVersion;
    // Sent last, so handlers find the new colour, rows and version together.
    emit page->changed();
}

}  // namespace vestrel
