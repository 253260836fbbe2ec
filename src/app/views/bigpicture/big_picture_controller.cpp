/*
 * Keeps the big-picture shell's page index and answers QML's questions about tabs, focus and the
 * playing cover. Focus input arrives as plain ints, is range-checked, goes through the region
 * rules and returns as a small map. The options button works from the stored page index, while
 * leaving the form is a coroutine that waits on a dialog and a delay. Engine and language signals
 * are connected in receiveServices(), so nothing that needs the services may run before it.
 */
#include "views/bigpicture/big_picture_controller.h"

#include "collections/artist_album_manager.h"
#include "core/app_globals.h"
#include "playback/playback_engine.h"
#include "settings/view_state.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/main_window.h"
#include "shell/song_options.h"
#include "shell/window_values.h"
#include "songs/cover_picture_handle.h"
#include "views/bigpicture/big_color_hand_off.h"
#include "views/bigpicture/big_song_feed.h"
#include "views/view_dialogs.h"

#include <QCoroTimer>

namespace vestrel {

namespace {

QVariantMap stepMap(const RegionStep& step) {
    return {{QStringLiteral("focus"), step.focus ? int(*step.focus) : -1}, {QStringLiteral("stop"), step.stop}};
}

// Guards the cast to BigRegion, since QML can pass any int. A region of -1 or 3 gets the empty
// step, whose focus reads -1.
bool validRegion(int region) { return region >= 0 && region <= 2; }

}  // namespace

BigPictureController::BigPictureController(QObject* parent) : QObject(parent) {}

BigPictureController::BigPictureController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    receiveServices();
}

void BigPictureController::receiveServices() {
    connect(&L10n::instance(), &L10n::languageChanged, this, &BigPictureController::tabTitlesChanged);
    services().engine().currentSongNotifier().listen(this, [this] { emit currentPictureChanged(); });
}

QVariant BigPictureController::currentPicture() const {
    const CoverPicturePtr picture = currentSongPicture(services().engine());
    return picture ? QVariant::fromValue(CoverPictureHandle(picture)) : QVariant();
}

QStringList BigPictureController::tabTitles() const {
    const AppLocalizations& t = L10n::instance().table();
    return {t.home(),       t.songs(),          t.artists(),   t.albums(),  t.folders(),
            t.mostPlayed(), t.recentlyPlayed(), t.playlists(), t.settings()};
}

// An index outside 0 to kBigPageCount - 1 is ignored, so the casts to BigPage hold. The signal
// also refreshes hasOptions, which depends on the index.
void BigPictureController::setPageIndex(int index) {
    if (index == m_pageIndex || index < 0 || index >= kBigPageCount)
        return;
    m_pageIndex = index;
    emit pageIndexChanged();
}

QVariantMap BigPictureController::intentStep(int region, int intent) const {
    if (!validRegion(region))
        return stepMap({});
    return stepMap(regionIntentStep(static_cast<BigRegion>(region), static_cast<Gamepad::Intent>(intent)));
}

QVariantMap BigPictureController::keyStep(int region, int key) const {
    if (!validRegion(region))
        return stepMap({});
    return stepMap(regionKeyStep(static_cast<BigRegion>(region), key));
}

void BigPictureController::openOptions(QObject* context) {
    if (!hasOptions())
        return;
    switch (static_cast<BigPage>(m_pageIndex)) {
        case BigPage::artists:
            showArtistsAlbumsOptions(true);
            break;
        case BigPage::albums:
            showArtistsAlbumsOptions(false);
            break;
        // hasOptions() has already turned away pages without a menu. A feed on the stack is
        // enough, because it is only needed to look up the list of its kind.
        default: {
            BigSongFeed feed;
            feed.setKind(m_pageIndex == int(BigPage::songs)        ? QStringLiteral("songs")
                         : m_pageIndex == int(BigPage::mostPlayed) ? QStringLiteral("frequently")
                                                                   : QStringLiteral("recently"));
            feed.showOptions(context);
            break;
        }
    }
}

void BigPictureController::toggleFullScreen() {
    // The value follows the window's real state (the window listener writes it); asking the
    // window is all a toggle does.
    MainWindow::instance().setFullScreen(!isFullScreenNotifier().value());
}

// QCoro starts the task at once and lets it run on after its handle is dropped, so QML returns
// immediately while the dialog is open.
void BigPictureController::exitForm() { [[maybe_unused]] auto run = leave(services()); }

// Yields false when the dialog is declined, with mode and layers untouched. Both change only after
// the delay.
QCoro::Task<bool> BigPictureController::leave(Services& services) {
    const QString title = L10n::instance().table().switchMode();
    const bool confirmed = co_await confirmInDialog(services, title);
    if (!confirmed)
        co_return false;
    const std::chrono::milliseconds delay = exitDelay;
    co_await QCoro::sleepFor(delay);
    viewModeNotifier().setValue(ViewMode::normal);
    services.layers().switchRootLayer(QStringLiteral("songs"));
    co_return true;
}

}  // namespace vestrel
