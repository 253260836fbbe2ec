/*
 * Supplies the add-to-playlist panel with its entries and carries out the user's choice. Songs
 * travel through QML as SongHandle values and playlists as weak pointers, so addTo turns both back
 * into records and checks them before use. Creating a playlist is one coroutine, shared by C++
 * callers and the QML singleton.
 */
#include "views/songs/playlist_dialogs.h"

#include "collections/library_loader.h"
#include "collections/playlist.h"
#include "core/center_message.h"
#include "playback/song_handle.h"
#include "shell/dialogs.h"
#include "shell/l10n.h"
#include "songs/cover_picture_handle.h"

#include <algorithm>

namespace vestrel {

namespace {

const AppLocalizations& texts() { return L10n::instance().table(); }

}  // namespace

QCoro::Task<> showAddPlaylistDialog(SongList songs) {
    QVariantList handles;
    for (const SongPtr& song : songs)
        handles.append(QVariant::fromValue(SongHandle(song)));
    QVariantMap properties{{QStringLiteral("songs"), handles}};
    const QUrl content = kAddPlaylistContent;
    co_await showAnimationDialog(content, properties);
}

QCoro::Task<bool> showCreatePlaylistDialog(Services& services) {
    if (isLibraryBusy()) {
        showCenterMessage(texts().syncingLibraryTryAgainLater());
        co_return false;
    }
    const QString title = texts().createPlaylist();
    const QString name = co_await getInputTextDialog(title);
    const QString trimmed = name.trimmed();
    // A name of only spaces trims to nothing and counts as no name.
    if (trimmed.isEmpty())
        co_return false;
    co_await services.playlists().createPlaylist(trimmed);
    co_return true;
}

PlaylistDialogs* PlaylistDialogs::create(QQmlEngine* engine, QJSEngine*) {
    // The engine's services must be in place before QML first uses the singleton; the assertion
    // checks this only in debug builds. The QML engine owns the returned object.
    Services* services = Services::of(engine);
    Q_ASSERT(services);
    return new PlaylistDialogs(*services);
}

QVariantList PlaylistDialogs::playlistEntries() const {
    QVariantList entries;
    const auto& playlists = m_services.playlists().playlists;
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        const PlaylistPtr& playlist = playlists.at(i);
        // The first playlist is shown under the translated favourites title, not its stored name.
        // The weak pointer keeps an open panel from holding a deleted playlist alive.
        entries.append(QVariantMap{
            {QStringLiteral("text"), i == 0 ? texts().favorites() : playlist->name},
            {QStringLiteral("picture"), QVariant::fromValue(CoverPictureHandle(playlist->picture()))},
            {QStringLiteral("playlist"), QVariant::fromValue(std::weak_ptr<Playlist>(playlist))},
        });
    }
    return entries;
}

bool PlaylistDialogs::addTo(const QVariant& playlist, const QVariantList& songs) const {
    // The playlist the user chose, whatever happened to the list of playlists meanwhile.
    const PlaylistPtr chosen = playlist.value<std::weak_ptr<Playlist>>().lock();
    // Both tests are needed: the lock fails once the playlist is freed, while the list lookup
    // catches one that was removed but is still held elsewhere.
    if (!chosen || !m_services.playlists().playlists.contains(chosen)) {
        showCenterMessage(kPlaylistGoneMessage);
        return false;
    }
    SongList records;
    for (const QVariant& value : songs) {
        // A value of another type gives a default handle.
        const SongHandle handle = value.value<SongHandle>();
        if (handle.valid())
            records.append(handle.song());
    }
    // A playlist still saving refuses with its own message; otherwise the songs are in.
    const bool accepted = chosen->isReady && !records.isEmpty();
    // Called after `accepted` is worked out, so the message follows the state the playlist was in
    // when the songs came.
    chosen->add(records);
    if (accepted)
        showCenterMessage(texts().addedToPlaylist());
    return true;
}

QCoro::QmlTask PlaylistDialogs::createPlaylist() const {
    // The services are a parameter, not a capture: captures live in the temporary lambda, which is
    // gone once the coroutine suspends, while parameters are kept in its frame.
    return [](Services& services) -> QCoro::Task<QVariant> {
        const bool tried = co_await showCreatePlaylistDialog(services);
        co_return QVariant(tried);
    }(m_services);
}

double PlaylistDialogs::panelWidth(double windowWidth, double windowHeight) {
    // 1200 by 599 gives 300; 1200 by 600 gives 400.
    return std::min(windowWidth, windowHeight) < 600 ? 300 : 400;
}

double PlaylistDialogs::panelHeight(double windowHeight) { return std::max(350.0, windowHeight * 0.7); }

}  // namespace vestrel
