/*
 * Computes the lyrics pages' sizes and font steps in stateless functions and keeps their changing
 * state in small QObjects that answer gestures, timers and button presses. Layers share one
 * process-wide count, which decides when the page stops counting as open. A drag must first be
 * enabled by the page's first frame plus a delay, and then ends in a close request or an animated
 * return. The actions read the song through the engine and write font values to shared notifiers,
 * whose listeners report the change back to QML.
 */
#include "lyrics_page_controller.h"

#include "core/logger.h"
#include "library/library.h"
#include "settings/setting.h"
#include "settings/view_settings.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/option_menu.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace vestrel {

// At 400 px wide the limit is 0.85 * 400 = 340, so a height of 700 (300 left) is compact and 800
// (400 left) is not.
bool isCompactLyricsPage(double windowWidth, double windowHeight) { return windowHeight - 400 < 0.85 * windowWidth; }

// For 1200 x 700 the cover is min(360, 420) = 360, the layout is large and the buttons centre on
// 1170, the middle of the last 5% of the width.
LandscapeLyricsMeasures landscapeLyricsMeasures(double width, double contentHeight) {
    LandscapeLyricsMeasures m;
    m.coverSize = std::min(0.3 * width, 0.6 * contentHeight);
    m.large = contentHeight >= 600;
    m.buttonsCenterX = 0.975 * width;
    return m;
}

double increasedFontSizeOffset(double offset) { return offset + 2; }

std::optional<double> decreasedFontSizeOffset(double offset) {
    // The test looks at the offset before the step: -1 still goes to -3, and from -3 there is no
    // further step.
    if (offset < -2)
        return std::nullopt;
    return offset - 2;
}

QString shortestDecimal(double value) {
    if (value == 0)
        value = 0;  // no "-0.0"
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The 'g' format can give an exponent such as 1e-05, where an appended ".0" would spoil the
    // number; only plain integers get it.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString lyricsOffsetText(int offsetMs) { return shortestDecimal(offsetMs / 1000.0) + QStringLiteral(" s"); }

int fontWeightForPosition(double position) {
    // Clamping comes before rounding, so a position outside the slider still gives 100 or 900.
    // Position 3.6 rounds to step 4, weight 500.
    const int step = int(std::lround(std::clamp(position, 0.0, 8.0)));
    return (step + 1) * 100;
}

// A weight between two steps takes the nearest position: 450 rounds up to 5 hundreds, position 4.
double positionForFontWeight(int weight) { return std::clamp(std::round(weight / 100.0) - 1, 0.0, 8.0); }

// ----- The layer -----

namespace {

// Shared by all layers, so that one closing while another is still up leaves the page open.
int& liveLayers() {
    static int count = 0;
    return count;
}

// The refresh outlives the layer that asked for it.
void refreshHoverFocusColorLater() {
    // The destructor asks for a refresh too, so the application, not the layer, has to be the
    // context of the callbacks. Without an application there is nothing to refresh.
    QObject* context = QCoreApplication::instance();
    if (!context)
        return;
    runAfterNextFrame(context, [context] {
        QTimer::singleShot(LyricsPageLayerController::hoverRefreshDelay, context, [] { updateHoverFocusColor(); });
    });
}

}  // namespace

LyricsPageLayerController::LyricsPageLayerController(QObject* parent) : QObject(parent) {
    ++liveLayers();
    isLyricsPageOpen().setValue(true);
    refreshHoverFocusColorLater();
}

LyricsPageLayerController::~LyricsPageLayerController() {
    // Does nothing if the route was already popped, so each layer leaves the count once.
    closing();
    refreshHoverFocusColorLater();
}

// With two layers up, the first call brings the count to 1 and the flag stays true; the second
// reaches 0 and clears it.
void LyricsPageLayerController::closing() {
    if (m_closed)
        return;
    m_closed = true;
    if (--liveLayers() == 0)
        isLyricsPageOpen().setValue(false);
}

// ----- Drag to close -----

LyricsPageDrag::LyricsPageDrag(QObject* parent) : QObject(parent) {
    m_enableTimer.setSingleShot(true);
    m_settleTimer.setSingleShot(true);
    connect(&m_enableTimer, &QTimer::timeout, this, [this] {
        m_dragEnabled = true;
        emit dragEnabledChanged();
    });
    // The timer's timeout is passed straight on as the signal that hides the routes below again.
    connect(&m_settleTimer, &QTimer::timeout, this, &LyricsPageDrag::concealRoutesBelow);
}

void LyricsPageDrag::pageBuilt() {
    runAfterNextFrame(this, [this] {
        // Checked after the frame, not at the call, so several builds in a row neither restart a
        // running delay nor begin a second one.
        if (!m_dragEnabled && !m_enableTimer.isActive())
            m_enableTimer.start(enableDelay);
    });
}

void LyricsPageDrag::setOffset(double offset, int animationMs) {
    if (offset == m_dragOffset && animationMs == m_offsetAnimationMs)
        return;
    // Both values are stored before the one signal they share, so a handler reads the offset
    // together with the duration meant for it.
    m_dragOffset = offset;
    m_offsetAnimationMs = animationMs;
    emit dragOffsetChanged();
}

void LyricsPageDrag::dragStarted() {
    if (!m_dragEnabled)
        return;
    // A drag begun while the page is still returning would otherwise have the routes below
    // concealed in the middle of it.
    m_settleTimer.stop();
    emit revealRoutesBelow();
}

void LyricsPageDrag::dragUpdated(double deltaY, double windowHeight) {
    if (!m_dragEnabled)
        return;
    // The page cannot be dragged above its resting place. The inner max keeps the clamp's upper
    // bound from falling below its lower one, and duration 0 makes the page follow the finger
    // directly.
    setOffset(std::clamp(m_dragOffset + deltaY, 0.0, std::max(0.0, windowHeight)), 0);
}

void LyricsPageDrag::dragEnded(double velocity, double windowHeight) {
    if (!m_dragEnabled)
        return;
    // Closes past a third of the height or on a fast downward fling: in a 900 px window 301 px is
    // enough, 300 px is not. The offset stays where it is, so the page can close from there.
    if (3 * m_dragOffset > windowHeight || velocity > kCloseVelocity) {
        emit closeRequested();
        return;
    }
    dragCancelled();
}

void LyricsPageDrag::dragCancelled() {
    if (!m_dragEnabled)
        return;
    // The routes below must stay visible while the page slides back, so they are concealed only
    // after a delay as long as the return animation.
    setOffset(0, kReturnMs);
    m_settleTimer.start(settleDelay);
}

// ----- Chrome -----

LyricsPageChrome::LyricsPageChrome(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { setHidden(true); });
    // Starts counting at once, so the chrome also hides if the pointer never moves. Each later
    // start() replaces the remaining time.
    m_timer.start(hideDelay);
}

