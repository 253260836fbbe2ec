#pragma once
// The option menus of songs, song lists, the artist and album collections and play-queue
// entries, and the two jumps they share with the right-click menus: to a song's album and
// to one of its artists. Each `...Options` function builds the menu (testable on its own);
// each `show...` opens it and returns at once.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/services.h"
#include "playback/playback_engine.h"
#include "playback/song_handle.h"
#include "shell/option_menu.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// The screens some entries open. Their owners fill the slots when they exist; an empty
// slot opens nothing (and logs that the screen is missing).
struct SongScreenHooks {
    // The song-information dialog of one song, in the animated dialog.
    std::function<void(SongPtr song)> showSongInfo;
    // The tag-editing dialog of one song, in the animated dialog.
    std::function<void(SongPtr song)> showEditMetadata;
    // The add-to-playlist dialog for the songs; the menus do not wait for it.
    std::function<void(SongList songs)> showAddPlaylistDialog;
    // The multi-select page over the songs, pushed with the zoom route: nothing selected,
    // not reorderable, no playlist, no folder, neither most played nor the library.
    std::function<void(SongList songs)> pushSelectableSongList;
    // The big-picture album and artist pages, pushed with the zoom route on the
    // application navigator; nothing when that navigator does not exist.
    std::function<void(AlbumPtr album, QColor color)> pushBigAlbumPage;
    std::function<void(ArtistPtr artist)> pushBigArtistPage;
};
SongScreenHooks& songScreenHooks();

// What the song options of one song include, beside the entries every song menu has.
struct SongOptionsRequest {
    SongPtr song;
    bool includeGoToArtist = false;
    // "Move to Top": runs this when given.
    std::function<void()> moveToTop = {};
    // The artist whose page the menu was opened from: "Go to Artist" never offers it.
    std::optional<QString> excludedArtist = std::nullopt;
    bool includeGoToAlbum = false;
    bool includeEdit = false;
    // "Delete" removes the song from this playlist when given.
    PlaylistPtr playlist = nullptr;
    // The animated dialog; false gives the bottom sheet of the phone layout.
    bool useDialog = true;
};

// The menus. `context` is the screen element that opens the menu.
OptionMenuPtr songOptions(const SongOptionsRequest& request, ScreenElement context);
OptionMenuPtr songListOptions(const SongList& songs, ScreenElement context);
OptionMenuPtr artistsAlbumsOptions(bool isArtists);
OptionMenuPtr playQueueItemOptions(const SongPtr& song, std::function<void()> playNext, std::function<void()> remove,
                                   ScreenElement context);

void showSongOptions(const SongOptionsRequest& request, ScreenElement context);
void showSongListOptions(const SongList& songs, ScreenElement context);
void showArtistsAlbumsOptions(bool isArtists);
void showPlayQueueItemOptions(const SongPtr& song, std::function<void()> playNext, std::function<void()> remove,
                              ScreenElement context);

// The width of the song options dialog: a third of the window, at least 320, at most 400.
int songOptionsDialogWidth(double windowWidth);

// Opens the album of the song's display album after the menu's closing time: the albums
// root with its page, or in the big-picture form the big album page. "Get album failed"
// when the index has no such album.
QCoro::Task<> goToAlbum(SongPtr song);
// Lets the user pick one of the song's artists (leaving out `excludedArtist`) and opens
// that artist's page; nothing when none is chosen or the index has no such artist.
QCoro::Task<> goToArtist(SongPtr song, std::optional<QString> excludedArtist);
// The name to open: none when no name is left, the one name left without asking when no
// excluded name was given, else the user's choice in a chooser (none when dismissed).
QCoro::Task<std::optional<QString>> selectArtist(QStringList names, std::optional<QString> excluded);

// The content of the artist chooser.
inline const QUrl kArtistChooserContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/shell/ArtistChooserContent.qml")};

// The same menus for QML, as the singleton `OptionMenus`. `context` is the item opening
// the menu; actions given from QML are functions.
class OptionMenus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static OptionMenus& instance();
    static OptionMenus* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // `options`: includeGoToArtist, includeGoToAlbum, includeEdit, useDialog (bools),
    // excludedArtist (text), playlist (the playlist's name), moveToTop (a function).
    Q_INVOKABLE void showSongOptions(QObject* context, const vestrel::SongHandle& song, const QVariantMap& options);
    // `songs`: a list of SongHandle values.
    Q_INVOKABLE void showSongListOptions(QObject* context, const QVariantList& songs);
    Q_INVOKABLE void showArtistsAlbumsOptions(bool isArtists);
    Q_INVOKABLE void showPlayQueueItemOptions(QObject* context, const vestrel::SongHandle& song,
                                              const QJSValue& playNext, const QJSValue& remove);
    Q_INVOKABLE int songOptionsDialogWidth(double windowWidth) const {
        return vestrel::songOptionsDialogWidth(windowWidth);
    }

    // The services the menus act on: those of the engine that made the singleton (or
    // these), else those of engines without their own (tests).
    Services* services() const;
    void useServices(Services& services);

private:
    OptionMenus() = default;
    QPointer<Services> m_services;
};

}  // namespace vestrel
