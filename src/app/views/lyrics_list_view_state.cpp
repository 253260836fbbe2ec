#include "lyrics_list_view_state.h"

#include "settings/view_settings.h"
#include "views/lyric_line_style.h"
#include "views/quick_lyric_list_port.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <cmath>

namespace vestrel {

LyricsListViewState::LyricsListViewState(QObject* parent) : QObject(parent) {
    lyricsFontSizeOffsetNotifier().listen(this, [this] { emit fontChanged(); });
    lyricsFontWeightNotifier().listen(this, [this] { emit fontChanged(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationResumed(true);
            else if (state == Qt::ApplicationSuspended)
                applicationResumed(false);
        });
    }
}

LyricsListViewState::~LyricsListViewState() {
    unsubscribe();
    _endWave();
    _resumeTimer.reset();
}

// ---------------------------------------------------------------------------------------
// Wiring

void LyricsListViewState::setEngine(MyAudioHandler* engine) {
    if (engine == m_engine)
        return;
    for (const auto& c : m_engineConnections)
        disconnect(c);
    m_engineConnections.clear();
    m_engine = engine;
    if (engine) {
        setSources(&engine->currentLyricsIndexNotifier(), [this] { return m_engine && m_engine->isTrackLoading; });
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

void LyricsListViewState::setSong(const SongHandle& song) {
    if (song == m_song)
        return;
    m_song = song;
    resetFollowState();
    const SongPtr& record = song.song();
    setLines(record ? record->parsedLyrics : nullptr);
    if (m_engine)
        m_model.setActiveLines(m_engine->lyricsActiveIndicesNotifier().value());
    emit songChanged();
}

void LyricsListViewState::setLines(std::shared_ptr<const ParsedLyrics> lyrics) { m_model.setLyrics(std::move(lyrics)); }

void LyricsListViewState::setList(QQuickItem* list) {
    if (list == m_listItem)
        return;
    _endWave();
    m_listItem = list;
    m_ownPort = list ? std::make_unique<QuickLyricListPort>(list) : nullptr;
    m_port = m_ownPort.get();
    emit listChanged();
}

void LyricsListViewState::setSources(Notifier<int>* currentIndex, std::function<bool()> isTrackLoading) {
    unsubscribe();
    m_currentIndex = currentIndex;
    m_isTrackLoading = std::move(isTrackLoading);
    subscribe();
}

void LyricsListViewState::setPort(LyricListPort* port) {
    _endWave();
    m_ownPort.reset();
    m_port = port;
}

void LyricsListViewState::subscribe() {
    if (m_subscription || !m_currentIndex)
        return;
    m_subscription = m_currentIndex->listen(this, [this] { scroll2CurrentIndex(); });
}

void LyricsListViewState::unsubscribe() {
    if (m_subscription)
        disconnect(m_subscription);
    m_subscription = {};
}

void LyricsListViewState::resetFollowState() {
    _endWave();
    _resumeTimer.reset();
    _userScrolling = false;
    _jumpNext = true;
    _glideTarget = -1;
    _fallbackScrollIssued = false;
    _lastDistance = 0;
    _lastGlideTime = 0;
}

void LyricsListViewState::setLarge(bool large) {
    if (large == m_large)
        return;
    m_large = large;
    emit largeChanged();
    emit layoutChanged();
}

void LyricsListViewState::setViewportHeight(double height) {
    if (height == _viewportHeight)
        return;
    _viewportHeight = height;
    emit layoutChanged();
}

double LyricsListViewState::fontSizeOffset() const { return lyricsFontSizeOffsetNotifier().value(); }
int LyricsListViewState::fontWeight() const { return lyricsFontWeightNotifier().value(); }
bool LyricsListViewState::_waveOn() const { return lyricWaveEnabledNotifier().value(); }

int LyricsListViewState::currentIndex() const { return m_currentIndex ? m_currentIndex->value() : -1; }
bool LyricsListViewState::trackLoading() const { return m_isTrackLoading && m_isTrackLoading(); }
bool LyricsListViewState::isAttached() const { return m_port && m_port->attached(); }

// ---------------------------------------------------------------------------------------
// Following

void LyricsListViewState::scroll2CurrentIndex() {
    const int i = currentIndex();
    const int n = int(lines().size());
    // The new song is published before its line index is reset, so the reset reaches the
    // fresh state while the track loads: its first real step must still be a jump.
    if (trackLoading())
        return;
    const bool jump = std::exchange(_jumpNext, false);
    if (_userScrolling || i >= n || !isAttached())
        return;
    const int target = i + 1;
    if (jump) {
        _endWave();
        m_port->jumpTo(target, _anchor());
        return;
    }
    if (i < 0) {
        _endWave();
        m_port->scrollTo(0, _anchor());
        return;
    }
    for (const VisibleLyricItem& item : m_port->visibleItems()) {
        if (item.index == target) {
            _startGlide(target);
            return;
        }
    }
    _endWave();
    m_port->scrollTo(target, _anchor());
}

void LyricsListViewState::afterBuild() {
    if (currentIndex() == -1)
        return;
    _jumpNext = true;
    scroll2CurrentIndex();
}

void LyricsListViewState::afterNextFrame() {
    QQuickWindow* window = m_listItem ? m_listItem->window() : nullptr;
    if (!window)
        return;
    // Frames may be finished on the render thread: come back to this one.
    connect(window, &QQuickWindow::frameSwapped, this, &LyricsListViewState::afterBuild,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    window->update();
}

void LyricsListViewState::applicationResumed(bool resumed) {
    if (!resumed) {
        unsubscribe();
        return;
    }
    _jumpNext = true;
    scroll2CurrentIndex();
    subscribe();
}

void LyricsListViewState::userScrollChanged(bool scrolling) {
    if (scrolling) {
        _userScrolling = true;
        _resumeTimer.reset();
        return;
    }
    if (_resumeTimer)
        return;
    _resumeTimer = std::make_unique<QTimer>();
    _resumeTimer->setSingleShot(true);
    connect(_resumeTimer.get(), &QTimer::timeout, this, [this] {
        _userScrolling = false;
        _resumeTimer.release()->deleteLater();
    });
    _resumeTimer->start(resumeDelay);
}

void LyricsListViewState::setTickerRunning(bool running) {
    if (running == m_tickerRunning)
        return;
    m_tickerRunning = running;
    if (running)
        m_tickerClock.start();
    emit tickerRunningChanged();
}

void LyricsListViewState::frame() {
    if (m_tickerRunning)
        _glideTick(double(m_tickerClock.nsecsElapsed()) / 1e6);
}

void LyricsListViewState::_startGlide(int target) {
    _glideTarget = target;
    _gliding = true;
    _fallbackScrollIssued = false;
    if (_waveOn())
        _wave.begin();
    else
        _wave.end();
    _lastGlideTime = 0;
    if (!m_tickerRunning) {
        _lastTickTime.reset();
        setTickerRunning(true);
    }
}

void LyricsListViewState::_glideTick(double elapsedMs) {
    if (!isAttached() || _userScrolling || trackLoading()) {
        _endWave();
        return;
    }
    const std::vector<VisibleLyricItem> visible = m_port->visibleItems();
    int firstVisible = -1;
    std::optional<double> targetEdge;
    for (const VisibleLyricItem& item : visible) {
        if (firstVisible < 0 || item.index < firstVisible)
            firstVisible = item.index;
        if (item.index == _glideTarget)
            targetEdge = item.leadingEdge;
    }
    if (!targetEdge) {
        _gliding = false;
        _velocity = 0;
        if (!_fallbackScrollIssued) {
            _fallbackScrollIssued = true;
            m_port->scrollTo(_glideTarget, _anchor());
        }
    }
    std::optional<double> d;
    if (targetEdge && _viewportHeight > 0)
        d = (*targetEdge - _anchor()) * _viewportHeight;
    const double old = _glideOffset;

    if (_gliding && d && _lastTickTime && elapsedMs - *_lastTickTime > 0) {
        const double dt = std::min((elapsedMs - *_lastTickTime) / 1000.0, kMaxStep);
        const double v = _velocity + (-kStiffness * *d - kDamping * _velocity) * dt;
        _velocity = v;
        _glideOffset += v * dt;
        if (std::abs(*d) < 1 && std::abs(v) < 10) {
            _gliding = false;
            _velocity = 0;
        } else if (std::abs(*d - _lastDistance) >= 0.5) {
            _stuckTicks = 0;
        } else if (std::abs(v) > 50) {
            if (++_stuckTicks > 5) {
                _gliding = false;
                _velocity = 0;
            }
        } else {
            _stuckTicks = 0;
        }
        _lastDistance = *d;
        if (_gliding)
            m_port->animateOffset(-v * dt, std::llround(dt * 900000.0));
    }
    _lastTickTime = elapsedMs;

    const bool waveOn = _waveOn();
    if (!waveOn && _wave.active())
        _wave.end();
    if (_gliding)
        _lastGlideTime = elapsedMs;
    if (waveOn && _wave.active())
        _wave.sample(elapsedMs, firstVisible >= 0 ? firstVisible : _wave.firstVisibleIndex(), old);

    const bool keep = _gliding || (waveOn && _wave.active() && elapsedMs - _lastGlideTime <= double(waveTrail.count()));
    if (!keep)
        _endWave();
}

void LyricsListViewState::_endWave() {
    _gliding = false;
    _wave.end();
    setTickerRunning(false);
    _lastTickTime.reset();
    _velocity = 0;
    _stuckTicks = 0;
}

// ---------------------------------------------------------------------------------------
// Line views

QVariantMap LyricsListViewState::metrics(double windowWidth, double windowHeight) const {
    const LyricLineMetrics m = lyricLineMetrics(windowWidth, windowHeight, m_large, fontSizeOffset());
    return {{QStringLiteral("fontSize"), m.fontSize},
            {QStringLiteral("translationFontSize"), m.translationFontSize},
            {QStringLiteral("paddingLeft"), m.paddingLeft},
            {QStringLiteral("paddingRight"), m.paddingRight},
            {QStringLiteral("paddingVertical"), m.paddingVertical}};
}

QVariantMap LyricsListViewState::alignment(int lyricAlign) const {
    const auto align = lyricAlign == int(LyricAlign::left)    ? LyricAlign::left
                       : lyricAlign == int(LyricAlign::right) ? LyricAlign::right
                                                              : LyricAlign::center;
    const LyricLineAlignment a = lyricLineAlignment(align, m_large);
    return {{QStringLiteral("textAlignment"), a.textAlignment}, {QStringLiteral("scaleOrigin"), a.scaleOrigin}};
}

int LyricsListViewState::lyricsOffsetMs() const {
    const SongPtr& song = m_engine ? m_engine->currentSongNotifier.value() : m_song.song();
    return song ? song->lyricsTimeOffset : 0;
}

qint64 LyricsListViewState::seekTargetFor(int lineIndex) const {
    if (lineIndex < 0 || lineIndex >= int(lines().size()))
        return -1;
    using namespace std::chrono;
    // The line is current once position + offset reaches its start; one millisecond more
    // keeps a start between two whole milliseconds on the right side.
    const auto start = ceil<milliseconds>(lines()[size_t(lineIndex)].start);
    return std::max<qint64>(0, start.count() - lyricsOffsetMs() + 1);
}

void LyricsListViewState::seekToLine(int lineIndex) {
    const qint64 target = seekTargetFor(lineIndex);
    if (target < 0 || !m_engine)
        return;
    m_engine->seekTo(target);
}

}  // namespace vestrel
