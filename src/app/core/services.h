#pragma once
// The one way the screens reach the program's services: the playback engine, the current
// library, the playlists, the play history, the artist and album index, the settings, the
// colours, the dialogs, the layers and the song screens. The start-up builds one `Services`
// over the parts it made and gives it to the QML engine (`attachTo`); every screen
// controller receives it, at construction when C++ makes the controller and from its QML
// engine (`Services::of`) when QML does. The QML singletons of these parts are created
// from the same object, so QML and C++ see the same parts.
//
// The parts are reached through providers, so a part made on first use is made only when
// a screen asks for it, and the library, replaced as a whole on a source switch, is always
// the current one (never keep the reference of `library()` across a switch).

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace vestrel {

class PlaybackEngine;
class Library;
class PlaylistManager;
class History;
class ArtistAlbumManager;
class Config;
class Setting;
class ColorManager;
class Dialogs;
class LayersManager;
class StreamClient;
class WebDavClient;
struct SongScreenHooks;

// How the forms open the shared dialogs. Left empty, the shared dialogs open; tests fill
// them to stand in for the user.
struct DialogStandIns {
    // The confirm dialog under `title`: true only for Confirm.
    std::function<QCoro::Task<bool>(QString title)> confirm;
    // The WebDAV directory picker in its dialog: the chosen path, none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>()> pickWebdavDirectory;
    // The text dialog under `title`: the text confirmed, "" when dismissed.
    std::function<QCoro::Task<QString>(QString title)> inputText;
};

class Services : public QObject {
    Q_OBJECT

public:
    struct Parts {
        std::function<PlaybackEngine&()> engine;
        // The library of the active source; null before the first one is made.
        std::function<std::shared_ptr<Library>()> library;
        std::function<PlaylistManager&()> playlists;
        std::function<History&()> history;
        std::function<ArtistAlbumManager&()> artistsAlbums;
        std::function<Config&()> config;
        std::function<Setting&()> settings;
        std::function<ColorManager&()> colors;
        std::function<Dialogs&()> dialogs;
        std::function<LayersManager&()> layers;
        std::function<SongScreenHooks&()> songScreens;
        // The active source's clients; null when there is none.
        std::function<std::shared_ptr<StreamClient>&()> streamClient;
        std::function<std::shared_ptr<WebDavClient>&()> webDavClient;
    };

    explicit Services(Parts parts, QObject* parent = nullptr);

    PlaybackEngine& engine() const { return m_parts.engine(); }
    std::shared_ptr<Library> currentLibrary() const { return m_parts.library(); }
    // The current library; there must be one.
    Library& library() const { return *m_parts.library(); }
    PlaylistManager& playlists() const { return m_parts.playlists(); }
    History& history() const { return m_parts.history(); }
    ArtistAlbumManager& artistsAlbums() const { return m_parts.artistsAlbums(); }
    Config& config() const { return m_parts.config(); }
    Setting& settings() const { return m_parts.settings(); }
    ColorManager& colors() const { return m_parts.colors(); }
    Dialogs& dialogs() const { return m_parts.dialogs(); }
    LayersManager& layers() const { return m_parts.layers(); }
    SongScreenHooks& songScreens() const { return m_parts.songScreens(); }
    std::shared_ptr<StreamClient>& streamClient() const { return m_parts.streamClient(); }
    std::shared_ptr<WebDavClient>& webDavClient() const { return m_parts.webDavClient(); }
    DialogStandIns& dialogStandIns() { return m_dialogStandIns; }

    // Puts another engine behind the screens (a test's engine over a fake player).
    void setEngine(PlaybackEngine& engine);

    // Every object `engine` creates from QML reaches these services.
    void attachTo(QQmlEngine& engine);
    // The services of `engine`: the attached ones, else those the process made for
    // engines without their own (`setForEnginesWithout`), else null.
    static Services* of(const QQmlEngine* engine);
    // The services of the engine that created `object` (null outside QML, and while QML
    // has not yet given the object its context).
    static Services* of(const QObject* object);
    // The services of engines nobody attached any to (a test window, a benchmark); null to
    // stop. The program attaches its services to its one engine and never sets this.
    static void setForEnginesWithout(Services* services);

private:
    Parts m_parts;
    DialogStandIns m_dialogStandIns;
};

}  // namespace vestrel
