/*
 * Builds the option menus for songs, song lists, artist and album sorting and play-queue items,
 * and carries out what their entries do. The QML-facing methods of OptionMenus turn script values
 * into C++ requests, the free show functions pass these to a menu builder, and the result goes to
 * showOptionMenu(). Entries hold copies of the songs they act on and run later as coroutines, so
 * they look up the engine, the queue and the screen hooks only when chosen. Going to an album or
 * artist also waits for the menu to close and behaves differently in big-picture mode.
 */
#include "shell/song_options.h"

#include "core/app_localizations.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "settings/setting.h"
#include "settings/view_state.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/qml_singleton.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace vestrel {

namespace {

const AppLocalizations& texts() { return L10n::instance().table(); }

// Asks for the engine at each call instead of keeping it, so services set later through
// OptionMenus are picked up; without services it falls back to audioHandler().
PlaybackEngine& engine() {
    Services* services = OptionMenus::instance().services();
    return services ? services->engine() : audioHandler();
}

bool isBigPicture() { return viewModeNotifier().value() == ViewMode::bigPicture; }

// Calls a screen's slot, or logs that the screen is not there.
template <typename Slot, typename... Args>
void openScreen(const Slot& slot, const char* name, Args&&... args) {
    if (slot)
        slot(std::forward<Args>(args)...);
    else
        logger().output(QStringLiteral("[OptionMenus] No %1 to open").arg(QLatin1String(name)));
}

// Gives plain functions the coroutine form that menu entries need. The work runs during the call
// itself, and an empty function is accepted and does nothing.
QCoro::Task<> runNow(std::function<void()> work) {
    if (work)
        work();
    co_return;
}

// The label is looked up while the menu is built, so an open menu keeps its language. The key from
// keyOf() identifies the entry apart from the translated text.
OptionEntry entry(AppLocalizations::Text text, const char* icon, std::function<void()> work) {
    return {AppLocalizations::keyOf(text), texts().text(text), QString::fromLatin1(icon),
            [work = std::move(work)] { return runNow(work); }};
}

OptionEntry taskEntry(AppLocalizations::Text text, const char* icon, std::function<QCoro::Task<>()> work) {
    return {AppLocalizations::keyOf(text), texts().text(text), QString::fromLatin1(icon), std::move(work)};
}

// Play Next and Add to Queue start the song at once when the queue is empty.
void queueOrPlay(const SongPtr& song, bool next) {
    PlaybackEngine& handler = engine();
    if (handler.playQueue().isEmpty())
        handler.singlePlay(song);
    else if (next)
        handler.insert2Next(song);
    else
        handler.add2Last(song);
}

// The parameters are taken by value so that the coroutine owns them: references could dangle while
// the confirmation dialog is open.
QCoro::Task<> deleteFromPlaylist(SongPtr song, PlaylistPtr playlist) {
    const QString title = texts().deleteText();
    const bool confirmed = co_await showConfirmDialog(title);
    if (!confirmed)
        co_return;
    const SongList songs{song};
    co_await playlist->remove(songs);
}

// The queue entry's song becomes current (unless it is already) and plays. The song may
// have left the queue while the menu closed: then nothing happens.
QCoro::Task<> playQueueEntryNow(SongPtr song) {
    PlaybackEngine& handler = engine();
    // The index is looked up now and not when the menu was built, because the queue may have
    // changed in between. If the song was third then and is first now, index 0 is used.
    const qsizetype index = handler.playQueue().indexOf(song);
    if (index < 0) {
        logger().output(QStringLiteral("[OptionMenus] The song has left the play queue"));
        co_return;
    }
    if (index != handler.currentIndex())
        co_await handler.playAt(int(index));
    else
        co_await handler.play();
}

// The callers in this file pass mode 0 for Play All and 1 for Shuffle.
QCoro::Task<> setQueueFrom(SongList songs, int mode) { co_await engine().setPlayQueue(std::move(songs), mode); }

OptionMenuPtr finish(OptionMenu menu) { return std::make_shared<const OptionMenu>(std::move(menu)); }

}  // namespace

// One shared set of slots for the whole process. A slot may stay empty: openScreen() then logs the
// name of the screen and opens nothing.
SongScreenHooks& songScreenHooks() {
    static SongScreenHooks hooks;
    return hooks;
}

// A third of the window, held between 320 and 400: a width of 900 gives 300 and so 320, 1050 gives
// 350, and 1500 gives 500 and so 400.
int songOptionsDialogWidth(double windowWidth) { return int(std::clamp(windowWidth / 3, 320.0, 400.0)); }

