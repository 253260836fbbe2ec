/*
 * Keeps the current lyric line at the anchor position of its list. A change of the line index
 * reaches scroll2CurrentIndex, which jumps, hands a scroll to the port, or starts a glide when the
 * target is already visible. A glide is then driven by calls of frame() through a damped spring in
 * glideTick, which moves the list and feeds the wave until endWave stops the ticker. User
 * scrolling and a loading track hold following back. The remaining methods give line views their
 * sizes and turn a line into a seek position.
 */
#include "lyrics_list_view_controller.h"

#include "settings/view_settings.h"
#include "views/lyrics/lyric_line_style.h"
#include "views/lyrics/quick_lyric_list_port.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <cmath>

namespace vestrel {

LyricsListViewController::LyricsListViewController(QObject* parent) : QObject(parent) {
    lyricsFontSizeOffsetNotifier().listen(this, [this] { emit fontChanged(); });
    lyricsFontWeightNotifier().listen(this, [this] { emit fontChanged(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Only activation and suspension count; other states, such as inactive, leave following as
        // it is.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationResumed(true);
            else if (state == Qt::ApplicationSuspended)
                applicationResumed(false);
        });
    }
}

LyricsListViewController::~LyricsListViewController() {
    unsubscribe();
    endWave();
    m_resumeTimer.reset();
}

// ---------------------------------------------------------------------------------------
// Wiring

void LyricsListViewController::setEngine(PlaybackEngine* engine) {
    if (engine == m_engine)
        return;
    for (const auto& c : m_engineConnections)
        disconnect(c);
    m_engineConnections.clear();
    m_engine = engine;
    if (engine) {
        setSources(&engine->currentLyricsIndexNotifier(), [this] { return m_engine && m_engine->isTrackLoading(); });
        auto& active = engine->lyricsActiveIndicesNotifier();
        m_engineConnections << active.listen(this, [this] {
            if (m_engine)
                m_model.setActiveLines(m_engine->lyricsActiveIndicesNotifier().value());
        });
        m_model.setActiveLines(active.value());
    } else {
        setSources(nullptr, {});
    }
    emit engineChanged();
}

void LyricsListViewController::setSong(const SongHandle& song) {
    if (song == m_song)
        return;
    m_song = song;
    // The old glide target and scroll state belong to the previous song's items, so they go before
    // the items are replaced.
    resetFollowState();
    const SongPtr& record = song.song();
    setLines(record ? record->parsedLyrics : nullptr);
    // Replacing the items emptied the active set, so the engine's present indices are put back.
    if (m_engine)
        m_model.setActiveLines(m_engine->lyricsActiveIndicesNotifier().value());
    emit songChanged();
}

void LyricsListViewController::setLines(std::shared_ptr<const ParsedLyrics> lyrics) {
    m_model.setLyrics(std::move(lyrics));
}

void LyricsListViewController::setList(QQuickItem* list) {
    if (list == m_listItem)
        return;
    // A running glide measures against the old list, so it stops before the port is exchanged.
    endWave();
    m_listItem = list;
    m_ownPort = list ? std::make_unique<QuickLyricListPort>(list) : nullptr;
    m_port = m_ownPort.get();
    emit listChanged();
}

void LyricsListViewController::setSources(const Notifier<int>* currentIndex, std::function<bool()> isTrackLoading) {
    // The old subscription has to go first: subscribe() does nothing while one exists, and the new
    // notifier would stay unheard.
    unsubscribe();
    m_currentIndex = currentIndex;
    m_isTrackLoading = std::move(isTrackLoading);
    subscribe();
}

// The given port is borrowed, so the caller must keep it alive while it is set here. A port built
// by setList is destroyed.
void LyricsListViewController::setPort(LyricListPort* port) {
    endWave();
    m_ownPort.reset();
    m_port = port;
}

void LyricsListViewController::subscribe() {
    // Resuming can happen without a suspension before it; this test prevents a second listener,
    // which would run every step twice.
    if (m_subscription || !m_currentIndex)
        return;
    m_subscription = m_currentIndex->listen(this, [this] { scroll2CurrentIndex(); });
}

void LyricsListViewController::unsubscribe() {
    if (m_subscription)
        disconnect(m_subscription);
    m_subscription = {};
}

void LyricsListViewController::resetFollowState() {
    endWave();
    m_resumeTimer.reset();
    m_userScrolling = false;
    m_jumpNext = true;
    m_glideTarget = -1;
    m_fallbackScrollIssued = false;
    m_lastDistance = 0;
    m_lastGlideTime = 0;
}

void LyricsListViewController::setLarge(bool large) {
    if (large == m_large)
        return;
    m_large = large;
    emit largeChanged();
    emit layoutChanged();
}

void LyricsListViewController::setViewportHeight(double height) {
    if (height == m_viewportHeight)
        return;
    m_viewportHeight = height;
    emit layoutChanged();
}

double LyricsListViewController::fontSizeOffset() const { return lyricsFontSizeOffsetNotifier().value(); }
int LyricsListViewController::fontWeight() const { return lyricsFontWeightNotifier().value(); }
bool LyricsListViewController::waveEnabled() const { return lyricWaveEnabledNotifier().value(); }

int LyricsListViewController::currentIndex() const { return m_currentIndex ? m_currentIndex->value() : -1; }
bool LyricsListViewController::trackLoading() const { return m_isTrackLoading && m_isTrackLoading(); }
bool LyricsListViewController::isAttached() const { return m_port && m_port->attached(); }

// ---------------------------------------------------------------------------------------
// Following

void LyricsListViewController::scroll2CurrentIndex() {
    const int i = currentIndex();
    const int n = int(lines().size());
    // The new song is published before its line index is reset, so the reset reaches the
    // fresh state while the track loads: its first real step must still be a jump.
    if (trackLoading())
        return;
    // Reading the flag also clears it, so one request gives one jump. It is spent even if the next
    // test returns, but not while a track loads.
    const bool jump = std::exchange(m_jumpNext, false);
    if (m_userScrolling || i >= n || !isAttached())
        return;
    const int target = i + 1;
    if (jump) {
        endWave();
        m_port->jumpTo(target, anchorFraction());
        return;
    }
    if (i < 0) {
        endWave();
        m_port->scrollTo(0, anchorFraction());
        return;
    }
    // A glide needs the target's measured edge, which the port reports for visible items only.
    // Farther targets are left to the port's own scroll.
    for (const VisibleLyricItem& item : m_port->visibleItems()) {
        if (item.index == target) {
            startGlide(target);
            return;
        }
    }
    endWave();
    m_port->scrollTo(target, anchorFraction());
}

void LyricsListViewController::afterBuild() {
    if (currentIndex() == -1)
        return;
    m_jumpNext = true;
    scroll2CurrentIndex();
}

void LyricsListViewController::afterNextFrame() {
    QQuickWindow* window = m_listItem ? m_listItem->window() : nullptr;
    if (!window)
        return;
    // Frames may be finished on the render thread: come back to this one.
    connect(window, &QQuickWindow::frameSwapped, this, &LyricsListViewController::afterBuild,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Requests a frame, since an idle window might not swap one and afterBuild would then wait
    // indefinitely.
    window->update();
}

void LyricsListViewController::applicationResumed(bool resumed) {
    if (!resumed) {
        unsubscribe();
        return;
    }
    // The index may have moved on while unsubscribed, so the list catches up with a jump instead
    // of travelling through the missed lines. If a track is loading, the request stays pending.
    m_jumpNext = true;
    scroll2CurrentIndex();
    subscribe();
}

void LyricsListViewController::userScrollChanged(bool scrolling) {
    if (scrolling) {
        m_userScrolling = true;
        // Scrolling again before the delay is over cancels the pending resume; the delay starts
        // afresh when this scroll ends.
        m_resumeTimer.reset();
        return;
    }
    if (m_resumeTimer)
        return;
    m_resumeTimer = std::make_unique<QTimer>();
    m_resumeTimer->setSingleShot(true);
    connect(m_resumeTimer.get(), &QTimer::timeout, this, [this] {
        m_userScrolling = false;
        // This runs inside the timer's own signal, so deletion is put off to the event loop.
        // Releasing the pointer also lets the next scroll end create a new timer.
        m_resumeTimer.release()->deleteLater();
    });
    m_resumeTimer->start(resumeDelay);
}

void LyricsListViewController::setTickerRunning(bool running) {
    if (running == m_tickerRunning)
        return;
    m_tickerRunning = running;
    // Tick times count from this start, so they fall back to about 0 with each run and cannot be
    // compared with those of an earlier one.
    if (running)
        m_tickerClock.start();
    emit tickerRunningChanged();
}

void LyricsListViewController::frame() {
    if (m_tickerRunning)
        glideTick(double(m_tickerClock.nsecsElapsed()) / 1e6);
}

// Also called in the middle of a glide when the line changes again. Velocity, last tick time and
// wave history then survive, so the list bends towards the new target without a halt.
void LyricsListViewController::startGlide(int target) {
    m_glideTarget = target;
    m_gliding = true;
    m_fallbackScrollIssued = false;
    if (waveEnabled())
        m_wave.begin();
    else
        m_wave.end();
    m_lastGlideTime = 0;
    if (!m_tickerRunning) {
        // A time left from an earlier run would lie ahead of the restarted clock. Without one, the
        // first tick only records its time and moves nothing.
        m_lastTickTime.reset();
        setTickerRunning(true);
    }
}

void LyricsListViewController::glideTick(double elapsedMs) {
    if (!isAttached() || m_userScrolling || trackLoading()) {
        endWave();
        return;
    }
    const std::vector<VisibleLyricItem> visible = m_port->visibleItems();
    int firstVisible = -1;
    std::optional<double> targetEdge;
    for (const VisibleLyricItem& item : visible) {
        if (firstVisible < 0 || item.index < firstVisible)
            firstVisible = item.index;
        if (item.index == m_glideTarget)
            targetEdge = item.leadingEdge;
    }
    // The target has left the visible items, so the spring has no distance to work with. The port
    // scrolls there instead, once per glide, as repeating it on the wave's remaining ticks would
    // keep restarting the scroll.
    if (!targetEdge) {
        m_gliding = false;
        m_velocity = 0;
        if (!m_fallbackScrollIssued) {
            m_fallbackScrollIssued = true;
            m_port->scrollTo(m_glideTarget, anchorFraction());
        }
    }
    std::optional<double> d;
    // Pixels from the anchor to the target, positive when the target is below it: edge 0.5, anchor
    // 0.3 and height 600 give 120.
    if (targetEdge && m_viewportHeight > 0)
        d = (*targetEdge - anchorFraction()) * m_viewportHeight;
    const double old = m_glideOffset;

    if (m_gliding && d && m_lastTickTime && elapsedMs - *m_lastTickTime > 0) {
        // The cap keeps a long gap between frames from becoming one huge spring step that
        // overshoots the target.
        const double dt = std::min((elapsedMs - *m_lastTickTime) / 1000.0, kMaxStep);
        // The spring pulls against the distance and the damping against the speed. A target below
        // the anchor makes v negative, and the offset then advances with this new velocity, not
        // the old one.
        const double v = m_velocity + (-kStiffness * *d - kDamping * m_velocity) * dt;
        m_velocity = v;
        m_glideOffset += v * dt;
        // Both limits must hold: a list passing the anchor at speed is near it but not at rest.
        if (std::abs(*d) < 1 && std::abs(v) < 10) {
            m_gliding = false;
            m_velocity = 0;
        } else if (std::abs(*d - m_lastDistance) >= 0.5) {
            m_stuckTicks = 0;
        } else if (std::abs(v) > 50) {
            // Over 50 pixels per second with under half a pixel of progress means the list does
            // not follow, as at its scroll limit. The sixth such tick in a row gives up, or the
            // glide would never end.
            if (++m_stuckTicks > 5) {
                m_gliding = false;
                m_velocity = 0;
            }
        } else {
            m_stuckTicks = 0;
        }
        m_lastDistance = *d;
        // The sign turns because a positive offset moves lines up. With v = -500 and dt = 0.016
        // the list moves 8 pixels in 14400 microseconds, 90% of the step, so the movement can
        // finish before the next tick measures again.
        if (m_gliding)
            m_port->animateOffset(-v * dt, std::llround(dt * 900000.0));
    }
    m_lastTickTime = elapsedMs;

    const bool waveOn = waveEnabled();
    // Switching the setting off during a glide ends the ripple at once, while the glide itself
    // goes on.
    if (!waveOn && m_wave.active())
        m_wave.end();
    if (m_gliding)
        m_lastGlideTime = elapsedMs;
    if (waveOn && m_wave.active())
        m_wave.sample(elapsedMs, firstVisible >= 0 ? firstVisible : m_wave.firstVisibleIndex(), old);

    // With the wave on, ticking outlasts the glide by waveTrail, because lagging lines still have
    // to catch up with the list's final position. Without it the ticker stops as soon as the glide
    // does.
    const bool keep =
        m_gliding || (waveOn && m_wave.active() && elapsedMs - m_lastGlideTime <= double(waveTrail.count()));
    if (!keep)
        endWave();
}

// Can be called at any time, also with nothing running. The glide offset keeps its value, which
// does no harm because the wave uses differences between samples.
void LyricsListViewController::endWave() {
    m_gliding = false;
    m_wave.end();
    setTickerRunning(false);
    m_lastTickTime.reset();
    m_velocity = 0;
    m_stuckTicks = 0;
}

// ---------------------------------------------------------------------------------------
// Line views

QVariantMap LyricsListViewController::metrics(double windowWidth, double windowHeight, bool large,
                                              double offset) const {
    const LyricLineMetrics m = lyricLineMetrics(windowWidth, windowHeight, large, offset);
    return {{QStringLiteral("fontSize"), m.fontSize},
            {QStringLiteral("translationFontSize"), m.translationFontSize},
            {QStringLiteral("paddingLeft"), m.paddingLeft},
            {QStringLiteral("paddingRight"), m.paddingRight},
            {QStringLiteral("paddingVertical"), m.paddingVertical}};
}

QVariantMap LyricsListViewController::alignment(int lyricAlign, bool large) const {
    // The number comes from QML, so a value that is neither left nor right is treated as centre.
    const auto align = lyricAlign == int(LyricAlign::left)    ? LyricAlign::left
                       : lyricAlign == int(LyricAlign::right) ? LyricAlign::right
                                                              : LyricAlign::center;
    const LyricLineAlignment a = lyricLineAlignment(align, large);
    return {{QStringLiteral("textAlignment"), a.textAlignment}, {QStringLiteral("scaleOrigin"), a.scaleOrigin}};
}

int LyricsListViewController::lyricsOffsetMs() const {
    // With an engine set, its current song decides, even when that is null and the offset becomes
    // 0; the song set here counts only without an engine.
    const SongPtr& song = m_engine ? m_engine->currentSongNotifier().value() : m_song.song();
    return song ? song->lyricsTimeOffset : 0;
}

qint64 LyricsListViewController::seekTargetFor(int lineIndex) const {
    if (lineIndex < 0 || lineIndex >= int(lines().size()))
        return -1;
    using namespace std::chrono;
    // The line is current once position + offset reaches its start; one millisecond more
    // keeps a start between two whole milliseconds on the right side.
    const auto start = ceil<milliseconds>(lines()[size_t(lineIndex)].start);
    // A start of 12000.4 ms is rounded up to 12001; with an offset of 500 the target is 11502. An
    // offset larger than the start would give a negative position, hence the floor at 0, which
    // also leaves -1 free to mean no such line.
    return std::max<qint64>(0, start.count() - lyricsOffsetMs() + 1);
}

void LyricsListViewController::seekToLine(int lineIndex) {
    const qint64 target = seekTargetFor(lineIndex);
    if (target < 0 || !m_engine)
        return;
    m_engine->seekTo(target);
}

}  // namespace vestrel