void LyricsPageChrome::setHidden(bool hidden) {
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    emit chromeHiddenChanged();
}

void LyricsPageChrome::restart() { m_timer.start(hideDelay); }

void LyricsPageChrome::pointerMoved() {
    setHidden(false);
    m_timer.start(hideDelay);
}

QVariantMap LyricsPageChrome::measures(double width, double contentHeight) {
    const LandscapeLyricsMeasures m = landscapeLyricsMeasures(width, contentHeight);
    return {{QStringLiteral("coverSize"), m.coverSize},
            {QStringLiteral("large"), m.large},
            {QStringLiteral("buttonsCenterX"), m.buttonsCenterX}};
}

// ----- Actions -----

const QUrl LyricsPageActions::kMoreSheet{QStringLiteral("qrc:/qt/qml/Vestrel/qml/lyrics/LyricsMoreSheet.qml")};
const QUrl LyricsPageActions::kAdjustSheet{QStringLiteral("qrc:/qt/qml/Vestrel/qml/lyrics/LyricsAdjustSheet.qml")};

LyricsPageActions::LyricsPageActions(QObject* parent) : QObject(parent) {
    // The font values live outside this object and are changed by static methods; listening is
    // what turns such a change into this object's fontChanged.
    lyricsFontSizeOffsetNotifier().listen(this, [this] { emit fontChanged(); });
    lyricsFontWeightNotifier().listen(this, [this] { emit fontChanged(); });
}

LyricsPageActions::LyricsPageActions(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    lyricsFontSizeOffsetNotifier().listen(this, [this] { emit fontChanged(); });
    lyricsFontWeightNotifier().listen(this, [this] { emit fontChanged(); });
}

void LyricsPageActions::setEngine(PlaybackEngine* engine) {
    if (m_engine == engine)
        return;
    // The old engine must be let go first, or its song changes would still be reported here.
    disconnect(m_songConnection);
    m_engine = engine;
    if (engine)
        m_songConnection = connect(engine, &PlaybackEngine::currentSongChanged, this, [this] {
            emit songChanged();
            emit offsetChanged();
        });
    emit engineChanged();
    // Song and offset are derived from the engine, so a new or null engine changes them without
    // any currentSongChanged.
    emit songChanged();
    emit offsetChanged();
}