// Builds the menu without showing it. Optional entries depend on the request, and the order of the
// appends is the order in the menu. The request is only borrowed, so whatever an entry needs later
// is copied into its lambda.
OptionMenuPtr songOptions(const SongOptionsRequest& request, ScreenElement context) {
    using T = AppLocalizations::Text;
    const SongPtr song = request.song;
    OptionMenu menu;
    menu.timing = OptionMenu::Timing::atClose;
    menu.presentation = request.useDialog ? OptionMenu::Presentation::dialog : OptionMenu::Presentation::sheet;
    menu.style = OptionMenu::Style::song;
    menu.headerSong = song;
    auto& entries = menu.entries;
    // An empty function means that the caller offers no such move, so the entry is left out.
    if (request.moveToTop)
        entries.append(entry(T::moveToTop, "vertical_align_top", request.moveToTop));
    entries.append(entry(T::playNow, "play_arrow", [song] { engine().singlePlay(song); }));
    entries.append(entry(T::playNext, "navigate_next", [song] { queueOrPlay(song, true); }));
    entries.append(entry(T::addToQueue, "playlist_add", [song] { queueOrPlay(song, false); }));
    // The screen may be gone by the time the entry runs, so the context is checked then and not
    // while the menu is built.
    entries.append(entry(T::addToPlaylist, "add", [song, context] {
        if (context.mounted())
            openScreen(songScreenHooks().showAddPlaylistDialog, "add-to-playlist dialog", SongList{song});
    }));
    if (request.includeGoToArtist) {
        // Copied out of the request, which may no longer exist when the entry runs.
        const std::optional<QString> excluded = request.excludedArtist;
        entries.append(taskEntry(T::goToArtist, "people", [song, excluded] { return goToArtist(song, excluded); }));
    }
    if (request.includeGoToAlbum)
        entries.append(taskEntry(T::goToAlbum, "album", [song] { return goToAlbum(song); }));
    entries.append(entry(T::songInfo, "info_outline",
                         [song] { openScreen(songScreenHooks().showSongInfo, "song information", song); }));
    if (request.includeEdit) {
        entries.append(entry(T::editMetadata, "edit",
                             [song] { openScreen(songScreenHooks().showEditMetadata, "tag editor", song); }));
    }
    // Without a playlist there is nothing to delete from; with one, the entry's lambda shares
    // ownership of it until it runs.
    if (const PlaylistPtr playlist = request.playlist)
        entries.append(
            taskEntry(T::deleteText, "delete", [song, playlist] { return deleteFromPlaylist(song, playlist); }));
    return finish(std::move(menu));
}

OptionMenuPtr songListOptions(const SongList& songs, ScreenElement context) {
    using T = AppLocalizations::Text;
    OptionMenu menu;
    // Both play entries replace the queue with the whole list and differ only in the mode. The
    // list is captured by value, so later changes to the caller's list do not reach the menu.
    menu.entries = {
        taskEntry(T::playAll, "play_arrow", [songs] { return setQueueFrom(songs, 0); }),
        taskEntry(T::shuffle, "shuffle", [songs] { return setQueueFrom(songs, 1); }),
        entry(T::select, "select",
              [songs, context] {
                  if (context.mounted())
                      openScreen(songScreenHooks().pushSelectableSongList, "selection page", songs);
              }),
    };
    return finish(std::move(menu));
}

OptionMenuPtr artistsAlbumsOptions(bool isArtists) {
    // The entry below keeps a reference to this notifier, so the notifier must outlive the menu.
    Notifier<bool>& isAscending = isArtists ? artistsIsAscendingNotifier() : albumsIsAscendingNotifier();
    OptionMenu menu;
    // The label names the order the entry switches to, not the current one: while sorting is
    // ascending it reads "descending". The value is read again when the entry runs.
    const auto text = isAscending.value() ? AppLocalizations::Text::descending : AppLocalizations::Text::ascending;
    menu.entries = {entry(text, "sequence", [&isAscending] { isAscending.setValue(!isAscending.value()); })};
    return finish(std::move(menu));
}

