/*
 * Counts the seconds left down to zero on a repeating timer and then has the engine pause.
 * Confirming or closing in the sheet only writes the seconds left; the timer starts in sheetClosed
 * and stops in sheetOpened, so both calls are needed for a countdown to be changed and resumed.
 * The running flag is the timer's own active state.
 */
#include "views/transport/sleep_timer.h"

#include "playback/playback_engine.h"
#include "shell/qml_singleton.h"
#include "shell/song_options.h"

#include <algorithm>

namespace vestrel {

SleepTimer::SleepTimer() {
    remainTimesNotifier.listen(this, [this] { emit remainTimesChanged(); });
    pauseAfterCompletedNotifier.listen(this, [this] { emit pauseAfterCompletedChanged(); });
    connect(&m_timer, &QTimer::timeout, this, &SleepTimer::tick);
}

SleepTimer& SleepTimer::instance() {
    static auto* timer = new SleepTimer();
    return *timer;
}

SleepTimer* SleepTimer::create(QQmlEngine* engine, QJSEngine*) {
    if (Services* services = Services::of(engine))
        instance().m_services = services;
    return shareWithQml(instance());
}

void SleepTimer::useServices(Services& services) { m_services = &services; }

QString SleepTimer::formatRemain(int seconds) {
    if (seconds < 1)
        return {};
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // 3725 seconds give 01:02:05: one whole hour, 125 seconds over, of which two whole minutes,
    // and 5 left.
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds % 3600 / 60) + QLatin1Char(':') + two(seconds % 60);
}

void SleepTimer::stopTimer() {
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit runningChanged();
}

void SleepTimer::sheetOpened() { stopTimer(); }

void SleepTimer::confirm(int hours, int minutes, int seconds) {
    remainTimesNotifier.setValue(std::clamp(hours * 3600 + minutes * 60 + seconds, 0, kMaxSeconds));
}

void SleepTimer::closeTimer() { remainTimesNotifier.setValue(0); }

void SleepTimer::sheetClosed() {
    // Starting an active QTimer would restart its current interval, so a countdown that already
    // runs is left alone.
    if (remainTimes() == 0 || m_timer.isActive())
        return;
    m_timer.start(int(tickInterval.count()));
    emit runningChanged();
}

void SleepTimer::tick() {
    if (remainTimes() > 0)
        remainTimesNotifier.setValue(remainTimes() - 1);
    if (remainTimes() != 0)
        return;
    // The timer stops before the services are looked up, so the countdown ends even when there is
    // no engine to pause.
    stopTimer();
    Services* services = m_services ? m_services.data() : Services::of(static_cast<const QQmlEngine*>(nullptr));
    if (!services)
        return;
    PlaybackEngine& engine = services->engine();
    if (pauseAfterCompleted())
        engine.pauseAfterCurrent();
    else
        engine.pause();
}

void SleepTimer::reset() {
    stopTimer();
    remainTimesNotifier.setValue(0);
    pauseAfterCompletedNotifier.setValue(false);
}

}  // namespace vestrel