// The engine is held by a QPointer, so a destroyed engine reads as no song.
SongPtr LyricsPageActions::currentSong() const { return m_engine ? m_engine->currentSongNotifier().value() : nullptr; }

QString LyricsPageActions::artistLine() const {
    const SongPtr song = currentSong();
    return getArtist(song) + QStringLiteral(" - ") + getAlbum(song);
}

QVariant LyricsPageActions::picture() const {
    const SongPtr song = currentSong();
    return song ? QVariant::fromValue(CoverPictureHandle(song->picture())) : QVariant();
}

QString LyricsPageActions::fontSizeText() const { return shortestDecimal(lyricsFontSizeOffsetNotifier().value()); }

double LyricsPageActions::fontWeightPosition() const {
    return positionForFontWeight(lyricsFontWeightNotifier().value());
}

QString LyricsPageActions::offsetText() const {
    const SongPtr song = currentSong();
    return lyricsOffsetText(song ? song->lyricsTimeOffset : 0);
}

void LyricsPageActions::increaseFontSize() {
    lyricsFontSizeOffsetNotifier().setValue(increasedFontSizeOffset(lyricsFontSizeOffsetNotifier().value()));
    setting().save();
}

void LyricsPageActions::decreaseFontSize() {
    if (const auto offset = decreasedFontSizeOffset(lyricsFontSizeOffsetNotifier().value())) {
        lyricsFontSizeOffsetNotifier().setValue(*offset);
        setting().save();
    }
}

void LyricsPageActions::setFontWeightPosition(double position) {
    lyricsFontWeightNotifier().setValue(fontWeightForPosition(position));
    setting().save();
}

void LyricsPageActions::changeLyricsOffset(int direction) {
    const SongPtr song = currentSong();
    if (!song || m_offsetBusy || direction == 0)
        return;
    // Only the sign of `direction` counts. The song object changes before it is stored, so the
    // offset shows at once.
    song->lyricsTimeOffset += direction > 0 ? kOffsetStepMs : -kOffsetStepMs;
    // Set before the coroutine starts: without a library it runs to its end inside the call and
    // clears the flag there.
    m_offsetBusy = true;
    emit offsetChanged();
    [[maybe_unused]] auto stored = storeOffset(song);
}

// The song is taken by value and the library held by a shared pointer, so both survive the
// suspension. This object may not, hence the QPointer tested afterwards. A failed store is logged;
// the new offset stays in the song and the buttons are released.
QCoro::Task<> LyricsPageActions::storeOffset(SongPtr song) {
    QPointer<LyricsPageActions> self(this);
    if (const std::shared_ptr<Library> owner = services().currentLibrary()) {
        try {
            co_await owner->updateLyricsTimeOffset(song);
        } catch (const std::exception& e) {
            logger().output(QStringLiteral("Storing the lyric offset of ") + song->id + QStringLiteral(" failed: ") +
                            QString::fromUtf8(e.what()));
        }
    }
    if (!self)
        co_return;
    self->m_offsetBusy = false;
    emit self->offsetChanged();
}

void LyricsPageActions::openSheet(const QUrl& content) {
    // Passed as a plain QObject pointer, through which the sheet's QML calls back into these
    // actions.
    QVariantMap properties{{QStringLiteral("actions"), QVariant::fromValue(static_cast<QObject*>(this))}};
    [[maybe_unused]] auto shown = OptionSheets::instance().open(content, properties);
}

void LyricsPageActions::openMoreSheet() {
    if (hasSong())
        openSheet(kMoreSheet);
}

void LyricsPageActions::openAdjustSheet() {
    if (hasSong())
        openSheet(kAdjustSheet);
}

void LyricsPageActions::addToPlaylist() {
    const SongPtr song = currentSong();
    // The dialog is a hook that may be unset; the press then does nothing.
    if (song && services().songScreens().showAddPlaylistDialog)
        services().songScreens().showAddPlaylistDialog(SongList{song});
}

void LyricsPageActions::showSongInfo() {
    const SongPtr song = currentSong();
    if (song && services().songScreens().showSongInfo)
        services().songScreens().showSongInfo(song);
}

}  // namespace vestrel