// Play Next and Remove come from the caller, which knows the item's place in the queue; here they
// are only wrapped. An empty function still gives an entry, but choosing it does nothing.
OptionMenuPtr playQueueItemOptions(const SongPtr& song, std::function<void()> playNext, std::function<void()> remove,
                                   ScreenElement context) {
    using T = AppLocalizations::Text;
    OptionMenu menu;
    menu.style = OptionMenu::Style::queue;
    menu.entries = {
        taskEntry(T::playNow, "play_arrow", [song] { return playQueueEntryNow(song); }),
        entry(T::playNext, "navigate_next", std::move(playNext)),
        entry(T::addToPlaylist, "playlist_add",
              [song, context] {
                  if (context.mounted())
                      openScreen(songScreenHooks().showAddPlaylistDialog, "add-to-playlist dialog", SongList{song});
              }),
        entry(T::songInfo, "info_outline",
              [song, context] {
                  if (context.mounted())
                      openScreen(songScreenHooks().showSongInfo, "song information", song);
              }),
        entry(T::remove, "close", std::move(remove)),
    };
    return finish(std::move(menu));
}

void showSongOptions(const SongOptionsRequest& request, ScreenElement context) {
    showOptionMenu(songOptions(request, std::move(context)));
}

void showSongListOptions(const SongList& songs, ScreenElement context) {
    showOptionMenu(songListOptions(songs, std::move(context)));
}

void showArtistsAlbumsOptions(bool isArtists) { showOptionMenu(artistsAlbumsOptions(isArtists)); }

void showPlayQueueItemOptions(const SongPtr& song, std::function<void()> playNext, std::function<void()> remove,
                              ScreenElement context) {
    showOptionMenu(playQueueItemOptions(song, std::move(playNext), std::move(remove), std::move(context)));
}

// Looks the album up by the title in the song's metadata after the closing delay, and shows a
// message when there is none. Big-picture mode opens its own page, while the normal view switches
// layers.
QCoro::Task<> goToAlbum(SongPtr song) {
    // The menu's closing animation plays meanwhile.
    const std::chrono::milliseconds delay = OptionMenu::actAfterCloseDelay;
    co_await QCoro::sleepFor(delay);
    const AlbumPtr album = artistAlbumManager().albumByTitle(getAlbum(song));
    if (!album) {
        showCenterMessage(getAppLocalizations().getAlbumFailed());
        co_return;
    }
    if (isBigPicture()) {
        QColor color;
        {
            // The inner block ends the loading display before the page opens; the colour has to be
            // ready first because it is passed to the page.
            CenterLoadingScope loading;
            const CoverPicturePtr picture = album->picture();
            color = co_await colorOf(picture);
        }
        openScreen(songScreenHooks().pushBigAlbumPage, "big-picture album page", album, color);
        co_return;
    }
    // The root layer is switched first so that the album's detail is pushed on top of the albums
    // layer.
    layersManager().switchRootLayer(QStringLiteral("albums"));
    CenterLoadingScope loading;
    // A named local lives in the coroutine's frame, so it stays valid until the awaited push has
    // finished.
    const LayerItem item = album;
    co_await layersManager().pushDetailIfNeed(item);
}

// Unlike goToAlbum(), this first settles which artist is meant, since a song can name several, and
// waits for the closing delay only afterwards, on the way to the normal view.
QCoro::Task<> goToArtist(SongPtr song, std::optional<QString> excludedArtist) {
    const QStringList names = getArtists(getArtist(song));
    const std::optional<QString> name = co_await selectArtist(names, excludedArtist);
    // No name, a dismissed chooser and a name unknown to the manager all end as a null artist, and
    // nothing opens.
    const ArtistPtr artist = name ? artistAlbumManager().artistByName(*name) : nullptr;
    if (!artist)
        co_return;
    if (isBigPicture()) {
        openScreen(songScreenHooks().pushBigArtistPage, "big-picture artist page", artist);
        co_return;
    }
    CenterLoadingScope loading;
    const std::chrono::milliseconds delay = OptionMenu::actAfterCloseDelay;
    co_await QCoro::sleepFor(delay);
    layersManager().switchRootLayer(QStringLiteral("artists"));
    const LayerItem item = artist;
    co_await layersManager().pushDetailIfNeed(item);
}

