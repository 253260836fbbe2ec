#include "service_wiring.h"

#include "collections/artist_album_manager.h"
#include "collections/history.h"
#include "collections/playlist.h"
#include "library/library.h"
#include "library/library_hooks.h"
#include "library/library_services.h"
#include "lyrics/lyrics_loader.h"
#include "playback/playback_engine.h"
#include "playback/playback_hooks.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "settings/setting.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/colors_and_pictures.h"
#include "shell/dialogs.h"
#include "shell/layers_manager.h"
#include "shell/main_window.h"
#include "shell/page_routes.h"
#include "shell/picture_loader.h"
#include "shell/song_options.h"
#include "shell/window_values.h"
#include "songs/song_changes.h"
#include "sources/stream_client.h"
#include "sources/web_dav_client.h"
#include "views/bigpicture/big_color_hand_off.h"
#include "views/bigpicture/big_detail.h"
#include "views/bigpicture/big_picture_pages.h"
#include "views/bigpicture/big_picture_rules.h"
#include "views/songs/playlist_dialogs.h"
#include "views/songs/song_dialogs.h"
#include "views/songs/song_list_selection_controller.h"

namespace vestrel {

namespace {

// The adapters below are plain functions, not capturing lambdas, so that their frames
// own everything they use.
QCoro::Task<bool> downloadWithCurrentClient(QString targetPath, QString remotePath) {
    const std::shared_ptr<WebDavClient> client = webDavClient();
    if (!client)
        co_return false;
    co_return co_await client->download(std::move(targetPath), std::move(remotePath));
}

QCoro::Task<std::optional<WebDavListing>> listWithCurrentClient(QString path, bool recursive) {
    const std::shared_ptr<WebDavClient> client = webDavClient();
    if (!client)
        co_return std::nullopt;
    bool failed = false;
    WebDavListFailure why;
    WebDavListing listing;
    auto stream = client->listStream(std::move(path), recursive, &failed, &why);
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
        listing.entries.append(*it);
    if (failed)
        listing.failure = why;
    co_return listing;
}

QCoro::Task<QString> lyricsOfCurrentClient(QString songId) {
    const std::shared_ptr<StreamClient> client = streamClient();
    if (!client)
        co_return QString();
    QString lyrics = co_await client->getLyricsById(songId);
    co_return lyrics;
}

QCoro::Task<bool> downloadWithCurrentStreamClient(QString songId, QString targetPath) {
    const std::shared_ptr<StreamClient> client = streamClient();
    if (!client)
        co_return false;
    const bool ok = co_await client->downloadSong(songId, targetPath);
    co_return ok;
}

}  // namespace

void connectServices() {
    registerWebDavClient();
    // The library's WebDAV slots ask the client of the moment, so a client replaced or
    // dropped later needs nothing more here.
    LibraryServices& services = libraryServices();
    services.webDavDownload = downloadWithCurrentClient;
    services.webDavList = listWithCurrentClient;
    services.webDavCleanBaseUrl = [] {
        const std::shared_ptr<WebDavClient>& client = webDavClient();
        return client ? client->cleanBaseUrl() : QString();
    };

    clientFactories().createStreamClient = [](SourceType source, const ServerCredentials& c) {
        return makeStreamClient(source, c.baseUrl, c.username, c.password);
    };
    streamClientHooks().songMap = []() -> SongMap* {
        const std::shared_ptr<Library> current = currentLibrary();
        return current ? &current->songMap : nullptr;
    };
    libraryServices().streamDownloadSong = downloadWithCurrentStreamClient;

    // Every song list's artist sort orders an artist's albums by the index's years.
    songSortHooks().albums = [](const QString& title) { return artistAlbumManager().albumSortEntry(title); };

    LyricSourceHooks& lyrics = lyricSourceHooks();
    lyrics.getLyricsById = lyricsOfCurrentClient;
    lyrics.webDavDownload = libraryServices().webDavDownload;

    // The playback engine is made on first use, so wiring it creates no player yet.
    LibraryHooks& hooks = libraryHooks();
    hooks.loadPlaybackStates = [] { audioHandler().loadStates(); };
    hooks.syncPlayQueue = [] { audioHandler().sync(); };
    hooks.justClearPlayQueue = [] { audioHandler().justClear(); };
    // The song dialogs of the option menus; the menus do not wait for them. Every "Add to
    // Playlist" opens the one add-to-playlist dialog.
    SongScreenHooks& screens = songScreenHooks();
    screens.showAddPlaylistDialog = [](SongList songs) { showAddPlaylistDialog(std::move(songs)); };
    screens.pushSelectableSongList = [](SongList songs) { SongListSelectionController::instance().open(songs); };
    screens.showSongInfo = [](SongPtr song) { [[maybe_unused]] auto shown = showSongInfo(std::move(song)); };
    screens.pushBigAlbumPage = [](AlbumPtr album, QColor color) {
        BigPicturePages::instance().pushAlbum(std::move(album), color);
    };
    screens.pushBigArtistPage = [](ArtistPtr artist) { BigPicturePages::instance().openArtist(std::move(artist)); };
    screens.showEditMetadata = [](SongPtr song) { [[maybe_unused]] auto shown = showEditMetadata(std::move(song)); };

    installColorsAndPictures();

    PlaybackHooks& playback = playbackHooks();
    playback.updateSongColors = updateSongColors;
    playback.currentSongChanged = [](SongPtr song) {
        // The big-picture form takes its background from the playing song.
        if (viewModeNotifier().value() == ViewMode::bigPicture) {
            // The album, folder and playlist pages keep their own accents meanwhile.
            if (useCurrentSongForBg().value())
                colorManager().updateBigPictureRelatedColors(song ? song->picture() : nullptr);
        } else
            callService(libraryServices().updateBackground);
    };
    // The keyboard's full-screen keys.
    playback.isWindowMaximized = [] { return isMaximizedNotifier().value(); };
    playback.isWindowFullScreen = [] { return isFullScreenNotifier().value(); };
    playback.setWindowFullScreen = [](bool on) { MainWindow::instance().setFullScreen(on); };
    playback.openLyricsPage = [] {
        runAfterNextFrame(&PageRoutes::instance(), [] { PageRoutes::instance().openLyricsPage(); });
    };

    // The layers manager is made on first use, when one of these runs.
    hooks.switchRootLayer = [](const QString& key) { layersManager().switchRootLayer(key); };
    hooks.clearDataLayers = [] { layersManager().clearDataLayers(); };
    hooks.clearArtistAlbum = [] { layersManager().clearArtistAlbum(); };
    hooks.isNormalViewMode = [] { return viewModeNotifier().value() == ViewMode::normal; };
    services.updateBackground = [] { layersManager().updateBackground(); };
    services.removeLayerIfNeed = [](const Folder& folder) { layersManager().removeLayerIfNeed(folder); };
    LayersHooks& layers = layersHooks();
    layers.currentSongPicture = []() -> CoverPicturePtr {
        const SongPtr& song = audioHandler().currentSongNotifier().value();
        return song ? song->picture() : nullptr;
    };
    layers.computeColor = computeColor;
    // The colour manager takes the colour from the picture, which computeColor has just set;
    // in the light and dark themes the four colours it recomputes keep their values.
    layers.setPageBackground = [](const CoverPicturePtr& picture, const QColor&, bool) {
        colorManager().updateBigPictureRelatedColors(picture);
    };
    // The desktop's now-playing display shows an edit of the playing song at once (wired
    // once, however often the services are connected).
    static const QMetaObject::Connection nowPlayingFollowsEdits =
        QObject::connect(&songChangeBus(), &SongChangeBus::songsChanged, &songChangeBus(),
                         [](const ChangedSongs& changed, SongChanges what) {
                             if (!(what & (SongChange::tags | SongChange::picture)))
                                 return;
                             const SongPtr& current = audioHandler().currentSongNotifier().value();
                             if (current && (changed.everySong || changed.songs.contains(current)))
                                 audioHandler().updateServiceMediaItem(current);
                         });
    Q_UNUSED(nowPlayingFollowsEdits);
}

Services::Parts processServiceParts() {
    Services::Parts parts;
    parts.engine = []() -> PlaybackEngine& { return audioHandler(); };
    parts.library = [] { return currentLibrary(); };
    parts.playlists = []() -> PlaylistManager& { return playlistManager(); };
    parts.history = []() -> History& { return history(); };
    parts.artistsAlbums = []() -> ArtistAlbumManager& { return artistAlbumManager(); };
    parts.config = []() -> Config& { return config(); };
    parts.settings = []() -> Setting& { return setting(); };
    parts.colors = []() -> ColorManager& { return colorManager(); };
    parts.dialogs = []() -> Dialogs& { return Dialogs::instance(); };
    parts.layers = []() -> LayersManager& { return layersManager(); };
    parts.songScreens = []() -> SongScreenHooks& { return songScreenHooks(); };
    parts.streamClient = []() -> std::shared_ptr<StreamClient>& { return streamClient(); };
    parts.webDavClient = []() -> std::shared_ptr<WebDavClient>& { return webDavClient(); };
    return parts;
}

}  // namespace vestrel
