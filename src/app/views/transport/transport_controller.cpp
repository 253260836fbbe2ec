/*
 * Turns changes in the playback engine into signals for QML and passes button presses back to the
 * engine. Once the services are there, receiveServices listens to the engine's notifiers, and
 * followSong ties the controller to the current song. The texts, the picture and the favourite
 * flag are read from m_song on demand, so songChanged is what makes QML read them again.
 */
#include "views/transport/transport_controller.h"

#include "collections/playlist.h"
#include "core/app_localizations.h"
#include "core/center_message.h"
#include "settings/view_state.h"
#include "shell/dialogs.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"

#include <algorithm>

namespace vestrel {

namespace {
const QString kJoin = QStringLiteral(" - ");
const QUrl kPlayModeChooser{QStringLiteral("qrc:/qt/qml/Vestrel/qml/transport/PlayModeChooser.qml")};

// The dialog outlives any button that opened it; the engine outlives both.
QCoro::Task<> choosePlayMode(PlaybackEngine& engine) {
    const QUrl content = kPlayModeChooser;
    const QVariantMap noProperties;
    // The coroutine is suspended here while the dialog is open; the engine is held by reference
    // and must still exist when it resumes.
    const std::optional<QVariant> chosen = co_await showAnimationDialog(content, noProperties);
    bool isNumber = false;
    const int mode = chosen ? chosen->toInt(&isNumber) : -1;
    // No answer, or one that is not a number, leaves isNumber false and the mode as it is. The
    // queue is checked again because it can have been emptied while the dialog was open.
    if (isNumber && mode >= 0 && mode <= 2 && !engine.playQueue().isEmpty())
        co_await engine.changePlayMode(mode);
}
}  // namespace

TransportController::TransportController(QObject* parent) : QObject(parent) {}

TransportController::TransportController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    receiveServices();
}

void TransportController::receiveServices() {
    engine().currentSongNotifier().listen(this, [this] { followSong(); });
    engine().isPlayingNotifier().listen(this, [this] { emit playingChanged(); });
    engine().playModeNotifier().listen(this, [this] { emit playModeChanged(); });
    engine().playQueueNotifier().listen(this, [this] { emit queueChanged(); });
    isLyricsPageOpen().listen(this, [this] { emit lyricsPageOpenChanged(); });
    // Takes up a song that is already current, without waiting for the next change.
    followSong();
}

bool TransportController::bigPicture() const { return viewModeNotifier().value() == ViewMode::bigPicture; }
bool TransportController::lyricsPageOpen() const { return isLyricsPageOpen().value(); }

void TransportController::followSong() {
    // The old song's connections go first; otherwise edits to a song that is no longer current
    // would still emit songChanged. Disconnecting an empty or already cut connection does nothing,
    // so the first call and a spell without a song need no special case.
    disconnect(m_editConnection);
    disconnect(m_favoriteConnection);
    m_song = engine().currentSongNotifier().value();
    if (m_song) {
        m_editConnection = m_song->editNotifier().listen(this, [this] { emit songChanged(); });
        m_favoriteConnection = m_song->favoriteNotifier().listen(this, [this] { emit songChanged(); });
    }
    emit songChanged();
}

QString TransportController::title() const { return getTitle(m_song); }
QString TransportController::artist() const { return getArtist(m_song); }
QString TransportController::subtitle() const { return getArtist(m_song) + kJoin + getAlbum(m_song); }
QString TransportController::titleAndArtist() const { return getTitle(m_song) + kJoin + getArtist(m_song); }

QVariant TransportController::picture() const {
    // A missing song and a song without a picture both give an invalid QVariant, which QML sees as
    // undefined.
    if (!m_song || !m_song->picture())
        return {};
    return QVariant::fromValue(CoverPictureHandle(m_song->picture()));
}

bool TransportController::favorite() const { return m_song && m_song->favoriteNotifier().value(); }

void TransportController::skipPrevious() { engine().skipToPrevious(); }
void TransportController::skipNext() { engine().skipToNext(); }

void TransportController::changePlayMode(int mode) {
    if (!engine().playQueue().isEmpty())
        engine().changePlayMode(mode);
}

void TransportController::showPlayModeChooser() {
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs to its
    // end without its task object.
    if (!engine().playQueue().isEmpty())
        choosePlayMode(engine());
}

void TransportController::toggleFavorite() {
    if (m_song)
        toggleFavoriteState(m_song);
}

bool TransportController::openLyricsPage() {
    if (engine().playQueue().isEmpty())
        return false;
    PageRoutes::instance().openLyricsPage();
    return true;
}

void TransportController::showDesktopLyricsRemoved() {
    showCenterMessage(getAppLocalizations().desktopLyricsHasBeenRemoved());
}

double TransportController::queuePanelWidth(double windowWidth) {
    // The minimum wins up to a window width of 1750: at 1600 the share is 320, so the panel gets
    // 350, while at 2000 it gets 400.
    return std::max(kMinPanelWidth, kPanelWidthShare * windowWidth);
}

}  // namespace vestrel