// Returns the name to open, or nothing. For example, {A} with no exclusion returns A without
// asking, {A} excluding A returns nothing, and {A, B} excluding A shows a chooser that holds only
// B.
QCoro::Task<std::optional<QString>> selectArtist(QStringList names, std::optional<QString> excluded) {
    if (excluded)
        names.removeAll(*excluded);
    if (names.isEmpty())
        co_return std::nullopt;
    // A single name skips the chooser only when no exclusion was given; with one, the user still
    // confirms the name that is left.
    if (names.size() == 1 && !excluded)
        co_return names.constFirst();
    QVariantList rows;
    for (const QString& name : std::as_const(names)) {
        // An artist the manager does not know still gets a row, with a handle made from a null
        // picture.
        const ArtistPtr artist = artistAlbumManager().artistByName(name);
        rows.append(QVariantMap{{QStringLiteral("name"), name},
                                {QStringLiteral("picture"),
                                 QVariant::fromValue(CoverPictureHandle(artist ? artist->picture() : nullptr))}});
    }
    const QUrl content = kArtistChooserContent;
    const QVariantMap properties{{QStringLiteral("artists"), rows}};
    const std::optional<QVariant> chosen = co_await showAnimationDialog(content, properties);
    // The dialog's answer is accepted only if it is one of the offered names; a dismissed dialog
    // gives no value.
    if (!chosen || !names.contains(chosen->toString()))
        co_return std::nullopt;
    co_return chosen->toString();
}

// The object is never deleted, so C++ callers and QML can share it until the process ends.
OptionMenus& OptionMenus::instance() {
    static auto* menus = new OptionMenus();
    return *menus;
}

OptionMenus* OptionMenus::create(QQmlEngine* engine, QJSEngine*) {
    OptionMenus& menus = instance();
    // Services already set through useServices() stay in place when the engine has none of its
    // own.
    if (Services* services = Services::of(engine))
        menus.m_services = services;
    return shareWithQml(menus);
}

void OptionMenus::useServices(Services& services) { m_services = &services; }

Services* OptionMenus::services() const {
    return m_services ? m_services.data() : Services::of(static_cast<const QQmlEngine*>(nullptr));
}

namespace {

// A missing or non-callable script value becomes an empty function, which the menu code reads as
// "not given". The script function's result is dropped.
std::function<void()> fromJs(const QJSValue& function) {
    if (!function.isCallable())
        return {};
    return [function]() mutable { function.call(); };
}

}  // namespace

// Turns the options map into a request. Missing flags read as false, except useDialog, which
// defaults to true; an invalid song shows no menu.
void OptionMenus::showSongOptions(QObject* context, const SongHandle& song, const QVariantMap& options) {
    if (!song.valid())
        return;
    SongOptionsRequest request;
    request.song = song.song();
    request.includeGoToArtist = options.value(QStringLiteral("includeGoToArtist")).toBool();
    request.moveToTop = fromJs(options.value(QStringLiteral("moveToTop")).value<QJSValue>());
    // A missing option also reads as an empty string, so an empty name means that no artist is
    // excluded.
    const QString excluded = options.value(QStringLiteral("excludedArtist")).toString();
    if (!excluded.isEmpty())
        request.excludedArtist = excluded;
    request.includeGoToAlbum = options.value(QStringLiteral("includeGoToAlbum")).toBool();
    request.includeEdit = options.value(QStringLiteral("includeEdit")).toBool();
    const QString playlist = options.value(QStringLiteral("playlist")).toString();
    if (!playlist.isEmpty())
        request.playlist = playlistManager().getPlaylistByName(playlist);
    request.useDialog = options.value(QStringLiteral("useDialog"), true).toBool();
    // The qualified name is required: inside the class, the plain name would find this method and
    // hide the free function.
    vestrel::showSongOptions(request, ScreenElement(context));
}

void OptionMenus::showSongListOptions(QObject* context, const QVariantList& songs) {
    SongList list;
    for (const QVariant& value : songs) {
        // Values that are not valid song handles are skipped, and the others keep their order. The
        // menu is shown even if no song is left.
        if (value.canConvert<SongHandle>() && value.value<SongHandle>().valid())
            list.append(value.value<SongHandle>().song());
    }
    vestrel::showSongListOptions(list, ScreenElement(context));
}

void OptionMenus::showArtistsAlbumsOptions(bool isArtists) { vestrel::showArtistsAlbumsOptions(isArtists); }

// Both callbacks are script functions; one that is not callable leaves its entry in the menu
// without effect.
void OptionMenus::showPlayQueueItemOptions(QObject* context, const SongHandle& song, const QJSValue& playNext,
                                           const QJSValue& remove) {
    if (!song.valid())
        return;
    vestrel::showPlayQueueItemOptions(song.song(), fromJs(playNext), fromJs(remove), ScreenElement(context));
}

}  // namespace vestrel
